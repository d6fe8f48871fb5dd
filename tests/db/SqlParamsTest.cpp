/*
 * Table-driven checks of two SQL text helpers. Named-parameter parsing turns each :NAME into a
 * positional ? and collects the names in order. Script splitting cuts a script into statements at
 * the current terminator. Both helpers must ignore markers inside quoted strings and comments.
 */
#include "db/SqlParams.h"
#include "db/SqlScript.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseNamedParams, ReplacesNamesOutsideQuotesAndComments) {
    struct Case {
        const char* in;
        const char* sql;
        std::vector<std::string> names;
    };
    // Names come back upper-cased (:pA gives PA, :x gives X). A repeated name is listed once per
    // occurrence, so the names stay aligned with the question marks. 'it''s :X' shows that a
    // doubled quote does not end the string.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :pA AND B = :B", "SELECT * FROM T WHERE A = ? AND B = ?", {"PA", "B"}},
        {"UPDATE T SET H = '10:30' WHERE K = :K", "UPDATE T SET H = '10:30' WHERE K = ?", {"K"}},
        {"UPDATE T SET H = \"a:b\" WHERE K=:K", "UPDATE T SET H = \"a:b\" WHERE K=?", {"K"}},
        {"SELECT 'it''s :X' FROM T WHERE A=:A", "SELECT 'it''s :X' FROM T WHERE A=?", {"A"}},
        {"SELECT 1 -- :NOTE\nFROM T WHERE A=:A /* :B */", "SELECT 1 -- :NOTE\nFROM T WHERE A=? /* :B */", {"A"}},
        {"WHERE A = :X OR B = :x", "WHERE A = ? OR B = ?", {"X", "X"}},
        {"SELECT CAST(A AS TIME) FROM T WHERE A > :D1", "SELECT CAST(A AS TIME) FROM T WHERE A > ?", {"D1"}},
    };
    for (const auto& c : cases) {
        const auto p = db::ParseNamedParams(c.in);
        EXPECT_EQ(p.sql, c.sql) << c.in;
        EXPECT_EQ(p.names, c.names) << c.in;
    }
}

TEST(SplitSqlScript, HonoursTerminatorChangesQuotesAndComments) {
    const auto stmts = db::SplitSqlScript(
        "/* header; */\nCREATE TABLE T (A VARCHAR(5)); -- x;\n"
        "INSERT INTO T VALUES ('a;b');\n"
        "-- bodies follow\nSET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES ('x'); END^\n"
        "SET TERM ; ^\n"
        "COMMIT WORK;");
    // SET TERM lines are consumed, not returned, so there are four statements. A comment after a
    // terminator stays with the next statement, which is why the second one starts with -- x;.
    ASSERT_EQ(stmts.size(), 4u);
    EXPECT_EQ(stmts[0], "/* header; */\nCREATE TABLE T (A VARCHAR(5))");
    EXPECT_EQ(stmts[1], "-- x;\nINSERT INTO T VALUES ('a;b')");
    EXPECT_EQ(stmts[2], "CREATE PROCEDURE P AS BEGIN INSERT INTO T VALUES ('x'); END");
    EXPECT_EQ(stmts[3], "COMMIT WORK");
}

}  // namespace
