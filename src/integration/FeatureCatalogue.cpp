// The feature catalogue: 18 features and the tables of each, seeded from the data file
// schema/feature_seed.tsv compiled into the program.
#include "integration/FeatureCatalogue.h"

#include "db/DbError.h"
#include "db/Transaction.h"

#include "data/funcoes.h"
#include "integration/FeatureSeedData.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "schema/CatalogueTables.h"

#include <fmt/format.h>
#include <set>
#include <stdexcept>

// Parsed once, on the first call, and kept for the program's life; later calls return the same
// object.
const schema::FeatureSeed& FeatureSeed() {
    static const schema::FeatureSeed seed = schema::ParseFeatureSeed(kFeatureSeedText);
    return seed;
}

namespace {

void AddFeature(db::Query& write, int number, const std::string& name) {
    // Feature 10 was renamed: the new name replaces the old one (and its flag starts over).
    write.SetSql(number == 10
                     ? " Update Or Insert Into FUNCIONALIDADEOFFLINE                    "
                       "(IDENTIFICADOR,NOMEFUNCIONALIDADE,INTEGRA)     Values (:PIDENTIFICADOR, "
                       ":PNOMEFUNCIONALIDADE,                :PINTEGRA) MATCHING (IDENTIFICADOR)        "
                     : "Insert Into FUNCIONALIDADEOFFLINE                               (   "
                       "IDENTIFICADOR,NOMEFUNCIONALIDADE,INTEGRA)    VALUES "
                       "(:PIDENTIFICADOR,:PNOMEFUNCIONALIDADE,:PINTEGRA)");
    // Every feature is written with INTEGRA "N", whether it is inserted or replaces feature 10.
    write.ParamByName("PIDENTIFICADOR").SetInteger(number);
    write.ParamByName("PNOMEFUNCIONALIDADE").SetString(name);
    write.ParamByName("PINTEGRA").SetString("N");
    write.ExecSql();
}

// Each pair is inserted plainly; the read in UpdateFeatureCatalogue keeps pairs that already exist
// out of this call.
void AddFeatureTable(db::Query& write, int number, const std::string& table) {
    write.SetSql("Insert Into FUNCIONALIDADETABELAOFFLINE                            (   IDENTIFICADOR,          "
                 "NOMETABELA )  VALUES      ( :PIDENTIFICADOR,        :PNOMETABELA ) ");
    write.ParamByName("PIDENTIFICADOR").SetInteger(number);
    write.ParamByName("PNOMETABELA").SetString(table);
    write.ExecSql();
}

}  // namespace

// Creates the two catalogue tables with their primary keys when they are absent. Then, unless
// ScriptOnly, it writes the seed rows the tables lack in one transaction. Errors during seeding
// are rethrown through ThrowWrapped with a Portuguese prefix.
void TRotinasComunsConfiguracao::UpdateFeatureCatalogue(db::Connection& c, db::Query& query) {
    if (!ObjectExists(c, "FUNCIONALIDADEOFFLINE", kTable, "")) {
        ExecuteCommand(c, query,
                       "CREATE TABLE FUNCIONALIDADEOFFLINE (IDENTIFICADOR INTEIRO NOT NULL, "
                       "NOMEFUNCIONALIDADE VARCHAR40, INTEGRA VARCHAR1)");
        ExecuteCommand(c, query,
                       "ALTER TABLE FUNCIONALIDADEOFFLINE ADD CONSTRAINT PK_FUNCIONALIDADEOFFLINE "
                       "PRIMARY KEY (IDENTIFICADOR)");
    }
    if (!ObjectExists(c, "FUNCIONALIDADETABELAOFFLINE", kTable, "")) {
        ExecuteCommand(c, query,
                       "CREATE TABLE FUNCIONALIDADETABELAOFFLINE (IDENTIFICADOR INTEIRO NOT NULL, "
                       "NOMETABELA VARCHAR50 NOT NULL)");
        ExecuteCommand(c, query,
                       "ALTER TABLE FUNCIONALIDADETABELAOFFLINE ADD CONSTRAINT "
                       "PK_FUNCIONALIDADETABELAOFFLINE PRIMARY KEY (IDENTIFICADOR,NOMETABELA)");
    }
    if (ScriptOnly()) return;  // seeding rows is data, not structure: nothing to print
    const auto& seed = FeatureSeed();
    try {
        // One read of each table tells which seed rows are missing; only those are written.
        std::set<std::pair<int, std::string>> features, pairs;
        db::Query read(c);
        read.SetSql("SELECT IDENTIFICADOR, NOMEFUNCIONALIDADE FROM FUNCIONALIDADEOFFLINE");
        for (read.Open(); !read.Eof(); read.Next())
            features.emplace(static_cast<int>(read.FieldAt(0).AsInteger()), read.FieldAt(1).AsString());
        read.SetSql("SELECT IDENTIFICADOR, NOMETABELA FROM FUNCIONALIDADETABELAOFFLINE");
        for (read.Open(); !read.Eof(); read.Next())
            pairs.emplace(static_cast<int>(read.FieldAt(0).AsInteger()), read.FieldAt(1).AsString());
        read.Close();
        std::vector<std::pair<int, std::string>> missingFeatures, missingPairs;
        // A feature counts as present only when both its number and its name match. A stored
        // feature 10 under another name is missing, and its upsert replaces the name. Any other
        // number stored under a different name reaches the plain Insert and fails on the
        // IDENTIFICADOR primary key.
        for (const auto& f : seed.features)
            if (!features.count(f)) missingFeatures.push_back(f);
        // Pairs are compared whole, and both columns form that table's key, so a missing pair
        // cannot collide with a stored one.
        for (const auto& p : seed.pairs)
            if (!pairs.count(p)) missingPairs.push_back(p);
        // When nothing is missing, no transaction is opened.
        if (missingFeatures.empty() && missingPairs.empty()) return;

        // The commit is reached only after every insert succeeded; an exception skips it and lands
        // in the catch below.
        db::Transaction tx(c);
        db::Query write(c);
        for (const auto& [number, name] : missingFeatures) AddFeature(write, number, name);
        for (const auto& [number, table] : missingPairs) AddFeatureTable(write, number, table);
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        // Errors from reading, inserting or committing are all reported with the feature prefix
        // and the original message.
        db::ThrowWrapped(e, fmt::format("Erro ao incluir funcionalidade. Motivo.: {}", e.what()));
    }
}
