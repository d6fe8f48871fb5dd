/*
 * Exercises db::Transaction as a scope guard on one connection. A scope that starts the
 * transaction owns it and rolls back if it ends without Commit. A scope created inside an existing
 * transaction joins it and neither commits nor rolls it back. A second attachment counts rows, so
 * only really committed work is seen.
 */
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.database = (folder_.Path() / "t.fdb").string();
        settings_.user = "SYSDBA";
        // Each test gets a fresh database file in its own temporary folder, so counts start at
        // zero.
        db::Connection::CreateDatabase(settings_);
        conn_.Open(settings_);
        conn_.ExecuteUnparsed("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
        other_.Open(settings_);
    }
    void Insert(int k) { conn_.ExecuteUnparsed("INSERT INTO T VALUES (" + std::to_string(k) + ")"); }
    // What another attachment sees: only committed rows.
    int Committed() {
        db::Query q(other_);
        q.SetSql("SELECT COUNT(*) FROM T");
        q.Open();
        return static_cast<int>(q.FieldAt(0).AsInteger());
    }

    testsupport::TempFolder folder_;
    db::ConnectionSettings settings_;
    db::Connection conn_, other_;
};

TEST_F(TransactionTest, OwnScopeCommitsOrRollsBackEverything) {
    {
        db::Transaction tx(conn_);
        EXPECT_TRUE(tx.Owns());
        Insert(1);
        Insert(2);
        tx.Commit();
        EXPECT_FALSE(conn_.InTransaction());
    }
    EXPECT_EQ(Committed(), 2);
    try {
        db::Transaction tx(conn_);
        Insert(3);
        // The exception unwinds past Commit, so tx's destructor ends the transaction, and the
        // InTransaction check below confirms it.
        Insert(1);  // duplicate key: fails half-way
        tx.Commit();
        FAIL();
    } catch (const db::DbError&) {
    }
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_EQ(Committed(), 2);  // row 3 went with the failure
}

TEST_F(TransactionTest, JoinedScopeLeavesTheCallersTransactionAlone) {
    db::Transaction outer(conn_);
    Insert(1);
    {
        db::Transaction inner(conn_);
        EXPECT_FALSE(inner.Owns());
        Insert(2);
        inner.Commit();  // the caller's to commit
        EXPECT_TRUE(conn_.InTransaction());
    }
    {
        db::Transaction failing(conn_);
        Insert(3);
    }  // ends without commit: nothing of the caller's is rolled back
    EXPECT_TRUE(conn_.InTransaction());
    // Still zero: all three inserts belong to outer's transaction, which nobody has committed yet.
    EXPECT_EQ(Committed(), 0);
    outer.Commit();
    EXPECT_EQ(Committed(), 3);
}

TEST_F(TransactionTest, CommitActiveEndsTheCallersWorkAndAMovedScopeRollsBackOnce) {
    {
        db::Transaction outer(conn_);
        Insert(1);
        db::Transaction inner(conn_);
        // CommitActive commits the caller's transaction even though inner only joined it.
        inner.CommitActive();
        EXPECT_FALSE(conn_.InTransaction());
        // A new transaction started after ours was committed is not ours to roll back.
        db::Transaction::Begin(conn_);
        Insert(2);
    }
    // outer's destructor ran but left alone the transaction started by Begin, so row 2 is still
    // pending here.
    EXPECT_TRUE(conn_.InTransaction());
    db::Transaction::CommitOpen(conn_);
    EXPECT_EQ(Committed(), 2);

    auto start = [this] {
        db::Transaction tx(conn_);
        Insert(3);
        // Returning tx moves the guard out of the lambda. The moved-from copy does not roll back,
        // so the transaction is still open in the block below.
        return tx;
    };
    {
        db::Transaction moved = start();
        EXPECT_TRUE(moved.Owns());
        EXPECT_TRUE(conn_.InTransaction());
    }
    // Only the moved-to guard rolled back, once, when the block ended, so row 3 is gone.
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_EQ(Committed(), 2);
}

}  // namespace
