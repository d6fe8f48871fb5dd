#pragma once
// The login check driven as the window drives it, recording what it shows and asks for, and
// the fixture of the login's tests on the shared connection.
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/funcoes.h"
#include "login/EngineCheck.h"
#include "login/LoginCheck.h"
#include "login/USessao.h"
#include "tests/data/SharedDatabase.h"

#include <optional>
#include <string>
#include <vector>

namespace logintest {

// A shop database as the main connection, a supported local engine, no session and no user.
class LoginTest : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        SetVersaoFirebirdLocalForTests("3.0.11.33637");
        SetMainConnection(&Shared());
        TSessao::ResetForTests();
        gUsuario.clear();
    }
    void TearDown() override {
        TParametrosBO::DestroyInstancia();
        TSessao::ResetForTests();
        SetMainConnection(nullptr);
        SetVersaoFirebirdLocalForTests(std::nullopt);
        SharedDatabaseTest::TearDown();
    }
};

struct Harness {
    std::vector<Notice> notices;
    int encerra = 0, terminate = 0, refreshed = 0;
    std::string focused;
    std::function<void()> onRefresh;
    LoginLogic check;

    explicit Harness(db::Connection& c)
        : check(c,
                {[this](const std::string& f) { focused = f; }, [this] { ++encerra; }, [this] { ++terminate; },
                 {}, {}, {}, {}, [this] {
                     ++refreshed;
                     if (onRefresh) onRefresh();
                 }, {}, {}, [] { return std::string("Integração Offline"); }, {}, {}, {}, {}, {}, {}},
                [this](const Notice& n) { notices.push_back(n); }) {}

    // Creation, timer and activation; false when the activation ended the program.
    bool Open() {
        gSistema = "INT";
        check.FormCreate();
        check.Timer1Timer();
        return check.FormActivate();
    }
    // The user field left with Enter, then branch and date as typed, then OK.
    void Login(const std::string& user, const std::string& password, std::optional<std::string> branch = {},
               std::optional<std::string> date = {}) {
        check.Usuario.text = user;
        check.Senha.text = password;
        if (!check.UsuarioExit2()) return;
        if (branch && check.CodEmpresa.enabled && check.CodEmpresa.visible) check.CodEmpresa.text = *branch;
        if (date && check.DataMov.enabled) check.DataMov.text = *date;
        check.BtOkClick();
    }
    std::string Texts() const {
        std::string all;
        for (const auto& n : notices) all += (all.empty() ? "" : "|") + n.text;
        return all;
    }
};

}  // namespace logintest
