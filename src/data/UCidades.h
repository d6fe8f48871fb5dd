#pragma once
// The city record of table CIDADES and its reader.
#include "data/ModelProperty.h"
#include "db/Connection.h"

#include <memory>
#include <span>
#include <string>

struct TCidades {
    std::string Codcidade;
    std::string Cidade;
    std::string Estado;
    std::string Codmunicipio;
    std::string Codsiafi;
    double AliqIRRF = 0;
    double AliqIRRFProd = 0;

    static std::span<const model::Property<TCidades>> Required();
    static std::span<const model::Property<TCidades>> Optional();
    static std::unique_ptr<TCidades> FromRow(const db::Query& q);
};

class TCidadesDao {
public:
    explicit TCidadesDao(db::Connection& connection) : connection_(connection) {}
    // None when the city does not exist.
    std::unique_ptr<TCidades> LoadCity(const std::string& code);

private:
    db::Connection& connection_;
};
