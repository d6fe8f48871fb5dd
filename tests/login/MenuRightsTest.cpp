/*
 * Tests MenuRightsWalk, which walks a MenuNode tree and enables or disables each item from the
 * user's ACESSOS rows or from full access. It records form levels in FormNivelTable and in the
 * session, and it drives the login window's caption through the WindowRecorder callbacks. Run
 * loads the rows for system INT and builds a walk whose module-access probe counts its calls. It
 * then returns whether PCarregaOpcoes completed, along with the item flags, the recorded rows and
 * the Outcome. FormNivelTable is a shared instance, so it is cleared before each walk to keep one
 * walk's rows out of the next.
 */
#include "login/MenuRights.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/MessageOf.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Stands in for the login window's parts.
struct WindowRecorder {
    std::string caption = "Senha";
    std::vector<std::string> captions;
    int locks = 0, ends = 0, paints = 0;
    // Hands the walk five callbacks in this order: lock, read the caption, set the caption (also
    // logged in captions), repaint and end.
    MenuRightsWalk::Window Window() {
        return {[this] { ++locks; }, [this] { return caption; },
                [this](const std::string& c) {
                    caption = c;
                    captions.push_back(c);
                },
                [this] { ++paints; }, [this] { ++ends; }};
    }
};

// The hint holds the form names the item opens, separated by ";" when there are several, and the
// rows record them upper-cased.
MenuNode Leaf(const char* name, const char* caption, const char* hint) { return {name, caption, hint, {}, true}; }

MenuNode TestMenu() {
    MenuNode cad{"Cadastros", "Cadastros", "", {}, true};
    cad.children = {Leaf("Clientes", "Clientes", "FrmClientes;FrmContatos"), Leaf("N1", "-", ""),
                    Leaf("Contatos", "Contatos", "FrmContatos"), Leaf("Agenda", "Agenda", "FrmContatos;FrmAgenda")};
    MenuNode root{"MainMenu1", "", "", {}, true};
    root.children = {cad, Leaf("PreVenda", "Pré-venda", "FrmPreVenda"), Leaf("Relat", "Relatórios", "FrmRelat"),
                     Leaf("Sair1", "Sair", "Sair")};
    return root;
}

// Enabled flags by item name.
void Flags(const MenuNode& n, std::map<std::string, bool>& out) {
    // Recurses depth-first, so nested items are collected too; item names must be unique or a
    // later one overwrites an earlier flag.
    for (const auto& c : n.children) {
        out[c.name] = c.enabled;
        Flags(c, out);
    }
}

std::string Rows(const FormNivelTable& t) {
    std::string s;
    // Each row is written as Form=Nivel followed by a space, so an empty table gives "" and every
    // non-empty expectation ends with a space.
    for (const auto& r : t.Rows()) s += r.Form + "=" + r.Nivel + " ";
    return s;
}

class MenuRights : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        TSessao::ResetForTests();
        FormNivelTable::Build();
        FormNivelTable::Instance().Clear();
    }
    void TearDown() override {
        TSessao::ResetForTests();
        SharedDatabaseTest::TearDown();
    }
    struct Walk {
        bool completed;
        std::map<std::string, bool> flags;
        std::string rows;
        Outcome outcome;
    };
    Walk Run(MenuNode menu, const std::string& user, const std::string& alfa, int tipoAcesso, bool animate = false) {
        FormNivelTable::Instance().Clear();
        // Loaded on every Run, so rows the test inserted beforehand are seen.
        const AcessosRows acessos = AcessosRows::Load(Shared(), "INT");
        int probes = 0;
        // The probe returns tipoAcesso and counts its calls, so EXPECT_LE below checks that the
        // walk asks for module access at most once.
        MenuRightsWalk walk(recorder.Window(), {user, alfa, "INT"}, acessos, [&] { return ++probes, tipoAcesso; },
                         FormNivelTable::Instance(), TSessao::getInstancia());
        Walk w{};
        w.completed = walk.PCarregaOpcoes(menu, animate, w.outcome);
        EXPECT_LE(probes, 1);
        Flags(menu, w.flags);
        w.rows = Rows(FormNivelTable::Instance());
        return w;
    }
    WindowRecorder recorder;
};

TEST_F(MenuRights, LevelsByUserRowsAndFullAccess) {
    Exec("INSERT INTO ACESSOS VALUES ('NIVEIS', 'INT', 'CLIENTES', '0')");
    Exec("INSERT INTO ACESSOS VALUES ('NIVEIS', 'INT', 'CONTATOS', '1')");
    Exec("INSERT INTO ACESSOS VALUES ('NIVEIS', 'INT', 'AGENDA', '3x')");
    Exec("INSERT INTO ACESSOS VALUES ('NIVEIS', 'INT', 'RELAT', '')");
    Exec("INSERT INTO ACESSOS VALUES ('NIVEIS', 'INT', 'DAV', '2')");
    Exec("INSERT INTO ACESSOS VALUES ('NIVEIS', 'EST', 'RELAT', '3')");   // another system
    Exec("INSERT INTO ACESSOS VALUES ('niveis', 'INT', 'RELAT', '3')");   // another user: exact match
    const std::string all = "FRMCLIENTES=3 FRMCONTATOS=3 FRMCONTATOS=3 FRMAGENDA=3 FRMPREVENDA=3 FRMRELAT=3 ";
    struct Case {
        const char* user;
        const char* alfa;
        int tipoAcesso;
        std::vector<std::string> enabled;
        std::string rows;
    };
    const std::vector<std::string> everything = {"Cadastros", "Clientes", "Contatos", "Agenda", "PreVenda", "Relat",
                                                 "Sair1"};
    // MESTRE, ADMIN, FULANO with this alfa and BELTRANO with module access 1 get every item but
    // the separator, and each hint form gets level 3. NIVEIS matches only its own rows by exact
    // user and system. CLIENTES at 0 and RELAT empty disable those items, CONTATOS records 1,
    // AGENDA's "3x" records 3, and the DAV row enables PreVenda at level 2. SEMLINHAS keeps only
    // Sair1.
    const Case cases[] = {
        {"MESTRE", "", 0, everything, all},
        {"ADMIN", "", 0, everything, all},
        {"FULANO", "62947", 0, everything, all},
        {"BELTRANO", "", 1, everything, all},
        {"NIVEIS", "", 0, {"Cadastros", "Contatos", "Agenda", "PreVenda", "Sair1"},
         "FRMCONTATOS=1 FRMCONTATOS=3 FRMAGENDA=3 FRMPREVENDA=2 "},
        {"SEMLINHAS", "6294", 2, {"Sair1"}, ""},
    };
    for (const auto& c : cases) {
        const Walk w = Run(TestMenu(), c.user, c.alfa, c.tipoAcesso);
        EXPECT_TRUE(w.completed) << c.user;
        std::vector<std::string> enabled;
        for (const char* name : {"Cadastros", "Clientes", "N1", "Contatos", "Agenda", "PreVenda", "Relat", "Sair1"})
            if (w.flags.at(name)) enabled.push_back(name);
        EXPECT_EQ(enabled, c.enabled) << c.user;
        EXPECT_EQ(w.rows, c.rows) << c.user;
        EXPECT_TRUE(w.outcome.Notices().empty()) << c.user;
    }
    // Each walk locks the window once, six times for the six cases, and none ends it.
    EXPECT_EQ(recorder.ends, 0);
    EXPECT_EQ(recorder.locks, 6);
}

// For a full-access user, a name over 8 characters or a missing hint stops the walk with one error
// message box and ends the window once. Later items are left untouched, and only Antes' form is
// recorded. For SEMLINHAS the item is never examined, and the walk completes without a notice.
TEST_F(MenuRights, MenuConventionsStopTheWalkOnlyForUsersWithAccess) {
    auto menu = [](MenuNode item) {
        MenuNode root{"MainMenu1", "", "", {}, true};
        root.children = {Leaf("Antes", "Antes", "FrmAntes"), std::move(item), Leaf("Depois", "Depois", "FrmDepois")};
        return root;
    };
    struct Case {
        MenuNode item;
        const char* text;
    };
    const Case cases[] = {
        {Leaf("RelatoriosFisc", "Relatórios fiscais", "FrmFisc"),
         "O item de menu RELATORIOSFISC: Relatórios fiscais possui mais de 8 caracteres.\r"
         "Altere esse item para iniciar o sistema."},
        {Leaf("SemHint", "Sem hint", ""),
         "O item de menu SEMHINT: Sem hint Está sem o hint definido.\r Preencha o campo hint com o nome do form."},
    };
    for (const auto& c : cases) {
        // Reset per case so that each case's single end is counted alone; the no-access run must
        // not add to it.
        recorder.ends = 0;
        Walk w = Run(menu(c.item), "MESTRE", "", 0);
        EXPECT_FALSE(w.completed);
        ASSERT_EQ(w.outcome.Notices().size(), 1u);
        const Notice& n = w.outcome.Notices()[0];
        EXPECT_EQ(n.kind, DialogKind::MessageBox);
        EXPECT_EQ(n.text, c.text);
        EXPECT_EQ(n.title, "Informação");
        EXPECT_EQ(n.icon, DialogIcon::Error);
        EXPECT_TRUE(w.outcome.Failed());
        EXPECT_EQ(recorder.ends, 1);
        EXPECT_TRUE(w.flags.at("Antes"));
        EXPECT_TRUE(w.flags.at("Depois"));  // never reached: keeps the state it had
        EXPECT_EQ(w.rows, "FRMANTES=3 ");

        // Without access the item is not examined.
        w = Run(menu(c.item), "SEMLINHAS", "", 0);
        EXPECT_TRUE(w.completed);
        EXPECT_TRUE(w.outcome.Notices().empty());
        EXPECT_EQ(recorder.ends, 1);
    }
    // A separator without a hint is no fault.
    EXPECT_TRUE(Run(menu(Leaf("N2", "-", "")), "MESTRE", "", 0).completed);
}

TEST_F(MenuRights, CaptionCyclesOncePerEnabledItem) {
    Run(TestMenu(), "MESTRE", "", 0, true);
    const std::string base = MenuRightsWalk::kCaption;
    // The animation's start, then one step per enabled leaf, the exit item included; the
    // separator is no step.
    const std::vector<std::string> expected = {base + "...", base, base + ".", base + "..", base + "...", base,
                                               base + "."};
    // The six enabled leaves Clientes, Contatos, Agenda, PreVenda, Relat and Sair1 give the steps
    // base, ".", "..", "...", base, "." after the start, so the cycle wraps back to base at Relat.
    EXPECT_EQ(recorder.captions, expected);

    recorder.captions.clear();
    recorder.caption = "Senha";
    // Without animation the caption is still set, and it starts at base plus one dot.
    Run(TestMenu(), "MESTRE", "", 0, false);
    ASSERT_FALSE(recorder.captions.empty());
    EXPECT_EQ(recorder.captions.front(), base + ".");
}

TEST_F(MenuRights, ModuleAccessProbe) {
    // FTipoAcessoModulo reads TIPOACESSO for the given system and user, giving 0 when there is no
    // row, when the value is NULL and for another system.
    EXPECT_EQ(FTipoAcessoModulo(Shared(), "INT", "OPERADOR"), 0);
    Exec("INSERT INTO ACESSOMODULO (SISTEMAC, USUARIO, TIPOACESSO) VALUES ('INT', 'OPERADOR', 1)");
    Exec("INSERT INTO ACESSOMODULO (SISTEMAC, USUARIO, TIPOACESSO) VALUES ('INT', 'NULO', NULL)");
    EXPECT_EQ(FTipoAcessoModulo(Shared(), "INT", "OPERADOR"), 1);
    EXPECT_EQ(FTipoAcessoModulo(Shared(), "INT", "NULO"), 0);
    EXPECT_EQ(FTipoAcessoModulo(Shared(), "EST", "OPERADOR"), 0);

    Exec("DROP TABLE ACESSOMODULO");
    // Once the table is gone, the probe throws an error whose message names ACESSOMODULO.
    EXPECT_NE(testsupport::MessageOf([&] { FTipoAcessoModulo(Shared(), "INT", "OPERADOR"); }).find("ACESSOMODULO"),
              std::string::npos);
    // The walk does not complete; full-access names never ask.
    const AcessosRows acessos = AcessosRows::Load(Shared(), "INT");
    MenuNode menu = ProgramMainMenu();
    Outcome outcome;
    MenuRightsWalk walk(recorder.Window(), {"OPERADOR", "", "INT"}, acessos,
                     [&] { return FTipoAcessoModulo(Shared(), "INT", "OPERADOR"); }, FormNivelTable::Instance(),
                     TSessao::getInstancia());
    // OPERADOR's walk reaches the probe and lets its exception out of PCarregaOpcoes; MESTRE's
    // walk never calls it and returns true.
    EXPECT_THROW(walk.PCarregaOpcoes(menu, true, outcome), std::exception);
    MenuRightsWalk mestre(recorder.Window(), {"MESTRE", "", "INT"}, acessos,
                       [&] { return FTipoAcessoModulo(Shared(), "INT", "MESTRE"); }, FormNivelTable::Instance(),
                       TSessao::getInstancia());
    EXPECT_TRUE(mestre.PCarregaOpcoes(menu, false, outcome));
}

TEST_F(MenuRights, ProgramMenuForTheDemoUsers) {
    // OPERADOR's demo rows enable Config and Cons. The levels put into the session then match
    // FormNivelTable row for row, with each Nivel as its decimal text.
    Walk w = Run(ProgramMainMenu(), "OPERADOR", "", 0);
    EXPECT_TRUE(w.completed);
    EXPECT_TRUE(w.flags.at("Config"));
    EXPECT_TRUE(w.flags.at("Cons"));
    EXPECT_TRUE(w.flags.at("Sair1"));
    // Only a to z change case.
    EXPECT_EQ(w.rows, "CONFIGURAçãO=3 CONSULTA ITENS SINCRONIZADOS=1 ");
    const TColNivelAcesso* levels = TSessao::getInstancia().getNiveisAcesso();
    ASSERT_TRUE(levels);
    const auto& rows = FormNivelTable::Instance().Rows();
    ASSERT_EQ(levels->Count(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ((*levels)[i].Form, rows[i].Form);
        EXPECT_EQ(std::to_string((*levels)[i].Nivel), rows[i].Nivel);
    }

    w = Run(ProgramMainMenu(), "SEMLINHAS", "", 0);
    EXPECT_FALSE(w.flags.at("Config"));
    EXPECT_FALSE(w.flags.at("Cons"));
    EXPECT_TRUE(w.flags.at("Sair1"));
    EXPECT_FALSE(TSessao::getInstancia().getNiveisAcesso());  // cleared by the walk
}

}  // namespace
