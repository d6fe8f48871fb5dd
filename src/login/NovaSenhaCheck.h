#pragma once
// The password-change window's rules without widgets: the field checks, the refusals and the
// save. The window and the command line share them.
#include "db/Connection.h"

#include <cstddef>
#include <optional>
#include <string>

class NovaSenhaCheck {
public:
    enum class Field { SenhaNova, ConfirmaSenha };
    struct Refusal {
        std::string text;
        Field focus;
        bool clearConfirma = false;
    };

    static constexpr const char* kNovaEmBranco = "Nova Senha não pode ficar em Branco !!!";
    static constexpr const char* kConfirmacaoEmBranco = "Senha de Confirmação não pode ficar em Branco !!!";
    static constexpr const char* kDiferente = "Senha de Confirmação diferente da Nova Senha !!!";
    static constexpr const char* kErroGravar = "Ocorreu um erro ao gravar a nova senha :\r";
    static constexpr const char* kAlteradaPorOutra =
        "A senha foi alterada por outra sessão enquanto esta a trocava: a nova senha não foi gravada. "
        "Informe a senha atual novamente !!!";
    // The stored code holds 8 characters; a longer password would be cut without a word.
    static constexpr std::size_t kTamanhoMaximo = 8;

    // What a field holds once typed: upper case, at most 8 characters.
    static std::string FieldText(const std::string& typed);

    // A password of blanks counts as empty: the login trims both sides, so it would let
    // anyone in with an empty field.
    static std::optional<Refusal> SenhaNovaExit(const std::string& nova);
    static std::optional<Refusal> ConfirmaSenhaExit(const std::string& nova, const std::string& confirma);
    // OK's three refusals, in order, after the refusals of what no field can hold: a control
    // character (the login window cannot type it back) or more than kTamanhoMaximo characters.
    static std::optional<Refusal> Check(const std::string& nova, const std::string& confirma);

    // Stores the digit-triple code of the new password for the user, in one transaction.
    // An unknown user writes nothing. Failures are rolled back and raised as kErroGravar + reason.
    // With `codigoConferido` (the stored code the current password was checked against) it
    // writes only while that code is still stored, and raises kAlteradaPorOutra otherwise: of
    // two changes at once, the one that lost is told and writes nothing.
    static void Save(db::Connection& connection, const std::string& usuario, const std::string& nova,
                     const std::string* codigoConferido = nullptr);
};
