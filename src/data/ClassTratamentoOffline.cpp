/*
 * Reads the installation's offline-integration settings from PARAWEB and IGFMAQUINA through the
 * connection given at construction, and keeps the process-wide restricted-access flag.
 * UsesOfflineIntegration and ParaWebFlag turn query errors into false, while the other queries let
 * them propagate.
 */
#include "data/ClassTratamentoOffline.h"

#include "data/funcoes.h"
#include "db/Query.h"

#include <atomic>
#include <cctype>

namespace {

// Atomic, so the flag can be set and read from any thread without a lock; it starts at 0.
std::atomic<std::uint8_t> gAcessoRestrito{0};

bool IsPlainIdentifier(const std::string& s) {
    // Accepts a letter followed by letters, digits, '_' or '$', at most 63 characters in all. For
    // example, "UTILIZAINTEGWEBSERVICE" passes, while "1A" and "A;B" fail.
    if (s.empty() || s.size() > 63 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (const char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
    return true;
}

}  // namespace

bool TTratamentoOffline::ParaWebFlag(db::Connection& connection, const std::string& column) {
    if (!IsPlainIdentifier(column)) return false;
    try {
        db::Query q(connection);
        // The column name is spliced into the SQL text, which is why it must pass
        // IsPlainIdentifier first.
        q.SetSql("SELECT " + column + " FROM PARAWEB");
        q.Open();
        return !q.Eof() && q.FieldAt(0).AsString() == "S";
    } catch (const std::exception&) {
        return false;
    }
}

bool TTratamentoOffline::UsesOfflineIntegration() {
    try {
        // The column check runs first, so databases without that column skip the flag query.
        if (FieldExists(connection_, "PARAWEB", "UTILIZAINTEGWEBSERVICE") &&
            ParaWebFlag(connection_, "UTILIZAINTEGWEBSERVICE"))
            return false;
        db::Query q(connection_);
        q.SetSql("SELECT ClienteServidor FROM ParaWeb");
        q.Open();
        // Reaching here only means ClienteServidor can be selected; its value is not looked at.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TTratamentoOffline::IsOfflineServer() {
    db::Query q(connection_);
    q.SetSql("SELECT ClienteServidor FROM ParaWeb");
    q.Open();
    return !q.Eof() && q.FieldByName("ClienteServidor").AsString() == "SERVIDOR";
}

bool TTratamentoOffline::IsRegisteredMachine(const std::string& code) {
    db::Query q(connection_);
    q.SetSql("SELECT Maquina FROM IgfMaquina WHERE Maquina = :PCodEmpresa");
    q.ParamByName("PCodEmpresa").SetString(code);
    q.Open();
    return !q.Eof();
}

bool TTratamentoOffline::UsesCentralBranchRegistry() {
    if (!FieldExists(connection_, "PARAWEB", "CADASTROFILIAISCENTRALIZADOR")) return false;
    db::Query q(connection_);
    q.SetSql("SELECT CADASTROFILIAISCENTRALIZADOR FROM PARAWEB");
    q.Open();
    return !q.Eof() && !q.FieldAt(0).IsNull() && TrimText(q.FieldAt(0).AsString()) == "1";
}

void TTratamentoOffline::SetRestrictedAccess(std::uint8_t value) { gAcessoRestrito = value; }

std::uint8_t TTratamentoOffline::RestrictedAccess() { return gAcessoRestrito; }
