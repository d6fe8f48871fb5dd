/*
 * Tests the database access layer on its own: a fresh dialect-1 database per test, made in a
 * temporary folder, with one table T. The tests cover named parameters, which are parsed unless
 * turned off, and the text encoding and its refusal of other characters. They also cover
 * auto-commit against explicit transactions, cursors after a commit, the engine's error codes and
 * procedure output. TransactionTest adds a second attachment that sees only committed rows, so the
 * Transaction scope can be checked for whether it owns or joins a transaction and what its
 * destructor rolls back. Fixture members are destroyed in reverse order: conn_ closes before
 * folder_ removes the file.
 */
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// A bare dialect-1 WIN1252 database of its own: the access layer needs no shop layout.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.database = (folder_.Path() / "t.fdb").string();
        settings_.user = "SYSDBA";
        // The database must be created before it can be opened; each test gets its own.
        db::Connection::CreateDatabase(settings_);
        conn_.Open(settings_);
        conn_.ExecuteUnparsed("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, S VARCHAR(40), "
                              "D DATE, N NUMERIC(15,2), B BLOB SUB_TYPE TEXT)");
    }
    int Count(db::Connection& c) {
        db::Query q(c);
        q.SetSql("SELECT COUNT(*) AS TOTAL FROM T");
        q.Open();
        // The field is asked for as "total" though the alias is TOTAL, so field lookup ignores
        // case.
        return static_cast<int>(q.FieldByName("total").AsInteger());
    }

    testsupport::TempFolder folder_;
    db::ConnectionSettings settings_;
    db::Connection conn_;
};

TEST_F(ConnectionTest, DatabaseIsDialectOne_DoubleQuotesDelimitStrings) {
    db::Query q(conn_);
    // In dialect 1 a double-quoted token is a string literal, not a quoted identifier.
    q.SetSql("SELECT MON$SQL_DIALECT AS DIALETO, \"texto\" AS LITERAL, "
             "CAST('2024-03-05 10:20:30' AS DATE) AS QUANDO FROM MON$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldByName("DIALETO").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("literal").AsString(), "texto");
    // In dialect 1 DATE carries the time of day.
    const auto when = q.FieldByName("QUANDO").AsDateTime();
    ASSERT_TRUE(when);
    EXPECT_EQ(*when, (db::DateTime{2024, 3, 5, 10, 20, 30, 0}));
}

TEST_F(ConnectionTest, NamedParametersBesideLiteralsWithColons) {
    db::Query ins(conn_);
    // The colon inside '10:30' is not taken as a parameter, and :s and :K are found by the names
    // "S" and "k", so names ignore case.
    ins.SetSql("INSERT INTO T (K, S, D, N) VALUES (:K, '10:30' || :s, :D, :N)");
    ins.ParamByName("k").SetInteger(1);
    ins.ParamByName("S").SetString(" h");
    ins.ParamByName("D").SetDateTime({2026, 12, 1, 8, 0, 0, 0});
    ins.ParamByName("N").SetDouble(12.5);
    ins.ExecSql();
    EXPECT_EQ(ins.RowsAffected(), 1);

    db::Query q(conn_);
    q.SetSql("SELECT S, D, N, B FROM T WHERE S = :S AND K = :K");
    q.ParamByName("S").SetString("10:30 h");
    q.ParamByName("K").SetString("1");  // text converted by the engine, as the platform does
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("S").AsString(), "10:30 h");
    // The NUMERIC(15,2) value comes back as the double 12.5, formatted without trailing zeros.
    EXPECT_EQ(q.FieldByName("N").AsString(), "12.5");  // dialect 1: NUMERIC(15,2) is a double
    EXPECT_DOUBLE_EQ(q.FieldByName("N").AsDouble(), 12.5);
    EXPECT_EQ(q.FieldByName("D").AsDateTime()->hour, 8);
    EXPECT_TRUE(q.FieldByName("B").IsNull());
    // A NULL blob reads as an empty string as well as IsNull.
    EXPECT_EQ(q.FieldByName("B").AsString(), "");
    q.Next();
    EXPECT_TRUE(q.Eof());

    // Unknown parameter and field names throw instead of returning a dummy.
    EXPECT_THROW(q.ParamByName("NADA"), db::DbError);
    EXPECT_THROW(q.FieldByName("NADA"), db::DbError);
}

TEST_F(ConnectionTest, UnsetParameterIsAnErrorNotANull) {
    db::Query q(conn_);
    q.SetSql("INSERT INTO T (K, S) VALUES (:K, :S)");
    q.ParamByName("K").SetInteger(1);
    // :S was never set, so execution is refused instead of sending NULL; an explicit SetNull is
    // needed.
    EXPECT_THROW(q.ExecSql(), db::DbError);
    q.ParamByName("S").SetNull();
    q.ExecSql();
    EXPECT_EQ(Count(conn_), 1);
}

TEST_F(ConnectionTest, PlaceholdersTheTextDoesNotNameAreRefusedAndTheQueryStaysUsable) {
    db::Query q(conn_);
    // With parsing off, '?' placeholders go to the engine as they are, and none are bound here.
    q.SetParseParams(false);
    q.SetSql("INSERT INTO T (K, S) VALUES (?, ?)");
    try {
        q.ExecSql();
        ADD_FAILURE() << "ran without values";
    } catch (const db::DbError& e) {
        // The message counts the two placeholders against the zero values given.
        EXPECT_STREQ(e.what(), "O comando espera 2 parâmetros e recebeu 0.");
    }
    EXPECT_EQ(Count(conn_), 0);
    // After the failure, the same Query takes new SQL and runs.
    q.SetSql("INSERT INTO T (K, S) VALUES (1, 'um')");
    q.ExecSql();
    EXPECT_EQ(Count(conn_), 1);
}

TEST_F(ConnectionTest, PsqlBodyRunsThroughUnparsedPath) {
    const std::string body =
        "CREATE OR ALTER PROCEDURE P_GRAVA (PK INTEGER, PS VARCHAR(40))\r\n"
        "AS\r\n"
        "DECLARE VARIABLE V INTEGER;\r\n"
        "BEGIN\r\n"
        "  SELECT COUNT(*) FROM T INTO :V;\r\n"
        "  IF (:V = 0) THEN\r\n"
        "    INSERT INTO T (K, S) VALUES (:PK, :PS);\r\n"
        "END";
    db::Query q(conn_);
    // Parsing is off so :V, :PK and :PS in the body reach the engine as PSQL variables, not client
    // parameters.
    q.SetParseParams(false);
    q.SetSql(body);
    EXPECT_TRUE(q.ParamNames().empty());
    q.ExecSql();
    // The procedure inserts only while T is empty, so the second call adds nothing and the count
    // stays 1.
    conn_.ExecuteUnparsed("EXECUTE PROCEDURE P_GRAVA 7, \"sete\"");
    conn_.ExecuteUnparsed("EXECUTE PROCEDURE P_GRAVA 8, \"oito\"");
    EXPECT_EQ(Count(conn_), 1);
}

TEST_F(ConnectionTest, AutoCommitVersusExplicitTransaction) {
    db::Connection other;
    other.Open(settings_);

    // Outside a transaction each statement commits at once, so the other attachment sees the row
    // immediately.
    conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (1)");  // committed on its own
    EXPECT_EQ(Count(other), 1);

    conn_.StartTransaction();
    EXPECT_TRUE(conn_.InTransaction());
    // A second StartTransaction while one is active throws.
    EXPECT_THROW(conn_.StartTransaction(), db::DbError);
    conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (2)");
    EXPECT_EQ(Count(conn_), 2);
    EXPECT_EQ(Count(other), 1);  // not visible before the commit
    conn_.Rollback();
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_EQ(Count(other), 1);

    conn_.StartTransaction();
    conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (3)");
    conn_.Commit();
    EXPECT_EQ(Count(other), 2);
    // Commit with no active transaction throws.
    EXPECT_THROW(conn_.Commit(), db::DbError);
}

TEST_F(ConnectionTest, CommitEndsOpenCursorsWithoutLosingTheCurrentRow) {
    for (int k = 1; k <= 3; ++k)
        conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (" + std::to_string(k) + ")");
    conn_.StartTransaction();
    db::Query q(conn_);
    q.SetSql("SELECT K FROM T ORDER BY K");
    q.Open();
    EXPECT_EQ(q.FieldByName("K").AsInteger(), 1);
    // The commit ends the open cursor, yet the row already fetched stays readable; Next then
    // reports Eof instead of reading on.
    conn_.Commit();
    EXPECT_EQ(q.FieldByName("K").AsInteger(), 1);
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(ConnectionTest, Win1252TextRoundTripsAndForeignCharactersAreRefused) {
    db::Query ins(conn_);
    ins.SetSql("INSERT INTO T (K, S, B) VALUES (:K, :S, :B)");
    ins.ParamByName("K").SetInteger(1);
    ins.ParamByName("S").SetString("Configuração € ç");
    // The blob text is longer than 65535 bytes and ends in accented letters, so the test covers
    // large blob text and its conversion.
    ins.ParamByName("B").SetString(std::string(70000, 'x') + "ção");
    ins.ExecSql();
    conn_.ExecuteUnparsed("INSERT INTO T (K, S) VALUES (2, 'Atenção')");

    db::Query q(conn_);
    q.SetSql("SELECT K, S, B, CHAR_LENGTH(S) AS LEN FROM T WHERE S LIKE :P ORDER BY K");
    q.ParamByName("P").SetString("%ção%");
    q.Open();
    EXPECT_EQ(q.FieldByName("S").AsString(), "Configuração € ç");
    // In UTF-8 "Configuração € ç" is 21 bytes, but CHAR_LENGTH gives its 16 characters, one byte
    // each in Windows-1252.
    EXPECT_EQ(q.FieldByName("LEN").AsInteger(), 16);  // stored as single-byte characters
    EXPECT_EQ(q.FieldByName("B").AsString(), std::string(70000, 'x') + "ção");
    q.Next();
    EXPECT_EQ(q.FieldByName("S").AsString(), "Atenção");

    ins.ParamByName("K").SetInteger(3);
    // Characters outside Windows-1252 are refused; the error names the encoding and no row is
    // written, leaving the count at 2.
    ins.ParamByName("S").SetString("日本");
    ins.ParamByName("B").SetNull();
    try {
        ins.ExecSql();
        FAIL() << "a character outside Windows-1252 must be refused";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Windows-1252"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Count(conn_), 2);
}

TEST_F(ConnectionTest, EngineMessageAndCodesReachTheException) {
    conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (1)");
    try {
        conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (1)");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY constraint"),
                  std::string::npos) << e.what();
        // The engine's SQLCODE, SQLSTATE and GDS code are carried on the exception as well as its
        // text.
        EXPECT_EQ(e.SqlCode(), -803);
        EXPECT_EQ(e.SqlState(), "23000");
        EXPECT_NE(e.GdsCode(), 0);
    }
    try {
        db::Query q(conn_);
        q.SetSql("SELECT * FROM NAO_EXISTE");
        q.Open();
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("Table unknown"), std::string::npos) << e.what();
        EXPECT_EQ(e.SqlCode(), -204);
    }
    db::Connection missing;
    db::ConnectionSettings s = settings_;
    s.database = (folder_.Path() / "nao-existe.fdb").string();
    // A failed open throws and leaves the connection closed.
    EXPECT_THROW(missing.Open(s), db::DbError);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(ConnectionTest, ExecuteProcedureOutputBecomesTheCurrentRow) {
    conn_.ExecuteUnparsed("CREATE PROCEDURE DOBRO (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X * 2; END");
    db::Query q(conn_);
    q.SetSql("EXECUTE PROCEDURE DOBRO :X");
    q.ParamByName("X").SetInteger(21);
    q.ExecSql();
    // The procedure's output parameter Y becomes a field of the current row: 21 doubled gives 42.
    EXPECT_EQ(q.FieldByName("Y").AsInteger(), 42);
}

// The transaction scope, watched from a second attachment that sees only committed rows.
class TransactionTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        // other_ is opened only after the base SetUp has created the database.
        other_.Open(settings_);
    }
    void Insert(int k) { conn_.ExecuteUnparsed("INSERT INTO T (K) VALUES (" + std::to_string(k) + ")"); }
    int Committed() { return Count(other_); }

    db::Connection other_;
};

TEST_F(TransactionTest, OwnScopeCommitsOrRollsBackEverything) {
    {
        db::Transaction tx(conn_);
        // Owns is true because no transaction was active when the scope began.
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
        // The duplicate key throws before Commit, and the owning scope's destructor rolls back
        // during unwinding, taking row 3 with it.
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
        // A scope begun inside another transaction joins it and does not own it.
        EXPECT_FALSE(inner.Owns());
        Insert(2);
        inner.Commit();  // the caller's to commit
        EXPECT_TRUE(conn_.InTransaction());
    }
    {
        // A joined scope that ends without Commit leaves the caller's transaction running, rows 1
        // to 3 included.
        db::Transaction failing(conn_);
        Insert(3);
    }  // ends without commit: nothing of the caller's is rolled back
    EXPECT_TRUE(conn_.InTransaction());
    EXPECT_EQ(Committed(), 0);
    outer.Commit();
    EXPECT_EQ(Committed(), 3);
}

TEST_F(TransactionTest, CommitActiveEndsTheCallersWorkAndAMovedScopeRollsBackOnce) {
    {
        db::Transaction outer(conn_);
        Insert(1);
        db::Transaction inner(conn_);
        // CommitActive commits whatever transaction is active, including the one the outer scope
        // owns.
        db::Transaction::CommitActive(conn_);
        EXPECT_FALSE(conn_.InTransaction());
        // A new transaction started after ours was committed is not ours to roll back.
        conn_.StartTransaction();
        Insert(2);
    }
    EXPECT_TRUE(conn_.InTransaction());
    db::Transaction::CommitActive(conn_);
    EXPECT_EQ(Committed(), 2);

    // The scope is returned by move, so ownership passes to the caller's variable.
    auto start = [this] {
        db::Transaction tx(conn_);
        Insert(3);
        return tx;
    };
    {
        db::Transaction moved = start();
        EXPECT_TRUE(moved.Owns());
        EXPECT_TRUE(conn_.InTransaction());
    }
    // Only the moved-to scope rolls back, once, when it leaves its block; row 3 is gone and two
    // rows remain committed.
    EXPECT_FALSE(conn_.InTransaction());
    EXPECT_EQ(Committed(), 2);
}

}  // namespace
