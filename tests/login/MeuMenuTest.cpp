/*
 * Tests PersonalMenu and PInsereMeuMenu, which keep a user's chosen menu items in MEUMENU. They
 * show these as a first menu captioned PersonalMenu::kCaption, led by a Configuração entry and a
 * separator. Rows reads a user's stored rows in key order and Shown renders that first menu, so
 * the stored choice and the built menu are compared as strings. GravarMeuMenu takes one tick per
 * MontarLista line, a sort flag, how the dialog closed, and a yes/no question used when leaving
 * without OK. The last test runs the my-menu command line against the shop folder.
 */
#include "data/Globals.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/MeuMenu.h"
#include "tests/cli/CliRun.h"
#include "tests/login/LoginHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MenuNode Leaf(const char* name, const char* caption, const char* hint) { return {name, caption, hint, {}, true}; }

// A menu with drop-down levels, a separator, an invisible branch and a name longer than 8.
MenuNode TestMenu() {
    MenuNode root{"MainMenu1", "", "", {}, true};
    MenuNode cad{"Cad", "&Cadastros", "", {}, true};
    MenuNode oculto{"Oculto", "Oculto", "", {Leaf("Escondido", "Escondido", "FrmEscondido")}, true};
    // The hidden branch keeps Escondido out of MontarLista, and the command line refuses Oculto.
    oculto.visible = false;
    cad.children = {Leaf("ClientesEspeciais", "Clientes &Especiais", "FrmClientes"), Leaf("N1", "-", ""),
                    Leaf("Forn", "&Fornecedores", "FrmForn"), std::move(oculto)};
    root.children = {std::move(cad), Leaf("Rel", "Relatórios", "FrmRel"), Leaf("Sair1", "Sair", "Sair")};
    return root;
}

class MeuMenu : public logintest::LoginTest {
protected:
    // The user's rows, "OPCAOMENU=EXTENSO", in key order.
    std::string Rows(const char* user = "MESTRE") {
        db::Query q(Shared());
        q.SetSql("SELECT OPCAOMENU, EXTENSO FROM MEUMENU WHERE USUARIO = :U ORDER BY OPCAOMENU");
        q.ParamByName("U").SetString(user);
        std::string all;
        for (q.Open(); !q.Eof(); q.Next())
            all += (all.empty() ? "" : "|") + q.FieldAt(0).AsString() + "=" + q.FieldAt(1).AsString();
        return all;
    }
    // The personal menu's entries: "caption(action)", a "!" for a disabled one.
    static std::string Shown(const MenuNode& menu) {
        // Only a first child carrying kCaption counts as the personal menu; anything else renders
        // as "(none)".
        if (menu.children.empty() || menu.children.front().caption != PersonalMenu::kCaption) return "(none)";
        std::string all;
        for (const auto& item : menu.children.front().children)
            all += (all.empty() ? "" : "|") + std::string(item.enabled ? "" : "!") + item.caption +
                   (item.action.empty() ? "" : "(" + item.action + ")");
        return all;
    }
};

// A login with MEUMENU present adds the personal menu, holding only the Configuração entry and
// separator since MESTRE has no rows. Running PInsereMeuMenu again leaves exactly one extra child;
// with the table dropped, the login still succeeds and no personal menu appears.
TEST_F(MeuMenu, TheLoginBuildsItWhenTheTableExists) {
    MenuNode menu = ProgramMainMenu();
    {
        logintest::Harness h(Shared());
        h.check.SetMenu(&menu);
        ASSERT_TRUE(h.Open());
        h.Login("MESTRE", "123", "01");
        ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    }
    PInsereMeuMenu(Shared(), "MESTRE", "INT", menu);
    // Rebuilt, not added again, at the second login.
    EXPECT_EQ(Shown(menu), "Configuração(MeuMenu.Configuracao)|-");
    EXPECT_EQ(menu.children.size(), ProgramMainMenu().children.size() + 1);

    Exec("DROP TABLE MEUMENU");
    MenuNode plain = ProgramMainMenu();
    logintest::Harness h(Shared());
    h.check.SetMenu(&plain);
    ASSERT_TRUE(h.Open());
    h.Login("MESTRE", "123", "01");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    EXPECT_EQ(Shown(plain), "(none)");
}

TEST_F(MeuMenu, EntriesKeepTheRightsOfTheirItems) {
    // With level 0 on CONS, that entry is built disabled. SUMIU names no menu item and the EST row
    // belongs to another system, so two entries follow the separator.
    Exec("UPDATE ACESSOS SET NIVELACESS = '0' WHERE USUARIO = 'OPERADOR' AND OPCAOMENU = 'CONS'");
    Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('OPERADOR', 'INT', 'CONS', 'Consulta')");
    Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('OPERADOR', 'INT', 'CONFIG', 'Configuração')");
    Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('OPERADOR', 'INT', 'SUMIU', 'Antigo')");
    Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('OPERADOR', 'EST', 'CONS', 'Outro sistema')");
    MenuNode menu = ProgramMainMenu();
    logintest::Harness h(Shared());
    h.check.SetMenu(&menu);
    ASSERT_TRUE(h.Open());
    h.Login("OPERADOR", "1234");
    ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
    // In EXTENSO order; an item the menu no longer has is left out.
    EXPECT_EQ(Shown(menu), "Configuração(MeuMenu.Configuracao)|-|Configuração(Config)|!Consulta(Cons)");
}

TEST_F(MeuMenu, EligibleItemsAndTheirLines) {
    MenuNode menu = TestMenu();
    PersonalMenu meu(Shared(), "MESTRE", "INT", menu);
    std::string lines;
    // Leaves appear as path "->" caption with "&" removed; the separator and the hidden branch are
    // skipped, and none is ticked since MESTRE has no rows.
    for (const auto& line : meu.MontarLista()) lines += (lines.empty() ? "" : "|") + line.text + (line.ticked ? "+" : "");
    EXPECT_EQ(lines, "Cadastros->Clientes Especiais|Cadastros->Fornecedores|Relatórios|Sair");
}

TEST_F(MeuMenu, SavingTheSameChoiceTwiceKeepsOneRowEach) {
    MenuNode menu = TestMenu();
    // Saving the same ticks twice with OK leaves one row per ticked item each round. Each row is
    // keyed by the upper-cased item name, holds the caption as EXTENSO, and no transaction stays
    // open.
    for (int round = 0; round < 2; ++round) {
        PersonalMenu meu(Shared(), "MESTRE", "INT", menu);
        meu.LerOrdenaMenu();
        Outcome o;
        ASSERT_TRUE(meu.GravarMeuMenu({true, false, true, false}, false, PersonalMenu::Closed::Ok, {}, o));
        EXPECT_FALSE(o.Failed());
        EXPECT_EQ(Rows(), "CLIENTESESPECIAIS=Clientes Especiais|REL=Relatórios") << round;
        // The first line shows as ticked after the save.
        EXPECT_EQ(meu.MontarLista()[0].ticked, true);
        EXPECT_FALSE(Shared().InTransaction());
    }
    EXPECT_EQ(Shown(menu), "Configuração(MeuMenu.Configuracao)|-|Clientes Especiais(ClientesEspeciais)|Relatórios(Rel)");
    // Unticked with OK: the long-named row goes.
    PersonalMenu meu(Shared(), "MESTRE", "INT", menu);
    meu.LerOrdenaMenu();
    Outcome o;
    ASSERT_TRUE(meu.GravarMeuMenu({false, false, true, false}, false, PersonalMenu::Closed::Ok, {}, o));
    EXPECT_EQ(Rows(), "REL=Relatórios");
}

TEST_F(MeuMenu, LeavingWithoutOkAsksOnlyWhenSomethingChanged) {
    Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('MESTRE', 'INT', 'REL', 'Relatórios')");
    // When leaving with Closed::Other, kSalvar is asked once, and only when the ticks or the sort
    // flag differ from what LerOrdenaMenu read. No keeps the REL row and ORDENAMENU N, while Yes
    // saves the ticks and the sort flag and rebuilds the menu.
    struct Case {
        const char* name;
        std::vector<bool> ticked;
        bool ordenar;
        bool answer;
        bool asked, rebuilt;
        const char *rows, *ordena;
    } cases[] = {
        {"nothing changed", {false, false, true, false}, false, true, false, false, "REL=Relatórios", "N"},
        {"unticked, No", {false, false, false, false}, false, false, true, false, "REL=Relatórios", "N"},
        {"sorting only, No", {false, false, true, false}, true, false, true, false, "REL=Relatórios", "N"},
        {"sorting only, Yes", {false, false, true, false}, true, true, true, true, "REL=Relatórios", "S"},
        {"ticked, Yes", {false, true, true, false}, true, true, true, true, "FORN=Fornecedores|REL=Relatórios", "S"},
    };
    for (const Case& c : cases) {
        MenuNode menu = TestMenu();
        PersonalMenu meu(Shared(), "MESTRE", "INT", menu);
        meu.LerOrdenaMenu();
        std::vector<std::string> asked;
        Outcome o;
        const bool rebuilt = meu.GravarMeuMenu(c.ticked, c.ordenar, PersonalMenu::Closed::Other,
                                               [&](const std::string& text) {
                                                   asked.push_back(text);
                                                   return c.answer;
                                               },
                                               o);
        EXPECT_EQ(rebuilt, c.rebuilt) << c.name;
        EXPECT_EQ(asked.size(), c.asked ? 1u : 0u) << c.name;
        if (!asked.empty()) {
            EXPECT_EQ(asked.front(), PersonalMenu::kSalvar);
        }
        // A personal menu appears exactly when the save went through.
        EXPECT_EQ(Shown(menu) == "(none)", !c.rebuilt) << c.name;
        EXPECT_FALSE(Shared().InTransaction()) << c.name;
        EXPECT_EQ(Rows(), c.rows) << c.name;
        EXPECT_EQ(Scalar("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'MESTRE'"), c.ordena) << c.name;
    }
}

TEST_F(MeuMenu, ANameTheColumnCannotHoldIsRefusedBeforeAnyWrite) {
    // An older shop layout: eight characters.
    Exec("DROP TABLE MEUMENU");
    Exec("CREATE TABLE MEUMENU (USUARIO VARCHAR(10), SISTEMAC VARCHAR(10), OPCAOMENU VARCHAR(8), EXTENSO VARCHAR(100))");
    MenuNode menu = TestMenu();
    PersonalMenu meu(Shared(), "MESTRE", "INT", menu);
    meu.LerOrdenaMenu();
    Outcome o;
    // OPCAOMENU holds 8 characters, so CLIENTESESPECIAIS cannot fit. The save fails naming it, and
    // neither the rows nor the sort flag are written.
    EXPECT_FALSE(meu.GravarMeuMenu({true, true, false, false}, true, PersonalMenu::Closed::Ok, {}, o));
    ASSERT_TRUE(o.Failed());
    EXPECT_NE(o.Notices().front().text.find("CLIENTESESPECIAIS"), std::string::npos) << o.Notices().front().text;
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(Scalar("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'MESTRE'"), "N");
}

TEST_F(MeuMenu, ADatabaseErrorRollsBackTheSave) {
    Exec("CREATE EXCEPTION E_MEUMENU 'opcao recusada'");
    // The trigger raises E_MEUMENU on the REL insert. The save fails with the database's message,
    // the FORN row and the sort flag are not kept, and no transaction stays open.
    Exec("CREATE TRIGGER MEUMENU_BLOQ FOR MEUMENU ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
         "IF (NEW.OPCAOMENU = 'REL') THEN EXCEPTION E_MEUMENU; END");
    MenuNode menu = TestMenu();
    PersonalMenu meu(Shared(), "MESTRE", "INT", menu);
    meu.LerOrdenaMenu();
    Outcome o;
    EXPECT_FALSE(meu.GravarMeuMenu({false, true, true, false}, true, PersonalMenu::Closed::Ok, {}, o));
    ASSERT_TRUE(o.Failed());
    EXPECT_NE(o.Notices().front().text.find("opcao recusada"), std::string::npos);
    EXPECT_FALSE(Shared().InTransaction());
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(Scalar("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'MESTRE'"), "N");
}

TEST_F(MeuMenu, CommandLine) {
    auto run = [&](std::vector<std::string> args) {
        auto r = clitest::RunCliIn(shop.Folder(), std::move(args));
        // The connection singleton is reset after each command-line run, so the next run does not
        // find the one the last run left.
        TConexao::getInstancia().ResetForTests();
        return r;
    };
    // Item names are accepted in any case, and so is the user name ("mestre", "Mestre"); --sort S
    // sets ORDENAMENU.
    auto r = run({"my-menu", "set", "--user", "mestre", "cons", "--sort", "S", "Config"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Rows(), "CONFIG=Configuração|CONS=Consulta");
    EXPECT_EQ(Scalar("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'MESTRE'"), "S");
    Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('MESTRE', 'INT', 'SUMIU', 'Antigo')");
    r = run({"my-menu", "show", "--user", "Mestre"});
    EXPECT_EQ(r.status, 0) << r.err;
    // show lists only rows whose item the menu still has, so SUMIU is left out.
    EXPECT_EQ(r.out, "CONFIG\tConfiguração\nCONS\tConsulta\n");

    for (const char* bad : {"Nada", "Oculto"}) {
        // An unknown item, or a branch that is not visible, fails with status 1 naming it, and no
        // row changes.
        r = run({"my-menu", "set", "--user", "MESTRE", "Cons", bad});
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
        EXPECT_EQ(Rows(), "CONFIG=Configuração|CONS=Consulta|SUMIU=Antigo") << bad;
    }
    // Saves exactly the items given; the sorting stays unless given.
    r = run({"my-menu", "set", "--user", "MESTRE", "Sair1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // CONFIG and CONS give way to SAIR1, while SUMIU, which the menu lacks, stays.
    EXPECT_EQ(Rows(), "SAIR1=Sair|SUMIU=Antigo");
    EXPECT_EQ(Scalar("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'MESTRE'"), "S");
    // An unknown user fails with the same message that the login shows.
    r = run({"my-menu", "show", "--user", "NINGUEM"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usuário inválido.\n");
}

}  // namespace
