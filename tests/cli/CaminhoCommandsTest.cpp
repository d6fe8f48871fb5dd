/*
 * Runs the caminho subcommands in-process against a temporary program folder: set writes the
 * connection file, show prints it back without the password, and every refusal or misuse is
 * checked by exit status and a fragment of standard error.
 */
#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "data/CaminhoIni.h"
#include "platform/ProgramFolder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using clitest::Result;
using clitest::RunCli;

TEST(CliCaminho, SetThenShowNeverPrintsThePassword) {
    testsupport::TempFolder folder;
    const std::string dir = folder.Path().string();
    // The password goes in the --password=value form, while the second run passes --dir=value, so
    // both option spellings are covered.
    auto r = RunCli({"--dir", dir, "caminho", "set", "--database", "localhost:/dados/loja.fdb",
                     "--user", "SYSDBA", "--password=segredo123"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out, "");

    r = RunCli({"--dir=" + dir, "caminho", "show"});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out, "CAMINHO\tlocalhost:/dados/loja.fdb\nUSUARIO\tSYSDBA\n");
    EXPECT_EQ(r.out.find("segredo123"), std::string::npos);
    // Reading the file back directly shows the password was written even though show leaves it
    // out.
    EXPECT_EQ(CaminhoIni::Read().senha, "segredo123");
}

TEST(CliCaminho, RefusalsAndWrongUsage) {
    testsupport::TempFolder folder;
    const std::string dir = folder.Path().string();
    // err is matched with find, so each case names only a fragment of the expected message.
    struct Case { std::vector<std::string> args; int status; const char* err; };
    const Case cases[] = {
        {{"--dir", dir, "caminho", "set", "--database", "", "--user", "SYSDBA"}, cli::kFailed,
         "Informe o caminho da base de dados."},
        {{"--dir", dir, "caminho", "set", "--database", "x.fdb", "--user", ""}, cli::kFailed,
         "Informe o nome do usuário."},
        {{"--dir", dir, "caminho", "show"}, cli::kFailed, "caminho.ini não encontrado"},
        {{"--dir", dir, "caminho", "set", "--database", "x.fdb"}, cli::kUsage, "--user"},
        {{"--dir", dir, "caminho", "set", "--database"}, cli::kUsage, "falta o valor de --database"},
        {{"--dir", dir, "caminho", "set", "--banco", "x"}, cli::kUsage, "opção desconhecida: --banco"},
        {{"--dir", dir, "voar"}, cli::kUsage, "comando desconhecido: voar"},
        {{"--dir", (folder.Path() / "nada").string(), "caminho", "show"}, cli::kFailed, "não existe"},
        {{}, cli::kUsage, "uso:"},
    };
    for (const auto& c : cases) {
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // None of the refused runs wrote the file.
    EXPECT_FALSE(CaminhoIni::Exists());

    // --help needs no --dir and exits with kOk.
    auto help = RunCli({"caminho", "set", "--help"});
    EXPECT_EQ(help.status, cli::kOk);
    EXPECT_NE(help.out.find("--database"), std::string::npos);
    help = RunCli({"--help"});
    EXPECT_NE(help.out.find("caminho show"), std::string::npos);
}

}  // namespace
