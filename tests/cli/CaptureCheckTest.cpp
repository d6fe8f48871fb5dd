// capture --check, and capture touching only what differs from what it would create.
#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using clitest::Result;

// SetUp writes the connection file for the test shop with SYSDBA and an empty password, then opens
// `c`, a separate connection the tests use to change the schema behind the command line's back.
class CaptureCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        c.Open(shop.Settings());
    }
    Result Run(std::vector<std::string> args) { return clitest::RunCliIn(shop.Folder(), std::move(args)); }
    // Returns the first column of the first row as text; every query given here yields one row.
    std::string Scalar(const std::string& sql) {
        db::Query q(c);
        q.SetSql(sql);
        q.Open();
        return q.FieldAt(0).AsString();
    }
    testsupport::TestDatabase shop;
    db::Connection c;
};

TEST_F(CaptureCheck, ReportsPartialStaleAndOrphanTablesAndCaptureRepairsThem) {
    c.ExecuteUnparsed("CREATE TABLE CHAVE_MUDA (A INTEGER NOT NULL, B INTEGER NOT NULL, C VARCHAR(10), "
                      "CONSTRAINT PK_CHAVE_MUDA PRIMARY KEY (A))");
    c.ExecuteUnparsed("CREATE TABLE SEM_CHAVE (A INTEGER, B INTEGER)");
    // A clean capture first, so that --check reports nothing on standard output and a problem
    // count of 0 on standard error.
    ASSERT_EQ(Run({"capture", "--all"}).status, cli::kOk);
    auto r = Run({"capture", "--check"});
    EXPECT_EQ(r.status, cli::kOk) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("problemas: 0"), std::string::npos) << r.err;

    // Three kinds of damage: one CLIENTE trigger is dropped, CHAVE_MUDA's key grows from A to (A,
    // B), and SEM_CHAVE gets a capture-style trigger.
    c.ExecuteUnparsed("DROP TRIGGER CLIENTE_ALT");
    c.ExecuteUnparsed("ALTER TABLE CHAVE_MUDA DROP CONSTRAINT PK_CHAVE_MUDA");
    c.ExecuteUnparsed("ALTER TABLE CHAVE_MUDA ADD CONSTRAINT PK_CHAVE_MUDA PRIMARY KEY (A, B)");
    c.ExecuteUnparsed("CREATE TRIGGER SEM_CHAVE_INC FOR SEM_CHAVE ACTIVE AFTER INSERT POSITION 0 AS BEGIN "
                      "EXECUTE PROCEDURE PGRAVA_MVINTEGGERAL(\"I\", \"SEM_CHAVE\", NEW.A, \"\", \"\", \"\", \"\", "
                      "\"\", \"\", \"\", \"\", \"\"); END");
    r = Run({"capture", "--check"});
    EXPECT_EQ(r.status, cli::kFailed);
    // One line per table, tab separated: table name, problem kind, reason.
    EXPECT_EQ(r.out,
              "CHAVE_MUDA\tstale\tos triggers CHAVE_MUDA_INC, CHAVE_MUDA_ALT, CHAVE_MUDA_EXC diferem do que seria "
              "gerado hoje para a chave primária da tabela\n"
              "CLIENTE\tpartial\tfaltam os triggers CLIENTE_ALT\n"
              "SEM_CHAVE\torphan\ta tabela não é oferecida para sincronização, mas tem os triggers de captura "
              "SEM_CHAVE_INC\n");

    // The repair re-creates only those tables and drops the orphan.
    r = Run({"capture", "--all", "--script"});
    // The script must begin with the three CHAVE_MUDA drops; cutting the output at its first
    // create compares only that prefix.
    EXPECT_EQ(r.out,
              "DROP TRIGGER CHAVE_MUDA_INC\n^\nDROP TRIGGER CHAVE_MUDA_ALT\n^\nDROP TRIGGER CHAVE_MUDA_EXC\n^\n" +
                  r.out.substr(r.out.find("CREATE TRIGGER CHAVE_MUDA_INC")));
    // CLIENTE drops only the two triggers it still has before re-creating all three.
    EXPECT_NE(r.out.find("DROP TRIGGER CLIENTE_INC\n^\nDROP TRIGGER CLIENTE_EXC\n^\nCREATE TRIGGER CLIENTE_INC"),
              std::string::npos);
    EXPECT_NE(r.out.find("DROP TRIGGER SEM_CHAVE_INC\n^\n"), std::string::npos);
    // Counts the statement terminators: 3 drops and 3 creates for CHAVE_MUDA, 2 drops and 3
    // creates for CLIENTE, 1 drop for SEM_CHAVE, 12 in all, so no other table is touched.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '^'), 3 + 3 + 2 + 3 + 1) << r.out;

    ASSERT_EQ(Run({"capture", "--all"}).status, cli::kOk);
    r = Run({"capture", "--check"});
    EXPECT_EQ(r.status, cli::kOk) << r.out;
    EXPECT_EQ(r.out, "");
    // Emptying the log first leaves a single row to read. The rebuilt trigger logs both key
    // columns: inserting (1, 2) gives ACAO I, CHAVE0 1, CHAVE1 2, read as "I1/2".
    c.ExecuteUnparsed("DELETE FROM MVINTEGGERAL");
    c.ExecuteUnparsed("INSERT INTO CHAVE_MUDA (A, B) VALUES (1, 2)");
    EXPECT_EQ(Scalar("SELECT ACAO || CHAVE0 || '/' || CHAVE1 FROM MVINTEGGERAL"), "I1/2");
}

TEST_F(CaptureCheck, ReportsTheMachineryAndTheFeatureTablesThatCanNeverBeCaptured) {
    // Capturing ESTADOS alone puts the capture machinery in place while leaving the feature tables
    // uncaptured.
    ASSERT_EQ(Run({"capture", "--tables", "ESTADOS"}).status, cli::kOk);
    c.ExecuteUnparsed("CREATE TABLE LIGACAO (A INTEGER NOT NULL, B INTEGER NOT NULL, PRIMARY KEY (A, B))");
    // Feature 2 is given two tables that can never be captured: LIGACAO, whose columns are all
    // key, and LANTEMP, which has no primary key; the feature is then turned on.
    c.ExecuteUnparsed("INSERT INTO FUNCIONALIDADETABELAOFFLINE (IDENTIFICADOR, NOMETABELA) VALUES (2, 'LIGACAO')");
    c.ExecuteUnparsed("INSERT INTO FUNCIONALIDADETABELAOFFLINE (IDENTIFICADOR, NOMETABELA) VALUES (2, 'LANTEMP')");
    c.ExecuteUnparsed("UPDATE FUNCIONALIDADEOFFLINE SET INTEGRA = 'S' WHERE IDENTIFICADOR = 2");
    // With INTEGGERAL set to 1, PARATLM is reported as capture being off.
    c.ExecuteUnparsed("UPDATE PARATLM SET INTEGGERAL = 1");
    const auto r = Run({"capture", "--check"});
    EXPECT_EQ(r.status, cli::kFailed);
    const struct {
        const char* line;
    } expected[] = {
        {"LANTEMP\tnever\tfuncionalidade FINANCEIRO: a tabela não tem chave primária"},
        {"LIGACAO\tnever\tfuncionalidade FINANCEIRO: todos os campos da tabela são chave primária"},
        {"PARATLM\toff\ta captura de alterações está desligada"},
        {"DOCUREC\tnot-captured\ta funcionalidade FINANCEIRO está marcada, mas a tabela não tem triggers"},
    };
    // Each line is looked for with find, so other report lines may appear in any order.
    for (const auto& e : expected) EXPECT_NE(r.out.find(e.line), std::string::npos) << e.line << "\n" << r.out;
    // ESTADOS is properly captured, so it never appears in the report.
    EXPECT_EQ(r.out.find("ESTADOS"), std::string::npos) << r.out;
}

TEST_F(CaptureCheck, TriggersOfAProcedureWhoseParametersChangedAreStaleAndMadeAgain) {
    ASSERT_EQ(Run({"capture", "--tables", "ESTADOS"}).status, cli::kOk);
    std::string params = "ACAO VARCHAR(1), TABELA VARCHAR(30), CHAVE0 VARCHAR(40)";
    // CHAVE1 gets VARCHAR(50) and CHAVE2 to CHAVE9 VARCHAR(30), so the procedure no longer matches
    // what capture generates and the ESTADOS triggers built on it become stale.
    for (int i = 1; i < 10; ++i) params += ", CHAVE" + std::to_string(i) + " VARCHAR(" + (i == 1 ? "50" : "30") + ")";
    c.ExecuteUnparsed("CREATE OR ALTER PROCEDURE PGRAVA_MVINTEGGERAL (" + params + ") AS BEGIN END");
    auto r = Run({"capture", "--check"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.out,
              "ESTADOS\tstale\tos parâmetros do procedimento PGRAVA_MVINTEGGERAL mudaram depois da criação dos "
              "triggers\nPGRAVA_MVINTEGGERAL\tstale\to procedimento difere do que a configuração cria hoje\n");
    // Capturing ESTADOS again rebuilds both, after which a single insert logs exactly one row.
    ASSERT_EQ(Run({"capture", "--tables", "ESTADOS"}).status, cli::kOk);
    r = Run({"capture", "--check"});
    EXPECT_EQ(r.status, cli::kOk) << r.out;
    c.ExecuteUnparsed("INSERT INTO ESTADOS (ESTADO) VALUES ('AC')");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MVINTEGGERAL WHERE TABELA = 'ESTADOS' AND CHAVE0 = 'AC'"), "1");
}

TEST_F(CaptureCheck, ASecondCaptureWithNothingChangedSendsNoStatementAndLogsNothing) {
    // Every DDL statement the runs send is counted by the engine itself.
    c.ExecuteUnparsed("CREATE TABLE DDL_FEITO (N INTEGER)");
    // A database trigger adds a row to DDL_FEITO for every DDL statement any connection runs.
    c.ExecuteUnparsed("CREATE TRIGGER CONTA_DDL ACTIVE AFTER ANY DDL STATEMENT AS BEGIN "
                      "INSERT INTO DDL_FEITO VALUES (1); END");
    ASSERT_EQ(Run({"capture", "--all"}).status, cli::kOk);
    // Feature 3 is marked after the capture; the later runs must leave that mark alone.
    c.ExecuteUnparsed("UPDATE FUNCIONALIDADEOFFLINE SET INTEGRA = 'S' WHERE IDENTIFICADOR = 3");
    const std::string ddl = Scalar("SELECT COUNT(*) FROM DDL_FEITO");
    // Asserting a non-zero count proves the counting trigger works, so an unchanged count later
    // means no DDL was sent.
    ASSERT_NE(ddl, "0");
    const std::string logged = Scalar("SELECT COUNT(*) FROM MVINTEGGERAL");

    auto r = Run({"capture", "--all", "--script"});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    // With nothing differing, the script is empty.
    EXPECT_EQ(r.out, "");
    r = Run({"capture", "--all"});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DDL_FEITO"), ddl);
    // Both counts are the same as before the second capture: it sent no DDL and logged no row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MVINTEGGERAL"), logged);
    EXPECT_EQ(Scalar("SELECT INTEGRA FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = 3"), "S");
}

TEST_F(CaptureCheck, CheckRefusesOtherModes) {
    // --check cannot be combined with --all or --script; each pairing is a usage error.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"capture", "--check", "--all"}, {"capture", "--check", "--script"}})
        EXPECT_EQ(Run(args).status, cli::kUsage);
}

}  // namespace
