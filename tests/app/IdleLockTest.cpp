// The idle lock in the program: the login window outlives the login and comes back over the
// main window when the program sits idle in the background.
#include "app/Menu.h"
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "db/Transaction.h"
#include "login/EngineCheck.h"
#include "login-ui/SenhaIni.h"
#include "login-ui/TempoOcioso.h"
#include "login/USessao.h"
#include "tests/app/ProgramLoginFixture.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"
#include "util/Modal.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using apptest::Child;

// Adds a password helper and resets the forced active state after each test.
class IdleLock : public apptest::ProgramLoginTest {
protected:
    void TearDown() override {
        // Drops the forced active state, so tests that follow see the real application state.
        SetAplicacaoAtivaForTests(std::nullopt);
        ProgramLoginTest::TearDown();
    }
    static void Password(TTelaSenha& login, const char* senha) {
        auto* s = Child<QLineEdit>(login, "Senha");
        s->setFocus();
        QTest::keyClicks(s, QString::fromLatin1(senha));
        QTest::mouseClick(Child<QPushButton>(login, "BtOk"), Qt::LeftButton);
    }
};

TEST_F(IdleLock, TheIdleProgramLocksBehindTheLoginAndTheSameUserGoesOn) {
    TMenuPrin menu;
    ASSERT_TRUE(menu.FormCreate());
    // The login window leaves the screen before the rights notice comes up.
    std::vector<bool> loginShownUnderNotice;
    // Records whether the login window is visible when the rights notice comes up. The hook also
    // closes every modal dialog, so no dialog blocks the test.
    util::SetModalHook([&](QDialog& d) {
        if (d.objectName() == "FInformacaoRedud")
            if (auto* login = menu.findChild<TTelaSenha*>()) loginShownUnderNotice.push_back(login->isVisible());
        d.close();
    });
    // Types the login once the menu has created the login window. If the login window sits open,
    // the inner 10-second timer rejects it.
    QTimer::singleShot(400, &menu, [&menu] {
        auto* login = menu.findChild<TTelaSenha*>();
        if (!login) return;
        QTimer::singleShot(10000, login, [login] { login->done(QDialog::Rejected); });
        auto* u = Child<QLineEdit>(*login, "Usuario");
        u->setFocus();
        QTest::keyClicks(u, QStringLiteral("operador"));
        QTest::keyClick(u, Qt::Key_Return);
        Password(*login, "1234");
    });
    apptest::ShowActive(menu);
    // Polls up to 100 times, 50 ms apart, so the login gets at most 5 seconds.
    for (int i = 0; i < 100 && gUsuario.empty(); ++i) QTest::qWait(50);
    ASSERT_EQ(gUsuario, "OPERADOR");
    auto* login = menu.findChild<TTelaSenha*>();
    ASSERT_NE(login, nullptr) << "the login window lives on";
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(login->TempoOcioso1().Active());
    // 600000 ms is 10 minutes, the idle time for OPERADOR.
    EXPECT_EQ(login->TempoOcioso1().TempoOcioso(), 600000u);  // OPERADOR: 10 minutes

    // The application is forced into the background and the idle time set to 200 ms, so the lock
    // comes up within the 5-second wait.
    SetAplicacaoAtivaForTests(false);
    login->TempoOcioso1().SetTempoOcioso(200);
    // A personal-menu entry stored while locked shows on the bar after the re-login.
    {
        // The row goes in through a separate connection and a committed transaction, so the menu
        // can show it only if the re-login reads it again.
        db::Connection c;
        c.Open(db.Settings());
        db::Transaction t(c);
        c.ExecuteUnparsed("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('OPERADOR', 'INT', 'CONS', 'Consulta')");
        t.Commit();
    }
    QTRY_VERIFY_WITH_TIMEOUT(login->isVisible(), 5000);
    EXPECT_TRUE(login->isModal());
    // Waits before checking the fields and typing.
    QTest::qWait(200);
    EXPECT_EQ(Child<QLineEdit>(*login, "Usuario")->text(), "OPERADOR");
    Password(*login, "1234");
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(login->TempoOcioso1().Active());
    EXPECT_EQ(gUsuario, "OPERADOR");
    EXPECT_TRUE(menu.menuBar()->isEnabled());
    auto* meu = menu.menuBar()->actions().front()->menu();
    ASSERT_NE(meu, nullptr);
    EXPECT_EQ(meu->title(), "M&eu Menu");
    QStringList entries;
    for (QAction* a : meu->actions()) entries << a->text();
    EXPECT_TRUE(entries.contains("Consulta")) << entries.join('|').toStdString();
    // One entry per login, and at each rights notice the login window was already hidden.
    EXPECT_EQ(loginShownUnderNotice, (std::vector<bool>{false, false}));
    // Any recorded dialog is reported as a failure with its text.
    for (const auto& d : dialogs.Dialogs()) ADD_FAILURE() << d.text;
}

}  // namespace
