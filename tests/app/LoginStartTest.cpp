// The program's start: the login opens once from the main window's first activation, and
// the main window follows the logged user's rights.
#include "app/Menu.h"
#include "data/CaminhoIni.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/EngineCheck.h"
#include "login-ui/SenhaIni.h"
#include "login/USessao.h"
#include "tests/app/ProgramLoginFixture.h"
#include "tests/app/WindowTestUtil.h"
#include "util/Modal.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

using apptest::Child;

class LoginStart : public apptest::ProgramLoginTest {
protected:
    static QString Panel(const TMenuPrin& menu, int i) {
        const auto* label = menu.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
        return label ? label->text() : QString();
    }
    // Types into the login once it is up, from the event loop its modal display runs.
    // Runs `act` on the login once it is up (tried for 3 s); a login nobody closes would
    // hold the test in its modal loop, so it is closed after 10 s whatever happens.
    static void WhenLoginUp(TMenuPrin& menu, std::function<void(TTelaSenha&)> act, int tries = 30) {
        QTimer::singleShot(100, &menu, [&menu, act, tries] {
            auto* login = menu.findChild<TTelaSenha*>();
            if (!login || !login->isVisible()) {
                if (tries > 0) WhenLoginUp(menu, act, tries - 1);
                return;
            }
            QTimer::singleShot(10000, login, [login] { login->done(QDialog::Rejected); });
            QTest::qWait(250);  // the fields appear with the timer
            act(*login);
        });
    }
    void DriveLogin(TMenuPrin& menu, const char* user, const char* password) {
        WhenLoginUp(menu, [this, &menu, user, password](TTelaSenha& l) {
            TTelaSenha* login = &l;
            ++loginsSeen;
            mainUsableDuringLogin = menu.menuBar()->isEnabled();
            auto* u = Child<QLineEdit>(*login, "Usuario");
            u->setFocus();
            QTest::keyClicks(u, QString::fromLatin1(user));
            QTest::keyClick(u, Qt::Key_Return);
            QTest::keyClicks(Child<QLineEdit>(*login, "Senha"), QString::fromLatin1(password));
            QTest::mouseClick(Child<QPushButton>(*login, "BtOk"), Qt::LeftButton);
        });
    }
    void Exec(TMenuPrin& menu, const std::string& sql) { menu.cnQuorvel().ExecuteUnparsed(sql); }

    int loginsSeen = 0;
    bool mainUsableDuringLogin = true;
};

TEST_F(LoginStart, OperadorLogsInOnceAndTheMainWindowFollowsTheRights) {
    TMenuPrin menu;
    ASSERT_TRUE(menu.FormCreate());
    Exec(menu, "DELETE FROM ACESSOS WHERE USUARIO = 'OPERADOR' AND OPCAOMENU = 'CONS'");
    DriveLogin(menu, "operador", "1234");
    apptest::ShowActive(menu);
    for (int i = 0; i < 100 && gUsuario.empty(); ++i) QTest::qWait(50);
    QTest::qWait(50);
    ASSERT_EQ(loginsSeen, 1);
    EXPECT_FALSE(mainUsableDuringLogin);
    EXPECT_EQ(gUsuario, "OPERADOR");
    for (const auto& d : dialogs.Dialogs()) ADD_FAILURE() << d.text;
    EXPECT_EQ(Panel(menu, 0), "Comercial Boa Vista Ltda/Loja Centro - São José");
    EXPECT_EQ(Panel(menu, 1), "OPERADOR");
    EXPECT_EQ(Panel(menu, 2).toStdString(), gDataMovimento);
    EXPECT_TRUE(menu.menuBar()->isEnabled());
    EXPECT_TRUE(Child<QAction>(menu, "Config")->isEnabled());
    EXPECT_FALSE(Child<QAction>(menu, "Cons")->isEnabled());
    EXPECT_TRUE(Child<QAction>(menu, "Sair1")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>(menu, "SpeedButton1")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(menu, "SpeedButton2")->isEnabled());
    EXPECT_TRUE(Child<QToolButton>(menu, "SpeedButton3")->isEnabled());
    EXPECT_EQ(TSessao::getInstancia().getFilialLogada().Cidade->Cidade, "São José");

    // Later activations show no login.
    DriveLogin(menu, "mestre", "123");
    QWidget other;
    apptest::ShowActive(other);
    other.hide();
    apptest::ShowActive(menu);
    QTest::qWait(1000);
    EXPECT_EQ(loginsSeen, 1);
}

TEST_F(LoginStart, GivingUpEndsTheProgram) {
    int ends = 0;
    TTelaSenha::SetEncerraSistemaHook([&ends] { ++ends; });
    TMenuPrin menu;
    ASSERT_TRUE(menu.FormCreate());
    WhenLoginUp(menu, [&ends](TTelaSenha& login) {
        QTest::mouseClick(Child<QPushButton>(login, "BtCancelar"), Qt::LeftButton);
        // The hook stands in for the program's end: close the login as the real end does.
        if (ends == 1) login.done(QDialog::Rejected);
    });
    apptest::ShowActive(menu);
    for (int i = 0; i < 100 && ends == 0; ++i) QTest::qWait(50);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(gUsuario.empty());
    TTelaSenha::SetEncerraSistemaHook({});
    EXPECT_FALSE(menu.menuBar()->isEnabled());
}

}  // namespace
