// upgrade: the structure upgrade that opening the configuration window runs.
#include "cli/Cli.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"

#include <ostream>
#include <unistd.h>

namespace cli {
namespace {

int Upgrade(Context& c) {
    const Options o(c.args, {});
    MainDatabase database;
    TRotinasComunsConfiguracao toolkit;
    db::Query command(database.Get());
    // The same steps the progress window shows, on standard error when someone watches it.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    int maximum = 0, position = 0;
    StructureUpgrade upgrade(toolkit, database.Get(), command, c.outcome, [&](int max, bool close) {
        if (!terminal) return;
        if (max > 0) {
            maximum = max;
            position = 0;
        }
        position = std::min(position + 1, maximum);
        c.err << "\rAtualizando Base de Dados " << position << "/" << maximum << std::flush;
        if (close) c.err << "\n";
    });
    upgrade.UpdateStructures();
    return c.Finish();
}

}  // namespace

void RegisterUpgradeCommands(std::vector<Command>& into) {
    into.push_back({{"upgrade"}, "upgrade",
                    "executa a atualização da estrutura que a janela de configuração executa ao abrir",
                    Upgrade});
}

}  // namespace cli
