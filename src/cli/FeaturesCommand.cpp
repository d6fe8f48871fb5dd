// features: the feature catalogue the configuration window's selection tab lists.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "integration/TableSelection.h"

#include <ostream>

namespace cli {
namespace {

int Features(Context& c) {
    const Options o(c.args, {});
    MainDatabase database;
    // Checks the table before loading it, so a database without the catalogue gets this
    // explanatory message instead of a failing statement.
    if (!TableExists(database.Get(), "FUNCIONALIDADEOFFLINE")) {
        c.err << "O catálogo de funcionalidades ainda não existe neste banco de dados. Execute a "
                 "atualização da estrutura (comando upgrade) ou o comando capture.\n";
        return kFailed;
    }
    // One line per feature: the id, the name and S or N from ticked.
    for (const auto& f : TableSelection::LoadFeatures(database.Get()))
        c.out << f.id << '\t' << f.name << '\t' << (f.ticked ? 'S' : 'N') << '\n';
    return kOk;
}

}  // namespace

void RegisterFeaturesCommand(std::vector<Command>& into) {
    into.push_back({{"features"}, "features", "o catálogo de funcionalidades: ID<TAB>NOME<TAB>INTEGRA",
                    Features});
}

}  // namespace cli
