/*
 * Supplies today's local date, which SetToday can pin for the rest of the process or clear with
 * nullopt, and parses dates written dd/mm/yyyy.
 */
#include "platform/Today.h"

#include <ctime>
#include <mutex>

namespace platform {
namespace {

std::mutex gMutex;
std::optional<std::chrono::year_month_day> gToday;

}  // namespace

std::chrono::year_month_day Today() {
    {
        std::lock_guard lock(gMutex);
        if (gToday) return *gToday;
    }
    // The clock is read outside the lock; localtime_r fills a local tm, so concurrent calls share
    // no buffer.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return std::chrono::year{tm.tm_year + 1900} / std::chrono::month{static_cast<unsigned>(tm.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(tm.tm_mday)};
}

void SetToday(std::optional<std::chrono::year_month_day> day) {
    std::lock_guard lock(gMutex);
    gToday = day;
}

std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view t) {
    // Requires exactly ten characters with slashes as the third and sixth; for example,
    // "05/03/2024" gives 5 March 2024.
    if (t.size() != 10 || t[2] != '/' || t[5] != '/') return std::nullopt;
    int parts[3] = {};
    const std::size_t at[3][2] = {{0, 2}, {3, 2}, {6, 4}};
    for (int i = 0; i < 3; ++i) {
        for (std::size_t k = at[i][0]; k < at[i][0] + at[i][1]; ++k) {
            if (t[k] < '0' || t[k] > '9') return std::nullopt;
            parts[i] = parts[i] * 10 + (t[k] - '0');
        }
    }
    const std::chrono::year_month_day d{std::chrono::year{parts[2]}, std::chrono::month{static_cast<unsigned>(parts[1])},
                                        std::chrono::day{static_cast<unsigned>(parts[0])}};
    // Rejects impossible dates such as "31/02/2024" or month 13.
    if (!d.ok()) return std::nullopt;
    return d;
}

}  // namespace platform
