#pragma once
// One branch's cash-entry window: the first and last date on which cash may be entered.
#include "db/DateTime.h"

#include <string>

struct TPericxa {
    std::string Codempresa;
    db::DateTime Dataini;
    db::DateTime Datafim;
};

// Whole-day arithmetic on the date part; the time of day is dropped.
db::DateTime AddDays(const db::DateTime& date, int days);
