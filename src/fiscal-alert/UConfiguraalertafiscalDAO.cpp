/*
 * Reads the first CONFIGURAALERTAFISCAL row for a caller-built condition into a new record, after
 * asking the catalogue whether the table exists. The same probe, defined here, is called by the
 * log and users readers before they query.
 */
#include "fiscal-alert/UConfiguraalertafiscalDAO.h"

#include "data/funcoes.h"
#include "db/Query.h"

bool AlertaFiscalTabelaExiste(db::Connection& connection, const std::string& tabela) {
    db::Query q(connection);
    // COUNT(*) always yields one row, so TOTAL can be read without an Eof test. The name is
    // upper-cased because Firebird stores unquoted table names in upper case.
    q.SetSql("SELECT COUNT(*) TOTAL              \r\n  FROM RDB$RELATIONS               \r\n WHERE RDB$FLAGS=1     "
             "            \r\n   AND RDB$RELATION_NAME = :TABELA ");
    q.ParamByName("TABELA").SetString(UpperText(tabela));
    q.Open();
    return q.FieldByName("TOTAL").AsInteger() > 0;
}

namespace {

// The 64-bit column value is narrowed to int.
int Int(const db::Query& q, const char* column) { return static_cast<int>(q.FieldByName(column).AsInteger()); }
std::string Str(const db::Query& q, const char* column) { return q.FieldByName(column).AsString(); }

}  // namespace

std::unique_ptr<TConfiguraalertafiscal> TConfiguraalertafiscalDAO::Get(const std::string& condicao) {
    // Without the table nothing is queried and null is returned, not an error.
    if (!AlertaFiscalTabelaExiste(connection_, "CONFIGURAALERTAFISCAL")) return nullptr;
    db::Query q(connection_);
    // The condition goes on its own line after FROM, so it must supply its own WHERE; an empty one
    // selects every row.
    q.SetSql("SELECT ID,\r\n       CODEMPRESA,\r\n       ATIVO,\r\n       ALERTASINTEGRA,\r\n       DIAINICIOALERTA,\r\n"
             "       MESANOINICIOALERTA,\r\n       OPCAOENVIO,\r\n       NOMEREMETENTE,\r\n       EMAILORIGEM,\r\n"
             "       SERVIDORSMTP,\r\n       AUTENTICADO,\r\n       USUARIOEMAIL,\r\n       SENHAEMAIL,\r\n"
             "       CRIPTOGRAFIASSL\r\n  FROM CONFIGURAALERTAFISCAL\r\n" +
             condicao);
    q.Open();
    // Only the first row is read; any further matching rows are ignored.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TConfiguraalertafiscal>();
    r->ID = Int(q, "ID");
    r->CODEMPRESA = Str(q, "CODEMPRESA");
    r->ATIVO = Int(q, "ATIVO");
    r->ALERTASINTEGRA = Int(q, "ALERTASINTEGRA");
    r->DIAINICIOALERTA = Int(q, "DIAINICIOALERTA");
    r->MESANOINICIOALERTA = Str(q, "MESANOINICIOALERTA");
    r->OPCAOENVIO = Int(q, "OPCAOENVIO");
    r->NOMEREMETENTE = Str(q, "NOMEREMETENTE");
    r->EMAILORIGEM = Str(q, "EMAILORIGEM");
    r->SERVIDORSMTP = Str(q, "SERVIDORSMTP");
    r->AUTENTICADO = Int(q, "AUTENTICADO");
    r->USUARIOEMAIL = Str(q, "USUARIOEMAIL");
    r->SENHAEMAIL = Str(q, "SENHAEMAIL");
    r->CRIPTOGRAFIASSL = Int(q, "CRIPTOGRAFIASSL");
    return r;
}
