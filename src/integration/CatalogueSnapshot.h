#pragma once
// One read of the system catalogue, answering the toolkit's probes without a round trip
// each. Names are upper case and trimmed.
#include "db/Connection.h"

#include <map>
#include <set>
#include <string>
#include <vector>

struct CatalogueSnapshot {
    struct Column {
        std::string domain;
        bool notNull = false;
    };
    struct Trigger {
        std::string table;
        bool user = false;  // RDB$FLAGS = 1
        bool inactive = false;
        int type = 0;
    };
    struct Constraint {
        std::string table;
        std::string type;
        std::string index;
    };

    std::map<std::string, std::map<std::string, Column>> tables;  // table -> column -> column
    std::set<std::string> domains;
    std::set<std::pair<std::string, std::string>> indices;  // (index, table)
    std::map<std::string, Constraint> constraints;
    std::map<std::string, std::vector<std::string>> indexSegments;  // index -> columns in order
    std::map<std::string, Trigger> triggers;
    std::map<std::string, std::vector<std::string>> primaryKeys;  // table -> key columns in order
    std::set<std::string> generators;
    std::set<std::string> procedures;

    static CatalogueSnapshot Read(db::Connection& connection);

    const Column* FindColumn(const std::string& table, const std::string& column) const;
};
