/*
 * Shared gtest fixture for the change-capture tests. It registers its connection with
 * SetMainConnection in SetUp and clears it in TearDown. Helpers tick a set of tables and apply the
 * selection through TableSelection, run SQL, read single values, report which capture triggers a
 * table has, and dump the catalog as text so two runs can be compared.
 */
#pragma once
// A copy of the shop database with the main connection open and the toolkit at hand.
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "integration/TableSelection.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

class CaptureFixture : public ::testing::Test {
public:
    void SetUp() override {
        c.Open(shop.Settings());
        SetMainConnection(&c);
    }
    // Cleared so that nothing keeps a pointer to this fixture's connection after the fixture is
    // gone.
    void TearDown() override { SetMainConnection(nullptr); }

    // Ticks exactly the given tables and applies the selection.
    void Capture(const std::set<std::string>& ticked) {
        auto tables = TableSelection::LoadTables(c);
        // Every loaded table is set, not just the named ones, so any table missing from ticked is
        // unticked on apply.
        for (auto& t : tables) t.ticked = ticked.count(t.name) > 0;
        TableSelection::ApplyTableSelection(toolkit, c, command, tables, {}, outcome);
    }
    void Exec(const std::string& sql) { c.ExecuteUnparsed(sql); }
    std::string Scalar(const std::string& sql) {
        db::Query q(c);
        q.SetSql(sql);
        q.Open();
        // Returns the placeholder (none) when there is no row, instead of reading a field of an
        // empty result.
        return q.Eof() ? std::string("(none)") : q.FieldAt(0).AsString();
    }
    // std::stoll would throw on the placeholder, but COUNT(*) always yields one row.
    long long Count(const std::string& from) { return std::stoll(Scalar("SELECT COUNT(*) FROM " + from)); }
    // Capture triggers of a table that exist, as "INC,ALT,EXC" letters.
    std::string CaptureTriggers(const std::string& table) {
        std::string out;
        for (const char* s : {"_INC", "_ALT", "_EXC"})
            if (toolkit.ObjectExists(c, table + s, TRotinasComunsConfiguracao::kTrigger, table)) out += s;
        return out;
    }

    // Everything that describes the structure, to compare two runs.
    std::string Structure() {
        std::string out;
        // Each query folds one catalog table into a single ordered, comma-joined line. The last
        // one counts the offline function rows and lists their INTEGRA flags.
        for (const char* sql : {
                 "SELECT LIST(TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ':' || "
                 "TRIM(RDB$FIELD_SOURCE) || COALESCE(RDB$NULL_FLAG, 0), ',') FROM (SELECT * FROM "
                 "RDB$RELATION_FIELDS ORDER BY 1, 2)",
                 "SELECT LIST(TRIM(RDB$TRIGGER_NAME) || RDB$TRIGGER_INACTIVE, ',') FROM (SELECT * FROM "
                 "RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY RDB$TRIGGER_NAME)",
                 "SELECT LIST(TRIM(RDB$CONSTRAINT_NAME), ',') FROM (SELECT * FROM RDB$RELATION_CONSTRAINTS ORDER BY 1)",
                 "SELECT LIST(TRIM(RDB$GENERATOR_NAME), ',') FROM (SELECT * FROM RDB$GENERATORS ORDER BY 1)",
                 "SELECT LIST(TRIM(RDB$PROCEDURE_NAME), ',') FROM (SELECT * FROM RDB$PROCEDURES ORDER BY 1)",
                 "SELECT COUNT(*) FROM RDB$FORMATS",
                 "SELECT COUNT(*) || '/' || (SELECT COUNT(*) FROM FUNCIONALIDADETABELAOFFLINE) || '/' || "
                 "(SELECT LIST(INTEGRA, '') FROM FUNCIONALIDADEOFFLINE) FROM FUNCIONALIDADEOFFLINE"})
            out += Scalar(sql) + "\n";
        return out;
    }

    // Members are built in declaration order, and command is constructed on c, so c must stay
    // declared before command.
    testsupport::TestDatabase shop;
    testsupport::DialogRecorder dialogs;
    db::Connection c;
    TRotinasComunsConfiguracao toolkit;
    // Notices reach the recorder as they would reach the window's dialogs.
    Outcome outcome = ShownOutcome();
    db::Query command{c};
};
