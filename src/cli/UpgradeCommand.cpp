// upgrade: the structure upgrade that opening the configuration window runs.
#include "cli/AttachmentsNotice.h"
#include "cli/Cli.h"
#include "db/Query.h"
#include "integration/ConfigurationRun.h"
#include "integration/StructureUpgrade.h"

#include <optional>
#include <ostream>
#include <unistd.h>

namespace cli {
namespace {

// With --script, each statement goes to standard output followed by a line holding ^, and no claim
// or check of other attachments is made. Otherwise the ConfigurationRun claim is taken first, and
// ReportOtherAttachments may end the command with kFailed, depending on --exclusive.
int Upgrade(Context& c) {
    const Options o(c.args, {}, {"script", "exclusive"});
    MainDatabase database;
    TRotinasComunsConfiguracao toolkit;
    // The claim is held in an optional so it exists only outside --script mode, and then lasts
    // until the command returns.
    std::optional<ConfigurationRun> claim;
    if (o.Has("script")) {
        toolkit.SetScriptSink([&](const std::string& statement) { c.out << statement << "\n^\n"; });
    } else {
        claim.emplace(database.Get());
        if (!ReportOtherAttachments(c, database.Get(), o.Has("exclusive"))) return kFailed;
    }
    db::Query command(database.Get());
    // The same steps the progress window shows, on standard error when someone watches it.
    const bool terminal = ::isatty(STDERR_FILENO) == 1 && !o.Has("script");
    int maximum = 0, position = 0;
    // A positive max restarts the count at 0. Every call then adds one to position, capped at
    // maximum, and rewrites the same line with \r. For example, calls (3,false), (0,false),
    // (0,true) print 1/3, 2/3, then 3/3 with a newline, and a fourth call would stay at 3/3.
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
    // c.outcome was handed to StructureUpgrade above; the exit status comes from c.Finish().
    return c.Finish();
}

}  // namespace

void RegisterUpgradeCommand(std::vector<Command>& into) {
    into.push_back({{"upgrade"}, "upgrade [--script] [--exclusive]",
                    "executa a atualização da estrutura que a janela de configuração executa ao abrir; "
                    "--script mostra os comandos que ela executaria, cada um seguido de uma linha com ^, "
                    "sem alterar nada; --exclusive recusa quando há outras conexões com o banco de dados",
                    Upgrade});
}

}  // namespace cli
