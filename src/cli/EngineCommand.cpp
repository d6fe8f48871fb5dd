// engine: the login window's engine version checks, through the same class.
#include "cli/Cli.h"
#include "login/EngineCheck.h"

#include <ostream>

namespace cli {
namespace {

int Engine(Context& c) {
    // Reads the three engine versions first: if that read throws, nothing is printed on standard
    // output and the command fails with the exception's text.
    const Options o(c.args, {});
    MainDatabase database;
    EngineVersions v;
    try {
        v = ReadEngineVersions(database.Get());
    } catch (const std::exception& e) {
        c.outcome.Error(e.what());
        return kFailed;
    }
    c.out << "SERVIDOR\t" << v.servidor << "\nODS\t" << v.ods << "\nLOCAL\t" << v.local << '\n';
    // The verdict's messages are passed on by kind: Error ones as errors and every other kind as
    // warnings.
    const EngineVerdict verdict = CheckEngines(v);
    for (const auto& m : verdict.messages) {
        if (m.kind == EngineVerdict::Kind::Error) c.outcome.Error(m.text);
        else c.outcome.Warning(m.text);
    }
    // The exit status follows only encerra, so warnings, and errors that would not close the
    // system, still end with kOk.
    return verdict.encerra ? kFailed : kOk;
}

}  // namespace

void RegisterEngineCommand(std::vector<Command>& into) {
    into.push_back({{"engine"}, "engine",
                    "as versões do Firebird que o login compara: SERVIDOR<TAB>versão, ODS<TAB>versão, "
                    "LOCAL<TAB>versão deste computador; sai com 1 quando o login encerraria o sistema",
                    Engine});
}

}  // namespace cli
