// The supervisor dialog's fingerprint approval over the process's reader (simulated SDK).
#include "login/ClassSenhaBiometrica.h"
#include "login/FingerprintReaders.h"
#include "approval/SenhaAlcada.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/LeitorSimulado.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using apptest::Child;

// The manager GERENTE is enrolled with fingers G1 to G3. The UPDATE gives OP1 to OP3 to an
// OPERADOR row that must already exist in the shared database.
class LeitorAlcada : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        Exec("INSERT INTO CADUSUA (USUARIO, SENHA, GERENTE, ATIVO, DIGITAL1, DIGITAL2, DIGITAL3) VALUES "
             "('GERENTE', '032032032032032032049071', 'S', 'S', 'G1', 'G2', 'G3')");
        Exec("UPDATE CADUSUA SET DIGITAL1 = 'OP1', DIGITAL2 = 'OP2', DIGITAL3 = 'OP3' WHERE USUARIO = 'OPERADOR'");
    }
    // The login window made the reader of the family; the dialog listens once shown.
    std::unique_ptr<TFSenhaAlcada> Open(const char* modelo) {
        Exec(std::string("UPDATE PARACAD SET MODELOLEITORDIGITAL = '") + modelo + "'");
        // The global reader is made before the dialog, so the dialog finds it when shown;
        // processEvents lets the dialog start listening, or, for model "1", run its blocking
        // capture.
        gSenhaBiometrica = CriarSenhaBiometrica(modelo);
        auto d = std::make_unique<TFSenhaAlcada>();
        apptest::ShowActive(*d);
        QApplication::processEvents();
        return d;
    }
    static std::string Status(const TFSenhaAlcada& d) {
        return Child<QLabel>(d, "lbMensagemSenhaBiometrica")->text().toStdString();
    }
    // Every recorded dialog text joined with '|', or "" when none, so each expectation covers the
    // whole sequence.
    std::string Texts() const {
        std::string all;
        for (const auto& d : dialogs.Dialogs()) all += (all.empty() ? "" : "|") + d.text;
        return all;
    }
    testsupport::LeitorSimulado sim;
    testsupport::DialogRecorder dialogs;
};

// With model "0" readings arrive as events; Modo 3 while the dialog listens.
TEST_F(LeitorAlcada, AManagersFingerApprovesAndAnotherFingerDoesNot) {
    auto d = Open("0");
    EXPECT_TRUE(Child(*d, "PanelBiometria")->isVisible());
    EXPECT_EQ(d->height(), 165);
    EXPECT_EQ(Status(*d), "Leitor biométrico ativado.");
    EXPECT_EQ(gSenhaBiometrica->Modo(), 3);

    // An unknown finger is refused with a notice, and the status line is cleared.
    sim.estado->Dedo("X1");
    EXPECT_EQ(Texts(), "Permissão não concedida.");
    EXPECT_EQ(Status(*d), "");

    dialogs.Clear();
    // A known finger of someone who is not a manager is refused, and the dialog stays open.
    sim.estado->Dedo("OP3");
    EXPECT_EQ(Texts(), "O usuário não é um gerente!");
    EXPECT_EQ(Status(*d), "Não foi possível validar usuário.");
    EXPECT_FALSE(d->Aprovado());
    EXPECT_TRUE(d->isVisible());

    dialogs.Clear();
    // A manager's finger approves with no notice and closes the dialog.
    sim.estado->Dedo("G2");
    EXPECT_EQ(Texts(), "");
    EXPECT_TRUE(d->Aprovado());
    EXPECT_EQ(d->UsuarioAprovador(), "GERENTE");
    EXPECT_EQ(Status(*d), "Leitura biomêtrica feita com sucesso.");
    EXPECT_FALSE(d->isVisible());
    // Closed: the reader stays for the login window, silent.
    ASSERT_TRUE(gSenhaBiometrica);
    EXPECT_EQ(gSenhaBiometrica->Modo(), 0);
    EXPECT_FALSE(gSenhaBiometrica->TemOnLeitura());
    EXPECT_FALSE(gSenhaBiometrica->TemOnAvisoCaptura());
}

TEST_F(LeitorAlcada, TheBlockingFamilyApprovesRightAfterTheDialogAppears) {
    // The queued capture G1 is used by the one blocking capture made when the dialog opens.
    sim.estado->capturas = {"G1"};
    auto d = Open("1");
    EXPECT_EQ(sim.estado->capturasBloqueantes, 1);
    EXPECT_EQ(Texts(), "");
    EXPECT_TRUE(d->Aprovado());
    EXPECT_EQ(d->UsuarioAprovador(), "GERENTE");
}

TEST_F(LeitorAlcada, AFailedBlockingCaptureIsShownAndTheDialogStays) {
    sim.estado->falhaCaptura = "sensor falhou";
    auto d = Open("1");
    EXPECT_EQ(sim.estado->capturasBloqueantes, 1);
    // A failed blocking capture shows the refusal first, then the error with the reader's reason
    // in brackets.
    EXPECT_EQ(Texts(), "Permissão não concedida.|Erro ao efetuar leitura biométrica.(sensor falhou).");
    ASSERT_EQ(dialogs.Dialogs().size(), 2u);
    EXPECT_EQ(dialogs.Dialogs().back().kind, DialogKind::Error);
    EXPECT_FALSE(d->Aprovado());
    EXPECT_TRUE(d->isVisible());
    d->reject();
}

// Here the failure happens while an event is read, after the dialog is already listening.
TEST_F(LeitorAlcada, AFailingCaptureEventIsShownAsAnErrorAndTheDialogStays) {
    auto d = Open("0");
    sim.estado->falhaCaptura = "sensor sujo";
    sim.estado->Dedo("G1");
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::Error);
    EXPECT_EQ(dialogs.Dialogs()[0].text, "Erro ao efetuar leitura biomêtrica.(sensor sujo).");
    EXPECT_FALSE(d->Aprovado());
    EXPECT_TRUE(d->isVisible());
    d->reject();
}

TEST_F(LeitorAlcada, F2SaysHowTheRestartWentWithoutTheAccent) {
    auto d = Open("0");
    // F2 in the user field restarts the reader, as BtReativarLeitor does; afterwards Modo is back
    // to 3.
    QTest::keyClick(Child(*d, "EdUsuario"), Qt::Key_F2);
    EXPECT_EQ(Texts(), "Reativação feita com sucesso.");
    QApplication::processEvents();
    EXPECT_EQ(gSenhaBiometrica->Modo(), 3);

    dialogs.Clear();
    sim.estado->falhaInicio = true;
    QTest::mouseClick(Child<QPushButton>(*d, "BtReativarLeitor"), Qt::LeftButton);
    // On a failed restart the message breaks its line with '\r', the button is enabled again and
    // the waiting label is hidden.
    EXPECT_EQ(Texts(), "Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.");
    EXPECT_TRUE(Child(*d, "BtReativarLeitor")->isEnabled());
    EXPECT_FALSE(Child(*d, "LbAguardaLeitor")->isVisible());
}

}  // namespace
