#pragma once
// Readers of the three fiscal-reminder tables. Each probes for its table first: a database
// without it gives none, without an error. The condition text is the caller's SQL.
#include "db/Connection.h"
#include "fiscal-alert/UAlertaFiscalModels.h"

#include <memory>
#include <string>

class TConfiguraalertafiscalDAO {
public:
    explicit TConfiguraalertafiscalDAO(db::Connection& c) : connection_(c) {}
    // The first row for the condition (added as a new line), or none.
    std::unique_ptr<TConfiguraalertafiscal> Get(const std::string& condicao);

private:
    db::Connection& connection_;
};

class TUsuarioalertafiscalDAO {
public:
    explicit TUsuarioalertafiscalDAO(db::Connection& c) : connection_(c) {}
    // Every row for the condition ("WHERE" put in front when it has none), or none.
    std::unique_ptr<TColUsuarioalertafiscal> Get(const std::string& condicao);

private:
    db::Connection& connection_;
};

class TLogalertafiscalDAO {
public:
    explicit TLogalertafiscalDAO(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TLogalertafiscal> Get(const std::string& condicao);

private:
    db::Connection& connection_;
};

// The table probe the three share.
bool AlertaFiscalTabelaExiste(db::Connection& connection, const std::string& tabela);
