/*
 * Checks user loading, session state and the access-level list against a shared database. The
 * fixture resets the session singleton before and after each test, so no logged user, branch or
 * level list carries over between tests. Tests alter CADUSUA and FILIAIS columns to see that
 * absent optional columns fall back to defaults and that a missing required column becomes a
 * chained message. They also check that session getters raise until their setters succeed.
 */
#include "login/UCadusuaDao.h"
#include "login/USessao.h"
#include "login/UsuarioBO.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

class Usuarios : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        TSessao::ResetForTests();
    }
    void TearDown() override {
        TSessao::ResetForTests();
        SharedDatabaseTest::TearDown();
    }
};

TEST_F(Usuarios, LoadsTheRowWithDefaultsForAbsentColumns) {
    // The query text is compared exactly, inner spaces included.
    EXPECT_EQ(TCadusuaDao::getSQL(), "SELECT * FROM CADUSUA      WHERE USUARIO = :USUARIO ");
    auto u = TUsuarioBO::getInstancia().buscarUsuario("OPERADOR");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Usuario, "OPERADOR");
    EXPECT_EQ(u->Nome, "José Conceição");
    EXPECT_EQ(u->Codempresa, "01");
    EXPECT_DOUBLE_EQ(u->Percdescmax, 5);
    EXPECT_EQ(u->Tempoocioso, 10);
    EXPECT_EQ(u->Senha, "032032032032052051050049");
    EXPECT_EQ(u->ImprimeRelOutrasFiliais, 1);
    EXPECT_TRUE(u->InformaTaxaJurosPrevenda);
    EXPECT_TRUE(u->ConsultaPedidosFaturados);
    EXPECT_TRUE(u->ConsultaPedidosNaoFaturados);
    EXPECT_FALSE(u->ExibeStatusBackupNow);
    // An unknown user gives an empty result rather than an exception.
    EXPECT_FALSE(TUsuarioBO::get().buscarUsuario("NINGUEM"));

    // The added columns start as NULL. Only three are then set, which leaves
    // IMPRIMERELOUTRASFILIAIS present but null.
    Exec("ALTER TABLE CADUSUA ADD EXIBE_STATUS_BACKUPNOW INTEIRO, ADD IMPRIMERELOUTRASFILIAIS INTEIRO, "
         "ADD CONSULTAPEDIDOSFATURADOS INTEIRO, ADD PERCMAXDESCCHECKOUT NUMERICO");
    Exec("UPDATE CADUSUA SET EXIBE_STATUS_BACKUPNOW = 1, CONSULTAPEDIDOSFATURADOS = 2, PERCMAXDESCCHECKOUT = 7.5");
    u = TUsuarioBO::getInstancia().buscarUsuario("OPERADOR");
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->ExibeStatusBackupNow);
    EXPECT_EQ(u->ImprimeRelOutrasFiliais, 0);      // present and null
    EXPECT_FALSE(u->ConsultaPedidosFaturados);     // true only for 1
    EXPECT_TRUE(u->ConsultaPedidosNaoFaturados);   // still absent
    EXPECT_DOUBLE_EQ(u->PercMaxDescCheckout, 7.5);
}

TEST_F(Usuarios, MissingRequiredColumnIsWrappedWithTheQuerysText) {
    // VERSION is required, so its absence raises. Each layer that catches the error puts its own
    // line in front, joined by a carriage return.
    Exec("ALTER TABLE CADUSUA DROP VERSION");
    EXPECT_EQ(MessageOf([] { TUsuarioBO::getInstancia().buscarUsuario("MESTRE"); }),
              "Falha ao buscar dados do usuário \"MESTRE\".\rCampo VERSION não encontrado.");
    auto& s = TSessao::getInstancia();
    EXPECT_EQ(MessageOf([&] { s.setUsuarioLogado("MESTRE"); }),
              "Falha ao definir usuário logado.\rFalha ao buscar dados do usuário \"MESTRE\".\r"
              "Campo VERSION não encontrado.");
}

TEST_F(Usuarios, SessionGettersBeforeAndAfterALogin) {
    auto& s = TSessao::getInstancia();
    // Before any setter, the branch and user getters raise and both collections are null.
    EXPECT_EQ(MessageOf([&] { s.getFilialLogada(); }), "Filial Logada não definida.");
    EXPECT_EQ(MessageOf([&] { s.getUsuarioLogado(); }), "Usuário logado não definido.");
    EXPECT_FALSE(s.getFiliais());
    EXPECT_FALSE(s.getNiveisAcesso());

    s.setFilialLogada("01");
    s.setFiliais();
    s.setEmpresa("Comercial Boa Vista Ltda");
    s.setData(db::DateTime::Date(2024, 3, 15));
    // Setting an unknown user leaves the logged user undefined, as the later getter shows.
    s.setUsuarioLogado("NINGUEM");
    // setSistema("INT") is expected to leave getSistema empty, while setVersao keeps its text.
    s.setSistema("INT");
    s.setVersao("v.29.05vi0");
    EXPECT_EQ(s.getFilialLogada().Nomeempresa, "Loja Centro - São José");
    ASSERT_TRUE(s.getFiliais());
    EXPECT_EQ(s.getFiliais()->Count(), 3u);
    EXPECT_EQ(MessageOf([&] { s.getUsuarioLogado(); }), "Usuário logado não definido.");
    EXPECT_EQ(s.getSistema(), "");
    EXPECT_EQ(s.getVersao(), "v.29.05vi0");
    EXPECT_FALSE(s.getNomeMaquina().empty());

    s.setUsuarioLogado("OPERADOR");
    EXPECT_EQ(s.getUsuarioLogado().Nome, "José Conceição");

    // The server's clock, not this machine's: both come from the same engine here.
    const db::DateTime server = s.getDataHoraServidor();
    // Only the first ten characters are compared, so the time part of the server's clock does not
    // matter.
    EXPECT_EQ(server.ToString().substr(0, 10), Scalar("SELECT CAST('TODAY' AS DATE) FROM RDB$DATABASE").substr(0, 10));

    // An unknown branch code leaves the logged branch undefined again.
    s.setFilialLogada("99");
    EXPECT_EQ(MessageOf([&] { s.getFilialLogada(); }), "Filial Logada não definida.");
    // Dropping LANCFIM makes loading a branch fail. The message chains the setter's line, the
    // lookup's line and the column's line.
    Exec("ALTER TABLE FILIAIS DROP LANCFIM");
    const std::string failed = MessageOf([&] { s.setFilialLogada("01"); });
    EXPECT_EQ(failed, "Falha ao definir a filial logada.\rFalha ao buscar dados da Filial \"01\".\r"
                      "Campo LANCFIM não encontrado.");
    // Only the first two lines are checked for the collection; the rest comes from the query
    // error.
    EXPECT_EQ(MessageOf([&] { s.setFiliais(); }).rfind("Falha ao definir a coleção de filial.\r"
                                                       "Falha ao buscar lista de filiais.\r", 0),
              0u);
}

TEST(NivelAcesso, OnlyUnaccentedLettersChangeCase) {
    TSessao::ResetForTests();
    auto& s = TSessao::getInstancia();
    // Levels are keyed by form name. "CONSULTA" below matches "Consulta", moves it to the end and
    // sets level 0 from the out-of-range "9".
    s.setNivelAcesso("3", "Consulta");
    s.setNivelAcesso("2", "Outro");
    s.setNivelAcesso("9", "CONSULTA");
    // "Configuração" and "CONFIGURAÇÃO" differ in the accented letters, so they stay two entries.
    // "configuraÇÃo" has the same accented capitals as the second, so it matches that one and sets
    // it to 2.
    s.setNivelAcesso("1", "Configuração");
    s.setNivelAcesso("x", "CONFIGURAÇÃO");
    s.setNivelAcesso("2", "configuraÇÃo");
    const TColNivelAcesso* n = s.getNiveisAcesso();
    ASSERT_TRUE(n);
    ASSERT_EQ(n->Count(), 4u);
    // Found entries move to the end and keep their first spelling.
    EXPECT_EQ((*n)[0].Form, "Outro");
    EXPECT_EQ((*n)[1].Form, "Consulta");
    EXPECT_EQ((*n)[1].Nivel, 0);
    EXPECT_EQ((*n)[2].Form, "Configuração");
    EXPECT_EQ((*n)[2].Nivel, 1);
    EXPECT_EQ((*n)[3].Form, "CONFIGURAÇÃO");  // "configuraÇÃo" found it
    EXPECT_EQ((*n)[3].Nivel, 2);
    s.limparNiveisAcesso();
    EXPECT_FALSE(s.getNiveisAcesso());
    TSessao::ResetForTests();

    struct Case { const char* text; int level; };
    // Only the exact texts "1" to "3" give a level; "0", "4", "-1", empty, "3a" and "S" all give
    // 0.
    for (const Case c : {Case{"1", 1}, {"2", 2}, {"3", 3}, {"0", 0}, {"4", 0}, {"-1", 0}, {"", 0}, {"3a", 0}, {"S", 0}})
        EXPECT_EQ(NivelFromText(c.text), c.level) << c.text;
}

}  // namespace
