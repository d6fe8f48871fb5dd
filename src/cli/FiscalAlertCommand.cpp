// fiscal-alert: the Sintegra reminder check a login makes.
#include "cli/Cli.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "fiscal-alert/UConfigAlertaFiscalController.h"
#include "login/LoginCheck.h"
#include "platform/Today.h"

#include <ostream>

namespace cli {
namespace {

// Does nothing without --today; otherwise the text must parse as DD/MM/AAAA, and the parsed day
// replaces what the platform reports as today.
void SetTodayOption(const Options& o) {
    if (!o.Has("today")) return;
    const auto d = platform::ParseShortDate(o.Value("today"));
    if (!d) throw UsageError("Data inválida em --today (use DD/MM/AAAA): " + o.Value("today"));
    platform::SetToday(*d);
}

int FiscalAlert(Context& c) {
    const Options o(c.args, {"branch", "user", "today"});
    if (!o.Has("branch") || !o.Has("user")) throw UsageError("Informe --branch e --user.");
    // Runs before the database is opened and the alert is checked, so the check sees the given
    // day.
    SetTodayOption(o);
    // As the login field holds it; a name or code no row can hold is unknown without a statement.
    const std::string user = LoginFieldText(o.Value("user"));
    if (!FitsColumn(user, kUsuarioColumnWidth)) {
        c.outcome.Error("Usuário inválido.");
        return kFailed;
    }
    // The branch is checked trimmed, but the untrimmed option is what reaches VerificarAlertas.
    if (!FitsColumn(TrimText(o.Value("branch")), kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    MainDatabase database;
    // The global user is set to the checked name before the alert check runs.
    gUsuario = user;
    try {
        if (const auto a = TConfigAlertaFiscalController::getInstancia().VerificarAlertas(o.Value("branch"),
                                                                                           &database.Get())) {
            // A due alert gives one tab-separated line on standard output; its message text goes
            // to standard error through PrintMessage.
            c.out << "ALERTA\t" << a->mesAno << "\t" << a->nomeMes << "\n";
            PrintMessage(c.err, a->texto);
        }
    } catch (const std::exception& e) {
        // A thrown error is recorded rather than returned at once, so the status comes from the
        // outcome through Finish.
        c.outcome.Error(e.what());
    }
    return c.Finish();
}

}  // namespace

void RegisterFiscalAlertCommand(std::vector<Command>& into) {
    into.push_back({{"fiscal-alert"}, "fiscal-alert --branch NN --user USUARIO [--today DD/MM/AAAA]",
                    "verifica o alerta de geração do arquivo Sintegra da filial para o usuário: "
                    "ALERTA<TAB>mm/aaaa<TAB>mês quando devido; o texto do aviso vai para a saída de erros",
                    FiscalAlert});
}

}  // namespace cli
