/*
 * Reads and writes a branch's PERICXA row, binding both dates with the time of day removed. Update
 * comes in two forms. atualizar returns true whatever the row count, while atualizarDesde adds a
 * condition on DATAINI and reports whether a row changed. Database failures go through
 * ThrowWrapped with the operation and the reason.
 */
#include "login/UPericxaDao.h"

#include "db/DbError.h"
#include "db/Query.h"

#include <chrono>

db::DateTime AddDays(const db::DateTime& date, int days) {
    using namespace std::chrono;
    // Goes through sys_days so month and year boundaries roll over: day 30 of a 31-day month plus
    // 3 gives day 2 of the next month, and a negative count goes back.
    const sys_days day = year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                                        std::chrono::day{static_cast<unsigned>(date.day)}};
    const year_month_day moved{day + std::chrono::days{days}};
    return db::DateTime::Date(static_cast<int>(moved.year()), static_cast<int>(static_cast<unsigned>(moved.month())),
                              static_cast<int>(static_cast<unsigned>(moved.day())));
}

namespace {

// Removes the time of day so the stored dates and the REFERENCIA comparison work on whole days.
db::DateTime DateOnly(const db::DateTime& d) { return db::DateTime::Date(d.year, d.month, d.day); }

void Bind(db::Query& q, const TPericxa& p) {
    q.ParamByName("Codempresa").SetString(p.Codempresa);
    q.ParamByName("Dataini").SetDateTime(DateOnly(p.Dataini));
    q.ParamByName("Datafim").SetDateTime(DateOnly(p.Datafim));
}

}  // namespace

std::string TPericxaDao::getSQLSelect() {
    return "SELECT PERICXA.CODEMPRESA, PERICXA.DATAINI, PERICXA.DATAFIM\n"
           "  FROM PERICXA\n"
           " WHERE CODEMPRESA = :CODEMPRESA";
}

std::string TPericxaDao::getSQLInsert() {
    return "INSERT INTO PERICXA (PERICXA.CODEMPRESA, PERICXA.DATAINI, PERICXA.DATAFIM)\n"
           "VALUES (:CODEMPRESA, :DATAINI, :DATAFIM)";
}

std::string TPericxaDao::getSQLUpdate() {
    return "UPDATE PERICXA\n"
           "   SET PERICXA.DATAINI = :DATAINI,\n"
           "       PERICXA.DATAFIM = :DATAFIM\n"
           " WHERE CODEMPRESA = :CODEMPRESA";
}

std::string TPericxaDao::getSQLUpdateDesde() {
    // Updates only when the stored start is unset or not after the reference date; otherwise no
    // row changes and atualizarDesde returns false.
    return getSQLUpdate() + " AND (PERICXA.DATAINI IS NULL OR PERICXA.DATAINI <= :REFERENCIA)";
}

std::unique_ptr<TPericxa> TPericxaDao::buscar(const std::string& codEmpresa) {
    db::Query q(connection_);
    q.SetSql(getSQLSelect());
    q.ParamByName("CODEMPRESA").SetString(codEmpresa);
    q.Open();
    if (q.Eof()) return nullptr;
    auto p = std::make_unique<TPericxa>();
    p->Codempresa = q.FieldByName("CODEMPRESA").AsString();
    // A null date leaves the default-constructed DateTime in place.
    if (const auto d = q.FieldByName("DATAINI").AsDateTime()) p->Dataini = *d;
    if (const auto d = q.FieldByName("DATAFIM").AsDateTime()) p->Datafim = *d;
    return p;
}

bool TPericxaDao::inserir(const TPericxa& pericxa) {
    try {
        db::Query q(connection_);
        q.SetSql(getSQLInsert());
        Bind(q, pericxa);
        q.ExecSql();
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Ocorreu um erro ao tentar inserir os dados da ") + kClassName + ".\rMotivo: " +
                                e.what());
    }
    // Success is reported without checking how many rows the insert wrote.
    return true;
}

bool TPericxaDao::atualizar(const TPericxa& pericxa) {
    // The row count is ignored, so an unknown branch still gives true.
    Atualizar(pericxa, nullptr);
    return true;
}

bool TPericxaDao::atualizarDesde(const TPericxa& pericxa, const db::DateTime& referencia) {
    return Atualizar(pericxa, &referencia);
}

bool TPericxaDao::Atualizar(const TPericxa& pericxa, const db::DateTime* referencia) {
    try {
        db::Query q(connection_);
        q.SetSql(referencia ? getSQLUpdateDesde() : getSQLUpdate());
        Bind(q, pericxa);
        // Bound only for the guarded statement, the only one that names REFERENCIA.
        if (referencia) q.ParamByName("REFERENCIA").SetDateTime(DateOnly(*referencia));
        q.ExecSql();
        return q.RowsAffected() > 0;
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Ocorreu um erro ao tentar atualizar os dados da ") + kClassName +
                                ".\rMotivo: " + e.what());
    }
}
