/*
 * Runs the database layer against a Firebird server reached over loopback rather than a local file
 * path. The test creates a database, writes and reads back a non-ASCII string through named
 * parameters, and checks that the monitoring table reports a remote protocol. It then expects a
 * wrong password to be refused with a message that mentions the password. When the server helper
 * cannot start, the test is skipped.
 */
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// The same access code against a server on loopback ("host/port:path").
TEST(ServerPath, CreatesQueriesAndRefusesBadPassword) {
    std::string why;
    auto server = testsupport::FirebirdServer::Start(&why);
    // Start reports its reason through why, so machines without a server skip the test instead of
    // failing it.
    if (!server) GTEST_SKIP() << "Firebird server cannot run here: " << why;

    testsupport::TempFolder folder;
    db::ConnectionSettings s;
    s.database = server->Path((folder.Path() / "srv.fdb").string());
    s.user = "SYSDBA";
    s.password = server->SysdbaPassword();
    db::Connection::CreateDatabase(s);

    db::Connection c;
    c.Open(s);
    c.ExecuteUnparsed("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20))");
    db::Query ins(c);
    ins.SetSql("INSERT INTO T VALUES (:K, :S)");
    ins.ParamByName("K").SetInteger(1);
    ins.ParamByName("S").SetString("São Paulo");
    ins.ExecSql();
    db::Query q(c);
    // The cross join with the current attachment's monitoring row puts the stored string and this
    // connection's protocol in one result row.
    q.SetSql("SELECT S, MON$REMOTE_PROTOCOL AS PROTO FROM T CROSS JOIN MON$ATTACHMENTS "
             "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    q.Open();
    EXPECT_EQ(q.FieldByName("S").AsString(), "São Paulo");
    EXPECT_FALSE(q.FieldByName("PROTO").AsString().empty());  // really over the network
    c.Close();

    s.password = "errada";
    db::Connection refused;
    try {
        refused.Open(s);
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("password"), std::string::npos) << e.what();
    }
}

}  // namespace
