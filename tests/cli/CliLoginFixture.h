#pragma once
// The command line on the shared shop copy, as the commands that log a user in need it: a
// supported local engine, and the parameters and session rebuilt for every run.
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "login/EngineCheck.h"
#include "login/USessao.h"
#include "tests/cli/CliRun.h"
#include "tests/data/SharedDatabase.h"

#include <optional>
#include <string>
#include <vector>

namespace clitest {

class LoginCliTest : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        SetVersaoFirebirdLocalForTests("3.0.11.33637");
    }
    void TearDown() override {
        SetVersaoFirebirdLocalForTests(std::nullopt);
        TParametrosBO::DestroyInstancia();
        TSessao::ResetForTests();
        SetMainConnection(nullptr);
        SharedDatabaseTest::TearDown();
    }
    Result Run(std::vector<std::string> args, const std::string& input = {}) {
        auto r = RunCliIn(shop.Folder(), std::move(args), input);
        TParametrosBO::DestroyInstancia();
        return r;
    }
};

}  // namespace clitest
