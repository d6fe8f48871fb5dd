/*
 * Implements fields, parameters and statement execution of the query object over the Firebird
 * interfaces. SetSql turns ":NAME" placeholders into positional ones. Open and ExecSql both run
 * BindAndRun, which uses the connection's explicit transaction or begins its own, prepares the
 * statement, binds values through InputMessage, describes the output into fields_, and then opens
 * a cursor or executes. FetchRow decodes the output buffer into fields_ and commits an owned
 * transaction once its cursor is exhausted. Each query stays in its connection's query set from
 * construction until destruction or SetConnection.
 */
#include "db/Query.h"

#include "db/Connection.h"
#include "db/FbInternal.h"
#include "db/InputMessage.h"
#include "db/SqlParams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <ibase.h>

namespace db {
using namespace Firebird;

namespace {

// Fields whose character set id equals this are kept as raw bytes; all other texts pass through
// FromWire.
constexpr unsigned kCharsetOctets = 1;

// ASCII case-insensitive name match: different lengths fail at once, and otherwise each pair of
// bytes is compared upper-cased, so "Nome" equals "NOME".
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

std::int64_t Pow10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Exact text of a scaled integer ("12.50" for 1250 with scale -2).
std::string ScaledToString(std::int64_t raw, int scale) {
    if (scale >= 0) return std::to_string(raw * Pow10(scale));
    const bool neg = raw < 0;
    std::string digits = std::to_string(neg ? -(raw + 1) + 1 : raw);
    const auto places = static_cast<std::size_t>(-scale);
    // Left-pads with zeros so at least one digit stays before the point: raw 5 with scale -2 turns
    // "5" into "005" and then "0.05".
    if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, ".");
    return neg ? "-" + digits : digits;
}

DateTime DecodeTimestamp(ISC_DATE date, ISC_TIME time) {
    unsigned y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, frac = 0;
    fb::Util()->decodeDate(date, &y, &m, &d);
    fb::Util()->decodeTime(time, &hh, &mm, &ss, &frac);
    return DateTime{static_cast<int>(y), static_cast<int>(m),  static_cast<int>(d),
                    static_cast<int>(hh), static_cast<int>(mm), static_cast<int>(ss),
                    static_cast<int>(frac)};
}

}  // namespace

// Day comes first, as "DD/MM/YYYY", plus " HH:MM:SS" only when hour, minute or second is non-zero;
// the fraction never prints.
std::string DateTime::ToString() const {
    std::string s = fmt::format("{:02}/{:02}/{:04}", day, month, year);
    if (hour || minute || second) s += fmt::format(" {:02}:{:02}:{:02}", hour, minute, second);
    return s;
}

// ---- Field -----------------------------------------------------------------------------

std::string Field::AsString() const {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return {};
            else if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, std::int64_t>) return ScaledToString(v, scale_);
            else if constexpr (std::is_same_v<T, double>) return fmt::format("{}", v);
            else return v.ToString();
        },
        value_);
}

std::int64_t Field::AsInteger() const {
    return std::visit(
        [&](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return 0;
            else if constexpr (std::is_same_v<T, std::string>) {
                // Spaces are trimmed from both ends first, since fixed-length CHAR values carry
                // them as padding. The whole remainder must then parse, so " 42 " gives 42 while
                // "4x" or "" throws.
                std::int64_t out = 0;
                const char* b = v.data();
                const char* e = b + v.size();
                while (b < e && *b == ' ') ++b;
                while (e > b && e[-1] == ' ') --e;
                auto [p, ec] = std::from_chars(b, e, out);
                if (ec != std::errc() || p != e)
                    throw DbError("'" + v + "' não é um valor inteiro válido.");
                return out;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                // A negative scale divides and truncates toward zero: raw 1250 with scale -2 gives
                // 12, and raw -1250 gives -12. A positive scale multiplies, and doubles round half
                // away from zero through llround.
                return scale_ >= 0 ? v * Pow10(scale_) : v / Pow10(-scale_);
            } else if constexpr (std::is_same_v<T, double>) return std::llround(v);
            else throw DbError("O campo " + name_ + " não é numérico.");
        },
        value_);
}

// A scaled integer is divided by ten to the negated scale: raw 1250 with scale -2 gives 12.5.
double Field::AsDouble() const {
    return std::visit(
        [&](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) return 0.0;
            else if constexpr (std::is_same_v<T, std::string>) {
                try {
                    return std::stod(v);
                } catch (const std::exception&) {
                    throw DbError("'" + v + "' não é um valor numérico válido.");
                }
            } else if constexpr (std::is_same_v<T, std::int64_t>)
                return static_cast<double>(v) / std::pow(10.0, -scale_);
            else if constexpr (std::is_same_v<T, double>) return v;
            else throw DbError("O campo " + name_ + " não é numérico.");
        },
        value_);
}

// Only a value already decoded as a date converts; texts and numbers throw instead of being
// parsed, and null gives nullopt.
std::optional<DateTime> Field::AsDateTime() const {
    if (const auto* d = std::get_if<DateTime>(&value_)) return *d;
    if (IsNull()) return std::nullopt;
    throw DbError("O campo " + name_ + " não é uma data.");
}

// ---- Query -----------------------------------------------------------------------------

struct Query::Handles {
    IStatement* stmt = nullptr;
    IResultSet* cursor = nullptr;
    IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> outBuffer;
    ITransaction* ownTx = nullptr;  // auto-commit transaction of this statement
    ITransaction* boundTx = nullptr;  // the transaction the cursor lives in
    std::string preparedText;
};

Query::Query(Connection& connection) : conn_(&connection), h_(std::make_unique<Handles>()) {
    conn_->impl().queries.insert(this);
}

Query::~Query() {
    ReleaseAll();
    if (conn_) conn_->impl().queries.erase(this);
}

void Query::SetConnection(Connection& connection) {
    if (&connection == conn_) return;
    ReleaseAll();
    if (conn_) conn_->impl().queries.erase(this);
    conn_ = &connection;
    conn_->impl().queries.insert(this);
}

void Query::SetSql(std::string sql) {
    Close();
    sql_ = std::move(sql);
    if (parse_) {
        ParsedSql parsed = ParseNamedParams(sql_);
        // Keeps one name per placeholder, in order and with repeats, so ":A = :A" keeps two names.
        positionNames_ = std::move(parsed.names);
    } else {
        positionNames_.clear();
    }
    params_.clear();
    // params_ gets one entry per distinct name, in order of first appearance. All earlier values
    // are gone, so every parameter must be set again before running.
    for (const auto& n : positionNames_) {
        if (std::none_of(params_.begin(), params_.end(),
                         [&](const Param& p) { return p.Name() == n; }))
            params_.emplace_back(n);
    }
}

void Query::SetDialect(int dialect) {
    // Prepare reuses a statement by its text alone, so a new dialect must drop the prepared one.
    if (dialect == dialect_) return;
    ReleaseAll();
    dialect_ = dialect;
}

void Query::SetParseParams(bool parse) {
    if (parse == parse_) return;
    parse_ = parse;
    SetSql(std::move(sql_));
}

Param& Query::ParamByName(std::string_view name) {
    for (auto& p : params_)
        if (SameName(p.Name(), name)) return p;
    throw DbError("Parâmetro " + std::string(name) + " não encontrado.");
}

std::vector<std::string> Query::ParamNames() const {
    std::vector<std::string> out;
    for (const auto& p : params_) out.push_back(p.Name());
    return out;
}

const Field* Query::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (SameName(f.Name(), name)) return &f;
    return nullptr;
}

const Field& Query::FieldByName(std::string_view name) const {
    if (const Field* f = FindField(name)) return *f;
    throw DbError("Campo " + std::string(name) + " não encontrado.");
}

void Query::Prepare(void* transaction) {
    auto* tx = static_cast<ITransaction*>(transaction);
    // The text is parsed again here only to compare it with what is prepared; an unchanged text
    // with a live statement skips the round trip.
    const std::string text = parse_ ? ParseNamedParams(sql_).sql : sql_;
    if (h_->stmt && h_->preparedText == text) return;
    ReleaseStatement();
    // A dialect of 0 on the query falls back to the connection's setting.
    const std::string wire = fb::ToWire(text);
    h_->stmt = fb::Call([&](ThrowStatusWrapper* st) {
        return conn_->impl().attachment->prepare(
            st, tx, static_cast<unsigned>(wire.size()), wire.c_str(),
            static_cast<unsigned>(dialect_ ? dialect_ : conn_->Settings().dialect),
            IStatement::PREPARE_PREFETCH_METADATA);
    });
    h_->preparedText = text;
}

void Query::Open() { BindAndRun(true); }
void Query::ExecSql() { BindAndRun(false); }

void Query::BindAndRun(bool wantCursor) {
    if (!conn_) throw DbError("A conexão com o banco de dados não está aberta.");
    conn_->impl().RequireOpen();
    Close();
    // Every parameter is checked before any transaction begins, so a missing value leaves nothing
    // to clean up.
    for (const auto& p : params_)
        if (!p.IsSet()) throw DbError("Parâmetro " + p.Name() + " sem valor.");

    auto& impl = conn_->impl();
    ITransaction* tx = impl.explicitTx;
    bool own = false;
    try {
        if (!tx) {
            // Plain reads get a read-only transaction, which never holds back garbage
            // collection while a long result is browsed.
            tx = impl.Begin(wantCursor);
            own = true;
            h_->ownTx = tx;
        }
        Prepare(tx);
        const unsigned type = fb::Call([&](ThrowStatusWrapper* st) { return h_->stmt->getType(st); });
        const bool isSelect = type == isc_info_sql_stmt_select;
        // When Open meets a text that is not a SELECT, it commits the transaction begun for
        // reading and begins a new one as ExecSql would, with wantCursor false.
        if (own && wantCursor && !isSelect) {
            fb::Call([&](ThrowStatusWrapper* st) { tx->commit(st); });
            tx = impl.Begin(false);
            h_->ownTx = tx;
        }

        std::vector<const Value*> values;
        values.reserve(positionNames_.size());
        // One value per placeholder, in order; a repeated name points at the same Param each time.
        // ParamByName cannot fail here, because params_ was built from these same names.
        for (const auto& name : positionNames_) values.push_back(&ParamByName(name).Get());
        // The input message lives to the end of the try block, so its buffer stays valid through
        // openCursor and execute.
        fb::InputMessage input(impl.attachment, tx, h_->stmt, values);

        DescribeOutput();

        h_->boundTx = tx;
        ++impl.statements;
        if (isSelect) {
            h_->cursor = fb::Call([&](ThrowStatusWrapper* st) {
                return h_->stmt->openCursor(st, tx, input.Metadata(), input.Data(), h_->outMeta, 0);
            });
            active_ = true;
            eof_ = false;
            // Reads the first row at once, and empty_ records whether there was none. ExecSql on a
            // SELECT closes right after, leaving the first row's values in the fields.
            FetchRow();
            empty_ = eof_;
            if (!wantCursor) Close();
            return;
        }
        // A non-SELECT with output columns (a procedure's outputs, or RETURNING) has execute fill
        // the output buffer with its single row.
        const bool hasOutput = !fields_.empty();
        fb::Call([&](ThrowStatusWrapper* st) {
            h_->stmt->execute(st, tx, input.Metadata(), input.Data(), hasOutput ? h_->outMeta : nullptr,
                              hasOutput ? h_->outBuffer.data() : nullptr);
            rowsAffected_ = static_cast<std::int64_t>(h_->stmt->getAffectedRecords(st));
        });
        if (hasOutput) {
            active_ = true;
            eof_ = false;
            empty_ = false;
            // Decode the single output row into the fields.
            FetchRow();
        }
        if (own) FinishOwnTransaction(true);
    } catch (...) {
        // On failure the cursor is dropped without closing, the owned transaction rolls back, and
        // the query ends closed before the error passes on.
        if (h_->cursor) {
            h_->cursor->release();
            h_->cursor = nullptr;
        }
        if (own && h_->ownTx) FinishOwnTransaction(false);
        active_ = false;
        eof_ = true;
        throw;
    }
}

// Output message, described once per preparation.
void Query::DescribeOutput() {
    fb::Call([&](ThrowStatusWrapper* st) {
        // Output metadata is asked for once per preparation. fields_ is rebuilt on every run,
        // losing the previous values, and the buffer is zeroed to the message length.
        if (!h_->outMeta) h_->outMeta = h_->stmt->getOutputMetadata(st);
        const unsigned n = h_->outMeta->getCount(st);
        fields_.clear();
        for (unsigned i = 0; i < n; ++i) {
            const char* alias = h_->outMeta->getAlias(st, i);
            fields_.emplace_back(fb::FromWire(alias), static_cast<int>(h_->outMeta->getType(st, i)),
                                 h_->outMeta->getScale(st, i),
                                 static_cast<int>(h_->outMeta->getCharSet(st, i)));
        }
        h_->outBuffer.assign(h_->outMeta->getMessageLength(st), 0);
    });
}

void Query::FetchRow() {
    fb::Call([&](ThrowStatusWrapper* st) {
        if (h_->cursor) {
            // Any result other than a row ends the data: eof_ is set and the fields keep the last
            // row's values. With no cursor, the buffer already holds execute's single row, which
            // is decoded as it stands.
            if (h_->cursor->fetchNext(st, h_->outBuffer.data()) != IStatus::RESULT_OK) {
                eof_ = true;
                return;
            }
        }
        IMessageMetadata* m = h_->outMeta;
        const unsigned char* buf = h_->outBuffer.data();
        for (unsigned i = 0; i < fields_.size(); ++i) {
            Field& f = fields_[i];
            const auto nullInd = *reinterpret_cast<const short*>(buf + m->getNullOffset(st, i));
            if (nullInd) {
                f.Set(std::monostate{});
                continue;
            }
            const unsigned char* data = buf + m->getOffset(st, i);
            const unsigned len = m->getLength(st, i);
            switch (m->getType(st, i)) {
                case SQL_TEXT: {
                    std::string raw(reinterpret_cast<const char*>(data), len);
                    f.Set(m->getCharSet(st, i) == kCharsetOctets ? raw : fb::FromWire(raw));
                    break;
                }
                case SQL_VARYING: {
                    unsigned short n = 0;
                    std::memcpy(&n, data, sizeof n);
                    std::string raw(reinterpret_cast<const char*>(data + sizeof n), n);
                    f.Set(m->getCharSet(st, i) == kCharsetOctets ? raw : fb::FromWire(raw));
                    break;
                }
                // Every integer width is widened to int64. The field's scale is kept apart and
                // applied in AsString, AsInteger and AsDouble.
                case SQL_SHORT: { std::int16_t v; std::memcpy(&v, data, sizeof v); f.Set(std::int64_t{v}); break; }
                case SQL_LONG: { std::int32_t v; std::memcpy(&v, data, sizeof v); f.Set(std::int64_t{v}); break; }
                case SQL_INT64: { std::int64_t v; std::memcpy(&v, data, sizeof v); f.Set(v); break; }
                case SQL_FLOAT: { float v; std::memcpy(&v, data, sizeof v); f.Set(static_cast<double>(v)); break; }
                case SQL_DOUBLE:
                case SQL_D_FLOAT: { double v; std::memcpy(&v, data, sizeof v); f.Set(v); break; }
                case SQL_BOOLEAN: f.Set(std::int64_t{*data ? 1 : 0}); break;
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP ts; std::memcpy(&ts, data, sizeof ts);
                    f.Set(DecodeTimestamp(ts.timestamp_date, ts.timestamp_time));
                    break;
                }
                case SQL_TYPE_DATE: {
                    ISC_DATE d; std::memcpy(&d, data, sizeof d);
                    f.Set(DecodeTimestamp(d, 0));
                    break;
                }
                case SQL_TYPE_TIME: {
                    ISC_TIME t; std::memcpy(&t, data, sizeof t);
                    DateTime dt = DecodeTimestamp(0, t);
                    f.Set(dt);
                    break;
                }
                case SQL_BLOB: {
                    ISC_QUAD id; std::memcpy(&id, data, sizeof id);
                    // The blob is read in boundTx in 32 KiB pieces. RESULT_SEGMENT returns part of
                    // a longer segment, so reading goes on; any other result ends the loop.
                    IBlob* blob = conn_->impl().attachment->openBlob(st, h_->boundTx, &id, 0, nullptr);
                    std::string raw;
                    char chunk[32768];
                    for (;;) {
                        unsigned got = 0;
                        const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
                        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                            raw.append(chunk, got);
                        else
                            break;
                    }
                    blob->close(st);
                    // Only text blobs (sub type 1) in a character set other than octets are
                    // converted; binary blobs stay raw bytes.
                    f.Set(m->getSubType(st, i) == 1 && m->getCharSet(st, i) != kCharsetOctets
                              ? fb::FromWire(raw) : raw);
                    break;
                }
                default:
                    throw DbError(fmt::format("Tipo de dado {} do campo {} não suportado.",
                                              m->getType(st, i), f.Name()));
            }
        }
    });
    // Once a cursor on a transaction this query owns is exhausted, it is closed and committed at
    // once. The transaction therefore does not stay open while the caller still holds the query,
    // and the fields keep the last row.
    if (eof_ && h_->cursor && h_->ownTx) {
        // Nothing more to read: free the cursor and end its transaction now.
        CloseCursor();
        FinishOwnTransaction(true);
    }
}

void Query::Next() {
    if (!active_ || eof_) return;
    if (!h_->cursor) {
        eof_ = true;
        return;
    }
    FetchRow();
}

void Query::FinishOwnTransaction(bool commit) {
    // ownTx and boundTx are cleared before the engine call, so a failure below never leaves them
    // pointing at a finished handle.
    ITransaction* tx = h_->ownTx;
    h_->ownTx = nullptr;
    if (h_->boundTx == tx) h_->boundTx = nullptr;
    if (!tx) return;
    try {
        fb::Call([&](ThrowStatusWrapper* st) {
            if (commit) tx->commit(st); else tx->rollback(st);
        });
    } catch (const DbError&) {
        if (!commit) { tx->release(); return; }
        // A failed commit (a deferred check) is the statement's failure.
        try {
            fb::Call([&](ThrowStatusWrapper* st) { tx->rollback(st); });
        } catch (const DbError&) {
            tx->release();
        }
        throw;
    }
}

void Query::Close() {
    if (h_->cursor) CloseCursor();
    if (h_->ownTx) {
        try {
            FinishOwnTransaction(true);
        } catch (const DbError&) {
            // A read that was already consumed cannot fail its commit meaningfully.
        }
    }
    // Fields are not cleared, so values already read stay readable after closing. boundTx is
    // dropped even for a transaction the query did not begin.
    h_->boundTx = nullptr;
    active_ = false;
    eof_ = true;
}

void Query::ReleaseForTransactionEnd(const void* transaction) {
    if (h_->boundTx == transaction) {
        // The engine closes a transaction's cursors with it; rows already read stay readable.
        if (h_->cursor) CloseCursor();
        h_->boundTx = nullptr;
    }
}

void Query::ReleaseAll() {
    Close();
    ReleaseStatement();
}

void Query::CloseCursor() {
    // Expects a live cursor. If close fails, the handle is only released; either way the pointer
    // is cleared.
    try {
        fb::Call([&](ThrowStatusWrapper* st) { h_->cursor->close(st); });
    } catch (const DbError&) {
        h_->cursor->release();
    }
    h_->cursor = nullptr;
}

void Query::ReleaseStatement() {
    // The cleared preparedText makes the next Prepare prepare again, whatever the text.
    if (h_->outMeta) {
        h_->outMeta->release();
        h_->outMeta = nullptr;
    }
    if (h_->stmt) {
        try {
            fb::Call([&](ThrowStatusWrapper* st) { h_->stmt->free(st); });
        } catch (const DbError&) {
            h_->stmt->release();
        }
        h_->stmt = nullptr;
    }
    h_->preparedText.clear();
}

}  // namespace db
