/*
 * Keeps the statement text in sql_ and hands it to one db::Query on the given connection before
 * any parameter is looked up or the statement runs.
 */
#include "data/QueryBdeDbExpress.h"

#include <stdexcept>

namespace {
db::Connection& Require(db::Connection* c) {
    if (!c) throw std::runtime_error("Objeto de conexão não informado");
    return *c;
}
}  // namespace

TQueryBdeDbExpress::TQueryBdeDbExpress(db::Connection* connection) : query_(Require(connection)) {}

void TQueryBdeDbExpress::Sync() {
    // Compared on every call because SQL() hands out a writable reference that callers may change
    // at any time.
    if (query_.Sql() != sql_) query_.SetSql(sql_);
}

db::Param& TQueryBdeDbExpress::ParamByName(const std::string& name) {
    Sync();
    return query_.ParamByName(name);
}

void TQueryBdeDbExpress::Open() {
    Sync();
    query_.Close();
    query_.Open();
}

void TQueryBdeDbExpress::First() { Open(); }
