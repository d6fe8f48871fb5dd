#pragma once
// A private shop database that the shared connection (TConexao) opens: its caminho.ini
// names the copy, and the shared connection is forgotten before and after the test.
#include "data/CaminhoIni.h"
#include "data/UConexao.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <string>

namespace testsupport {

class SharedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);
        TConexao::getInstancia().ResetForTests();
    }
    void TearDown() override { TConexao::getInstancia().ResetForTests(); }

    db::Connection& Shared() { return TConexao::getInstancia().GetConnection(); }
    // Runs statements on the shared connection (DDL for older or newer layouts).
    void Exec(const std::string& sql) { Shared().ExecuteUnparsed(sql); }
    std::string Scalar(const std::string& sql) {
        db::Query q(Shared());
        q.SetSql(sql);
        q.Open();
        return q.Eof() ? "(none)" : q.FieldAt(0).AsString();
    }

    TestDatabase shop;
};

}  // namespace testsupport
