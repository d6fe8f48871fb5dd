/*
 * Describes the CIDADES columns as property tables and builds a TCidades from the current row of a
 * query. It reads every required column and only the optional ones the row has.
 */
#include "data/UCidades.h"

namespace {
using P = model::Property<TCidades>;
const P kRequired[] = {
    {"Codcidade", &TCidades::Codcidade},       {"Cidade", &TCidades::Cidade},
    {"Estado", &TCidades::Estado},             {"Codmunicipio", &TCidades::Codmunicipio},
    {"Codsiafi", &TCidades::Codsiafi},
};
// Tested one by one: older databases have the first rate only.
const P kOptional[] = {
    {"AliqIRRF", &TCidades::AliqIRRF},
    {"AliqIRRFProd", &TCidades::AliqIRRFProd},
};
}  // namespace

std::span<const P> TCidades::Required() { return kRequired; }
std::span<const P> TCidades::Optional() { return kOptional; }

std::unique_ptr<TCidades> TCidades::FromRow(const db::Query& q) {
    auto c = std::make_unique<TCidades>();
    model::ReadAll<TCidades>(*c, kRequired, q);
    model::ReadPresent<TCidades>(*c, kOptional, q);
    return c;
}

// Looks up one city by code through a bound parameter. An empty result gives nullptr; otherwise
// only the first row is read.
std::unique_ptr<TCidades> TCidadesDao::LoadCity(const std::string& code) {
    db::Query q(connection_);
    q.SetSql("SELECT * FROM CIDADES WHERE CODCIDADE = :CODCIDADE ");
    q.ParamByName("CODCIDADE").SetString(code);
    q.Open();
    if (q.Eof()) return nullptr;
    return TCidades::FromRow(q);
}
