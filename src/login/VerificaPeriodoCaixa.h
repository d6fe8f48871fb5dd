#pragma once
// The cash-period check of a login: moves the logged branch's cash-entry window and, on
// databases with PARACAD.TIPODOCTOSF, that of every active branch. The login always goes on;
// the outcome fails when PARACXA could not be read or the branches' writes were undone.
#include "data/Outcome.h"
#include "db/Connection.h"

#include <string>

// codFilial is the logged branch, dataMovimento the login's movement date "dd/mm/yyyy".
void PVerificaPeriodoCaixa(db::Connection& main, const std::string& codFilial, const std::string& dataMovimento,
                           Outcome& outcome);

inline constexpr const char* kPeriodoAtualizarBase = "Atenção!!! Executar a atualização da base de dados.";
inline constexpr const char* kPeriodoSemSaldo =
    "Atenção!!! O saldo de caixa desta filial não foi encontrado. Efetuar seu cadastramento.";
inline constexpr const char* kPeriodoFalhou =
    "                           Atenção!!!\r\rNão foi possível atualizar o período de lançamento do caixa.\r"
    "Finalize e acesse novamente o sistema.\rSe esta mensagem persistir, avise o suporte\r";
