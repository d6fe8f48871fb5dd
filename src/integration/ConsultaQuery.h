#pragma once
// The consultation of the change log MVINTEGGERAL without widgets: the period checks, the
// statements for the chosen period and filter, the grid's cells, and a row source that reads
// a result of any size page by page. The consultation window and the command line's `log`
// both work through here.
#include "data/funcoes.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace consulta {

// The items of the "Filtrar por: " radio group, in its order.
enum class Filtro { Todos = 0, NaoExportados = 1, Exportados = 2 };

inline constexpr const char* kBlankDate = "  /  /    ";
inline constexpr const char* kStartWhenBlank = "01/01/1950";
inline constexpr const char* kEndWhenBlank = "01/01/2999";
inline constexpr const char* kNothingFound = "Não foi encontrado nenhum item com esses critérios.";
// The log keeps no capture moment: rows never sent cannot be placed in a period.
inline constexpr const char* kPeriodNotApplied = "O período não se aplica aos itens não exportados.";
inline constexpr const char* kNoChangeLog =
    "O registro de alterações (MVINTEGGERAL) ainda não existe neste banco de dados. Abra a "
    "Configuração para criar a estrutura da integração.";

// Whether the period restricts the rows of that filter.
inline bool PeriodApplies(Filtro filtro) { return filtro != Filtro::NaoExportados; }

// The start-date check: a blank start becomes 01/01/1950; otherwise the period is validated
// from the start field's side. True when the field is usable. Refusals are reported to
// `outcome`, then the offending field gets the focus.
bool CheckStartDate(DateField& ini, DateField& fim, Outcome& outcome);
// The end-date check: a blank end becomes 01/01/2999; otherwise validated from its side.
bool CheckEndDate(DateField& ini, DateField& fim, Outcome& outcome);

struct Criterios {
    SimpleDate inicio{1950, 1, 1};
    SimpleDate fim{2999, 1, 1};
    Filtro filtro = Filtro::Todos;
};

// The statements of one search. Dates travel as parameters, compared as the first moment of
// their day, as the synchronisation moments are stored with their time.
class ConsultaQuery {
public:
    explicit ConsultaQuery(Criterios criterios) : c_(criterios) {}
    const Criterios& Get() const { return c_; }

    // Every matching row, in Ordem order.
    std::string RowsSql() const;
    // Only Ordem of every matching row, in order.
    std::string KeysSql() const;
    // The matching rows with :ORDEMDE <= Ordem < :ORDEMATE, in order.
    std::string RangeSql() const;
    // Sets the period parameters of any of the three statements (after SetSql).
    void Bind(db::Query& query) const;

private:
    std::string Where() const;
    Criterios c_;
};

bool ChangeLogExists(db::Connection& connection);

// One grid row: Ordem, Acao and Tabela as text and the keys cell.
struct LogRow {
    std::string ordem, acao, tabela, chaves;
};
// The keys cell of the current row: Chave0, Chave1, ... each followed by "#", up to the first
// empty one ("15#" for a one-column key 15).
std::string KeysCell(const db::Query& query);
LogRow ReadLogRow(const db::Query& query);

// Rows of one search for a grid, for logs of millions of rows. A cursor over the keys alone
// (Ordem) counts the rows and remembers the key that starts each page; a page's rows are read
// when first asked for, by its key range, and only a few pages are kept, least recently used
// first to go. Memory stays a few bytes per page of the result however far the user scrolls.
class LogPager {
public:
    struct Options {
        std::size_t pageSize = 256;
        std::size_t cachedPages = 64;
    };

    LogPager(db::Connection& connection, ConsultaQuery query);
    LogPager(db::Connection& connection, ConsultaQuery query, Options options);
    ~LogPager();
    LogPager(const LogPager&) = delete;
    LogPager& operator=(const LogPager&) = delete;

    // Opens the key cursor and counts the first page. Database errors propagate.
    void Start();
    // Counts up to maxRows more rows; returns how many it found. Closes the cursor at the end.
    std::size_t Discover(std::size_t maxRows);
    bool Complete() const { return complete_; }
    // Rows counted so far.
    std::size_t RowCount() const { return count_; }

    // Row r (< RowCount()); reads its page when it is not kept. A row that left the result
    // after it was counted reads as empty cells. The reference holds until the next call.
    // Database errors propagate.
    const LogRow& Row(std::size_t r);

    std::size_t PageSize() const { return options_.pageSize; }
    std::size_t KeptPages() const { return pages_.size(); }
    std::uint64_t PageReads() const { return pageReads_; }

private:
    struct Page {
        std::vector<LogRow> rows;
        std::uint64_t lastUse = 0;
    };
    Page& Load(std::size_t page);

    db::Connection& connection_;
    ConsultaQuery query_;
    Options options_;
    std::unique_ptr<db::Query> keys_;
    std::unique_ptr<db::Query> range_;
    std::vector<std::int64_t> pageStart_;  // Ordem of each page's first row
    std::int64_t lastKey_ = 0;
    std::size_t count_ = 0;
    bool complete_ = false;
    std::unordered_map<std::size_t, Page> pages_;
    std::uint64_t useClock_ = 0;
    std::uint64_t pageReads_ = 0;
};

}  // namespace consulta
