#pragma once
// Builds a shop database from the layout files of this folder: the suite's domains and
// tables, the stand-in tables of the feature catalogue, and (optionally) the demo rows.
// run.sh, the tests and the benchmarks all create their databases through here.
#include "db/Connection.h"

#include <filesystem>
#include <functional>
#include <string>

namespace schema {

// The folder holding the layout files (QUORVEL_SCHEMA_DIR overrides the source folder).
std::filesystem::path SchemaFolder();

struct BuildOptions {
    bool demoRows = true;
    // Called before each file with its name (progress for the command-line tool).
    std::function<void(const std::string&)> onStep;
};

// Creates a new dialect-1, WIN1252 database at settings.database and fills it.
// Throws (db::DbError naming the statement) when any statement fails.
void BuildShopDatabase(const db::ConnectionSettings& settings, const BuildOptions& options = {});

// Runs every statement of an isql-style script (UTF-8) on the connection, each committed.
void RunScript(db::Connection& connection, const std::string& scriptText);

}  // namespace schema
