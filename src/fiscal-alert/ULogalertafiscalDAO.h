#pragma once
// Reader of LOGALERTAFISCAL. A database without the table gives none, without an error.
#include "db/Connection.h"
#include "fiscal-alert/ULogalertafiscal.h"

#include <memory>
#include <string>

class TLogalertafiscalDAO {
public:
    explicit TLogalertafiscalDAO(db::Connection& c) : connection_(c) {}
    std::unique_ptr<TLogalertafiscal> Get(const std::string& condicao);

private:
    db::Connection& connection_;
};
