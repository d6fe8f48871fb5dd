#pragma once
#include "db/Connection.h"

#include <string>

class TFuncoesBD {
public:
    // A user table of that name (upper-cased) exists.
    static bool UserTableExists(db::Connection& connection, const std::string& table);
};
