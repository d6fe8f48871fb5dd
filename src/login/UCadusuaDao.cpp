/*
 * Loads one user's CADUSUA row with SELECT * and fills the fields from TCadusua's column table in
 * two passes.
 */
#include "login/UCadusuaDao.h"

#include "data/funcoes.h"
#include "db/Query.h"

std::unique_ptr<TCadusua> TCadusuaDao::buscar(const std::string& usuario) {
    db::Query q(connection_);
    q.SetSql(getSQL());
    q.ParamByName("Usuario").SetString(usuario);
    q.Open();
    if (q.Eof()) return nullptr;
    auto user = std::make_unique<TCadusua>();
    // The required columns first, then the newer ones the result set has.
    for (const auto& c : TCadusua::Columns())
        if (c.read == TCadusua::Read::Always) model::Assign(*user, c.property, model::Required(q, c.property.Column()));
    for (const auto& c : TCadusua::Columns())
        if (c.read == TCadusua::Read::WhenPresent)
            if (const db::Field* f = q.FindField(c.property.Column())) model::Assign(*user, c.property, *f);
    // Trimmed after reading, so blanks stored around USUARIO do not reach the caller.
    user->Usuario = TrimText(user->Usuario);
    return user;
}
