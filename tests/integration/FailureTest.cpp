// A statement failing in the middle of an operation: no transaction stays open and nothing of
// the unfinished work is written.
#include "CaptureFixture.h"
#include "db/DbError.h"
#include "integration/ConfiguracaoSettings.h"
#include "integration/StructureUpgrade.h"

namespace {

class FailureTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        Outcome quiet;
        StructureUpgrade(toolkit, c, command, quiet).UpdateStructures();
        ASSERT_FALSE(quiet.Failed());
        Exec("CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'");
    }
    // Any later update of `table` fails inside the engine.
    void FailUpdatesOf(const std::string& table, const std::string& when = "") {
        Exec("CREATE TRIGGER " + table + "_FALHA FOR " + table + " BEFORE UPDATE AS BEGIN " +
             (when.empty() ? "" : "IF (" + when + ") THEN ") + "EXCEPTION E_FALHA_TESTE; END");
    }
};

TEST_F(FailureTest, SettingsSaveLeavesEverythingAsItWas) {
    Exec("INSERT INTO PARAWEB (INTERVALOTMPSINC, CODEMPRESALOCAL) VALUES ('00:30', '02')");
    Exec("INSERT INTO PARAOFFLINE (WSDLSERV) VALUES ('http://antes')");
    Exec("INSERT INTO IGFMAQUINA (MAQUINA, INTERVALO, MAQUINAECF) VALUES ('02', '00:30', '0000')");
    const std::string before = Scalar("SELECT INTERVALOTMPSINC || CODEMPRESALOCAL FROM PARAWEB") +
                               Scalar("SELECT LIST(MAQUINA || INTERVALO) FROM IGFMAQUINA");
    // PARAWEB and IGFMAQUINA are written before PARAOFFLINE refuses its update.
    FailUpdatesOf("PARAOFFLINE");

    ConfiguracaoSettings s;
    s.intervalo = "01:00";
    s.codFilial = "01";
    s.wsdl = "http://depois";
    try {
        ConfiguracaoRules::SaveSettings(c, toolkit, s, false, {}, {}, outcome);
        FAIL() << "the save must fail";
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar parametros. Motivo : ", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("E_FALHA_TESTE"), std::string::npos) << e.what();
        EXPECT_NE(e.GdsCode(), 0);  // the engine's codes survive the wrapping
    }
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Scalar("SELECT INTERVALOTMPSINC || CODEMPRESALOCAL FROM PARAWEB") +
                  Scalar("SELECT LIST(MAQUINA || INTERVALO) FROM IGFMAQUINA"),
              before);
    EXPECT_EQ(Scalar("SELECT WSDLSERV FROM PARAOFFLINE"), "http://antes");
}

TEST_F(FailureTest, TableSelectionStopsAtTheFailingFlagWithTheTablesBeforeItDone) {
    auto tables = TableSelection::LoadTables(c);
    auto features = TableSelection::LoadFeatures(c);
    ASSERT_GE(features.size(), 3u);
    for (auto& t : tables) t.ticked = t.name == "ESTADOS";
    for (auto& f : features) f.ticked = true;
    const int failing = features[1].id;
    FailUpdatesOf("FUNCIONALIDADEOFFLINE", "NEW.IDENTIFICADOR = " + std::to_string(failing));

    EXPECT_THROW(TableSelection::ApplyTableSelection(toolkit, c, command, tables, features, outcome),
                 db::DbError);
    EXPECT_FALSE(c.InTransaction());
    // Each table's triggers and each flag are committed on their own: what came before the
    // failing flag stays, the failing flag and the ones after it are as they were.
    EXPECT_EQ(CaptureTriggers("ESTADOS"), "_INC_ALT_EXC");
    EXPECT_EQ(Scalar("SELECT INTEGRA FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = " + std::to_string(features[0].id)), "S");
    EXPECT_EQ(Scalar("SELECT INTEGRA FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = " + std::to_string(failing)), "N");
    EXPECT_EQ(Scalar("SELECT INTEGRA FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = " + std::to_string(features[2].id)), "N");
}

}  // namespace
