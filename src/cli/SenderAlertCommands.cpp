// fiscal-alert, offline status and mail send: the Sintegra reminder check, the offline
// installation checks and one message through TEmailSender.
#include "cli/Cli.h"
#include "data/ClassTratamentoOffline.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "fiscal-alert/UConfigAlertaFiscalController.h"
#include "login/LoginCheck.h"
#include "mailing/UEmailSender.h"
#include "platform/Today.h"

#include <istream>
#include <iterator>
#include <memory>
#include <ostream>

namespace cli {
namespace {

// With no --today, the platform's date is left as it is. An unreadable date is a usage error.
void SetTodayOption(const Options& o) {
    if (!o.Has("today")) return;
    const auto d = platform::ParseShortDate(o.Value("today"));
    if (!d) throw UsageError("Data inválida em --today (use DD/MM/AAAA): " + o.Value("today"));
    platform::SetToday(*d);
}

// Checks the fiscal reminder of one branch for one user. The result line goes to standard output
// and the notice text to standard error, and a check exception goes through c.Finish.
int FiscalAlert(Context& c) {
    const Options o(c.args, {"branch", "user", "today"});
    if (!o.Has("branch") || !o.Has("user")) throw UsageError("Informe --branch e --user.");
    // Runs before the check, so the alert is judged against the given date.
    SetTodayOption(o);
    // As the login field holds it; a name or code no row can hold is unknown without a statement.
    const std::string user = LoginFieldText(o.Value("user"));
    // The login-field form of the name must fit the user column. Otherwise it is refused without a
    // query.
    if (!FitsColumn(user, kUsuarioColumnWidth)) {
        c.outcome.Error("Usuário inválido.");
        return kFailed;
    }
    // Only the trimmed code is checked, but the controller receives the raw --branch value.
    if (!FitsColumn(TrimText(o.Value("branch")), kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    MainDatabase database;
    // Set before the controller runs, so the check acts for this user.
    gUsuario = user;
    try {
        if (const auto a = TConfigAlertaFiscalController::getInstancia().VerificarAlertas(o.Value("branch"),
                                                                                           &database.Get())) {
            // Only a due alert prints. With none there is no output at all.
            c.out << "ALERTA\t" << a->mesAno << "\t" << a->nomeMes << "\n";
            PrintMessage(c.err, a->texto);
        }
    } catch (const std::exception& e) {
        // The error is recorded here, and c.Finish turns the outcome into the exit status.
        c.outcome.Error(e.what());
    }
    return c.Finish();
}

// Prints four yes-or-no checks of the offline installation, the last only when --machine is given.
// A check that throws ends with an error and no lines.
int OfflineStatus(Context& c) {
    const Options o(c.args, {"machine"});
    // No IGFMAQUINA row can hold a wider code: refused before any statement.
    if (o.Has("machine") && !FitsColumn(TrimText(o.Value("machine")), kMaquinaColumnWidth)) {
        c.outcome.Error("Código de máquina inválido.");
        return kFailed;
    }
    MainDatabase database;
    // The trimmed code is width-checked above, but IsRegisteredMachine receives the untrimmed
    // value.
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

// Sends one message. The body is all of standard input, and the account is either the configured
// one or the default. Delivery failure posts the sender's last log line, or a fixed message when
// that line is empty.
int MailSend(Context& c) {
    const Options o(c.args, {"to", "subject", "attach"}, {"plain", "default-account"});
    if (!o.Has("to") || !o.Has("subject")) throw UsageError("Informe --to e --subject.");
    // Reads standard input to its end before the database is opened, so an empty input sends an
    // empty body.
    const std::string body{std::istreambuf_iterator<char>(c.in), std::istreambuf_iterator<char>()};
    MainDatabase database;
    std::unique_ptr<TEmailSender> sender;
    try {
        // A sender constructor exception becomes an error returned through c.Finish.
        sender = o.Has("default-account") ? std::make_unique<TEmailSender>(database.Get(), TEmailSender::ContaPadrao{})
                                            : std::make_unique<TEmailSender>(database.Get());
    } catch (const std::exception& e) {
        c.outcome.Error(e.what());
        return c.Finish();
    }
    sender->SetSubject(o.Value("subject"));
    sender->SetBody(body);
    // The list is built even without --attach, but AddAttachments only receives it when the option
    // is present.
    const std::vector<std::string> files{o.Value("attach")};
    if (o.Has("attach")) {
        sender->AddAttachments(&files);
        // The last log line is shown after attaching when it is not empty. It goes to stderr and
        // does not stop the send.
        if (!sender->LastLogLine().empty()) c.err << sender->LastLogLine() << "\n";
    }
    // --plain is passed as the flag that selects plain text over HTML.
    const bool ok = sender->Send(o.Value("to"), o.Has("plain"));
    if (ok) return kOk;
    c.outcome.Error(sender->LastLogLine().empty() ? "O e-mail não foi enviado." : sender->LastLogLine());
    return c.Finish();
}

}  // namespace

// Adds the fiscal-alert, offline status and mail send commands, each with its usage and help text.
void RegisterSenderAlertCommands(std::vector<Command>& into) {
    into.push_back({{"fiscal-alert"}, "fiscal-alert --branch NN --user USUARIO [--today DD/MM/AAAA]",
                    "verifica o alerta de geração do arquivo Sintegra da filial para o usuário: "
                    "ALERTA<TAB>mm/aaaa<TAB>mês quando devido; o texto do aviso vai para a saída de erros",
                    FiscalAlert});
    into.push_back({{"offline", "status"}, "offline status [--machine CODIGO]",
                    "mostra INTEGRACAO_OFFLINE, SERVIDOR_OFFLINE, CADASTRO_CENTRALIZADO e, com --machine, "
                    "MAQUINA_CADASTRADA, cada um com S ou N",
                    OfflineStatus});
    into.push_back({{"mail", "send"},
                    "mail send --to ENDERECO --subject TEXTO [--attach ARQUIVO] [--plain] [--default-account]",
                    "envia uma mensagem pelo TEmailSender com o corpo lido da entrada padrão: a conta do "
                    "ConfigMail.ini em HTML, --plain em texto simples, --default-account pela conta padrão",
                    MailSend});
}

}  // namespace cli
