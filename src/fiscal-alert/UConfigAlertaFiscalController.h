#pragma once
// The Sintegra reminder after login: due when the branch's settings are active, today lies in
// the reminder window, the reference month has no generated file recorded and the logged user
// is one of those to remind. Only reads the three tables.
#include "db/Connection.h"

#include <optional>
#include <string>

struct FiscalWarning {
    std::string mesAno;   // the reference month, "mm/yyyy"
    std::string nomeMes;  // its Portuguese name
    std::string texto;    // the warning's text
};

class TConfigAlertaFiscalController {
public:
    static TConfigAlertaFiscalController& getInstancia();

    // The check for the branch and the logged user (gUsuario), on the given connection (the
    // shared one when none). The reminder when it is due; windows show its text as a warning,
    // the console prints it. Database errors and unreadable dates throw.
    std::optional<FiscalWarning> VerificarAlertas(const std::string& codEmpresa, db::Connection* connection = nullptr);

    static std::string TextoAlerta(const std::string& nomeMes);
};
