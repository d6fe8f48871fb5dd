#pragma once
// Reader of USUARIOALERTAFISCAL. A database without the table gives none, without an error.
#include "db/Connection.h"
#include "fiscal-alert/UUsuarioalertafiscal.h"

#include <memory>
#include <string>

class TUsuarioalertafiscalDAO {
public:
    explicit TUsuarioalertafiscalDAO(db::Connection& c) : connection_(c) {}
    // Every row for the condition ("WHERE" put in front when it has none), or none.
    std::unique_ptr<TColUsuarioalertafiscal> Get(const std::string& condicao);

private:
    db::Connection& connection_;
};
