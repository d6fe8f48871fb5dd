#include "login/NovaSenhaCheck.h"

#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "login/LoginCheck.h"

#include <stdexcept>

std::string TNovaSenhaCheck::FieldText(const std::string& typed) { return LoginFieldText(typed, 8); }

std::optional<TNovaSenhaCheck::Refusal> TNovaSenhaCheck::SenhaNovaExit(const std::string& nova) {
    if (TrimText(nova).empty()) return Refusal{kNovaEmBranco, Field::SenhaNova};
    return std::nullopt;
}

std::optional<TNovaSenhaCheck::Refusal> TNovaSenhaCheck::ConfirmaSenhaExit(const std::string& nova,
                                                                           const std::string& confirma) {
    if (confirma.empty()) return Refusal{kConfirmacaoEmBranco, Field::ConfirmaSenha};
    if (confirma != nova) return Refusal{kDiferente, Field::ConfirmaSenha, true};
    return std::nullopt;
}

std::optional<TNovaSenhaCheck::Refusal> TNovaSenhaCheck::Check(const std::string& nova, const std::string& confirma) {
    if (auto r = SenhaNovaExit(nova)) return r;
    return ConfirmaSenhaExit(nova, confirma);
}

void TNovaSenhaCheck::Save(db::Connection& connection, const std::string& usuario, const std::string& nova) {
    db::Query cadUsua(connection);
    cadUsua.SetSql("SELECT USUARIO\n FROM CADUSUA \nWHERE (USUARIO = :PUSUARIO)");
    cadUsua.ParamByName("PUSUARIO").SetString(usuario);
    cadUsua.Open();
    if (cadUsua.Eof()) return;
    cadUsua.Close();
    try {
        db::Transaction tx(connection);
        db::Query update(connection);
        update.SetSql("update CADUSUA set\n                    Senha = :PSenha\nwhere USUARIO = :PUsuario");
        update.ParamByName("PUsuario").SetString(usuario);
        update.ParamByName("PSenha").SetString(EncodeDigitTriples(nova, 8));
        update.ExecSql();
        tx.Commit();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kErroGravar) + e.what());
    }
}
