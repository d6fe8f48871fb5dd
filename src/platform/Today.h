#pragma once
// "Today" of the workstation: the system's local date, unless a test or the command line
// (--today) set another one. Every piece that asks for today's date asks here, from any thread.
#include <chrono>
#include <optional>
#include <string_view>

namespace platform {

std::chrono::year_month_day Today();
// Sets the date Today answers; nullopt gives the system's date back.
void SetToday(std::optional<std::chrono::year_month_day> day);

// "dd/mm/yyyy" (the program's short date format) as a valid date, or nullopt.
std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view text);

}  // namespace platform
