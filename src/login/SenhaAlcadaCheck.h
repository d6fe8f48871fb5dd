#pragma once
// The supervisor authorisation's check without widgets: a registered, active manager who
// knows the password approves. The dialog and the command line share it.
#include "data/uMessageUtil.h"
#include "db/Connection.h"

#include <string>

class SenhaAlcadaCheck {
public:
    enum class Falha { Nenhuma, NaoCadastrado, Inativo, SenhaInvalida, NaoGerente };
    struct Resultado {
        Falha falha = Falha::Nenhuma;
        DialogKind kind = DialogKind::Information;
        std::string text;
        bool Aprovado() const { return falha == Falha::Nenhuma; }
    };

    // Reads only the columns it needs, so an older CADUSUA without the suite's newer columns
    // still lets a manager approve.
    static Resultado FValidaAlcada(db::Connection& connection, const std::string& usuario,
                                   const std::string& senha);
};
