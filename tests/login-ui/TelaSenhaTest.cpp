// The login window with real key events on a real database.
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "login/EngineCheck.h"
#include "login-ui/SenhaIni.h"
#include "login/USessao.h"
#include "platform/ProgramFolder.h"
#include "tests/app/WindowTestUtil.h"
#include "util/Modal.h"
#include "tests/data/SharedDatabase.h"
#include "tests/login-ui/LoginWindowFixture.h"
#include "tests/support/DialogRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <filesystem>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using apptest::Child;

class TelaSenha : public logintest::LoginWindowTest {
protected:
    static void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
};

// Fields stay hidden until a timer shows them: 250 ms later the user field is visible and focused.
// Typing is upper-cased, so "mestre" becomes "MESTRE". Enter moves the focus from user to Senha
// without any message.
TEST_F(TelaSenha, FieldsAppearAfterTheTimerAndCheckOnEnter) {
    auto w = std::make_unique<TTelaSenha>(Shared(), TTelaSenha::MainWindow{});
    apptest::ShowActive(*w);
    EXPECT_EQ(w->size(), QSize(682, 418));
    EXPECT_EQ(w->windowTitle(), "Senha Inicial");
    auto* usuario = Child<QLineEdit>(*w, "Usuario");
    EXPECT_FALSE(usuario->isVisible());
    QTest::qWait(250);
    ASSERT_TRUE(usuario->isVisible());
    EXPECT_EQ(apptest::FocusName(*w), "Usuario");
    EXPECT_EQ(usuario->maxLength(), 10);
    auto* senha = Child<QLineEdit>(*w, "Senha");
    EXPECT_EQ(senha->maxLength(), 8);
    EXPECT_EQ(senha->echoMode(), QLineEdit::Password);

    Type(usuario, "mestre");
    EXPECT_EQ(usuario->text(), "MESTRE");
    Enter(usuario);
    EXPECT_EQ(Texts(), "");
    EXPECT_EQ(apptest::FocusName(*w), "Senha");
    auto* data = Child<QLineEdit>(*w, "DataMov");
    EXPECT_TRUE(data->isEnabled());  // MESTRE may edit the date
    auto* cod = Child<QLineEdit>(*w, "CodEmpresa");
    ASSERT_TRUE(cod->isEnabled());
    // Branch "7" is refused with a message and the field is emptied. The dialogs.Clear calls keep
    // Texts() to the messages of the next step only.
    Type(cod, "7");
    Enter(cod);
    EXPECT_EQ(Texts(), "Código de filial inválido.");
    EXPECT_EQ(cod->text(), "");
    dialogs.Clear();
    // The letter is dropped as it is typed, so "x3" leaves "3". Enter then pads it to "03" and
    // shows that branch in MostraEmpresa.
    Type(cod, "x3");
    EXPECT_EQ(cod->text(), "3");
    Enter(cod);
    EXPECT_EQ(cod->text(), "03");
    EXPECT_EQ(Child<QComboBox>(*w, "MostraEmpresa")->currentText(), "Depósito Palhoça");
    EXPECT_EQ(Texts(), "");
    dialogs.Clear();
    data->setFocus();
    data->selectAll();
    // 31/02/2024 is not a real day, so it is refused and the field falls back to its empty mask.
    QTest::keyClicks(data, "31022024");
    Enter(data);
    EXPECT_EQ(Texts(), "Data de movimento inválida!");
    EXPECT_EQ(data->text(), "  /  /    ");
}

// For OPERADOR, Enter on the user fills branch "01" and locks both branch and date. A wrong
// password empties Senha, keeps the focus there and leaves the window open. The right one accepts
// the dialog, sets gUsuario and refreshes the session once. The program is not ended.
TEST_F(TelaSenha, OperadorLogsInAndTheSessionIsRefreshed) {
    auto w = Open();
    auto* usuario = Child<QLineEdit>(*w, "Usuario");
    Type(usuario, "operador");
    Enter(usuario);
    EXPECT_EQ(Child<QLineEdit>(*w, "CodEmpresa")->text(), "01");
    EXPECT_FALSE(Child<QLineEdit>(*w, "CodEmpresa")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(*w, "DataMov")->isEnabled());
    Type(Child<QLineEdit>(*w, "Senha"), "999");
    QTest::mouseClick(Child<QPushButton>(*w, "BtOk"), Qt::LeftButton);
    EXPECT_EQ(Texts(), "Senha inválida!");
    EXPECT_EQ(Child<QLineEdit>(*w, "Senha")->text(), "");
    EXPECT_EQ(apptest::FocusName(*w), "Senha");
    EXPECT_TRUE(w->isVisible());
    Type(Child<QLineEdit>(*w, "Senha"), "1234");
    QTest::mouseClick(Child<QPushButton>(*w, "BtOk"), Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(gUsuario, "OPERADOR");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(ends, 0);
}

// On a desktop a message box or the password change takes the activation and gives it back
// when it closes; that activation empties the user field, where the typing then starts.
TEST_F(TelaSenha, AfterARefusalOrAClosedPasswordChangeTheFocusIsOnTheEmptiedUser) {
    // Each way is run on its own window. Both hooks are reset at the end of every pass, so the
    // next pass and later tests do not inherit them.
    enum class Way { WrongPassword, EscInPasswordChange };
    for (const Way way : {Way::WrongPassword, Way::EscInPasswordChange}) {
        SCOPED_TRACE(way == Way::WrongPassword ? "wrong password" : "Esc in Altera Senha");
        auto w = Open();
        TTelaSenha* login = w.get();
        const auto giveBack = [login] {
            login->activateWindow();
            QApplication::processEvents();
        };
        // A shown message is replaced by a real widget that is shown active and hidden again. It
        // then hands the activation back to the login, as a desktop would.
        dialogs.OnShow([&giveBack](const DialogRequest&) {
            QWidget box;
            apptest::ShowActive(box);
            box.hide();
            giveBack();
        });
        // The password-change dialog is shown active, closed with Esc, and the activation is
        // returned to the login.
        util::SetModalHook([&giveBack](QDialog& d) {
            apptest::ShowActive(d);
            QTest::keyClick(&d, Qt::Key_Escape);
            giveBack();
        });
        auto* usuario = Child<QLineEdit>(*w, "Usuario");
        Type(usuario, "operador");
        Enter(usuario);
        Type(Child<QLineEdit>(*w, "Senha"), way == Way::WrongPassword ? "999" : "1234");
        if (way == Way::WrongPassword) QTest::mouseClick(Child<QPushButton>(*w, "BtOk"), Qt::LeftButton);
        else QTest::mouseClick(Child(*w, "Image1"), Qt::LeftButton);
        EXPECT_EQ(Texts(), way == Way::WrongPassword ? "Senha inválida!" : "");
        EXPECT_EQ(usuario->text(), "");
        EXPECT_TRUE(usuario->isEnabled());
        EXPECT_EQ(apptest::FocusName(*w), "Usuario");
        dialogs.Clear();
        dialogs.OnShow({});
        util::SetModalHook([](QDialog& d) { d.close(); });
    }
}

// VERSAO_SISTEMA is emptied and the REST library deleted before each open. This way the row count
// and the file check reflect only this login.
TEST_F(TelaSenha, TheLoginStartsTheSuitesServicesAndOnlyAdminRecordsNoVersion) {
    struct Case {
        const char* user;
        const char* password;
        const char* versions;  // rows of VERSAO_SISTEMA after the login
    };
    gVersao = "v.29.05vi0";
    for (const Case& c : {Case{"ADMIN", "ADM123", "0"}, Case{"OPERADOR", "1234", "1"}}) {
        SCOPED_TRACE(c.user);
        Exec("DELETE FROM VERSAO_SISTEMA");
        std::filesystem::remove(platform::ProgramFolder() / "QuorvelREST.so");
        auto w = Open();
        // The window's creation writes the REST library beside the program.
        EXPECT_TRUE(std::filesystem::exists(platform::ProgramFolder() / "QuorvelREST.so"));
        auto* usuario = Child<QLineEdit>(*w, "Usuario");
        Type(usuario, c.user);
        Enter(usuario);
        // The branch is typed only when its field is enabled and still empty. That lets the same
        // steps serve a user who must choose a branch and one who is given it.
        if (auto* branch = Child<QLineEdit>(*w, "CodEmpresa"); branch->isEnabled() && branch->text().isEmpty()) {
            Type(branch, "01");
            Enter(branch);
        }
        Type(Child<QLineEdit>(*w, "Senha"), c.password);
        QTest::mouseClick(Child<QPushButton>(*w, "BtOk"), Qt::LeftButton);
        // On failure the recorded messages are printed, since they explain the refusal.
        ASSERT_EQ(w->result(), QDialog::Accepted) << Texts();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VERSAO_SISTEMA"), c.versions);
        EXPECT_EQ(ends, 0);
    }
}

TEST_F(TelaSenha, NoActiveBranchHidesTheBranchFields) {
    // With every branch inactive, the branch code is set to "00" and its label, field and list are
    // hidden.
    Exec("UPDATE FILIAIS SET FILIALATIVA = 'N'");
    auto w = Open();
    EXPECT_FALSE(Child<QLineEdit>(*w, "CodEmpresa")->isVisible());
    EXPECT_FALSE(Child<QWidget>(*w, "lbFilial")->isVisible());
    EXPECT_FALSE(Child<QWidget>(*w, "MostraEmpresa")->isVisible());
    EXPECT_EQ(Child<QLineEdit>(*w, "CodEmpresa")->text(), "00");
}

// Each way out is expected to add one to ends: Esc in the user field, the BtCancelar button, and
// Alt+F4 followed by closing the window.
TEST_F(TelaSenha, EscSairAndAltF4EndTheProgram) {
    {
        auto w = Open();
        QTest::keyClick(Child<QLineEdit>(*w, "Usuario"), Qt::Key_Escape);
        EXPECT_EQ(ends, 1);
    }
    {
        auto w = Open();
        QTest::mouseClick(Child<QPushButton>(*w, "BtCancelar"), Qt::LeftButton);
        EXPECT_EQ(ends, 2);
    }
    {
        auto w = Open();
        QTest::keyClick(Child<QLineEdit>(*w, "Usuario"), Qt::Key_F4, Qt::AltModifier);
        w->close();
        EXPECT_EQ(ends, 3);
    }
}

TEST_F(TelaSenha, InactiveTriggersEndTheProgramAtActivation) {
    // Disabling this one trigger is enough for the window to show kTriggers and end the program
    // once, while it opens.
    Exec("ALTER TRIGGER MVGERAL_AU0 INACTIVE");
    auto w = Open();
    EXPECT_EQ(Texts(), LoginLogic::kTriggers);
    EXPECT_EQ(ends, 1);
}

TEST_F(TelaSenha, RequirementsAddressIsOnlyEverAWebPage) {
    const QString def = TTelaSenha::kDefaultRequirementsUrl;
    EXPECT_EQ(TTelaSenha::TechnicalRequirementsUrl("https://loja.example/req.pdf"), "https://loja.example/req.pdf");
    EXPECT_EQ(TTelaSenha::TechnicalRequirementsUrl(" http://x.example/a "), "http://x.example/a");
    // Empty text, a local path, a file URL, a Windows path, a non-web scheme and a scheme with no
    // host all fall back to the default. Only http and https addresses pass, trimmed of
    // surrounding spaces.
    for (const char* v : {"", "/usr/bin/xterm", "file:///etc/passwd", "C:\\req.exe", "javascript:alert(1)", "http://"})
        EXPECT_EQ(TTelaSenha::TechnicalRequirementsUrl(v), def) << v;
}

}  // namespace
