#pragma once
// Kept for the suite's other programs: this program does not call it.
// The suite's read query object over a connection. This port has one connection kind, so
// the object is a thin read-only face of db::Query.
#include "db/Query.h"

#include <memory>
#include <string>

class TQueryBdeDbExpress {
public:
    // Throws "Objeto de conexão não informado" without a connection.
    explicit TQueryBdeDbExpress(db::Connection* connection);

    // The statement text (lines joined by line breaks).
    std::string& SQL() { return sql_; }
    db::Param& ParamByName(const std::string& name);

    // Closes, then runs the statement again.
    void Open();
    bool IsEmpty() const { return query_.IsEmpty(); }
    // Back to the first row (the statement runs again).
    void First();
    void Next() { query_.Next(); }
    bool Eof() const { return query_.Eof(); }
    const db::Field& FieldByName(const std::string& name) const { return query_.FieldByName(name); }
    void Close() { query_.Close(); }

private:
    void Sync();
    db::Query query_;
    std::string sql_;
};
