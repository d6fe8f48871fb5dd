// The feature catalogue: 18 features and the tables of each, seeded from the data file
// schema/feature_seed.tsv compiled into the program.
#include "integration/FeatureCatalogue.h"

#include "data/funcoes.h"
#include "integration/FeatureSeedData.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "schema/CatalogueTables.h"

#include <fmt/format.h>
#include <stdexcept>

const schema::FeatureSeed& FeatureSeed() {
    static const schema::FeatureSeed seed = schema::ParseFeatureSeed(kFeatureSeedText);
    return seed;
}

namespace {

void AddFeature(db::Query& probe, db::Query& write, int number, const std::string& name) {
    probe.ParamByName("PIDENTIFICADOR").SetInteger(number);
    probe.ParamByName("PNOMEFUNCIONALIDADE").SetString(name);
    probe.Open();
    const bool found = !probe.Eof();
    probe.Close();
    if (found) return;
    // Feature 10 was renamed: the new name replaces the old one (and its flag starts over).
    write.SetSql(number == 10
                     ? " Update Or Insert Into FUNCIONALIDADEOFFLINE                    "
                       "(IDENTIFICADOR,NOMEFUNCIONALIDADE,INTEGRA)     Values (:PIDENTIFICADOR, "
                       ":PNOMEFUNCIONALIDADE,                :PINTEGRA) MATCHING (IDENTIFICADOR)        "
                     : "Insert Into FUNCIONALIDADEOFFLINE                               (   "
                       "IDENTIFICADOR,NOMEFUNCIONALIDADE,INTEGRA)    VALUES "
                       "(:PIDENTIFICADOR,:PNOMEFUNCIONALIDADE,:PINTEGRA)");
    write.ParamByName("PIDENTIFICADOR").SetInteger(number);
    write.ParamByName("PNOMEFUNCIONALIDADE").SetString(name);
    write.ParamByName("PINTEGRA").SetString("N");
    write.ExecSql();
}

void AddFeatureTable(db::Query& probe, db::Query& write, int number, const std::string& table) {
    probe.ParamByName("PIDENTIFICADOR").SetInteger(number);
    probe.ParamByName("PNOMETABELA").SetString(table);
    probe.Open();
    const bool found = !probe.Eof();
    probe.Close();
    if (found) return;
    write.ParamByName("PIDENTIFICADOR").SetInteger(number);
    write.ParamByName("PNOMETABELA").SetString(table);
    write.ExecSql();
}

}  // namespace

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
        OpenTransaction(c, 1);
        db::Query probe(c), write(c);
        probe.SetSql("SELECT FUNCIONALIDADEOFFLINE.IDENTIFICADOR        FROM FUNCIONALIDADEOFFLINE                     "
                     "WHERE FUNCIONALIDADEOFFLINE.IDENTIFICADOR = :PIDENTIFICADOR    "
                     "AND FUNCIONALIDADEOFFLINE.NOMEFUNCIONALIDADE = :PNOMEFUNCIONALIDADE ");
        for (const auto& [number, name] : seed.features) AddFeature(probe, write, number, name);
        probe.SetSql("SELECT FUNCIONALIDADETABELAOFFLINE.IDENTIFICADOR        FROM FUNCIONALIDADETABELAOFFLINE                     "
                     "WHERE FUNCIONALIDADETABELAOFFLINE.IDENTIFICADOR = :PIDENTIFICADOR    "
                     "AND FUNCIONALIDADETABELAOFFLINE.NOMETABELA = :PNOMETABELA ");
        write.SetSql("Insert Into FUNCIONALIDADETABELAOFFLINE                            (   IDENTIFICADOR,          "
                     "NOMETABELA )  VALUES      ( :PIDENTIFICADOR,        :PNOMETABELA ) ");
        for (const auto& [number, table] : seed.pairs) AddFeatureTable(probe, write, number, table);
        CommitTransaction(c, 1);
    } catch (const std::exception& e) {
        RollbackTransaction(c, 1);
        throw std::runtime_error(fmt::format("Erro ao incluir funcionalidade. Motivo.: {}", e.what()));
    }
}
