/*
 * Builds the statements of a change-log search and reads their results page by page. Where gives
 * all three statements one From/Where tail, and Bind sets its dates after SetSql. LogPager counts
 * rows through a key-only cursor, first in Start and then in slices through Discover, and records
 * the first Ordem of each page. Row then loads pages by Ordem range through Load, which keeps a
 * bounded set of pages and drops the least recently used first.
 */
#include "integration/ConsultaQuery.h"

#include "db/DateTime.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace consulta {

namespace {

const char* const kIniLabel = "Data Inicial";
const char* const kFimLabel = "Data Final";
const char* const kColumns =
    "Ordem, Acao, Tabela, Chave0, Chave1, Chave2, Chave3, Chave4, Chave5, Chave6, Chave7, "
    "Chave8, Chave9";

// Midnight at the start of the day. Both Between bounds use it, so the upper bound is the first
// instant of the end day.
db::DateTime FirstMoment(const SimpleDate& d) { return db::DateTime::Date(d.year, d.month, d.day); }

}  // namespace

bool CheckStartDate(DateField& ini, DateField& fim, Outcome& outcome) {
    // A blank start is replaced and accepted without comparing it to the end field.
    if (ini.text() == kBlankDate) {
        ini.setText(kStartWhenBlank);
        return true;
    }
    return ValidatePeriod(ini, fim, kIniLabel, "Ini", kFimLabel, outcome);
}

bool CheckEndDate(DateField& ini, DateField& fim, Outcome& outcome) {
    if (fim.text() == kBlankDate) {
        fim.setText(kEndWhenBlank);
        return true;
    }
    return ValidatePeriod(ini, fim, kIniLabel, "Fim", kFimLabel, outcome);
}

// ---- statements ------------------------------------------------------------------------

std::string ConsultaQuery::Where() const {
    // Every branch ends in a Where clause, so RangeSql can append its Ordem bounds with And. The
    // not-exported tail has no date parameters.
    switch (c_.filtro) {
        case Filtro::NaoExportados: return " From MvIntegGeral Where DataSinc Is Null";
        case Filtro::Exportados:
            return " From MvIntegGeral Where DataSinc Between :DataIni And :DataFim"
                   " And DataSinc Is Not Null";
        case Filtro::Todos: break;
    }
    return " From MvIntegGeral Where DataSinc Between :DataIni And :DataFim";
}

std::string ConsultaQuery::RowsSql() const {
    return std::string("Select ") + kColumns + Where() + " Order By Ordem";
}

std::string ConsultaQuery::KeysSql() const { return "Select Ordem" + Where() + " Order By Ordem"; }

std::string ConsultaQuery::RangeSql() const {
    return std::string("Select ") + kColumns + Where() +
           " And Ordem >= :OrdemDe And Ordem < :OrdemAte Order By Ordem";
}

void ConsultaQuery::Bind(db::Query& query) const {
    // NaoExportados statements have no :DataIni or :DataFim to set.
    if (!PeriodApplies(c_.filtro)) return;
    query.ParamByName("DataIni").SetDateTime(FirstMoment(c_.inicio));
    query.ParamByName("DataFim").SetDateTime(FirstMoment(c_.fim));
}

bool ChangeLogExists(db::Connection& connection) { return TableExists(connection, "MVINTEGGERAL"); }

// ---- cells -----------------------------------------------------------------------------

std::string KeysCell(const db::Query& query) {
    std::string cell;
    // Stops at the first empty key, so keys after a gap are dropped: 15, 7, empty gives "15#7#".
    for (int n = 0; n <= 9; ++n) {
        const std::string value = query.FieldByName("Chave" + std::to_string(n)).AsString();
        if (value.empty()) break;
        cell += value;
        cell += '#';
    }
    return cell;
}

LogRow ReadLogRow(const db::Query& query) {
    return {query.FieldByName("Ordem").AsString(), query.FieldByName("Acao").AsString(),
            query.FieldByName("Tabela").AsString(), KeysCell(query)};
}

// ---- pager -----------------------------------------------------------------------------

LogPager::LogPager(db::Connection& connection, ConsultaQuery query)
    : LogPager(connection, std::move(query), Options{}) {}

LogPager::LogPager(db::Connection& connection, ConsultaQuery query, Options options)
    : connection_(connection), query_(std::move(query)), options_(options) {
    // A zero page size would divide by zero in Discover and Row, and zero kept pages would leave
    // eviction with nothing to remove.
    options_.pageSize = std::max<std::size_t>(1, options_.pageSize);
    options_.cachedPages = std::max<std::size_t>(1, options_.cachedPages);
}

LogPager::~LogPager() = default;

void LogPager::Start() {
    keys_ = std::make_unique<db::Query>(connection_);
    keys_->SetSql(query_.KeysSql());
    query_.Bind(*keys_);
    keys_->Open();
    Discover(options_.pageSize);
}

std::size_t LogPager::Discover(std::size_t maxRows) {
    if (complete_ || !keys_) return 0;
    std::size_t found = 0;
    while (found < maxRows && !keys_->Eof()) {
        const std::int64_t key = keys_->FieldAt(0).AsInteger();
        // With pages of 256, rows 0, 256 and 512 record their Ordem as page starts.
        if (count_ % options_.pageSize == 0) pageStart_.push_back(key);
        lastKey_ = key;
        ++count_;
        ++found;
        keys_->Next();
    }
    // The key cursor is released at the end; later calls return 0.
    if (keys_->Eof()) {
        complete_ = true;
        keys_.reset();
    }
    return found;
}

LogPager::Page& LogPager::Load(std::size_t page) {
    const std::size_t first = page * options_.pageSize;
    // Row ensures first < count_. The last page may be short: 700 rows in pages of 256 give 188
    // for page 2.
    const std::size_t expected = std::min(options_.pageSize, count_ - first);

    auto it = pages_.find(page);
    // The last page of a count still running grows; what was read of it is then too short.
    if (it != pages_.end() && it->second.rows.size() >= expected) {
        it->second.lastUse = ++useClock_;
        return it->second;
    }
    // Only a new page evicts another; a short page being refilled reuses its own slot.
    if (it == pages_.end() && pages_.size() >= options_.cachedPages) {
        auto oldest = std::min_element(pages_.begin(), pages_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        pages_.erase(oldest);
    }

    if (!range_) {
        range_ = std::make_unique<db::Query>(connection_);
        range_->SetSql(query_.RangeSql());
    }
    const std::int64_t from = pageStart_.at(page);
    // The last page ends just after the last counted key, so rows added past the count are not
    // read.
    const std::int64_t to = page + 1 < pageStart_.size() ? pageStart_[page + 1] : lastKey_ + 1;
    query_.Bind(*range_);
    range_->ParamByName("OrdemDe").SetInteger(from);
    range_->ParamByName("OrdemAte").SetInteger(to);
    std::vector<LogRow> rows;
    rows.reserve(expected);
    range_->Open();
    // Stops at the expected count even if the range now holds more rows.
    for (; !range_->Eof() && rows.size() < expected; range_->Next()) rows.push_back(ReadLogRow(*range_));
    range_->Close();
    // The log is written while it is read: keep the counted shape of the page.
    rows.resize(expected);
    ++pageReads_;

    Page& p = pages_[page];
    p.rows = std::move(rows);
    p.lastUse = ++useClock_;
    return p;
}

const LogRow& LogPager::Row(std::size_t r) {
    if (r >= count_) throw std::out_of_range("LogPager::Row");
    const std::size_t page = r / options_.pageSize;
    // Row 600 with pages of 256 is page 2, offset 88.
    return Load(page).rows[r - page * options_.pageSize];
}

}  // namespace consulta
