#pragma once
// The cash-entry windows as a test compares them.
#include "db/DateTime.h"
#include "db/Query.h"

#include <fmt/format.h>

#include <string>

namespace logintest {

inline std::string DateText(const db::DateTime& d) {
    return fmt::format("{:02}/{:02}/{:04}", d.day, d.month, d.year);
}

// Every PERICXA row, "CODEMPRESA DATAINI DATAFIM", in branch order, joined by "|".
inline std::string PericxaRows(db::Connection& c) {
    db::Query q(c);
    q.SetSql("SELECT CODEMPRESA, DATAINI, DATAFIM FROM PERICXA ORDER BY CODEMPRESA, DATAINI");
    std::string all;
    for (q.Open(); !q.Eof(); q.Next())
        all += (all.empty() ? "" : "|") + q.FieldAt(0).AsString() + " " + DateText(*q.FieldAt(1).AsDateTime()) + " " +
               DateText(*q.FieldAt(2).AsDateTime());
    return all;
}

}  // namespace logintest
