/*
 * Reads the database's system catalogue once into in-memory maps and sets, so that later probes
 * need no further queries. Read runs eight queries in turn over one reused query object, reopening
 * it after each new SQL text, and stores names trimmed. The primary keys are not queried: they are
 * derived at the end from the constraints and index segments already read, so those two reads must
 * come before that step. FindColumn answers from the table map alone.
 */
#include "integration/CatalogueSnapshot.h"

#include "db/Query.h"

CatalogueSnapshot CatalogueSnapshot::Read(db::Connection& c) {
    CatalogueSnapshot s;
    db::Query q(c);
    q.SetSql("SELECT TRIM(RDB$RELATION_NAME) AS T, TRIM(RDB$FIELD_NAME) AS F, TRIM(RDB$FIELD_SOURCE) AS D, "
             "RDB$NULL_FLAG AS N FROM RDB$RELATION_FIELDS");
    // A set null flag marks the column as not null, and an absent flag reads as nullable. A
    // repeated (table, column) pair keeps the last row read.
    for (q.Open(); !q.Eof(); q.Next())
        s.tables[q.FieldAt(0).AsString()][q.FieldAt(1).AsString()] =
            Column{q.FieldAt(2).AsString(), !q.FieldAt(3).IsNull()};
    // The implicit domains of columns (RDB$...) are never asked for by name.
    q.SetSql("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$'");
    for (q.Open(); !q.Eof(); q.Next()) s.domains.insert(q.FieldAt(0).AsString());
    q.SetSql("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$INDICES");
    for (q.Open(); !q.Eof(); q.Next()) s.indices.emplace(q.FieldAt(0).AsString(), q.FieldAt(1).AsString());
    q.SetSql("SELECT TRIM(RDB$CONSTRAINT_NAME), TRIM(RDB$RELATION_NAME), TRIM(RDB$CONSTRAINT_TYPE), "
             "TRIM(RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS");
    for (q.Open(); !q.Eof(); q.Next())
        s.constraints[q.FieldAt(0).AsString()] =
            Constraint{q.FieldAt(1).AsString(), q.FieldAt(2).AsString(), q.FieldAt(3).AsString()};
    q.SetSql("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS "
             "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION");
    for (q.Open(); !q.Eof(); q.Next()) s.indexSegments[q.FieldAt(0).AsString()].push_back(q.FieldAt(1).AsString());
    q.SetSql("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$FLAGS, RDB$TRIGGER_INACTIVE, "
             "RDB$TRIGGER_TYPE FROM RDB$TRIGGERS");
    // Only a flags value of exactly 1 counts as a user trigger, and only an inactive value of
    // exactly 1 counts as inactive. Any other value gives false.
    for (q.Open(); !q.Eof(); q.Next())
        s.triggers[q.FieldAt(0).AsString()] = Trigger{q.FieldAt(1).AsString(), q.FieldAt(2).AsInteger() == 1,
                                                      q.FieldAt(3).AsInteger() == 1,
                                                      static_cast<int>(q.FieldAt(4).AsInteger())};
    // Each primary-key constraint maps its table to the ordered columns of its index. A key whose
    // index has no segments still gets an entry with an empty list. So a table is in primaryKeys
    // exactly when it has a primary-key constraint.
    for (const auto& [name, constraint] : s.constraints)
        if (constraint.type == "PRIMARY KEY") {
            const auto segments = s.indexSegments.find(constraint.index);
            s.primaryKeys[constraint.table] =
                segments == s.indexSegments.end() ? std::vector<std::string>{} : segments->second;
        }
    q.SetSql("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS");
    for (q.Open(); !q.Eof(); q.Next()) s.generators.insert(q.FieldAt(0).AsString());
    // Procedure names are upper-cased as well as trimmed, so lookups in procedures must use upper
    // case.
    q.SetSql("SELECT TRIM(UPPER(RDB$PROCEDURE_NAME)) FROM RDB$PROCEDURES");
    for (q.Open(); !q.Eof(); q.Next()) s.procedures.insert(q.FieldAt(0).AsString());
    return s;
}

const CatalogueSnapshot::Column* CatalogueSnapshot::FindColumn(const std::string& table,
                                                               const std::string& column) const {
    // Returns null when either the table or the column is unknown. The pointer points into this
    // snapshot's map, so it holds only while that map is left unchanged.
    const auto t = tables.find(table);
    if (t == tables.end()) return nullptr;
    const auto c = t->second.find(column);
    return c == t->second.end() ? nullptr : &c->second;
}
