#include "db/Connection.h"

#include "db/FbInternal.h"
#include "db/Query.h"
#include "platform/TextCodec.h"

#include <clocale>
#include <cstring>
#include <ibase.h>
#include <langinfo.h>
#include <vector>

namespace db::fb {

namespace {
// The client and the embedded engine convert file names and credentials between UTF-8 and the
// process's character set. Under the C locale (services, CI, a bare shell) that set is ASCII,
// "São João" cannot pass and the attach fails with a transliteration error; the program's text
// is UTF-8, so the process's character classification becomes UTF-8 before the first call.
void UseUtf8WhenAscii() {
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || (std::strcmp(codeset, "ANSI_X3.4-1968") != 0 && std::strcmp(codeset, "ASCII") != 0))
        return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return;
}
}  // namespace

Firebird::IMaster* Master() {
    static Firebird::IMaster* master = [] {
        UseUtf8WhenAscii();
        return Firebird::fb_get_master_interface();
    }();
    return master;
}

Firebird::IUtil* Util() {
    static Firebird::IUtil* util = Master()->getUtilInterface();
    return util;
}


void Raise(const Firebird::IStatus* status) {
    char buffer[4096];
    Util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus*>(status));
    std::string text(buffer);
    // The engine's lines may quote values in the connection's character set.
    if (platform::InvalidUtf8Position(text) != 0) text = platform::Win1252ToUtf8(text);
    const ISC_STATUS* errors = const_cast<Firebird::IStatus*>(status)->getErrors();
    const long gds = (errors[0] == isc_arg_gds) ? static_cast<long>(errors[1]) : 0;
    const int sqlCode = static_cast<int>(isc_sqlcode(errors));
    char state[6] = {0};
    fb_sqlstate(state, errors);
    throw DbError(text, sqlCode, gds, state);
}

std::string ToWire(const std::string& utf8) { return platform::Utf8ToWin1252(utf8); }
std::string FromWire(const std::string& bytes) { return platform::Win1252ToUtf8(bytes); }

}  // namespace db::fb

namespace db {
using namespace Firebird;

namespace {

IXpbBuilder* BuildDpb(ThrowStatusWrapper* st, const ConnectionSettings& s, bool create,
                      int pageSize) {
    IXpbBuilder* dpb = fb::Util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    // Without this tag the engine reads the file name and the user and password in the
    // process's system character set, which under a C locale cannot hold "São João": with it
    // they are all UTF-8, the program's own text, embedded and through a server alike.
    dpb->insertTag(st, isc_dpb_utf8_filename);
    dpb->insertString(st, isc_dpb_user_name, s.user.c_str());
    dpb->insertString(st, isc_dpb_password, s.password.c_str());
    dpb->insertString(st, isc_dpb_lc_ctype, s.charset.c_str());
    dpb->insertInt(st, isc_dpb_sql_dialect, s.dialect);
    if (create) {
        dpb->insertInt(st, isc_dpb_page_size, pageSize);
        dpb->insertString(st, isc_dpb_set_db_charset, s.charset.c_str());
    }
    return dpb;
}

}  // namespace

ITransaction* Connection::Impl::Begin(bool readOnly) {
    return fb::Call([&](ThrowStatusWrapper* st) {
        IXpbBuilder* tpb = fb::Util()->getXpbBuilder(st, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(st, readOnly ? isc_tpb_read : isc_tpb_write);
        tpb->insertTag(st, isc_tpb_read_committed);
        tpb->insertTag(st, isc_tpb_rec_version);
        tpb->insertTag(st, settings.waitOnLocks ? isc_tpb_wait : isc_tpb_nowait);
        ITransaction* tx = attachment->startTransaction(st, tpb->getBufferLength(st),
                                                        tpb->getBuffer(st));
        tpb->dispose();
        return tx;
    });
}

void Connection::Impl::RequireOpen() const {
    if (!attachment) throw DbError("A conexão com o banco de dados não está aberta.");
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {}

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
        // A failing detach at destruction has nobody to tell.
    }
    // Queries may outlive us only as inert objects.
    for (Query* q : std::set<Query*>(impl_->queries)) {
        q->ReleaseAll();
        q->Orphan();
    }
}

void Connection::Open(const ConnectionSettings& settings) {
    Close();
    impl_->settings = settings;
    impl_->provider = fb::Master()->getDispatcher();
    try {
        impl_->attachment = fb::Call([&](ThrowStatusWrapper* st) {
            IXpbBuilder* dpb = BuildDpb(st, settings, false, 0);
            IAttachment* att = impl_->provider->attachDatabase(
                st, settings.database.c_str(), dpb->getBufferLength(st),
                dpb->getBuffer(st));
            dpb->dispose();
            return att;
        });
    } catch (...) {
        impl_->provider->release();
        impl_->provider = nullptr;
        throw;
    }
}

void Connection::Close() {
    for (Query* q : std::set<Query*>(impl_->queries)) q->ReleaseAll();
    if (impl_->explicitTx) {
        try {
            fb::Call([&](ThrowStatusWrapper* st) { impl_->explicitTx->rollback(st); });
        } catch (const DbError&) {
            impl_->explicitTx->release();
        }
        impl_->explicitTx = nullptr;
    }
    if (impl_->attachment) {
        IAttachment* att = impl_->attachment;
        impl_->attachment = nullptr;
        try {
            fb::Call([&](ThrowStatusWrapper* st) { att->detach(st); });
        } catch (const DbError&) {
            att->release();
        }
    }
    if (impl_->provider) {
        impl_->provider->release();
        impl_->provider = nullptr;
    }
}

bool Connection::IsOpen() const { return impl_->attachment != nullptr; }
const ConnectionSettings& Connection::Settings() const { return impl_->settings; }

void Connection::CreateDatabase(const ConnectionSettings& settings, int pageSize) {
    IProvider* provider = fb::Master()->getDispatcher();
    try {
        fb::Call([&](ThrowStatusWrapper* st) {
            IXpbBuilder* dpb = BuildDpb(st, settings, true, pageSize);
            IAttachment* att = provider->createDatabase(st, settings.database.c_str(),
                                                        dpb->getBufferLength(st),
                                                        dpb->getBuffer(st));
            dpb->dispose();
            att->detach(st);
        });
    } catch (...) {
        provider->release();
        throw;
    }
    provider->release();
}

void Connection::DropDatabase(const ConnectionSettings& settings) {
    Connection c;
    c.Open(settings);
    fb::Call([&](ThrowStatusWrapper* st) { c.impl_->attachment->dropDatabase(st); });
    c.impl_->attachment = nullptr;
    c.Close();
}

bool Connection::InTransaction() const { return impl_->explicitTx != nullptr; }

void Connection::StartTransaction() {
    impl_->RequireOpen();
    if (impl_->explicitTx) throw DbError("Já existe uma transação ativa nesta conexão.");
    impl_->explicitTx = impl_->Begin(false);
    ++impl_->transactions;
}

std::uint64_t Connection::TransactionSerial() const { return impl_->transactions; }

void Connection::Commit() {
    if (!impl_->explicitTx) throw DbError("Não há transação ativa nesta conexão.");
    for (Query* q : std::set<Query*>(impl_->queries)) q->ReleaseForTransactionEnd(impl_->explicitTx);
    fb::Call([&](ThrowStatusWrapper* st) { impl_->explicitTx->commit(st); });
    impl_->explicitTx = nullptr;
}

void Connection::Rollback() {
    if (!impl_->explicitTx) throw DbError("Não há transação ativa nesta conexão.");
    for (Query* q : std::set<Query*>(impl_->queries)) q->ReleaseForTransactionEnd(impl_->explicitTx);
    ITransaction* tx = impl_->explicitTx;
    impl_->explicitTx = nullptr;
    try {
        fb::Call([&](ThrowStatusWrapper* st) { tx->rollback(st); });
    } catch (const DbError&) {
        tx->release();
        throw;
    }
}

std::uint64_t Connection::StatementCount() const { return impl_->statements; }

void Connection::ExecuteUnparsed(const std::string& sql) {
    Query q(*this);
    q.SetParseParams(false);
    q.SetSql(sql);
    q.ExecSql();
}

void WaitForEngineShutdown() {
    // A shutdown under way holds the engine's shutdown lock: this call waits for it to end,
    // then finds the work done. No timeout: the attachments must be ended, never cut.
    Firebird::IStatus* raw = fb::Master()->getStatus();
    Firebird::CheckStatusWrapper status(raw);
    Firebird::IProvider* dispatcher = fb::Master()->getDispatcher();
    dispatcher->shutdown(&status, 0, fb_shutrsn_exit_called);
    dispatcher->release();
    raw->dispose();
}

}  // namespace db
