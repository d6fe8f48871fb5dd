#pragma once
// The state (UF) record of table ESTADOS and its reader.
#include "data/ModelProperty.h"
#include "db/Connection.h"

#include <memory>
#include <span>
#include <string>

struct TEstados {
    std::string Estado;
    double AliqIcm = 0;
    double AliqIcmsSt = 0;
    double BaseIcmsSt = 0;
    double Mva = 0;
    int UsaConvenioIcms5291 = 0;
    bool DescBaseIcmsSt = false;
    bool DescAbateIcms = false;

    static std::span<const model::Property<TEstados>> Required();
    static std::span<const model::Property<TEstados>> Optional();
    // A record from the current row: the required columns, then those optional ones the
    // result set has.
    static std::unique_ptr<TEstados> FromRow(const db::Query& q);
};

class TEstadosDao {
public:
    explicit TEstadosDao(db::Connection& connection) : connection_(connection) {}
    // None when the state does not exist.
    std::unique_ptr<TEstados> LoadState(const std::string& uf);

private:
    db::Connection& connection_;
};
