// branches, user, rights, param get/set: the branch, user and parameter records and the
// menu walk of the login, through the same classes the console uses.
#include "cli/Cli.h"
#include "data/FilialBO.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "login/LoginCheck.h"
#include "login/MenuRights.h"
#include "login/UsuarioBO.h"

#include <algorithm>
#include <ostream>

namespace cli {
namespace {

// The refusal printed when no user record is found.
constexpr const char* kUsuarioInvalido = "Usuário inválido.";

// One value per field: no TAB or line break inside.
std::string Field(std::string s) {
    // Each TAB, CR or LF becomes a space, so "a\tb" becomes "a b" and the length stays the same.
    // Other control characters pass through unchanged.
    std::replace_if(s.begin(), s.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
    return s;
}

// Posts the exception text as an error and returns kFailed, so callers can return its result
// directly.
int Failed(Context& c, const std::exception& e) {
    c.outcome.Error(e.what());
    return kFailed;
}

// The single positional argument of a command that takes one.
std::vector<std::string> Positional(const std::vector<std::string>& args, std::size_t count,
                                    const std::vector<std::string>& withValue, std::vector<std::string>& options) {
    // Values of options named in withValue stay in options. The number of positionals must equal
    // count exactly: with count 1, "a b" fails with "argumento inesperado: b", and no arguments
    // fail with "faltam argumentos".
    const std::vector<std::string> positional = PositionalArguments(args, withValue, options);
    if (positional.size() != count)
        throw UsageError(positional.size() < count ? "faltam argumentos" : "argumento inesperado: " + positional.back());
    return positional;
}

// Lists every branch with empty filters as six tab-separated columns per record. A null list
// prints nothing and still returns kOk.
int Branches(Context& c) {
    const Options o(c.args, {});
    std::unique_ptr<TColFiliais> list;
    try {
        list = TFilialBO::getInstancia().ListBranchRecords("", "");
    } catch (const std::exception& e) {
        return Failed(c, e);
    }
    // A missing city or state record prints an empty column, so every line keeps its six columns.
    if (list)
        for (const auto& b : *list)
            c.out << Field(b->Codempresa) << '\t' << Field(b->Nomeempresa) << '\t' << Field(b->Filialativa) << '\t'
                  << Field(b->Cgc) << '\t' << (b->Cidade ? Field(b->Cidade->Cidade) : "") << '\t'
                  << (b->UF ? Field(b->UF->Estado) : "") << '\n';
    return kOk;
}

// The user's record, or the refusal the login gives an unknown user.
std::unique_ptr<TCadusua> LoadUser(Context& c, const std::string& name, int& status) {
    // Three results. The record with status untouched. Null with kFailed and the refusal on stderr
    // when no user exists. Null with the status from Failed after an exception. Callers test the
    // pointer and then return status.
    try {
        auto user = TUsuarioBO::getInstancia().buscarUsuario(name);
        if (!user) {
            c.err << kUsuarioInvalido << '\n';
            status = kFailed;
        }
        return user;
    } catch (const std::exception& e) {
        status = Failed(c, e);
        return nullptr;
    }
}

// Exact, case-sensitive property names.
bool Hidden(const std::string& property) {
    return property == "Senha" || property == "Digital1" || property == "Digital2" || property == "Digital3";
}

// Takes exactly one positional, the user name. The name is trimmed and formed as the login field
// holds it. Then each column of the record is printed, in the order of TCadusua::Columns.
int User(Context& c) {
    std::vector<std::string> options;
    const auto args = Positional(c.args, 1, {}, options);
    const Options o(options, {});
    int status = kOk;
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

// Depth-first: each child, then its own children. The node passed in is not printed, and names are
// written without Field.
void PrintItems(Context& c, const TMenuNode& node) {
    for (const auto& item : node.children) {
        c.out << "ITEM\t" << item.name << '\t' << (item.enabled ? 'S' : 'N') << '\n';
        PrintItems(c, item);
    }
}

// Loads the user, then runs the login's menu walk over this program's menu. It prints the enabled
// flag of each item and each row of the level table.
int Rights(Context& c) {
    const Options o(c.args, {"user"});
    // Called only for its check that the option exists. The value is read again just below.
    o.Required("user");
    const std::string name = LoginFieldText(TrimText(o.Value("user")));
    int status = kOk;
    const auto user = LoadUser(c, name, status);
    if (!user) return status;

    // Set before the accesses are loaded, because TAcessos::Load, the walk and FTipoAcessoModulo
    // all receive gSistema.
    gSistema = "INT";
    MainDatabase database;
    // Built, then cleared, so the table holds only the rows this walk adds.
    TFormNivelTable::Build();
    TFormNivelTable& table = TFormNivelTable::Instance();
    table.Clear();
    TMenuNode menu = ProgramMainMenu();
    try {
        const TAcessos acessos = TAcessos::Load(database.Get(), gSistema);
        // The lambda captures database by reference. It stays valid because walk is used only
        // inside this function's scope.
        TMenuRights walk({}, {name, user->Alfa, gSistema}, acessos,
                         [&] { return FTipoAcessoModulo(database.Get(), gSistema, name); }, table,
                         TSessao::getInstancia());
        // As the login does: the animation only for users without full access by name.
        if (!walk.PCarregaOpcoes(menu, !TMenuRights::FullAccessByName(name, user->Alfa), c.outcome)) return kFailed;
    } catch (const std::exception& e) {
        // Load or walk exceptions are reported as errors and end with kFailed.
        return Failed(c, e);
    }
    // Printed after the walk, which is what sets each item's enabled flag.
    PrintItems(c, menu);
    // One FORM line per row, in the table's own order.
    for (const auto& row : table.Rows()) c.out << "FORM\t" << Field(row.Form) << '\t' << row.Nivel << '\n';
    return kOk;
}

// True when the upper-cased ID contains SENHA or TOKEN, so "MinhaSenha" and "api_token" are both
// secret.
bool Secret(const std::string& id) {
    const std::string up = UpperText(id);
    return up.find("SENHA") != std::string::npos || up.find("TOKEN") != std::string::npos;
}

// Picks the value field by type letter, ignoring case. Dates and floats go through the model
// formatters. Any other letter yields an empty value.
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

// Pads only a lone digit: "3" becomes "03". Longer or non-digit codes come back trimmed.
std::string BranchCode(const std::string& text) {
    const std::string t = TrimText(text);
    return t.size() == 1 && DigitsOnly(t) == t ? "0" + t : t;
}

// Prints ID, type and value for one parameter. An ID that fits no row is reported as an empty
// general parameter and not looked up. A missing branch parameter prints nothing, with kOk.
int ParamGet(Context& c) {
    std::vector<std::string> options;
    const auto args = Positional(c.args, 1, {"branch"}, options);
    const Options o(options, {"branch"});
    const std::string& id = args[0];
    std::optional<TParaDiv> found;
    const std::string branch = o.Has("branch") ? BranchCode(o.Value("branch")) : std::string();
    // The padded code is what must fit the branch column.
    if (o.Has("branch") && !FitsColumn(branch, kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    try {
        auto& bo = TParametrosBO::getInstancia();
        if (!FitsColumn(id, kParametroColumnWidth)) {
            // No row can hold it: the answer for a parameter that does not exist.
            if (!o.Has("branch")) found = TParaDiv{};
        } else if (o.Has("branch")) {
            if (auto p = bo.GetBranchParameter(branch, id)) found = *p;
        } else {
            found = bo.GetParameter(id);
        }
    } catch (const std::exception& e) {
        return Failed(c, e);
    }
    if (found) {
        const std::string value = ValueOf(*found);
        // A non-empty secret value is masked as ***. The ID and type still pass through Field.
        c.out << Field(id) << '\t' << Field(found->Tipo) << '\t'
              << (Secret(id) && !value.empty() ? "***" : Field(value)) << '\n';
    }
    return kOk;
}

// Saves one general parameter from three positionals. A secret's value must come from standard
// input through "-", and it keeps its case. Others are saved upper case.
int ParamSet(Context& c) {
    std::vector<std::string> options;
    const auto args = Positional(c.args, 3, {}, options);
    const Options o(options, {});
    const bool secret = Secret(args[0]);
    // Secrets come on standard input, never on the command line (where the process list shows
    // them), and keep their case.
    if (secret && args[2] != "-")
        throw UsageError("o valor de um parâmetro secreto (SENHA, TOKEN) vem só da entrada padrão: use - como VALOR");
    const std::string value = SecretValue(c, args[2], "Nenhum valor foi lido da entrada padrão.");
    try {
        TParametrosBO::getInstancia().SaveParameter(args[0], args[1], nullptr, value,
                                                    secret ? TParametrosBO::Caixa::Mantida : TParametrosBO::Caixa::Alta);
    } catch (const std::exception& e) {
        // A save exception is reported as an error and ends with kFailed.
        return Failed(c, e);
    }
    return kOk;
}

}  // namespace

// Adds the branches, user, rights and param commands, each with its usage text, help text and
// handler.
void RegisterRecordCommands(std::vector<Command>& into) {
    into.push_back({{"branches"}, "branches",
                    "as filiais em ordem de código: CODEMPRESA<TAB>NOMEEMPRESA<TAB>FILIALATIVA<TAB>CGC<TAB>CIDADE<TAB>UF "
                    "(cidade e UF vazias quando o cadastro não existe)",
                    Branches});
    into.push_back({{"user"}, "user USUARIO",
                    "o cadastro do usuário, PROPRIEDADE<TAB>VALOR na ordem do cadastro; lógicos S/N, datas "
                    "dd/mm/aaaa hh:mm:ss; senha e digitais como ***",
                    User});
    into.push_back({{"rights"}, "rights --user USUARIO",
                    "os direitos do usuário no menu deste programa: ITEM<TAB>NOME<TAB>S|N por item, depois "
                    "FORM<TAB>nome<TAB>nível na ordem da tabela de níveis",
                    Rights});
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
