/*
 * Drives the tables, capture, features and upgrade commands in-process against a fresh test shop
 * per test. State is read back either through the tables listing, parsed by Tables() so whole
 * snapshots can be compared before and after a run, or through a direct connection. The --script
 * runs are checked to print statements while leaving the database as it was.
 */
#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

using clitest::Result;

class CliCapture : public ::testing::Test {
protected:
    // Every run finds the shop through the connection file written here, with SYSDBA and an empty
    // password.
    void SetUp() override { ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written); }
    Result Run(std::vector<std::string> args) { return clitest::RunCliIn(shop.Folder(), std::move(args)); }
    // Parses the listing into a map from table name to the first character after the tab, so
    // "DOCUREC\tN" becomes DOCUREC → 'N'. A line without a tab is recorded as a failure.
    std::map<std::string, char> Tables() {
        const auto r = Run({"tables"});
        EXPECT_EQ(r.status, cli::kOk) << r.err;
        std::map<std::string, char> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            const auto tab = line.find('\t');
            EXPECT_NE(tab, std::string::npos) << line;
            out[line.substr(0, tab)] = line.at(tab + 1);
        }
        return out;
    }
    testsupport::TestDatabase shop;
};

TEST_F(CliCapture, TablesThenCaptureFollowsPairsAndRefusesUnknownNames) {
    auto before = Tables();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.count("LANTEMP"), 0u);
    EXPECT_EQ(before.at("DOCUREC"), 'N');

    // Names are matched regardless of case, but one unknown name refuses the whole run, and the
    // snapshot comparison shows nothing was applied.
    auto r = Run({"capture", "--tables", "docurec,ESTADOS,NAO_EXISTE"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_NE(r.err.find("NAO_EXISTE"), std::string::npos) << r.err;
    EXPECT_EQ(Tables(), before);  // nothing applied

    r = Run({"features"});
    EXPECT_EQ(r.status, cli::kFailed);  // no catalogue before the first capture or upgrade

    // A space after the comma is accepted as well.
    r = Run({"capture", "--tables", "docurec, ESTADOS"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    auto after = Tables();
    EXPECT_EQ(after.at("DOCUREC"), 'S');
    EXPECT_EQ(after.at("MOVIREC"), 'S');  // the pair follows
    EXPECT_EQ(after.at("ESTADOS"), 'S');
    EXPECT_EQ(after.at("CIDADES"), 'N');

    r = Run({"features"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1\tCADASTRO\tN");
    // Eighteen newline-ended lines, one per feature in the catalogue.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 18);

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"capture"}, {"capture", "--all", "--none"}, {"capture", "--tables"}, {"capture", "--todas"}}) {
        EXPECT_EQ(Run(args).status, cli::kUsage);
    }
}

TEST_F(CliCapture, ScriptPrintsStatementsAndChangesNothing) {
    ASSERT_EQ(Run({"capture", "--tables", "ESTADOS"}).status, cli::kOk);
    const auto before = Tables();
    // The set named by --tables replaces the captured set, so the script drops the ESTADOS
    // triggers as well as creating those for PEDIDOC.
    const auto r = Run({"capture", "--tables", "PEDIDOC", "--script"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_NE(r.out.find("DROP TRIGGER ESTADOS_INC\n^\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CREATE TRIGGER PEDIDOC_ALT FOR PEDIDOC"), std::string::npos);
    // The procedure is already the generated one: only what differs is printed.
    EXPECT_EQ(r.out.find("CREATE OR ALTER PROCEDURE PGRAVA_MVINTEGGERAL"), std::string::npos);
    EXPECT_EQ(r.out.find("CREATE TRIGGER ESTADOS_INC"), std::string::npos);
    // Printing the script left every table's flag unchanged.
    EXPECT_EQ(Tables(), before);
}

TEST_F(CliCapture, UpgradeThenFeatures) {
    auto r = Run({"upgrade"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out, "");
    // Existing comment covers stderr; standard output is empty too.
    EXPECT_EQ(r.err, "");  // progress only when standard error is a terminal
    r = Run({"features"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_NE(r.out.find("10\tCUPOM FISCAL/NFCE/SAT/MFE\tN\n"), std::string::npos) << r.out;
    // An unknown option to upgrade is a usage error.
    EXPECT_EQ(Run({"upgrade", "--pressa"}).status, cli::kUsage);
}

TEST_F(CliCapture, UpgradeFailsWhenTheOrderNumberProcedureCannotBeCreated) {
    {
        db::Connection c;
        c.Open(shop.Settings());
        c.ExecuteUnparsed("CREATE TABLE PATUALIZANUMORD (X INTEGER)");  // takes the procedure's name
    }
    const auto r = Run({"upgrade"});
    EXPECT_EQ(r.status, cli::kFailed);
    // rfind at position 0 returns 0 only when err starts with this text.
    EXPECT_EQ(r.err.rfind("Erro ao criar/executar procedure PAtualizaNumOrd.\nMotivo: ", 0), 0u) << r.err;
    EXPECT_EQ(Run({"features"}).status, cli::kOk);  // the steps after the warning still ran
}

TEST_F(CliCapture, LongKeysAreLoggedWholeAndKeysTooWideAreRefusedByName) {
    {
        db::Connection c;
        c.Open(shop.Settings());
        c.ExecuteUnparsed("CREATE TABLE K_SESSENTA (A VARCHAR(60) NOT NULL PRIMARY KEY, X INTEGER)");
    }
    auto r = Run({"capture", "--tables", "K_SESSENTA"});
    EXPECT_EQ(r.status, cli::kFailed);
    // The refusal names the key field and its width.
    EXPECT_NE(r.err.find("o campo A da chave primária tem 60 caracteres"), std::string::npos) << r.err;
    ASSERT_EQ(Run({"capture", "--all"}).status, cli::kOk);

    // A 50-character key value must be logged whole. Reading the log by ORDEM gives the insert,
    // update and delete as "I", "A" and "E", each followed by the full name.
    const std::string name(50, 'N');
    db::Connection c;
    c.Open(shop.Settings());
    c.ExecuteUnparsed("DELETE FROM MVINTEGGERAL");
    c.ExecuteUnparsed("INSERT INTO EMPRESA (EMPRESA) VALUES ('" + name + "')");
    c.ExecuteUnparsed("UPDATE EMPRESA SET DIREMPRESA = 'x' WHERE EMPRESA = '" + name + "'");
    c.ExecuteUnparsed("DELETE FROM EMPRESA WHERE EMPRESA = '" + name + "'");
    db::Query q(c);
    q.SetSql("SELECT LIST(ACAO || CHAVE0, ',') FROM (SELECT * FROM MVINTEGGERAL WHERE TABELA = 'EMPRESA' ORDER BY ORDEM)");
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsString(), "I" + name + ",A" + name + ",E" + name);
}

TEST_F(CliCapture, UpgradeAndCaptureKeepTheCaptureSwitchRow) {
    db::Connection c;
    c.Open(shop.Settings());
    // With the switch row gone, upgrade must create it again, and the single insert below then
    // logs one row.
    c.ExecuteUnparsed("DELETE FROM PARATLM");
    ASSERT_EQ(Run({"upgrade"}).status, cli::kOk);
    ASSERT_EQ(Run({"capture", "--tables", "ESTADOS"}).status, cli::kOk);
    c.ExecuteUnparsed("INSERT INTO ESTADOS (ESTADO) VALUES ('AC')");
    db::Query q(c);
    q.SetSql("SELECT COUNT(*) FROM MVINTEGGERAL WHERE TABELA = 'ESTADOS'");
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
    q.Close();

    // A second row makes both commands refuse with the row count in the message, while the shop's
    // own writes keep working.
    c.ExecuteUnparsed("INSERT INTO PARATLM (INTEGGERAL) VALUES (0)");
    c.ExecuteUnparsed("INSERT INTO ESTADOS (ESTADO) VALUES ('AL')");  // the shop's write still works
    for (const char* command : {"upgrade", "capture"}) {
        const auto r = command == std::string("upgrade") ? Run({"upgrade"}) : Run({"capture", "--all"});
        EXPECT_EQ(r.status, cli::kFailed) << command;
        EXPECT_NE(r.err.find("A tabela PARATLM tem 2 registros"), std::string::npos) << r.err;
    }
}

TEST_F(CliCapture, AllThenNone) {
    ASSERT_EQ(Run({"capture", "--all"}).status, cli::kOk);
    for (const auto& [name, state] : Tables()) EXPECT_EQ(state, 'S') << name;
    // These tables are never offered, and naming one is refused with a message.
    for (const char* never : {"MVINTEG", "TABINTE", "INTEGECF"}) {
        EXPECT_EQ(Tables().count(never), 0u) << never;
        const auto r = Run({"capture", "--tables", never});
        EXPECT_EQ(r.status, cli::kFailed);
        EXPECT_NE(r.err.find("não está entre as tabelas oferecidas"), std::string::npos) << r.err;
    }
    ASSERT_EQ(Run({"capture", "--none"}).status, cli::kOk);
    for (const auto& [name, state] : Tables()) EXPECT_EQ(state, 'N') << name;
}

}  // namespace

namespace {

TEST_F(CliCapture, UpgradeScriptPrintsTheStatementsInOrderAndChangesNothing) {
    // Snapshots the system catalogue as text: columns with their domain and null flag, triggers
    // with their inactive flag, constraints, generators, procedures and the count of RDB$FORMATS
    // rows. Comparing two snapshots proves that the script run changed nothing.
    const auto catalogue = [&] {
        db::Connection c;
        c.Open(shop.Settings());
        db::Query q(c);
        std::string out;
        for (const char* sql :
             {"SELECT LIST(TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ':' || TRIM(RDB$FIELD_SOURCE) || "
              "COALESCE(RDB$NULL_FLAG, 0), ',') FROM (SELECT * FROM RDB$RELATION_FIELDS ORDER BY 1, 2)",
              "SELECT LIST(TRIM(RDB$TRIGGER_NAME) || RDB$TRIGGER_INACTIVE, ',') FROM (SELECT * FROM RDB$TRIGGERS "
              "ORDER BY RDB$TRIGGER_NAME)",
              "SELECT LIST(TRIM(RDB$CONSTRAINT_NAME), ',') FROM (SELECT * FROM RDB$RELATION_CONSTRAINTS ORDER BY 1)",
              "SELECT LIST(TRIM(RDB$GENERATOR_NAME), ',') FROM (SELECT * FROM RDB$GENERATORS ORDER BY 1)",
              "SELECT LIST(TRIM(RDB$PROCEDURE_NAME), ',') FROM (SELECT * FROM RDB$PROCEDURES ORDER BY 1)",
              "SELECT COUNT(*) FROM RDB$FORMATS"}) {
            q.SetSql(sql);
            q.Open();
            out += q.FieldAt(0).AsString() + "\n";
            q.Close();
        }
        return out;
    };
    const std::string before = catalogue();
    auto r = Run({"upgrade", "--script"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(catalogue(), before);
    // A table is created once, before its other columns are added, and the change log whole.
    const auto created = r.out.find("CREATE TABLE PARAWEB(");
    ASSERT_NE(created, std::string::npos) << r.out;
    // PARAWEB is created only once, and its later column is added after that create.
    EXPECT_EQ(r.out.find("CREATE TABLE PARAWEB(", created + 1), std::string::npos) << r.out;
    EXPECT_LT(created, r.out.find("ALTER TABLE PARAWEB ADD CODEMPRESALOCAL VARCHAR2 \n^\n"));
    EXPECT_NE(r.out.find("CREATE TABLE MVINTEGGERAL (ORDEM INTEIRO NOT NULL, ACAO VARCHAR1"), std::string::npos);
    // MVINTEGGERAL is created whole, in a single statement written with a space before the
    // parenthesis.
    EXPECT_EQ(r.out.find("CREATE TABLE MVINTEGGERAL("), std::string::npos) << r.out;
    // The order-number procedure follows a terminator.
    EXPECT_NE(r.out.find("\n^\ncreate or alter procedure PATUALIZANUMORD"), std::string::npos);

    // Once upgraded, the script names no structure change.
    ASSERT_EQ(Run({"upgrade"}).status, cli::kOk);
    r = Run({"upgrade", "--script"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    // After a real upgrade, the script holds no CREATE TABLE and no column ADD.
    EXPECT_EQ(r.out.find("CREATE TABLE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" ADD "), std::string::npos) << r.out;
}

}  // namespace
