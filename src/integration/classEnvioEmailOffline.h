#pragma once
// The integration e-mail unit: a connection of its own opened from caminho.ini, and
// transaction steps that refuse to run in the wrong state. (The e-mail routines join it
// with the error notice.)
#include "db/Connection.h"

class TEnvioEmailOffline {
public:
    // Opens the given connection on the database of caminho.ini; every failure comes out as
    // "Não foi possível abrir o banco de dados <path> Erro Encontrado: <reason>".
    static void OpenOwnConnection(db::Connection& connection);

    static void BeginGuardedTransaction(db::Connection& connection);
    static void CommitGuardedTransaction(db::Connection& connection);
    static void RollbackGuardedTransaction(db::Connection& connection);
};
