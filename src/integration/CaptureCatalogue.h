#pragma once
// The change capture as the catalogue holds it, against what the trigger generator makes
// today: the capture triggers table by table and the capture procedure. The health check
// reports from it; applying a selection uses the same comparison to touch only what differs.
#include "db/Connection.h"

#include <map>
#include <string>
#include <vector>

class CaptureCatalogue {
public:
    enum class State { Captured, Partial, Stale, NotCaptured, Orphan, Never, Missing, Off };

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
};
