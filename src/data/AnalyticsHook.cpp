#include "data/AnalyticsHook.h"

void StartAnalyticsReport(const std::string& /*routineName*/) {}
