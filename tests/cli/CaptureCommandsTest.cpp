#include "cli/Cli.h"
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace {

struct Result {
    int status;
    std::string out, err;
};

class CliCapture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written); }
    Result Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--dir", shop.Folder().string()});
        std::ostringstream out, err;
        const int status = cli::Run(args, out, err);
        return {status, out.str(), err.str()};
    }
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

    auto r = Run({"capture", "--tables", "docurec,ESTADOS,NAO_EXISTE"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_NE(r.err.find("NAO_EXISTE"), std::string::npos) << r.err;
    EXPECT_EQ(Tables(), before);  // nothing applied

    r = Run({"features"});
    EXPECT_EQ(r.status, cli::kFailed);  // no catalogue before the first capture or upgrade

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
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 18);

    for (const auto& args : std::vector<std::vector<std::string>>{
             {"capture"}, {"capture", "--all", "--none"}, {"capture", "--tables"}, {"capture", "--todas"}}) {
        EXPECT_EQ(Run(args).status, cli::kUsage);
    }
}

TEST_F(CliCapture, ScriptPrintsStatementsAndChangesNothing) {
    ASSERT_EQ(Run({"capture", "--tables", "ESTADOS"}).status, cli::kOk);
    const auto before = Tables();
    const auto r = Run({"capture", "--tables", "PEDIDOC", "--script"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_NE(r.out.find("DROP TRIGGER ESTADOS_INC\n^\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CREATE TRIGGER PEDIDOC_ALT FOR PEDIDOC"), std::string::npos);
    EXPECT_NE(r.out.find("CREATE OR ALTER PROCEDURE PGRAVA_MVINTEGGERAL"), std::string::npos);
    EXPECT_EQ(r.out.find("CREATE TRIGGER ESTADOS_INC"), std::string::npos);
    EXPECT_EQ(Tables(), before);
}

TEST_F(CliCapture, UpgradeThenFeatures) {
    auto r = Run({"upgrade"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");  // progress only when standard error is a terminal
    r = Run({"features"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_NE(r.out.find("10\tCUPOM FISCAL/NFCE/SAT/MFE\tN\n"), std::string::npos) << r.out;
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
    EXPECT_EQ(r.err.rfind("Erro ao criar/executar procedure PAtualizaNumOrd.\nMotivo: ", 0), 0u) << r.err;
    EXPECT_EQ(Run({"features"}).status, cli::kOk);  // the steps after the warning still ran
}

TEST_F(CliCapture, AllThenNone) {
    ASSERT_EQ(Run({"capture", "--all"}).status, cli::kOk);
    for (const auto& [name, state] : Tables()) {
        const bool never = name == "MVINTEG" || name == "TABINTE" || name == "INTEGECF";
        EXPECT_EQ(state, never ? 'N' : 'S') << name;
    }
    ASSERT_EQ(Run({"capture", "--none"}).status, cli::kOk);
    for (const auto& [name, state] : Tables()) EXPECT_EQ(state, 'N') << name;
}

}  // namespace
