#pragma once
// The installation's role in the offline integration (PARAWEB, IGFMAQUINA) and the
// process-wide offline-mode flag: 1 while a billing system restricts access on an offline
// server, else 0. This program only switches the flag off after every login.
#include "db/Connection.h"

#include <cstdint>
#include <string>

class TTratamentoOffline {
public:
    explicit TTratamentoOffline(db::Connection& connection) : connection_(connection) {}

    // False when PARAWEB says the web-service integration is used instead; otherwise whether
    // PARAWEB.ClienteServidor can be read. Query errors give false.
    bool UsesOfflineIntegration();
    // PARAWEB.ClienteServidor of the first row is exactly "SERVIDOR". Errors propagate.
    bool IsOfflineServer();
    // IGFMAQUINA has that machine code. Errors propagate.
    bool IsRegisteredMachine(const std::string& code);
    // PARAWEB.CADASTROFILIAISCENTRALIZADOR is 1; false when the column does not exist.
    bool UsesCentralBranchRegistry();
    static void SetRestrictedAccess(std::uint8_t value);
    static std::uint8_t RestrictedAccess();

    // PARAWEB's column holds "S" in the first row. A name that is not a plain identifier, and
    // any error, give false (nothing is run for such a name).
    static bool ParaWebFlag(db::Connection& connection, const std::string& column);

private:
    db::Connection& connection_;
};
