/*
 * One process-wide atomic flag, read and written with relaxed ordering; RequestStop only ever sets
 * it, and only the test reset clears it.
 */
#include "data/StopRequest.h"

#include <atomic>

namespace {
std::atomic<bool> gStop{false};
}  // namespace

bool StopRequested() { return gStop.load(std::memory_order_relaxed); }
void RequestStop() { gStop.store(true, std::memory_order_relaxed); }
void ResetStopRequestForTests() { gStop.store(false, std::memory_order_relaxed); }
