#include "login/SenhaAlcadaCheck.h"

#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Query.h"

SenhaAlcadaCheck::Resultado SenhaAlcadaCheck::FValidaAlcada(db::Connection& connection, const std::string& usuario,
                                                              const std::string& senha) {
    // A name no CADUSUA row can hold is not registered; the statement would only fail on it.
    if (!FitsColumn(TrimText(usuario), kUsuarioColumnWidth))
        return {Falha::NaoCadastrado, DialogKind::Information, "Usuário não cadastrado!"};
    db::Query cadUsua(connection);
    cadUsua.SetSql("Select Usuario, Senha, Ativo, Gerente From CadUsua Where Usuario = :PUsuario");
    cadUsua.ParamByName("PUsuario").SetString(usuario);
    cadUsua.Open();
    if (cadUsua.Eof()) return {Falha::NaoCadastrado, DialogKind::Information, "Usuário não cadastrado!"};
    // Only "S" is active here, although the login refuses only "N".
    if (cadUsua.FieldByName("Ativo").AsString() != "S")
        return {Falha::Inativo, DialogKind::Warning, "Usuário informado não está ativo."};
    if (TrimText(DecodeStoredPassword(cadUsua.FieldByName("Usuario").AsString(), cadUsua.FieldByName("Senha").AsString())) != TrimText(senha))
        return {Falha::SenhaInvalida, DialogKind::Information, "Senha inválida!"};
    if (cadUsua.FieldByName("Gerente").AsString() != "S")
        return {Falha::NaoGerente, DialogKind::Information, "O usuário não é um gerente!"};
    return {};
}
