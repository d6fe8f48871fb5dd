#pragma once
// The movement log's entry point: who did what to which record, filled from the session.
#include <string>

class TLogBO {
public:
    static TLogBO& getInstancia();

    // Action codes 0..14 store their text; any other code an empty one. True when written.
    bool RegisterMovement(const std::string& tableName, const std::string& key, const std::string& note,
                          int actionCode);
    // An empty condition is false without a query.
    bool MovementExists(const std::string& condition);

    static std::string ActionText(int actionCode);
    // A table name as a movement stores it: upper case, at most the column's 30 characters.
    static std::string StoredTableName(const std::string& tableName);

private:
    TLogBO() = default;
};
