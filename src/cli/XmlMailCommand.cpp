// xml-mail: one fiscal XML mailing run, or the release of a branch's stale in-progress mark.
#include "cli/Cli.h"
#include "cli/StopSignals.h"
#include "data/funcoes.h"
#include "log/LogArquivo.h"
#include "login/LoginCheck.h"
#include "mailing/EnvioEmailController.h"
#include "mailing/ExecucaoEnvioXML.h"
#include "platform/Today.h"

#include <iostream>
#include <ostream>
#include <string_view>

namespace cli {
namespace {

// Clears a branch's in-progress mark that no live run of this program holds, after a
// confirmation on the terminal (or --confirmar without one).
int XmlMailRelease(Context& c, const Options& o, const std::string& branch) {
    MainDatabase database;
    ExecucaoEnvioXML execucao(database.Get(), branch);
    using Estado = ExecucaoEnvioXML::Estado;
    // Only Interrompida and OutroPrograma fall through to the release. SemFilial and EmAndamento
    // print the state's own message and fail, and Livre succeeds without changing anything.
    switch (execucao.GetEstado()) {
        case Estado::SemFilial:
        case Estado::EmAndamento: PrintMessage(c.err, execucao.Mensagem()); return kFailed;
        case Estado::Livre:
            c.err << "A filial " << branch << " não está marcada com um envio dos XMLs fiscais em andamento: "
                  << "nada a liberar.\n";
            return kOk;
        case Estado::Interrompida:
        case Estado::OutroPrograma: break;
    }
    // The same description of who set the mark is used in the notice, the log line and the final
    // message.
    const std::string by = execucao.GetEstado() == Estado::Interrompida
                               ? "por um envio interrompido deste programa (estação " + execucao.Estacao() +
                                     ", iniciado em " + execucao.Inicio() + ")"
                               : "por outro programa do sistema";
    c.err << "A filial " << branch << " está marcada com um envio dos XMLs fiscais em andamento " << by << ".\n";
    // With --confirmar, both the terminal check and the question are skipped.
    if (!o.Has("confirmar")) {
        if (!InteractiveInput(c)) {
            c.err << "Sem um terminal para confirmar: depois de verificar que nenhum envio está em andamento em "
                     "outra estação, repita o comando com --confirmar.\n";
            return kFailed;
        }
        c.err << "Liberar a filial? Confirme somente se nenhum envio estiver em andamento em outra estação. (s/N) "
              << std::flush;
        std::string answer;
        // If input is closed, answer stays empty, which counts as a no.
        std::getline(c.in, answer);
        // Only s, S, sim or SIM release the branch. Any other answer, an empty line included,
        // leaves the mark in place and returns kFailed.
        if (answer != "s" && answer != "S" && answer != "sim" && answer != "SIM") {
            c.err << "Nada foi alterado.\n";
            return kFailed;
        }
    }
    // The mark is cleared first, and only then recorded in the log file and on standard error.
    execucao.Desmarcar();
    const std::string done = "Filial " + branch + " liberada por comando: a marca de envio dos XMLs fiscais em "
                              "andamento, posta " + by + ", voltou a \"N\".";
    TLogArquivo::getInstancia().LogInfo("xml-mail", done);
    c.err << done << "\n";
    return kOk;
}

int XmlMail(Context& c) {
    const Options o(c.args, {"branch", "user", "today"}, {"liberar", "confirmar"});
    const std::string branch = o.Required("branch");
    // --liberar takes its own path and refuses the run's options, and --confirmar is refused
    // outside it, so the two modes never mix.
    if (o.Has("liberar")) {
        if (o.Has("user") || o.Has("today")) throw UsageError("--liberar não se usa com --user nem --today");
        return XmlMailRelease(c, o, branch);
    }
    if (o.Has("confirmar")) throw UsageError("--confirmar só se usa com --liberar");
    // Upper-cased as the login field does.
    const std::string user = LoginFieldText(o.Required("user"), kUsuarioColumnWidth);
    if (o.Has("today")) {
        // A --today text that does not parse as DD/MM/AAAA is a usage error. A valid one is set as
        // the run's day before the database and controller are built.
        const auto hoje = platform::ParseShortDate(o.Value("today"));
        if (!hoje) throw UsageError("--today deve ser uma data DD/MM/AAAA");
        platform::SetToday(*hoje);
    }
    // A stop signal ends the run at its next step, which frees the branch and cleans up.
    const StopAtNextStep stops;
    // The StopAtNextStep guard is declared before the database and controller, so it outlives
    // both. While they exist, a first stop signal is only recorded and the run keeps going to its
    // next step.
    MainDatabase database;
    TEnvioEmailController controller(database.Get(), user, branch);
    // The log's lines hold the service's values: printed as the other messages, never raw.
    controller.SetOuvinte([&c](std::string_view, std::string_view texto) { PrintMessage(c.err, texto); });
    // The controller polls this callback, which turns true once any stop signal has been recorded.
    controller.SetParada([] { return StopSignal() != 0; });
    // The exit status depends only on whether Executar reports success.
    return controller.Executar() ? kOk : kFailed;
}

}  // namespace

void RegisterXmlMailCommand(std::vector<Command>& into) {
    into.push_back({{"xml-mail"},
                    "xml-mail --branch NN --user USER [--today DD/MM/YYYY] | xml-mail --branch NN --liberar "
                    "[--confirmar]",
                    "um envio dos XMLs fiscais da filial, em primeiro plano; as linhas do log do envio também saem "
                    "na saída de erro. --liberar desfaz a marca de envio em andamento deixada por outro programa ou "
                    "por um envio interrompido, depois de confirmar no terminal (sem terminal, com --confirmar)",
                    XmlMail});
}

}  // namespace cli
