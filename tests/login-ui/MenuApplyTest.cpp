// The main window's menu bar comes from the same definition the rights walk runs on, and the
// walk's result reaches its actions.
#include "app/Menu.h"
#include "login/MenuRights.h"
#include "tests/data/SharedDatabase.h"

#include <QAction>
#include <QMenuBar>

namespace {

// Checks that TMenuPrin's menu bar mirrors the top-level items of ProgramMainMenu by object name,
// caption and tooltip. It then builds and clears the form-level table, loads the access rows for
// system INT, runs MenuRightsWalk over a fresh copy of the definition for SEMLINHAS and applies
// the walked tree to the window. Config and Cons must end disabled and Sair1 enabled, and the
// session singleton is reset at the end.
class MenuApply : public testsupport::SharedDatabaseTest {};

TEST_F(MenuApply, WalkedTreeEnablesTheMainWindowsActions) {
    TMenuPrin window;
    const MenuNode definition = ProgramMainMenu();
    const QList<QAction*> actions = window.menuBar()->actions();
    // Action i is compared with child i, so the counts are checked first to keep the loop within
    // both lists.
    ASSERT_EQ(static_cast<std::size_t>(actions.size()), definition.children.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const MenuNode& item = definition.children[static_cast<std::size_t>(i)];
        EXPECT_EQ(actions[i]->objectName().toStdString(), item.name);
        EXPECT_EQ(actions[i]->text().toStdString(), item.caption);
        EXPECT_EQ(actions[i]->toolTip().toStdString(), item.hint);
    }

    FormNivelTable::Build();
    FormNivelTable::Instance().Clear();
    const AcessosRows acessos = AcessosRows::Load(Shared(), "INT");
    MenuNode menu = ProgramMainMenu();
    Outcome outcome;
    MenuRightsWalk walk({}, {"SEMLINHAS", "", "INT"}, acessos, [] { return 0; }, FormNivelTable::Instance(),
                     TSessao::getInstancia());
    ASSERT_TRUE(walk.PCarregaOpcoes(menu, false, outcome));
    window.ApplyMenuRights(menu);
    EXPECT_FALSE(window.menuBar()->findChild<QAction*>("Config")->isEnabled());
    EXPECT_FALSE(window.menuBar()->findChild<QAction*>("Cons")->isEnabled());
    EXPECT_TRUE(window.menuBar()->findChild<QAction*>("Sair1")->isEnabled());
    TSessao::ResetForTests();
}

}  // namespace
