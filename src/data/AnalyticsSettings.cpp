/*
 * Keeps one process-wide analytics address and token behind a mutex: setting replaces both, and
 * reading returns a copy taken under that lock.
 */
#include "data/AnalyticsSettings.h"

#include <mutex>

namespace {
std::mutex guard;
AnalyticsEndpoint& Stored() {
    static AnalyticsEndpoint settings;
    return settings;
}
}  // namespace

void SetAnalyticsSettings(const AnalyticsEndpoint& settings) {
    std::lock_guard lock(guard);
    Stored() = settings;
}

AnalyticsEndpoint AnalyticsSettings() {
    std::lock_guard lock(guard);
    return Stored();
}
