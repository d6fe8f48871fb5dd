// The password change opened from the login window, with real key events on a real database.
#include "data/Globals.h"
#include "login-ui/NovaSenha.h"
#include "login/NovaSenhaCheck.h"
#include "login-ui/SenhaIni.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/login/LoginHarness.h"
#include "tests/support/DialogRecorder.h"
#include "util/Modal.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using apptest::Child;

// Opens the password-change window from a real login window over the test database and plays the
// user with key and mouse events. SetUp shows the login window active with an empty end-program
// hook. Change types the user and a password into the login, installs a modal hook that counts
// each opened dialog and hands it to the test's act, then clicks Image1, so act runs while the
// change window is up. Stored reads the SENHA column for OPERADOR, and TearDown removes the modal
// hook before destroying the login window.
class NovaSenha : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        gSistema = "INT";
        // A request to end the program during these tests does nothing.
        TTelaSenha::SetEncerraSistemaHook([] {});
        login = std::make_unique<TTelaSenha>(Shared(), TTelaSenha::MainWindow{});
        apptest::ShowActive(*login);
        QTest::qWait(250);
    }
    void TearDown() override {
        util::SetModalHook({});
        login.reset();
        TTelaSenha::SetEncerraSistemaHook({});
        LoginTest::TearDown();
    }
    // Types the user and password into the login window and clicks the key picture; `act`
    // plays the user in the password-change window.
    void Change(const std::function<void(QDialog&)>& act, const char* password = "1234") {
        auto* usuario = Child<QLineEdit>(*login, "Usuario");
        auto* senha = Child<QLineEdit>(*login, "Senha");
        // Both fields are cleared first because some tests call Change more than once and
        // keyClicks appends.
        usuario->clear();
        senha->clear();
        usuario->setFocus();
        QTest::keyClicks(usuario, "operador");
        QTest::keyClick(usuario, Qt::Key_Return);
        QTest::keyClicks(senha, QString::fromLatin1(password));
        // The hook captures act by reference and stays installed until the next Change replaces it
        // or TearDown removes it.
        util::SetModalHook([&](QDialog& d) {
            ++opened;
            act(d);
        });
        // The click opens the change window only for a valid password; otherwise the login shows
        // "Senha inválida!" and the hook is never called.
        QTest::mouseClick(Child<QLabel>(*login, "Image1"), Qt::LeftButton);
    }
    static void Type(QDialog& d, const char* field, const char* text) {
        auto* edit = Child<QLineEdit>(d, field);
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Enter goes to whichever widget has focus, so it moves between fields and, once BtOk has
    // focus, presses it.
    static void Enter(QDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }
    std::string Stored() { return Scalar("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'OPERADOR'"); }
    std::string Texts() const {
        std::string all;
        for (const auto& d : dialogs.Dialogs()) all += (all.empty() ? "" : "|") + d.text;
        return all;
    }

    testsupport::DialogRecorder dialogs;
    std::unique_ptr<TTelaSenha> login;
    int opened = 0;
};

TEST_F(NovaSenha, SavesTheCodeAndHandsThePasswordToTheLogin) {
    Change([this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Altera Senha");
        // The change window opens offset from the login window by 50 across and 70 down.
        EXPECT_EQ(d.pos(), login->pos() + QPoint(50, 70));
        EXPECT_EQ(apptest::FocusName(d), "SenhaNova");
        Type(d, "SenhaNova", "abc");
        Enter(d);
        EXPECT_EQ(apptest::FocusName(d), "ConfirmaSenha");
        QTest::keyClicks(d.focusWidget(), "abc");
        Enter(d);  // to BtOk
        Enter(d);  // clicks it
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Texts(), "");
    // The stored value is the encoded form of the new password, and the login's Senha field
    // receives it in upper case.
    EXPECT_EQ(Stored(), "032032032032032067066065");
    EXPECT_EQ(Child<QLineEdit>(*login, "Senha")->text(), "ABC");
    EXPECT_EQ(apptest::FocusName(*login), "Usuario");
    // On a desktop the login window becomes active again when this window closes: that
    // activation keeps what the change typed; later ones clear the fields as usual.
    login->Check().FormActivate();
    EXPECT_EQ(login->Check().Usuario.text, "OPERADOR");
    EXPECT_EQ(login->Check().Senha.text, "ABC");
    login->Check().FormActivate();
    EXPECT_EQ(login->Check().Senha.text, "");

    // The old password no longer opens it; the new one opens a new window.
    Change([](QDialog&) {});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Texts(), "Senha inválida!");
    // With the new password the window opens again with empty fields, and Esc closes it without
    // saving.
    Change([&](QDialog& d) {
        EXPECT_EQ(Child<QLineEdit>(d, "SenhaNova")->text(), "");
        QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
    }, "abc");
    EXPECT_EQ(opened, 2);
}

TEST_F(NovaSenha, EscAfterTypingBothChangesNothing) {
    const std::string before = Stored();
    Change([](QDialog& d) {
        Type(d, "SenhaNova", "novo");
        Enter(d);
        QTest::keyClicks(d.focusWidget(), "novo");
        // Up moves focus back from the confirmation to the new-password field; Esc then closes
        // without saving, and the login keeps 1234.
        QTest::keyClick(d.focusWidget(), Qt::Key_Up);
        EXPECT_EQ(apptest::FocusName(d), "SenhaNova");
        QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Child<QLineEdit>(*login, "Senha")->text(), "1234");
    EXPECT_EQ(Texts(), "");
}

TEST_F(NovaSenha, RefusalsShowTheirTextAndFocus) {
    struct Case {
        const char *nova, *confirma, *text, *focus;
    } cases[] = {
        {"", "", NovaSenhaCheck::kNovaEmBranco, "SenhaNova"},
        {"   ", "   ", NovaSenhaCheck::kNovaEmBranco, "SenhaNova"},  // blanks would log anyone in
        {"AB", "", NovaSenhaCheck::kConfirmacaoEmBranco, "ConfirmaSenha"},
        {"AB", "AC", NovaSenhaCheck::kDiferente, "ConfirmaSenha"},
    };
    const std::string before = Stored();
    Change([&](QDialog& d) {
        // Each case sets both fields directly and clicks BtOk; a refusal shows its text, moves
        // focus to the field at fault and keeps the window open.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.nova + std::string("/") + c.confirma);
            dialogs.Clear();
            Child<QLineEdit>(d, "SenhaNova")->setText(QString::fromLatin1(c.nova));
            Child<QLineEdit>(d, "ConfirmaSenha")->setText(QString::fromLatin1(c.confirma));
            QTest::mouseClick(Child<QPushButton>(d, "BtOk"), Qt::LeftButton);
            EXPECT_EQ(Texts(), c.text);
            EXPECT_EQ(apptest::FocusName(d), c.focus);
            EXPECT_TRUE(d.isVisible());
        }
        EXPECT_EQ(Child<QLineEdit>(d, "ConfirmaSenha")->text(), "");  // the mismatch cleared it

        // Leaving a field with Enter checks it; with Tab it does not.
        dialogs.Clear();
        Child<QLineEdit>(d, "SenhaNova")->clear();
        Child<QLineEdit>(d, "SenhaNova")->setFocus();
        // Tab past the empty field raises nothing; Enter on it shows the blank-password notice and
        // keeps focus there.
        QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(Texts(), "");
        Child<QLineEdit>(d, "SenhaNova")->setFocus();
        Enter(d);
        EXPECT_EQ(Texts(), NovaSenhaCheck::kNovaEmBranco);
        EXPECT_EQ(apptest::FocusName(d), "SenhaNova");
    });
    EXPECT_EQ(Stored(), before);
}

TEST_F(NovaSenha, AFailingUpdateIsRolledBackAndTheWindowStaysOpen) {
    // The trigger raises E_SENHA before any CADUSUA update, so saving fails inside the database.
    Exec("CREATE EXCEPTION E_SENHA 'senha bloqueada'");
    Exec("CREATE TRIGGER CADUSUA_BLOQUEIA FOR CADUSUA BEFORE UPDATE AS BEGIN EXCEPTION E_SENHA; END");
    const std::string before = Stored();
    Change([&](QDialog& d) {
        Type(d, "SenhaNova", "abc");
        Type(d, "ConfirmaSenha", "abc");
        QTest::mouseClick(Child<QPushButton>(d, "BtOk"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::Warning);
        // The warning must start with the fixed prefix and carry the database's message, and no
        // transaction may remain open.
        EXPECT_EQ(dialogs.Dialogs()[0].text.rfind("Ocorreu um erro ao gravar a nova senha :\r", 0), 0u)
            << dialogs.Dialogs()[0].text;
        EXPECT_NE(dialogs.Dialogs()[0].text.find("senha bloqueada"), std::string::npos);
        EXPECT_FALSE(Shared().InTransaction());
    });
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Child<QLineEdit>(*login, "Senha")->text(), "1234");
}

// Another session changed the password while the window was open: this change is refused and
// the other one stays.
TEST_F(NovaSenha, AChangeByAnotherSessionMeanwhileIsNotOverwritten) {
    const std::string outra = "032032032032032067066065";  // ABC
    Change([&](QDialog& d) {
        // Another statement writes a different password while the window is open; saving is then
        // refused with kAlteradaPorOutra and the value written here remains.
        Exec("UPDATE CADUSUA SET SENHA = '" + outra + "' WHERE USUARIO = 'OPERADOR'");
        Type(d, "SenhaNova", "xyz");
        Type(d, "ConfirmaSenha", "xyz");
        QTest::mouseClick(Child<QPushButton>(d, "BtOk"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Texts(), NovaSenhaCheck::kAlteradaPorOutra);
        QTest::keyClick(d.focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(Stored(), outra);
}

}  // namespace

namespace {

// The small window's labels: clear of its left edge, read whole, and beside their fields.
TEST_F(NovaSenha, LabelsFitBetweenTheEdgeAndTheFields) {
    // Built directly with the login window as parent, so no modal hook is involved.
    TFNovaSenha w(login.get(), "OPERADOR");
    w.show();
    EXPECT_EQ(w.size(), QSize(165, 74));
    for (const auto& [label, field] : {std::pair{"lbSenhaNova", "SenhaNova"}, std::pair{"lbConfirmaSenha", "ConfirmaSenha"}}) {
        SCOPED_TRACE(label);
        auto* l = Child<QLabel>(w, label);
        ASSERT_NE(l, nullptr);
        // Each label starts at least 4 pixels from the edge, its whole text fits its contents
        // rect, and its right edge lies before its field's left edge.
        EXPECT_GE(l->x(), 4);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
        EXPECT_LT(l->geometry().right(), Child<QLineEdit>(w, field)->x());
    }
}

}  // namespace
