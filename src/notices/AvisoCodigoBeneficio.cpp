/*
 * Decides what the notice viewer's OK and close do, and writes confirmations and approvals to the
 * movement log. DeveExibir looks for the same table key that RegistrarLiberacao writes, so a
 * logged approval hides the notice.
 */
#include "notices/AvisoCodigoBeneficio.h"

#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "movlog/LogBO.h"

NoticeConfirmation::Ok NoticeConfirmation::BtnOk(bool caixaVisivel, bool marcada, bool exigeSupervisor,
                                     const std::string& usuarioLogado) {
    // Box shown, not ticked and no supervisor needed: OK only warns. Ticked with a supervisor
    // needed: ADMIN closes and anyone else must ask for approval. Every other case closes.
    if (caixaVisivel && !exigeSupervisor && !marcada) return Ok::Avisar;
    if (caixaVisivel && marcada && exigeSupervisor) return usuarioLogado == "ADMIN" ? Ok::Fechar : Ok::PedirLiberacao;
    return Ok::Fechar;
}

bool NoticeConfirmation::FechamentoRecusado(bool caixaVisivel, bool exigeSupervisor, bool porOk) {
    return caixaVisivel && !exigeSupervisor && !porOk;
}

std::string NoticeConfirmation::Nota(const std::string& caption, const std::string& usuarioLogado) {
    return "Registrado ciência de informação para " + caption + " através do login de usuário: " + usuarioLogado;
}

bool NoticeConfirmation::RegistrarLiberacao(const std::string& caption, const std::string& usuarioLogado,
                                      const std::string& aprovador) {
    // An ADMIN approval writes nothing and answers false.
    if (aprovador == "ADMIN") return false;
    return TLogBO::getInstancia().RegisterMovement(
        kTabelaLiberacao, "X", Nota(caption, usuarioLogado) + " e liberação do usuário: " + aprovador, 0);
}

void NoticeConfirmation::RegistrarCiencia(const std::string& chaveLog, const std::string& caption,
                                    const std::string& usuarioLogado) {
    TLogBO::getInstancia().RegisterMovement(chaveLog, "X", Nota(caption, usuarioLogado), 0);
}

bool BenefitCodeNotice::DeveExibir(const std::string& ufFilial) {
    const std::string uf = TrimText(ufFilial);
    if (uf.empty()) return false;
    const std::string ufs = TParametrosBO::getInstancia().GetParameter("UF_OBRIGA_CBENEF").CampoString;
    // A plain substring search: "PR" is found in "PR;SC" whatever the separator.
    if (ufs.find(uf) == std::string::npos) return false;
    return !TLogBO::getInstancia().MovementExists(kCondicao);
}
