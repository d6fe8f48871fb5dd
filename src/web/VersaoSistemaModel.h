#pragma once
// One row of VERSAO_SISTEMA: which version of a program a workstation ran, and when.
#include "data/ParametrosModels.h"
#include "db/DateTime.h"

#include <string>

struct TVersaoSistemaModel {
    int Id = 0;
    std::string SerieHD, Maquina, Sistema, Versao;
    db::DateTime Data;
    QUORVEL_PROPERTIES(TVersaoSistemaModel);
};
