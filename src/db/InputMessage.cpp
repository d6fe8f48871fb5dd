/*
 * Builds the input message for a prepared statement from the caller's values. Describe starts from
 * the statement's own parameter metadata and retypes each parameter to fit its value. Fill then
 * lays the values into a buffer at the offsets that metadata gives. Both run inside one Call, so
 * engine failures come out as DbError. Texts converted to the wire character set in Describe are
 * reused by Fill, so declared lengths and written bytes agree.
 */
#include "db/InputMessage.h"

#include "db/FbInternal.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <ibase.h>

namespace db::fb {
using namespace Firebird;

namespace {

// The largest piece written per putSegment; a 70000-byte text goes as 32768, 32768 and 4464 bytes.
constexpr std::size_t kBlobSegment = 32768;

// Releases an engine interface on every way out.
template <class T>
struct Released {
    T* p = nullptr;
    // Runs on a normal return and on a throw alike, so the metadata and builder in Describe are
    // released either way.
    ~Released() { if (p) p->release(); }
};

}  // namespace

InputMessage::InputMessage(IAttachment* attachment, ITransaction* tx, IStatement* stmt,
                           const std::vector<const Value*>& values)
    : wireTexts_(values.size()) {
    try {
        Call([&](ThrowStatusWrapper* st) {
            Describe(st, stmt, values);
            Fill(st, attachment, tx, values);
        });
    } catch (...) {
        // A constructor that throws runs no destructor, so any metadata already built is released
        // here.
        if (meta_) meta_->release();
        throw;
    }
}

InputMessage::~InputMessage() {
    if (meta_) meta_->release();
}

void InputMessage::Describe(ThrowStatusWrapper* st, IStatement* stmt,
                            const std::vector<const Value*>& values) {
    Released<IMessageMetadata> inMeta{stmt->getInputMetadata(st)};
    const unsigned count = inMeta.p->getCount(st);
    if (count != values.size())
        throw DbError(fmt::format("O comando espera {} parâmetros e recebeu {}.", count,
                                  values.size()));
    Released<IMetadataBuilder> b{inMeta.p->getBuilder(st)};
    for (unsigned i = 0; i < count; ++i) {
        const Value& v = *values[i];
        const unsigned origType = inMeta.p->getType(st, i);
        // A null value matches none of these branches and keeps the parameter's original type.
        if (std::holds_alternative<std::string>(v)) {
            wireTexts_[i] = ToWire(std::get<std::string>(v));
            // A blob parameter keeps its own type; Fill creates the blob and sends its id.
            if (origType == SQL_BLOB) continue;  // sent as a blob id
            b.p->setType(st, i, SQL_VARYING);
            b.p->setScale(st, i, 0);
            // The VARYING length is the exact count of wire bytes; an empty text still declares
            // length 1.
            b.p->setLength(st, i, static_cast<unsigned>(std::max<std::size_t>(1, wireTexts_[i].size())));
            // Text parameters keep their own character set; a parameter of any other type that
            // receives text gets character set 0.
            if (origType != SQL_TEXT && origType != SQL_VARYING) b.p->setCharSet(st, i, 0);
        } else if (std::holds_alternative<std::int64_t>(v)) {
            b.p->setType(st, i, SQL_INT64);
            b.p->setLength(st, i, sizeof(std::int64_t));
            b.p->setScale(st, i, 0);
        } else if (std::holds_alternative<double>(v)) {
            b.p->setType(st, i, SQL_DOUBLE);
            b.p->setLength(st, i, sizeof(double));
            b.p->setScale(st, i, 0);
        } else if (std::holds_alternative<DateTime>(v)) {
            b.p->setType(st, i, SQL_TIMESTAMP);
            b.p->setLength(st, i, sizeof(ISC_TIMESTAMP));
            b.p->setScale(st, i, 0);
        }
    }
    meta_ = b.p->getMetadata(st);
}

void InputMessage::Fill(ThrowStatusWrapper* st, IAttachment* attachment, ITransaction* tx,
                        const std::vector<const Value*>& values) {
    buffer_.assign(meta_->getMessageLength(st), 0);
    for (unsigned i = 0; i < values.size(); ++i) {
        const Value& v = *values[i];
        unsigned char* data = buffer_.data() + meta_->getOffset(st, i);
        auto* nullInd = reinterpret_cast<short*>(buffer_.data() + meta_->getNullOffset(st, i));
        *nullInd = 0;
        // Every indicator starts at 0 (not null); only a null value sets -1, and its data area
        // stays zeroed.
        if (std::holds_alternative<std::monostate>(v)) {
            *nullInd = -1;
        } else if (std::holds_alternative<std::string>(v)) {
            const std::string& w = wireTexts_[i];
            if (meta_->getType(st, i) == SQL_BLOB) {
                ISC_QUAD id{};
                // The blob is created in the statement's transaction; for an empty text the loop
                // never runs and the blob stays empty.
                IBlob* blob = attachment->createBlob(st, tx, &id, 0, nullptr);
                for (std::size_t off = 0; off < w.size(); off += kBlobSegment) {
                    const auto n = static_cast<unsigned>(std::min(kBlobSegment, w.size() - off));
                    blob->putSegment(st, n, w.data() + off);
                }
                blob->close(st);
                std::memcpy(data, &id, sizeof id);
            } else {
                // A VARYING field is a 2-byte length followed by the bytes, matching the length
                // Describe declared.
                const auto len = static_cast<unsigned short>(w.size());
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, w.data(), w.size());
            }
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            std::memcpy(data, n, sizeof *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            std::memcpy(data, d, sizeof *d);
        } else if (const auto* t = std::get_if<DateTime>(&v)) {
            ISC_TIMESTAMP ts{};
            // Parts are passed to encodeDate and encodeTime as held; the fraction is already in
            // ten-thousandths of a second, the unit encodeTime takes.
            ts.timestamp_date = Util()->encodeDate(static_cast<unsigned>(t->year),
                                                   static_cast<unsigned>(t->month),
                                                   static_cast<unsigned>(t->day));
            ts.timestamp_time = Util()->encodeTime(
                static_cast<unsigned>(t->hour), static_cast<unsigned>(t->minute),
                static_cast<unsigned>(t->second), static_cast<unsigned>(t->fraction));
            std::memcpy(data, &ts, sizeof ts);
        }
    }
}

}  // namespace db::fb
