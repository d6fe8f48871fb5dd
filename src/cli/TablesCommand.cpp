// tables: the tables offered for synchronisation and whether they are captured.
#include "cli/Cli.h"
#include "integration/TableSelection.h"

#include <ostream>

namespace cli {
namespace {

int Tables(Context& c) {
    const Options o(c.args, {});
    MainDatabase database;
    for (const auto& t : TableSelection::LoadTables(database.Get()))
        c.out << t.name << '\t' << (t.ticked ? 'S' : 'N') << '\n';
    return kOk;
}

}  // namespace

void RegisterTablesCommand(std::vector<Command>& into) {
    into.push_back({{"tables"}, "tables",
                    "as tabelas oferecidas para sincronização: NOME<TAB>S quando tem triggers de "
                    "captura, NOME<TAB>N quando não",
                    Tables});
}

}  // namespace cli
