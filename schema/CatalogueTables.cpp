/*
 * Parses the feature catalogue seed text into features and feature/table pairs, then turns the
 * distinct tables of those pairs into CREATE TABLE statements. ParseFeatureSeed checks each line
 * as it reads it and stops at the first bad one with its line number. CatalogueTableStatements
 * checks each name again, drops tables the database already has or that the integration creates,
 * and builds each statement from ShapeFor. A few named tables get fixed shapes. Every other table
 * gets one of four key layouts, picked from an FNV-1a hash of its name, so the same name always
 * gives the same columns and key.
 */
#include "CatalogueTables.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace schema {

namespace {

// This also caps the primary-key constraint name built in CreateTableStatement.
constexpr std::size_t kMaxIdentifier = 31;   // engine limit for object names
// The limit is counted in code points by CodePointCount, not in bytes.
constexpr std::size_t kMaxFeatureName = 40;  // NOMEFUNCIONALIDADE is VARCHAR40

// The domain is written as the column's type, and notNull adds " NOT NULL" to it.
struct Column {
    std::string_view name;
    std::string_view domain;
    bool notNull;
};

struct TableShape {
    std::vector<Column> columns;
    // Each entry must name a column of columns, because it is pasted into the PRIMARY KEY list as
    // it is.
    std::vector<std::string_view> key;  // empty: no primary key
};

// The name must have 1 to 31 characters, start with A–Z, and use only A–Z, 0–9, '_' and '$'. So
// "PRODTMP" passes, while "prod", "1ABC" and "A-B" fail. The name goes into DDL without quotes.
bool IsPlainTableName(std::string_view name) {
    if (name.empty() || name.size() > kMaxIdentifier || name.front() < 'A' || name.front() > 'Z')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    });
}

template <std::size_t N>
bool IsOneOf(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "Configuração"
// is 14 bytes but 12 code points. Malformed UTF-8 is not rejected; it only gives a different
// count.
std::size_t CodePointCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    }));
}

// Marked [[noreturn]], so the checks that call it need no else branch. The message holds the line
// number and the text of the line.
[[noreturn]] void FailLine(std::size_t lineNumber, std::string_view reason, std::string_view line) {
    throw std::runtime_error("Semente do catálogo de funcionalidades, linha " +
                             std::to_string(lineNumber) + ": " + std::string(reason) + ": \"" +
                             std::string(line) + "\"");
}

// Always returns at least one field. Tabs next to each other give empty fields. "F\t1\t" gives
// three fields, the last one empty, and "F\t1" gives only two.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos
                                                                          : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// Rejects a leading sign, trailing characters ("12a"), spaces, zero and values that overflow int.
// from_chars reports overflow as an error, and the check on end requires the whole text to be
// used.
bool ParsePositive(std::string_view text, int& value) {
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

// FNV-1a: the shape of a table must not depend on the standard library's hash.
std::uint32_t StableHash(std::string_view text) {
    // These are the 32-bit FNV-1a offset basis and, below, its prime. The unsigned multiply wraps
    // modulo 2^32, which C++ defines.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// The two named tables are checked first and return early without the shared trailing columns.
// Every other table gets a key layout from hash % 4 and then the common columns. For example, a
// hash of 0x105 gives 261 % 4 = 1, so the key is CODEMPRESA, CODIGO; bit 8 is set, so OBSERVACAO
// is added.
TableShape ShapeFor(std::string_view table) {
    if (table == kTableKeyedOnAllColumns) {
        // Both columns are in the key, so no column lies outside it.
        return {{{"CODOPERC", "VARCHAR6", true}, {"USUARIO", "VARCHAR10", true}},
                {"CODOPERC", "USUARIO"}};
    }
    if (table == kTableWithElevenColumnKey) {
        TableShape shape{{{"CODEMPRESA", "CHAR2", true},
                          {"ANO", "INTEIRO", true},
                          {"MES", "INTEIRO", true},
                          {"CODPROD", "VARCHAR6", true},
                          {"CODGRADE", "VARCHAR6", true},
                          {"CODCOR", "VARCHAR6", true},
                          {"TAMANHO", "VARCHAR5", true},
                          {"CODFORNECEDOR", "VARCHAR6", true},
                          {"CODGRUPO", "VARCHAR6", true},
                          {"CODSUBGRUPO", "VARCHAR6", true},
                          {"CLASSE", "VARCHAR1", true},
                          {"QUANTIDADE", "NUMERICO", false},
                          {"VALOR", "NUMERICO", false},
                          {"PERCENTUAL", "NUMERICO", false}},
                         {}};
        // The first 11 columns, CODEMPRESA through CLASSE, form the key. QUANTIDADE, VALOR and
        // PERCENTUAL stay outside it.
        for (std::size_t i = 0; i < kElevenColumnKeySize; ++i)
            shape.key.push_back(shape.columns[i].name);
        return shape;
    }

    const std::uint32_t hash = StableHash(table);
    TableShape shape;
    if (IsOneOf(kTablesWithoutPrimaryKey, table)) {
        // shape.key stays empty, so CreateTableStatement writes no constraint. CODIGO may be null
        // here, but the common columns are still added below.
        shape.columns = {{"CODEMPRESA", "CHAR2", true}, {"CODIGO", "VARCHAR20", false}};
    } else {
        switch (hash % 4u) {
            case 0:
                shape.columns = {{"CODIGO", "VARCHAR20", true}, {"CODEMPRESA", "CHAR2", true}};
                shape.key = {"CODIGO"};
                break;
            case 1:
                shape.columns = {{"CODEMPRESA", "CHAR2", true}, {"CODIGO", "VARCHAR20", true}};
                shape.key = {"CODEMPRESA", "CODIGO"};
                break;
            case 2:
                shape.columns = {{"CODEMPRESA", "CHAR2", true},
                                 {"CODIGO", "VARCHAR20", true},
                                 {"SEQUENCIA", "INTEIRO", true}};
                shape.key = {"CODEMPRESA", "CODIGO", "SEQUENCIA"};
                break;
            default:
                shape.columns = {{"CODEMPRESA", "CHAR2", true},
                                 {"DATAREF", "DATA", true},
                                 {"CODIGO", "INTEIRO", true}};
                shape.key = {"CODEMPRESA", "DATAREF", "CODIGO"};
                break;
        }
    }
    // These are appended after the key columns for every table that reaches this point, including
    // the ones without a key.
    shape.columns.push_back({"DESCRICAO", "VARCHAR100", false});
    shape.columns.push_back({"DATACADASTRO", "DATA", false});
    shape.columns.push_back({"VALOR", "NUMERICO", false});
    shape.columns.push_back({"ATIVO", "VARCHAR1", false});
    // Bit 8 of the hash decides the optional BLOB column, independently of hash % 4, which uses
    // bits 0 and 1.
    if ((hash >> 8) & 1u)
        shape.columns.push_back({"OBSERVACAO", "BLOB50", false});
    return shape;
}

// Builds the statement without a terminator, with each column on its own indented line. For case 0
// it starts "CREATE TABLE T (\n    CODIGO VARCHAR20 NOT NULL,".
std::string CreateTableStatement(std::string_view table, const TableShape& shape) {
    std::string sql = "CREATE TABLE " + std::string(table) + " (";
    for (std::size_t i = 0; i < shape.columns.size(); ++i) {
        const Column& column = shape.columns[i];
        sql += i == 0 ? "\n    " : ",\n    ";
        sql += column.name;
        sql += ' ';
        sql += column.domain;
        if (column.notNull)
            sql += " NOT NULL";
    }
    if (!shape.key.empty()) {
        // For a 31-character table name, "PK_" plus the name is 34 characters, so only the first
        // 28 characters of the name are kept.
        const std::string constraint = ("PK_" + std::string(table)).substr(0, kMaxIdentifier);
        sql += ",\n    CONSTRAINT " + constraint + " PRIMARY KEY (";
        for (std::size_t i = 0; i < shape.key.size(); ++i) {
            if (i > 0)
                sql += ", ";
            sql += shape.key[i];
        }
        sql += ')';
    }
    sql += "\n)";
    return sql;
}

}  // namespace

// Scans the text one line at a time. If the last line has no newline it is still read, and a
// trailing newline adds no empty line, because the loop stops when start reaches the end.
FeatureSeed ParseFeatureSeed(std::string_view tsvText) {
    FeatureSeed seed;
    std::set<int> featureNumbers;
    std::set<std::pair<int, std::string>> seenPairs;

    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < tsvText.size()) {
        const std::size_t newline = tsvText.find('\n', start);
        std::string_view line = tsvText.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        start = newline == std::string_view::npos ? tsvText.size() : newline + 1;
        // Skipped lines are counted too, so error messages give the line number in the file.
        ++lineNumber;

        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // '#' counts only in the first column; "  # x" is parsed and fails.
        if (line.empty() || line.front() == '#')
            continue;

        const std::vector<std::string_view> fields = SplitTabs(line);
        if (fields.size() != 3)
            FailLine(lineNumber, "esperados três campos separados por tabulação", line);
        int number = 0;
        if (!ParsePositive(fields[1], number))
            FailLine(lineNumber, "número de funcionalidade inválido", line);
        const std::string_view value = fields[2];

        if (fields[0] == "F") {
            if (value.empty() || CodePointCount(value) > kMaxFeatureName)
                FailLine(lineNumber, "nome de funcionalidade vazio ou com mais de 40 caracteres",
                         line);
            // insert(...).second is false when this number was already declared.
            if (!featureNumbers.insert(number).second)
                FailLine(lineNumber, "funcionalidade repetida", line);
            seed.features.emplace_back(number, std::string(value));
        } else if (fields[0] == "T") {
            // The F line must come earlier in the text; a T line before its F line fails even if
            // the F line comes later.
            if (!featureNumbers.contains(number))
                FailLine(lineNumber, "funcionalidade não declarada antes da tabela", line);
            if (!IsPlainTableName(value))
                FailLine(lineNumber, "nome de tabela inválido", line);
            // The same table may appear under different features; only the exact same pair twice
            // is refused.
            if (!seenPairs.emplace(number, std::string(value)).second)
                FailLine(lineNumber, "par funcionalidade/tabela repetido", line);
            seed.pairs.emplace_back(number, std::string(value));
        } else {
            FailLine(lineNumber, "tipo de linha desconhecido (esperado F ou T)", line);
        }
    }
    return seed;
}

// Names are checked again here because a FeatureSeed need not have come from ParseFeatureSeed. An
// empty seed gives no statements.
std::vector<std::string> CatalogueTableStatements(const FeatureSeed& seed,
                                                  const std::set<std::string>& alreadyDefined) {
    // A std::set removes a table that several features share and keeps byte order, so the output
    // is sorted by name.
    std::set<std::string> tables;
    for (const auto& [number, table] : seed.pairs) {
        // The names end up in DDL: refuse anything but a plain identifier.
        if (!IsPlainTableName(table))
            throw std::runtime_error("Nome de tabela inválido no catálogo de funcionalidades: \"" +
                                     table + "\"");
        // The test uses exact string comparison, so alreadyDefined must use the same upper-case
        // spelling as the seed.
        if (!IsOneOf(kTablesCreatedByIntegration, table) && !alreadyDefined.contains(table))
            tables.insert(table);
    }

    std::vector<std::string> statements;
    statements.reserve(tables.size());
    for (const std::string& table : tables)
        statements.push_back(CreateTableStatement(table, ShapeFor(table)));
    return statements;
}

}  // namespace schema
