#pragma once
// Reads and writes PERICXA rows.
#include "db/Connection.h"
#include "login/UPericxa.h"

#include <memory>
#include <string>

class TPericxaDao {
public:
    explicit TPericxaDao(db::Connection& connection) : connection_(connection) {}

    static std::string getSQLSelect();
    static std::string getSQLInsert();
    static std::string getSQLUpdate();
    static std::string getSQLUpdateDesde();

    // None when the branch has no row.
    std::unique_ptr<TPericxa> buscar(const std::string& codEmpresa);
    // Both return true or raise the wrapped engine message.
    bool inserir(const TPericxa& pericxa);
    bool atualizar(const TPericxa& pericxa);
    // The update that never moves a window backwards: writes only when the stored window does not
    // start after `referencia`. False when nothing was written.
    bool atualizarDesde(const TPericxa& pericxa, const db::DateTime& referencia);

    static constexpr const char* kClassName = "TPericxaDao";

private:
    bool Atualizar(const TPericxa& pericxa, const db::DateTime* referencia);
    db::Connection& connection_;
};
