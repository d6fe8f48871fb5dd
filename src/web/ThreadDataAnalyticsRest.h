#pragma once
// Usage analytics: each window show posts one event (workstation, window caption, branch,
// program version) to the analytics service, on a worker of its own. Fire and forget: nothing
// is shown, logged or retried, and the caller never waits.
#include <chrono>
#include <memory>
#include <string>

class TRESTExecutor;

class TThreadDataAnalyticsRest {
public:
    // Installs Start as the windows' report hook, on the main thread; events go to the address
    // and token in AnalyticsSettings (PARADIV ZELHUBAPIDATAANALYTICS_URL / _TOKEN, stored by the login).
    static void IniciarServico();
    // Stores that address and token, then IniciarServico.
    static void DefinirServico(const std::string& url, const std::string& token);

    // Builds the body on the calling thread and starts its worker. No logged branch, no
    // service address, or any failure while preparing: nothing is sent. Never throws.
    static void Start(const std::string& caption);
    // The JSON body a show of that window posts; throws when there is no logged branch.
    static std::string MontarCorpo(const std::string& caption);
    // One post on the calling thread (the command line waits; windows never do). Throws the
    // executor's refusal when the address is empty.
    static std::unique_ptr<TRESTExecutor> Enviar(const std::string& url, const std::string& token,
                                                 const std::string& body);

    // Workers still running.
    static int EmAndamento();
    // Waits at most `limite` for the running workers; true when none is left.
    static bool AguardarTermino(std::chrono::milliseconds limite);

    static constexpr const char* kRota = "/rotina";
};
