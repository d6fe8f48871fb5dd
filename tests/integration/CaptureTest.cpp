/*
 * End-to-end tests of table capture on the shop database. Applying a selection creates insert,
 * update and delete triggers that write rows into MVINTEGGERAL, and unticking a table drops them.
 * The tests trace exact log rows for plain and special tables, the PARATLM switch, key changes and
 * rollback. They also cover repair of half-captured tables, failure in the middle of the list,
 * which tables are offered, and keys that do not fit the log's slots. The statement-building
 * checks need no database.
 */
#include "CaptureFixture.h"

namespace {

// Each row is joined as action|table|slots 0 to 5 and 9, in log order, so expectations compare
// whole strings.
std::vector<std::string> LogRows(db::Connection& c) {
    db::Query q(c);
    q.SetSql("SELECT ACAO || '|' || TABELA || '|' || CHAVE0 || '|' || CHAVE1 || '|' || CHAVE2 || '|' || "
             "CHAVE3 || '|' || CHAVE4 || '|' || CHAVE5 || '|' || CHAVE9 AS R FROM MVINTEGGERAL ORDER BY ORDEM");
    std::vector<std::string> rows;
    for (q.Open(); !q.Eof(); q.Next()) rows.push_back(q.FieldByName("R").AsString());
    return rows;
}

using CaptureTest = CaptureFixture;

TEST_F(CaptureTest, EveryChangeOfACapturedTableLandsInTheLog) {
    Capture({"ESTADOS", "PEDIDOI", "MVGERAL", "OCITENS", "PEDIDOC"});
    EXPECT_EQ(CaptureTriggers("ESTADOS"), "_INC_ALT_EXC");
    EXPECT_EQ(CaptureTriggers("CIDADES"), "");
    // INTEGGERAL 0 means capture is on. Later this test sets it to 1 and sees nothing logged.
    EXPECT_EQ(Scalar("SELECT INTEGGERAL FROM PARATLM"), "0");
    // Clears rows logged during setup, so only the statements below appear in the expected list.
    Exec("DELETE FROM MVINTEGGERAL");

    Exec("INSERT INTO ESTADOS (ESTADO, NOMEESTADO) VALUES ('RS', 'Rio Grande do Sul')");
    Exec("UPDATE ESTADOS SET ESTADO = 'RJ' WHERE ESTADO = 'RS'");  // a key change: old key out, new key in
    Exec("DELETE FROM ESTADOS WHERE ESTADO = 'RJ'");
    Exec("INSERT INTO PEDIDOI (CODEMPRESA, NUMORD, ITEM, CODCLIENTE) VALUES ('01', '010000000999', 3, 'C1')");
    Exec("UPDATE MVGERAL SET TURNO = '%' WHERE DOCUMENTO = 'NF4512'");           // new turn "%": nothing
    Exec("UPDATE MVGERAL SET HISTORICO = 'x' WHERE DOCUMENTO = 'NF4512'");       // old turn "%": nothing
    Exec("UPDATE MVGERAL SET CODIGOAGENTE = 'C00099' WHERE DOCUMENTO = '000123' AND CODPROD = 'P00002'");
    Exec("UPDATE MVGERAL SET TURNO = NULL, HISTORICO = 'y' WHERE CODIGOAGENTE = 'C00099'");  // null turn logs
    Exec("UPDATE OCITENS SET QUANTIDADE = 50 WHERE NUMORDEM = '010000000077' AND ITEM = 1");
    Exec("UPDATE PEDIDOC SET FLAGINTEGRACAO = '%' WHERE NUMORD = '010000000501'");  // nothing
    Exec("UPDATE PEDIDOC SET CODCLIENTE = 'C00002' WHERE NUMORD = '010000000502'");
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, NUMORD, CODCLIENTE) VALUES ('01', '010000000600', NULL)");
    Exec("UPDATE PEDIDOC SET CODCLIENTE = 'C7' WHERE NUMORD = '010000000600'");  // null flag and owner

    // Traced per statement: the ESTADOS key change gives E for RS, then A for RJ. The two NF4512
    // updates give nothing because of the % turn. The agent change logs E with C00001, then A with
    // C00099, since the agent sits in a key slot, and the null-turn update logs A. The OCITENS
    // quantity update logs E, then I. The PEDIDOC % flag update gives nothing, and each owner
    // change logs E, then A.
    const std::vector<std::string> expected = {
        "I|ESTADOS|RS||||||",
        "E|ESTADOS|RS||||||",
        "A|ESTADOS|RJ||||||",
        "E|ESTADOS|RJ||||||",
        "I|PEDIDOI|01|010000000999|3||||",
        "E|MVGERAL|01|VD|000123|C00001|P00002||",
        "A|MVGERAL|01|VD|000123|C00099|P00002||",
        "A|MVGERAL|01|VD|000123|C00099|P00002||",
        "E|OCITENS|01|010000000077|1||||",
        "I|OCITENS|01|010000000077|1||||",
        "E|PEDIDOC|01|010000000502|||||",
        "A|PEDIDOC|01|010000000502|||||",
        "I|PEDIDOC|01|010000000600|||||",
        "E|PEDIDOC|01|010000000600|||||",
        "A|PEDIDOC|01|010000000600|||||",
    };
    EXPECT_EQ(LogRows(c), expected);

    // Capture switched off: nothing is logged.
    Exec("DELETE FROM MVINTEGGERAL");
    // Setting the switch to 1 stops logging without dropping any trigger.
    Exec("UPDATE PARATLM SET INTEGGERAL = 1");
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('AM')");
    Exec("UPDATE OCITENS SET QUANTIDADE = 51");
    Exec("DELETE FROM PEDIDOI WHERE NUMORD = '010000000999'");
    EXPECT_TRUE(LogRows(c).empty());
}

TEST_F(CaptureTest, UncheckingEverythingDropsTriggersButKeepsTheLog) {
    Capture({"ESTADOS", "MVGERAL"});
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('RS')");
    // Counted before unticking, to show that dropping triggers leaves the logged rows alone.
    const long long rows = Count("MVINTEGGERAL");
    ASSERT_GT(rows, 0);
    // An empty set unticks every table, because Capture sets each loaded table from the set.
    Capture({});
    EXPECT_EQ(CaptureTriggers("ESTADOS"), "");
    EXPECT_EQ(CaptureTriggers("MVGERAL"), "");
    EXPECT_EQ(Count("MVINTEGGERAL"), rows);
    // The stock-transfer numbering trigger is switched off by every application.
    EXPECT_EQ(Scalar("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRANSFESTOQUE_BI0'"), "1");
}

TEST_F(CaptureTest, HalfCapturedTableIsRepairedAndFailureLeavesNoHalfCapturedTable) {
    Capture({"ESTADOS", "CIDADES", "EMPRESA"});
    Exec("DROP TRIGGER ESTADOS_ALT");  // someone removed one of the three
    auto tables = TableSelection::LoadTables(c);
    auto find = [&](const std::string& n) {
        return std::find_if(tables.begin(), tables.end(), [&](const TableItem& t) { return t.name == n; });
    };
    ASSERT_NE(find("ESTADOS"), tables.end());
    EXPECT_TRUE(find("ESTADOS")->ticked);  // shown ticked with one trigger missing
    // EMPRESA is unticked here and loses its triggers. FILIAIS is newly ticked.
    for (auto& t : tables) t.ticked = t.name == "ESTADOS" || t.name == "CIDADES" || t.name == "FILIAIS";

    // A listed table dropped by someone else before the selection is applied.
    Exec("DROP TRIGGER CIDADES_INC");
    Exec("DROP TRIGGER CIDADES_ALT");
    Exec("DROP TRIGGER CIDADES_EXC");
    Exec("ALTER TABLE FILIAIS DROP CONSTRAINT PK_FILIAIS");
    // The list still reflects the database as it was before these drops, and apply must cope with
    // the current state rather than throw.
    EXPECT_NO_THROW(TableSelection::ApplyTableSelection(toolkit, c, command, tables, {}, outcome));
    EXPECT_EQ(CaptureTriggers("ESTADOS"), "_INC_ALT_EXC");
    EXPECT_EQ(CaptureTriggers("CIDADES"), "_INC_ALT_EXC");
    EXPECT_EQ(CaptureTriggers("FILIAIS"), "");  // no key any more: no trigger, no message
    EXPECT_EQ(CaptureTriggers("EMPRESA"), "");

    // A table whose trigger names the engine refuses (longer than 31 characters) stops the
    // application in the middle of the list.
    Exec("CREATE TABLE OS_TABELA_DE_NOME_MUITO_LONGO (K INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    // Reloaded so the new table is listed. With everything ticked, tables sorted before it are
    // applied first and those after it, such as PEDIDOC, are not reached.
    tables = TableSelection::LoadTables(c);
    for (auto& t : tables) t.ticked = true;
    try {
        TableSelection::ApplyTableSelection(toolkit, c, command, tables, {}, outcome);
        FAIL() << "a vanished table must stop the application";
    } catch (const std::exception& e) {
        // rfind starting at position 0 checks that the message begins with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao executar comando CREATE TRIGGER OS_TABELA_DE_NOME_MUITO_LONGO_INC", 0), 0u) << e.what();
    }
    EXPECT_FALSE(c.InTransaction());
    // Tables before it are fully captured, the rest untouched; a second run completes.
    for (const auto& t : tables) {
        const std::string state = CaptureTriggers(t.name);
        // A table left with one or two triggers would fail here.
        EXPECT_TRUE(state.empty() || state == "_INC_ALT_EXC") << t.name << " " << state;
    }
    Exec("DROP TABLE OS_TABELA_DE_NOME_MUITO_LONGO");
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [](const TableItem& t) { return t.name == "OS_TABELA_DE_NOME_MUITO_LONGO"; }),
                 tables.end());
    TableSelection::ApplyTableSelection(toolkit, c, command, tables, {}, outcome);
    for (const auto& t : tables)
        EXPECT_EQ(CaptureTriggers(t.name), TRotinasComunsConfiguracao::IsCapturableTable(t.name) ? "_INC_ALT_EXC" : "")
            << t.name;
}

TEST_F(CaptureTest, TableListHidesWhatCannotBeCaptured) {
    const auto tables = TableSelection::LoadTables(c);
    std::set<std::string> names;
    for (const auto& t : tables) names.insert(t.name);
    // CURVAABCGRADE is also the table whose key is refused for having more than ten fields in a
    // later test.
    for (const char* hidden : {"LANTEMP", "PRODTMP", "TABTEMP", "CDOPERC_CADUSUA", "CURVAABCGRADE",
                               "PEDIDOIDEVOLUCAO", "PARATLM", "MVINTEG", "TABINTE", "INTEGECF"})
        EXPECT_FALSE(names.count(hidden)) << hidden;
    for (const char* shown : {"ESTADOS", "PEDIDOC", "MVGERAL", "DOCUREC", "EMPRESA"})
        EXPECT_TRUE(names.count(shown)) << shown;
    EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end(),
                               [](const TableItem& a, const TableItem& b) { return a.name < b.name; }));

    // Pairs follow each other.
    std::vector<TableItem> list = {{"DOCUPAG", true}, {"DOCUREC", false}, {"MOVIPAG", true}, {"MOVIREC", false}};
    TableSelection::FollowPair(list, "DOCUREC", true);
    TableSelection::FollowPair(list, "MOVIPAG", false);
    EXPECT_TRUE(list[3].ticked);
    EXPECT_FALSE(list[0].ticked);
}

TEST(CaptureStatements, KeySlotsAndSpecialTables) {
    // Three key columns fill the first three slots. The other seven of the ten slots are passed as
    // empty strings, as the expected insert trigger shows.
    TRotinasComunsConfiguracao::KeySlots three{"CODEMPRESA", "NUMORD", "ITEM"};
    const auto s = TRotinasComunsConfiguracao::CaptureTriggerStatements("PEDIDOX", three);
    ASSERT_EQ(s.size(), 3u);
    // The statement's lines are separated by \r.
    EXPECT_EQ(s[0],
              "CREATE TRIGGER PEDIDOX_INC FOR PEDIDOX\rACTIVE AFTER INSERT POSITION 0\rAS\rBEGIN\r"
              "    EXECUTE PROCEDURE PGRAVA_MVINTEGGERAL(\"I\", \"PEDIDOX\", NEW.CODEMPRESA, NEW.NUMORD, NEW.ITEM, "
              "\"\", \"\", \"\", \"\", \"\", \"\", \"\"); \rEND");
    // The delete trigger reads the same columns through OLD, the form NewToOldReference produces
    // from a NEW. reference, while the empty-string filler stays unchanged.
    EXPECT_NE(s[2].find("(\"E\", \"PEDIDOX\", OLD.CODEMPRESA, OLD.NUMORD, OLD.ITEM, \"\""), std::string::npos);
    EXPECT_EQ(TRotinasComunsConfiguracao::NewToOldReference("NEW.K"), "OLD.K");
    EXPECT_EQ(TRotinasComunsConfiguracao::NewToOldReference("\"\""), "\"\"");
    // No key columns means no statements at all.
    EXPECT_TRUE(TRotinasComunsConfiguracao::CaptureTriggerStatements("T", {}).empty());
    for (const char* t : {"MVINTEGGERAL", "MVINTEG", "TABINTE", "INTEGECF"})
        EXPECT_FALSE(TRotinasComunsConfiguracao::IsCapturableTable(t));
    EXPECT_TRUE(TRotinasComunsConfiguracao::IsCapturableTable("tabinte"));  // exact comparison
    // A name containing a semicolon or a double quote is rejected with runtime_error instead of
    // being spliced into the trigger text.
    EXPECT_THROW(TRotinasComunsConfiguracao::CaptureTriggerStatements("X; DROP TABLE Y", three), std::runtime_error);
    EXPECT_THROW(TRotinasComunsConfiguracao::CaptureTriggerStatements("T\"X", three), std::runtime_error);
}

TEST_F(CaptureTest, KeyLongerThanTheLogIsRefusedClearly) {
    db::Query pk(c);
    // The key query is prepared first and then passed to PrimaryKeyColumns.
    TRotinasComunsConfiguracao::PreparePrimaryKeyQuery(pk);
    TRotinasComunsConfiguracao::KeySlots slots;
    try {
        toolkit.PrimaryKeyColumns(pk, "CURVAABCGRADE", slots);
        FAIL();
    } catch (const std::exception& e) {
        // The message reports a key with more fields than the log's ten slots.
        EXPECT_NE(std::string(e.what()).find("mais de 10 campos"), std::string::npos);
    }
}

TEST_F(CaptureTest, KeysAreOfferedOnlyWhenTheirTextFitsTheirSlot) {
    // Slot width is checked on the key's text form. NUMERIC, DATE, DOUBLE and SMALLINT keys fit,
    // and two 50-character keys fit exactly. A 60-character first key does not fit, and a CHAR(31)
    // in the third key position is too wide, so that slot holds fewer than 31 characters.
    Exec("CREATE TABLE K_NUMERICA (A NUMERIC(18,4) NOT NULL PRIMARY KEY, X INTEGER)");
    Exec("CREATE TABLE K_DATA (A DATE NOT NULL, B DOUBLE PRECISION NOT NULL, C SMALLINT NOT NULL, X INTEGER, "
         "PRIMARY KEY (A, B, C))");
    Exec("CREATE TABLE K_CINQUENTA (A VARCHAR(50) NOT NULL, B CHAR(50) NOT NULL, X INTEGER, PRIMARY KEY (A, B))");
    Exec("CREATE TABLE K_SESSENTA (A VARCHAR(60) NOT NULL PRIMARY KEY, X INTEGER)");
    Exec("CREATE TABLE K_TERCEIRA (A INTEGER NOT NULL, B INTEGER NOT NULL, C CHAR(31) NOT NULL, X INTEGER, "
         "PRIMARY KEY (A, B, C))");
    const auto tooWide = TableSelection::KeysTooWide(c);
    for (const char* fits : {"K_NUMERICA", "K_DATA", "K_CINQUENTA", "EMPRESA", "CLIENTE"})
        EXPECT_EQ(tooWide.count(fits), 0u) << fits;
    ASSERT_EQ(tooWide.count("K_SESSENTA"), 1u);
    EXPECT_EQ(tooWide.at("K_SESSENTA"),
              "A tabela K_SESSENTA não pode ser sincronizada: o campo A da chave primária tem 60 caracteres e o "
              "registro de alterações guarda no máximo 50 nessa posição da chave.");
    ASSERT_EQ(tooWide.count("K_TERCEIRA"), 1u);
    EXPECT_NE(tooWide.at("K_TERCEIRA").find("o campo C da chave primária tem 31 caracteres"), std::string::npos);

    std::set<std::string> offered;
    for (const auto& t : TableSelection::LoadTables(c)) offered.insert(t.name);
    EXPECT_TRUE(offered.count("K_CINQUENTA") && offered.count("K_DATA") && offered.count("K_NUMERICA"));
    EXPECT_FALSE(offered.count("K_SESSENTA") || offered.count("K_TERCEIRA"));

    // Whole keys reach the log, the longest included, and the shop's writes go through.
    Capture({"K_CINQUENTA", "K_DATA"});
    Exec("DELETE FROM MVINTEGGERAL");
    // Full 50-character values show that the widest accepted key is stored without truncation.
    const std::string a50(50, 'a'), b50(50, 'b');
    Exec("INSERT INTO K_CINQUENTA (A, B) VALUES ('" + a50 + "', '" + b50 + "')");
    // The expected row shows the text forms the log receives: a timestamp with four fractional
    // digits, scientific notation for the double, and the smallint minimum.
    Exec("INSERT INTO K_DATA (A, B, C) VALUES ('2024-03-05 10:20:30', -1.5e300, -32768)");
    EXPECT_EQ(LogRows(c), (std::vector<std::string>{"I|K_CINQUENTA|" + a50 + "|" + b50 + "|||||",
                                                    "I|K_DATA|05-MAR-2024 10:20:30.0000|-1.500000000000000e+300|-32768||||"}));

    // A list read before a key was widened (or a table recreated) is not trusted on apply:
    // the table gets no triggers and the user is told why.
    auto tables = TableSelection::LoadTables(c);
    for (auto& t : tables) t.ticked = t.name == "K_CINQUENTA";
    tables.push_back({"K_SESSENTA", true});
    // Earlier dialogs are cleared, so the count below holds only what this apply shows.
    dialogs.Clear();
    TableSelection::ApplyTableSelection(toolkit, c, command, tables, {}, outcome);
    EXPECT_EQ(CaptureTriggers("K_CINQUENTA"), "_INC_ALT_EXC");
    EXPECT_EQ(CaptureTriggers("K_SESSENTA"), "");
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_NE(dialogs.Dialogs().front().text.find("o campo A da chave primária tem 60 caracteres"), std::string::npos);
    // The refusal marks the outcome as failed even though K_CINQUENTA was applied.
    EXPECT_TRUE(outcome.Failed());
}

TEST_F(CaptureTest, AKeyChangeLogsTheOldKeyOutBeforeTheNewKeyIn) {
    Capture({"CLIENTE", "PEDIDOC"});
    Exec("DELETE FROM MVINTEGGERAL");
    Exec("INSERT INTO CLIENTE (CODEMPRESA, CODIGO, DESCRICAO) VALUES ('01', 'C1', 'Cliente')");
    Exec("UPDATE CLIENTE SET CODIGO = 'C2' WHERE CODIGO = 'C1'");
    Exec("UPDATE CLIENTE SET DESCRICAO = 'Outro' WHERE CODIGO = 'C2'");
    c.StartTransaction();
    Exec("UPDATE CLIENTE SET CODIGO = 'C3' WHERE CODIGO = 'C2'");
    c.Rollback();  // a change that never happened leaves nothing in the log
    // A special table whose key changes while its owner stays.
    Exec("UPDATE PEDIDOC SET NUMORD = '010000000509' WHERE NUMORD = '010000000502'");
    // For CLIENTE, the insert logs I, the key change logs E for C1 then A for C2, and the plain
    // update logs A. The PEDIDOC number change also logs E for the old number, then A for the new
    // one.
    EXPECT_EQ(LogRows(c), (std::vector<std::string>{
                              "I|CLIENTE|01|C1|||||",
                              "E|CLIENTE|01|C1|||||",
                              "A|CLIENTE|01|C2|||||",
                              "A|CLIENTE|01|C2|||||",
                              "E|PEDIDOC|01|010000000502|||||",
                              "A|PEDIDOC|01|010000000509|||||",
                          }));
}

TEST_F(CaptureTest, TheCaptureSwitchRowIsKeptWorking) {
    Capture({"ESTADOS"});
    // No row: the selection creates it again and changes are logged.
    Exec("DELETE FROM PARATLM");
    Capture({"ESTADOS"});
    // The recreated row has INTEGGERAL 0, so capture is on again.
    EXPECT_EQ(Scalar("SELECT COUNT(*) || '/' || MIN(INTEGGERAL) FROM PARATLM"), "1/0");
    Exec("DELETE FROM MVINTEGGERAL");
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('AC')");
    EXPECT_EQ(Count("MVINTEGGERAL"), 1);

    // Two rows: the shop's writes still go through and are logged; applying is refused.
    Exec("INSERT INTO PARATLM (INTEGGERAL) VALUES (0)");
    Exec("INSERT INTO ESTADOS (ESTADO) VALUES ('AL')");
    EXPECT_EQ(Count("MVINTEGGERAL"), 2);
    auto tables = TableSelection::LoadTables(c);
    try {
        TableSelection::ApplyTableSelection(toolkit, c, command, tables, {}, outcome);
        FAIL() << "two switch rows must be refused";
    } catch (const std::exception& e) {
        // The count in the message is read from the table: 2 here, after the extra insert.
        EXPECT_EQ(std::string(e.what()).rfind("A tabela PARATLM tem 2 registros, mas deve ter exatamente um", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(CaptureTriggers("ESTADOS"), "_INC_ALT_EXC");  // nothing applied
}

}  // namespace
