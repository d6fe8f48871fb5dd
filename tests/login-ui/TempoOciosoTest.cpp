// The idle watcher and the login's idle lock, offscreen, with short intervals.
#include "login/BloqueioOcioso.h"
#include "login-ui/TempoOcioso.h"
#include "tests/login-ui/LoginWindowFixture.h"

#include <QElapsedTimer>
#include <QWindow>

#include <limits>

namespace {

// Counts the events of a type that reach it.
class Contador : public QObject {
public:
    // Each KeyPress that reaches the application is counted. The filter returns false, so the
    // event still goes on to its widget.
    int teclas = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++teclas;
        return false;
    }
};

// Input goes first to b as mouse moves, then to a as keys, every 100 ms for 1600 ms in total. That
// is well past the 600 ms interval, yet nothing fires, because each input restarts the wait.
TEST(TempoOcioso, InputToAnyWindowKeepsItQuietAndItFiresTheIntervalAfterTheLast) {
    Contador antes;
    qApp->installEventFilter(&antes);
    QLineEdit a;
    QWidget b;  // no mouse tracking: its moves are seen at the window
    a.show();
    b.show();
    TTempoOcioso t;
    int disparos = 0;
    // The clock restarts after every input, so aos measures the first firing from the last input.
    // It must be at least 595 ms, a small allowance below 600, and under 3000 ms.
    QElapsedTimer desdeUltima;
    qint64 aos = -1;
    t.SetOnOcioso([&] {
        if (++disparos == 1) aos = desdeUltima.elapsed();
    });
    t.SetTempoOcioso(600);
    EXPECT_TRUE(t.Active());
    // Mouse moves alone to one window, then keys alone to the other, each longer than the interval.
    for (int i = 0; i < 16; ++i) {
        QTest::qWait(100);
        if (i < 8)
            QTest::mouseMove(b.windowHandle(), QPoint(10 + i, 10));
        else
            QTest::keyClick(&a, Qt::Key_X);
        desdeUltima.start();
        EXPECT_EQ(disparos, 0) << i;
    }
    // Eight keys reached a and were typed there, and the filter installed earlier saw them too. So
    // the watcher neither swallows keys nor hides them from other filters.
    EXPECT_EQ(a.text(), "xxxxxxxx") << "no key is consumed";
    EXPECT_GE(antes.teclas, 8) << "the filter installed before still sees the keys";
    QTRY_COMPARE_WITH_TIMEOUT(disparos, 1, 5000);
    EXPECT_GE(aos, 595);
    EXPECT_LT(aos, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(disparos, 2, 5000);  // it goes on firing until stopped
    // Once inactive it stays silent: after 300 ms the count is still the two firings seen.
    t.SetActive(false);
    QTest::qWait(300);
    EXPECT_EQ(disparos, 2);
    qApp->removeEventFilter(&antes);
}

TEST(TempoOcioso, AnIntervalOfZeroNeverFires) {
    TTempoOcioso t;
    int disparos = 0;
    t.SetOnOcioso([&] { ++disparos; });
    // An interval of 0 stays silent even when the watcher is set active. Changing it to 50 on the
    // running watcher starts the firings with no restart.
    t.SetTempoOcioso(0);
    t.SetActive(true);
    QTest::qWait(150);
    EXPECT_EQ(disparos, 0);
    t.SetTempoOcioso(50);  // a running watcher takes the new interval
    QTRY_VERIFY_WITH_TIMEOUT(disparos > 0, 5000);
}

// Minutes are multiplied by 60000. 5 gives 300000, and 35791 gives 2147460000, still below
// 2147483647. 35792 gives 2147520000, which is over that limit, so it is capped. Absent, zero and
// negative minutes all give 0.
TEST(TempoOcioso, MinutesBecomeMillisecondsCappedAtTheLongestTimer) {
    struct Case {
        std::optional<std::int64_t> minutos;
        std::uint32_t ms;
    } cases[] = {{std::nullopt, 0},         {0, 0},
                 {-3, 0},                   {5, 300000},
                 {35791, 2147460000u},      {35792, kMaiorIntervaloOcioso},
                 {71583, kMaiorIntervaloOcioso},  // wraps to a few ms in 32 bits
                 {std::numeric_limits<std::int64_t>::max(), kMaiorIntervaloOcioso}};
    for (const auto& c : cases) EXPECT_EQ(IntervaloOcioso(c.minutos), c.ms) << c.minutos.value_or(-999);
}

class BloqueioOcioso : public logintest::LoginWindowTest {
protected:
    void TearDown() override {
        SetAplicacaoAtivaForTests(std::nullopt);
        LoginWindowTest::TearDown();
    }
};

// Arming happens twice: 0 when the window opens, then the user's TEMPOOCIOSO in ms at login. A
// NULL, a 0 or a dropped column each arm 0.
TEST_F(BloqueioOcioso, ALoginArmsTheUsersMinutesAndOnlyAPositiveValueLocks) {
    struct Case {
        const char* sql;
        std::uint32_t ms;
    } cases[] = {
        {"UPDATE CADUSUA SET TEMPOOCIOSO = 5 WHERE USUARIO = 'OPERADOR'", 300000},
        {"UPDATE CADUSUA SET TEMPOOCIOSO = 0 WHERE USUARIO = 'OPERADOR'", 0},
        {"UPDATE CADUSUA SET TEMPOOCIOSO = NULL WHERE USUARIO = 'OPERADOR'", 0},
        {"ALTER TABLE CADUSUA DROP TEMPOOCIOSO", 0},
    };
    for (const auto& c : cases) {
        Exec(c.sql);
        logintest::Harness h(Shared());
        std::vector<std::uint32_t> armado;
        h.check.SetArmaOcioso([&](std::uint32_t ms) { armado.push_back(ms); });
        ASSERT_TRUE(h.Open());
        h.Login("OPERADOR", "1234");
        ASSERT_TRUE(h.check.LoggedIn()) << h.Texts();
        EXPECT_EQ(armado, (std::vector<std::uint32_t>{0, c.ms})) << c.sql;
    }
}

TEST_F(BloqueioOcioso, TheIdleProgramLocksBehindTheLoginWindowUntilThePasswordIsTyped) {
    Exec("UPDATE CADUSUA SET TEMPOOCIOSO = 5 WHERE USUARIO = 'OPERADOR'");
    auto w = Open();
    TypeLogin(*w, "operador", "1234");
    ASSERT_EQ(w->result(), QDialog::Accepted) << Texts();
    EXPECT_TRUE(w->TempoOcioso1().Active());
    EXPECT_EQ(w->TempoOcioso1().TempoOcioso(), 300000u);

    // With the program inactive, the interval is cut to 1000 ms. After 150 ms the lock must not be
    // shown yet, and it must appear within 5 s.
    SetAplicacaoAtivaForTests(false);
    w->TempoOcioso1().SetTempoOcioso(1000);
    QTest::qWait(150);
    EXPECT_FALSE(w->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
    EXPECT_TRUE(w->isModal());
    // While the lock is shown the watcher is off. The user field keeps OPERADOR and is locked,
    // together with branch and date, so only Senha can be typed.
    EXPECT_FALSE(w->TempoOcioso1().Active());
    QTest::qWait(200);
    auto* usuario = Child<QLineEdit>(*w, "Usuario");
    EXPECT_FALSE(usuario->isEnabled());
    EXPECT_EQ(usuario->text(), "OPERADOR");
    EXPECT_FALSE(Child(*w, "CodEmpresa")->isEnabled());
    EXPECT_FALSE(Child(*w, "DataMov")->isEnabled());
    auto* senha = Child<QLineEdit>(*w, "Senha");
    EXPECT_TRUE(senha->isEnabled());
    EXPECT_EQ(senha->text(), "");
    EXPECT_EQ(apptest::FocusName(*w), "Senha");

    // A wrong password counts one failure and keeps the lock on screen.
    Type(senha, "999");
    QTest::mouseClick(Child<QPushButton>(*w, "BtOk"), Qt::LeftButton);
    EXPECT_EQ(Texts(), "Senha inválida!");
    EXPECT_EQ(w->Check().Failures(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(usuario->text(), "OPERADOR");

    // The right password hides the lock and clears IdleLock. It also re-arms the user's 300000 ms,
    // not the 1000 ms the test had set.
    Type(senha, "1234");
    QTest::mouseClick(Child<QPushButton>(*w, "BtOk"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->Check().IdleLock());
    EXPECT_TRUE(w->TempoOcioso1().Active());
    EXPECT_EQ(w->TempoOcioso1().TempoOcioso(), 300000u);
    EXPECT_EQ(ends, 0);
}

TEST_F(BloqueioOcioso, WhileTheProgramIsActiveNothingIsShownAndTheWatcherStops) {
    auto w = Open();
    TypeLogin(*w, "operador", "1234");  // TEMPOOCIOSO 10
    ASSERT_EQ(w->result(), QDialog::Accepted) << Texts();
    // When the program is active at expiry, the watcher stops and IdleLock is set, but the window
    // stays hidden.
    SetAplicacaoAtivaForTests(true);
    w->TempoOcioso1().SetTempoOcioso(200);
    QTRY_VERIFY_WITH_TIMEOUT(!w->TempoOcioso1().Active(), 5000);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->Check().IdleLock());
}

TEST_F(BloqueioOcioso, EscInTheLockEndsTheProgram) {
    auto w = Open();
    TypeLogin(*w, "operador", "1234");
    SetAplicacaoAtivaForTests(false);
    // The 200 ms wait after the lock appears gives it time to settle before Esc is pressed in
    // Senha.
    w->TempoOcioso1().SetTempoOcioso(100);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
    QTest::qWait(200);
    QTest::keyClick(Child<QLineEdit>(*w, "Senha"), Qt::Key_Escape);
    EXPECT_EQ(ends, 1);
}

}  // namespace
