// The main window: start-up with and without caminho.ini, the status bar, the commands.
#include "data/CaminhoIni.h"
#include "app/ConfCaminhoIni.h"
#include "app/Menu.h"
#include "data/Globals.h"
#include "integration/ConfigurationRun.h"
#include "login-ui/UProgressoControleAcesso.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using apptest::Child;
using apptest::ShowActive;

namespace {

// Only the fixed start of the connection failure message; the reason after it varies, so the test
// checks this prefix and that more text follows.
const std::string kConnectFailure = "Impossível conectar ao banco de dados pelo seguinte motivo: \r";

// SetUp clears the globals the main window reads and writes, so values from one test do not leak
// into the next. Each test gets its own test database and a recorder of the message boxes shown.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests drive the main window itself; the login has its own tests.
        TMenuPrin::SetLoginEnabled(false);
        // The title test expects exactly this version string after the program name.
        gVersao = "v.29.05vi0";
        gSistema.clear();
        gEmpresa.clear();
        gCodFilial.clear();
        gUsuario.clear();
        gDataMovimento.clear();
    }
    void TearDown() override {
        // Clearing gUsuario here also covers tests that set it and then failed before cleaning up.
        gUsuario.clear();
        TMenuPrin::SetLoginEnabled(true);
    }

    void WriteCaminhoIni(const std::string& path) {
        // Saves a caminho.ini naming the given database and user SYSDBA; if it is not written, the
        // calling test stops.
        ASSERT_TRUE(CaminhoIni::Save(path, "SYSDBA", "").written);
    }
    // A started main window on the test database, shown and active.
    void Start(TMenuPrin& menu) {
        // The test database file is valid, so FormCreate opens the connection without showing the
        // path window.
        ASSERT_NO_FATAL_FAILURE(WriteCaminhoIni(db.File().string()));
        ASSERT_TRUE(menu.FormCreate());
        ASSERT_NO_FATAL_FAILURE(ShowActive(menu));
    }
    static QString Panel(const TMenuPrin& menu, int i) {
        const auto* label = menu.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        // A missing panel reads as "<missing>", so a failed lookup shows up in the assertion
        // instead of passing for an empty panel.
        return label ? label->text() : QStringLiteral("<missing>");
    }
    static void ClickMenu(TMenuPrin& menu, const char* name) {
        QAction* action = Child<QAction>(menu, name);
        ASSERT_NE(action, nullptr);
        QMenuBar* bar = menu.menuBar();
        // Clicks the centre of the action's rectangle in the menu bar, so the command is reached
        // through the bar as a user would reach it, not through trigger.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
    }

    testsupport::TestDatabase db;
    testsupport::DialogRecorder dialogs;
};

}  // namespace

TEST_F(MenuTest, StartsWithTitleVersionAndEmptySessionPanels) {
    TMenuPrin menu;
    ASSERT_NO_FATAL_FAILURE(Start(menu));

    EXPECT_EQ(menu.windowTitle(), "Integração Web Offline - v.29.05vi0");
    EXPECT_EQ(menu.size(), QSize(696, 422));
    EXPECT_EQ(gSistema, "INT");
    EXPECT_TRUE(menu.cnQuorvel().IsOpen());
    // Panels 0 to 3 stay empty until a session is set; panel 4 is fixed text.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Panel(menu, i), "") << i;
    EXPECT_EQ(Panel(menu, 4), "ZEL Informática");
    EXPECT_TRUE(dialogs.Dialogs().empty());

    QStringList menuItems;
    // Each item becomes name=text|tip, so one comparison covers order, captions and status tips.
    for (const QAction* a : menu.menuBar()->actions())
        menuItems << a->objectName() + "=" + a->text() + "|" + a->statusTip();
    EXPECT_EQ(menuItems, QStringList({"Config=Configuração|Configuração",
                                      "Cons=Consulta|Consulta Itens Sincronizados",
                                      "Sair1=Sair|Sair"}));
}

TEST_F(MenuTest, StartUpDependsOnCaminhoIni) {
    using PathWindowAction = std::function<void(TFConfCaminhoIni&)>;
    const std::string dbFile = db.File().string();
    const std::string missingDb = (db.Folder() / "nao-existe.fdb").string();
    struct Case {
        const char* name;
        const std::string* iniPath;  // nullptr: no caminho.ini
        PathWindowAction act;        // what the user does in the path window
        bool starts;
        bool failureMessage;
        bool iniAfter;
    };
    const PathWindowAction fillAndOk = [&](TFConfCaminhoIni& w) {
        QTest::keyClicks(Child<QLineEdit>(w, "Caminho"), QString::fromStdString(dbFile));
        QTest::keyClicks(Child<QLineEdit>(w, "Usuario"), "SYSDBA");
        QTest::mouseClick(Child<QPushButton>(w, "BtOk"), Qt::LeftButton);
    };
    const PathWindowAction sair = [](TFConfCaminhoIni& w) {
        QTest::mouseClick(Child<QPushButton>(w, "BtCancelar"), Qt::LeftButton);
    };
    const PathWindowAction esc = [](TFConfCaminhoIni& w) {
        QTest::keyClicks(Child<QLineEdit>(w, "Caminho"), "/dados/loja.fdb");
        QTest::keyClick(Child<QLineEdit>(w, "Caminho"), Qt::Key_Escape);
    };
    // For example, "no caminho.ini, Sair": the path window is shown, FormCreate returns false, one
    // failure message appears and no ini is left. The Esc case differs only in showing no message.
    const Case cases[] = {
        {"valid caminho.ini", &dbFile, {}, true, false, true},
        {"caminho.ini naming a missing database", &missingDb, {}, false, true, true},
        {"no caminho.ini, path typed", nullptr, fillAndOk, true, false, true},
        {"no caminho.ini, Sair", nullptr, sair, false, true, false},
        {"no caminho.ini, Esc", nullptr, esc, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the ini first gives each case a clean start, whatever Start or the previous
        // case wrote.
        std::filesystem::remove(CaminhoIni::FilePath());
        if (c.iniPath) {
            ASSERT_NO_FATAL_FAILURE(WriteCaminhoIni(*c.iniPath));
        }
        dialogs.Clear();
        TMenuPrin menu;

        // Acts on the path window once its modal loop runs; destroyed with this scope, so a
        // start-up without the window leaves nothing pending.
        bool pathWindowShown = false;
        bool mainVisibleMeanwhile = false;
        QTimer userActs;
        userActs.setSingleShot(true);
        // The zero-delay timer only fires once an event loop runs, which here is the modal loop of
        // the path window inside FormCreate. If no modal path window is active, it does nothing.
        QObject::connect(&userActs, &QTimer::timeout, [&] {
            auto* window = qobject_cast<TFConfCaminhoIni*>(QApplication::activeModalWidget());
            if (!window) return;
            pathWindowShown = true;
            mainVisibleMeanwhile = menu.isVisible();
            if (c.act) c.act(*window);
            else window->reject();
        });
        userActs.start(0);

        EXPECT_EQ(menu.FormCreate(), c.starts);

        // The path window appears exactly when there is no caminho.ini.
        EXPECT_EQ(pathWindowShown, c.iniPath == nullptr);
        EXPECT_FALSE(mainVisibleMeanwhile);
        EXPECT_EQ(menu.cnQuorvel().IsOpen(), c.starts);
        EXPECT_EQ(CaminhoIni::Exists(), c.iniAfter);
        if (c.failureMessage) {
            ASSERT_EQ(dialogs.Dialogs().size(), 1u);
            const DialogRequest& shown = dialogs.Dialogs().front();
            EXPECT_EQ(shown.title, "Informação");
            EXPECT_EQ(shown.icon, DialogIcon::Information);
            // rfind with position 0 returns 0 only when the text starts with the prefix.
            EXPECT_EQ(shown.text.rfind(kConnectFailure, 0), 0u) << shown.text;
            EXPECT_GT(shown.text.size(), kConnectFailure.size());
        } else {
            EXPECT_TRUE(dialogs.Dialogs().empty());
        }
    }
}

TEST_F(MenuTest, SessionPanelsShowCompanyBranchUserAndDate) {
    TMenuPrin menu;
    ASSERT_NO_FATAL_FAILURE(Start(menu));
    gEmpresa = "EMPRESA";
    gUsuario = "MARIA";
    gDataMovimento = "15/03/2024";

    // Each step sets the branch code and refreshes; an unknown code keeps the row the list
    // stood on.
    struct Step {
        const char* codFilial;
        const char* panel0;
    };
    // The first "99" leaves the list on its initial row, Loja Centro. After "03" selects Depósito
    // Palhoça, both "99" and "" keep that row, and "01" moves back to Loja Centro.
    const Step steps[] = {
        {"99", "EMPRESA/Loja Centro - São José"},
        {"02", "EMPRESA/Loja Trindade - Florianópolis"},
        {"03", "EMPRESA/Depósito Palhoça"},
        {"99", "EMPRESA/Depósito Palhoça"},
        {"", "EMPRESA/Depósito Palhoça"},
        {"01", "EMPRESA/Loja Centro - São José"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.codFilial);
        gCodFilial = s.codFilial;
        // RefreshSession rereads the globals set above; panel 3 stays empty throughout.
        menu.RefreshSession();
        EXPECT_EQ(Panel(menu, 0), s.panel0);
        EXPECT_EQ(Panel(menu, 1), "MARIA");
        EXPECT_EQ(Panel(menu, 2), "15/03/2024");
        EXPECT_EQ(Panel(menu, 3), "");
        EXPECT_EQ(Panel(menu, 4), "ZEL Informática");
    }
}

// At the start-up size, the company and a branch name longer than the demo's, and the maker's
// name, each read whole in its panel.
TEST_F(MenuTest, TheStatusBarShowsALongerBranchNameWhole) {
    {
        // Renames branch 01 through its own connection, which closes at the end of the block,
        // before the main window opens the database.
        db::Connection c;
        c.Open(db.Settings());
        c.ExecuteUnparsed("UPDATE FILIAIS SET NOMEEMPRESA = 'Loja Centro Norte - São José dos Pinhais' "
                          "WHERE CODEMPRESA = '01'");
    }
    TMenuPrin menu;
    ASSERT_NO_FATAL_FAILURE(Start(menu));
    ASSERT_EQ(menu.size(), QSize(696, 422));
    gEmpresa = "Comercial Boa Vista Ltda";
    gUsuario = "OPERADOR";
    gDataMovimento = "15/03/2024";
    gCodFilial = "01";
    menu.RefreshSession();
    QApplication::processEvents();
    for (const int i : {0, 4}) {
        const auto* label = menu.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->text().toStdString());
        // The text must fit within the label's content width, and the label must end inside its
        // parent, so nothing is clipped at 696 by 422.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        EXPECT_LE(label->geometry().right(), label->parentWidget()->width());
    }
}

TEST_F(MenuTest, ActivationRefreshesTheSessionPanels) {
    TMenuPrin menu;
    ASSERT_NO_FATAL_FAILURE(Start(menu));
    gEmpresa = "EMPRESA";
    gUsuario = "JOAO";
    gCodFilial = "02";
    gDataMovimento = "01/04/2024";
    gSistema.clear();

    // Activating another window and then the menu again makes the main window refresh. That
    // restores gSistema to INT and fills the panels from the globals set after Start.
    QWidget other;
    ASSERT_NO_FATAL_FAILURE(ShowActive(other));
    ASSERT_NO_FATAL_FAILURE(ShowActive(menu));

    EXPECT_EQ(gSistema, "INT");
    EXPECT_EQ(Panel(menu, 0), "EMPRESA/Loja Trindade - Florianópolis");
    EXPECT_EQ(Panel(menu, 1), "JOAO");
    EXPECT_EQ(Panel(menu, 2), "01/04/2024");
}

TEST_F(MenuTest, EveryCommandClickOpensANewChildWindow) {
    struct Case {
        const char* button;
        const char* menuItem;
        const char* caption;
        const char* childName;
        const char* title;
    };
    const Case cases[] = {
        {"SpeedButton1", "Config", "Configuração", "fConfiguracao", "Configuração "},
        {"SpeedButton2", "Cons", "Consulta", "FConsExports", "Consulta "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TMenuPrin menu;
        ASSERT_NO_FATAL_FAILURE(Start(menu));
        auto* button = Child<QToolButton>(menu, c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_EQ(button->size(), QSize(70, 55));

        // Two button clicks and one menu click must give three separate children, since no command
        // reuses an open child.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(ClickMenu(menu, c.menuItem));

        QList<QMdiSubWindow*> children = menu.MdiArea()->subWindowList();
        ASSERT_EQ(children.size(), 3);
        for (QMdiSubWindow* sub : children) {
            ASSERT_NE(sub->widget(), nullptr);
            EXPECT_EQ(sub->widget()->objectName(), c.childName);
            EXPECT_EQ(sub->windowTitle(), c.title);
        }

        // A closed child is freed.
        QPointer<QWidget> closed = children.front()->widget();
        children.front()->close();
        // close only schedules the deletion; sending the DeferredDelete events runs it now, so the
        // QPointer can show the child was freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closed.isNull());
        EXPECT_EQ(menu.MdiArea()->subWindowList().size(), 2);
    }
}

TEST_F(MenuTest, ConfiguracaoShowsTheProgressBeforeItsWorkAndOpensOneWindowAtATime) {
    TMenuPrin menu;
    ASSERT_NO_FATAL_FAILURE(Start(menu));
    auto* button = Child<QToolButton>(menu, "SpeedButton1");
    QAction* action = Child<QAction>(menu, "Config");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(action, nullptr);
    TFrmProgressoControleAcesso& progress = TFrmProgressoControleAcesso::Instance();

    // The moment the progress first shows: what the database had been sent by then, and
    // whether the configuration run had started.
    struct ShowWatch : QObject {
        // On the first Show event only, records the statement count and the configuration run's
        // claim; returning false lets the event through.
        db::Connection* connection = nullptr;
        bool shown = false;
        std::uint64_t statements = 0;
        std::int64_t claim = -1;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show && !shown) {
                shown = true;
                statements = connection->StatementCount();
                claim = ConfigurationRun::ClaimAttachment();
            }
            return false;
        }
    } watch;
    watch.connection = &menu.cnQuorvel();
    progress.installEventFilter(&watch);
    // Half-way through the upgrade the user clicks again, on the button and on the menu item.
    int gaugeMoves = 0, secondClicks = 0;
    // When the gauge first reaches 10, with the progress on screen, the button is clicked and the
    // action triggered once, so repeated requests during the run can be checked.
    const auto connection = QObject::connect(progress.Progresso(), &QProgressBar::valueChanged, [&](int value) {
        ++gaugeMoves;
        if (value != 10 || secondClicks > 0) return;
        ++secondClicks;
        EXPECT_TRUE(progress.isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        action->trigger();
    });

    // Compared with the count taken at the first Show, this shows whether anything reached the
    // database before the progress was visible.
    const auto before = menu.cnQuorvel().StatementCount();
    QTest::mouseClick(button, Qt::LeftButton);
    // The click returns only after the whole run, so the handler has already fired; removing it
    // and the filter keeps later clicks unwatched.
    QObject::disconnect(connection);
    progress.removeEventFilter(&watch);

    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.statements, before);  // nothing sent before the progress was on screen
    EXPECT_EQ(watch.claim, 0);
    EXPECT_EQ(secondClicks, 1);
    EXPECT_GT(gaugeMoves, 10);  // it moved while the upgrade ran
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(progress.isModal());
    // Despite three requests during the run, only one child exists afterwards.
    ASSERT_EQ(menu.MdiArea()->subWindowList().size(), 1);
    // By name: the window class has no meta-object of its own.
    const auto windows = [&] { return menu.findChildren<QWidget*>(QStringLiteral("fConfiguracao")).size(); };
    EXPECT_EQ(windows(), 1);

    // Once made, the next click opens the next window.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(windows(), 2);
}

TEST_F(MenuTest, SairClosesTheMainWindow) {
    struct Case {
        const char* name;
        std::function<void(TMenuPrin&)> click;
    };
    const Case cases[] = {
        {"tool button",
         [](TMenuPrin& m) { QTest::mouseClick(Child<QToolButton>(m, "SpeedButton3"), Qt::LeftButton); }},
        {"menu", [this](TMenuPrin& m) { ClickMenu(m, "Sair1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMenuPrin menu;
        ASSERT_NO_FATAL_FAILURE(Start(menu));
        // ConfigClick opens a Configuração child first, so Sair is checked while a child is open.
        menu.ConfigClick();
        c.click(menu);
        EXPECT_FALSE(menu.isVisible());
    }
}

TEST_F(MenuTest, ConfiguracaoOpensWithItsButtonsReachable) {
    // Whether the screen lets the main window grow around the child or not.
    for (const bool screenAllowsGrowth : {true, false}) {
        SCOPED_TRACE(screenAllowsGrowth ? "grows" : "scrolls");
        TMenuPrin menu;
        ASSERT_NO_FATAL_FAILURE(Start(menu));
        ASSERT_EQ(menu.size(), QSize(696, 422));
        // Capping the maximum size at the start-up size stops the main window from growing, so the
        // child has to be reached by scrolling.
        if (!screenAllowsGrowth) menu.setMaximumSize(menu.size());
        QTest::mouseClick(Child<QToolButton>(menu, "SpeedButton1"), Qt::LeftButton);
        QApplication::processEvents();

        QMdiArea* area = menu.MdiArea();
        ASSERT_EQ(area->subWindowList().size(), 1);
        QMdiSubWindow* sub = area->subWindowList().front();
        auto* ok = Child<QPushButton>(*sub, "BtOk");
        ASSERT_NE(ok, nullptr);
        // The OK button's rectangle in viewport coordinates, used to test whether it starts out of
        // sight.
        const QRect inArea(ok->mapTo(area->viewport(), QPoint(0, 0)), ok->size());
        if (screenAllowsGrowth) {
            EXPECT_GT(menu.height(), 422);
            // Whole child in sight, buttons included.
            EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry())) << sub->geometry().y();
            // A visible region equal to the button's rect means no part of OK is clipped.
            EXPECT_EQ(ok->visibleRegion().boundingRect(), ok->rect());
        } else {
            EXPECT_EQ(menu.size(), QSize(696, 422));
            // Out of sight at first, brought into it with the scroll bars.
            EXPECT_FALSE(area->viewport()->rect().contains(inArea));
            ASSERT_TRUE(area->verticalScrollBar()->isVisible());
            // Scrolling both bars to their maximum brings the child's bottom-right area, where OK
            // sits, into view.
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
            QApplication::processEvents();
            EXPECT_EQ(ok->visibleRegion().boundingRect(), ok->rect());
        }
        sub->close();
    }
}
