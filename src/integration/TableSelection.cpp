/*
 * Reads from the database catalogue and the FuncionalidadeOffLine tables what can be replicated,
 * and makes the database follow a chosen selection. LoadTables lists the user tables, removes
 * through HideUnsuitableTables those that cannot be captured, and ticks the rest by looking up
 * their capture triggers. KeysTooWide, built on KeyTextLength and the toolkit's key slot widths,
 * feeds both the hiding and the check made at apply time. FollowPair and MarkFeatureTables only
 * edit the in-memory lists. ApplyTableSelection then turns those lists into capture structures,
 * per-table triggers, dropped stray triggers and feature flags, in that order.
 */
#include "integration/TableSelection.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "integration/CaptureCatalogue.h"
#include "integration/CatalogueSnapshot.h"
#include "integration/ConfigurationRun.h"

#include <algorithm>
#include <optional>
#include <set>

std::vector<FeatureItem> TableSelection::LoadFeatures(db::Connection& c) {
    db::Query q(c);
    // Rows are ordered by the second column, the feature name. A feature counts as ticked only
    // when Integra is exactly "S".
    q.SetSql("Select Identificador, NomeFuncionalidade, Integra\nFrom FuncionalidadeOffLine\nOrder by 2");
    std::vector<FeatureItem> out;
    for (q.Open(); !q.Eof(); q.Next())
        out.push_back({static_cast<int>(q.FieldByName("Identificador").AsInteger()),
                       q.FieldByName("NomeFuncionalidade").AsString(),
                       q.FieldByName("Integra").AsString() == "S"});
    return out;
}

std::vector<std::string> TableSelection::FeatureTables(db::Connection& c, int feature) {
    db::Query q(c);
    q.SetSql("Select NomeTabela\nFrom FuncionalidadeTabelaOffLine\nWhere Identificador = :PIdentificador");
    q.ParamByName("PIdentificador").SetInteger(feature);
    std::vector<std::string> out;
    // Names are trimmed so they compare equal to the names in the table list, which
    // MarkFeatureTables matches by exact text.
    for (q.Open(); !q.Eof(); q.Next()) out.push_back(TrimText(q.FieldByName("NomeTabela").AsString()));
    return out;
}

std::vector<std::string> TableSelection::UserTables(db::Connection& c) {
    db::Query q(c);
    // A non-zero system flag and a view definition each exclude a relation. Names come back
    // trimmed by the SQL and sorted, so the later lists keep name order.
    q.SetSql("SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS "
             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY RDB$RELATION_NAME");
    std::vector<std::string> out;
    for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("NOME").AsString());
    return out;
}

int TableSelection::KeyTextLength(int type, int characterLength, int precision, int scale) {
    // Scaled numerics (any scale other than 0) use the declared precision, or the storage type's
    // digit count when the precision is 0, plus two for the sign and the point. An INTEGER-backed
    // column with precision 9 gives 9 + 2 = 11.
    const auto scaled = [&](int digits) { return (precision > 0 ? precision : digits) + 2; };  // sign and point
    switch (type) {
        // For text types the bound is the character length passed in; the caller falls back to the
        // byte length when the character length is absent.
        case 14: case 37: case 40: return characterLength;  // CHAR, VARCHAR, CSTRING
        case 7: return scale == 0 ? 6 : scaled(4);           // SMALLINT: "-32768"
        case 8: return scale == 0 ? 11 : scaled(9);          // INTEGER
        case 16: return scale == 0 ? 20 : scaled(18);        // BIGINT
        case 10: return 15;                                  // FLOAT: "-1.1754944e-38"
        case 27: return 23;                                  // DOUBLE: "-1.797693134862316e+308"
        case 12: return 11;                                  // DATE
        case 13: return 13;                                  // TIME: "10:20:30.0000"
        case 35: return 25;                                  // TIMESTAMP: "05-MAR-2024 10:20:30.0000"
        case 23: return 5;                                   // BOOLEAN
        // -1 tells KeysTooWide that the column can never be written into a key slot, whatever the
        // slot's width.
        default: return -1;                                  // blobs and anything unknown
    }
}

std::map<std::string, std::string> TableSelection::KeysTooWide(db::Connection& c) {
    db::Query q(c);
    q.SetSql("SELECT TRIM(RC.RDB$RELATION_NAME), S.RDB$FIELD_POSITION, TRIM(S.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
             "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), COALESCE(F.RDB$FIELD_PRECISION, 0), "
             "COALESCE(F.RDB$FIELD_SCALE, 0) "
             "FROM RDB$RELATION_CONSTRAINTS RC "
             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
             // Outer joins keep the engine's plan starting from the keys: the inner join's plan
             // walks every index segment against every column (seconds on a full catalogue).
             "LEFT JOIN RDB$RELATION_FIELDS RF ON RF.RDB$RELATION_NAME = RC.RDB$RELATION_NAME "
             "AND RF.RDB$FIELD_NAME = S.RDB$FIELD_NAME "
             "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1, 2");
    std::map<std::string, std::string> out;
    // Rows come ordered by table and key position, so the position read below indexes the
    // toolkit's width table directly.
    constexpr auto& widths = TRotinasComunsConfiguracao::kKeySlotWidths;
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string table = q.FieldAt(0).AsString(), column = q.FieldAt(2).AsString();
        const auto slot = static_cast<std::size_t>(q.FieldAt(1).AsInteger());
        // Only the first offending column of a table is reported: once a message is stored for a
        // table, its later key columns are skipped. Positions with no slot are not measured here.
        if (slot >= widths.size() || out.count(table)) continue;  // more columns than slots: hidden anyway
        const int length = KeyTextLength(static_cast<int>(q.FieldAt(3).AsInteger()),
                                         static_cast<int>(q.FieldAt(4).AsInteger()),
                                         static_cast<int>(q.FieldAt(5).AsInteger()),
                                         static_cast<int>(q.FieldAt(6).AsInteger()));
        // A CHAR(40) key column gives 40, so its table gets the width message when that slot holds
        // fewer than 40 characters. A blob column gives -1, and its table gets the type message
        // instead.
        if (length < 0)
            out[table] = "A tabela " + table + " não pode ser sincronizada: o tipo do campo " + column +
                         " da chave primária não pode ser gravado no registro de alterações.";
        else if (length > widths[slot])
            out[table] = "A tabela " + table + " não pode ser sincronizada: o campo " + column +
                         " da chave primária tem " + std::to_string(length) +
                         " caracteres e o registro de alterações guarda no máximo " + std::to_string(widths[slot]) +
                         " nessa posição da chave.";
    }
    return out;
}

std::string TableSelection::NotOfferedReason(db::Connection& c, const std::string& table) {
    // Each call re-reads the whole key catalogue. The map holds only tables with a problem, so an
    // absent entry gives the empty reason.
    const auto tooWide = KeysTooWide(c);
    const auto it = tooWide.find(table);
    return it == tooWide.end() ? std::string() : it->second;
}

void TableSelection::HideUnsuitableTables(db::Connection& c, std::vector<std::string>& tables) {
    // The change log itself and the replication's own tables are never captured (INTEGENVXMLEXEC:
    // the fiscal XML mailing's run record).
    std::set<std::string> hidden = {"MVINTEGGERAL", "PEDIDOIDEVOLUCAO", "MVINTEG", "TABINTE", "INTEGECF",
                                        ConfigurationRun::kTable, "INTEGENVXMLEXEC"};
    // Every table whose key does not fit the log's slots joins the fixed exclusions before the
    // catalogue query adds its own.
    for (const auto& [table, reason] : KeysTooWide(c)) hidden.insert(table);
    db::Query q(c);
    // One grouped half counts key columns per table and the other counts all columns; UNION ALL
    // joins them and the outer query sums both per table. HAVING keeps the tables to hide: those
    // with no primary key (PK 0), those whose key covers every column (three columns all in the
    // key give 3 - 3 = 0), and those with more than ten key columns.
    q.SetSql("SELECT TABELA,\nSUM(PK) AS PK,\nSUM(CAMPOS) AS CAMPOS\nFROM (\n"
             "  SELECT RC.RDB$RELATION_NAME AS TABELA, COUNT(*) AS PK, 0 AS CAMPOS\n"
             "  FROM RDB$RELATION_CONSTRAINTS RC\n"
             "  JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME\n"
             "  WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\n"
             "  GROUP BY RC.RDB$RELATION_NAME\n"
             "  UNION ALL\n"
             "  SELECT RF.RDB$RELATION_NAME, 0, COUNT(*)\n"
             "  FROM RDB$RELATION_FIELDS RF\n"
             "  GROUP BY RF.RDB$RELATION_NAME)\n"
             "GROUP BY 1\n"
             // A key longer than the change log's slots cannot be recorded whole.
             "HAVING ((SUM(PK) = 0) OR (SUM(PK) - SUM(CAMPOS) = 0) OR (SUM(PK) > 10))");
    // Relation names are trimmed here because this query does not trim them, and the set is
    // compared with trimmed names.
    for (q.Open(); !q.Eof(); q.Next()) hidden.insert(TrimText(q.FieldByName("TABELA").AsString()));
    // Erase-remove keeps the surviving tables in their original name order.
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [&](const std::string& t) { return hidden.count(t) > 0; }),
                 tables.end());
}

std::vector<TableItem> TableSelection::LoadTables(db::Connection& c) {
    std::vector<std::string> names = UserTables(c);
    HideUnsuitableTables(c, names);
    // One read of the catalogue instead of one probe per table.
    std::set<std::string> triggers;
    db::Query q(c);
    // The underscores are escaped because a bare "_" in LIKE matches any single character. Only
    // triggers tied to a table whose names end in _INC, _ALT or _EXC are read.
    q.SetSql("SELECT TRIM(RDB$TRIGGER_NAME) AS NOME FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IS NOT NULL "
             "AND (TRIM(RDB$TRIGGER_NAME) LIKE '%\\_INC' ESCAPE '\\' OR TRIM(RDB$TRIGGER_NAME) LIKE '%\\_ALT' ESCAPE '\\' "
             "OR TRIM(RDB$TRIGGER_NAME) LIKE '%\\_EXC' ESCAPE '\\')");
    for (q.Open(); !q.Eof(); q.Next()) triggers.insert(q.FieldByName("NOME").AsString());
    std::vector<TableItem> out;
    out.reserve(names.size());
    for (auto& n : names) {
        // A table counts as captured when any one of its three suffixed triggers exists. Its name
        // is then moved into the item, so `names` holds moved-from strings after the loop.
        const bool captured = triggers.count(n + "_INC") || triggers.count(n + "_ALT") || triggers.count(n + "_EXC");
        out.push_back({std::move(n), captured});
    }
    return out;
}

void TableSelection::FollowPair(std::vector<TableItem>& tables, const std::string& name, bool ticked) {
    // Each pair is linked both ways, so ticking MOVIREC also ticks DOCUREC and the reverse. A name
    // in no pair, or a partner missing from the list, changes nothing.
    static const std::pair<const char*, const char*> pairs[] = {{"DOCUREC", "MOVIREC"}, {"DOCUPAG", "MOVIPAG"}};
    for (const auto& [a, b] : pairs) {
        const char* partner = name == a ? b : name == b ? a : nullptr;
        if (!partner) continue;
        auto it = std::find_if(tables.begin(), tables.end(), [&](const TableItem& t) { return t.name == partner; });
        if (it != tables.end()) it->ticked = ticked;
    }
}

void TableSelection::MarkFeatureTables(db::Connection& c, int feature, bool ticked,
                                       std::vector<TableItem>& tables) {
    for (const auto& name : FeatureTables(c, feature)) {
        // Feature tables absent from the offered list, hidden or unknown, are ignored.
        auto it = std::find_if(tables.begin(), tables.end(), [&](const TableItem& t) { return t.name == name; });
        if (it != tables.end()) it->ticked = ticked;
    }
}

void TableSelection::ApplyTableSelection(TRotinasComunsConfiguracao& toolkit, db::Connection& c,
                                         db::Query& command, const std::vector<TableItem>& tables,
                                         const std::vector<FeatureItem>& features, Outcome& outcome,
                                         const Progress& progress) {
    std::optional<ConfigurationRun> claim;
    // Outside script-only mode a ConfigurationRun is built on the connection and kept until the
    // function returns, so it spans every later step.
    if (!toolkit.ScriptOnly()) claim.emplace(c);
    toolkit.CreateCaptureStructures(c, command);
    // Each of the four order tables gets a FLAGINTEGRACAO field through the toolkit's field
    // update, with the type and values given here.
    for (const char* t : {"PEDIDOC", "PEDIDOI", "PEDIDOCCOMPL", "PEDIDOICOMPL"})
        toolkit.fbAtualizaEstruturaCampo(c, command, t, "FLAGINTEGRACAO", "VARCHAR1", "", " ");
    // Only what differs from what the generator makes today is sent: a selection applied twice
    // sends no statement the second time.
    const auto procedure = CaptureCatalogue::ReadProcedure(c);
    // The capture procedure is recreated only when it is not current. A failure is recorded as an
    // error and the tables are still processed.
    if (!procedure.Current()) {
        try {
            toolkit.ExecuteUnparsed(c, TRotinasComunsConfiguracao::CaptureProcedureStatement());
        } catch (const std::exception& e) {
            outcome.Error(std::string("Erro: ") + e.what());
        }
    }
    // Triggers compiled against other parameters are made again.
    const bool remakeAll = procedure.exists && !procedure.sameParameters;
    const auto catalogue = CatalogueSnapshot::Read(c);
    const auto stored = CaptureCatalogue::ReadCaptureTriggers(c);
    // A key that stopped fitting since the list was read must not get triggers that would make
    // the shop's writes fail: the table is released and the user told why.
    const auto tooWide = KeysTooWide(c);
    std::set<std::string> listed;
    std::size_t number = 0;
    for (const auto& t : tables) {
        if (progress) progress(t.name, ++number, tables.size());
        listed.insert(t.name);
        const auto unfit = tooWide.find(t.name);
        // A ticked table whose key no longer fits stays listed, and ReplaceCaptureTriggers is
        // called for it with capture false.
        if (t.ticked && unfit != tooWide.end()) outcome.Error(unfit->second);
        const bool capture = t.ticked && unfit == tooWide.end();
        if (!remakeAll) {
            std::vector<std::string> wanted;
            if (capture && TRotinasComunsConfiguracao::IsCapturableTable(t.name)) {
                const auto key = catalogue.primaryKeys.find(t.name);
                wanted = TRotinasComunsConfiguracao::CaptureTriggerStatements(
                    t.name, TRotinasComunsConfiguracao::ToKeySlots(
                                t.name, key == catalogue.primaryKeys.end() ? std::vector<std::string>{}
                                                                           : key->second));
            }
            // The table is skipped when the stored triggers already match the wanted statements,
            // or when none are wanted and none exist. An unticked table without capture triggers
            // therefore sends nothing.
            const auto state = CaptureCatalogue::TableState(stored, t.name, wanted);
            if (wanted.empty() ? state == CaptureCatalogue::State::NotCaptured
                               : state == CaptureCatalogue::State::Captured)
                continue;
        }
        toolkit.ReplaceCaptureTriggers(c, command, t.name, capture, catalogue);
    }
    // Capture triggers on tables that are not offered (any more) are dropped.
    for (const auto& [name, trigger] : stored) {
        // Two kinds of trigger are kept: those of listed tables, which the loop above handled, and
        // those whose source never mentions PGRAVA_MVINTEGGERAL.
        if (listed.count(trigger.table) || UpperText(trigger.source).find("PGRAVA_MVINTEGGERAL") == std::string::npos)
            continue;
        // The name is checked before it is pasted into the DROP statement text.
        RequirePlainIdentifier(name, "trigger");
        toolkit.ExecuteCommand(c, command, "DROP TRIGGER " + name);
    }

    // Flags written only where they change: the feature table may itself be captured.
    std::map<int, std::string> current;
    {
        db::Query q(c);
        q.SetSql("Select Identificador, Integra From FuncionalidadeOffLine");
        // When no features are passed the query is never opened and `current` stays empty, so the
        // flag loop writes nothing.
        if (!features.empty())
            for (q.Open(); !q.Eof(); q.Next())
                current[static_cast<int>(q.FieldAt(0).AsInteger())] = TrimText(q.FieldAt(1).AsString());
    }
    for (const auto& f : features) {
        const auto stored_flag = current.find(f.id);
        // A feature is skipped when its id is not in the table or its stored flag already matches.
        // Only "S" or "N" is ever written.
        if (stored_flag == current.end() || stored_flag->second == (f.ticked ? "S" : "N")) continue;
        if (toolkit.ScriptOnly()) {
            // In script-only mode the update goes out as one text command with its values quoted
            // inline.
            toolkit.ExecuteCommand(c, command,
                                   "Update FuncionalidadeOffLine Set Integra = " + QuotedStr(f.ticked ? "S" : "N") +
                                       "         Where FuncionalidadeOffLine.Identificador = " + std::to_string(f.id));
            continue;
        }
        // Otherwise each changed flag is written in its own transaction, which is committed right
        // after, one row per feature.
        db::Transaction tx(c);
        db::Query u(c);
        u.SetSql("Update FuncionalidadeOffLine Set Integra = :PIntegra         "
                 "Where FuncionalidadeOffLine.Identificador = :PIdentificador");
        u.ParamByName("PIntegra").SetString(f.ticked ? "S" : "N");
        u.ParamByName("PIdentificador").SetInteger(f.id);
        u.ExecSql();
        db::Transaction::CommitActive(c);
    }
    try {
        db::Query q(c);
        // Counts an active trigger with exactly that name. When it is inactive or absent, the step
        // does nothing.
        q.SetSql("Select Count(*) As Existe                From Rdb$Triggers                        "
                 "Where Rdb$Trigger_name = " + QuotedStr("TRANSFESTOQUE_BI0") +
                 " And Coalesce(Rdb$Trigger_Inactive, 0) = 0");
        q.Open();
        if (q.FieldByName("Existe").AsInteger() > 0) {
            // The count's cursor is closed before the ALTER runs.
            q.Close();
            toolkit.ExecuteUnparsed(c, "Alter Trigger TRANSFESTOQUE_BI0 Inactive");
        }
    } catch (const std::exception& e) {
        outcome.Error(std::string("Erro: ") + e.what());
    }
}
