/*
 * Tests the offline-installation checks, the PARAWEB flag reader and the billing restriction
 * against a shared database. SetUp creates PARAWEB with CLIENTESERVIDOR set to 'SERVIDOR', and
 * tests add or drop columns to move each check. TearDown clears the process-wide restricted-access
 * flag so one test's restriction cannot reach the next. The restriction gets the form-level table
 * through a callback, which lets a test count whether it was asked for.
 */
#include "data/ClassTratamentoOffline.h"
#include "login/RestricaoOffline.h"
#include "tests/login/LoginHarness.h"

#include <gtest/gtest.h>

namespace {

class TratamentoOffline : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        Exec("CREATE TABLE PARAWEB (CLIENTESERVIDOR VARCHAR(8))");
        Exec("INSERT INTO PARAWEB (CLIENTESERVIDOR) VALUES ('SERVIDOR')");
    }
    void TearDown() override {
        TTratamentoOffline::SetRestrictedAccess(0);
        LoginTest::TearDown();
    }
};

TEST_F(TratamentoOffline, TheChecksReadTheInstallationsRole) {
    TTratamentoOffline t(Shared());
    EXPECT_TRUE(t.UsesOfflineIntegration());  // no UTILIZAINTEGWEBSERVICE column
    EXPECT_TRUE(t.IsOfflineServer());
    EXPECT_FALSE(t.UsesCentralBranchRegistry());  // no such column, no error
    EXPECT_TRUE(t.IsRegisteredMachine("01"));
    EXPECT_FALSE(t.IsRegisteredMachine("99"));

    // The role is compared case-sensitively: lower-case 'servidor' does not count as the server.
    Exec("UPDATE PARAWEB SET CLIENTESERVIDOR = 'servidor'");
    EXPECT_FALSE(t.IsOfflineServer());

    // With both columns present, 'N' for the web-service flag means offline integration and 1
    // means a central branch registry.
    Exec("ALTER TABLE PARAWEB ADD UTILIZAINTEGWEBSERVICE VARCHAR(1)");
    Exec("ALTER TABLE PARAWEB ADD CADASTROFILIAISCENTRALIZADOR INTEGER");
    Exec("UPDATE PARAWEB SET UTILIZAINTEGWEBSERVICE = 'N', CADASTROFILIAISCENTRALIZADOR = 1");
    EXPECT_TRUE(t.UsesOfflineIntegration());
    EXPECT_TRUE(t.UsesCentralBranchRegistry());
    Exec("UPDATE PARAWEB SET UTILIZAINTEGWEBSERVICE = 'S', CADASTROFILIAISCENTRALIZADOR = 0");
    EXPECT_FALSE(t.UsesOfflineIntegration());
    EXPECT_FALSE(t.UsesCentralBranchRegistry());

    Exec("DROP TABLE PARAWEB");
    EXPECT_FALSE(t.UsesOfflineIntegration());  // the query error is a plain false
}

TEST_F(TratamentoOffline, ParaWebFlagRunsOnlyPlainColumnNames) {
    Exec("ALTER TABLE PARAWEB ADD UTILIZAINTEGWEBSERVICE VARCHAR(1)");
    Exec("UPDATE PARAWEB SET UTILIZAINTEGWEBSERVICE = 'S'");
    // A flag is true only for 'S'; CLIENTESERVIDOR's 'SERVIDOR' and a missing column both give
    // false.
    EXPECT_TRUE(TTratamentoOffline::ParaWebFlag(Shared(), "UTILIZAINTEGWEBSERVICE"));
    EXPECT_TRUE(TTratamentoOffline::ParaWebFlag(Shared(), "utilizaintegwebservice"));
    EXPECT_FALSE(TTratamentoOffline::ParaWebFlag(Shared(), "CLIENTESERVIDOR"));  // "SERVIDOR"
    // Column names are accepted in any case but only as plain identifiers. Even a trailing space
    // is refused.
    EXPECT_FALSE(TTratamentoOffline::ParaWebFlag(Shared(), "NAOEXISTE"));
    // Each of these would answer "S" if it reached the database.
    for (const char* name : {"'S'", "(SELECT 'S' FROM RDB$DATABASE)", "UTILIZAINTEGWEBSERVICE FROM PARAWEB --",
                             "UTILIZAINTEGWEBSERVICE ", ""})
        EXPECT_FALSE(TTratamentoOffline::ParaWebFlag(Shared(), name)) << name;
}

TEST_F(TratamentoOffline, TheBillingRestrictionLowersEveryFormButThePointOfSale) {
    FormNivelTable table;
    table.Append("FCADCLI", "3");
    table.Append("FPDVNFISC", "5");
    table.Append("FRELVENDAS", "2");
    int asked = 0;
    auto tabela = [&]() -> FormNivelTable& { ++asked; return table; };

    // A program other than "FAT" clears the flag without ever asking for the table.
    TTratamentoOffline::SetRestrictedAccess(1);
    AplicarRestricaoOffline(Shared(), "INT", "01", tabela);
    EXPECT_EQ(TTratamentoOffline::RestrictedAccess(), 0);
    EXPECT_EQ(asked, 0);

    // For "FAT" on a registered machine, every form except FPDVNFISC drops to level 1, and
    // FPDVNFISC keeps 5.
    AplicarRestricaoOffline(Shared(), "FAT", "01", tabela);
    EXPECT_EQ(TTratamentoOffline::RestrictedAccess(), 1);
    std::string levels;
    for (const auto& r : table.Rows()) levels += r.Form + "=" + r.Nivel + " ";
    EXPECT_EQ(levels, "FCADCLI=1 FPDVNFISC=5 FRELVENDAS=1 ");

    // Not a registered machine, or branches registered centrally: no restriction.
    AplicarRestricaoOffline(Shared(), "FAT", "99", tabela);
    // Machine 99 is not registered, so the flag goes back to 0.
    EXPECT_EQ(TTratamentoOffline::RestrictedAccess(), 0);
    Exec("ALTER TABLE PARAWEB ADD CADASTROFILIAISCENTRALIZADOR INTEGER");
    // A central branch registry also lifts the restriction, even on the registered machine 01.
    Exec("UPDATE PARAWEB SET CADASTROFILIAISCENTRALIZADOR = 1");
    AplicarRestricaoOffline(Shared(), "FAT", "01", tabela);
    EXPECT_EQ(TTratamentoOffline::RestrictedAccess(), 0);
}

TEST_F(TratamentoOffline, EveryLoginSwitchesTheFlagOff) {
    // The flag is raised before logging in, to show that the login itself resets it.
    TTratamentoOffline::SetRestrictedAccess(1);
    logintest::Harness h(Shared());
    ASSERT_TRUE(h.Open());
    h.Login("MESTRE", "123", "01", "10/05/2024");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_EQ(TTratamentoOffline::RestrictedAccess(), 0);
}

}  // namespace
