/*
 * Maps ESTADOS columns onto TEstados members. FromRow reads every required column, then only those
 * optional columns the result set carries. LoadState binds the state code as a parameter and
 * returns null when no row matches.
 */
#include "data/UEstados.h"

namespace {
using P = model::Property<TEstados>;
const P kRequired[] = {
    {"Estado", &TEstados::Estado},         {"AliqIcm", &TEstados::AliqIcm},
    {"AliqIcmsSt", &TEstados::AliqIcmsSt}, {"BaseIcmsSt", &TEstados::BaseIcmsSt},
    {"Mva", &TEstados::Mva},
};
// Columns a database may lack; when one is absent, its member keeps its default of 0 or false.
const P kOptional[] = {
    {"UsaConvenioIcms5291", &TEstados::UsaConvenioIcms5291},
    {"DescBaseIcmsSt", &TEstados::DescBaseIcmsSt},
    {"DescAbateIcms", &TEstados::DescAbateIcms},
};
}  // namespace

std::span<const P> TEstados::Required() { return kRequired; }
std::span<const P> TEstados::Optional() { return kOptional; }

std::unique_ptr<TEstados> TEstados::FromRow(const db::Query& q) {
    auto e = std::make_unique<TEstados>();
    model::ReadAll<TEstados>(*e, kRequired, q);
    model::ReadPresent<TEstados>(*e, kOptional, q);
    return e;
}

std::unique_ptr<TEstados> TEstadosDao::LoadState(const std::string& uf) {
    db::Query q(connection_);
    q.SetSql("SELECT * FROM ESTADOS WHERE ESTADO = :ESTADO ");
    q.ParamByName("ESTADO").SetString(uf);
    q.Open();
    if (q.Eof()) return nullptr;
    return TEstados::FromRow(q);
}
