// movlog add / movlog exists: the movement log, as the user.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/funcoes.h"
#include "movlog/LogBO.h"

#include <ostream>
#include <stdexcept>

namespace cli {
namespace {

int MovlogAdd(Context& c) {
    const Options o(c.args, {"user", "table", "key", "action", "note"});
    const std::string acao = o.Required("action");
    // The whole text must be a number: "12" gives 12, while "12a", an empty text or a value out of
    // int range becomes a usage error.
    int codigo = 0;
    try {
        std::size_t used = 0;
        codigo = std::stoi(acao, &used);
        if (used != acao.size()) throw std::invalid_argument(acao);
    } catch (const std::exception&) {
        throw UsageError("--action espera um número");
    }
    // Table and key are required before the user is checked, so a missing option fails as usage
    // without a login.
    const std::string table = o.Required("table"), key = o.Required("key");
    // Nothing is registered unless LoggedAs accepts the user.
    if (!LoggedAs(c, o.Required("user"))) return kFailed;
    // An absent note is stored as an empty string.
    TLogBO::getInstancia().RegisterMovement(table, key, o.Has("note") ? o.Value("note") : std::string(), codigo);
    return kOk;
}

// Prints S or N; the filter compares Nometab with the name quoted by QuotedStr after
// StoredTableName.
int MovlogExists(Context& c) {
    const Options o(c.args, {"table"});
    const std::string table = o.Required("table");
    // The name as `movlog add` stores it, so the two commands agree.
    c.out << (TLogBO::getInstancia().MovementExists("Nometab = " + QuotedStr(TLogBO::StoredTableName(table))) ? "S" : "N")
          << '\n';
    return kOk;
}

}  // namespace

void RegisterMovlogCommands(std::vector<Command>& into) {
    into.push_back({{"movlog", "add"}, "movlog add --user USUARIO --table TABELA --key CHAVE --action N [--note TEXTO]",
                    "registra uma movimentação no log como o usuário", MovlogAdd});
    into.push_back({{"movlog", "exists"}, "movlog exists --table TABELA",
                    "S quando o log tem movimentação da tabela, senão N", MovlogExists});
}

}  // namespace cli
