#pragma once
// Whether the change capture is what the trigger generator would make today: table by table,
// the capture procedure, the capture switch, triggers left on tables that are not offered, and
// the tables of ticked features that can never be captured. Applying a selection uses the
// same comparison to touch only what differs.
#include "db/Connection.h"

#include <map>
#include <string>
#include <vector>

class CaptureHealth {
public:
    enum class State { Captured, Partial, Stale, NotCaptured, Orphan, Never, Missing, Off };

    struct Entry {
        std::string name;  // table, trigger owner, procedure or switch table
        State state = State::Captured;
        std::string detail;  // Portuguese, for people
    };

    struct StoredTrigger {
        std::string table;
        int type = 0;
        int position = 0;
        bool inactive = false;
        std::string source;
    };
    // Triggers named like capture triggers (NAME_INC, NAME_ALT, NAME_EXC), by name.
    using StoredTriggers = std::map<std::string, StoredTrigger>;
    static StoredTriggers ReadCaptureTriggers(db::Connection& connection);

    // Whether the table's triggers are exactly `wanted` (the generator's statements; empty:
    // none of the three exists). `detail` tells what differs.
    static State TableState(const StoredTriggers& stored, const std::string& table,
                            const std::vector<std::string>& wanted, std::string* detail = nullptr);

    struct ProcedureState {
        bool exists = false;
        bool sameParameters = false;
        bool sameBody = false;
        bool Current() const { return exists && sameParameters && sameBody; }
    };
    static ProcedureState ReadProcedure(db::Connection& connection);

    // Stored PSQL text and generated text compared without their line breaks and spacing.
    static std::string Normalised(const std::string& text);
    // The part of a CREATE statement the engine stores as the source (from AS on).
    static std::string StoredPart(const std::string& statement);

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
