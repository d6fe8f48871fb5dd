/*
 * Checks that MenuOrder::POrdenaMenu with true sorts the actions of every drop-down menu and
 * nested submenu by text but leaves the bar's own menus as they are. It also checks that a later
 * call with false puts back the order seen on the first call, with actions added after that call
 * placed at the end.
 */
#include "app/OrdemMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const QWidget* w) {
    QStringList texts;
    for (QAction* a : w->actions()) texts << a->text();
    return texts;
}

}  // namespace

TEST(OrdemMenu, SortsEveryDropDownLevelAndPutsTheFirstOrderBack) {
    QMenuBar bar;
    QMenu* arquivo = bar.addMenu("&Zarquivo");
    QMenu* ajuda = bar.addMenu("A&juda");
    arquivo->addAction("Zeta");
    QMenu* meio = arquivo->addMenu("&Meio");
    meio->addAction("b");
    meio->addAction("&A");
    arquivo->addAction("&alfa");
    ajuda->addAction("Sobre");
    ajuda->addAction("Conteúdo");

    MenuOrder ordem;
    ordem.POrdenaMenu(&bar, true);
    EXPECT_EQ(Texts(&bar), (QStringList{"&Zarquivo", "A&juda"}));  // the bar keeps its order
    // "&alfa" before "&Meio" shows the comparison ignores case, since plain code-unit order would
    // put 'M' (77) before 'a' (97).
    EXPECT_EQ(Texts(arquivo), (QStringList{"&alfa", "&Meio", "Zeta"}));
    EXPECT_EQ(Texts(meio), (QStringList{"&A", "b"}));
    EXPECT_EQ(Texts(ajuda), (QStringList{"Conteúdo", "Sobre"}));

    // The order restored is the one of the first call, with later items after it.
    arquivo->addAction("Novo");
    ordem.POrdenaMenu(&bar, false);
    EXPECT_EQ(Texts(arquivo), (QStringList{"Zeta", "&Meio", "&alfa", "Novo"}));
    EXPECT_EQ(Texts(meio), (QStringList{"b", "&A"}));
    EXPECT_EQ(Texts(ajuda), (QStringList{"Sobre", "Conteúdo"}));
    // Restoring moves actions around without detaching the submenu: its menu action is still among
    // the parent's actions.
    EXPECT_TRUE(arquivo->actions().contains(meio->menuAction()));
}
