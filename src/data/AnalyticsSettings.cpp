#include "data/AnalyticsSettings.h"

#include <mutex>

namespace {
std::mutex guard;
TAnalyticsSettings& Stored() {
    static TAnalyticsSettings settings;
    return settings;
}
}  // namespace

void SetAnalyticsSettings(const TAnalyticsSettings& settings) {
    std::lock_guard lock(guard);
    Stored() = settings;
}

TAnalyticsSettings AnalyticsSettings() {
    std::lock_guard lock(guard);
    return Stored();
}
