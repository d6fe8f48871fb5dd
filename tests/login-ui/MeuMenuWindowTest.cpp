// The personal-menu window driven with clicks and keys, and the personal menu on a menu bar.
#include "data/Globals.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login-ui/ConfiguraMeuMenu.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/DialogRecorder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>

namespace {

// Exercises TfrmConfiguraMeuMenu and the personal-menu helpers on the shared database. SetUp
// stores two personal-menu rows for MESTRE in system INT, CONS and CONFIG. Rows reads them back
// sorted, Ticks renders the window's list as captions with a plus for ticked items, and Texts
// collects recorded dialog texts. Configurar calls each test's lambda with the open window, so the
// lambda plays the user and the checks after it see what the window saved, returned and did to the
// passed menu.
class ConfiguraMeuMenu : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('MESTRE', 'INT', 'CONS', 'Consulta')");
        Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('MESTRE', 'INT', 'CONFIG', 'Configuração')");
    }
    std::string Rows() {
        db::Query q(Shared());
        q.SetSql("SELECT OPCAOMENU FROM MEUMENU WHERE USUARIO = 'MESTRE' ORDER BY OPCAOMENU");
        std::string all;
        // Rows are joined with | in OPCAOMENU order, so "CONFIG|CONS" means both stored rows
        // remain.
        for (q.Open(); !q.Eof(); q.Next()) all += (all.empty() ? "" : "|") + q.FieldAt(0).AsString();
        return all;
    }
    static std::string Ticks(TfrmConfiguraMeuMenu& w) {
        auto* list = w.findChild<QListWidget*>("OpcaoMenu");
        std::string all;
        for (int i = 0; i < list->count(); ++i)
            all += (all.empty() ? "" : "|") + list->item(i)->text().toStdString() +
                   (list->item(i)->checkState() == Qt::Checked ? "+" : "");
        return all;
    }
    static std::vector<std::string> Texts(const testsupport::DialogRecorder& d) {
        std::vector<std::string> all;
        for (const auto& r : d.Dialogs()) all.push_back(r.text);
        return all;
    }
};

TEST_F(ConfiguraMeuMenu, UntickAndSairAsksBeforeSaving) {
    // The same untick-and-leave runs twice, answering the save question no and then yes; only yes
    // deletes CONS, returns true and puts "M&eu Menu" first in the menu, and neither answer leaves
    // a transaction open.
    for (const bool yes : {false, true}) {
        testsupport::DialogRecorder dialogs;
        dialogs.AnswerNext(yes);
        MenuNode menu = ProgramMainMenu();
        std::string before;
        const bool rebuilt = TfrmConfiguraMeuMenu::Configurar(Shared(), "MESTRE", menu, "INT", nullptr, [&](TfrmConfiguraMeuMenu& w) {
            EXPECT_EQ(w.windowTitle().toStdString(), "Opção de Menu");
            before = Ticks(w);
            auto* list = w.findChild<QListWidget*>("OpcaoMenu");
            // Item 1 of the list is Consulta, so saving after this drops the CONS row.
            list->item(1)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(w.findChild<QPushButton*>("btSair"), Qt::LeftButton);
        });
        EXPECT_EQ(before, "Configuração+|Consulta+|Sair");
        EXPECT_EQ(Texts(dialogs), std::vector<std::string>{"Deseja salvar as alterações?"});
        EXPECT_EQ(rebuilt, yes);
        EXPECT_EQ(Rows(), yes ? "CONFIG" : "CONFIG|CONS");
        EXPECT_FALSE(Shared().InTransaction());
        EXPECT_EQ(menu.children.front().caption == "M&eu Menu", yes);
    }
}

TEST_F(ConfiguraMeuMenu, ButtonsSortingAndEsc) {
    testsupport::DialogRecorder dialogs;
    MenuNode menu = ProgramMainMenu();
    std::string unticked, refilled;
    TfrmConfiguraMeuMenu::Configurar(Shared(), "MESTRE", menu, "INT", nullptr, [&](TfrmConfiguraMeuMenu& w) {
        // SpeedButton1 unticks every item; BtCancelar then refills the list from the stored rows,
        // restoring both ticks.
        QTest::mouseClick(w.findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
        unticked = Ticks(w);
        QTest::mouseClick(w.findChild<QPushButton*>("BtCancelar"), Qt::LeftButton);
        refilled = Ticks(w);
        // The sort checkbox shows its notice at once; Esc then raises the save question, whose yes
        // writes S to ORDENAMENU while the rows stay as loaded.
        QTest::mouseClick(w.findChild<QCheckBox*>("ckOrdenarMenus"), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(unticked, "Configuração|Consulta|Sair");
    EXPECT_EQ(refilled, "Configuração+|Consulta+|Sair");
    // The sorting change counts as a change; the answer is yes.
    EXPECT_EQ(Texts(dialogs), (std::vector<std::string>{
                                  "Somente a partir do próximo acesso ao sistema os menus serão organizados.",
                                  "Deseja salvar as alterações?"}));
    EXPECT_EQ(Scalar("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'MESTRE'"), "S");
    EXPECT_EQ(Rows(), "CONFIG|CONS");
}

TEST_F(ConfiguraMeuMenu, ALostConnectionOnCancelarIsShownNotThrownIntoTheEventLoop) {
    testsupport::DialogRecorder dialogs;
    MenuNode menu = ProgramMainMenu();
    db::Connection& connection = Shared();
    bool reached = false;
    TfrmConfiguraMeuMenu::Configurar(connection, "MESTRE", menu, "INT", nullptr, [&](TfrmConfiguraMeuMenu& w) {
        // With the connection closed, BtCancelar's reload fails; reached proves control came back
        // to the lambda, and the first recorded dialog is an error.
        connection.Close();
        QTest::mouseClick(w.findChild<QPushButton*>("BtCancelar"), Qt::LeftButton);
        reached = true;
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_TRUE(reached);
    ASSERT_FALSE(dialogs.Dialogs().empty());
    EXPECT_EQ(dialogs.Dialogs().front().kind, DialogKind::Error);
}

TEST_F(ConfiguraMeuMenu, TheBarShowsThePersonalMenuAndItsEntriesRunTheirItems) {
    testsupport::DialogRecorder dialogs;
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    MenuNode menu = ProgramMainMenu();
    std::map<std::string, int> ran;
    for (const auto& item : menu.children) {
        QAction* a = bar->addAction(QString::fromStdString(item.caption));
        a->setObjectName(QString::fromStdString(item.name));
        // Each top-level item counts its own triggers, so the test can tell which item a
        // personal-menu entry runs.
        QObject::connect(a, &QAction::triggered, [&ran, name = item.name] { ++ran[name]; });
    }
    // The disabled Consulta appears in the personal menu as a disabled entry, marked with ! in
    // shown.
    menu.children[1].enabled = false;  // no right to Consulta
    PInsereMeuMenu(Shared(), "MESTRE", "INT", menu);
    AplicarMeuMenu(bar, menu, Shared());
    // Applying twice must still leave a single personal menu: four top-level actions, the three
    // items plus M&eu Menu.
    AplicarMeuMenu(bar, menu, Shared());
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top.front()->text().toStdString(), "M&eu Menu");
    QMenu* meu = top.front()->menu();
    ASSERT_NE(meu, nullptr);
    std::string shown;
    for (QAction* a : meu->actions())
        shown += (shown.empty() ? "" : "|") + (a->isSeparator() ? std::string("-") : a->text().toStdString()) +
                 (a->isEnabled() ? "" : "!");
    // The personal menu opens with its configure entry and a separator, then one entry per stored
    // row.
    EXPECT_EQ(shown, "Configuração|-|Configuração|Consulta!");
    // Entry 2, the stored CONFIG row, runs the bar's own Config action.
    meu->actions()[2]->trigger();
    EXPECT_EQ(ran["Config"], 1);

    // Configuração opens the window; OK there saves and the bar shows the rebuilt menu.
    gUsuario = "MESTRE";
    gSistema = "INT";
    QTimer closer;
    // Triggering the configure entry returns only after the window closes, so this timer polls
    // every 20 ms for the visible window, ticks its third item and clicks OK.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TfrmConfiguraMeuMenu*>(w); form && form->isVisible()) {
                form->findChild<QListWidget*>("OpcaoMenu")->item(2)->setCheckState(Qt::Checked);
                form->findChild<QPushButton*>("btOk")->click();
            }
    });
    closer.start(20);
    meu->actions()[0]->trigger();
    closer.stop();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After OK, SAIR1 is stored and the rebuilt personal menu has five entries while the bar still
    // has four actions, with no dialog raised.
    EXPECT_EQ(Rows(), "CONFIG|CONS|SAIR1");
    ASSERT_EQ(bar->actions().size(), 4);
    EXPECT_EQ(bar->actions().front()->menu()->actions().size(), 5);
    EXPECT_TRUE(dialogs.Dialogs().empty());
}

}  // namespace
