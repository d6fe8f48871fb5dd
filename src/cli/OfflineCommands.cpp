// offline status: the offline installation checks.
#include "cli/Cli.h"
#include "data/ClassTratamentoOffline.h"
#include "data/funcoes.h"

#include <ostream>
#include <string>

namespace cli {
namespace {

int OfflineStatus(Context& c) {
    const Options o(c.args, {"machine"});
    // No IGFMAQUINA row can hold a wider code: refused before any statement.
    if (o.Has("machine") && !FitsColumn(TrimText(o.Value("machine")), kMaquinaColumnWidth)) {
        c.outcome.Error("Código de máquina inválido.");
        return kFailed;
    }
    MainDatabase database;
    TTratamentoOffline t(database.Get());
    const auto yesNo = [](bool b) { return b ? "S" : "N"; };
    try {
        // Every answer first: a check that fails leaves no half-printed line.
        std::string lines = std::string("INTEGRACAO_OFFLINE\t") + yesNo(t.UsesOfflineIntegration()) + "\n";
        lines += std::string("SERVIDOR_OFFLINE\t") + yesNo(t.IsOfflineServer()) + "\n";
        lines += std::string("CADASTRO_CENTRALIZADO\t") + yesNo(t.UsesCentralBranchRegistry()) + "\n";
        if (o.Has("machine"))
            lines += std::string("MAQUINA_CADASTRADA\t") + yesNo(t.IsRegisteredMachine(o.Value("machine"))) + "\n";
        c.out << lines;
    } catch (const std::exception& e) {
        c.outcome.Error(e.what());
    }
    return c.Finish();
}

}  // namespace

void RegisterOfflineCommands(std::vector<Command>& into) {
    into.push_back({{"offline", "status"}, "offline status [--machine CODIGO]",
                    "mostra INTEGRACAO_OFFLINE, SERVIDOR_OFFLINE, CADASTRO_CENTRALIZADO e, com --machine, "
                    "MAQUINA_CADASTRADA, cada um com S ou N",
                    OfflineStatus});
}

}  // namespace cli
