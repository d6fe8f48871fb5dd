#pragma once
// Reads and writes MOVLOG on a connection it does not own.
#include "db/Connection.h"
#include "movlog/Movlog.h"

#include <memory>
#include <string>

class TMovlogDao {
public:
    explicit TMovlogDao(db::Connection& connection) : connection_(connection) {}

    // The first row that meets the condition, or none. The condition is spliced into the
    // statement: it only ever comes from the program (constants, values as doubled literals).
    // The table may hold millions of rows and no index: only one row is ever fetched.
    std::unique_ptr<TMovlog> Load(const std::string& condition);
    // Each value cut to its column's length.
    void Insert(const TMovlog& movlog);

private:
    db::Connection& connection_;
};
