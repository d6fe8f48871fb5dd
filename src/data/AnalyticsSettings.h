#pragma once
// The usage-analytics address and token the login reads from the general parameters, kept
// below the login and the web layer so both can reach them.
#include <string>

struct AnalyticsEndpoint {
    std::string url;
    std::string token;  // a secret: never log it
};

void SetAnalyticsSettings(const AnalyticsEndpoint& settings);
AnalyticsEndpoint AnalyticsSettings();
