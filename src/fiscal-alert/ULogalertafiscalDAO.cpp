/*
 * Reads the first LOGALERTAFISCAL row for a caller-built condition into a new record, or gives
 * null when the table is missing or nothing matches. The table probe lives in the settings
 * reader's file.
 */
#include "fiscal-alert/ULogalertafiscalDAO.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "fiscal-alert/UConfiguraalertafiscalDAO.h"

namespace {

int Int(const db::Query& q, const char* column) { return static_cast<int>(q.FieldByName(column).AsInteger()); }
std::string Str(const db::Query& q, const char* column) { return q.FieldByName(column).AsString(); }

}  // namespace

std::unique_ptr<TLogalertafiscal> TLogalertafiscalDAO::Get(const std::string& condicao) {
    if (!AlertaFiscalTabelaExiste(connection_, "LOGALERTAFISCAL")) return nullptr;
    db::Query q(connection_);
    q.SetSql("SELECT ID,\r\n       CODEMPRESA,\r\n       MESANO,\r\n       USUARIO,\r\n       DATAHORA,\r\n"
             "       ENVIOUEMAIL,\r\n       ALERTASINTEGRA\r\n  FROM LOGALERTAFISCAL\r\n" +
             condicao);
    q.Open();
    // No row gives null; the controller only tests whether a record came back.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TLogalertafiscal>();
    r->ID = Int(q, "ID");
    r->CODEMPRESA = Str(q, "CODEMPRESA");
    r->MESANO = Str(q, "MESANO");
    r->USUARIO = Str(q, "USUARIO");
    // A null DATAHORA becomes a default DateTime instead of failing.
    r->DATAHORA = q.FieldByName("DATAHORA").AsDateTime().value_or(db::DateTime{});
    r->ENVIOUEMAIL = Int(q, "ENVIOUEMAIL");
    r->ALERTASINTEGRA = Int(q, "ALERTASINTEGRA");
    return r;
}
