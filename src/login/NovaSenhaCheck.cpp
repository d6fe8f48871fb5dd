/*
 * Checks a new password and its confirmation and stores the digit-triple code in CADUSUA. Check
 * stops at the first refusal, in this order: control characters and length on the new password,
 * the same two on the confirmation, then a blank new password, a blank confirmation and a
 * mismatch. Save looks the user up first and leaves quietly when there is none. It then updates
 * inside a transaction, optionally guarded by the code that was stored when the current password
 * was checked.
 */
#include "login/NovaSenhaCheck.h"

#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "login/LoginCheck.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <stdexcept>

// Width 8, the same as kTamanhoMaximo and the encoding in Save.
std::string NovaSenhaCheck::FieldText(const std::string& typed) { return LoginFieldText(typed, 8); }

std::optional<NovaSenhaCheck::Refusal> NovaSenhaCheck::SenhaNovaExit(const std::string& nova) {
    // Trimmed only for this test: a password of spaces is refused, but one with leading spaces is
    // kept as typed.
    if (TrimText(nova).empty()) return Refusal{kNovaEmBranco, Field::SenhaNova};
    return std::nullopt;
}

std::optional<NovaSenhaCheck::Refusal> NovaSenhaCheck::ConfirmaSenhaExit(const std::string& nova,
                                                                           const std::string& confirma) {
    if (confirma.empty()) return Refusal{kConfirmacaoEmBranco, Field::ConfirmaSenha};
    // Compared exactly, with no trimming or case folding; a mismatch also asks the window to clear
    // the confirmation field.
    if (confirma != nova) return Refusal{kDiferente, Field::ConfirmaSenha, true};
    return std::nullopt;
}

namespace {

// What no field of the window can hold.
std::optional<NovaSenhaCheck::Refusal> Typeable(const std::string& text, const char* field,
                                                 NovaSenhaCheck::Field focus) {
    // Any non-zero position counts as a control character and refuses the field.
    if (platform::ControlCharacterPosition(text) != 0)
        return NovaSenhaCheck::Refusal{
            std::string(field) + " não pode ter caracteres de controle (tabulação, quebra de linha, NUL) !!!", focus};
    // Counted by Utf8Length rather than by bytes, against the 8-character stored code.
    if (Utf8Length(text) > NovaSenhaCheck::kTamanhoMaximo)
        return NovaSenhaCheck::Refusal{std::string(field) + " pode ter no máximo " +
                                            std::to_string(NovaSenhaCheck::kTamanhoMaximo) + " caracteres !!!",
                                        focus};
    return std::nullopt;
}

}  // namespace

std::optional<NovaSenhaCheck::Refusal> NovaSenhaCheck::Check(const std::string& nova, const std::string& confirma) {
    if (auto r = Typeable(nova, "Nova Senha", Field::SenhaNova)) return r;
    if (auto r = Typeable(confirma, "Senha de Confirmação", Field::ConfirmaSenha)) return r;
    if (auto r = SenhaNovaExit(nova)) return r;
    return ConfirmaSenhaExit(nova, confirma);
}

void NovaSenhaCheck::Save(db::Connection& connection, const std::string& usuario, const std::string& nova,
                           const std::string* codigoConferido) {
    db::Query cadUsua(connection);
    cadUsua.SetSql("SELECT USUARIO\n FROM CADUSUA \nWHERE (USUARIO = :PUSUARIO)");
    cadUsua.ParamByName("PUSUARIO").SetString(usuario);
    cadUsua.Open();
    if (cadUsua.Eof()) return;
    cadUsua.Close();
    bool gravou = true;
    try {
        db::Transaction tx(connection);
        db::Query update(connection);
        // The extra condition makes the update a compare-and-set: it matches only while the row
        // still holds the code the current password was checked against.
        update.SetSql(std::string("update CADUSUA set\n                    Senha = :PSenha\nwhere USUARIO = :PUsuario") +
                      (codigoConferido ? " and Senha = :PSenhaConferida" : ""));
        update.ParamByName("PUsuario").SetString(usuario);
        update.ParamByName("PSenha").SetString(EncodeDigitTriples(nova, 8));
        if (codigoConferido) update.ParamByName("PSenhaConferida").SetString(*codigoConferido);
        update.ExecSql();
        // Zero rows means the guard no longer matched, or the user was removed after the lookup;
        // the transaction is then not committed.
        gravou = update.RowsAffected() > 0;
        if (gravou) tx.Commit();
    } catch (const std::exception& e) {
        // Another session's change of the same row, not yet committed when this one wrote.
        if (codigoConferido && db::IsLockConflict(e)) throw std::runtime_error(kAlteradaPorOutra);
        throw std::runtime_error(std::string(kErroGravar) + e.what());
    }
    // Raised outside the try so the catch does not rewrap it as kErroGravar.
    if (!gravou) throw std::runtime_error(kAlteradaPorOutra);
}
