#pragma once
// The entry to the user records on the shared connection.
#include "login/UCadusua.h"

#include <memory>
#include <string>

class TUsuarioBO {
public:
    static TUsuarioBO& getInstancia();
    static TUsuarioBO& get() { return getInstancia(); }

    // None when the user does not exist (also a name wider than the column or with characters
    // the database cannot hold, without a statement). Failures come back as
    // "Falha ao buscar dados do usuário "NAME".\r" + the reason.
    std::unique_ptr<TCadusua> buscarUsuario(const std::string& usuario);

private:
    TUsuarioBO() = default;
};
