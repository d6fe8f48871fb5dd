// password change, approve, movlog, notice and resource url: the windows' classes without a
// window, on a real shop database.
#include "cli/Cli.h"
#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "login/EngineCheck.h"
#include "login/NovaSenhaCheck.h"
#include "login/USessao.h"
#include "tests/cli/CliLoginFixture.h"
#include "tests/data/SharedDatabase.h"

#include <gtest/gtest.h>

namespace {

// Adds a manager user, GERENTE, for every test in this fixture. Its SENHA column holds a stored
// code, not the typed password.
class CliNotice : public clitest::LoginCliTest {
protected:
    void SetUp() override {
        LoginCliTest::SetUp();
        Exec("INSERT INTO CADUSUA (USUARIO, SENHA, GERENTE, ATIVO) VALUES ('GERENTE', '032032032032032032049071', "
             "'S', 'S')");
    }
    // Reads a user's stored code, used to tell whether a command wrote a new password.
    std::string Stored(const char* user) {
        return Scalar(std::string("SELECT SENHA FROM CADUSUA WHERE USUARIO = '") + user + "'");
    }
};

TEST_F(CliNotice, PasswordChangeRunsTheLoginChecksThenTheWindowsRules) {
    // The control-character refusal puts the field's name in front of this text, so the expected
    // messages are built from the field name plus this suffix.
    const std::string controle = " não pode ter caracteres de controle (tabulação, quebra de linha, NUL) !!!";
    const std::string nova = "Nova Senha", confirmacao = "Senha de Confirmação";
    // With --password - and --new-password -, standard input gives three lines in order: current
    // password, new password, confirmation. For "1234\nabc\nabd\n" these are 1234, abc and abd,
    // which fails on the confirmation. The NUL case is built with an explicit length of 15, three
    // lines of five bytes each, so its zero bytes survive.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;     // first line of standard error
        const char* stored;  // OPERADOR's code afterwards, nullptr: unchanged
    } cases[] = {
        {{"--user", "operador", "--password", "999", "--new-password", "abc"}, "", 1, "Senha inválida!", nullptr},
        {{"--user", "admin", "--password", "ADM123", "--new-password", "abc"}, "", 1,
         "A senha do usuário ADMIN não é alterada por esta rotina.", nullptr},
        {{"--user", "operador", "--password", "-", "--new-password", "-"}, "1234\nabc\nabd\n", 1,
         "Senha de Confirmação diferente da Nova Senha !!!", nullptr},
        {{"--user", "operador", "--password", "-", "--new-password", "-"}, "1234\nabc\n\n", 1,
         "Senha de Confirmação não pode ficar em Branco !!!", nullptr},
        {{"--user", "operador", "--password", "1234", "--new-password", "   "}, "", 1,
         "Nova Senha não pode ficar em Branco !!!", nullptr},
        // What the login window could never type back, and what the stored code cannot hold.
        {{"--user", "operador", "--password", "-", "--new-password", "-"}, "1234\nab\tc\nab\tc\n", 1,
         nova + controle, nullptr},
        {{"--user", "operador", "--password", "-", "--new-password", "-"}, std::string("1234\nab\0c\nab\0c\n", 15), 1,
         nova + controle, nullptr},
        {{"--user", "operador", "--password", "-", "--new-password", "-"}, "1234\nabc\nab\x7f\n", 1,
         confirmacao + controle, nullptr},
        {{"--user", "operador", "--password", "1234", "--new-password", "abcdefghi"}, "", 1,
         "Nova Senha pode ter no máximo 8 caracteres !!!", nullptr},
        {{"--user", "operador", "--password", "1234", "--new-password", "áéíóúçãõ0"}, "", 1,
         "Nova Senha pode ter no máximo 8 caracteres !!!", nullptr},
        {{"--user", "operador", "--password", "-", "--new-password", "-"}, "1234\nabc\nABC\n", 0, "",
         "032032032032032067066065"},
        {{"--user", "operador", "--password", "ABC", "--new-password", "abcdefgh"}, "", 0, "",
         "072071070069068067066065"},
    };
    // The cases run in order against one OPERADOR row. Each refused case must leave the code as it
    // was just before that case. The last two cases chain: the final one logs in with ABC, the
    // password set by the one before it, where new abc and confirmation ABC were accepted as
    // matching.
    const std::string before = Stored("OPERADOR");
    for (const Case& c : cases) {
        std::vector<std::string> args{"password", "change"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string previous = Stored("OPERADOR");
        const auto r = Run(args, c.input);
        SCOPED_TRACE(c.input + r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
        EXPECT_EQ(Stored("OPERADOR"), c.stored ? std::string(c.stored) : previous);
    }
    // Taken together, the accepted cases must have changed OPERADOR's code from its value at the
    // start of the test.
    EXPECT_NE(before, Stored("OPERADOR"));
    // Asking for the passwords interactively with no terminal is a usage error, status 2.
    EXPECT_EQ(Run({"password", "change", "--user", "operador"}).status, 2);  // no terminal to ask
}

// The change that lost to another session's: the code the current password was checked against
// is no longer stored, so nothing is written and the user is told.
TEST_F(CliNotice, APasswordChangedMeanwhileByAnotherSessionIsNotOverwritten) {
    // The code checked against is captured first. Another session's change is then simulated by
    // writing the table directly.
    const std::string conferido = Stored("OPERADOR");
    Exec("UPDATE CADUSUA SET SENHA = '032032032032032067066065' WHERE USUARIO = 'OPERADOR'");
    try {
        // Save must throw kAlteradaPorOutra rather than write. It must leave the other session's
        // code in place and no transaction open.
        NovaSenhaCheck::Save(Shared(), "OPERADOR", "NOVA", &conferido);
        ADD_FAILURE() << "the change was not refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), NovaSenhaCheck::kAlteradaPorOutra);
    }
    EXPECT_EQ(Stored("OPERADOR"), "032032032032032067066065");
    EXPECT_FALSE(Shared().InTransaction());
    // Still the stored code: written.
    const std::string atual = Stored("OPERADOR");
    // Passing the code that is stored now lets the same Save go through.
    NovaSenhaCheck::Save(Shared(), "OPERADOR", "NOVA", &atual);
    EXPECT_EQ(Stored("OPERADOR"), "032032032032065086079078");
}

// A user or branch no row can hold (too wide, or a character the database's Windows-1252 lacks)
// gets the refusal of an unknown one, never the engine's text about writing it.
TEST_F(CliNotice, NamesNoRowCanHoldAreUnknown) {
    // han is tried alone and also appended to an existing user, GERENTE, so a name that only
    // starts like a real one is still unknown.
    const std::string han = "\xe7\x94\xa8";
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"approve", "--user", han, "--password", "x"}, "Usuário não cadastrado!\n"},
        {{"approve", "--user", "GERENTE" + han, "--password", "x"}, "Usuário não cadastrado!\n"},
        {{"my-menu", "show", "--user", han}, "Usuário inválido.\n"},
        {{"notice", "cbenef", "--branch", han}, "Código de filial inválido.\n"},
        {{"notice", "cbenef", "--branch", "0123456789012"}, "Código de filial inválido.\n"},
        {{"cash-period", "--branch", han, "--date", "01/01/2024"}, "Código de filial inválido.\n"},
        {{"cash-period", "--branch", "0123456789012", "--date", "01/01/2024"}, "Código de filial inválido.\n"},
    };
    // Each refusal must be exactly the unknown-user or unknown-branch message, with status 1. The
    // branch 0123456789012 is thirteen characters long.
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

TEST_F(CliNotice, ApproveAndNoticeConfirmWriteOnlyAManagersApproval) {
    // UF_OBRIGA_CBENEF is set to PR;SC, after which notice cbenef reports S for branch 1. UPDATE
    // OR INSERT works whether or not the row already exists.
    Exec("UPDATE OR INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_OBRIGA_CBENEF', 'S', 'PR;SC') "
         "MATCHING (ID_DESCRICAO)");
    auto r = Run({"approve", "--user", "gerente", "--password", "-"}, "g1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "GERENTE\n");
    // operador's password is right, but the user is not a manager, so approve refuses.
    r = Run({"approve", "--user", "operador", "--password", "1234"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "O usuário não é um gerente!\n");

    EXPECT_EQ(Run({"notice", "cbenef", "--branch", "1"}).out, "S\n");
    EXPECT_EQ(Run({"notice", "cbenef", "--branch", "9"}).status, 1);
    // Without a password the confirm prints REGISTRADO N. With operador as supervisor it fails
    // with no output. With ADMIN as supervisor, even with its password, it still prints N.
    r = Run({"notice", "confirm", "--user", "admin", "--supervisor", "gerente"});
    EXPECT_EQ(r.out, "REGISTRADO\tN\n");
    r = Run({"notice", "confirm", "--user", "operador", "--supervisor", "operador", "--password", "1234"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    r = Run({"notice", "confirm", "--user", "operador", "--supervisor", "admin", "--password", "ADM123"});
    EXPECT_EQ(r.out, "REGISTRADO\tN\n");
    // Nothing has been registered yet, so branch 01, written here as 01 rather than 1, still
    // reports S.
    EXPECT_EQ(Run({"notice", "cbenef", "--branch", "01"}).out, "S\n");
    // Only GERENTE's approval with a password registers. It writes one MOVLOG row naming both
    // users, after which cbenef reports N.
    r = Run({"notice", "confirm", "--user", "operador", "--supervisor", "gerente", "--password", "-"}, "g1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "REGISTRADO\tS\n");
    EXPECT_EQ(Scalar("SELECT OBSERVACAO FROM MOVLOG"),
              "Registrado ciência de informação para Código de Benefício Fiscal através do login de usuário: "
              "OPERADOR e liberação do usuário: GERENTE");
    EXPECT_EQ(Run({"notice", "cbenef", "--branch", "01"}).out, "N\n");
}

TEST_F(CliNotice, MovlogAndResourceAddresses) {
    // Action 2 is stored as Alteração and the table name upper-cased. Nothing follows the last
    // bar, so SISTEMA is an empty string rather than NULL, which the COALESCE would have shown as
    // -.
    auto r = Run({"movlog", "add", "--user", "operador", "--table", "pedidos", "--key", "15", "--action", "2",
                  "--note", "alterado"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Scalar("SELECT NOMETAB || '|' || ACAO || '|' || USUARIO || '|' || COALESCE(SISTEMA, '-') FROM MOVLOG"),
              "PEDIDOS|Alteração|OPERADOR|");
    EXPECT_EQ(Run({"movlog", "exists", "--table", "PEDIDOS"}).out, "S\n");
    // Status 0 with N shows that the quoted text was matched as a table name.
    r = Run({"movlog", "exists", "--table", "X' OR 'A' = 'A"});  // a literal, never SQL
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "N\n");
    // Names as `add` stores them: upper case, cut to the column's 30 characters.
    for (const std::string& table : {std::string("itens_pedido"), std::string(40, 'q')}) {
        // exists applies the same upper-casing and 30-character cut as add, so the 40-character
        // name is found after adding it.
        EXPECT_EQ(Run({"movlog", "exists", "--table", table}).out, "N\n");
        r = Run({"movlog", "add", "--user", "operador", "--table", table, "--key", "1", "--action", "0"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Run({"movlog", "exists", "--table", table}).out, "S\n") << table;
    }
    // An unknown user fails with 1. An action that is not a number is a usage error, 2.
    EXPECT_EQ(Run({"movlog", "add", "--user", "ninguem", "--table", "T", "--key", "1", "--action", "0"}).status, 1);
    EXPECT_EQ(Run({"movlog", "add", "--user", "operador", "--table", "T", "--key", "1", "--action", "x"}).status, 2);

    // The module path is percent-encoded as one segment: / becomes %2F and a space %20. With
    // --type, the type goes between the module and the name. Without --module the command is a
    // usage error.
    EXPECT_EQ(Run({"resource", "url", "--module", "/opt/Meu Programa/int", "--name", "CODIGOBENEFICIO"}).out,
              "res://%2Fopt%2FMeu%20Programa%2Fint/CODIGOBENEFICIO\n");
    EXPECT_EQ(Run({"resource", "url", "--module", "/p", "--name", "#7", "--type", "#23"}).out, "res://%2Fp/#23/#7\n");
    EXPECT_EQ(Run({"resource", "url", "--name", "X"}).status, 2);
}

}  // namespace
