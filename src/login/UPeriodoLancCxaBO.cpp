#include "login/UPeriodoLancCxaBO.h"

#include "data/UConexao.h"
#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "login/UPericxaDao.h"

#include <stdexcept>

std::string ExceptionClassName(const std::exception& e) {
    if (dynamic_cast<const db::DbError*>(&e)) return "db::DbError";
    if (dynamic_cast<const std::invalid_argument*>(&e)) return "std::invalid_argument";
    if (dynamic_cast<const std::out_of_range*>(&e)) return "std::out_of_range";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "std::runtime_error";
    if (dynamic_cast<const std::logic_error*>(&e)) return "std::logic_error";
    return "std::exception";
}

TPeriodoLanCxaBO& TPeriodoLanCxaBO::getInstancia() {
    static TPeriodoLanCxaBO instance;
    return instance;
}

bool TPeriodoLanCxaBO::LancamentoAutomatico() {
    try {
        db::Query q(TConexao::getInstancia().GetConnection());
        q.SetSql("SELECT PERLANCAUT FROM PARACXA");
        q.Open();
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
        db::DateTime base;
        if (LancamentoAutomatico()) {
            db::Query q(connection);
            q.SetSql("SELECT CAST('NOW' AS DATE) DATASERVIDOR FROM RDB$DATABASE");
            q.Open();
            base = q.FieldByName("DATASERVIDOR").AsDateTime().value();
        } else {
            SimpleDate d{};
            if (!ParseDate(TrimText(dataReferencia), d))
                throw std::invalid_argument("Data de referência inválida: " + dataReferencia);
            base = db::DateTime::Date(d.year, d.month, d.day);
        }
        if (!pericxa) pericxa = std::make_unique<TPericxa>();
        pericxa->Codempresa = codEmpresa;
        pericxa->Dataini = AddDays(base, -diasAnteriores);
        pericxa->Datafim = AddDays(base, diasPosteriores);
        const std::string op = TrimText(operacao);
        if (op == "I") dao.inserir(*pericxa);
        else if (op == "A") dao.atualizar(*pericxa);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "Não foi possível atualizar as inf. de 'Dia Anter./Post.' de Caixa.\r" +
                                std::string(e.what()) + "\r" + ExceptionClassName(e));
    }
}
