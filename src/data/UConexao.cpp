/*
 * Keeps one process-wide connection and the path and credentials that open it. ReadSettings
 * gathers them from the environment and up to four files in the program folder, each later source
 * overriding what earlier ones set. CreateConnection reads the settings again every time before it
 * opens a connection, and GetConnection caches the result. The transaction helpers use the shared
 * connection unless one is passed, and they keep one descriptor number between calls.
 */
#include "data/UConexao.h"

#include "data/TranslateDatabaseError.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "log/LogArquivo.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

constexpr const char* kDefaultUser = "NQFKIK";
constexpr const char* kDefaultPassword = "trovaline";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

TConexao& TConexao::getInstancia() {
    static TConexao instance;
    return instance;
}

void TConexao::ReadSettings() {
    try {
        path_.clear();
        user_.clear();
        password_.clear();

        const std::string envPath = TrimText(Env("CAMINHOBANCOQUORVEL"));
        const std::string envUser = TrimText(Env("USUARIOBANCOQUORVEL"));
        const std::string envPass = TrimText(Env("SENHABANCOQUORVEL"));
        // All three variables must be non-blank; otherwise none of them is used.
        if (!envPath.empty() && !envUser.empty() && !envPass.empty()) {
            path_ = envPath;
            user_ = envUser;
            password_ = envPass;
        }

        const auto folder = platform::ProgramFolder();
        // When Caminho.ini exists it replaces all three values, even with empty ones, and
        // Caminho.Dir is not read.
        if (const auto caminho = platform::FindFileNoCase(folder, "Caminho.ini")) {
            platform::IniFile ini(*caminho);
            path_ = ini.ReadString("DATABASENF", "Caminho");
            user_ = ini.ReadString("DATABASENF", "Usuario");
            password_ = ini.ReadString("DATABASENF", "Senha");
            // The second section is read only when the first gave no value at all; a partly filled
            // first section is kept as it is.
            if (path_.empty() && user_.empty() && password_.empty()) {
                path_ = ini.ReadString("DATABASEESTOQUE", "Caminho");
                user_ = ini.ReadString("DATABASEESTOQUE", "Usuario");
                password_ = ini.ReadString("DATABASEESTOQUE", "Senha");
            }
            if (!TrimText(user_).empty()) user_ = DecipherText(user_);
            if (!TrimText(password_).empty()) password_ = DecipherText(password_);
        } else if (const auto dir = platform::FindFileNoCase(folder, "Caminho.Dir")) {
            std::ifstream in(*dir, std::ios::binary);
            if (!in) throw std::runtime_error("Não foi possível ler o arquivo " + dir->string());
            std::string line;
            // Only the first line counts. A CR left by a Windows line end is dropped, and the
            // bytes are taken as Windows-1252.
            std::getline(in, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            path_ = platform::Win1252ToUtf8(line);
            user_ = kDefaultUser;
            password_ = kDefaultPassword;
        }
        // The alias of the older engine does not exist on this platform.

        if (const auto quorvel = platform::FindFileNoCase(folder, "Quorvel.ini")) {
            platform::IniFile ini(*quorvel);
            const std::string u = ini.ReadString("Conexao", "Usuario");
            const std::string p = ini.ReadString("Conexao", "Senha");
            // Quorvel.ini changes only the credentials and leaves the path from earlier sources; a
            // blank value falls back to the built-in default.
            user_ = TrimText(u).empty() ? kDefaultUser : DecipherText(u);
            password_ = TrimText(p).empty() ? kDefaultPassword : DecipherText(p);
        }

        if (const auto checkout = platform::FindFileNoCase(folder, "QuorvelCheckout.ini")) {
            platform::IniFile ini(*checkout);
            path_ = ini.ReadString("CONEXAO", "Caminho");
            const std::string u = ini.ReadString("CONEXAO", "Usuario");
            const std::string p = ini.ReadString("CONEXAO", "Senha");
            // Here the user is used as written, not deciphered. The password is a digit-triple
            // code of p.size()/3 characters, so one or two trailing digits are ignored.
            user_ = TrimText(u).empty() ? kDefaultUser : u;
            password_ = TrimText(p).empty()
                            ? kDefaultPassword
                            : DecodeDigitTriples(p, static_cast<std::uint16_t>(p.size() / 3));
        }
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Não foi possível conectar ao banco de dados. \r") + e.what());
    }
}

std::unique_ptr<db::Connection> TConexao::CreateConnection() {
    auto connection = std::make_unique<db::Connection>();
    // The settings are read on every call, so a changed ini file takes effect on the next
    // connection. A settings error escapes before the try below and is not logged here.
    ReadSettings();
    db::ConnectionSettings s;
    s.database = path_;
    s.user = user_;
    s.password = password_;
    s.charset = "WIN1252";
    s.waitOnLocks = true;
    try {
        connection->Open(s);
    } catch (const std::exception& e) {
        const std::string translated = TranslateDatabaseError(e);
        TLogArquivo::getInstancia().LogError("TConexao", translated);
        throw std::runtime_error(
            "Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: " + translated);
    }
    return connection;
}

db::Connection& TConexao::GetConnection() {
    if (!connection_) {
        connection_ = CreateConnection();
    } else if (!connection_->IsOpen()) {
        // The new connection is built before the old one is replaced, so a failed reopen throws
        // and leaves the closed connection in place.
        auto fresh = CreateConnection();
        connection_ = std::move(fresh);
    }
    return *connection_;
}

void TConexao::StartTransaction(int identifier, db::Connection* connection) {
    db::Connection& c = connection ? *connection : GetConnection();
    // A new transaction is skipped only for a non-negative identifier equal to descriptorId_ while
    // c is already in a transaction. Every start and commit sets descriptorId_ to 1, so
    // StartTransaction(1) inside an open transaction does nothing, while 0 or -1 always reach
    // Begin.
    if (identifier >= 0 && static_cast<unsigned>(identifier) == descriptorId_ && c.InTransaction())
        return;
    descriptorId_ = 1;
    try {
        db::Transaction::Begin(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Não foi possível iniciar a transação. \r") + e.what());
    }
}

void TConexao::CommitWork(db::Connection* connection) {
    db::Connection& c = connection ? *connection : GetConnection();
    // With no open transaction it returns early and leaves descriptorId_ as it was.
    if (!c.InTransaction()) return;
    descriptorId_ = 1;
    try {
        db::Transaction::CommitActive(c);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Não foi possível confirmar a transação. \r") + e.what());
    }
}

void TConexao::ResetForTests() {
    connection_.reset();
    descriptorId_ = 0;
}
