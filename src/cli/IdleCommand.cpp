// idle: the idle time a login arms for the user, through the login's own class.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "login/BloqueioOcioso.h"
#include "login/LoginCheck.h"

#include <ostream>

namespace cli {
namespace {

int Idle(Context& c) {
    const Options o(c.args, {"user"});
    const std::string user = LoginFieldText(o.Required("user"), kUsuarioColumnWidth);
    // A name no CADUSUA row can hold is unknown without a statement.
    if (!FitsColumn(user, kUsuarioColumnWidth)) {
        c.outcome.Error("Usuário inválido.");
        return kFailed;
    }
    MainDatabase database;
    const auto tempo = TempoOciosoDoUsuario(database.Get(), user);
    if (!tempo) {
        c.outcome.Error("Usuário inválido.");
        return kFailed;
    }
    c.out << *tempo << '\n';
    return kOk;
}

}  // namespace

void RegisterIdleCommand(std::vector<Command>& into) {
    into.push_back({{"idle"}, "idle --user USUARIO",
                    "o tempo ocioso em milissegundos que o login do usuário arma (0: sem bloqueio)", Idle});
}

}  // namespace cli
