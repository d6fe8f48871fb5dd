/*
 * Computes a branch's cash-entry window and stores it in PERICXA through TPericxaDao on the shared
 * connection. AtualizarPeriodo asks LancamentoAutomatico whether the window follows the server's
 * date or the caller's reference date. It shifts that base back and forward by the given day
 * counts, returns without writing when the stored row already holds that window, and otherwise
 * inserts or updates. Any failure is rethrown through db::ThrowWrapped with a fixed message, the
 * original text and the name ExceptionClassName picks.
 */
#include "login/UPeriodoLancCxaBO.h"

#include "data/UConexao.h"
#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "login/UPericxaDao.h"

#include <stdexcept>

// Derived standard types are tested before their bases, since invalid_argument and out_of_range
// are also logic_error; tested later they would be reported under the base name. Anything else,
// std::bad_optional_access included, reads as std::exception.
std::string ExceptionClassName(const std::exception& e) {
    if (dynamic_cast<const db::DbError*>(&e)) return "db::DbError";
    if (dynamic_cast<const std::invalid_argument*>(&e)) return "std::invalid_argument";
    if (dynamic_cast<const std::out_of_range*>(&e)) return "std::out_of_range";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "std::runtime_error";
    if (dynamic_cast<const std::logic_error*>(&e)) return "std::logic_error";
    return "std::exception";
}

namespace {

// Ignores any time of day, so a stored value with a time still equals the computed date.
bool SameDay(const db::DateTime& a, const db::DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

TPeriodoLanCxaBO& TPeriodoLanCxaBO::getInstancia() {
    static TPeriodoLanCxaBO instance;
    return instance;
}

bool TPeriodoLanCxaBO::LancamentoAutomatico() {
    try {
        db::Query q(TConexao::getInstancia().GetConnection());
        q.SetSql("SELECT PERLANCAUT FROM PARACXA");
        q.Open();
        // An empty PARACXA reads as false; only the first row is looked at.
        return !q.Eof() && TrimText(q.FieldByName("PERLANCAUT").AsString()) == "S";
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "Não foi possível buscar a inf. de\rPeriodo de Lancamento de CXA Automático.\r" +
                                std::string(e.what()) + "\r" + ExceptionClassName(e));
    }
}

void TPeriodoLanCxaBO::AtualizarPeriodo(const std::string& codEmpresa, const std::string& dataReferencia,
                                        int diasPosteriores, int diasAnteriores, const std::string& operacao) {
    try {
        db::Connection& connection = TConexao::getInstancia().GetConnection();
        TPericxaDao dao(connection);
        std::unique_ptr<TPericxa> pericxa = dao.buscar(codEmpresa);
        SimpleDate d{};
        // An unparsable reference is only fatal without the automatic period; with it, the update
        // below is written without the date check.
        const bool referenciaValida = ParseDate(TrimText(dataReferencia), d);
        const db::DateTime referencia =
            referenciaValida ? db::DateTime::Date(d.year, d.month, d.day) : db::DateTime{};
        db::DateTime base;
        if (LancamentoAutomatico()) {
            db::Query q(connection);
            q.SetSql("SELECT CAST('NOW' AS DATE) DATASERVIDOR FROM RDB$DATABASE");
            q.Open();
            // value() throws on a null field, and the outer catch wraps that error.
            base = q.FieldByName("DATASERVIDOR").AsDateTime().value();
        } else {
            if (!referenciaValida) throw std::invalid_argument("Data de referência inválida: " + dataReferencia);
            base = referencia;
        }
        // Example: base day D with diasAnteriores 2 and diasPosteriores 5 gives a window from D-2
        // to D+5.
        const db::DateTime inicio = AddDays(base, -diasAnteriores), fim = AddDays(base, diasPosteriores);
        std::string op = TrimText(operacao);
        if (pericxa) {
            // Another workstation's login may have written the same window a moment ago: that
            // is the result this one wants, and rewriting it would only collide with it.
            if (SameDay(pericxa->Dataini, inicio) && SameDay(pericxa->Datafim, fim)) return;
            // A row exists, so an insert would repeat its key; the update is used instead.
            if (op == "I") op = "A";
        } else {
            pericxa = std::make_unique<TPericxa>();
        }
        pericxa->Codempresa = codEmpresa;
        pericxa->Dataini = inicio;
        pericxa->Datafim = fim;
        if (op == "I") {
            dao.inserir(*pericxa);
        } else if (op == "A") {
            // Checked again in the write itself: a later login may have moved the window since
            // the caller read it, and a window never moves backwards.
            if (referenciaValida) dao.atualizarDesde(*pericxa, referencia);
            else dao.atualizar(*pericxa);
        }
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "Não foi possível atualizar as inf. de 'Dia Anter./Post.' de Caixa.\r" +
                                std::string(e.what()) + "\r" + ExceptionClassName(e));
    }
}
