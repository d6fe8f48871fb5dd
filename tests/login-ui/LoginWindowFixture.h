#pragma once
// The login window on a copy of the shop database, shown and active, with its dialogs recorded.
#include "data/Globals.h"
#include "login-ui/SenhaIni.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/login/LoginHarness.h"
#include "tests/support/DialogRecorder.h"
#include "util/Modal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

namespace logintest {

class LoginWindowTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        gSistema = "INT";
        TTelaSenha::SetEncerraSistemaHook([this] { ++ends; });
        // The notices a login shows are closed at once.
        util::SetModalHook([](QDialog& d) { d.close(); });
    }
    void TearDown() override {
        util::SetModalHook({});
        TTelaSenha::SetEncerraSistemaHook({});
        LoginTest::TearDown();
    }
    std::unique_ptr<TTelaSenha> Open() {
        auto w = std::make_unique<TTelaSenha>(Shared(), TTelaSenha::MainWindow{nullptr, nullptr, [this] { ++refreshed; }, {}});
        apptest::ShowActive(*w);
        QTest::qWait(250);
        return w;
    }
    template <typename T = QWidget>
    static T* Child(const QObject& parent, const char* name) { return apptest::Child<T>(parent, name); }
    static void Type(QWidget* w, const char* text) {
        w->setFocus();
        QTest::keyClicks(w, QString::fromUtf8(text));
    }
    // User, Enter, password, OK.
    static void TypeLogin(TTelaSenha& w, const char* user, const char* password) {
        auto* usuario = Child<QLineEdit>(w, "Usuario");
        Type(usuario, user);
        QTest::keyClick(usuario, Qt::Key_Return);
        Type(Child<QLineEdit>(w, "Senha"), password);
        QTest::mouseClick(Child<QPushButton>(w, "BtOk"), Qt::LeftButton);
    }
    std::string Texts() const {
        std::string all;
        for (const auto& d : dialogs.Dialogs()) all += (all.empty() ? "" : "|") + d.text;
        return all;
    }
    testsupport::DialogRecorder dialogs;
    int ends = 0, refreshed = 0;  // program ends asked for; main-window refreshes
};

}  // namespace logintest
