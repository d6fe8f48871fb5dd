// The idle lock of the real program on a real X desktop: window activation, the window
// manager's focus and time all take part, which the offscreen window tests cannot show.
#include "data/CaminhoIni.h"
#include "db/Connection.h"
#include "tests/app/XDisplay.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using apptest::XDisplay;

constexpr const char* kLogin = "^Senha Inicial$";
constexpr const char* kMain = "^Integra.*Offline";
constexpr const char* kRightsNotice = "^Informa";  // "Informação"
constexpr const char* kWarning = "^Aten";          // "Atenção"
constexpr const char* kOther = "^Outro programa$";

constexpr const char* kBenefitNotice = "^C.*digo de Benef";  // "Código de Benefício Fiscal"

// Closes a notice, as the user does with Esc.
void CloseNotice(const XDisplay& x, unsigned long login, const char* title) {
    const unsigned long notice = x.WaitForWindow(title, 60s);
    ASSERT_NE(notice, 0u) << "no notice " << title << " after the login";
    // The login window has left the screen before the notices: the idle lock can show it.
    EXPECT_FALSE(x.Visible(login)) << "the login window stays on screen behind " << title;
    ASSERT_TRUE(x.Activate(notice));
    x.Key("Escape");
    ASSERT_TRUE(x.WaitGone(title, 30s));
}

// The notices of a login of this shop: the rights notice, then the fiscal-benefit notice.
void CloseNotices(const XDisplay& x, unsigned long login) {
    ASSERT_NO_FATAL_FAILURE(CloseNotice(x, login, kRightsNotice));
    ASSERT_NO_FATAL_FAILURE(CloseNotice(x, login, kBenefitNotice));
}

// The password typed into the lock window and OK (Alt+O).
void TypePassword(const XDisplay& x, unsigned long lock, const char* password) {
    ASSERT_TRUE(x.Activate(lock));
    std::this_thread::sleep_for(300ms);
    x.Type(password);
    x.Key("alt+o");
}

TEST(IdleLockOnX, TheIdleProgramLocksWhileAnotherProgramIsActiveAndOnlyThePasswordOpensIt) {
    XDisplay x;
    if (const auto why = x.Start()) GTEST_SKIP() << "no X display for this test: " << *why;

    testsupport::TestDatabase shop;
    {
        db::Connection c;
        c.Open(shop.Settings());
        c.ExecuteUnparsed("UPDATE CADUSUA SET TEMPOOCIOSO = 1 WHERE USUARIO = 'OPERADOR'");
        // The branch's state asks for the fiscal-benefit notice at every login.
        c.ExecuteUnparsed("UPDATE OR INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES "
                          "('UF_OBRIGA_CBENEF', 'S', (SELECT ESTADO FROM FILIAIS WHERE CODEMPRESA = '01')) "
                          "MATCHING (ID_DESCRICAO)");
    }  // closed before the program opens the file
    ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);

    const pid_t program = x.Launch({QUORVEL_INTEG_PROGRAM}, {"QUORVEL_DIR=" + shop.Folder().string()});
    ASSERT_GT(program, 0);
    struct End {
        pid_t pid;
        ~End() { apptest::EndProcess(pid); }
    } end{program};

    // The login, typed as a user types it.
    const unsigned long login = x.WaitForWindow(kLogin, 90s);
    ASSERT_NE(login, 0u) << "the login window did not come up";
    ASSERT_TRUE(x.Activate(login));
    std::this_thread::sleep_for(500ms);  // its fields appear with a short timer
    x.Type("operador");
    x.Key("Return");
    x.Type("1234");
    x.Key("alt+o");
    ASSERT_NO_FATAL_FAILURE(CloseNotices(x, login));
    ASSERT_TRUE(x.WaitHidden(login, 30s)) << "the login window stays on screen after the login";
    const unsigned long main = x.WaitForWindow(kMain, 30s);
    ASSERT_NE(main, 0u);

    // The user turns to another program and leaves this one alone for its idle minute.
    const pid_t other = x.Launch({"xmessage", "-title", "Outro programa", "-geometry", "+900+700", "Outro programa"});
    struct EndOther {
        pid_t pid;
        ~EndOther() { apptest::EndProcess(pid, 2s); }
    } endOther{other};
    const unsigned long otherWindow = x.WaitForWindow(kOther, 30s);
    ASSERT_NE(otherWindow, 0u);
    ASSERT_TRUE(x.Activate(otherWindow));

    const unsigned long lock = x.WaitForWindow(kLogin, 180s);
    ASSERT_NE(lock, 0u) << "no lock after the idle minute";
    EXPECT_FALSE(apptest::Ended(program)) << "the program ended instead of locking";

    // A wrong password is refused and the lock stays.
    ASSERT_NO_FATAL_FAILURE(TypePassword(x, lock, "9999"));
    const unsigned long refusal = x.WaitForWindow(kWarning, 30s);
    ASSERT_NE(refusal, 0u) << "no refusal for a wrong password";
    ASSERT_TRUE(x.Activate(refusal));
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone(kWarning, 30s));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(x.Visible(lock)) << "a wrong password ended the lock";

    // The logged user's password ends it; the program goes on.
    ASSERT_NO_FATAL_FAILURE(TypePassword(x, lock, "1234"));
    ASSERT_NO_FATAL_FAILURE(CloseNotices(x, lock));
    EXPECT_TRUE(x.WaitHidden(lock, 30s)) << "the right password did not end the lock";
    EXPECT_NE(x.VisibleWindow(kMain), 0u);
    EXPECT_FALSE(apptest::Ended(program));

    // A termination signal ends it in order.
    const int status = apptest::EndProcess(program, 20s);
    end.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
