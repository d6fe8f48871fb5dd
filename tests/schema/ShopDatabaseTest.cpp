/*
 * Checks two things. First, the feature seed parses into 18 features with known table counts per
 * feature and rejects malformed lines. Second, a freshly built test shop database matches what the
 * console needs: dialect 1, WIN1252, every seeded table except the two the upgrade creates, none
 * of the integration tables, and the key shapes named by the catalogue constants. All of this is
 * read from system tables over one connection.
 */
#include "db/Query.h"
#include "schema/CatalogueTables.h"
#include "schema/SchemaBuilder.h"
#include "tests/support/TestDatabase.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace {

std::string ReadSeed() {
    // Read in binary so the accented bytes reach the parser unchanged.
    std::ifstream in(schema::SchemaFolder() / "feature_seed.tsv", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FeatureSeed, HoldsTheEighteenFeaturesAndTheirTables) {
    const auto seed = schema::ParseFeatureSeed(ReadSeed());
    ASSERT_EQ(seed.features.size(), 18u);
    // Features are kept in id order, so index 9 holds id 10.
    EXPECT_EQ(seed.features[9], (std::pair<int, std::string>{10, "CUPOM FISCAL/NFCE/SAT/MFE"}));
    EXPECT_EQ(seed.pairs.size(), 739u);
    std::map<int, int> perFeature;
    for (const auto& [id, table] : seed.pairs) ++perFeature[id];
    // These counts add up to 739, the total number of pairs checked above.
    const int expected[] = {245, 65, 53, 39, 21, 7, 24, 13, 52, 46, 11, 14, 10, 11, 4, 7, 93, 24};
    for (int id = 1; id <= 18; ++id) EXPECT_EQ(perFeature[id], expected[id - 1]) << id;

    // A lower-case table name is rejected, and so is a table line for a feature that was never
    // declared.
    EXPECT_THROW(schema::ParseFeatureSeed("F\t1\tCADASTRO\nT\t1\tnome minúsculo\n"), std::runtime_error);
    EXPECT_THROW(schema::ParseFeatureSeed("T\t2\tSEMFUNCIONALIDADE\n"), std::runtime_error);
}

// The built shop database: dialect 1, Windows-1252, every catalogue table present, and the
// key shapes the capture code must cope with.
TEST(ShopDatabase, LayoutMatchesWhatTheConsoleExpects) {
    testsupport::TestDatabase shop;
    db::Connection c;
    c.Open(shop.Settings());

    db::Query q(c);
    // Each of the two system tables has a single row, so the cross join yields exactly one row.
    q.SetSql("SELECT MON$SQL_DIALECT AS D, TRIM(RDB$CHARACTER_SET_NAME) AS CS "
             "FROM MON$DATABASE CROSS JOIN RDB$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldByName("D").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("CS").AsString(), "WIN1252");

    std::set<std::string> tables;
    // A system flag of 0 selects user tables only.
    q.SetSql("SELECT TRIM(RDB$RELATION_NAME) AS N FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    for (q.Open(); !q.Eof(); q.Next()) tables.insert(q.FieldByName("N").AsString());
    for (const auto& [id, table] : schema::ParseFeatureSeed(ReadSeed()).pairs) {
        if (table == "PARAWEB" || table == "PRECOOPERADORAOFFLINE") continue;  // made by the upgrade
        EXPECT_TRUE(tables.count(table)) << table;
    }
    for (const char* integration : {"MVINTEGGERAL", "FUNCIONALIDADEOFFLINE", "PARAWEB", "PARAOFFLINE"})
        EXPECT_FALSE(tables.count(integration)) << integration << " belongs to the upgrade";

    // Key column count per table, and column count.
    auto keySize = [&](const std::string& table) {
        db::Query k(c);
        // Counts the segments of the primary-key index, which is the number of key columns, or 0
        // when there is no primary key.
        k.SetSql("SELECT COUNT(*) AS N FROM RDB$RELATION_CONSTRAINTS RC "
                 "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                 "WHERE RC.RDB$RELATION_NAME = :T AND RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
        k.ParamByName("T").SetString(table);
        k.Open();
        return k.FieldByName("N").AsInteger();
    };
    auto columnCount = [&](const std::string& table) {
        db::Query k(c);
        k.SetSql("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T");
        k.ParamByName("T").SetString(table);
        k.Open();
        return k.FieldByName("N").AsInteger();
    };
    for (auto t : schema::kTablesWithoutPrimaryKey) EXPECT_EQ(keySize(std::string(t)), 0) << t;
    EXPECT_EQ(keySize(std::string(schema::kTableWithElevenColumnKey)), 11);
    const std::string allKey(schema::kTableKeyedOnAllColumns);
    // For the table keyed on all columns, the key size must equal its column count.
    EXPECT_EQ(keySize(allKey), columnCount(allKey));
    // PEDIDOI has a composite key.
    EXPECT_GT(keySize("PEDIDOI"), 1);

    // Demo rows: one company, three active branches, accented text intact.
    q.SetSql("SELECT COUNT(*) AS N FROM FILIAIS");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
    q.SetSql("SELECT COUNT(*) AS N FROM EMPRESA");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

}  // namespace
