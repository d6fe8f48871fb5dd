// analytics: the usage event a window show would post after a login on a branch.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "login/USessao.h"
#include "web/REST.h"
#include "web/ThreadDataAnalyticsRest.h"

#include <ostream>

namespace cli {
namespace {

// Validates the branch and makes it the session's logged branch, then either prints the event body
// or sends it to the URL and token read from the parameters and prints the status code; the exit
// code is a failure when the send failed.
int Analytics(Context& c) {
    const Options o(c.args, {"branch", "caption"}, {"print"});
    if (!o.Has("caption")) throw UsageError("falta --caption");
    // A code no branch row can hold is unknown without a statement.
    if (!FitsColumn(TrimText(o.Required("branch")), kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    // The version is filled when empty, as the windows' start-up would have done before a show.
    if (gVersao.empty()) gVersao = ProgramVersion();
    TSessao::getInstancia().setFilialLogada(o.Value("branch"));
    const std::string body = TThreadDataAnalyticsRest::MontarCorpo(o.Value("caption"));
    // --print stops before any parameter is read, so nothing is sent.
    if (o.Has("print")) {
        c.out << body << "\n";
        return kOk;
    }
    auto& parametros = TParametrosBO::getInstancia();
    const std::string url = parametros.GetParameter("ZELHUBAPIDATAANALYTICS_URL").CampoString;
    const std::string token = parametros.GetParameter("ZELHUBAPIDATAANALYTICS_TOKEN").CampoString;
    const auto executor = TThreadDataAnalyticsRest::Enviar(url, token, body);
    c.out << executor->StatusCode() << "\n";
    return executor->Failed() ? kFailed : kOk;
}

}  // namespace

void RegisterAnalyticsCommand(std::vector<Command>& into) {
    into.push_back({{"analytics"}, "analytics --branch NN --caption TEXT [--print]",
                    "o evento de uso que a abertura de uma janela enviaria após um login na filial: --print o "
                    "imprime; sem --print o envia ao endereço de PARADIV e imprime o STATUS",
                    Analytics});
}

}  // namespace cli
