#include "integration/classEnvioEmailOffline.h"

#include "data/CaminhoIni.h"

#include <stdexcept>

void TEnvioEmailOffline::OpenOwnConnection(db::Connection& connection) {
    std::string path;
    try {
        const CaminhoIniValues v = CaminhoIni::Read();
        path = v.caminho;
        if (path.empty())
            throw std::runtime_error(
                "Caminho do banco de dados não configurado no arquivo caminho.ini.\r\n"
                "Entre em contato com o suporte técnico.");
        db::ConnectionSettings s;
        s.database = path;
        s.user = v.usuario;
        s.password = v.senha;
        s.charset = "WIN1252";
        s.waitOnLocks = true;
        connection.Close();
        connection.Open(s);
    } catch (const std::exception& e) {
        throw std::runtime_error("Não foi possível abrir o banco de dados " + path +
                                 " Erro Encontrado: " + e.what());
    }
}

void TEnvioEmailOffline::BeginGuardedTransaction(db::Connection& connection) {
    if (connection.InTransaction())
        throw std::runtime_error("Detectada falha no controle de transação: Transação não fechada.");
    connection.StartTransaction();
}

void TEnvioEmailOffline::CommitGuardedTransaction(db::Connection& connection) {
    if (!connection.InTransaction())
        throw std::runtime_error("Detectada falha no controle de transação: Transação não aberta.");
    connection.Commit();
}

void TEnvioEmailOffline::RollbackGuardedTransaction(db::Connection& connection) {
    if (!connection.InTransaction())
        throw std::runtime_error("Detectada falha no controle de transação: Transação não aberta.");
    connection.Rollback();
}
