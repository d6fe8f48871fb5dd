#pragma once
#include <compare>
#include <string>

namespace db {

// A dialect-1 DATE: date and time of day. Fraction in ten-thousandths of a second.
struct DateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, fraction = 0;

    auto operator<=>(const DateTime&) const = default;

    static DateTime Date(int y, int m, int d) { return DateTime{y, m, d, 0, 0, 0, 0}; }
    // "dd/mm/yyyy", or "dd/mm/yyyy hh:nn:ss" when the time is not midnight.
    std::string ToString() const;
};

}  // namespace db
