// The fiscal-benefit-code notice and the rights notice after a real login, the notice viewer
// and the resource addresses, on a real database with real key events.
#include "data/Globals.h"
#include "login-ui/SenhaIni.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/login/LoginHarness.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/MessageOf.h"
#include "notices/AvisoCodigoBeneficio.h"
#include "notices/HTMLRecursosUtil.h"
#include "notices/HTMLView.h"
#include "notices/InformacaoRedud.h"
#include "util/Modal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <map>

namespace {

using apptest::Child;

// Logs in through the real login window on a database with an extra manager user. A modal hook
// records each modal dialog's object name, keeps a guarded pointer to the rights notice, and
// either runs the scripted action for that name or closes the dialog so the login carries on.
class Aviso : public logintest::LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        gSistema = "INT";
        // An empty hook stands in for the login window's system-ending step.
        TTelaSenha::SetEncerraSistemaHook([] {});
        // GERENTE is the manager whose approval the benefit-code notice accepts later.
        Exec("INSERT INTO CADUSUA (USUARIO, SENHA, GERENTE, ATIVO, PODEMEXERDATA, CODEMPRESA) VALUES ('GERENTE', "
             "'032032032032032032049071', 'S', 'S', 'N', '01')");
        // By default the benefit-code list holds PR and SC.
        Estados("PR;SC");
        // Dialogs without a scripted action are closed at once, so a test only scripts the dialogs
        // it cares about.
        util::SetModalHook([this](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            if (d.objectName() == "FInformacaoRedud") rights = &d;
            const auto it = actions.find(d.objectName().toStdString());
            if (it != actions.end()) it->second(d);
            else d.close();
        });
    }
    void TearDown() override {
        util::SetModalHook({});
        TTelaSenha::SetEncerraSistemaHook({});
        LoginTest::TearDown();
    }
    void Estados(const std::string& ufs) {
        // UPDATE OR INSERT ... MATCHING keeps a single parameter row, so calling this again
        // replaces the list.
        Exec("UPDATE OR INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_OBRIGA_CBENEF', 'S', '" + ufs +
             "') MATCHING (ID_DESCRICAO)");
    }
    // A whole login through the window; true when it ended with OK.
    bool Login(const char* user, const char* password) {
        // Cleared per login, so each login's sequence of dialogs is compared on its own.
        shown.clear();
        TTelaSenha login(Shared(), TTelaSenha::MainWindow{});
        apptest::ShowActive(login);
        // The pause lets the window become active before key events are sent to it.
        QTest::qWait(250);
        auto* usuario = Child<QLineEdit>(login, "Usuario");
        usuario->setFocus();
        QTest::keyClicks(usuario, QString::fromLatin1(user));
        QTest::keyClick(usuario, Qt::Key_Return);
        // The branch field is filled only when the login left it enabled and empty.
        if (auto* branch = Child<QLineEdit>(login, "CodEmpresa"); branch->isEnabled() && branch->text().isEmpty()) {
            branch->setFocus();
            QTest::keyClicks(branch, "01");
            QTest::keyClick(branch, Qt::Key_Return);
        }
        QTest::keyClicks(Child<QLineEdit>(login, "Senha"), QString::fromLatin1(password));
        QTest::mouseClick(Child<QPushButton>(login, "BtOk"), Qt::LeftButton);
        return login.result() == QDialog::Accepted;
    }
    // The notice viewer is the dialog named "fHTMLView".
    bool NoticeShown() const { return std::find(shown.begin(), shown.end(), "fHTMLView") != shown.end(); }
    std::string Logged() { return Scalar("SELECT COUNT(*) FROM MOVLOG"); }
    std::string Texts() const {
        std::string all;
        // Joins the recorded dialog texts with "|" (e.g. "a|b") for failure output.
        for (const auto& d : dialogs.Dialogs()) all += (all.empty() ? "" : "|") + d.text;
        return all;
    }
    static void TickAndOk(QDialog& d) {
        Child<QCheckBox>(d, "chkCiencia")->setChecked(true);
        QTest::mouseClick(Child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    }

    testsupport::DialogRecorder dialogs;
    std::vector<std::string> shown;
    std::map<std::string, std::function<void(QDialog&)>> actions;
    // QPointer turns null when the dialog is deleted, which lets a test see that the rights notice
    // freed itself.
    QPointer<QDialog> rights;
};

TEST_F(Aviso, TheBranchStateDecidesAndAnEmptyStateNeverMatches) {
    struct Case {
        const char *ufs, *estado;
        bool aviso;
    } cases[] = {{"PR;SC", "SC", true}, {"PR;RS", "SC", false}, {"PR;SC", "", false}, {"", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ufs) + "/" + c.estado);
        Estados(c.ufs);
        Exec(std::string("UPDATE FILIAIS SET ESTADO = '") + c.estado + "' WHERE CODEMPRESA = '01'");
        ASSERT_TRUE(Login("operador", "1234")) << Texts();
        EXPECT_EQ(NoticeShown(), c.aviso);
        // The static check must agree with what the login actually showed.
        EXPECT_EQ(BenefitCodeNotice::DeveExibir(c.estado), c.aviso);
    }
}

TEST_F(Aviso, AsTheLoginShowsItOnlyAManagersApprovalStopsIt) {
    // The rights notice comes first and frees itself; Esc closes the notice and logs nothing.
    actions["fHTMLView"] = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Código de Benefício Fiscal");
        EXPECT_TRUE(Child<QCheckBox>(d, "chkCiencia")->isVisible());
        // Esc goes to the focused widget when there is one, as a real key press would.
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    };
    ASSERT_TRUE(Login("operador", "1234")) << Texts();
    EXPECT_EQ(shown, (std::vector<std::string>{"FInformacaoRedud", "fHTMLView"}));
    // Runs pending deferred deletions, so a null `rights` proves the rights window was deleted
    // after closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rights.isNull());
    EXPECT_EQ(Logged(), "0");

    // OK without the tick closes too.
    actions["fHTMLView"] = [](QDialog& d) { QTest::mouseClick(Child<QPushButton>(d, "btnOk"), Qt::LeftButton); };
    ASSERT_TRUE(Login("operador", "1234"));
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Logged(), "0");

    // ADMIN's tick and OK close without an approval and log nothing.
    actions["fHTMLView"] = TickAndOk;
    ASSERT_TRUE(Login("admin", "ADM123")) << Texts();
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(Logged(), "0");

    // A refused approval keeps the notice; the manager's approval closes it and logs once.
    actions["fHTMLView"] = [this](QDialog& d) {
        // Closing the approval dialog counts as a refusal, so the notice must stay up.
        actions["FSenhaAlcada"] = [](QDialog& a) { a.close(); };
        TickAndOk(d);
        EXPECT_TRUE(d.isVisible());
        actions["FSenhaAlcada"] = [](QDialog& a) {
            QTest::keyClicks(Child<QLineEdit>(a, "EdUsuario"), "gerente");
            QTest::keyClicks(Child<QLineEdit>(a, "EdSenha"), "g1");
            QTest::mouseClick(Child<QPushButton>(a, "BtOk"), Qt::LeftButton);
        };
        TickAndOk(d);
        EXPECT_FALSE(d.isVisible());
    };
    ASSERT_TRUE(Login("operador", "1234"));
    // The approval dialog appears twice: first refused, then approved.
    EXPECT_EQ(shown, (std::vector<std::string>{"FInformacaoRedud", "fHTMLView", "FSenhaAlcada", "FSenhaAlcada"}));
    EXPECT_EQ(Logged(), "1");
    // The log row records both the logged-in user and the approving manager.
    EXPECT_EQ(Scalar("SELECT NOMETAB || '|' || CHAVE || '|' || ACAO || '|' || USUARIO || '|' || OBSERVACAO FROM MOVLOG"),
              "NT2019001|X|Inclusão|OPERADOR|Registrado ciência de informação para Código de Benefício Fiscal através "
              "do login de usuário: OPERADOR e liberação do usuário: GERENTE");

    ASSERT_TRUE(Login("operador", "1234"));
    // With the confirmation already logged, the next login shows only the rights notice.
    EXPECT_EQ(shown, (std::vector<std::string>{"FInformacaoRedud"}));
}

TEST_F(Aviso, AMovementLogFailureIsShownAndTheLoginStands) {
    // Without the log table the existence check fails. Its error is shown, no notice appears, and
    // the login is still accepted.
    Exec("DROP TABLE MOVLOG");
    ASSERT_TRUE(Login("operador", "1234"));
    EXPECT_FALSE(NoticeShown());
    ASSERT_FALSE(dialogs.Dialogs().empty());
    EXPECT_EQ(dialogs.Dialogs().back().text.rfind("Falha ao verificar existência de Log.\r", 0), 0u) << Texts();
}

TEST_F(Aviso, WithoutSupervisorTheBoxMustBeTickedAndTheConfirmationIsLogged) {
    // Calls the viewer directly, so the session user has to be set by hand.
    TSessao::getInstancia().setUsuarioLogado("OPERADOR");
    actions["fHTMLView"] = [this](QDialog& d) {
        // Esc must not close the notice before the box is ticked.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Texts(), NoticeConfirmation::kObrigatorio);
        // Cleared so the next check sees only the message from OK.
        dialogs.Clear();
        QTest::mouseClick(Child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        EXPECT_EQ(Texts(), NoticeConfirmation::kFavorConfirmar);
        TickAndOk(d);
        EXPECT_FALSE(d.isVisible());
    };
    // The log name "aviso_teste" is stored upper case, and the observation has no approving user
    // part.
    TfHTMLView::Exibir("CODIGOBENEFICIO", true, "aviso_teste", false);
    EXPECT_EQ(Scalar("SELECT NOMETAB || '|' || OBSERVACAO FROM MOVLOG"),
              "AVISO_TESTE|Registrado ciência de informação para Código de Benefício Fiscal através do login de "
              "usuário: OPERADOR");
}

TEST_F(Aviso, PagesTheProgramDoesNotCarryShowAnErrorPage) {
    std::string title, text;
    actions["fHTMLView"] = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        text = Child<QTextBrowser>(d, "WebBrowser1")->toPlainText().toStdString();
    };
    // A resource the program lacks gives the error page, titled kTituloErro and naming the
    // resource, instead of an exception.
    EXPECT_NO_THROW(TfHTMLView::Exibir("AGRUPARITENS", false, {}, false));
    EXPECT_EQ(title, TfHTMLView::kTituloErro);
    EXPECT_NE(text.find("AGRUPARITENS"), std::string::npos);

    TfHTMLView view;
    // An address for another program's path is refused.
    view.Navegar(THTMLRecurso::MontarURL("/outro/programa", "CODIGOBENEFICIO"));
    EXPECT_EQ(view.windowTitle().toStdString(), TfHTMLView::kTituloErro);
    // An escaped ".." segment after the program's path is refused too.
    view.Navegar("res://" + THTMLRecurso::Escapar(THTMLRecurso::CaminhoPrograma()) + "/%2E%2E/CODIGOBENEFICIO/x");
    EXPECT_EQ(view.windowTitle().toStdString(), TfHTMLView::kTituloErro);
    // A null module with numeric type 23 resolves to the real page.
    view.Navegar(THTMLRecurso::MontarURLModulo(nullptr, "CODIGOBENEFICIO", std::uint16_t{23}));
    EXPECT_EQ(view.windowTitle(), "Código de Benefício Fiscal");
}

// Module paths are percent-escaped byte by byte, so "/" becomes %2F, a space %20, "\\" %5C and
// UTF-8 "ç" %C3%A7. "-", ".", "_" stay as they are, but "~" becomes %7E. Numeric ids are written
// "#n", with the type segment before the name.
TEST(HTMLRecurso, AddressesEscapeTheBytesAndReadBack) {
    struct Case {
        std::string modulo;
        ResourceId nome;
        std::optional<ResourceId> tipo;
        const char* url;
    } cases[] = {
        {"/opt/Meu Programa/int", std::string("CODIGOBENEFICIO"), std::nullopt,
         "res://%2Fopt%2FMeu%20Programa%2Fint/CODIGOBENEFICIO"},
        {"C:\\Sistema\\Integração.exe", std::uint16_t{7}, std::uint16_t{23},
         "res://C%3A%5CSistema%5CIntegra%C3%A7%C3%A3o.exe/#23/#7"},
        {"/p", std::string("a-b.c_d~e"), std::string("HTML"), "res://%2Fp/HTML/a-b.c_d%7Ee"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(THTMLRecurso::MontarURL(c.modulo, c.nome, c.tipo), c.url);
        const auto lido = THTMLRecurso::LerURL(c.url);
        ASSERT_TRUE(lido) << c.url;
        EXPECT_EQ(lido->modulo, c.modulo);
    }
    // An empty module or an empty name throws.
    EXPECT_THROW(THTMLRecurso::MontarURL("", std::string("X")), std::invalid_argument);
    EXPECT_THROW(THTMLRecurso::MontarURL("/p", std::string()), std::invalid_argument);
    // "#65535" fits 16 bits and becomes a number; "#65536" overflows and stays text.
    EXPECT_EQ(THTMLRecurso::IdDeTexto("#65535"), ResourceId(std::uint16_t{65535}));
    EXPECT_EQ(THTMLRecurso::IdDeTexto("#65536"), ResourceId(std::string("#65536")));
    // A third segment after the module, or a malformed escape, makes the address unreadable.
    EXPECT_FALSE(THTMLRecurso::LerURL("res://%2Fp/a/b/c"));
    EXPECT_FALSE(THTMLRecurso::LerURL("res://%2Fp/%zz"));
}

TEST(InformacaoRedud, NamesTheProgramAndHidesTheImageForZiv) {
    for (const char* sistema : {"INT", "ZIV"}) {
        gSistema = sistema;
        gVersao = "v.29.05vi0";
        TFInformacaoRedud w;
        w.show();
        // The image is hidden only for the "ZIV" system.
        EXPECT_EQ(Child<QLabel>(w, "Image1")->isVisible(), gSistema != "ZIV");
        EXPECT_EQ(Child<QLabel>(w, "LbInformacao")->text(), "Integração Web Offline\nVersão v.29.05vi0\nZEL Informática");
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
        // `w` lives on the stack, so delete-on-close is turned off before close; otherwise Qt
        // would delete it a second time.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.close();
    }
    // Restores the global system so later tests see "INT".
    gSistema = "INT";
}

}  // namespace
