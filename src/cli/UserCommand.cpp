// user: one user's record, password code and fingerprints hidden.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/funcoes.h"
#include "login/LoginCheck.h"
#include "login/UsuarioBO.h"

#include <ostream>

namespace cli {
namespace {

// The property names are compared exactly as written, so a name in any other spelling would be
// printed in full.
bool Hidden(const std::string& property) {
    return property == "Senha" || property == "Digital1" || property == "Digital2" || property == "Digital3";
}

int User(Context& c) {
    std::vector<std::string> options;
    const auto args = Positional(c.args, 1, {}, options);
    const Options o(options, {});
    int status = kOk;
    // The argument is trimmed and passed through LoginFieldText. When LoadUser returns nothing, it
    // has set status, and that status is returned unchanged.
    const auto user = LoadUser(c, LoginFieldText(TrimText(args[0])), status);
    if (!user) return status;
    for (const auto& column : TCadusua::Columns()) {
        const auto& p = column.property;
        const std::string value = model::Text(*user, p);
        // Password code and fingerprints are never shown.
        c.out << p.name << '\t' << (Hidden(p.name) ? (value.empty() ? "" : "***") : Field(value)) << '\n';
    }
    return kOk;
}

}  // namespace

void RegisterUserCommand(std::vector<Command>& into) {
    into.push_back({{"user"}, "user USUARIO",
                    "o cadastro do usuário, PROPRIEDADE<TAB>VALOR na ordem do cadastro; lógicos S/N, datas "
                    "dd/mm/aaaa hh:mm:ss; senha e digitais como ***",
                    User});
}

}  // namespace cli
