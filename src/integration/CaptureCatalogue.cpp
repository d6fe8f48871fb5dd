/*
 * Compares the change-capture objects the Firebird catalogue holds with the statements the
 * configuration generates now. ReadCaptureTriggers loads every user trigger on a table whose
 * trimmed name ends in _INC, _ALT or _EXC. TableState classifies one table's three against the
 * wanted statements. ReadProcedure checks PGRAVA_MVINTEGGERAL's body and input list. Sources are
 * compared through psql::Normalised on both sides, with psql::StoredPart taken from the generated
 * statement.
 */
#include "integration/CaptureCatalogue.h"

#include "db/Query.h"
#include "integration/PsqlText.h"
#include "integration/RotinasComunsConfiguracao.h"

#include <fmt/format.h>

namespace {

// kSuffixes and kTypes go by the same index, and wanted is read in that order too: _INC with type
// 2, _ALT with 4, _EXC with 6.
const char* const kSuffixes[] = {"_INC", "_ALT", "_EXC"};
// RDB$TRIGGER_TYPE of after insert, after update, after delete.
const int kTypes[] = {2, 4, 6};

}  // namespace

CaptureCatalogue::StoredTriggers CaptureCatalogue::ReadCaptureTriggers(db::Connection& c) {
    StoredTriggers out;
    db::Query q(c);
    // Names are trimmed because the catalogue pads them. ESCAPE makes "_" literal, since LIKE
    // reads it as any one character. A null relation excludes database-level triggers, and the
    // flag test excludes system triggers.
    q.SetSql("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
             "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
             "WHERE RDB$RELATION_NAME IS NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
             "(TRIM(RDB$TRIGGER_NAME) LIKE '%\\_INC' ESCAPE '\\' OR "
             "TRIM(RDB$TRIGGER_NAME) LIKE '%\\_ALT' ESCAPE '\\' OR TRIM(RDB$TRIGGER_NAME) LIKE '%\\_EXC' ESCAPE '\\')");
    // Keyed by trimmed name; inactive only when the flag is 1.
    for (q.Open(); !q.Eof(); q.Next())
        out[q.FieldAt(0).AsString()] = StoredTrigger{q.FieldAt(1).AsString(),
                                                     static_cast<int>(q.FieldAt(2).AsInteger()),
                                                     static_cast<int>(q.FieldAt(3).AsInteger()),
                                                     q.FieldAt(4).AsInteger() == 1, q.FieldAt(5).AsString()};
    return out;
}

CaptureCatalogue::State CaptureCatalogue::TableState(const StoredTriggers& stored, const std::string& table,
                                                     const std::vector<std::string>& wanted, std::string* detail) {
    std::vector<std::string> present, absent, differ;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string name = table + kSuffixes[i];
        const auto it = stored.find(name);
        if (it == stored.end()) {
            absent.push_back(name);
            continue;
        }
        present.push_back(name);
        // With anything but three wanted statements only presence is checked, so differ stays
        // empty.
        if (wanted.size() != 3) continue;
        const StoredTrigger& t = it->second;
        // A trigger differs when its table, type or position 0 is wrong, when it is inactive, or
        // when its normalised source differs.
        if (t.table != table || t.type != kTypes[i] || t.position != 0 || t.inactive ||
            psql::Normalised(t.source) != psql::Normalised(psql::StoredPart(wanted[i])))
            differ.push_back(name);
    }
    const auto join = [](const std::vector<std::string>& names) {
        std::string s;
        for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    // With none of the three present the table is NotCaptured, whatever is wanted.
    if (present.empty()) return State::NotCaptured;
    if (wanted.empty()) {
        if (detail) *detail = "triggers de captura existentes: " + join(present);
        // Without wanted statements only the count matters: two of three gives Partial with both
        // names in detail.
        return present.size() == 3 ? State::Captured : State::Partial;
    }
    // Missing triggers are reported before differing ones, so a table with one absent and one
    // changed is Partial.
    if (!absent.empty()) {
        if (detail) *detail = "faltam os triggers " + join(absent);
        return State::Partial;
    }
    if (!differ.empty()) {
        if (detail)
            *detail = "os triggers " + join(differ) +
                      " diferem do que seria gerado hoje para a chave primária da tabela";
        return State::Stale;
    }
    return State::Captured;
}

CaptureCatalogue::ProcedureState CaptureCatalogue::ReadProcedure(db::Connection& c) {
    ProcedureState s;
    db::Query q(c);
    q.SetSql("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'PGRAVA_MVINTEGGERAL'");
    q.Open();
    // With no such procedure every flag stays false.
    if (q.Eof()) return s;
    s.exists = true;
    const std::string statement = TRotinasComunsConfiguracao::CaptureProcedureStatement();
    s.sameBody = psql::Normalised(q.FieldAt(0).AsString()) == psql::Normalised(psql::StoredPart(statement));
    // The query is closed before it gets new SQL.
    q.Close();

    // Inputs in order with their type and length, against what the statement declares.
    std::string expected = "ACAO:37:1,TABELA:37:30";
    for (std::size_t i = 0; i < TRotinasComunsConfiguracao::kKeySlots; ++i)
        expected += fmt::format(",CHAVE{}:37:{}", i, TRotinasComunsConfiguracao::kKeySlotWidths[i]);
    // Inputs, parameter type 0, sort first in declared order. Character length is used when
    // present, byte length otherwise.
    q.SetSql("SELECT TRIM(P.RDB$PARAMETER_NAME), P.RDB$PARAMETER_TYPE, F.RDB$FIELD_TYPE, "
             "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$PROCEDURE_PARAMETERS P "
             "LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
             "WHERE P.RDB$PROCEDURE_NAME = 'PGRAVA_MVINTEGGERAL' "
             "ORDER BY P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER");
    std::string actual;
    for (q.Open(); !q.Eof(); q.Next()) {
        // Every output parameter adds ",OUT", so any output makes the list differ.
        if (q.FieldAt(1).AsInteger() != 0) {  // an output parameter is a change too
            actual += ",OUT";
            continue;
        }
        actual += (actual.empty() ? "" : ",") + q.FieldAt(0).AsString() + ":" + q.FieldAt(2).AsString() + ":" +
                  q.FieldAt(3).AsString();
    }
    // Exact text equality: names, order, types and lengths must all match.
    s.sameParameters = actual == expected;
    return s;
}
