#pragma once
// What the database replicates: the feature list, the list of tables that can be captured,
// and applying a selection. Shared by the configuration window and the command line.
#include "data/Outcome.h"
#include "db/Connection.h"
#include "integration/RotinasComunsConfiguracao.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct FeatureItem {
    int id = 0;
    std::string name;
    bool ticked = false;
};

struct TableItem {
    std::string name;
    bool ticked = false;
};

class TableSelection {
public:
    // The features by name; ticked when INTEGRA is "S".
    static std::vector<FeatureItem> LoadFeatures(db::Connection& connection);
    static std::vector<std::string> FeatureTables(db::Connection& connection, int feature);

    // User tables in name order (no views, no system tables).
    static std::vector<std::string> UserTables(db::Connection& connection);
    // Removes the change log and the replication's own tables, PEDIDOIDEVOLUCAO, tables without
    // a primary key, tables whose key covers every column, and tables whose key has more
    // columns than the change log has slots or a column whose text can be longer than its slot.
    static void HideUnsuitableTables(db::Connection& connection, std::vector<std::string>& tables);
    // The longest text a key column of this engine type can give (-1: cannot be recorded).
    static int KeyTextLength(int type, int characterLength, int precision, int scale);
    // Tables whose key does not fit the change log's slots, with the message naming the column.
    static std::map<std::string, std::string> KeysTooWide(db::Connection& connection);
    // Why a table is not offered, when the reason is its key's width; empty otherwise.
    static std::string NotOfferedReason(db::Connection& connection, const std::string& table);
    // The tables offered for capture, ticked when any of their capture triggers exists.
    static std::vector<TableItem> LoadTables(db::Connection& connection);

    // The first item of `name`'s pair partner follows its state.
    static void FollowPair(std::vector<TableItem>& tables, const std::string& name, bool ticked);
    // Ticks or unticks every listed table of the feature.
    static void MarkFeatureTables(db::Connection& connection, int feature, bool ticked,
                                  std::vector<TableItem>& tables);
    // Only the fifth feature of the list may be ticked by the user.
    static constexpr std::size_t kTickableFeature = 4;

    // Makes the database follow the lists: capture structures and procedure, every listed
    // table's triggers dropped and (when ticked) created again, the features' flags, and the
    // stock-transfer trigger switched off. Failures of the procedure and of the last step are
    // reported as errors to `outcome` and the work goes on; any other failure stops it with the
    // toolkit's message, each table being either fully captured or not at all.
    // `progress` is told of each listed table before its turn (table, its number from 1, count).
    using Progress = std::function<void(const std::string& table, std::size_t number, std::size_t count)>;
    static void ApplyTableSelection(TRotinasComunsConfiguracao& toolkit, db::Connection& connection,
                                    db::Query& command, const std::vector<TableItem>& tables,
                                    const std::vector<FeatureItem>& features, Outcome& outcome,
                                    const Progress& progress = {});
};
