// reader and idle on a copy of the shop database, run in the test's process.
#include "data/ParametrosBO.h"
#include "data/UConexao.h"
#include "login/ClassSenhaBiometrica.h"
#include "tests/cli/CliRun.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/LeitorSimulado.h"

#include <gtest/gtest.h>

namespace {

class CliLeitor : public testsupport::SharedDatabaseTest {
protected:
    // The commands run in this process and leave the parameter singleton and the main connection
    // set. Both are cleared before the shared database is torn down, so the next test starts
    // without them.
    void TearDown() override {
        TParametrosBO::DestroyInstancia();
        SetMainConnection(nullptr);
        SharedDatabaseTest::TearDown();
    }
    clitest::Result Run(std::vector<std::string> args) { return clitest::RunCliIn(shop.Folder(), std::move(args)); }
};

TEST_F(CliLeitor, ReaderSaysTheFamilyAndWhetherOneStartsHere) {
    auto r = Run({"reader"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The output has one tab-separated line per key. MODELO holds PARACAD.MODELOLEITORDIGITAL and
    // is empty when that is unset. LEITOR is S only when a reader of that model started.
    EXPECT_EQ(r.out, "MODELO\t\nLEITOR\tN\n");

    Exec("UPDATE PARACAD SET MODELOLEITORDIGITAL = '0'");
    r = Run({"reader"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MODELO\t0\nLEITOR\tN\n");
    EXPECT_NE(r.err.find("Erro ao inicializar Leitor Biomêtrico."), std::string::npos) << r.err;

    // While sim lives, readers of both models 0 and 1 start. Setting falhaInicio makes the start
    // fail, and LEITOR falls back to N.
    testsupport::LeitorSimulado sim;
    for (const char* modelo : {"0", "1"}) {
        Exec(std::string("UPDATE PARACAD SET MODELOLEITORDIGITAL = '") + modelo + "'");
        r = Run({"reader"});
        EXPECT_EQ(r.out, std::string("MODELO\t") + modelo + "\nLEITOR\tS\n") << r.err;
    }
    sim.estado->falhaInicio = true;  // a reader that does not start
    for (const char* modelo : {"0", "1"}) {
        Exec(std::string("UPDATE PARACAD SET MODELOLEITORDIGITAL = '") + modelo + "'");
        EXPECT_EQ(Run({"reader"}).out, std::string("MODELO\t") + modelo + "\nLEITOR\tN\n");
    }
}

TEST_F(CliLeitor, IdleGivesTheMillisecondsALoginArms) {
    Exec("UPDATE CADUSUA SET TEMPOOCIOSO = 71583 WHERE USUARIO = 'ADMIN'");
    struct Case {
        const char* user;
        int status;
        const char* out;
    } cases[] = {{"operador", 0, "600000\n"}, {"MESTRE", 0, "0\n"}, {"admin", 0, "2147483647\n"}, {"NINGUEM", 1, ""}};
    // ADMIN's stored value yields 2147483647, the largest 32-bit signed int. An unknown user gets
    // status 1, no output and the invalid-user message.
    for (const auto& c : cases) {
        const auto r = Run({"idle", "--user", c.user});
        EXPECT_EQ(r.status, c.status) << c.user << r.err;
        EXPECT_EQ(r.out, c.out) << c.user;
        if (c.status) {
            EXPECT_NE(r.err.find("Usuário inválido."), std::string::npos);
        }
    }
}

}  // namespace
