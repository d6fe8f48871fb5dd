#pragma once
// One row of the suite's movement log, table MOVLOG.
#include "db/DateTime.h"

#include <string>

struct TMovlog {
    std::string Nometab;
    std::string Chave;
    std::string Acao;
    std::string Usuario;
    db::DateTime Data;
    std::string Hora;
    std::string Sistema;
    std::string Observacao;
};
