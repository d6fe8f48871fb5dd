#pragma once
// A fresh shop database served by a test server of its own, with caminho.ini pointing at it:
// the command line's runs in processes of their own reach it as workstations do. The test is
// skipped where no server can run.
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace clitest {

class ServerShop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto started = testsupport::FirebirdServer::Start(&why);
        if (started) server.emplace(std::move(*started));
        if (!server) GTEST_SKIP() << "Firebird server cannot run here: " << why;
        settings = server->Through(shop.Settings());
        ASSERT_TRUE(CaminhoIni::Save(settings.database, settings.user, settings.password).written);
    }

    testsupport::TestDatabase shop;
    std::optional<testsupport::FirebirdServer> server;
    db::ConnectionSettings settings;
};

}  // namespace clitest
