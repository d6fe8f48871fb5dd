/*
 * Counts catalogue rows with RDB$FLAGS 1 whose name matches the upper-cased table name, passed as
 * a parameter; any count above zero means it exists.
 */
#include "data/uFuncoesBD.h"

#include "data/funcoes.h"
#include "db/Query.h"

bool TFuncoesBD::UserTableExists(db::Connection& connection, const std::string& table) {
    const std::string name = UpperText(table);
    db::Query q(connection);
    q.SetSql("SELECT COUNT(*) AS TOTAL FROM RDB$RELATIONS WHERE RDB$FLAGS=1 AND "
             "RDB$RELATION_NAME = :TABELA");
    q.ParamByName("TABELA").SetString(name);
    q.Open();
    const bool exists = q.FieldByName("TOTAL").AsInteger() > 0;
    q.Close();
    return exists;
}
