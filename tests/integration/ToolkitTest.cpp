/*
 * Integration tests of the schema and data routines of TRotinasComunsConfiguracao, run through the
 * CaptureFixture. The routines cover column, key and generator upgrades, data fixes that write no
 * log, the capture log structures, the serial check trigger rewrite and the feature catalogue
 * seed. Each test calls the toolkit and then reads the catalogue or the data back with Scalar,
 * Count and ObjectExists. Failing calls are checked through MessageOf against the expected message
 * text, and then by asserting that no transaction is left open. One test runs a set of routines
 * twice and compares Structure snapshots to show that the second run changes nothing.
 */
#include "CaptureFixture.h"
#include "integration/FeatureCatalogue.h"
#include "tests/support/MessageOf.h"

namespace {

using ToolkitTest = CaptureFixture;
using K = TRotinasComunsConfiguracao;

using testsupport::MessageOf;

// fbAtualizaEstruturaCampo takes table, column, domain, nullability and default. The first call on
// B only changes its domain, so B keeps the NOT NULL it was created with. The second call finds
// the domain already equal and applies the empty nullability, which drops NOT NULL.
TEST_F(ToolkitTest, ColumnsDomainsNullabilityAndDefaults) {
    Exec("CREATE TABLE T1 (A INTEGER NOT NULL, B VARCHAR(10) NOT NULL, C VARCHAR(10))");
    Exec("INSERT INTO T1 VALUES (1, 'x', NULL)");

    // A column whose domain differs gets the new domain; its nullability stays.
    toolkit.fbAtualizaEstruturaCampo(c, command, "T1", "B", "VARCHAR30", "", "");
    EXPECT_EQ(toolkit.FieldDomain("T1", "B", "VARCHAR30"), "VARCHAR30");
    EXPECT_TRUE(toolkit.ObjectExists(c, "B", K::kNotNull, "T1"));

    // Same domain: nullability follows the wanted one.
    toolkit.fbAtualizaEstruturaCampo(c, command, "T1", "B", "VARCHAR30", "", "");
    EXPECT_FALSE(toolkit.ObjectExists(c, "B", K::kNotNull, "T1"));

    // A blank default declares no DEFAULT clause but fills the nulls, also of an existing column.
    toolkit.fbAtualizaEstruturaCampo(c, command, "T1", "C", "VARCHAR10", "", " ");
    // The brackets make the single space visible, since an empty or trimmed value would look
    // different.
    EXPECT_EQ(Scalar("SELECT '[' || C || ']' FROM T1"), "[ ]");
    // D is a new column: it is added as NOT NULL and the existing row is filled with 0000.
    toolkit.fbAtualizaEstruturaCampo(c, command, "T1", "D", "VARCHAR4", "NOT NULL", "0000");
    EXPECT_EQ(Scalar("SELECT D FROM T1"), "0000");
    Exec("INSERT INTO T1 (A, B) VALUES (2, 'y')");
    EXPECT_EQ(Scalar("SELECT D FROM T1 WHERE A = 2"), "0000");  // declared default
    // Row 2 leaves C out, and the blank default declared no DEFAULT clause, so C stays null here;
    // COALESCE shows that null as nulo.
    EXPECT_EQ(Scalar("SELECT COALESCE(C, 'nulo') FROM T1 WHERE A = 2"), "nulo");

    // A new table is created with its first column.
    toolkit.fbAtualizaEstruturaCampo(c, command, "T_NOVA", "X", "INTEIRO", "NOT NULL", "");
    EXPECT_TRUE(toolkit.ObjectExists(c, "T_NOVA", K::kTable, ""));

    // An unknown domain is refused with a message naming it. A table name that carries a second
    // statement is rejected by a message starting with Nome de tabela inválido.
    EXPECT_EQ(MessageOf([&] { toolkit.fbAtualizaEstruturaCampo(c, command, "T1", "E", "NAOEXISTE", "", ""); }),
              "fbAtualizaEstruturaCampo - Exceção: Dominio não existe NAOEXISTE");
    EXPECT_EQ(MessageOf([&] { toolkit.fbAtualizaEstruturaCampo(c, command, "T1; DROP TABLE T1", "E", "INTEIRO", "", ""); })
                  .rfind("Nome de tabela inválido", 0), 0u);
    // Neither of the two failing calls leaves a transaction open.
    EXPECT_FALSE(c.InTransaction());
}

// fbAtualizaEstruturaConstraint takes a column list, the constraint name and PK as the kind.
// SamePrimaryKey matches the stored key against a comma list whatever its spacing: the key is
// built from "A, B" and then checked as "A,B".
TEST_F(ToolkitTest, KeysAndGenerators) {
    Exec("CREATE TABLE T2 (A INTEGER, B INTEGER, C INTEGER)");
    toolkit.fbAtualizaEstruturaConstraint(c, command, "T2", "A, B", "PK_T2", "PK", "", "");
    EXPECT_TRUE(toolkit.SamePrimaryKey("PK_T2", "A,B"));
    EXPECT_TRUE(toolkit.ObjectExists(c, "A", K::kNotNull, "T2"));  // made NOT NULL first
    // The same columns with other spacing are not rebuilt.
    const std::string formats = Scalar("SELECT COUNT(*) FROM RDB$FORMATS");
    // The RDB$FORMATS row count is compared before and after this call. An equal count shows that
    // the lower-case, respaced list was taken as the same key, so no table format changed.
    toolkit.fbAtualizaEstruturaConstraint(c, command, "T2", "a ,b", "PK_T2", "PK", "", "");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$FORMATS"), formats);
    // Other columns: dropped and built again.
    toolkit.fbAtualizaEstruturaConstraint(c, command, "T2", "A,B,C", "PK_T2", "PK", "", "");
    EXPECT_TRUE(toolkit.SamePrimaryKey("PK_T2", "A, B, C"));
    EXPECT_TRUE(toolkit.ObjectExists(c, "C", K::kNotNull, "T2"));

    // fbAtualizaGenerator sets the value only when it creates the generator. Because of that the
    // later call with 900 leaves 500 in place.
    toolkit.fbAtualizaGenerator(c, command, "G_TESTE", 500);
    EXPECT_EQ(Scalar("SELECT GEN_ID(G_TESTE, 0) FROM RDB$DATABASE"), "500");
    toolkit.fbAtualizaGenerator(c, command, "G_TESTE", 900);  // an existing generator keeps its value
    EXPECT_EQ(Scalar("SELECT GEN_ID(G_TESTE, 0) FROM RDB$DATABASE"), "500");
    toolkit.SetGeneratorValue(c, command, "G_TESTE", 3'000'000'000LL);  // generators are 64-bit
    // 3'000'000'000 is above 2^31 − 1 = 2'147'483'647, so the value only comes back whole from a
    // query read at 64 bits.
    db::Query wide(c);
    wide.SetDialect(3);  // dialect 1 reads a generator as 32 bits
    wide.SetSql("SELECT GEN_ID(G_TESTE, 0) FROM RDB$DATABASE");
    wide.Open();
    EXPECT_EQ(wide.FieldAt(0).AsInteger(), 3'000'000'000LL);
}

TEST_F(ToolkitTest, DataFixesAreNotLoggedAndLeaveEveryTriggerActive) {
    Capture({"ESTADOS"});
    Exec("CREATE TRIGGER ESTADOS_BU FOR ESTADOS INACTIVE BEFORE UPDATE AS BEGIN NEW.MVA = 99; END");
    Exec("DELETE FROM MVINTEGGERAL");
    toolkit.fbAtualizaDados(c, command, "ESTADOS", "A", "NOMEESTADO = \"Sem nome\"", "ESTADO = \"SC\"");
    toolkit.fbAtualizaDados(c, command, "ESTADOS", "I", "ESTADO, NOMEESTADO", "\"AC\", \"Acre\"");
    toolkit.fbAtualizaDados(c, command, "ESTADOS", "E", "", "ESTADO = \"AC\"");
    EXPECT_EQ(Count("MVINTEGGERAL"), 0);
    EXPECT_EQ(Scalar("SELECT NOMEESTADO FROM ESTADOS WHERE ESTADO = 'SC'"), "Sem nome");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'ESTADOS' AND "
                     "RDB$TRIGGER_INACTIVE = 1"), "0");
    // INTEGGERAL in PARATLM reads 0 after the successful fixes, and again after the failing one
    // below.
    EXPECT_EQ(Scalar("SELECT INTEGGERAL FROM PARATLM"), "0");
    // A failing fix reports, leaves capture on and the triggers active.
    EXPECT_EQ(MessageOf([&] { toolkit.fbAtualizaDados(c, command, "ESTADOS", "A", "NADA = 1", ""); })
                  .rfind("fbAtualizaDados TAB:ESTADOSExceção: ", 0), 0u);
    EXPECT_EQ(Scalar("SELECT INTEGGERAL FROM PARATLM"), "0");
    EXPECT_EQ(CaptureTriggers("ESTADOS"), "_INC_ALT_EXC");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'ESTADOS' AND "
                     "RDB$TRIGGER_INACTIVE = 1"), "0");
}

// The log table is first created holding only DATASINC. CreateCaptureStructures must then add the
// remaining columns, the primary key, the TABELA domain of TABINTE and the G_ORDEMINTEG generator.
TEST_F(ToolkitTest, CaptureStructuresAndSerialCheckRewrite) {
    // The upgrade list may have created the log with one column: it is completed.
    toolkit.fbAtualizaEstruturaCampo(c, command, "MVINTEGGERAL", "DATASINC", "DATA", "", "");
    toolkit.CreateCaptureStructures(c, command);
    for (const char* col : {"ORDEM", "ACAO", "TABELA", "CHAVE0", "CHAVE9", "DATASINC", "DATAENVIO"})
        EXPECT_TRUE(toolkit.ObjectExists(c, col, K::kColumn, "MVINTEGGERAL")) << col;
    EXPECT_TRUE(toolkit.ObjectExists(c, "PK_MVINTEGGERAL", K::kConstraint, "MVINTEGGERAL"));
    EXPECT_EQ(toolkit.FieldDomain("TABINTE", "TABELA", "VARCHAR30"), "VARCHAR30");
    EXPECT_TRUE(toolkit.ObjectExists(c, "G_ORDEMINTEG", K::kGenerator, ""));

    // MVGERAL_BU_CONTSER is dropped and INTEGOFFLINE is present before the rewrite. The update
    // trigger is then not recreated. The insert trigger's source skips the series check for rows
    // whose INTEGOFFLINE is S, and a null INTEGOFFLINE counts as N.
    Exec("DROP TRIGGER MVGERAL_BU_CONTSER");
    toolkit.fbAtualizaEstruturaCampo(c, command, "MVGERAL", "INTEGOFFLINE", "VARCHAR1", "", "");
    toolkit.RewriteSerialCheckTriggers(c, command);
    EXPECT_FALSE(toolkit.ObjectExists(c, "MVGERAL_BU_CONTSER", K::kTrigger, "MVGERAL"));
    const std::string bi = Scalar("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'MVGERAL_BI_CONTSER'");
    EXPECT_NE(bi.find("COALESCE(NEW.INTEGOFFLINE,\"N\") <> \"S\""), std::string::npos) << bi;
    EXPECT_NE(bi.find("PChecaQuantidadeSeries(New.CodEmpresa"), std::string::npos);
}

// runAll calls a mix of routines, each of which checks the current schema before changing it.
// Equal Structure text after the second call shows that an already updated database is left as it
// is.
TEST_F(ToolkitTest, SecondRunChangesNothing) {
    auto runAll = [&] {
        toolkit.UpdateFeatureCatalogue(c, command);
        toolkit.fbAtualizaEstruturaCampo(c, command, "PARAWEB", "MAQUINAECF", "VARCHAR4", "", "0000");
        toolkit.fbAtualizaEstruturaConstraint(c, command, "IGFMAQUINA", "MAQUINA", "PK_IGFMAQUINA", "PK", "", "");
        toolkit.fbAtualizaGenerator(c, command, "G_INTEGERRO", 0);
        toolkit.fbAtualizaEstruturaCampo(c, command, "MVGERAL", "INTEGOFFLINE", "VARCHAR1", "", "");
        toolkit.RewriteSerialCheckTriggers(c, command);
        Capture({"ESTADOS", "MVGERAL", "PEDIDOC", "DOCUREC", "MOVIREC"});
    };
    runAll();
    const std::string first = Structure();
    runAll();
    EXPECT_EQ(Structure(), first);
}

// A fresh seed writes 18 features, all with INTEGRA N, and 739 feature-table links. LoadFeatures
// returns the features so that index kTickableFeature holds the fiscal feature.
TEST_F(ToolkitTest, FeatureCatalogueSeedsOnceAndAllOrNothing) {
    toolkit.UpdateFeatureCatalogue(c, command);
    EXPECT_EQ(Count("FUNCIONALIDADEOFFLINE"), 18);
    EXPECT_EQ(Count("FUNCIONALIDADETABELAOFFLINE"), 739);
    EXPECT_EQ(Count("FUNCIONALIDADEOFFLINE WHERE INTEGRA = 'N'"), 18);
    const auto features = TableSelection::LoadFeatures(c);
    ASSERT_EQ(features.size(), 18u);
    EXPECT_EQ(features[TableSelection::kTickableFeature].name, "CUPOM FISCAL/NFCE/SAT/MFE");

    // Flags survive a second run; feature 10 under an old name is renamed and starts over.
    Exec("UPDATE FUNCIONALIDADEOFFLINE SET INTEGRA = 'S' WHERE IDENTIFICADOR IN (1, 10)");
    Exec("UPDATE FUNCIONALIDADEOFFLINE SET NOMEFUNCIONALIDADE = 'CUPOM FISCAL' WHERE IDENTIFICADOR = 10");
    toolkit.UpdateFeatureCatalogue(c, command);
    EXPECT_EQ(Scalar("SELECT INTEGRA FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = 1"), "S");
    EXPECT_EQ(Scalar("SELECT NOMEFUNCIONALIDADE || INTEGRA FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = 10"),
              "CUPOM FISCAL/NFCE/SAT/MFEN");

    // Any other renamed feature makes the seed fail, and nothing of that run stays.
    Exec("UPDATE FUNCIONALIDADEOFFLINE SET NOMEFUNCIONALIDADE = 'OUTRO' WHERE IDENTIFICADOR = 3");
    // Feature 3 is renamed, the links of feature 18 are deleted and feature 2 is deleted before
    // the third run. The run fails, and nothing is put back: 17 features remain, which is 18 minus
    // feature 2, and feature 18 still has no links.
    Exec("DELETE FROM FUNCIONALIDADETABELAOFFLINE WHERE IDENTIFICADOR = 18");
    Exec("DELETE FROM FUNCIONALIDADEOFFLINE WHERE IDENTIFICADOR = 2");
    EXPECT_EQ(MessageOf([&] { toolkit.UpdateFeatureCatalogue(c, command); })
                  .rfind("Erro ao incluir funcionalidade. Motivo.: ", 0), 0u);
    EXPECT_EQ(Count("FUNCIONALIDADEOFFLINE"), 17);
    EXPECT_EQ(Count("FUNCIONALIDADETABELAOFFLINE WHERE IDENTIFICADOR = 18"), 0);

    // Ticking a feature ticks its listed tables, the first of the list included.
    auto tables = TableSelection::LoadTables(c);
    const auto tenTables = TableSelection::FeatureTables(c, 10);
    TableSelection::MarkFeatureTables(c, 10, true, tables);
    // Each table is ticked exactly when FeatureTables lists it for feature 10, so
    // MarkFeatureTables ticks no other table.
    for (const auto& t : tables)
        EXPECT_EQ(t.ticked, std::find(tenTables.begin(), tenTables.end(), t.name) != tenTables.end()) << t.name;
}

}  // namespace
