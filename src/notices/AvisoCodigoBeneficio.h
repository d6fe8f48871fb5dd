#pragma once
// The fiscal-benefit-code notice of the login and the confirmation rules of the notice viewer,
// without widgets: the login window, the viewer and the command line share them.
#include <string>

class NoticeConfirmation {
public:
    static constexpr const char* kFavorConfirmar = "Favor confirmar que está ciente das informações apresentadas.";
    static constexpr const char* kObrigatorio = "É obrigatório confirmar a ciência das informações apresentadas.";
    static constexpr const char* kTabelaLiberacao = "NT2019001";

    enum class Ok { Avisar, Fechar, PedirLiberacao };
    // What OK does for the box's state and the logged user.
    static Ok BtnOk(bool caixaVisivel, bool marcada, bool exigeSupervisor, const std::string& usuarioLogado);
    // The close the window refuses: box shown, no supervisor, not by OK.
    static bool FechamentoRecusado(bool caixaVisivel, bool exigeSupervisor, bool porOk);

    // The entry of a supervisor's approval; an ADMIN approval is not written. True when written.
    static bool RegistrarLiberacao(const std::string& caption, const std::string& usuarioLogado,
                                   const std::string& aprovador);
    // The entry of a confirmation under the caller's log key.
    static void RegistrarCiencia(const std::string& chaveLog, const std::string& caption,
                                 const std::string& usuarioLogado);
    static std::string Nota(const std::string& caption, const std::string& usuarioLogado);
};

class BenefitCodeNotice {
public:
    static constexpr const char* kPagina = "CODIGOBENEFICIO";
    static constexpr const char* kCondicao = "Nometab = 'NT2019001'";

    // The login shows the notice: the branch's state is listed in "UF_OBRIGA_CBENEF" (an
    // empty state never is) and no confirmation has been logged.
    static bool DeveExibir(const std::string& ufFilial);
};
