#pragma once
// Reads one user of CADUSUA.
#include "db/Connection.h"
#include "login/UCadusua.h"

#include <memory>
#include <string>

class TCadusuaDao {
public:
    explicit TCadusuaDao(db::Connection& connection) : connection_(connection) {}
    static std::string getSQL() { return "SELECT * FROM CADUSUA      WHERE USUARIO = :USUARIO "; }
    // None when the user does not exist; a missing required column fails with the query's text.
    std::unique_ptr<TCadusua> buscar(const std::string& usuario);

private:
    db::Connection& connection_;
};
