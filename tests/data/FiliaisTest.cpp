/*
 * Tests branch loading through the TFilialBO business object and the TFiliaisDao DAO against a
 * shared demo database holding branches 01 to 03. Each branch comes with its city and state
 * records attached, a missing lookup gives no object, and columns absent from the schema fall back
 * to default values. Tests use Exec to change the schema or the rows before loading, and the last
 * test checks that engine errors are wrapped in Portuguese messages.
 */
#include "data/FilialBO.h"
#include "data/UFiliais.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

class Filiais : public testsupport::SharedDatabaseTest {};

TEST_F(Filiais, DemoBranchesInCodeOrderWithCityAndState) {
    // An empty condition and an empty order list every branch in code order.
    auto list = TFilialBO::getInstancia().ListBranchRecords("", "");
    // The result can be empty, and a query that matches no row gives nothing at all rather than an
    // empty list, as the '99' check below shows.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 3u);
    const char* codes[] = {"01", "02", "03"};
    const char* cities[] = {"São José", "Florianópolis", "Palhoça"};
    for (std::size_t i = 0; i < 3; ++i) {
        const TFiliais& b = (*list)[i];
        EXPECT_EQ(b.Codempresa, codes[i]);
        ASSERT_TRUE(b.Cidade);
        EXPECT_EQ(b.Cidade->Cidade, cities[i]);
        ASSERT_TRUE(b.UF);
        EXPECT_EQ(b.UF->Estado, "SC");
        EXPECT_DOUBLE_EQ(b.UF->AliqIcm, 17);
        EXPECT_EQ(b.Caracteristica_Tributaria, 99);  // the column is absent here
        EXPECT_EQ(b.GeraRetencaoISS, 0);
        EXPECT_EQ(b.Cidade->AliqIRRFProd, 0);        // older CIDADES layout
    }
    // City values differ per branch; here branch 02's city has an IRRF rate of 1.5.
    EXPECT_DOUBLE_EQ((*list)[1].Cidade->AliqIRRF, 1.5);
    EXPECT_EQ((*list)[0].Abertoinicio, db::DateTime::Date(2024, 1, 1));
    EXPECT_EQ((*list)[0].Cgc, "12.345.678/0001-95");

    // Order and condition are spliced as given.
    auto desc = TFilialBO::getInstancia().ListBranchRecords("CODEMPRESA <> '02'", "CODEMPRESA DESC");
    ASSERT_TRUE(desc);
    ASSERT_EQ(desc->Count(), 2u);
    EXPECT_EQ((*desc)[0].Codempresa, "03");
    EXPECT_EQ((*desc)[0].Cidade->Cidade, "Palhoça");
    // A condition that matches no row gives an empty result.
    EXPECT_FALSE(TFilialBO::getInstancia().ListBranchRecords("CODEMPRESA = '99'", ""));
}

TEST_F(Filiais, MissingCityOrStateIsNoneAndNewerColumnsLoad) {
    // The new city and state codes match no city or state row, so branch 02 loses both lookups.
    Exec("UPDATE FILIAIS SET CODCIDADE = '999999', ESTADO = 'XX' WHERE CODEMPRESA = '02'");
    // Adding the newer columns shows that the DAO reads them when they are present, instead of
    // using the defaults seen in the first test.
    Exec("ALTER TABLE FILIAIS ADD CARACTERISTICA_TRIBUTARIA INTEIRO, ADD USUARIO_SMART_TEF VARCHAR20, "
         "ADD ENVXML_DATA_ULT_DISPARO DATA");
    Exec("ALTER TABLE CIDADES ADD ALIQIRRFPROD NUMERICO");
    Exec("UPDATE FILIAIS SET CARACTERISTICA_TRIBUTARIA = 3, USUARIO_SMART_TEF = 'tef', "
         "ENVXML_DATA_ULT_DISPARO = '2024-05-06 07:08:09' WHERE CODEMPRESA = '01'");
    Exec("UPDATE CIDADES SET ALIQIRRFPROD = 1.2 WHERE CODCIDADE = '000001'");

    TFiliaisDao dao(Shared());
    auto b2 = dao.LoadBranch("02");
    ASSERT_TRUE(b2);
    EXPECT_FALSE(b2->Cidade);
    EXPECT_FALSE(b2->UF);
    EXPECT_EQ(b2->Codcidade, "999999");
    EXPECT_EQ(b2->Caracteristica_Tributaria, 0);  // the column exists and holds null

    auto b1 = dao.LoadBranch("01");
    ASSERT_TRUE(b1);
    EXPECT_EQ(b1->Caracteristica_Tributaria, 3);
    EXPECT_EQ(b1->UsuarioSmartTEF, "tef");
    // The timestamp is read with its time of day and zero milliseconds.
    EXPECT_EQ(b1->EnvXML_Data_Ult_Disparo, (db::DateTime{2024, 5, 6, 7, 8, 9, 0}));
    EXPECT_DOUBLE_EQ(b1->Cidade->AliqIRRFProd, 1.2);

    // The list gives the same answers as single loads.
    auto list = dao.ListBranches("", "");
    ASSERT_TRUE(list);
    // Branch 02 is second in code order, so index 1 must show the same missing city and state as
    // LoadBranch.
    EXPECT_FALSE((*list)[1].Cidade);
    EXPECT_FALSE((*list)[1].UF);
    EXPECT_EQ((*list)[0].Caracteristica_Tributaria, 3);
    EXPECT_EQ((*list)[2].Cidade->Cidade, "Palhoça");

    EXPECT_EQ(dao.GetBranchCnpj("03"), "12.345.678/0003-57");
    // An unknown code gives an empty CNPJ, not an exception.
    EXPECT_EQ(dao.GetBranchCnpj("99"), "");
    EXPECT_FALSE(dao.LoadBranch("99"));
}

TEST_F(Filiais, ListReadsCitiesAndStatesOnceNotPerBranch) {
    // Adds branches 04 to 60, spread over the three demo cities by 1 + i % 3, so any per-branch
    // lookups would show up in the statement count.
    for (int i = 4; i <= 60; ++i) {
        // Codes below 10 get a leading zero, so they sort as text after 03.
        const std::string code = (i < 10 ? "0" : "") + std::to_string(i);
        Exec("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CODCIDADE, ESTADO) VALUES ('" + code + "', 'Loja " + code +
             "', '00000" + std::to_string(1 + i % 3) + "', 'SC')");
    }
    TFiliaisDao dao(Shared());
    // The connection's statement counter measures how many statements the list sends.
    const auto before = Shared().StatementCount();
    auto list = dao.ListBranches("", "");
    const auto sent = Shared().StatementCount() - before;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 60u);
    // At most three statements for 60 branches means cities and states are fetched together, not
    // once per branch.
    EXPECT_LE(sent, 3u);
    EXPECT_EQ((*list)[59].Cidade->Cidade, "São José");  // 60 % 3 == 0 -> 000001
}

TEST_F(Filiais, BusinessObjectWrapsEngineErrors) {
    // Dropping CGC makes the branch query fail inside the engine.
    Exec("ALTER TABLE FILIAIS DROP CGC");
    auto& bo = TFilialBO::getInstancia();
    const std::string one = MessageOf([&] { bo.FindBranch("01"); });
    // The message starts with the wrapper's Portuguese text and a carriage return, and the engine
    // text naming the missing column follows.
    EXPECT_EQ(one.rfind("Falha ao buscar dados da Filial \"01\".\r", 0), 0u) << one;
    EXPECT_NE(one.find("CGC"), std::string::npos) << one;
    // A bad condition spliced into the list query is reported the same way, with the unknown
    // column name in the text.
    const std::string list = MessageOf([&] { bo.ListBranchRecords("NAOEXISTE = 1", ""); });
    EXPECT_EQ(list.rfind("Falha ao buscar lista de filiais.\r", 0), 0u) << list;
    EXPECT_NE(list.find("NAOEXISTE"), std::string::npos) << list;
}

}  // namespace
