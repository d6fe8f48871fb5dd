// The movement log on a real shop database, written as the session's user.
#include "movlog/LogBO.h"
#include "movlog/MovlogDao.h"
#include "login/USessao.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

// Each test starts and ends with a reset session singleton, so the logged-in user "OPERADOR" and
// system "INT" set here never leak into other tests.
class Movlog : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        TSessao::ResetForTests();
        TSessao::getInstancia().setUsuarioLogado("OPERADOR");
        TSessao::getInstancia().setSistema("INT");
    }
    void TearDown() override {
        TSessao::ResetForTests();
        SharedDatabaseTest::TearDown();
    }
};

TEST_F(Movlog, RegisterCutsTextsByCharactersAndFillsTheSession) {
    std::string note;
    for (int i = 0; i < 100; ++i) note += "çaé";  // 300 characters, 500 bytes
    const db::DateTime before = TSessao::getInstancia().getDataHoraServidor();
    // The table name is given in lower case and read back upper case. The 60-character key is cut
    // to 50. Code 15 has no action text.
    ASSERT_TRUE(TLogBO::getInstancia().RegisterMovement("nt2019001", std::string(60, 'k'), note, 15));

    auto m = TMovlogDao(Shared()).Load("Nometab = 'NT2019001'");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Nometab, "NT2019001");
    EXPECT_EQ(m->Chave, std::string(50, 'k'));
    EXPECT_EQ(m->Acao, "");
    EXPECT_EQ(m->Usuario, "OPERADOR");
    EXPECT_EQ(m->Sistema, "");  // the session reads "INT" back as the empty code
    // Each "çaé" is 3 characters and 5 UTF-8 bytes. So 415 + 2 = 417 bytes is 83 × 3 + 1 = 250
    // characters, which shows the cut counts characters, not bytes.
    EXPECT_EQ(m->Observacao, note.substr(0, 83 * 5 + 2));  // 83 "çaé" and one "ç"
    EXPECT_EQ(m->Hora.size(), 8u);
    // The stored date drops its fraction, so the lower bound drops it too; otherwise a row written
    // in the same second as `before` would compare below it.
    EXPECT_EQ(m->Data.fraction, 0);
    db::DateTime from = before;
    from.fraction = 0;
    EXPECT_GE(m->Data, from);
    EXPECT_LE(m->Data, TSessao::getInstancia().getDataHoraServidor());
}

TEST_F(Movlog, ActionCodesGiveTheirTexts) {
    // Codes outside the known range, such as 15 and -1, give an empty action text.
    const std::pair<int, const char*> cases[] = {{0, "Inclusão"}, {9, "Liberação"}, {14, "Conferência Cega"},
                                                 {15, ""}, {-1, ""}};
    for (const auto& [code, text] : cases) {
        // Each code gets its own table name ("T0" for -1, "T1" for 0, "T10" for 9), so every
        // lookup finds only its own row.
        ASSERT_TRUE(TLogBO::getInstancia().RegisterMovement("T" + std::to_string(code + 1), "X", "", code));
        auto m = TMovlogDao(Shared()).Load("Nometab = 'T" + std::to_string(code + 1) + "'");
        ASSERT_TRUE(m) << code;
        EXPECT_EQ(m->Acao, text) << code;
    }
}

TEST_F(Movlog, ExistsStopsAtTheFirstRowAndAnEmptyConditionSendsNothing) {
    auto& log = TLogBO::getInstancia();
    // The statement counter shows whether the empty condition reached the database at all.
    const auto before = Shared().StatementCount();
    EXPECT_FALSE(log.MovementExists(""));
    EXPECT_EQ(Shared().StatementCount(), before);

    EXPECT_FALSE(log.MovementExists("Nometab = 'NT2019001'"));
    // Two matching rows still give a plain true.
    log.RegisterMovement("NT2019001", "X", "a", 0);
    log.RegisterMovement("NT2019001", "X", "b", 0);
    EXPECT_TRUE(log.MovementExists("Nometab = 'NT2019001'"));
    // The incomplete condition makes the query fail, and the message must begin with this prefix
    // and "\r". rfind(..., 0) == 0 is a starts-with test.
    EXPECT_EQ(MessageOf([&] { log.MovementExists("Nometab = "); }).rfind("Falha ao verificar existência de Log.\r", 0),
              0u);
}

TEST_F(Movlog, FailuresAreWrappedTwice) {
    // With the table gone the insert fails. The DAO's insert message is wrapped in the business
    // object's message, followed by the reason.
    Exec("DROP TABLE MOVLOG");
    EXPECT_EQ(MessageOf([] { TLogBO::getInstancia().RegisterMovement("X", "X", "", 0); })
                  .rfind("Falha ao registrar Log da movimentação.\rOcorreu um erro ao tentar inserir os dados da "
                         "TMovlogDao.\rMotivo: ",
                         0),
              0u);
}

}  // namespace
