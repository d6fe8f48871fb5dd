// The supervisor authorisation dialog on a real database, with real key events; the outcome
// is read after the dialog as its callers do.
#include "approval/SenhaAlcada.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/DialogRecorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using apptest::Child;

// Fixture for the dialog tests: SetUp adds two manager rows to the shared database, and `dialogs`
// collects every message dialog raised while a test runs, so each test reads the kind and text of
// what the user would have been told.
class SenhaAlcada : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        // The base SetUp runs first so the two inserts below go into the database it has just
        // prepared.
        SharedDatabaseTest::SetUp();
        // GERENTE / G1 is an active manager; SEMATIVO a manager whose Ativo is empty.
        Exec("INSERT INTO CADUSUA (USUARIO, SENHA, GERENTE, ATIVO) VALUES ('GERENTE', '032032032032032032049071', "
             "'S', 'S')");
        // SEMATIVO has the same stored password code and GERENTE flag as GERENTE and differs only
        // by a NULL ATIVO, so its refusal can come only from the active check.
        Exec("INSERT INTO CADUSUA (USUARIO, SENHA, GERENTE, ATIVO) VALUES ('SEMATIVO', '032032032032032032049071', "
             "'S', NULL)");
    }
    // Creates the dialog and shows it as the active window before handing it over, so the key
    // events sent later go through the dialog's real focus handling.
    std::unique_ptr<TFSenhaAlcada> Open() {
        auto d = std::make_unique<TFSenhaAlcada>();
        apptest::ShowActive(*d);
        return d;
    }
    // Types the user and presses Return, then types the password into whichever widget now has
    // focus rather than into EdSenha directly, so each case also checks that Return moved focus;
    // two more Returns move to BtOk and click it.
    static void Fill(TFSenhaAlcada& d, const char* usuario, const char* senha) {
        auto* u = Child<QLineEdit>(d, "EdUsuario");
        // A refusal earlier in the same dialog can leave text behind (GERENTE after a wrong
        // password), so both fields are cleared before typing.
        u->clear();
        u->setFocus();
        QTest::keyClicks(u, QString::fromLatin1(usuario));
        QTest::keyClick(u, Qt::Key_Return);
        Child<QLineEdit>(d, "EdSenha")->clear();
        QTest::keyClicks(d.focusWidget(), QString::fromLatin1(senha));
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);  // to BtOk
        QTest::keyClick(d.focusWidget(), Qt::Key_Return);  // clicks it
    }
    testsupport::DialogRecorder dialogs;
};

TEST_F(SenhaAlcada, RefusalsInOrderThenAManagerApproves) {
    // The last three fields are the state after the refusal: what each edit still holds and where
    // focus sits. Typed text comes back upper-cased, so "operador" / "1234" leaves "OPERADOR" and
    // "1234", and "ninguem" / "g1" leaves "" and "G1".
    struct Case {
        const char *usuario, *senha;
        DialogKind kind;
        const char *text, *usuarioLeft, *senhaLeft, *focus;
    } cases[] = {
        {"ninguem", "g1", DialogKind::Information, "Usuário não cadastrado!", "", "G1", "EdUsuario"},
        {"semativo", "g1", DialogKind::Warning, "Usuário informado não está ativo.", "", "", "EdUsuario"},
        {"gerente", "g2", DialogKind::Information, "Senha inválida!", "GERENTE", "", "EdSenha"},
        {"operador", "1234", DialogKind::Information, "O usuário não é um gerente!", "OPERADOR", "1234", "EdUsuario"},
    };
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), "Senha Alçada");
    EXPECT_EQ(d->height(), 137);  // no reader: the panel is hidden
    EXPECT_FALSE(Child<QWidget>(*d, "PanelBiometria")->isVisible());
    // The cases run one after another on the same dialog, so each refusal must leave it open and
    // usable for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usuario);
        dialogs.Clear();
        Fill(*d, c.usuario, c.senha);
        // ASSERT rather than EXPECT, so element 0 is never read from an empty list.
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        EXPECT_EQ(dialogs.Dialogs()[0].kind, c.kind);
        EXPECT_EQ(dialogs.Dialogs()[0].text, c.text);
        EXPECT_EQ(Child<QLineEdit>(*d, "EdUsuario")->text(), c.usuarioLeft);
        EXPECT_EQ(Child<QLineEdit>(*d, "EdSenha")->text(), c.senhaLeft);
        EXPECT_EQ(apptest::FocusName(*d), c.focus);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->Aprovado());
    }
    dialogs.Clear();
    // After four refusals the right user and password approve with no dialog at all, close the
    // window, and record the approver upper-cased.
    Fill(*d, "gerente", "g1");
    EXPECT_EQ(dialogs.Dialogs().size(), 0u);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->Aprovado());
    EXPECT_EQ(d->UsuarioAprovador(), "GERENTE");
}

TEST_F(SenhaAlcada, EscClearsThenClosesAndNeitherEscNorTheSystemMenuApproves) {
    auto d = Open();
    QTest::keyClicks(Child<QLineEdit>(*d, "EdUsuario"), "gerente");
    // The first Esc, with text in the field, only clears it and leaves the dialog open.
    QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(Child<QLineEdit>(*d, "EdUsuario")->text(), "");
    QTest::keyClick(d->focusWidget(), Qt::Key_F2);  // no panel: nothing
    EXPECT_EQ(dialogs.Dialogs().size(), 0u);
    // A second Esc, now on empty fields, closes the dialog without approving.
    QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->Aprovado());

    // A fresh dialog closed from outside after a refused password, as the system menu would close
    // it, stays unapproved with no approver.
    auto e = Open();
    Fill(*e, "gerente", "g2");
    e->close();
    EXPECT_FALSE(e->isVisible());
    EXPECT_FALSE(e->Aprovado());
    EXPECT_EQ(e->UsuarioAprovador(), "");
}

TEST_F(SenhaAlcada, AnOlderCadUsuaStillLetsAManagerApprove) {
    // The dialog's query must not depend on these three columns; if approval fails, the message
    // printed shows the dialog text that refused it.
    Exec("ALTER TABLE CADUSUA DROP LIBERATROCA, DROP PERCDESCMAXCART, DROP PRAZOMEDIOMAX");
    auto d = Open();
    Fill(*d, "gerente", "g1");
    EXPECT_TRUE(d->Aprovado()) << (dialogs.Dialogs().empty() ? "" : dialogs.Dialogs()[0].text);
}

TEST_F(SenhaAlcada, ReaderAndStoreFailuresAreShownAndNeverEscape) {
    // A configured reader that does not exist leaves the panel hidden; F2 has nothing to do.
    Exec("UPDATE PARACAD SET MODELOLEITORDIGITAL = '1'");
    auto d = Open();
    EXPECT_FALSE(Child<QWidget>(*d, "PanelBiometria")->isVisible());
    // With no reader found, this call returns an empty list.
    EXPECT_EQ(d->FCarregaUsuariosAlcada().size(), 0u);
    // Called directly, the reactivation still reports through one dialog, so its failure does not
    // escape as an exception and fail the test.
    d->PReativaLeitorAlcada();
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].text, "Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor "
                                         "esta instalado corretamente e reinicie o sistema.");

    // A stored password that is no digit-triple code: an error dialog, the dialog stays.
    dialogs.Clear();
    Exec("UPDATE CADUSUA SET SENHA = 'XYZ' WHERE USUARIO = 'GERENTE'");
    Fill(*d, "gerente", "g1");
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, DialogKind::Error);
    // The stored code is a secret: the text names the user, never the code.
    EXPECT_EQ(dialogs.Dialogs()[0].text, "A senha gravada do usuário \"GERENTE\" não é um valor inteiro válido.");
    EXPECT_TRUE(d->isVisible());

    // Without PARACAD the creation warns and the dialog works.
    dialogs.Clear();
    Exec("DROP TABLE PARACAD");
    // Constructed but never shown; the single warning comes from construction alone.
    TFSenhaAlcada e;
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs()[0].text,
              "Problemas ao abrir tabela ParaCad. Atualize a base de dados para solucionar o problema.");
}

}  // namespace
