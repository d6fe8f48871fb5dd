/*
 * Creates the shop database and fills it in a fixed order: domains, then the suite tables, then
 * the catalogue tables the seed names, then, if requested, demo rows. The domains come first
 * because the table scripts and the catalogue statements use them as column types. The existing
 * tables are read after the suite tables exist, so catalogue tables those scripts already made are
 * not created again. A failing statement is thrown again with its text attached.
 */
#include "schema/SchemaBuilder.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "schema/CatalogueTables.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#ifndef QUORVEL_SCHEMA_SOURCE_DIR
// This is a relative path, so it is resolved against the working directory.
#define QUORVEL_SCHEMA_SOURCE_DIR "schema"
#endif

namespace schema {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    // Binary mode keeps CR LF endings as they are. The seed parser and the script splitter receive
    // the exact bytes.
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("Arquivo de estrutura não encontrado: " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Run(db::Connection& c, const std::string& stmt) {
    try {
        c.ExecuteUnparsed(stmt);
    } catch (const db::DbError& e) {
        // Adds up to 400 characters of the failing statement to the message and keeps the SQL
        // code, GDS code and SQLSTATE.
        throw db::DbError(std::string(e.what()) + "\nComando: " + stmt.substr(0, 400), e.SqlCode(),
                          e.GdsCode(), e.SqlState());
    }
}

std::set<std::string> UserTables(db::Connection& c) {
    db::Query q(c);
    // TRIM removes the padding of the fixed-width relation name, so the names compare equal to the
    // seed's table names.
    q.SetSql("SELECT TRIM(RDB$RELATION_NAME) AS NOME FROM RDB$RELATIONS "
             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    std::set<std::string> names;
    for (q.Open(); !q.Eof(); q.Next()) names.insert(q.FieldByName("NOME").AsString());
    return names;
}

}  // namespace

std::filesystem::path SchemaFolder() {
    // The variable overrides the folder only when it is set and not empty.
    if (const char* dir = std::getenv("QUORVEL_SCHEMA_DIR"); dir && *dir) return dir;
    return QUORVEL_SCHEMA_SOURCE_DIR;
}

void RunScript(db::Connection& connection, const std::string& scriptText) {
    for (const auto& stmt : db::SplitSqlScript(scriptText)) Run(connection, stmt);
}

void BuildShopDatabase(const db::ConnectionSettings& settings, const BuildOptions& options) {
    const auto folder = SchemaFolder();
    auto step = [&](const std::string& what) {
        if (options.onStep) options.onStep(what);
    };
    db::Connection::CreateDatabase(settings);
    db::Connection c;
    c.Open(settings);

    step("01_domains.sql");
    RunScript(c, ReadFile(folder / "01_domains.sql"));
    step("02_suite_tables.sql");
    RunScript(c, ReadFile(folder / "02_suite_tables.sql"));

    step("feature_seed.tsv");
    const FeatureSeed seed = ParseFeatureSeed(ReadFile(folder / "feature_seed.tsv"));
    for (const auto& stmt : CatalogueTableStatements(seed, UserTables(c))) Run(c, stmt);

    if (options.demoRows) {
        step("03_demo_rows.sql");
        RunScript(c, ReadFile(folder / "03_demo_rows.sql"));
    }
    c.Close();
}

}  // namespace schema
