// param get / param set: the general and branch parameters, as the system reads and writes them.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/ParametrosBO.h"
#include "data/funcoes.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

// Case-insensitive substring test. For example "token_api" becomes "TOKEN_API" and matches, and so
// does "SenhaAdm". Any identifier containing SENHA or TOKEN anywhere counts as secret.
bool Secret(const std::string& id) {
    const std::string up = UpperText(id);
    return up.find("SENHA") != std::string::npos || up.find("TOKEN") != std::string::npos;
}

// Picks the field that matches Tipo, ignoring case, so "s" reads CampoString. An unknown type
// gives an empty string, which then prints as an empty value.
std::string ValueOf(const TParaDiv& p) {
    const std::string t = UpperText(p.Tipo);
    if (t == "S") return p.CampoString;
    if (t == "C") return p.CampoChar;
    if (t == "D") return model::FormatDateTime(p.CampoDate);
    if (t == "F") return model::FormatNumber(p.CampoFloat);
    if (t == "I") return std::to_string(p.CampoInteger);
    if (t == "B") return p.CampoBlob;
    return {};
}

// Only a single digit gains a leading zero: " 7 " is trimmed to "7" and becomes "07". "12", "A"
// and "" come back trimmed but otherwise unchanged.
std::string BranchCode(const std::string& text) {
    const std::string t = TrimText(text);
    return t.size() == 1 && DigitsOnly(t) == t ? "0" + t : t;
}

// Takes exactly one positional ID and an optional --branch. When a branch parameter is not found,
// no line is printed and the status is still kOk.
int ParamGet(Context& c) {
    std::vector<std::string> options;
    const auto args = Positional(c.args, 1, {"branch"}, options);
    const Options o(options, {"branch"});
    const std::string& id = args[0];
    std::optional<TParaDiv> found;
    const std::string branch = o.Has("branch") ? BranchCode(o.Value("branch")) : std::string();
    // Checked after BranchCode, so the padded form is what must fit the column.
    if (o.Has("branch") && !FitsColumn(branch, kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    try {
        auto& bo = TParametrosBO::getInstancia();
        // An ID too wide for its column is answered without a query. Without --branch, an empty
        // TParaDiv gives a line with the ID and empty type and value. With --branch, nothing is
        // printed.
        if (!FitsColumn(id, kParametroColumnWidth)) {
            // No row can hold it: the answer for a parameter that does not exist.
            if (!o.Has("branch")) found = TParaDiv{};
        } else if (o.Has("branch")) {
            // The branch lookup's result is copied only when present.
            if (auto p = bo.GetBranchParameter(branch, id)) found = *p;
        } else {
            found = bo.GetParameter(id);
        }
    } catch (const std::exception& e) {
        // Any lookup exception is reported through Failed and ends with kFailed.
        return Failed(c, e);
    }
    if (found) {
        const std::string value = ValueOf(*found);
        // A secret with a value prints ***. An empty secret prints as empty, so an unset secret
        // stays visible as such.
        c.out << Field(id) << '\t' << Field(found->Tipo) << '\t'
              << (Secret(id) && !value.empty() ? "***" : Field(value)) << '\n';
    }
    return kOk;
}

// Takes exactly three positionals, ID TIPO VALOR. A secret ID only accepts "-" as its value, and
// anything else is a usage error raised before any read.
int ParamSet(Context& c) {
    std::vector<std::string> options;
    const auto args = Positional(c.args, 3, {}, options);
    const Options o(options, {});
    const bool secret = Secret(args[0]);
    // Secrets come on standard input, never on the command line (where the process list shows
    // them), and keep their case.
    if (secret && args[2] != "-")
        throw UsageError("o valor de um parâmetro secreto (SENHA, TOKEN) vem só da entrada padrão: use - como VALOR");
    // The value is either the literal argument or, for "-", what SecretValue reads. The message is
    // the error text for a read that yields nothing.
    const std::string value = SecretValue(c, args[2], "Nenhum valor foi lido da entrada padrão.");
    try {
        // Secrets are saved with Caixa::Mantida so their case is kept. Every other value is saved
        // with Caixa::Alta.
        TParametrosBO::getInstancia().SaveParameter(args[0], args[1], nullptr, value,
                                                    secret ? TParametrosBO::Caixa::Mantida : TParametrosBO::Caixa::Alta);
    } catch (const std::exception& e) {
        return Failed(c, e);
    }
    return kOk;
}

}  // namespace

void RegisterParamCommands(std::vector<Command>& into) {
    into.push_back({{"param", "get"}, "param get [--branch NN] ID",
                    "o parâmetro geral (ou da filial com --branch): ID<TAB>TIPO<TAB>VALOR; identificadores com SENHA "
                    "ou TOKEN mostram ***",
                    ParamGet});
    into.push_back({{"param", "set"}, "param set ID TIPO VALOR",
                    "grava o parâmetro geral como o sistema grava (S, C e B em maiúsculas; D dd/mm/aaaa); VALOR - lê "
                    "o valor da primeira linha da entrada padrão",
                    ParamSet});
}

}  // namespace cli
