#include "data/AnalyticsHook.h"

#include <atomic>

namespace {
std::atomic<AnalyticsReporter> gReporter{nullptr};
}  // namespace

void StartAnalyticsReport(const std::string& routineName) {
    if (const AnalyticsReporter reporter = gReporter.load()) {
        try {
            reporter(routineName);
        } catch (...) {
            // A report never disturbs the window that is being shown.
        }
    }
}

void SetAnalyticsReporter(AnalyticsReporter reporter) { gReporter.store(reporter); }
