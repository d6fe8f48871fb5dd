// notice cbenef / notice confirm: the login's fiscal-benefit notice and its acknowledgement
// with the supervisor's release.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/Globals.h"
#include "data/UConexao.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/LoginCheck.h"
#include "login/SenhaAlcadaCheck.h"
#include "notices/AvisoCodigoBeneficio.h"
#include "notices/HTMLRecursosUtil.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

// Answers S or N for one branch code. The code is first checked for width and then padded. The
// query reads the state of the matching active branch, and BenefitCodeNotice::DeveExibir judges
// that state.
int NoticeCbenef(Context& c) {
    const Options o(c.args, {"branch"});
    // The width check runs on the trimmed text before padding. A code too wide for the column is
    // refused with the same warning as an unknown branch, and no statement is run.
    if (!FitsColumn(TrimText(o.Required("branch")), kFilialColumnWidth)) {
        c.outcome.Warning("Código de filial inválido.");
        return kFailed;
    }
    // The padded code is what the query compares with CodEmpresa, so a one-character code goes
    // through PadZeros with width 2 first.
    const std::string branch = PadZeros(TrimText(o.Required("branch")), 2);
    MainDatabase database;
    db::Query filial(database.Get());
    filial.SetSql("Select Estado From Filiais Where CodEmpresa = :PCodEmpresa and FilialAtiva = 'S'");
    filial.ParamByName("PCodEmpresa").SetString(branch);
    filial.Open();
    // No row covers both cases: a code that does not exist and a branch whose FilialAtiva is not
    // 'S'.
    if (filial.Eof()) {
        c.outcome.Warning("Código de filial inválido.");
        return kFailed;
    }
    // Only the first row's Estado is read. The S or N line is the whole answer, and the exit
    // status is kOk either way.
    c.out << (BenefitCodeNotice::DeveExibir(filial.FieldByName("Estado").AsString()) ? "S" : "N") << '\n';
    return kOk;
}

// The given user must be the one logged in. NoticeConfirmation::BtnOk then decides whether the
// supervisor's release is needed. Only in that case is the password read, the supervisor's
// authority checked and the release recorded. The REGISTRADO line reports whether it was recorded.
int NoticeConfirm(Context& c) {
    const Options o(c.args, {"user", "supervisor", "password"});
    const std::string user = o.Required("user");
    // The supervisor is cut to a login field of 10 characters here. The password is cut to 8
    // further down.
    const std::string supervisor = LoginFieldText(o.Required("supervisor"), 10);
    if (!LoggedAs(c, user)) return kFailed;
    // Copied from gUsuario only after LoggedAs has succeeded, so it names the session's user.
    const std::string logado = gUsuario;
    bool registrado = false;
    // The password is asked for only when BtnOk answers PedirLiberacao. On any other answer
    // nothing is recorded and the output is REGISTRADO N.
    if (NoticeConfirmation::BtnOk(true, true, true, logado) == NoticeConfirmation::Ok::PedirLiberacao) {
        const std::string senha = LoginFieldText(SecretOption(o, c, "password", "Senha: "), 8);
        // A refused authority check ends the command with kFailed before anything is recorded.
        if (!Aprovado(c, SenhaAlcadaCheck::FValidaAlcada(TConexao::getInstancia().GetConnection(), supervisor,
                                                          senha)))
            return kFailed;
        // The viewer's caption is the page's title.
        const auto endereco = THTMLRecurso::LerURL(THTMLRecurso::MontarURLModulo(nullptr, BenefitCodeNotice::kPagina));
        // If the address or the page cannot be read, the title becomes an empty string. The
        // release is still recorded.
        const auto pagina = endereco ? THTMLRecurso::LerPagina(*endereco) : std::nullopt;
        registrado = NoticeConfirmation::RegistrarLiberacao(pagina ? THTMLRecurso::TituloPagina(*pagina) : std::string(),
                                                      logado, supervisor);
    }
    // The exit status is kOk whether or not the release was recorded. The S or N value carries the
    // answer.
    c.out << "REGISTRADO\t" << (registrado ? "S" : "N") << '\n';
    return kOk;
}

}  // namespace

void RegisterNoticeCommands(std::vector<Command>& into) {
    into.push_back({{"notice", "cbenef"}, "notice cbenef --branch NN",
                    "S quando um login na filial mostraria agora o aviso do código de benefício, senão N",
                    NoticeCbenef});
    into.push_back({{"notice", "confirm"}, "notice confirm --user USUARIO --supervisor SUPERVISOR [--password SENHA|-]",
                    "confirma a ciência do aviso com a liberação do supervisor: REGISTRADO<TAB>S ou N", NoticeConfirm});
}

}  // namespace cli
