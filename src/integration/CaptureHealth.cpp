/*
 * Builds the capture health report for a database. Check reads a catalogue snapshot, the offered
 * tables, the stored capture triggers and the procedure state, then records an entry per offered
 * table. Problems are added for tables whose triggers cannot be generated or are partial or stale,
 * for capture triggers on tables not offered, and for ticked features whose tables are hidden.
 * When capture is in use, the procedure and PARATLM's INTEGGERAL are checked too. StateName gives
 * each state a short code, StateText a Portuguese explanation.
 */
#include "integration/CaptureHealth.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/CaptureCatalogue.h"
#include "integration/CatalogueSnapshot.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "integration/TableSelection.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>

namespace {

const char* const kProcedure = "PGRAVA_MVINTEGGERAL";

// Any case-insensitive mention of the procedure name anywhere in the source counts as a call.
bool CallsCaptureProcedure(const std::string& source) {
    return UpperText(source).find(kProcedure) != std::string::npos;
}

}  // namespace

namespace {

// Why the offer rule hides a table; empty when it is offered.
std::string HiddenReason(const std::string& table, const CatalogueSnapshot& catalogue,
                         const std::map<std::string, std::string>& tooWide) {
    // Reasons are tried in order and the first that applies is returned; the last line is the
    // fallback when none of the known causes applies.
    if (!TRotinasComunsConfiguracao::IsCapturableTable(table) || table == "PEDIDOIDEVOLUCAO")
        return "tabela da própria replicação, nunca é capturada";
    const auto key = catalogue.primaryKeys.find(table);
    if (key == catalogue.primaryKeys.end() || key->second.empty())
        return "a tabela não tem chave primária: suas alterações nunca chegam ao registro de alterações";
    const auto columns = catalogue.tables.find(table);
    // A key covering as many columns as the table has, e.g. both columns of a two-column table,
    // hides it.
    if (columns != catalogue.tables.end() && key->second.size() >= columns->second.size())
        return "todos os campos da tabela são chave primária: suas alterações nunca chegam ao registro de "
               "alterações";
    if (key->second.size() > TRotinasComunsConfiguracao::kKeySlots)
        return fmt::format("a chave primária tem mais de {} campos: suas alterações nunca chegam ao registro de "
                           "alterações",
                           TRotinasComunsConfiguracao::kKeySlots);
    // tooWide maps a table to its reason text, used as it stands.
    if (const auto wide = tooWide.find(table); wide != tooWide.end()) return wide->second;
    return "a tabela não é oferecida para sincronização";
}

}  // namespace

CaptureHealth::Report CaptureHealth::Check(db::Connection& c) {
    Report report;
    const auto catalogue = CatalogueSnapshot::Read(c);
    const auto offered = TableSelection::LoadTables(c);
    const auto stored = CaptureCatalogue::ReadCaptureTriggers(c);

    // The tables the ticked features ask for.
    std::map<std::string, std::string> chosenBy;  // table -> feature
    // Features are read only when both feature tables exist. Table names are upper-cased, and
    // emplace keeps the first feature naming a table.
    if (catalogue.tables.count("FUNCIONALIDADEOFFLINE") && catalogue.tables.count("FUNCIONALIDADETABELAOFFLINE")) {
        for (const auto& f : TableSelection::LoadFeatures(c))
            if (f.ticked)
                for (const auto& t : TableSelection::FeatureTables(c, f.id)) chosenBy.emplace(UpperText(t), f.name);
    }

    const CaptureCatalogue::ProcedureState procedure = CaptureCatalogue::ReadProcedure(c);
    // A procedure whose parameters differ turns each otherwise Captured table into Stale below.
    const bool procedureParametersDiffer = procedure.exists && !procedure.sameParameters;

    std::set<std::string> offeredNames;
    bool anyCaptured = false;
    for (const auto& t : offered) {
        offeredNames.insert(t.name);
        const auto key = catalogue.primaryKeys.find(t.name);
        std::vector<std::string> wanted;
        // Generation can throw, for instance for a key that does not fit the slots; a missing key
        // goes in as an empty list. The table is then Never with the exception text, listed as a
        // problem and skipped.
        try {
            wanted = TRotinasComunsConfiguracao::CaptureTriggerStatements(
                t.name, TRotinasComunsConfiguracao::ToKeySlots(
                            t.name, key == catalogue.primaryKeys.end() ? std::vector<std::string>{} : key->second));
        } catch (const std::exception& e) {
            report.tables[t.name] = {t.name, State::Never, e.what()};
            report.problems.push_back(report.tables[t.name]);
            continue;
        }
        Entry entry{t.name, State::Captured, {}};
        entry.state = CaptureCatalogue::TableState(stored, t.name, wanted, &entry.detail);
        // Partial and Stale count as captured too, which later enables the procedure and PARATLM
        // checks.
        if (entry.state != State::NotCaptured) anyCaptured = true;
        if (entry.state == State::Captured && procedureParametersDiffer) {
            entry.state = State::Stale;
            entry.detail = "os parâmetros do procedimento PGRAVA_MVINTEGGERAL mudaram depois da criação dos triggers";
        }
        // A Captured entry carries no detail.
        if (entry.state == State::Captured) entry.detail.clear();
        const auto feature = chosenBy.find(t.name);
        // An uncaptured table is a problem only when a ticked feature asks for it.
        if (entry.state == State::NotCaptured) {
            if (feature != chosenBy.end()) {
                entry.detail = "a funcionalidade " + feature->second + " está marcada, mas a tabela não tem triggers de captura";
                report.problems.push_back(entry);
            }
        } else if (entry.state != State::Captured) {
            report.problems.push_back(entry);
        }
        report.tables[t.name] = entry;
    }

    // Capture triggers left on tables that are not offered: they log rows nobody asked for,
    // or fail the shop's writes when the key does not fit the log.
    std::map<std::string, std::vector<std::string>> orphans;
    // stored is ordered by trigger name, so each table's list is in name order, and orphans is
    // reported in table order.
    for (const auto& [name, trigger] : stored) {
        if (offeredNames.count(trigger.table) || !CallsCaptureProcedure(trigger.source)) continue;
        orphans[trigger.table].push_back(name);
    }
    for (const auto& [table, names] : orphans) {
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
        report.problems.push_back({table, State::Orphan,
                                   "a tabela não é oferecida para sincronização, mas tem os triggers de captura " +
                                       list});
    }

    // Ticked features whose tables the offer rule hides: their changes never reach the log.
    const auto tooWide = TableSelection::KeysTooWide(c);
    for (const auto& [table, feature] : chosenBy) {
        // Feature tables that are offered, or absent from the database, are skipped.
        if (offeredNames.count(table) || !catalogue.tables.count(table)) continue;
        report.problems.push_back({table, State::Never,
                                   "funcionalidade " + feature + ": " + HiddenReason(table, catalogue, tooWide)});
    }

    // The procedure and PARATLM are checked only when some table has capture triggers or some
    // feature is ticked.
    if (anyCaptured || !chosenBy.empty()) {
        if (!procedure.exists)
            report.problems.push_back({kProcedure, State::Missing,
                                       "o procedimento que grava o registro de alterações não existe"});
        else if (!procedure.sameBody || !procedure.sameParameters)
            report.problems.push_back({kProcedure, State::Stale,
                                       "o procedimento difere do que a configuração cria hoje"});
        // FindColumn gives null when the table or column is missing.
        const auto* column = catalogue.FindColumn("PARATLM", "INTEGGERAL");
        if (!column) {
            report.problems.push_back({"PARATLM", State::Missing,
                                       "falta o campo INTEGGERAL, a chave da captura de alterações"});
        } else {
            db::Query q(c);
            // One query gives both the row count and the key; with zero rows MAX is null.
            q.SetSql("SELECT COUNT(*), MAX(INTEGGERAL) FROM PARATLM");
            q.Open();
            const auto rows = q.FieldAt(0).AsInteger();
            // Anything but exactly one row is a problem: 0 or 2 rows give Off with the count.
            if (rows != 1)
                report.problems.push_back(
                    {"PARATLM", State::Off,
                     fmt::format("a tabela PARATLM tem {} registros, mas deve ter exatamente um com a chave da "
                                 "captura de alterações",
                                 rows)});
            else if (!q.FieldAt(1).IsNull() && q.FieldAt(1).AsInteger() != 0)
                report.problems.push_back({"PARATLM", State::Off,
                                           "a captura de alterações está desligada (PARATLM.INTEGGERAL diferente de 0)"});
        }
    }
    return report;
}

// A value outside the listed states gives "?".
const char* CaptureHealth::StateName(State s) {
    switch (s) {
        case State::Captured: return "captured";
        case State::Partial: return "partial";
        case State::Stale: return "stale";
        case State::NotCaptured: return "not-captured";
        case State::Orphan: return "orphan";
        case State::Never: return "never";
        case State::Missing: return "missing";
        case State::Off: return "off";
    }
    return "?";
}

// A value outside the listed states gives an empty text.
std::string CaptureHealth::StateText(State s) {
    switch (s) {
        case State::Captured: return "Capturada: os três triggers existem e são os que a configuração gera hoje.";
        case State::Partial:
            return "Captura incompleta: falta algum dos três triggers; parte das alterações não é registrada. "
                   "O OK recria os triggers.";
        case State::Stale:
            return "Captura desatualizada: os triggers diferem do que seria gerado hoje (por exemplo, a chave "
                   "primária mudou). O OK recria os triggers.";
        case State::NotCaptured: return "Não capturada: as alterações desta tabela não são registradas.";
        case State::Orphan: return "Triggers de captura numa tabela que não é oferecida; o OK os remove.";
        case State::Never: return "Nunca capturada: a tabela não pode ser oferecida para sincronização.";
        case State::Missing: return "Falta um objeto da captura de alterações.";
        case State::Off: return "A captura de alterações está desligada.";
    }
    return {};
}
