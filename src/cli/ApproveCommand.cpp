// approve: the supervisor authorisation, through the same class as its window.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/UConexao.h"
#include "login/LoginCheck.h"
#include "login/SenhaAlcadaCheck.h"

#include <ostream>

namespace cli {
namespace {

int Approve(Context& c) {
    const Options o(c.args, {"user", "password"});
    // The lengths 10 and 8 match the dialog's field limits for user and password.
    const std::string user = LoginFieldText(o.Required("user"), 10);
    const std::string senha = LoginFieldText(SecretOption(o, c, "password", "Senha: "), 8);
    // The same check as the dialog's Ok; on approval only the approving user is written to
    // standard output.
    if (!Aprovado(c, SenhaAlcadaCheck::FValidaAlcada(TConexao::getInstancia().GetConnection(), user, senha)))
        return kFailed;
    c.out << user << '\n';
    return kOk;
}

}  // namespace

void RegisterApproveCommand(std::vector<Command>& into) {
    into.push_back({{"approve"}, "approve --user USUARIO [--password SENHA|-]",
                    "a autorização do supervisor (Senha Alçada): escreve o usuário que aprovou", Approve});
}

}  // namespace cli
