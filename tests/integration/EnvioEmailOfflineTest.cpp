/*
 * Tests TEnvioEmailOffline's own-connection opener and its guarded transaction helpers against a
 * throwaway test database. The first test puts caminho.ini through three states: absent, naming a
 * missing file, and naming the real database. Each failure must come out in one message form, with
 * the configured path placed between "dados" and "Erro". The second test checks that the guards
 * refuse a commit or rollback when no transaction is open, and refuse a begin while one is. It
 * also checks that such a refusal leaves the open transaction as it was, and that the guarded
 * rollback really discards the update.
 */
#include "data/CaminhoIni.h"
#include "db/Query.h"
#include "integration/classEnvioEmailOffline.h"
#include "tests/support/TestDatabase.h"

#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using testsupport::MessageOf;

TEST(EnvioEmailOffline, OpenOwnConnectionReportsEveryFailureInOneForm) {
    testsupport::TestDatabase shop;
    db::Connection c;
    // No caminho.ini: empty path, so two blanks stand between "dados" and "Erro".
    EXPECT_EQ(MessageOf([&] { TEnvioEmailOffline::OpenOwnConnection(c); }),
              "Não foi possível abrir o banco de dados  Erro Encontrado: Caminho do banco de "
              "dados não configurado no arquivo caminho.ini.\r\nEntre em contato com o suporte "
              "técnico.");

    // The file is never created in the test database's folder, so the path is read from
    // caminho.ini and only the open itself fails.
    const std::string missing = (shop.Folder() / "nao-existe.fdb").string();
    ASSERT_TRUE(CaminhoIni::Save(missing, "SYSDBA", "").written);
    const std::string m = MessageOf([&] { TEnvioEmailOffline::OpenOwnConnection(c); });
    // rfind at position 0 is a prefix check; only the start is fixed because the rest carries the
    // database driver's own error text.
    EXPECT_EQ(m.rfind("Não foi possível abrir o banco de dados " + missing + " Erro Encontrado: ", 0), 0u) << m;
    EXPECT_FALSE(c.IsOpen());

    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
    TEnvioEmailOffline::OpenOwnConnection(c);
    EXPECT_TRUE(c.IsOpen());
}

TEST(EnvioEmailOffline, GuardRefusesTheWrongStateAndChangesNothing) {
    testsupport::TestDatabase shop;
    db::Connection c;
    c.Open(shop.Settings());
    EXPECT_EQ(MessageOf([&] { TEnvioEmailOffline::CommitGuardedTransaction(c); }),
              "Detectada falha no controle de transação: Transação não aberta.");
    EXPECT_EQ(MessageOf([&] { TEnvioEmailOffline::RollbackGuardedTransaction(c); }),
              "Detectada falha no controle de transação: Transação não aberta.");

    TEnvioEmailOffline::BeginGuardedTransaction(c);
    // The rollback below must undo this row change, which the count of zero at the end confirms.
    c.ExecuteUnparsed("UPDATE EMPRESA SET EMPRESA = 'X'");
    EXPECT_EQ(MessageOf([&] { TEnvioEmailOffline::BeginGuardedTransaction(c); }),
              "Detectada falha no controle de transação: Transação não fechada.");
    EXPECT_TRUE(c.InTransaction());  // the open transaction is left as it was
    TEnvioEmailOffline::RollbackGuardedTransaction(c);
    EXPECT_FALSE(c.InTransaction());

    db::Query q(c);
    q.SetSql("SELECT COUNT(*) AS N FROM EMPRESA WHERE EMPRESA = 'X'");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

}  // namespace
