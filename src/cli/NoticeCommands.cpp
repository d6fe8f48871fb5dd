// password change, approve, movlog, notice, resource: the password-change window, the
// supervisor authorisation, the movement log, the login's fiscal notice and the resource
// addresses, through the same classes as the windows.
#include "cli/Cli.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "movlog/LogBO.h"
#include "login/LoginCheck.h"
#include "login/NovaSenhaCheck.h"
#include "login/SenhaAlcadaCheck.h"
#include "login/USessao.h"
#include "data/UConexao.h"
#include "notices/AvisoCodigoBeneficio.h"
#include "notices/HTMLRecursosUtil.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

const char* const kAdminNaoAltera = "A senha do usuário ADMIN não é alterada por esta rotina.";

// The option's secret, standard input ("-") or a prompt without echo; a refusal otherwise.
std::string Secret(const Options& o, Context& c, const char* option, const char* prompt) {
    if (o.Has(option)) return SecretValue(c, o.Value(option));
    if (auto typed = PromptSecret(c, prompt)) return *typed;
    throw UsageError(std::string("falta --") + option + ": - lê o valor da entrada padrão");
}

// The session as a login leaves it for the user: user, system "INT" and the server's date.
bool LoggedAs(Context& c, const std::string& typed) {
    const std::string user = LoginFieldText(typed, 10);
    gSistema = "INT";
    auto& s = TSessao::getInstancia();
    s.setUsuarioLogado(user);
    try {
        s.getUsuarioLogado();
    } catch (const std::exception&) {
        c.outcome.Warning("Usuário inválido.");
        return false;
    }
    gUsuario = user;
    s.setSistema(gSistema);
    const db::DateTime agora = s.getDataHoraServidor();
    s.setData(db::DateTime::Date(agora.year, agora.month, agora.day));
    return true;
}

// An approval refused: the dialog's text, and the command fails.
bool Aprovado(Context& c, const TSenhaAlcadaCheck::Resultado& r) {
    if (r.Aprovado()) return true;
    c.outcome.Add({r.kind, r.text, {}, r.kind == DialogKind::Warning ? DialogIcon::Warning : DialogIcon::Information},
                  true);
    return false;
}

int PasswordChange(Context& c) {
    const Options o(c.args, {"user", "password", "new-password"});
    const std::string user = o.Required("user");
    const std::string atual = Secret(o, c, "password", "Senha atual: ");
    std::string nova, confirma;
    if (o.Has("new-password") && o.Value("new-password") != "-") {
        nova = confirma = o.Value("new-password");
    } else if (o.Has("new-password")) {
        nova = SecretValue(c, "-");
        confirma = SecretValue(c, "-");
    } else {
        const auto a = PromptSecret(c, "Nova senha: ");
        const auto b = a ? PromptSecret(c, "Confirme a senha: ") : std::nullopt;
        if (!a || !b) throw UsageError("falta --new-password: - lê a nova senha e a confirmação da entrada padrão");
        nova = *a;
        confirma = *b;
    }

    gSistema = "INT";
    MainDatabase database;
    TLoginCheck check(database.Get(), {}, [&c](const Notice& n) { c.outcome.Add(n, true); });
    check.FormCreate();
    check.Timer1Timer();
    if (!check.FormActivate()) return kFailed;
    check.Usuario.text = LoginFieldText(TrimText(user), kUsuarioColumnWidth);
    check.Senha.text = LoginFieldText(atual, 8);
    if (!check.Image1Click()) {
        if (!c.outcome.Failed()) c.outcome.Error(kAdminNaoAltera);  // the login keeps ADMIN out silently
        return kFailed;
    }
    // What a field could never hold is refused as typed, before the fields' upper case and cut.
    if (const auto r = TNovaSenhaCheck::Check(nova, confirma); r && r->text != TNovaSenhaCheck::kDiferente) {
        c.outcome.Warning(r->text);
        return kFailed;
    }
    nova = TNovaSenhaCheck::FieldText(nova);
    confirma = TNovaSenhaCheck::FieldText(confirma);
    if (const auto r = TNovaSenhaCheck::Check(nova, confirma)) {
        c.outcome.Warning(r->text);
        return kFailed;
    }
    try {
        // Written only while the code the current password matched is still stored.
        const std::string codigo = check.CheckedCode();
        TNovaSenhaCheck::Save(database.Get(), check.Usuario.text, nova, &codigo);
    } catch (const std::exception& e) {
        c.outcome.Warning(e.what());
        return kFailed;
    }
    return kOk;
}

int Approve(Context& c) {
    const Options o(c.args, {"user", "password"});
    const std::string user = LoginFieldText(o.Required("user"), 10);
    const std::string senha = LoginFieldText(Secret(o, c, "password", "Senha: "), 8);
    if (!Aprovado(c, TSenhaAlcadaCheck::FValidaAlcada(TConexao::getInstancia().GetConnection(), user, senha)))
        return kFailed;
    c.out << user << '\n';
    return kOk;
}

int MovlogAdd(Context& c) {
    const Options o(c.args, {"user", "table", "key", "action", "note"});
    const std::string acao = o.Required("action");
    int codigo = 0;
    try {
        std::size_t used = 0;
        codigo = std::stoi(acao, &used);
        if (used != acao.size()) throw std::invalid_argument(acao);
    } catch (const std::exception&) {
        throw UsageError("--action espera um número");
    }
    const std::string table = o.Required("table"), key = o.Required("key");
    if (!LoggedAs(c, o.Required("user"))) return kFailed;
    TLogBO::getInstancia().RegisterMovement(table, key, o.Has("note") ? o.Value("note") : std::string(), codigo);
    return kOk;
}

int MovlogExists(Context& c) {
    const Options o(c.args, {"table"});
    const std::string table = o.Required("table");
    // The name as `movlog add` stores it, so the two commands agree.
    c.out << (TLogBO::getInstancia().MovementExists("Nometab = " + QuotedStr(TLogBO::StoredTableName(table))) ? "S" : "N")
          << '\n';
    return kOk;
}

int NoticeCbenef(Context& c) {
    const Options o(c.args, {"branch"});
    if (!FitsColumn(TrimText(o.Required("branch")), kFilialColumnWidth)) {
        c.outcome.Warning("Código de filial inválido.");
        return kFailed;
    }
    const std::string branch = PadZeros(TrimText(o.Required("branch")), 2);
    MainDatabase database;
    db::Query filial(database.Get());
    filial.SetSql("Select Estado From Filiais Where CodEmpresa = :PCodEmpresa and FilialAtiva = 'S'");
    filial.ParamByName("PCodEmpresa").SetString(branch);
    filial.Open();
    if (filial.Eof()) {
        c.outcome.Warning("Código de filial inválido.");
        return kFailed;
    }
    c.out << (TAvisoCodigoBeneficio::DeveExibir(filial.FieldByName("Estado").AsString()) ? "S" : "N") << '\n';
    return kOk;
}

int NoticeConfirm(Context& c) {
    const Options o(c.args, {"user", "supervisor", "password"});
    const std::string user = o.Required("user");
    const std::string supervisor = LoginFieldText(o.Required("supervisor"), 10);
    if (!LoggedAs(c, user)) return kFailed;
    const std::string logado = gUsuario;
    bool registrado = false;
    if (TCienciaHTML::BtnOk(true, true, true, logado) == TCienciaHTML::Ok::PedirLiberacao) {
        const std::string senha = LoginFieldText(Secret(o, c, "password", "Senha: "), 8);
        if (!Aprovado(c, TSenhaAlcadaCheck::FValidaAlcada(TConexao::getInstancia().GetConnection(), supervisor,
                                                          senha)))
            return kFailed;
        // The viewer's caption is the page's title.
        const auto endereco = THTMLRecurso::LerURL(THTMLRecurso::MontarURLModulo(nullptr, TAvisoCodigoBeneficio::kPagina));
        const auto pagina = endereco ? THTMLRecurso::LerPagina(*endereco) : std::nullopt;
        registrado = TCienciaHTML::RegistrarLiberacao(pagina ? THTMLRecurso::TituloPagina(*pagina) : std::string(),
                                                      logado, supervisor);
    }
    c.out << "REGISTRADO\t" << (registrado ? "S" : "N") << '\n';
    return kOk;
}

int ResourceUrl(Context& c) {
    const Options o(c.args, {"module", "name", "type"});
    const std::string modulo = o.Required("module"), nome = o.Required("name");
    std::optional<TIdRecurso> tipo;
    if (o.Has("type")) tipo = THTMLRecurso::IdDeTexto(o.Value("type"));
    c.out << THTMLRecurso::MontarURL(modulo, THTMLRecurso::IdDeTexto(nome), tipo) << '\n';
    return kOk;
}

}  // namespace

void RegisterNoticeCommands(std::vector<Command>& into) {
    into.push_back({{"password", "change"}, "password change --user USUARIO [--password SENHA|-] [--new-password NOVA|-]",
                    "troca a senha do usuário como a janela Altera Senha; com -, a entrada padrão dá a senha atual "
                    "e depois a nova senha e a confirmação, uma por linha",
                    PasswordChange});
    into.push_back({{"approve"}, "approve --user USUARIO [--password SENHA|-]",
                    "a autorização do supervisor (Senha Alçada): escreve o usuário que aprovou", Approve});
    into.push_back({{"movlog", "add"}, "movlog add --user USUARIO --table TABELA --key CHAVE --action N [--note TEXTO]",
                    "registra uma movimentação no log como o usuário", MovlogAdd});
    into.push_back({{"movlog", "exists"}, "movlog exists --table TABELA",
                    "S quando o log tem movimentação da tabela, senão N", MovlogExists});
    into.push_back({{"notice", "cbenef"}, "notice cbenef --branch NN",
                    "S quando um login na filial mostraria agora o aviso do código de benefício, senão N",
                    NoticeCbenef});
    into.push_back({{"notice", "confirm"}, "notice confirm --user USUARIO --supervisor SUPERVISOR [--password SENHA|-]",
                    "confirma a ciência do aviso com a liberação do supervisor: REGISTRADO<TAB>S ou N", NoticeConfirm});
    into.push_back({{"resource", "url"}, "resource url --module CAMINHO --name NOME [--type TIPO]",
                    "o endereço res:// de um recurso do módulo; #N dá o identificador numérico N", ResourceUrl});
}

}  // namespace cli
