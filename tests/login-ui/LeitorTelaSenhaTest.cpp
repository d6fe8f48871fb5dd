// The login window's fingerprint reader, offscreen, with the simulated SDK.
#include "login/ClassSenhaBiometrica.h"
#include "login-ui/TempoOcioso.h"
#include "tests/login-ui/LoginWindowFixture.h"
#include "tests/support/LeitorSimulado.h"

#include <optional>

namespace {

// Drives the login window with a simulated fingerprint reader. Each test picks a reader model
// through PARACAD, opens the window and presents fingers through the simulator's state, then
// checks the recorded dialog texts, the window's result, gUsuario and the global gSenhaBiometrica
// object. SetUp enrolls three fingerprints for OPERADOR before every test. TearDown clears the
// active-application override, then drops the simulator and the global reader before the base
// teardown, so the next test starts with neither. The last test resets the simulator before
// opening the window to run with no SDK at all.
class LeitorTelaSenha : public logintest::LoginWindowTest {
protected:
    void SetUp() override {
        LoginWindowTest::SetUp();
        // Tests later present these same strings through Dedo; any other string, such as XX9 or M2
        // for OPERADOR, is not one of this user's fingers.
        Exec("UPDATE CADUSUA SET DIGITAL1 = 'OP1', DIGITAL2 = 'OP2', DIGITAL3 = 'OP3' WHERE USUARIO = 'OPERADOR'");
    }
    void TearDown() override {
        // The idle-lock test forces the application inactive, so the override is reset here,
        // whichever test ran.
        SetAplicacaoAtivaForTests(std::nullopt);
        // Both the simulator and the global reader are cleared here, also when a test failed
        // before its window was destroyed.
        sim.reset();
        gSenhaBiometrica.reset();
        LoginWindowTest::TearDown();
    }
    // The tests write "0" for the family driven by capture events and "1" for the blocking family.
    void Modelo(const char* modelo) { Exec(std::string("UPDATE PARACAD SET MODELOLEITORDIGITAL = '") + modelo + "'"); }
    // Constructed in place so the simulated SDK exists before Open; resetting it to empty leaves
    // the window with no SDK.
    std::optional<testsupport::LeitorSimulado> sim{std::in_place};
};

TEST_F(LeitorTelaSenha, AnEnrolledFingerLogsInByCaptureEvent) {
    Modelo("0");
    auto w = Open();
    ASSERT_TRUE(gSenhaBiometrica);
    EXPECT_TRUE(gSenhaBiometrica->EstaAtivo());
    // The open window leaves the reader in mode 3; the same check reads 0 after close and when no
    // user is enrolled.
    EXPECT_EQ(gSenhaBiometrica->Modo(), 3);
    EXPECT_TRUE(Child(*w, "BtReativarLeitor")->isVisible());

    // An unknown finger is refused with a notice, but the window stays open and its check reports
    // no failures.
    sim->estado->Dedo("XX9");
    EXPECT_EQ(Texts(), "Permissão não concedida.");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Check().Failures(), 0);

    // Cleared so the empty Texts below sees only what the accepted finger raised.
    dialogs.Clear();
    sim->estado->Dedo("OP2");
    EXPECT_EQ(Texts(), "");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(gUsuario, "OPERADOR");
    EXPECT_FALSE(w->isVisible());

    // Closed: mode 0 and no handler; freed with the window.
    EXPECT_EQ(gSenhaBiometrica->Modo(), 0);
    EXPECT_FALSE(gSenhaBiometrica->TemOnLeitura());
    EXPECT_FALSE(gSenhaBiometrica->TemOnAvisoCaptura());
    // A finger after close raises nothing, since both handlers were dropped.
    sim->estado->Dedo("OP2");
    EXPECT_EQ(Texts(), "");
    // Destroying the window frees the global reader and turns the simulated device off.
    w.reset();
    EXPECT_FALSE(gSenhaBiometrica);
    EXPECT_FALSE(sim->estado->ativo);
}

TEST_F(LeitorTelaSenha, AFailingCaptureEventIsShownAsAnErrorAndTheWindowStays) {
    Modelo("0");
    auto w = Open();
    ASSERT_TRUE(gSenhaBiometrica);
    // The failure text set here is shown in parentheses inside the error dialog, and the login is
    // not accepted.
    sim->estado->falhaCaptura = "sensor sujo";
    sim->estado->Dedo("OP2");
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::Error);
    EXPECT_EQ(dialogs.Dialogs()[0].text, "Erro ao efetuar leitura biomêtrica.(sensor sujo).");
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->result(), QDialog::Accepted);
}

TEST_F(LeitorTelaSenha, TheBlockingFamilyCapturesWhenTheFieldsAppear) {
    Modelo("1");
    // The blocking family takes queued captures instead of Dedo events; the one queued here is
    // read as the fields appear, so the window is already accepted when Open returns.
    sim->estado->capturas = {"OP3"};
    auto w = Open();
    EXPECT_EQ(sim->estado->capturasBloqueantes, 1);
    EXPECT_EQ(Texts(), "");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(gUsuario, "OPERADOR");
}

TEST_F(LeitorTelaSenha, WithNoEnrolledUserTheReaderRunsButDoesNotListen) {
    // Blanking one of the three fingerprints leaves no user counted as enrolled: the reader still
    // starts but stays in mode 0, so even OP1 is refused.
    Exec("UPDATE CADUSUA SET DIGITAL3 = '' WHERE USUARIO = 'OPERADOR'");
    Modelo("0");
    auto w = Open();
    ASSERT_TRUE(gSenhaBiometrica);
    EXPECT_TRUE(gSenhaBiometrica->EstaAtivo());
    EXPECT_EQ(gSenhaBiometrica->Modo(), 0);
    sim->estado->Dedo("OP1");
    EXPECT_EQ(Texts(), "Permissão não concedida.");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(LeitorTelaSenha, F2RestartsTheReaderAndSaysHowItWent) {
    Modelo("0");
    auto w = Open();
    auto* usuario = Child<QLineEdit>(*w, "Usuario");
    QTest::keyClick(usuario, Qt::Key_F2);
    EXPECT_EQ(Texts(), "Reativação feita com sucesso.");
    EXPECT_EQ(gSenhaBiometrica->Modo(), 3);

    dialogs.Clear();
    auto* sair = Child<QPushButton>(*w, "BtCancelar");
    // F2 restarts the reader from the cancel button too, not only from the user field.
    sair->setFocus();
    QTest::keyClick(sair, Qt::Key_F2);
    EXPECT_EQ(Texts(), "Reativação feita com sucesso.");

    dialogs.Clear();
    // With a failing start the waiting label is hidden, the restart button stays enabled for
    // another try, and focus returns to the user field.
    sim->estado->falhaInicio = true;
    QTest::mouseClick(Child<QPushButton>(*w, "BtReativarLeitor"), Qt::LeftButton);
    EXPECT_EQ(Texts(), "Reativação não realizada.\rVerifique se o leitor está instalado corretamente.");
    EXPECT_FALSE(Child(*w, "LbAguardaLeitor")->isVisible());
    EXPECT_TRUE(Child(*w, "BtReativarLeitor")->isEnabled());
    EXPECT_EQ(apptest::FocusName(*w), "Usuario");
}

TEST_F(LeitorTelaSenha, InTheIdleLockOnlyTheLoggedUsersFingerUnlocks) {
    // MESTRE is enrolled too, so the lock can be shown refusing a finger that belongs to another
    // enrolled user.
    Exec("UPDATE CADUSUA SET DIGITAL1 = 'M1', DIGITAL2 = 'M2', DIGITAL3 = 'M3' WHERE USUARIO = 'MESTRE'");
    Modelo("0");
    auto w = Open();
    sim->estado->Dedo("OP1");
    ASSERT_EQ(w->result(), QDialog::Accepted) << Texts();
    SetAplicacaoAtivaForTests(false);
    // An inactive application and a short idle time bring the window back as a lock; QTRY polls up
    // to 5000 ms for it.
    w->TempoOcioso1().SetTempoOcioso(100);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
    QTest::qWait(200);
    EXPECT_EQ(gSenhaBiometrica->Modo(), 3);

    // MESTRE's finger is refused and the user field keeps OPERADOR; only OP3, OPERADOR's own
    // finger, unlocks.
    sim->estado->Dedo("M2");
    EXPECT_EQ(Texts(), "Permissão não concedida.");
    EXPECT_EQ(Child<QLineEdit>(*w, "Usuario")->text(), "OPERADOR");
    EXPECT_TRUE(w->isVisible());

    dialogs.Clear();
    sim->estado->Dedo("OP3");
    EXPECT_EQ(Texts(), "");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(gUsuario, "OPERADOR");
    EXPECT_FALSE(w->Check().IdleLock());
}

TEST_F(LeitorTelaSenha, WithoutAnSdkThereIsNoReaderAndTheWindowWorksByTyping) {
    // With no SDK there is no reader object, the restart button is hidden and F2 does nothing,
    // while a typed login still succeeds.
    sim.reset();
    Modelo("0");
    auto w = Open();
    EXPECT_FALSE(gSenhaBiometrica);
    EXPECT_FALSE(Child(*w, "BtReativarLeitor")->isVisible());
    QTest::keyClick(Child<QLineEdit>(*w, "Usuario"), Qt::Key_F2);
    EXPECT_EQ(Texts(), "");
    TypeLogin(*w, "operador", "1234");
    EXPECT_EQ(Texts(), "");
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

}  // namespace
