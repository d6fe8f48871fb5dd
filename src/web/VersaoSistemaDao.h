#pragma once
// The four statements on VERSAO_SISTEMA. Each runs on the shared connection with a query of
// its own; a database error never reaches the caller (it reads as no row / no version) but is
// written to the log as one ERRO line.
#include "data/UGenericDAO.h"
#include "web/VersaoSistemaModel.h"

#include <string>

class TVersaoSistemaDao : public TGenericDAO<TVersaoSistemaModel> {
public:
    explicit TVersaoSistemaDao(db::Connection& connection);

    void Atualizar(const std::string& serial, const std::string& maquina, const std::string& versao,
                   const std::string& sistema, const db::DateTime& data);
    bool Inserir(const std::string& serial, const std::string& versao, const db::DateTime& data,
                 const std::string& sistema, const std::string& maquina);
    std::string BuscarVersao(const std::string& maquina, const std::string& serial, const std::string& sistema);
    // The zero date when there is no row.
    db::DateTime BuscarData(const std::string& maquina, const std::string& serial, const std::string& sistema);
};
