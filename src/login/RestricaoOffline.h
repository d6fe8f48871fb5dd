#pragma once
// The login's offline step: the offline-mode flag goes off, and the billing system ("FAT") on
// an offline server whose branch is a registered machine, without a central branch registry,
// switches it on and lowers every form's level to "1" but the fiscal point of sale's.
#include "db/Connection.h"
#include "login/NivelAcessoForms.h"

#include <functional>
#include <string>

// The table is asked for only when the rule applies. Database errors of the checks propagate.
void AplicarRestricaoOffline(db::Connection& connection, const std::string& sistema, const std::string& codFilial,
                             const std::function<FormNivelTable&()>& tabela);
