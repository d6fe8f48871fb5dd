/*
 * Integration tests of StructureUpgrade: its ordered steps create and update the integration
 * tables, keys, generators, procedures and triggers. Separate calls create the order-number
 * generators, purge applied log rows and fill sent dates. Upgrade builds a fresh StructureUpgrade
 * whose progress callback records into maximum, advances and closed, so a test can count steps and
 * see whether the run reached its end. Checks read the catalogue, Structure snapshots and table
 * data; Wide reads generator values at 64 bits. Several tests run the upgrade a second time to
 * show that it then only puts data in shape.
 */
#include "CaptureFixture.h"
#include "db/Transaction.h"
#include "integration/StructureUpgrade.h"

namespace {

using K = TRotinasComunsConfiguracao;

class UpgradeTest : public CaptureFixture {
protected:
    // A positive max starts a new count and resets advances. Each call, that one included, adds
    // one advance, and a true close marks the end of the run.
    StructureUpgrade Upgrade() { return StructureUpgrade(toolkit, c, command, outcome, [this](int max, bool close) {
        if (max > 0) { maximum = max; advances = 0; }
        ++advances;
        if (close) closed = true;
    }); }
    // Opens a one-off query in dialect 3 and returns the first column of its first row as text, so
    // 64-bit generator values come back whole.
    std::string Wide(const std::string& sql) {
        db::Query q(c);
        q.SetDialect(3);
        q.SetSql(sql);
        q.Open();
        return q.FieldAt(0).AsString();
    }
    // These values persist across Upgrade() calls. advances is only reset by a positive max, and
    // closed is never cleared once it has been set.
    int maximum = 0, advances = 0;
    bool closed = false;
};

TEST_F(UpgradeTest, CreatesEverythingOnceThenOnlyKeepsTheDataInShape) {
    Upgrade().UpdateStructures();
    // The first run on a bare database announces 60 as its maximum and reaches the closing call.
    EXPECT_EQ(maximum, 60);
    EXPECT_TRUE(closed);
    EXPECT_EQ(advances, 71);  // one advance per step but 53, 54 and 73, plus the closing one
    for (const char* t : {"PARAWEB", "PARAOFFLINE", "PRECOOPERADORAOFFLINE", "INTEGERRO", "INTEGRECEB",
                          "MVINTEGGERAL", "FUNCIONALIDADEOFFLINE", "FUNCIONALIDADETABELAOFFLINE"})
        EXPECT_TRUE(toolkit.ObjectExists(c, t, K::kTable, "")) << t;
    for (const char* k : {"PK_PRECOOPERADORAOFFLINE", "PK_IGFMAQUINA", "PK_INTEGMAQUINA", "PK_INTEGRECEB",
                          "PK_INTEGERRO", "PK_MVINTEGGERAL"})
        EXPECT_EQ(Count("RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = '" + std::string(k) + "'"), 1) << k;
    EXPECT_TRUE(toolkit.SamePrimaryKey("PK_PRECOOPERADORAOFFLINE",
                                       "REFERENCIA,CODTVENDA,NUMEROPARCELAS,INICIOVIGENCIA,TABELA,CODPROMO,CODSERV"));
    EXPECT_TRUE(toolkit.ObjectExists(c, "G_INTEGERRO", K::kGenerator, ""));
    EXPECT_TRUE(ProcedureExists("PATUALIZANUMORD", c));
    // Each dialog the run raised becomes a test failure that reports its text.
    for (const auto& d : dialogs.Dialogs()) ADD_FAILURE() << d.text;
    EXPECT_EQ(Count("FUNCIONALIDADETABELAOFFLINE"), 739);
    EXPECT_EQ(toolkit.FieldDomain("MVINTEGGERAL", "CHAVE1", "VARCHAR50"), "VARCHAR50");

    // Data the second run must still put in shape.
    Exec("INSERT INTO PARAWEB (EMAILERRO) VALUES (NULL)");
    // Row 1 has a sync date but no sent date, and rows 2 and 3 have neither. INTEGMAQUINA marks
    // order 3 as applied with S. The second run must delete row 3 and copy DATASINC into DATAENVIO
    // for row 1.
    Exec("INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA, DATASINC) VALUES (1, 'I', 'ESTADOS', '2024-03-01')");
    Exec("INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA) VALUES (2, 'I', 'ESTADOS')");
    Exec("INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA) VALUES (3, 'I', 'ESTADOS')");
    Exec("INSERT INTO INTEGMAQUINA (ORDEM, MAQUINA, ATUALIZOU, MAQUINAECF) VALUES (3, '01', 'S', '0000')");
    const std::string first = Structure();

    // The statement count is sampled here so that the work of the second run can be bounded below.
    const auto statements = c.StatementCount();
    Upgrade().UpdateStructures();
    EXPECT_EQ(Structure(), first);
    EXPECT_LT(c.StatementCount() - statements, 80u);  // a handful of catalogue reads, not a probe per step
    // The row inserted with a null EMAILERRO gets the support mailbox. Its MAQUINAECF, USASSL and
    // PORTAEMAIL get 0000, 0 and 587.
    EXPECT_EQ(Scalar("SELECT EMAILERRO || '/' || MAQUINAECF || '/' || USASSL || '/' || PORTAEMAIL FROM PARAWEB"),
              std::string(StructureUpgrade::kSupportMailbox) + "/0000/0/587");
    EXPECT_EQ(Scalar("SELECT LIST(ORDEM) FROM MVINTEGGERAL"), "1,2");  // the applied row is purged
    // The applied mark is removed together with its log row, so no S mark is left.
    EXPECT_EQ(Count("INTEGMAQUINA WHERE ATUALIZOU = 'S'"), 0);
    EXPECT_EQ(Count("MVINTEGGERAL WHERE DATASINC IS NOT NULL AND DATAENVIO IS NULL"), 0);
}

// The key starts with REFERENCIA only, on a table that lacks the other key columns. After the
// upgrade it must cover all seven columns, so it was dropped and built again.
TEST_F(UpgradeTest, KeyWithOtherColumnsIsRebuilt) {
    Exec("CREATE TABLE PRECOOPERADORAOFFLINE (REFERENCIA CHAR20 NOT NULL, CODTVENDA CHAR4 NOT NULL, "
         "CONSTRAINT PK_PRECOOPERADORAOFFLINE PRIMARY KEY (REFERENCIA))");
    Upgrade().UpdateStructures();
    EXPECT_TRUE(toolkit.SamePrimaryKey("PK_PRECOOPERADORAOFFLINE",
                                       "REFERENCIA, CODTVENDA, NUMEROPARCELAS, INICIOVIGENCIA, TABELA, CODPROMO, CODSERV"));
}

// NUMORDCOMPRA is moved to VARCHAR20 so that the CHAR20 domain is no longer in use and can be
// dropped. Without that domain, the step for PRECOOPERADORAOFFLINE.REFERENCIA fails, and the error
// is rewrapped with the upgrade's own prefix.
TEST_F(UpgradeTest, FailureInTheMiddleIsWrappedAndEarlierStepsStay) {
    Exec("ALTER TABLE DOCUPAG ALTER NUMORDCOMPRA TYPE VARCHAR20");
    Exec("DROP DOMAIN CHAR20");
    try {
        Upgrade().UpdateStructures();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao atualizar campos. Motivo: fbAtualizaEstruturaTabela "
                                              "TAB:PRECOOPERADORAOFFLINE CAMP:REFERENCIA", 0), 0u) << e.what();
    }
    // The closing progress call never came, so closed is still false. The columns added by earlier
    // steps remain.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(toolkit.ObjectExists(c, "NRODIASPERMANINF", K::kColumn, "PARAWEB"));
    EXPECT_TRUE(toolkit.ObjectExists(c, "DATASINC", K::kColumn, "PEDIDOC"));
    EXPECT_FALSE(c.InTransaction());
}

// With UTILIZAINTEGWEBSERVICE set to S, CreateGenerators takes two inputs and sets both
// G_TRANSFEST and G_NUMORD to 105000000. It then rewrites the existing order numbers of PEDIDOC,
// PEDIDOI, TRANSFESTOQUE and DOCUREC to begin with 90.
TEST_F(UpgradeTest, WebServiceGeneratorsAndOrderNumbers) {
    Upgrade().UpdateStructures();
    Capture({"PEDIDOC", "PEDIDOI", "TRANSFESTOQUE", "DOCUREC"});
    Exec("INSERT INTO PARAWEB (UTILIZAINTEGWEBSERVICE) VALUES ('S')");
    Exec("CREATE TABLE DISPAROS (N INTEGER)");
    // DISPAROS records trigger firings. An active after-update trigger and an inactive one are
    // added to PEDIDOC. Neither may fire during the rewrite, and each must keep its active state
    // afterwards.
    Exec("CREATE TRIGGER PEDIDOC_AU_TESTE FOR PEDIDOC ACTIVE AFTER UPDATE AS BEGIN INSERT INTO DISPAROS VALUES (1); END");
    Exec("CREATE TRIGGER PEDIDOC_BU_OFF FOR PEDIDOC INACTIVE BEFORE UPDATE AS BEGIN INSERT INTO DISPAROS VALUES (2); END");
    // An emptied NUMORDPEDIDO must still be empty after the rewrite.
    Exec("UPDATE DOCUREC SET NUMORDPEDIDO = '' WHERE PARCELA = 1");
    // The log is emptied so that any row found later can only have been written by
    // CreateGenerators.
    Exec("DELETE FROM MVINTEGGERAL");
    // before is only printed as context when the PEDIDOC check fails. paracad and mvgeral must
    // come back unchanged.
    const std::string before = Scalar("SELECT LIST(NUMORD) FROM PEDIDOC");
    const std::string paracad = Scalar("SELECT LIST(ULTNUMORD) FROM PARACAD");
    const std::string mvgeral = Scalar("SELECT LIST(NUMORD) FROM MVGERAL");

    // A blank first input is refused: CheckGeneratorInputs returns a non-empty result for it.
    EXPECT_EQ(StructureUpgrade::CheckGeneratorInputs({"", "5"}).empty(), false);
    Upgrade().CreateGenerators({"1", "5"});
    for (const auto& d : dialogs.Dialogs()) ADD_FAILURE() << d.text;
    EXPECT_EQ(Wide("SELECT GEN_ID(G_TRANSFEST, 0) FROM RDB$DATABASE"), "105000000");
    EXPECT_EQ(Wide("SELECT GEN_ID(G_NUMORD, 0) FROM RDB$DATABASE"), "105000000");
    // Every non-empty order number of length 12, 15 or 20 now begins with "90".
    EXPECT_EQ(Count("PEDIDOC WHERE NUMORD NOT STARTING WITH '90'"), 0) << before;
    EXPECT_EQ(Count("PEDIDOI WHERE NUMORD NOT STARTING WITH '90'"), 0);
    EXPECT_EQ(Count("TRANSFESTOQUE WHERE NUMORDTRANSF NOT STARTING WITH '90'"), 0);
    EXPECT_EQ(Count("DOCUREC WHERE NUMORDPEDIDO <> '' AND NUMORDPEDIDO NOT STARTING WITH '90'"), 0);
    EXPECT_GT(Count("DOCUREC WHERE NUMORDPEDIDO = ''"), 0);  // empty ones stay empty
    EXPECT_EQ(Scalar("SELECT LIST(ULTNUMORD) FROM PARACAD"), paracad);  // outside the rewrite
    EXPECT_EQ(Scalar("SELECT LIST(NUMORD) FROM MVGERAL"), mvgeral);
    EXPECT_EQ(Count("MVINTEGGERAL"), 0);  // no log rows
    EXPECT_EQ(Count("DISPAROS"), 0);      // no update trigger fired
    EXPECT_EQ(Scalar("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'PEDIDOC_AU_TESTE'"), "0");
    EXPECT_EQ(Scalar("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'PEDIDOC_BU_OFF'"), "1");
    EXPECT_EQ(CaptureTriggers("PEDIDOC"), "_INC_ALT_EXC");

    // Once per database: a second save changes nothing.
    Exec("UPDATE PEDIDOC SET NUMORD = '01' || SUBSTRING(NUMORD FROM 3 FOR 10)");
    // PEDIDOC numbers are reset to start with 01, and new inputs are given. G_NUMORD stays at
    // 105000000 and no number is rewritten.
    Upgrade().CreateGenerators({"7", "9"});
    EXPECT_EQ(Wide("SELECT GEN_ID(G_NUMORD, 0) FROM RDB$DATABASE"), "105000000");
    EXPECT_EQ(Count("PEDIDOC WHERE NUMORD STARTING WITH '90'"), 0);
}

// TRANSFESTOQUE_BI0 is dropped before the generators, since the engine refuses to drop a generator
// that a trigger still uses. CreateGenerators must then create both generators again, here with
// three branches in FILIAIS and the web service off.
TEST_F(UpgradeTest, GeneratorsWithoutWebServiceAreShared) {
    Upgrade().UpdateStructures();
    Exec("DROP TRIGGER TRANSFESTOQUE_BI0");
    Exec("DROP GENERATOR G_TRANSFEST");
    Exec("DROP GENERATOR G_NUMORD");
    Exec("INSERT INTO PARAWEB (UTILIZAINTEGWEBSERVICE) VALUES ('N')");
    ASSERT_EQ(Count("FILIAIS"), 3);
    // A blank first input throws before anything is written, so PARAWEB still has no
    // DTCRIACAOGENERATOR column.
    EXPECT_THROW(Upgrade().CreateGenerators({" ", ""}), std::runtime_error);  // nothing written
    EXPECT_FALSE(toolkit.ObjectExists(c, "DTCRIACAOGENERATOR", K::kColumn, "PARAWEB"));
    // With the web service off, the second input may be empty. The call also records a date in
    // DTCRIACAOGENERATOR.
    Upgrade().CreateGenerators({"2", ""});
    EXPECT_EQ(Wide("SELECT GEN_ID(G_TRANSFEST, 0) FROM RDB$DATABASE"), "200000000");
    EXPECT_EQ(Wide("SELECT GEN_ID(G_NUMORD, 0) FROM RDB$DATABASE"), "2000000000");
    EXPECT_FALSE(Scalar("SELECT DTCRIACAOGENERATOR FROM PARAWEB").empty());
}

// FILIAIS is reduced to branch 01 and the input is 45. The generators reach 4500000000 and
// 90000000000, both above 2^31 − 1 = 2147483647, which is why Wide reads them at 64 bits.
TEST_F(UpgradeTest, LargeBranchCodesAndASingleBranchNoLongerOverflow) {
    Upgrade().UpdateStructures();
    Exec("DROP TRIGGER TRANSFESTOQUE_BI0");
    Exec("DROP GENERATOR G_TRANSFEST");
    Exec("DROP GENERATOR G_NUMORD");
    Exec("DELETE FROM FILIAIS WHERE CODEMPRESA <> '01'");
    Upgrade().CreateGenerators({"45", ""});
    EXPECT_EQ(Wide("SELECT GEN_ID(G_TRANSFEST, 0) FROM RDB$DATABASE"), "4500000000");
    EXPECT_EQ(Wide("SELECT GEN_ID(G_NUMORD, 0) FROM RDB$DATABASE"), "90000000000");
}

TEST_F(UpgradeTest, PurgeAndSentDatesChangeWhatTheStatementsOverTheWholeLogChange) {
    Upgrade().UpdateStructures();
    Exec("DELETE FROM INTEGMAQUINA");
    Exec("DELETE FROM MVINTEGGERAL");
    // Every state of the two dates; marks applied or not, one log row marked by two machines,
    // a mark in lower case and a mark whose log row is gone.
    for (const char* row : {"1, NULL, NULL", "2, '2024-03-01', NULL", "3, '2024-03-02', NULL", "4, NULL, '2024-03-04'",
                            "5, '2024-03-05', '2024-03-06'", "6, '2024-03-07', NULL", "7, NULL, NULL"})
        Exec(std::string("INSERT INTO MVINTEGGERAL (ORDEM, ACAO, TABELA, DATASINC, DATAENVIO) VALUES (") +
             std::string(row).insert(std::string(row).find(','), ", 'I', 'ESTADOS'") + ")");
    // Orders 2 and 5 have S marks, order 2 from two machines, so rows 2 and 5 are purged. Order 3
    // has N, order 4 a null mark and order 7 a lower-case s, so those rows stay. The S mark for 99
    // has no log row but is still deleted. Of the rows left, 3 and 6 get DATAENVIO copied from
    // DATASINC, giving 1,3,4,6,7.
    for (const char* mark : {"2, '01', 'S'", "2, '02', 'S'", "3, '01', 'N'", "4, '01', NULL", "5, '02', 'S'",
                             "7, '01', 's'", "99, '01', 'S'"})
        Exec(std::string("INSERT INTO INTEGMAQUINA (ORDEM, MAQUINA, ATUALIZOU) VALUES (") + mark + ")");
    // state renders both tables as ordered text, with '-' for nulls, so two states can be compared
    // as strings.
    const auto state = [&] {
        return Scalar("SELECT LIST(ORDEM || ':' || COALESCE(CAST(DATASINC AS VARCHAR(30)), '-') || ':' || "
                      "COALESCE(CAST(DATAENVIO AS VARCHAR(30)), '-'), ' ') FROM (SELECT * FROM MVINTEGGERAL ORDER BY ORDEM)") +
               " | " +
               Scalar("SELECT LIST(ORDEM || '/' || TRIM(MAQUINA) || '/' || COALESCE(ATUALIZOU, '-'), ' ') FROM "
                      "(SELECT * FROM INTEGMAQUINA ORDER BY ORDEM, MAQUINA)");
    };
    const std::string before = state();
    // What the statements that read the whole log leave, then undone.
    std::string expected;
    {
        // Running the statements inside a rolled-back transaction captures the expected state
        // without keeping it. The ASSERT_NE below guards against data that these statements would
        // not change at all.
        db::Transaction tx(c);
        Exec(" Delete FROM MVINTEGGERAl                   WHERE MVINTEGGERAL.ORDEM in "
             "(Select ORDEM from INTEGMAQUINA WHERE ATUALIZOU = \"S\")");
        Exec(" Delete FROM INTEGMAQUINA WHERE ATUALIZOU = \"S\" ");
        Exec("UPDATE MVINTEGGERAL SET DATAENVIO = DATASINC where DATASINC is not null and DATAENVIO is null");
        expected = state();
        tx.Rollback();
    }
    ASSERT_EQ(state(), before);
    ASSERT_NE(expected, before);

    // The log rows this attachment has read one after the other: both find theirs by index.
    const auto logReads = [&] {
        // MON$RECORD_SEQ_READS summed for this attachment and MVINTEGGERAL counts the sequential
        // reads of the log. An unchanged sum after the two calls shows that neither of them
        // scanned the table.
        return Scalar("SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0) FROM MON$TABLE_STATS T "
                      "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                      "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = T.MON$STAT_ID "
                      "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = 'MVINTEGGERAL'");
    };
    const std::string readsBefore = logReads();
    // One StructureUpgrade makes both calls, purge first and then the sent dates, in the same
    // order as the statements above.
    auto upgrade = Upgrade();
    upgrade.PurgeAppliedCaptures();
    upgrade.FillSentDates();
    EXPECT_EQ(logReads(), readsBefore);
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(Scalar("SELECT LIST(ORDEM, ',') FROM (SELECT ORDEM FROM MVINTEGGERAL ORDER BY 1)"), "1,3,4,6,7");
    EXPECT_FALSE(c.InTransaction());
}

// rewrites runs a full upgrade through a separate TRotinasComunsConfiguracao whose SetScriptSink
// collects each statement. It keeps only those that mention TRIGGER or INDEX, cut before " FOR "
// and trimmed. An empty list means that an up-to-date database needs no trigger or index
// statement.
TEST_F(UpgradeTest, SerialCheckTriggersAreWrittenOnlyWhenTheyDiffer) {
    Upgrade().UpdateStructures();
    // What a run would send, without sending it.
    const auto rewrites = [&] {
        TRotinasComunsConfiguracao script;
        std::vector<std::string> out;
        script.SetScriptSink([&](const std::string& statement) {
            const std::string upper = UpperText(statement);
            if (upper.find("TRIGGER") != std::string::npos || upper.find("INDEX") != std::string::npos)
                out.push_back(TrimText(statement.substr(0, statement.find(" FOR "))));
        });
        Outcome quiet;
        StructureUpgrade(script, c, command, quiet).UpdateStructures();
        return out;
    };
    EXPECT_EQ(rewrites(), std::vector<std::string>{});

    // An inactive trigger and a trigger with a different body are both listed for rewriting. After
    // a real run, the dry run lists nothing and MVGERAL_BU_CONTSER is active again.
    Exec("ALTER TRIGGER MVGERAL_BU_CONTSER INACTIVE");
    Exec("CREATE OR ALTER TRIGGER MVGERAL_BD_CONTSER FOR MVGERAL ACTIVE BEFORE DELETE POSITION 0 AS BEGIN END");
    EXPECT_EQ(rewrites(), (std::vector<std::string>{"CREATE OR ALTER TRIGGER MVGERAL_BU_CONTSER",
                                                    "CREATE OR ALTER TRIGGER MVGERAL_BD_CONTSER"}));
    Upgrade().UpdateStructures();
    EXPECT_EQ(rewrites(), std::vector<std::string>{});
    EXPECT_EQ(Scalar("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'MVGERAL_BU_CONTSER'"), "0");
}

}  // namespace
