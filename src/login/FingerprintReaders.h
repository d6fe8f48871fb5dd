#pragma once
// The reader of the configured family, apart from the base class both families derive from.
#include "login/ClassSenhaBiometrica.h"

#include <memory>
#include <string>

// "0" the family with capture events, "1" the family with a blocking capture, anything else
// none (nullptr). A family that cannot be built throws its construction error.
std::unique_ptr<TSenhaBiometrica> CriarSenhaBiometrica(const std::string& modelo);
