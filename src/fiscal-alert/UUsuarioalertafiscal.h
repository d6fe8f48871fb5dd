#pragma once
// A user the branch's fiscal reminder is shown to (USUARIOALERTAFISCAL).
#include <memory>
#include <string>
#include <vector>

struct TUsuarioalertafiscal {
    int ID = 0;
    int ID_CONFIGURAALERTAFISCAL = 0;
    std::string USUARIO;
};

using TColUsuarioalertafiscal = std::vector<std::unique_ptr<TUsuarioalertafiscal>>;
