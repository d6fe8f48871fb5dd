#pragma once
// Internal to src/db: the Firebird OO API and the shared pieces of the access layer.
#include "db/Connection.h"
#include "db/DbError.h"

#include <firebird/Interface.h>
#include <set>

namespace db::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

// Converts the engine's status into our exception.
[[noreturn]] void Raise(const Firebird::IStatus* status);

// Runs `body` with a throwing status wrapper; engine failures come out as DbError.
template <class Body>
auto Call(Body&& body) {
    Firebird::IStatus* raw = Master()->getStatus();
    Firebird::ThrowStatusWrapper status(raw);
    struct Disposer {
        Firebird::IStatus* s;
        ~Disposer() { s->dispose(); }
    } disposer{raw};
    try {
        return body(&status);
    } catch (const Firebird::FbException& e) {
        Raise(e.getStatus());
    }
}

// Text for the engine: UTF-8 in the program, the connection's character set on the wire.
std::string ToWire(const std::string& utf8);
std::string FromWire(const std::string& bytes);

}  // namespace db::fb

namespace db {

struct Connection::Impl {
    ConnectionSettings settings;
    Firebird::IProvider* provider = nullptr;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* explicitTx = nullptr;
    std::set<Query*> queries;
    std::uint64_t statements = 0;
    std::uint64_t transactions = 0;

    // Starts a transaction: read-committed, record version, waiting on locks as configured.
    Firebird::ITransaction* Begin(bool readOnly);
    void RequireOpen() const;
};

}  // namespace db
