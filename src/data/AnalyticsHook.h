#pragma once
// The one call point every window uses when it is shown. The usage-analytics report (a
// background REST post of the window's caption) installs itself here when the login sets the
// service address; until then, and whenever no reporter is installed, it does nothing. Kept
// as a hook so the windows' libraries need not depend on the web layer.
#include <string>

using AnalyticsReporter = void (*)(const std::string& routineName);

// Never waits and never throws.
void StartAnalyticsReport(const std::string& routineName);
// Installs the reporter (null removes it).
void SetAnalyticsReporter(AnalyticsReporter reporter);
