#include "web/ThreadDataAnalyticsRest.h"

#include "data/AnalyticsHook.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "login/USessao.h"
#include "util/TFuncoes.h"
#include "web/REST.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Shared with every worker, so a worker still running at program end touches nothing freed.
struct Workers {
    std::mutex m;
    std::condition_variable done;
    int running = 0;
};

std::shared_ptr<Workers> SharedWorkers() {
    static const auto workers = std::make_shared<Workers>();
    return workers;
}

// At program end no worker is waited for longer than a second.
struct WaitAtExit {
    ~WaitAtExit() { TThreadDataAnalyticsRest::AguardarTermino(std::chrono::seconds(1)); }
};

std::mutex gServico;
std::string gUrl, gToken;

std::string Json(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void TThreadDataAnalyticsRest::DefinirServico(const std::string& url, const std::string& token) {
    {
        const std::lock_guard lock(gServico);
        gUrl = url;
        gToken = token;
    }
    SetAnalyticsReporter(&TThreadDataAnalyticsRest::Start);
}

void TThreadDataAnalyticsRest::CarregarServico(TParametrosBO& parametros) {
    DefinirServico(parametros.GetParameter("ZELHUBAPIDATAANALYTICS_URL").CampoString,
                   parametros.GetParameter("ZELHUBAPIDATAANALYTICS_TOKEN").CampoString);
}

std::string TThreadDataAnalyticsRest::UrlServico() {
    const std::lock_guard lock(gServico);
    return gUrl;
}

std::string TThreadDataAnalyticsRest::MontarCorpo(const std::string& caption) {
    auto& sessao = TSessao::getInstancia();
    const TFiliais& filial = sessao.getFilialLogada();
    const std::pair<const char*, std::string> members[] = {
        {"nomeUsuario", sessao.getNomeMaquina()},
        {"unit", "SEM_UNIT Linux"},
        {"rotina", caption},
        {"cnpj", TFuncoes::MascaraCnpjCpf(filial.Cgc)},
        {"nomeCnpj", filial.Nomeempresa},
        {"versao", gVersao},
    };
    std::string body = "{\r\n";
    for (std::size_t i = 0; i < std::size(members); ++i)
        body += std::string("  \"") + members[i].first + "\": " + Json(members[i].second) +
                (i + 1 < std::size(members) ? ",\r\n" : "\r\n");
    return body + "}";
}

std::unique_ptr<TRESTExecutor> TThreadDataAnalyticsRest::Enviar(const std::string& url, const std::string& token,
                                                                 const std::string& body) {
    auto executor = TRESTBuilder().SetMethod(2).SetBaseURL(url).SetRoute(kRota).SetJSONBody(body).SetToken(token).Build();
    executor->Execute();
    return executor;
}

void TThreadDataAnalyticsRest::Start(const std::string& caption) {
    try {
        std::string url, token;
        {
            const std::lock_guard lock(gServico);
            url = gUrl, token = gToken;
        }
        if (url.empty()) return;  // no address: no request leaves the program
        std::string body = MontarCorpo(caption);
        auto workers = SharedWorkers();  // made before the exit wait, so it outlives it
        static WaitAtExit waitAtExit;
        {
            const std::lock_guard lock(workers->m);
            ++workers->running;
        }
        try {
            std::thread([workers, url = std::move(url), token = std::move(token), body = std::move(body)] {
                try {
                    Enviar(url, token, body);
                } catch (...) {
                    // Fire and forget.
                }
                const std::lock_guard lock(workers->m);
                --workers->running;
                workers->done.notify_all();
            }).detach();
        } catch (...) {
            const std::lock_guard lock(workers->m);
            --workers->running;
        }
    } catch (...) {
        // No logged branch, or anything else while preparing: no event.
    }
}

int TThreadDataAnalyticsRest::EmAndamento() {
    auto workers = SharedWorkers();
    const std::lock_guard lock(workers->m);
    return workers->running;
}

bool TThreadDataAnalyticsRest::AguardarTermino(std::chrono::milliseconds limite) {
    auto workers = SharedWorkers();
    std::unique_lock lock(workers->m);
    return workers->done.wait_for(lock, limite, [&] { return workers->running == 0; });
}
