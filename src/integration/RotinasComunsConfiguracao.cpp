/*
 * Brings a database's structure up to date and installs change capture, working through the RDB$
 * system tables. Statements pass through Run or ExecuteUnparsed. When sink_ is set, they are only
 * recorded by Announce and handed to sink_, so probes must also consult announced_. Otherwise they
 * are executed, and a structural one marks the catalogue snapshot stale. Probes (ObjectExists,
 * FieldDomain, SamePrimaryKey) answer from announcements, then from the snapshot that a
 * CatalogueRun scope allows, then from one catalogue query each. The capture path creates the
 * switch in PARATLM, the generator and the log table MVINTEGGERAL, then per-table triggers that
 * call PGRAVA_MVINTEGGERAL.
 */
#include "integration/RotinasComunsConfiguracao.h"

#include "data/funcoes.h"
#include "db/Transaction.h"
#include "integration/CatalogueSnapshot.h"
#include "integration/PsqlText.h"
#include "db/DbError.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

// A dialect-1 string literal: double quotes, inner ones doubled.
std::string DoubleQuoted(const std::string& s) {
    // Each character is copied, and a double quote is copied twice, so ab"c becomes "ab""c" with
    // the outer quotes added.
    std::string out = "\"";
    for (char c : s) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Name endings of the insert, update and delete capture triggers that CaptureTriggerStatements
// builds; the drop and replace paths walk the same list.
const char* const kCaptureSuffixes[] = {"_INC", "_ALT", "_EXC"};

// Columns of the change log, in creation order.
struct LogColumn {
    // Column name as written into CREATE TABLE and ALTER TABLE ADD.
    const char* name;
    // Everything after the name in the column definition: a domain, possibly followed by a
    // constraint, as ORDEM's NOT NULL shows.
    const char* domain;
};
// The key slots are as wide as the capture procedure's parameters (kKeySlotWidths).
const LogColumn kLogColumns[] = {
    {"ORDEM", "INTEIRO NOT NULL"}, {"ACAO", "VARCHAR1"},    {"TABELA", "VARCHAR30"},
    {"CHAVE0", "VARCHAR50"},       {"CHAVE1", "VARCHAR50"}, {"CHAVE2", "VARCHAR30"},
    {"CHAVE3", "VARCHAR30"},       {"CHAVE4", "VARCHAR30"}, {"CHAVE5", "VARCHAR30"},
    {"CHAVE6", "VARCHAR30"},       {"CHAVE7", "VARCHAR30"}, {"CHAVE8", "VARCHAR30"},
    {"CHAVE9", "VARCHAR30"},
};
// The replication programs' date columns complete the layout of a new database.
const LogColumn kLogDateColumns[] = {{"DATASINC", "DATA"}, {"DATAENVIO", "DATA"}};

}  // namespace

// Accepts a letter followed by up to 30 letters, digits, _ or $, so 1 to 31 characters in all.
// CHAVE0 passes, while 2X or A B throws. Names are spliced straight into statement text throughout
// this file, so this check keeps spaces, quotes and separators out of them.
void RequirePlainIdentifier(const std::string& name, const char* what) {
    // Built once on first use and then shared by every call.
    static const std::regex plain("^[A-Za-z][A-Za-z0-9_$]{0,30}$");
    if (!std::regex_match(name, plain))
        throw std::runtime_error(std::string("Nome de ") + what + " inválido: \"" + name +
                                 "\". Use apenas letras, números e _ (até 31 caracteres).");
}

// ---- statements ------------------------------------------------------------------------

TRotinasComunsConfiguracao::TRotinasComunsConfiguracao() = default;
TRotinasComunsConfiguracao::~TRotinasComunsConfiguracao() = default;

// Only the outermost run owns the state: a run opened while another is active sees runActive_
// already true, leaves it alone and does nothing on destruction. Setting stale_ makes the first
// Snapshot call of the run read the catalogue.
TRotinasComunsConfiguracao::CatalogueRun::CatalogueRun(TRotinasComunsConfiguracao& toolkit)
    : toolkit_(toolkit), outer_(!toolkit.runActive_) {
    if (outer_) {
        toolkit_.runActive_ = true;
        toolkit_.stale_ = true;
    }
}

// Dropping the snapshot when the outer run ends means probes outside a run always ask the
// catalogue directly.
TRotinasComunsConfiguracao::CatalogueRun::~CatalogueRun() {
    if (!outer_) return;
    toolkit_.runActive_ = false;
    toolkit_.snapshot_.reset();
}

// Returns null outside a run. Trace: a run starts with stale_ true and no snapshot, so the first
// call reads it and clears stale_. After a CREATE passes through Run, stale_ is true again while
// snapshot_ is still set, so nothing is re-read and every later call in that run returns null,
// sending probes to their own queries.
const CatalogueSnapshot* TRotinasComunsConfiguracao::Snapshot(db::Connection& c) {
    if (!runActive_) return nullptr;
    // Read once, before anything changed. After a change the probes ask the catalogue one by
    // one: reading it whole again after every change cost seconds on a database that needed
    // every step, while a probe is one indexed look-up.
    if (!snapshot_ && stale_) {
        snapshot_ = std::make_unique<CatalogueSnapshot>(CatalogueSnapshot::Read(c));
        stale_ = false;
    }
    return stale_ ? nullptr : snapshot_.get();
}

namespace {
// Takes the first word, ending at whitespace or an opening parenthesis, and uppercases it. "
// alter table X" gives ALTER (true), "UPDATE T ..." gives false, and an empty or blank statement
// gives false. When no delimiter follows, the substr length wraps large and the rest of the text
// is taken.
bool ChangesStructure(const std::string& statement) {
    const auto b = statement.find_first_not_of(" \r\n\t");
    if (b == std::string::npos) return false;
    const std::string word = UpperText(statement.substr(b, statement.find_first_of(" \r\n\t(", b) - b));
    return word == "CREATE" || word == "ALTER" || word == "DROP" || word == "RECREATE" || word == "SET";
}
}  // namespace

// Remembers what a statement would create, so that in script mode later probes can treat the
// object as existing even though the database never saw it. Only CREATE GENERATOR/SEQUENCE, CREATE
// TABLE and some ALTER TABLE forms are recognised; anything else leaves announced_ unchanged.
void TRotinasComunsConfiguracao::Announce(const std::string& statement) {
    std::string spaced;
    for (char ch : UpperText(statement)) {
        // Parentheses and commas become separate tokens. "T(A INTEGER NOT NULL, B VARCHAR(10))"
        // splits into T ( A INTEGER NOT NULL , B VARCHAR ( 10 ) ).
        if (ch == '(' || ch == ')' || ch == ',') spaced += std::string(" ") + ch + " ";
        else spaced += (ch == '\r' || ch == '\n' || ch == '\t') ? ' ' : ch;
    }
    std::vector<std::string> w;
    std::istringstream in(spaced);
    // Splitting on whitespace also drops the repeated spaces that padding around parentheses
    // creates.
    for (std::string token; in >> token;) w.push_back(token);
    // An index past the end yields an empty token, so short statements simply fail the comparisons
    // below instead of needing bounds checks.
    const auto at = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    if (at(0) == "CREATE" && (at(1) == "GENERATOR" || at(1) == "SEQUENCE")) {
        announced_.generators.insert(at(2));
    } else if (at(0) == "CREATE" && at(1) == "TABLE" && at(3) == "(") {
        const std::string table = at(2);
        announced_.tables.insert(table);
        std::vector<std::string> group;
        int depth = 1;
        // depth counts the opening parenthesis at token 3, so it starts at 1. For B VARCHAR ( 10 )
        // ): the inner "(" raises it to 2 and is kept in the group, the first ")" lowers it to 1,
        // and the last ")" reaches 0. That closes the group [B VARCHAR ( 10 )] and ends the loop.
        for (std::size_t i = 4; i < w.size() && depth > 0; ++i) {
            if (w[i] == "(") ++depth;
            if (w[i] == ")") --depth;
            if ((w[i] == "," && depth == 1) || depth == 0) {
                // Groups starting with CONSTRAINT or PRIMARY are table constraints, not columns;
                // every other group's first token is the column name.
                if (!group.empty() && group[0] != "CONSTRAINT" && group[0] != "PRIMARY") {
                    announced_.columns.emplace(table, group[0]);
                    // The group is joined with spaces and has a leading space added, so NOT NULL
                    // matches only as whole words: [A INTEGER NOT NULL] becomes " A INTEGER NOT
                    // NULL ".
                    const std::string text = " " + [&] { std::string j; for (auto& g : group) j += g + " "; return j; }();
                    if (text.find(" NOT NULL ") != std::string::npos) announced_.notNull.emplace(table, group[0]);
                }
                group.clear();
            } else {
                group.push_back(w[i]);
            }
        }
    } else if (at(0) == "ALTER" && at(1) == "TABLE") {
        const std::string table = at(2);
        // Constraint forms are checked before the plain ADD, since ADD CONSTRAINT would otherwise
        // be taken as a column named CONSTRAINT.
        if (at(3) == "ADD" && at(4) == "CONSTRAINT") {
            announced_.constraints.emplace(table, at(5));
        } else if (at(3) == "ADD") {
            announced_.columns.emplace(table, at(4));
            // The NOT NULL search covers the whole spaced statement and needs no trailing space,
            // because the phrase may end the text.
            if (spaced.find(" NOT NULL") != std::string::npos) announced_.notNull.emplace(table, at(4));
        } else if (at(3) == "DROP" && at(4) == "CONSTRAINT") {
            announced_.constraints.erase({table, at(5)});
        } else if (at(3) == "ALTER") {
            // The COLUMN keyword is optional. For "ALTER TABLE T ALTER COLUMN C TYPE D", c is 5,
            // at(5) is C, at(6) is TYPE and at(7) is D; without COLUMN every index moves down by
            // one.
            const std::size_t c = at(4) == "COLUMN" ? 5 : 4;
            if (at(c + 1) == "SET" && at(c + 2) == "NOT") announced_.notNull.emplace(table, at(c));
            if (at(c + 1) == "TYPE") announced_.domains[{table, at(c)}] = at(c + 2);
        }
    }
}

// n and t must already be uppercase, as Announce stores them uppercased. Domains, indices and
// triggers are never recorded, so for those kinds the answer is false.
bool TRotinasComunsConfiguracao::WasAnnounced(const std::string& n, int kind, const std::string& t) const {
    switch (kind) {
        case kTable: return announced_.tables.count(n) > 0;
        case kColumn: return announced_.columns.count({t, n}) > 0;
        case kNotNull: return announced_.notNull.count({t, n}) > 0;
        case kConstraint: return announced_.constraints.count({t, n}) > 0;
        case kGenerator: return announced_.generators.count(n) > 0;
        default: return false;
    }
}

// In script mode nothing reaches the database: the statement is recorded and handed to sink_.
// Otherwise the query is closed before its text changes, and parameter parsing is turned off so
// the text is sent as it stands.
void TRotinasComunsConfiguracao::Run(db::Query& query, const std::string& statement) {
    if (sink_) {
        Announce(statement);
        sink_(statement);
        return;
    }
    query.Close();
    query.SetParseParams(false);
    query.SetSql(statement);
    // Marked before execution, so even a structural statement that fails stops the snapshot being
    // used for the rest of the run.
    if (ChangesStructure(statement)) stale_ = true;
    query.ExecSql();
}

// Runs one statement in its own transaction and commits it. A failure is rethrown through
// db::ThrowWrapped, with the statement text and the cause in the message.
void TRotinasComunsConfiguracao::ExecuteCommand(db::Connection& c, db::Query& query,
                                                const std::string& statement) {
    try {
        db::Transaction tx(c);
        Run(query, statement);
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, fmt::format("Erro ao executar comando {} : Motivo.: {}", statement, e.what()));
    }
}

// Unlike ExecuteCommand, this uses a query of its own and rethrows every failure as a plain
// std::runtime_error, with the statement in its message.
void TRotinasComunsConfiguracao::ExecuteScript(db::Connection& c, const std::string& statement) {
    try {
        db::Transaction tx(c);
        db::Query q(c);
        Run(q, statement);
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("Erro ao executar script:{}; {}", statement, e.what()));
    }
}

// Same script-mode handling and staleness marking as Run, but the statement goes to the connection
// itself rather than through a Query and a transaction opened here.
void TRotinasComunsConfiguracao::ExecuteUnparsed(db::Connection& c, const std::string& statement) {
    if (sink_) {
        Announce(statement);
        sink_(statement);
        return;
    }
    if (ChangesStructure(statement)) stale_ = true;
    c.ExecuteUnparsed(statement);
}

// ---- probes ----------------------------------------------------------------------------

bool TRotinasComunsConfiguracao::ObjectExists(db::Connection& c, const std::string& name, int kind,
                                              const std::string& table) {
    // Catalogue names are compared in uppercase, so both the probed name and its table are
    // uppercased once here and used for every source.
    const std::string n = UpperText(name), t = UpperText(table);
    // Only a positive answer from the announcements is final: an object not announced is still
    // looked up in the real database, since the script may run against one that already has it.
    if (sink_ && WasAnnounced(n, kind, t)) return true;
    if (const CatalogueSnapshot* s = Snapshot(c)) {
        switch (kind) {
            case kDomain: return s->domains.count(n) > 0;
            case kTable: {
                const auto it = s->tables.find(n);
                // A table counts only when it has at least one column entry, just as the fallback
                // query counts rows in RDB$RELATION_FIELDS.
                return it != s->tables.end() && !it->second.empty();
            }
            case kColumn: return s->FindColumn(t, n) != nullptr;
            // Indices are keyed by name and table together, whereas constraints and triggers are
            // keyed by name and then checked against their table.
            case kIndex: return s->indices.count({n, t}) > 0;
            case kConstraint: {
                const auto it = s->constraints.find(n);
                return it != s->constraints.end() && it->second.table == t;
            }
            case kTrigger: {
                const auto it = s->triggers.find(n);
                // Only triggers flagged as user ones count, matching the RDB$FLAGS = 1 filter of
                // the query below.
                return it != s->triggers.end() && it->second.table == t && it->second.user;
            }
            case kGenerator: return s->generators.count(n) > 0;
            case kNotNull: {
                const auto* col = s->FindColumn(t, n);
                return col && col->notNull;
            }
            // Kinds the snapshot does not cover fall through to the query switch, and there an
            // unknown kind throws.
            default: break;
        }
    }
    // Reached outside a catalogue run, after a structural change, or for a kind the snapshot does
    // not answer. Each branch counts matching rows into EXISTE, which is read at the end.
    db::Query q(c);
    switch (kind) {
        case kDomain:
            q.SetSql("SELECT COUNT(*) EXISTE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :VERIFICACAO");
            q.ParamByName("VERIFICACAO").SetString(n);
            break;
        case kTable:
            q.SetSql("SELECT COUNT(*) EXISTE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :VERIFICATABELA ");
            q.ParamByName("VERIFICATABELA").SetString(n);
            break;
        case kColumn:
            q.SetSql("SELECT COUNT(*) EXISTE FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = :VERIFICACAMPO "
                     "AND RDB$RELATION_NAME = :VERIFICATABELA ");
            q.ParamByName("VERIFICACAMPO").SetString(n);
            q.ParamByName("VERIFICATABELA").SetString(t);
            break;
        case kIndex:
            q.SetSql("SELECT COUNT(*) EXISTE FROM RDB$INDICES WHERE RDB$INDEX_NAME = :VERIFICAINDEX "
                     "AND RDB$RELATION_NAME = :VERIFICATABELA");
            q.ParamByName("VERIFICAINDEX").SetString(n);
            q.ParamByName("VERIFICATABELA").SetString(t);
            break;
        case kConstraint:
            q.SetSql("SELECT COUNT(*) EXISTE FROM RDB$RELATION_CONSTRAINTS "
                     "WHERE RDB$CONSTRAINT_NAME = :VERIFICACONSTRAINT AND RDB$RELATION_NAME = :VERIFICATABELA");
            q.ParamByName("VERIFICACONSTRAINT").SetString(n);
            q.ParamByName("VERIFICATABELA").SetString(t);
            break;
        case kTrigger:
            // Here the names are embedded as QuotedStr literals rather than bound as parameters;
            // the padding spaces are part of the text only.
            q.SetSql("Select Count(*) As Existe                From Rdb$Triggers                        "
                     "Where Rdb$Trigger_name = " + QuotedStr(n) + "  And Rdb$Relation_name = " +
                     QuotedStr(t) + "  And Rdb$Flags = 1       ");
            break;
        case kGenerator:
            q.SetSql("Select Count(*) Existe From RDB$Generators Where RDB$Generator_Name = :Verificacao");
            q.ParamByName("Verificacao").SetString(n);
            break;
        case kNotNull:
            // Reads the flag itself rather than a count, so it returns early. A missing column
            // gives Eof, which means false; a row whose flag is null means the column accepts
            // nulls.
            q.SetSql("SELECT RDB$NULL_FLAG FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = " + QuotedStr(n) +
                     "  AND RDB$RELATION_NAME = " + QuotedStr(t));
            q.Open();
            return !q.Eof() && !q.FieldByName("RDB$NULL_FLAG").IsNull();
        default:
            throw std::invalid_argument("Tipo de objeto desconhecido: " + std::to_string(kind));
    }
    q.Open();
    return q.FieldByName("EXISTE").AsInteger() > 0;
}

// Returns the column's current domain name. In script mode, an announced TYPE change wins, and a
// column announced without one is reported as already having the wanted domain, so callers see
// nothing to change.
std::string TRotinasComunsConfiguracao::FieldDomain(const std::string& table, const std::string& column,
                                                    const std::string& wanted) {
    if (sink_) {
        const auto it = announced_.domains.find({UpperText(table), UpperText(column)});
        if (it != announced_.domains.end()) return it->second;
        if (announced_.columns.count({UpperText(table), UpperText(column)})) return wanted;  // as announced
    }
    // Probes the main connection rather than a passed one. When the snapshot has no such column,
    // the result is an empty string.
    if (const CatalogueSnapshot* s = Snapshot(MainConnection())) {
        const auto* col = s->FindColumn(UpperText(table), UpperText(column));
        const std::string tipo = col ? col->domain : std::string();
        return tipo != wanted ? tipo : wanted;
    }
    db::Query q(MainConnection());
    q.SetSql("SELECT RDB$FIELD_SOURCE TIPO FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :VERIFICATABELA "
             "AND RDB$FIELD_NAME = :VERIFICACAMPO");
    q.ParamByName("VERIFICATABELA").SetString(UpperText(table));
    q.ParamByName("VERIFICACAMPO").SetString(UpperText(column));
    q.Open();
    // RDB$FIELD_SOURCE comes back padded, so it is trimmed before the comparison.
    const std::string tipo = TrimText(q.FieldByName("TIPO").AsString());
    return tipo != wanted ? tipo : wanted;
}

// Compares the constraint's index segments, comma-joined in position order, with the wanted list
// uppercased and stripped of spaces. For example, "codemp, codigo" becomes CODEMP,CODIGO. The
// segments are looked up under an index named as the constraint.
bool TRotinasComunsConfiguracao::SamePrimaryKey(const std::string& constraint, const std::string& columns) {
    if (const CatalogueSnapshot* s = Snapshot(MainConnection())) {
        std::string current;
        if (const auto it = s->indexSegments.find(UpperText(constraint)); it != s->indexSegments.end())
            for (const auto& col : it->second) current += (current.empty() ? "" : ",") + col;
        return current == ReplaceAllText(UpperText(columns), " ", "");
    }
    db::Query q(MainConnection());
    q.SetSql(" SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS     WHERE RDB$INDEX_SEGMENTS.RDB$INDEX_NAME = " +
             QuotedStr(UpperText(constraint)) + " ORDER BY RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION   ");
    std::string current;
    for (q.Open(); !q.Eof(); q.Next()) {
        if (!current.empty()) current += ",";
        current += TrimText(q.FieldByName("RDB$FIELD_NAME").AsString());
    }
    return current == ReplaceAllText(UpperText(columns), " ", "");
}

// ---- structure -------------------------------------------------------------------------

bool TRotinasComunsConfiguracao::SetNullFlag(db::Connection& c, const std::string& table,
                                             const std::string& nullability, const std::string& column) {
    // Always returns true or throws. The nullability is uppercased but not trimmed before the
    // comparison: exactly NOT NULL gives SET NOT NULL, and any other text gives DROP NOT NULL.
    RequirePlainIdentifier(table, "tabela");
    RequirePlainIdentifier(column, "campo");
    // The engine keeps the catalogue to itself: the NOT NULL flag changes through DDL.
    const std::string statement = "ALTER TABLE " + UpperText(table) + " ALTER " + UpperText(column) +
                                  (UpperText(nullability) == "NOT NULL" ? " SET NOT NULL" : " DROP NOT NULL");
    try {
        db::Transaction tx(c);
        db::Query q(c);
        Run(q, statement);
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "fbAtualizaEstruturaCampo - TAB:" + table + " CAMP:" + column +
                                 "Exceção: " + e.what());
    }
    return true;
}

// Brings one column to the wanted domain and nullability. A missing table is created holding just
// this column; otherwise a missing column is added, a different domain is changed, or the null
// flag is adjusted. Only one of these happens per call, so a type change leaves nullability for a
// later call. Nulls are then filled with defaultValue. The function returns true or throws.
bool TRotinasComunsConfiguracao::fbAtualizaEstruturaCampo(db::Connection& c, db::Query& query,
                                                          const std::string& table, const std::string& column,
                                                          const std::string& domain,
                                                          const std::string& nullability,
                                                          const std::string& defaultValue) {
    RequirePlainIdentifier(table, "tabela");
    RequirePlainIdentifier(column, "campo");
    RequirePlainIdentifier(domain, "domínio");
    // Any transaction the caller left open is committed before this call's own transaction begins.
    db::Transaction::CommitActive(c);
    db::Transaction tx(c);
    auto fail = [&](const std::exception& e) {
        return std::runtime_error("fbAtualizaEstruturaCampo - TAB:" + table + " CAMP:" + column +
                                  "Exceção: " + e.what());
    };
    // The new table receives domain and nullability but no DEFAULT clause; existing rows cannot
    // exist yet, and the fill below covers the default.
    if (!ObjectExists(c, table, kTable, "")) {
        fbAtualizaEstruturaTabela(c, query, table, column, domain, nullability);
        db::Transaction::CommitActive(c);
    } else {
        // The domain must exist only when the table already exists; the creation branch passes it
        // to CREATE TABLE unchecked here.
        if (!ObjectExists(c, domain, kDomain, ""))
            throw std::runtime_error("fbAtualizaEstruturaCampo - Exceção: Dominio não existe " + domain);
        if (!ObjectExists(c, column, kColumn, table)) {
            // Example: table T, column C, domain VARCHAR30, default X, nullability NOT NULL gives
            // "ALTER TABLE T ADD C VARCHAR30 DEFAULT 'X' NOT NULL". A blank default leaves out the
            // DEFAULT part.
            const std::string statement =
                TrimText(defaultValue).empty()
                    ? "ALTER TABLE " + table + " ADD " + column + " " + domain + " " + nullability
                    : "ALTER TABLE " + table + " ADD " + column + " " + domain + " DEFAULT " +
                          QuotedStr(defaultValue) + " " + nullability;
            try {
                Run(query, statement);
                db::Transaction::CommitActive(c);
            } catch (const std::exception& e) {
                throw fail(e);
            }
        } else if (const std::string current = FieldDomain(table, column, domain); current != UpperText(domain) &&
                                                                                   current != domain) {
            // A direct catalogue update is refused by the engine; the DDL gives the same result.
            try {
                Run(query, "ALTER TABLE " + UpperText(table) + " ALTER COLUMN " + UpperText(column) + " TYPE " +
                               UpperText(domain));
                db::Transaction::CommitActive(c);
            } catch (const std::exception& e) {
                throw fail(e);
            }
        } else {
            // Trimmed and uppercased, so " not null " also asks for NOT NULL.
            const bool wantNotNull = UpperText(TrimText(nullability)) == "NOT NULL";
            const bool isNotNull = ObjectExists(c, column, kNotNull, table);
            if (wantNotNull != isNotNull) SetNullFlag(c, table, nullability, column);
        }
    }
    // The fill uses a double-quoted literal. A default of 0 on column C becomes UPDATE ... SET C=
    // "0" WHERE C IS NULL, run through fbAtualizaDados with triggers off and capture suspended.
    if (!defaultValue.empty() && HasNullsOrInactiveTriggers(c, table, column)) {
        fbAtualizaDados(c, query, table, "A", column + "= " + DoubleQuoted(defaultValue), column + " IS NULL");
        db::Transaction::CommitActive(c);
    }
    // Closes the transaction opened at the start; each step above has already committed on its
    // own.
    tx.Commit();
    return true;
}

// The fill of a column's nulls has nothing to change when there is no null and every trigger of
// the table is already active: skipping it saves the trigger switching and three commits.
bool TRotinasComunsConfiguracao::HasNullsOrInactiveTriggers(db::Connection& c, const std::string& table,
                                                            const std::string& column) {
    // Uppercased here because it is both compared with announced names and spliced into the SELECT
    // statements below.
    const std::string t = UpperText(table);
    // A column the script has only announced cannot be read yet: its fill is announced too.
    if (sink_) {
        // A table only announced has no rows; a column only announced is null in every row.
        if (WasAnnounced(t, kTable, "")) return false;
        // A column that is neither announced nor in the database is treated as all nulls.
        // ObjectExists already answers true for announced columns.
        if (!ObjectExists(c, column, kColumn, table)) return true;
        // A column that was only announced is null in every row, so there is something to fill
        // exactly when the table has any row.
        if (WasAnnounced(UpperText(column), kColumn, t)) {
            db::Query any(c);
            any.SetSql("SELECT FIRST 1 1 FROM " + t);
            any.Open();
            return !any.Eof();
        }
    }
    // An inactive user trigger counts as something to change, because fbAtualizaDados ends by
    // switching every user trigger of the table on.
    if (const CatalogueSnapshot* s = Snapshot(c)) {
        for (const auto& [name, trigger] : s->triggers)
            if (trigger.table == t && trigger.user && trigger.inactive) return true;
    } else {
        db::Query q(c);
        q.SetSql("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = :T AND RDB$FLAGS = 1 "
                 "AND RDB$TRIGGER_INACTIVE = 1");
        q.ParamByName("T").SetString(t);
        q.Open();
        if (q.FieldAt(0).AsInteger() > 0) return true;
    }
    db::Query q(c);
    // FIRST 1 stops at the first null row instead of counting them all.
    q.SetSql("SELECT FIRST 1 1 FROM " + t + " WHERE " + UpperText(column) + " IS NULL");
    q.Open();
    return !q.Eof();
}

// Creates a table holding a single column in its own transaction. The function returns true or
// throws, with table and column in the message.
bool TRotinasComunsConfiguracao::fbAtualizaEstruturaTabela(db::Connection& c, db::Query& query,
                                                           const std::string& table, const std::string& column,
                                                           const std::string& domain,
                                                           const std::string& nullability) {
    RequirePlainIdentifier(table, "tabela");
    RequirePlainIdentifier(column, "campo");
    try {
        db::Transaction tx(c);
        Run(query, "CREATE TABLE " + table + "(" + column + " " + domain + " " + nullability + ")");
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "fbAtualizaEstruturaTabela TAB:" + table + " CAMP:" + column + e.what());
    }
    return true;
}

// An existing generator is left untouched, including its value. Only a new one with a non-zero
// value gets SetGeneratorValue; with value 0 it keeps the value it was created with.
bool TRotinasComunsConfiguracao::fbAtualizaGenerator(db::Connection& c, db::Query& query,
                                                     const std::string& name, std::int64_t value) {
    RequirePlainIdentifier(name, "generator");
    db::Transaction::CommitActive(c);
    if (ObjectExists(c, name, kGenerator, "")) return true;
    try {
        db::Transaction tx(c);
        Run(query, "Create Generator " + name);
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "fbAtualizaGenerator GEN:" + name + "Exceção: " + e.what());
    }
    if (value != 0) SetGeneratorValue(c, query, name, value);
    return true;
}

// Sets the value in its own transaction and returns true or throws. Example: 3000000000 exceeds
// 2147483647, so dialect 3 is used; 5 uses dialect 0, the same setting Reset restores.
bool TRotinasComunsConfiguracao::SetGeneratorValue(db::Connection& c, db::Query& query,
                                                   const std::string& name, std::int64_t value) {
    RequirePlainIdentifier(name, "generator");
    try {
        db::Transaction tx(c);
        // Generators are 64-bit; dialect 1 cannot write a literal beyond 32 bits, dialect 3 can.
        const bool wide = value > 2147483647LL || value < -2147483648LL;
        query.SetDialect(wide ? 3 : 0);
        // Its destructor runs when the try block ends, including when Run throws, so the shared
        // query never keeps dialect 3 for later statements.
        struct Reset {
            db::Query& q;
            ~Reset() { q.SetDialect(0); }
        } reset{query};
        Run(query, "SET GENERATOR " + name + " TO " + std::to_string(value));
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "FbAtualizaGenerator GEN:" + name + "Exceção: " + e.what());
    }
    return true;
}

// Does nothing when the switch column does not exist. The update runs in the caller's transaction
// and sets every PARATLM row; the capture procedure logs only while the switch is 0 or null.
void TRotinasComunsConfiguracao::SetCaptureSuspended(db::Connection& c, db::Query& query, bool suspended) {
    if (!ObjectExists(c, "INTEGGERAL", kColumn, "PARATLM")) return;
    Run(query, std::string("Update ParaTlm                 Set IntegGeral = ") + (suspended ? "1" : "0"));
}

// Switches every user trigger of the table on or off. All names are read and the list query closed
// before any ALTER TRIGGER runs, and the alters share one transaction committed at the end.
void TRotinasComunsConfiguracao::SetTableTriggersActive(db::Connection& c, const std::string& table,
                                                        bool active) {
    db::Query list(c);
    list.SetSql(" Select RDB$Triggers.RDB$Trigger_Name As NomeTrigger  From RDB$Triggers                                    "
                "Where RDB$Triggers.RDB$Relation_Name = :PTabela       And Rdb$Flags = 1                                  ");
    list.ParamByName("PTabela").SetString(UpperText(table));
    std::vector<std::string> names;
    for (list.Open(); !list.Eof(); list.Next()) names.push_back(TrimText(list.FieldByName("NomeTrigger").AsString()));
    list.Close();
    // Committed before the data change: a trigger switched off in the same transaction
    // would still fire.
    db::Transaction::CommitActive(c);
    db::Transaction tx(c);
    db::Query q(c);
    for (const auto& n : names) {
        // Each name read from the catalogue is checked before it is spliced in; an invalid one
        // throws partway through the loop.
        RequirePlainIdentifier(n, "trigger");
        Run(q, " Alter Trigger " + n + (active ? " Active " : " Inactive "));
    }
    tx.Commit();
}

// The action "A" builds an UPDATE, "I" an INSERT, and any other value a DELETE. part1 and part2 go
// into the text as given. For example, (T, "I", "A,B", "1,2") gives INSERT INTO T(A,B) VALUES
// (1,2), while a part2 starting with SELECT is used as the row source instead.
bool TRotinasComunsConfiguracao::fbAtualizaDados(db::Connection& c, db::Query& query,
                                                 const std::string& table, const std::string& action,
                                                 const std::string& part1, const std::string& part2) {
    RequirePlainIdentifier(table, "tabela");
    db::Transaction::CommitActive(c);
    const bool update = action == "A";
    std::string statement;
    if (update) {
        statement = "UPDATE " + table + " SET " + part1 + (TrimText(part2).empty() ? "" : " WHERE " + part2);
    } else if (action == "I") {
        statement = UpperText(TrimText(part2)).rfind("SELECT", 0) == 0
                        ? "INSERT INTO " + table + "(" + part1 + ") " + part2
                        : "INSERT INTO " + table + "(" + part1 + ") VALUES (" + part2 + ")";
    } else {
        statement = "DELETE FROM " + table + (TrimText(part2).empty() ? "" : " WHERE " + part2);
    }
    try {
        // Only updates run with the table's triggers off; inserts and deletes still fire them. The
        // switch commits on its own before the data transaction opens.
        if (update) SetTableTriggersActive(c, table, false);
        {
            db::Transaction tx(c);
            // The switch is set inside the same transaction: the fix is not logged, while other
            // programs' changes still are.
            SetCaptureSuspended(c, query, true);
            Run(query, statement);
            SetCaptureSuspended(c, query, false);
            tx.Commit();
        }
        if (update) SetTableTriggersActive(c, table, true);
    } catch (const std::exception& e) {
        // The message is kept before the recovery attempt, whose own failure is then ignored.
        const std::string reason = e.what();
        try {
            if (update) SetTableTriggersActive(c, table, true);
        } catch (const std::exception&) {
            // The original failure is the one to report.
        }
        throw std::runtime_error("fbAtualizaDados TAB:" + table + "Exceção: " + reason);
    }
    return true;
}

// kind "PK" makes a primary key; any other value makes a foreign key. The column list is split on
// commas and each name checked, but the statement uses the columns text as passed. The function
// returns true or throws.
bool TRotinasComunsConfiguracao::fbAtualizaEstruturaConstraint(db::Connection& c, db::Query& query,
                                                               const std::string& table,
                                                               const std::string& columns,
                                                               const std::string& name, const std::string& kind,
                                                               const std::string& refTable,
                                                               const std::string& refColumns) {
    RequirePlainIdentifier(table, "tabela");
    RequirePlainIdentifier(name, "constraint");
    std::vector<std::string> cols;
    {
        std::string part;
        std::istringstream in(columns);
        while (std::getline(in, part, ',')) {
            part = TrimText(part);
            RequirePlainIdentifier(part, "campo");
            cols.push_back(part);
        }
    }
    db::Transaction::CommitActive(c);
    db::Transaction tx(c);
    if (kind != "PK") {
        RequirePlainIdentifier(refTable, "tabela");
        // An existing foreign key is kept as it is, whatever its columns or target.
        if (ObjectExists(c, name, kConstraint, table)) return true;
        try {
            Run(query, "ALTER TABLE " + table + " ADD CONSTRAINT " + name + " FOREIGN KEY (" + columns +
                           ") REFERENCES " + refTable + " (" + refColumns + ")");
            db::Transaction::CommitActive(c);
        } catch (const std::exception& e) {
            db::ThrowWrapped(e, "fbAtualizaEstruturaConstraint TAB:" + table + " CONST:" + name +
                                     "Exceção: " + e.what());
        }
        return true;
    }
    if (ObjectExists(c, name, kConstraint, table)) {
        if (sink_ && WasAnnounced(UpperText(name), kConstraint, UpperText(table))) return true;
        // A key already on the same columns is kept, avoiding a drop and re-add.
        if (SamePrimaryKey(name, columns)) return true;
        try {
            Run(query, "ALTER TABLE " + table + " DROP CONSTRAINT " + name);
            db::Transaction::CommitActive(c);
        } catch (const std::exception& e) {
            db::ThrowWrapped(e, "fbAtualizaEstruturaConstraint - TAB:" + table + " CAMP:" + name +
                                     "Exceção: " + e.what());
        }
        // In script mode the database still holds the constraint, so the recursive call would find
        // it again and drop it again without end.
        if (sink_) return true;  // a script cannot see its own drop
        // After the drop, Run has marked the snapshot stale, so the recursive call's probe asks
        // the catalogue, finds no constraint and takes the add branch below.
        return fbAtualizaEstruturaConstraint(c, query, table, columns, name, kind, refTable, refColumns);
    }
    try {
        // Primary key columns must be NOT NULL before the key is added. Each missing flag is set
        // through SetNullFlag, which commits on its own.
        for (const auto& col : cols)
            if (!ObjectExists(c, col, kNotNull, table)) SetNullFlag(c, table, "NOT NULL", col);
        db::Transaction add(c);
        Run(query, "ALTER TABLE " + table + " ADD CONSTRAINT " + name + " PRIMARY KEY (" + columns + ")");
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "fbAtualizaEstruturaConstraint TAB:" + table + " CAMP:" + name +
                                 "Exceção: " + e.what());
    }
    return true;
}

// Prepares everything the capture triggers rely on, in order: the widened TABINTE.TABELA column,
// the switch column, exactly one PARATLM row, the switch at 0 (capture on), the generator, then
// the log table.
void TRotinasComunsConfiguracao::CreateCaptureStructures(db::Connection& c, db::Query& query) {
    // The log's table names need 30 characters. Only changed when different: every change
    // of a column's type costs the table one of its limited format versions.
    if (ObjectExists(c, "TABELA", kColumn, "TABINTE") && FieldDomain("TABINTE", "TABELA", "VARCHAR30") != "VARCHAR30")
        ExecuteCommand(c, query, "ALTER TABLE TABINTE ALTER COLUMN TABELA TYPE VARCHAR30");
    // Read before the column is added, because a freshly added column needs its value written
    // unconditionally.
    const bool hadSwitch = ObjectExists(c, "INTEGGERAL", kColumn, "PARATLM");
    if (!hadSwitch) ExecuteCommand(c, query, "ALTER TABLE PARATLM ADD INTEGGERAL INTEIRO");
    EnsureCaptureSwitchRow(c, query);
    // Written only when it is not on already: PARATLM may itself be captured.
    bool switchOff = true;
    if (hadSwitch) {
        db::Query on(c);
        on.SetSql("SELECT COUNT(*) FROM PARATLM WHERE INTEGGERAL IS DISTINCT FROM 0");
        on.Open();
        // IS DISTINCT FROM 0 also counts null switches, so a row with a null switch is rewritten
        // to 0.
        switchOff = on.FieldAt(0).AsInteger() > 0;
    }
    if (switchOff) ExecuteCommand(c, query, "UPDATE PARATLM SET INTEGGERAL = 0 ");
    if (!ObjectExists(c, "G_ORDEMINTEG", kGenerator, ""))
        ExecuteCommand(c, query, "CREATE GENERATOR G_ORDEMINTEG");
    EnsureChangeLogTable(c, query);
}

// Creates the log table with its primary key when missing, then adds any missing column and the
// key, and finally widens key slots narrower than kKeySlotWidths. In script mode a newly created
// table stops after its key.
void TRotinasComunsConfiguracao::EnsureChangeLogTable(db::Connection& c, db::Query& query) {
    if (!ObjectExists(c, "MVINTEGGERAL", kTable, "")) {
        std::string create = "CREATE TABLE MVINTEGGERAL (";
        for (std::size_t i = 0; i < std::size(kLogColumns); ++i)
            create += std::string(i ? ", " : "") + kLogColumns[i].name + " " + kLogColumns[i].domain;
        ExecuteCommand(c, query, create + ")");
        ExecuteCommand(c, query, "ALTER TABLE MVINTEGGERAL ADD CONSTRAINT PK_MVINTEGGERAL PRIMARY KEY (ORDEM)");
        if (sink_) return;
    }
    // A log first created with one column by an older upgrade is completed here.
    for (const auto& col : kLogColumns)
        if (!ObjectExists(c, col.name, kColumn, "MVINTEGGERAL"))
            ExecuteCommand(c, query, std::string("ALTER TABLE MVINTEGGERAL ADD ") + col.name + " " + col.domain);
    for (const auto& col : kLogDateColumns)
        if (!ObjectExists(c, col.name, kColumn, "MVINTEGGERAL"))
            ExecuteCommand(c, query, std::string("ALTER TABLE MVINTEGGERAL ADD ") + col.name + " " + col.domain);
    if (!ObjectExists(c, "PK_MVINTEGGERAL", kConstraint, "MVINTEGGERAL"))
        ExecuteCommand(c, query, "ALTER TABLE MVINTEGGERAL ADD CONSTRAINT PK_MVINTEGGERAL PRIMARY KEY (ORDEM)");
    // Older logs kept 40 characters of the first key slot while the procedure takes 50: a
    // longer key made the shop's own write fail. Widening keeps every stored row.
    db::Query widths(c);
    // Reads the character length of every CHAVE column, so that narrow slots can be found.
    widths.SetSql("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                  "WHERE RF.RDB$RELATION_NAME = 'MVINTEGGERAL' AND RF.RDB$FIELD_NAME STARTING WITH 'CHAVE'");
    std::vector<std::string> narrow;
    // The ALTERs are collected and run only after this query is closed, so no DDL executes while
    // it is still reading the catalogue. Example: CHAVE0 stored at 40 characters against a width
    // of 50 yields "ALTER TABLE MVINTEGGERAL ALTER COLUMN CHAVE0 TYPE VARCHAR50", which names a
    // domain built from the width.
    for (widths.Open(); !widths.Eof(); widths.Next()) {
        const std::string name = widths.FieldAt(0).AsString();
        for (std::size_t i = 0; i < kKeySlots; ++i)
            if (name == "CHAVE" + std::to_string(i) && !widths.FieldAt(1).IsNull() &&
                widths.FieldAt(1).AsInteger() < kKeySlotWidths[i])
                narrow.push_back("ALTER TABLE MVINTEGGERAL ALTER COLUMN " + name + " TYPE VARCHAR" +
                                 std::to_string(kKeySlotWidths[i]));
    }
    widths.Close();
    for (const auto& statement : narrow) ExecuteCommand(c, query, statement);
}

// PARATLM must hold exactly one row: none inserts one with the switch at 0, and more than one
// throws, asking for the extra rows to be removed.
void TRotinasComunsConfiguracao::EnsureCaptureSwitchRow(db::Connection& c, db::Query& query) {
    db::Query count(c);
    count.SetSql("SELECT COUNT(*) FROM PARATLM");
    count.Open();
    const std::int64_t rows = count.FieldAt(0).AsInteger();
    count.Close();
    if (rows == 1) return;
    if (rows > 1)
        throw std::runtime_error(fmt::format(
            "A tabela PARATLM tem {} registros, mas deve ter exatamente um: é nele que fica a chave da captura "
            "de alterações. Remova os registros a mais e execute a configuração novamente.",
            rows));
    try {
        ExecuteCommand(c, query, "INSERT INTO PARATLM (INTEGGERAL) VALUES (0)");
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("A tabela PARATLM não tem registro e não foi possível criá-lo; sem ele a "
                                        "captura de alterações não funciona. Cadastre os parâmetros gerais e execute "
                                        "a configuração novamente. Motivo: ") + e.what());
    }
}

// Builds the procedure's text with CRLF line breaks. It takes ACAO, TABELA and one parameter per
// key slot, sized from kKeySlotWidths, and inserts into ORDEM, ACAO, TABELA and CHAVE0 through
// CHAVE9. ORDEM comes from GEN_ID(G_ORDEMINTEG,1), so each logged change takes the generator's
// next number.
std::string TRotinasComunsConfiguracao::CaptureProcedureStatement() {
    std::string params = "(ACAO VARCHAR(1), TABELA VARCHAR(30)";
    std::string columns = "ORDEM, ACAO, TABELA", values = "VALUES(GEN_ID(G_ORDEMINTEG,1), :ACAO,:TABELA";
    for (std::size_t i = 0; i < kKeySlots; ++i) params += fmt::format(", CHAVE{} VARCHAR({})", i, kKeySlotWidths[i]);
    for (int i = 0; i <= 9; ++i) {
        columns += fmt::format(", CHAVE{}", i);
        values += fmt::format(",:CHAVE{}", i);
    }
    const char* nl = "\r\n";
    return std::string("CREATE OR ALTER PROCEDURE PGRAVA_MVINTEGGERAL") + nl + params + ")" + nl + "AS" + nl +
           "DECLARE VARIABLE MINTEGGERAL INTEGER;" + nl + "BEGIN" + nl +
           // Read as an aggregate: no row or several never make the shop's own write fail.
           "SELECT MAX(PARATLM.INTEGGERAL) FROM PARATLM INTO :MINTEGGERAL;" + nl +
           "IF (COALESCE(:MINTEGGERAL, 0) = 0) THEN" + nl +
           "INSERT INTO MVINTEGGERAL (" + columns + ")" + nl + values + ");" + nl + "END";
}

// ---- capture triggers ------------------------------------------------------------------

void TRotinasComunsConfiguracao::PrepareTriggersQuery(db::Query& t) {
    // Prepared once by the caller and re-bound for each table by AnyCaptureTrigger.
    t.SetSql("SELECT RDB$TRIGGERS.RDB$TRIGGER_NAME\n"
             "FROM RDB$TRIGGERS\n"
             "WHERE RDB$TRIGGERS.RDB$RELATION_NAME = :TABELA\n"
             "  AND RDB$TRIGGERS.RDB$TRIGGER_NAME  = :INC\n"
             "   OR RDB$TRIGGERS.RDB$TRIGGER_NAME  = :ALT\n"
             "   OR RDB$TRIGGERS.RDB$TRIGGER_NAME  = :EXC");
}

void TRotinasComunsConfiguracao::PreparePrimaryKeyQuery(db::Query& p) {
    // Returns the table's primary key columns in key order; that order decides the key slot each
    // column fills.
    p.SetSql("SELECT RDB$INDEX_SEGMENTS.RDB$FIELD_NAME\n"
             "FROM RDB$RELATION_CONSTRAINTS\n"
             "INNER JOIN RDB$INDEX_SEGMENTS ON RDB$RELATION_CONSTRAINTS.RDB$INDEX_NAME = RDB$INDEX_SEGMENTS.RDB$INDEX_NAME\n"
             "WHERE RDB$RELATION_CONSTRAINTS.RDB$RELATION_NAME   = :TABELA\n"
             "  AND RDB$RELATION_CONSTRAINTS.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\n"
             "ORDER BY RDB$INDEX_SEGMENTS.RDB$FIELD_POSITION");
}

namespace {
// Closes the shared query before re-binding it for this table, then reports whether it returned
// any row.
bool AnyCaptureTrigger(db::Query& triggers, const std::string& table) {
    triggers.Close();
    triggers.ParamByName("TABELA").SetString(table);
    triggers.ParamByName("INC").SetString(table + "_INC");
    triggers.ParamByName("ALT").SetString(table + "_ALT");
    triggers.ParamByName("EXC").SetString(table + "_EXC");
    triggers.Open();
    return !triggers.IsEmpty();
}
}  // namespace

bool TRotinasComunsConfiguracao::IsCapturableTable(const std::string& t) {
    // The log table and the other listed tables are never given capture triggers. On MVINTEGGERAL,
    // an insert trigger would call the procedure, which inserts into MVINTEGGERAL again.
    return t != "MVINTEGGERAL" && t != "MVINTEG" && t != "TABINTE" && t != "INTEGECF";
}

void TRotinasComunsConfiguracao::PrimaryKeyColumns(db::Query& primaryKey, const std::string& table,
                                                   KeySlots& slots) {
    // Closed first, so that the shared query can be re-bound for this table.
    primaryKey.Close();
    primaryKey.ParamByName("Tabela").SetString(table);
    std::vector<std::string> columns;
    for (primaryKey.Open(); !primaryKey.Eof(); primaryKey.Next())
        columns.push_back(TrimText(primaryKey.FieldByName("RDB$FIELD_NAME").AsString()));
    slots = ToKeySlots(table, columns);
}

TRotinasComunsConfiguracao::KeySlots TRotinasComunsConfiguracao::ToKeySlots(
    const std::string& table, const std::vector<std::string>& columns) {
    // More key columns than there are slots throws. A table with no primary key gives an empty
    // first slot, for which CaptureTriggerStatements builds no trigger.
    if (columns.size() > kKeySlots)
        throw std::runtime_error("A tabela " + table + " tem mais de " + std::to_string(kKeySlots) +
                                 " campos na chave primária e não pode ser sincronizada.");
    KeySlots slots;
    // Columns fill the leading slots in key order, and the remaining slots stay empty. Three key
    // columns fill slots 0 to 2.
    std::copy(columns.begin(), columns.end(), slots.begin());
    return slots;
}

std::string TRotinasComunsConfiguracao::NewToOldReference(const std::string& e) {
    // An unused slot, the empty literal "", passes through unchanged, since an empty value has no
    // old form.
    if (e == "\"\"") return e;
    // Drops the four characters of "NEW." and puts "OLD." in their place. For example, NEW.CODIGO
    // becomes OLD.CODIGO.
    return "OLD" + TrimText(e.size() > 4 ? e.substr(4) : std::string()).insert(0, ".");
}

namespace {
std::string CallLine(int indent, const char* action, const std::string& table,
                     const std::array<std::string, 10>& slots) {
    // Builds one PSQL call line. CallLine(4, "I", "T", slots) gives four spaces, then EXECUTE
    // PROCEDURE PGRAVA_MVINTEGGERAL("I", "T", followed by the ten slot expressions separated by
    // commas, then "); ".
    std::string line(static_cast<std::size_t>(indent), ' ');
    line += "EXECUTE PROCEDURE PGRAVA_MVINTEGGERAL(\"";
    line += action;
    line += "\", \"" + table + "\", ";
    for (std::size_t i = 0; i < slots.size(); ++i) line += slots[i] + (i + 1 < slots.size() ? ", " : "");
    return line + "); ";
}
}  // namespace

std::vector<std::string> TRotinasComunsConfiguracao::CaptureTriggerStatements(const std::string& table,
                                                                              const KeySlots& columns) {
    RequirePlainIdentifier(table, "tabela");
    if (columns[0].empty()) return {};
    std::array<std::string, 10> fresh, old;
    for (std::size_t i = 0; i < kKeySlots; ++i) {
        if (!columns[i].empty()) RequirePlainIdentifier(columns[i], "campo");
        // Unused slots become the empty literal "", so the call always passes one value per slot.
        fresh[i] = columns[i].empty() ? "\"\"" : "NEW." + columns[i];
        old[i] = NewToOldReference(fresh[i]);
    }
    auto statement = [&](const char* suffix, const char* when, const std::vector<std::string>& body) {
        std::string s = "CREATE TRIGGER " + table + suffix + " FOR " + table + "\r" + when + "\r" + "AS\rBEGIN\r";
        for (const auto& l : body) s += l + "\r";
        return s + "END";
    };
    // A key that changes must reach the replica as the old row's removal: the new key alone
    // would leave the old row there for ever.
    std::string keyChanged;
    // Stops at the first empty slot, since key columns fill the slots from 0 onwards. A key
    // (CODEMP, NUM) gives OLD.CODEMP IS DISTINCT FROM NEW.CODEMP OR OLD.NUM IS DISTINCT FROM
    // NEW.NUM.
    for (std::size_t i = 0; i < kKeySlots && !columns[i].empty(); ++i)
        keyChanged += (i ? " OR " : "") + std::string("OLD.") + columns[i] + " IS DISTINCT FROM NEW." + columns[i];
    std::vector<std::string> update;
    if (table == "OCITENS") {
        // For OCITENS, every update is logged as a removal of the old row followed by an insert of
        // the new one.
        update = {CallLine(4, "E", table, old), CallLine(4, "I", table, fresh)};
    } else if (table == "MVGERAL" || table == "PEDIDOC" || table == "PEDIDOI" || table == "PEDIDOCCOMPL" ||
               table == "PEDIDOICOMPL") {
        // These tables log an update only when neither the old nor the new flag equals "%". Inside
        // that block, a change of owner or key first logs the old row's removal, then the change
        // itself is logged as A.
        const bool mvgeral = table == "MVGERAL";
        const std::string flag = mvgeral ? "TURNO" : "FLAGINTEGRACAO";
        const std::string owner = mvgeral ? "CODIGOAGENTE" : "CODCLIENTE";
        // Null-safe: a row whose flag or owner is null is a row like any other.
        update = {"    IF ((COALESCE(OLD." + flag + ", \"\") <> \"%\") AND (COALESCE(NEW." + flag +
                      ", \"\") <> \"%\")) THEN ",
                  "       BEGIN",
                  "       IF (OLD." + owner + " IS DISTINCT FROM NEW." + owner + " OR " + keyChanged + ") THEN   ",
                  CallLine(10, "E", mvgeral ? std::string("MVGERAL") : table, old),
                  CallLine(7, "A", table, fresh),
                  "    END"};
    } else {
        // The IF governs only the next statement, the removal call, so the A call runs for every
        // update.
        update = {"    IF (" + keyChanged + ") THEN ", CallLine(6, "E", table, old), CallLine(4, "A", table, fresh)};
    }
    return {statement("_INC", "ACTIVE AFTER INSERT POSITION 0", {CallLine(4, "I", table, fresh)}),
            statement("_ALT", "ACTIVE AFTER UPDATE POSITION 0", update),
            statement("_EXC", "ACTIVE AFTER DELETE POSITION 0", {CallLine(4, "E", table, old)})};
}

void TRotinasComunsConfiguracao::DropCaptureTriggers(db::Connection& c, db::Query& query,
                                                     const std::string& table, db::Query& triggers) {
    RequirePlainIdentifier(table, "tabela");
    // The quick check on the shared query skips tables that have no capture trigger at all.
    if (!AnyCaptureTrigger(triggers, table)) return;
    triggers.Close();
    // Only the triggers that exist: a half-captured table must not block its own repair.
    for (const char* suffix : kCaptureSuffixes)
        if (ObjectExists(c, table + suffix, kTrigger, table)) ExecuteCommand(c, query, "DROP TRIGGER " + table + suffix);
}

// Creates all three triggers only when the table has none of them. A table holding just one or two
// is left as it is; DropCaptureTriggers clears it first. Each trigger is created in its own
// transaction.
void TRotinasComunsConfiguracao::CreateCaptureTriggers(db::Connection& c, db::Query& query,
                                                       const std::string& table, db::Query& triggers,
                                                       db::Query& primaryKey) {
    RequirePlainIdentifier(table, "tabela");
    if (AnyCaptureTrigger(triggers, table)) return;
    triggers.Close();
    KeySlots slots;
    PrimaryKeyColumns(primaryKey, table, slots);
    for (const auto& s : CaptureTriggerStatements(table, slots)) ExecuteCommand(c, query, s);
}

// Works from a catalogue snapshot the caller already holds instead of probing. It drops whatever
// capture triggers exist and, when capture is wanted and allowed for the table, recreates them,
// all in one transaction committed once.
void TRotinasComunsConfiguracao::ReplaceCaptureTriggers(db::Connection& c, db::Query& query,
                                                        const std::string& table, bool capture,
                                                        const CatalogueSnapshot& catalogue) {
    RequirePlainIdentifier(table, "tabela");
    std::vector<std::string> statements;
    for (const char* suffix : kCaptureSuffixes)
        if (catalogue.triggers.count(table + suffix)) statements.push_back("DROP TRIGGER " + table + suffix);
    if (capture && IsCapturableTable(table)) {
        const auto key = catalogue.primaryKeys.find(table);
        const KeySlots slots = ToKeySlots(table, key == catalogue.primaryKeys.end() ? std::vector<std::string>{}
                                                                                     : key->second);
        for (auto& s : CaptureTriggerStatements(table, slots)) statements.push_back(std::move(s));
    }
    if (statements.empty()) return;
    // In script mode the statements bypass Run, so they are neither announced nor marked as
    // structural changes.
    if (sink_) {
        for (const auto& st : statements) sink_(st);
        return;
    }
    db::Transaction::CommitActive(c);
    std::string current;
    try {
        db::Transaction tx(c);
        for (const auto& s : statements) {
            // Kept so the error message names the statement that failed, not the last one in the
            // list.
            current = s;
            Run(query, s);
        }
        tx.Commit();
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, fmt::format("Erro ao executar comando {} : Motivo.: {}", current, e.what()));
    }
}

// Rewrites the three serial-check triggers of MVGERAL only when they already exist; a missing one
// is skipped, never created. The stored state is read through the main connection, while rewrites
// run on c.
void TRotinasComunsConfiguracao::RewriteSerialCheckTriggers(db::Connection& c, db::Query& query) {
    struct Rewrite {
        const char* name;
        const char* when;
        const char* condition;
        const char* call;
    };
    static const Rewrite rewrites[] = {
        {"MVGERAL_BI_CONTSER", "ACTIVE BEFORE INSERT POSITION 0", "If (COALESCE(NEW.INTEGOFFLINE,\"N\") <> \"S\") Then",
         "execute procedure PChecaQuantidadeSeries(New.CodEmpresa, New.CodigoAgente, New.Documento, New.CodProd, New.TipoMov, New.Quantidade);"},
        {"MVGERAL_BU_CONTSER", "ACTIVE BEFORE UPDATE POSITION 0",
         "If (((Old.Turno is null) or (Old.Turno <> \"%\")) and ((New.Turno is null) or (New.Turno <> \"%\")) and "
         "(COALESCE(NEW.INTEGOFFLINE,\"N\") <> \"S\")) Then",
         "execute procedure PChecaQuantidadeSeries(New.CodEmpresa, New.CodigoAgente, New.Documento, New.CodProd, New.TipoMov, New.Quantidade);"},
        {"MVGERAL_BD_CONTSER", "ACTIVE BEFORE DELETE POSITION 0", "If (COALESCE(OLD.INTEGOFFLINE,\"N\") <> \"S\") Then",
         "execute procedure PChecaQuantidadeSeries(Old.CodEmpresa, Old.CodigoAgente, Old.Documento, Old.CodProd, Old.TipoMov, 0);"},
    };
    // What the three hold now: a trigger already as written here is left alone (a rewrite is a
    // commit and a new format of the table's metadata every time the window opens).
    struct Stored {
        // Trigger type and position as read from RDB$TRIGGER_TYPE and RDB$TRIGGER_SEQUENCE.
        int type = 0, position = 0;
        // True when RDB$TRIGGER_INACTIVE is 1; a null or 0 reads as active.
        bool inactive = false;
        // The source exactly as stored, compared only after both sides are normalised.
        std::string source;
    };
    std::map<std::string, Stored> stored;
    {
        db::Query q(MainConnection());
        q.SetSql("SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, "
                 "RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'MVGERAL' AND RDB$FLAGS = 1 AND "
                 "RDB$TRIGGER_NAME IN ('MVGERAL_BI_CONTSER', 'MVGERAL_BU_CONTSER', 'MVGERAL_BD_CONTSER')");
        // The names are trimmed in SQL, so the keys match the rewrites' names exactly.
        for (q.Open(); !q.Eof(); q.Next())
            stored[q.FieldAt(0).AsString()] = Stored{static_cast<int>(q.FieldAt(1).AsInteger()),
                                                     static_cast<int>(q.FieldAt(2).AsInteger()),
                                                     q.FieldAt(3).AsInteger() == 1, q.FieldAt(4).AsString()};
    }
    // RDB$TRIGGER_TYPE of before insert, before update, before delete.
    const int types[] = {1, 3, 5};
    // types is indexed in step with rewrites, so their order must stay the same.
    for (std::size_t i = 0; i < std::size(rewrites); ++i) {
        const Rewrite& r = rewrites[i];
        const auto it = stored.find(r.name);
        if (it == stored.end()) continue;
        const std::string statement = std::string(" CREATE OR ALTER TRIGGER ") + r.name + " FOR MVGERAL\r" + r.when +
                                      "\rAS\r BEGIN\r" + r.condition + "\r" + r.call + "\r END";
        const Stored& t = it->second;
        // The comparison uses only the stored part from AS onwards, with line breaks and spacing
        // removed on both sides; an inactive or repositioned trigger is always rewritten.
        if (t.type == types[i] && t.position == 0 && !t.inactive &&
            psql::Normalised(t.source) == psql::Normalised(psql::StoredPart(statement)))
            continue;
        ExecuteCommand(c, query, statement);
    }
}
