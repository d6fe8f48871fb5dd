#pragma once
// A month whose Sintegra file the suite generated for a branch (LOGALERTAFISCAL).
#include "db/DateTime.h"

#include <string>

struct TLogalertafiscal {
    int ID = 0;
    std::string CODEMPRESA;
    std::string MESANO;  // "mm/yyyy"
    std::string USUARIO;
    db::DateTime DATAHORA;
    int ENVIOUEMAIL = 0;
    int ALERTASINTEGRA = 0;
};
