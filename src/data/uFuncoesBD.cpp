#include "data/uFuncoesBD.h"

#include "db/Query.h"

#include <algorithm>
#include <cctype>

bool TFuncoesBD::UserTableExists(db::Connection& connection, const std::string& table) {
    std::string name = table;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    db::Query q(connection);
    q.SetSql("SELECT COUNT(*) AS TOTAL FROM RDB$RELATIONS WHERE RDB$FLAGS=1 AND "
             "RDB$RELATION_NAME = :TABELA");
    q.ParamByName("TABELA").SetString(name);
    q.Open();
    const bool exists = q.FieldByName("TOTAL").AsInteger() > 0;
    q.Close();
    return exists;
}
