#pragma once
// Whether the change capture is what the trigger generator would make today: table by table,
// the capture procedure, the capture switch, triggers left on tables that are not offered, and
// the tables of ticked features that can never be captured.
#include "db/Connection.h"
#include "integration/CaptureCatalogue.h"

#include <map>
#include <string>
#include <vector>

class CaptureHealth {
public:
    using State = CaptureCatalogue::State;

    struct Entry {
        std::string name;  // table, trigger owner, procedure or switch table
        State state = State::Captured;
        std::string detail;  // Portuguese, for people
    };

    struct Report {
        std::vector<Entry> problems;         // what is not healthy, in name order per kind
        std::map<std::string, Entry> tables;  // every offered table's state
        bool Healthy() const { return problems.empty(); }
    };
    static Report Check(db::Connection& connection);

    // The word scripts read (captured, partial, stale, ...).
    static const char* StateName(State state);
    // A short Portuguese explanation of the state, for the window's hover text.
    static std::string StateText(State state);
};
