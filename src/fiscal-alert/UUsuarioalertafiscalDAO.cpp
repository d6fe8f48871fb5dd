/*
 * Reads every USUARIOALERTAFISCAL row for an optional condition into a list of records, after
 * probing for the table. The condition gets a WHERE in front when its text lacks one, and an empty
 * condition reads all rows.
 */
#include "fiscal-alert/UUsuarioalertafiscalDAO.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "fiscal-alert/UConfiguraalertafiscalDAO.h"

namespace {

int Int(const db::Query& q, const char* column) { return static_cast<int>(q.FieldByName(column).AsInteger()); }
std::string Str(const db::Query& q, const char* column) { return q.FieldByName(column).AsString(); }

}  // namespace

std::unique_ptr<TColUsuarioalertafiscal> TUsuarioalertafiscalDAO::Get(const std::string& condicao) {
    if (!AlertaFiscalTabelaExiste(connection_, "USUARIOALERTAFISCAL")) return nullptr;
    std::string sql = "SELECT ID, ID_CONFIGURAALERTAFISCAL, USUARIO\r\n  FROM USUARIOALERTAFISCAL";
    if (!condicao.empty()) {
        sql += "\r\n";
        // The search is case-insensitive over the whole text, so "WHERE" anywhere, even inside a
        // quoted value, counts as present; " X.ID = '5'" becomes "WHERE  X.ID = '5'".
        if (UpperText(condicao).find("WHERE") == std::string::npos) sql += "WHERE ";
        sql += condicao;
    }
    db::Query q(connection_);
    q.SetSql(sql);
    q.Open();
    // No rows give null, not an empty list, so callers need test only for null.
    if (q.Eof()) return nullptr;
    auto list = std::make_unique<TColUsuarioalertafiscal>();
    for (; !q.Eof(); q.Next()) {
        auto u = std::make_unique<TUsuarioalertafiscal>();
        u->ID = Int(q, "ID");
        u->ID_CONFIGURAALERTAFISCAL = Int(q, "ID_CONFIGURAALERTAFISCAL");
        u->USUARIO = Str(q, "USUARIO");
        list->push_back(std::move(u));
    }
    return list;
}
