#pragma once
// Reader of CONFIGURAALERTAFISCAL. A database without the table gives none, without an error;
// the condition text is the caller's SQL.
#include "db/Connection.h"
#include "fiscal-alert/UConfiguraalertafiscal.h"

#include <memory>
#include <string>

// Whether the table exists; the three readers ask before they query.
bool AlertaFiscalTabelaExiste(db::Connection& connection, const std::string& tabela);

class TConfiguraalertafiscalDAO {
public:
    explicit TConfiguraalertafiscalDAO(db::Connection& c) : connection_(c) {}
    // The first row for the condition (added as a new line), or none.
    std::unique_ptr<TConfiguraalertafiscal> Get(const std::string& condicao);

private:
    db::Connection& connection_;
};
