#pragma once
// Kept for the suite's other programs: this program does not call it.
#include "db/Connection.h"

#include <string>

class TFuncoesBD {
public:
    // A user table of that name (upper-cased) exists.
    static bool UserTableExists(db::Connection& connection, const std::string& table);
};
