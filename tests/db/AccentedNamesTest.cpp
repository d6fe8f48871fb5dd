#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>

namespace {

// Shops name folders and users in Portuguese: the path and the credentials reach the engine in
// the encoding it reads them in, whatever the process's locale (CI runs with LANG unset).
std::string Scalar(db::Connection& c, const std::string& sql) {
    db::Query q(c);
    q.SetSql(sql);
    q.Open();
    return q.FieldByName("V").AsString();
}

TEST(AccentedNames, EmbeddedPathAndUser) {
    testsupport::TempFolder folder;
    const auto dir = folder.Path() / "Loja São João";
    std::filesystem::create_directory(dir);
    db::ConnectionSettings s;
    s.database = (dir / "loja.fdb").string();
    s.user = "SYSDBA";
    db::Connection::CreateDatabase(s);
    EXPECT_TRUE(std::filesystem::exists(dir / "loja.fdb"));  // the name on disk is the UTF-8 one

    for (const char* user : {"SYSDBA", "JOÃO", "CONCEIÇÃO"}) {
        s.user = user;
        db::Connection c;
        ASSERT_NO_THROW(c.Open(s)) << user;
        EXPECT_EQ(Scalar(c, "SELECT CURRENT_USER AS V FROM RDB$DATABASE"), user);
        EXPECT_EQ(Scalar(c, "SELECT MON$DATABASE_NAME AS V FROM MON$DATABASE"), s.database);
    }
}

TEST(AccentedNames, ServerPath) {
    std::string why;
    // The test server runs under a UTF-8 locale of its own: it maps UTF-8 names to its file system.
    auto server = testsupport::FirebirdServer::Start(&why);
    if (!server) GTEST_SKIP() << "Firebird server cannot run here: " << why;
    testsupport::TempFolder folder;
    const auto dir = folder.Path() / "Loja São João";
    std::filesystem::create_directory(dir);
    db::ConnectionSettings s;
    s.database = server->Path((dir / "loja.fdb").string());
    s.user = "SYSDBA";
    s.password = server->SysdbaPassword();
    db::Connection::CreateDatabase(s);
    EXPECT_TRUE(std::filesystem::exists(dir / "loja.fdb"));
    db::Connection c;
    ASSERT_NO_THROW(c.Open(s));
    EXPECT_EQ(Scalar(c, "SELECT MON$DATABASE_NAME AS V FROM MON$DATABASE"), (dir / "loja.fdb").string());
}

}  // namespace
