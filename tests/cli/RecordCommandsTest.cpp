/*
 * Runs the command-line program's branches, user, rights and param commands against the shared
 * test database. Each test changes the database with Exec, runs the program through Run and checks
 * status, standard output and standard error, often against what the business objects return in
 * this process. Names, codes and values that no column can hold are refused, and where the test
 * counts statements, none is sent on the shared connection.
 */
#include "cli/Cli.h"
#include "tests/cli/CliRun.h"
#include "data/CaminhoIni.h"
#include "data/FilialBO.h"
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "db/Query.h"
#include "login/UsuarioBO.h"
#include "tests/data/SharedDatabase.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

class CliRecords : public testsupport::SharedDatabaseTest {
protected:
    void TearDown() override {
        // The parameters object is destroyed before the base TearDown, so the next test starts
        // with a new instance.
        TParametrosBO::DestroyInstancia();
        SharedDatabaseTest::TearDown();
    }
    clitest::Result Run(std::vector<std::string> args, const std::string& input = {}) {
        return clitest::RunCliIn(shop.Folder(), std::move(args), input);
    }
};

TEST_F(CliRecords, BranchesAgreeWithTheBusinessObject) {
    // Code 999999 gives branch 03 an empty city field in the output and an empty Cidade in the
    // business object's record.
    Exec("UPDATE FILIAIS SET CODCIDADE = '999999' WHERE CODEMPRESA = '03'");
    const auto r = Run({"branches"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    // Each line holds the code, the name, a flag, the formatted CNPJ, the city and the state, one
    // branch per line in code order.
    EXPECT_EQ(r.out,
              "01\tLoja Centro - São José\tS\t12.345.678/0001-95\tSão José\tSC\n"
              "02\tLoja Trindade - Florianópolis\tS\t12.345.678/0002-76\tFlorianópolis\tSC\n"
              "03\tDepósito Palhoça\tS\t12.345.678/0003-57\t\tSC\n");
    auto list = TFilialBO::getInstancia().ListBranchRecords("", "");
    EXPECT_EQ(list->Count(), 3u);
    EXPECT_FALSE((*list)[2].Cidade);

    // With CGC gone the query fails, and the error starts with the fixed message.
    Exec("ALTER TABLE FILIAIS DROP CGC");
    const auto failed = Run({"branches"});
    EXPECT_EQ(failed.status, cli::kFailed);
    EXPECT_EQ(failed.err.rfind("Falha ao buscar lista de filiais.\n", 0), 0u) << failed.err;
    EXPECT_EQ(Run({"branches", "extra"}).status, cli::kUsage);
}

TEST_F(CliRecords, UserPrintsEveryPropertyAndHidesSecrets) {
    // DIGITAL1 gets a value so the test can see it hidden, and VERSION gets a timestamp so it can
    // see the dd/mm/yyyy form.
    Exec("UPDATE CADUSUA SET DIGITAL1 = 'modelo', VERSION = '2024-03-15 10:20:30' WHERE USUARIO = 'OPERADOR'");
    const auto r = Run({"user", "operador"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    std::istringstream lines(r.out);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    // The line count equals the number of TCadusua columns, so every column is printed, from
    // Usuario first to AlteraOperacaoPreVenda last.
    ASSERT_EQ(all.size(), TCadusua::Columns().size());
    EXPECT_EQ(all.front(), "Usuario\tOPERADOR");
    // Senha is masked, and so is Digital1 once it has a value, while the empty Digital2 prints
    // empty.
    EXPECT_EQ(all[1], "Senha\t***");
    const auto has = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) != all.end(); };
    EXPECT_TRUE(has("Nome\tJosé Conceição"));
    EXPECT_TRUE(has("Percdescmax\t5"));
    EXPECT_TRUE(has("Digital1\t***"));
    EXPECT_TRUE(has("Digital2\t"));
    EXPECT_TRUE(has("Version\t15/03/2024 10:20:30"));
    EXPECT_TRUE(has("ImprimeRelOutrasFiliais\t1"));
    EXPECT_TRUE(has("InformaTaxaJurosPrevenda\tS"));
    EXPECT_TRUE(has("ExibeStatusBackupNow\tN"));
    EXPECT_EQ(r.out.find("032032"), std::string::npos);
    EXPECT_EQ(all.back(), "AlteraOperacaoPreVenda\t0");

    const auto unknown = Run({"user", "ninguem"});
    EXPECT_EQ(unknown.status, cli::kFailed);
    EXPECT_EQ(unknown.err, "Usuário inválido.\n");
    EXPECT_EQ(unknown.out, "");

    Exec("ALTER TABLE CADUSUA DROP VERSION");
    // Without the VERSION column the read fails, and the error names both the user and the missing
    // field.
    const auto failed = Run({"user", "MESTRE"});
    EXPECT_EQ(failed.status, cli::kFailed);
    EXPECT_EQ(failed.err, "Falha ao buscar dados do usuário \"MESTRE\".\nCampo VERSION não encontrado.\n");
}

TEST_F(CliRecords, RightsWalkTheProgramsMenu) {
    // ITEM lines give each menu entry and whether it is allowed. FORM lines give each form and a
    // number, which MESTRE has as 3 for both forms and OPERADOR as 1 for the second.
    auto r = Run({"rights", "--user", "operador"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out,
              "ITEM\tConfig\tS\nITEM\tCons\tS\nITEM\tSair1\tS\n"
              "FORM\tCONFIGURAçãO\t3\nFORM\tCONSULTA ITENS SINCRONIZADOS\t1\n");
    r = Run({"rights", "--user", "MESTRE"});
    EXPECT_EQ(r.out,
              "ITEM\tConfig\tS\nITEM\tCons\tS\nITEM\tSair1\tS\n"
              "FORM\tCONFIGURAçãO\t3\nFORM\tCONSULTA ITENS SINCRONIZADOS\t3\n");
    // A new user with no other setup sees Config and Cons as N and gets no FORM line; Sair1 stays
    // S.
    Exec("INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('SEMACESSO', 'Sem acesso')");
    r = Run({"rights", "--user", "semacesso"});
    EXPECT_EQ(r.out, "ITEM\tConfig\tN\nITEM\tCons\tN\nITEM\tSair1\tS\n");
    r = Run({"rights", "--user", "ninguem"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err, "Usuário inválido.\n");
    EXPECT_EQ(Run({"rights"}).status, cli::kUsage);

    Exec("DROP TABLE ACESSOMODULO");
    r = Run({"rights", "--user", "OPERADOR"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_NE(r.err.find("ACESSOMODULO"), std::string::npos) << r.err;
}

TEST_F(CliRecords, ParamGetAndSetThroughTheBusinessObject) {
    // A get prints the id, the type letter and the value. An unknown id prints the id with two
    // empty fields and still exits kOk.
    auto r = Run({"param", "get", "ATUALIZANDO_BD"});
    ASSERT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out, "ATUALIZANDO_BD\tI\t0\n");
    EXPECT_EQ(Run({"param", "get", "NAO_EXISTE"}).out, "NAO_EXISTE\t\t\n");
    EXPECT_EQ(Run({"param", "get", "--branch", "01", "DATA_NT_2020.006_1.0"}).out,
              "DATA_NT_2020.006_1.0\tD\t05/04/2021 00:00:00\n");
    // For branch 02 the same id prints nothing at all, yet still exits kOk.
    r = Run({"param", "get", "--branch", "02", "DATA_NT_2020.006_1.0"});
    EXPECT_EQ(r.status, cli::kOk);
    EXPECT_EQ(r.out, "");

    // Set upper-cases the id, the type and the value: teste, s and abc d'x are stored as TESTE, S
    // and ABC D'X with the quote kept, as the business object's read confirms.
    EXPECT_EQ(Run({"param", "set", "teste", "s", "abc d'x"}).status, cli::kOk);
    EXPECT_EQ(Run({"param", "get", "TESTE"}).out, "TESTE\tS\tABC D'X\n");
    const TParaDiv saved = TParametrosBO::getInstancia().GetParameter("TESTE");
    EXPECT_EQ(saved.CampoString, "ABC D'X");

    // A secret from standard input, with its case, never shown back.
    EXPECT_EQ(Run({"param", "set", "ZELHUBAPIDATAANALYTICS_TOKEN", "S", "-"}, "seGredo\r\n").status, cli::kOk);
    // The value "-" reads from standard input. The trailing CR LF is dropped and the case is kept,
    // and a later get prints the value as ***.
    EXPECT_EQ(TParametrosBO::getInstancia().GetParameter("ZELHUBAPIDATAANALYTICS_TOKEN").CampoString, "seGredo");
    EXPECT_EQ(Run({"param", "get", "ZELHUBAPIDATAANALYTICS_TOKEN"}).out, "ZELHUBAPIDATAANALYTICS_TOKEN\tS\t***\n");

    // 31/02/2024 is refused and nothing is stored. 29/02/2024 is a leap day, so it is accepted and
    // gets :00 seconds added.
    r = Run({"param", "set", "DATA_X", "D", "31/02/2024"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_NE(r.err.find("31/02/2024"), std::string::npos) << r.err;
    EXPECT_EQ(Run({"param", "get", "DATA_X"}).out, "DATA_X\t\t\n");
    EXPECT_EQ(Run({"param", "set", "DATA_X", "d", "29/02/2024 08:30"}).status, cli::kOk);
    EXPECT_EQ(Run({"param", "get", "DATA_X"}).out, "DATA_X\tD\t29/02/2024 08:30:00\n");
    EXPECT_EQ(Run({"param", "set", "A", "S"}).status, cli::kUsage);
}

// Values that are no values and secrets on the command line: refused, nothing written.
TEST_F(CliRecords, ParamSetRefusesWhatCannotBeAValue) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;  // part of standard error
    } cases[] = {
        {{"F_X", "F", "NaN"}, cli::kFailed, "'NaN' não é um valor numérico válido."},
        {{"F_X", "F", "nan"}, cli::kFailed, "'nan' não é um valor numérico válido."},
        {{"F_X", "F", "inf"}, cli::kFailed, "'inf' não é um valor numérico válido."},
        {{"F_X", "F", "-Infinity"}, cli::kFailed, "'-Infinity' não é um valor numérico válido."},
        {{"F_X", "F", "1e999"}, cli::kFailed, "'1e999' não é um valor numérico válido."},
        {{"", "S", "x"}, cli::kFailed, "O identificador do parâmetro não pode ficar em branco."},
        {{"  ", "S", "x"}, cli::kFailed, "O identificador do parâmetro não pode ficar em branco."},
        {{std::string(51, 'P'), "S", "x"}, cli::kFailed, "no máximo 50 caracteres"},
        {{"SENHA_PROXY", "S", "aberta"}, cli::kUsage, "vem só da entrada padrão"},
        {{"api_token", "S", "aberta"}, cli::kUsage, "vem só da entrada padrão"},
    };
    // The row count and the largest CAMPOFLOAT together change if any case adds a row or moves
    // that float, so one compare before and after covers all cases.
    const std::string count = "SELECT COUNT(*) || '|' || COALESCE(MAX(CAMPOFLOAT), 0) FROM PARADIV";
    const std::string before = Scalar(count);
    for (const auto& c : cases) {
        std::vector<std::string> args{"param", "set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.args[2] << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("aberta"), std::string::npos) << r.err;  // a secret is never echoed
    }
    EXPECT_EQ(Scalar(count), before);
    // A comma decimal is accepted and printed back with a point: 2,5 becomes 2.5.
    EXPECT_EQ(Run({"param", "set", "F_X", "F", "2,5"}).status, cli::kOk);
    EXPECT_EQ(Run({"param", "get", "F_X"}).out, "F_X\tF\t2.5\n");
}

// Names wider than their column, or with a character the database cannot hold: the refusal of
// an unknown name, and no statement.
TEST_F(CliRecords, NamesNoColumnCanHoldAreRefusedWithoutAStatement) {
    // The shared connection's StatementCount is read before and after each run. Equal counts mean
    // the refusal came before any statement on it.
    db::Connection& shared = TConexao::getInstancia().GetConnection();
    const std::string wide(1000, 'A');
    // Each case must end in kFailed with the exact message: user names 1000 characters wide or
    // with high bytes appended, branch codes of 13 characters (or of 4 for fiscal-alert) and a
    // 300-character machine code.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"user", wide}, "Usuário inválido.\n"},
        {{"user", "OPERADOR\xe7\x94\xa8"}, "Usuário inválido.\n"},
        {{"rights", "--user", wide}, "Usuário inválido.\n"},
        {{"param", "get", "--branch", "0123456789012", "DATA_NT_2020.006_1.0"}, "Código de filial inválido.\n"},
        {{"fiscal-files", "--branch", "0123456789012"}, "Código de filial inválido.\n"},
        {{"offline", "status", "--machine", std::string(300, 'M')}, "Código de máquina inválido.\n"},
        {{"idle", "--user", "OPERADOR\xe7\x94\xa8"}, "Usuário inválido.\n"},
        {{"analytics", "--branch", "0\xe7\x94\xa8", "--caption", "Consulta", "--print"},
         "Código de filial inválido.\n"},
        {{"fiscal-alert", "--branch", "01", "--user", "OPERADOR\xe7\x94\xa8"}, "Usuário inválido.\n"},
        {{"fiscal-alert", "--branch", "0123", "--user", "OPERADOR"}, "Código de filial inválido.\n"},
    };
    for (const auto& c : cases) {
        const auto statements = shared.StatementCount();
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, cli::kFailed) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(shared.StatementCount(), statements) << c.args[0];
    }
    // A parameter identifier no row can hold is a parameter that does not exist.
    for (const std::string& id : {std::string(60, 'P'), std::string("PARAM\xe7\x94\xa8")}) {
        // An id too long, or with high bytes appended, acts as a missing id. The plain get prints
        // the id with empty fields, the branched get prints nothing, and no statement is counted.
        const auto statements = shared.StatementCount();
        EXPECT_EQ(Run({"param", "get", id}).out, id + "\t\t\n");
        const auto r = Run({"param", "get", "--branch", "01", id});
        EXPECT_EQ(r.status, cli::kOk) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(shared.StatementCount(), statements);
    }
    // Blanks, a tab or a CR around a typed name are no part of it.
    const auto r = Run({"user", "operador\t\r"});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out.rfind("Usuario\tOPERADOR\n", 0), 0u) << r.out;
}

}  // namespace
