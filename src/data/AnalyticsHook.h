#pragma once
// The one call point every window uses when it is shown. The usage-analytics report
// (a background REST post of the window's caption) is started from here once the REST
// layer exists; until then it does nothing, which is also what a failed report looks like.
#include <string>

void StartAnalyticsReport(const std::string& routineName);
