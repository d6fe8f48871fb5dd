// The configuration window driven with keys and mouse on a real shop database: its checks,
// what OK stores, the feature and table lists, and how it opens and closes.
// Mouse events go through the window system, as a user's do (right-clicks open menus).
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/app/ConfiguracaoFixture.h"

#include "app/Menu.h"
#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"
#include "login-ui/UProgressoControleAcesso.h"
#include "platform/IniFile.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <set>

using apptest::Child;
using apptest::FocusName;

namespace {

// Adds to the window fixture the helpers these tests share: reading trigger names back from the
// database, clicking check boxes and list check marks where the style draws them, finding list
// items by exact text, and driving the table list's pop-up menu. All helpers are static, so
// lambdas and case tables can call them without the fixture instance. TriggerNames relies on the
// fixture's static connection_.
class ConfiguracaoTest : public apptest::ConfiguracaoWindowTest {
protected:
    // Lists every trigger in the database by name. TRIM is needed because the system table pads
    // names with blanks, so a name such as "ESTADOS_INC" would not match otherwise. Returning a
    // set lets callers test a table name plus a suffix such as "_INC" with count().
    static std::set<std::string> TriggerNames() {
        db::Query q(*connection_);
        q.SetSql("SELECT TRIM(RDB$TRIGGER_NAME) AS NOME FROM RDB$TRIGGERS");
        std::set<std::string> names;
        for (q.Open(); !q.Eof(); q.Next()) names.insert(q.FieldByName("NOME").AsString());
        return names;
    }
    // Computes the indicator's rectangle from the box's own style option and clicks its centre.
    // The click then lands on the square a user would aim at, whatever the label's width or the
    // platform style.
    static void ClickBox(QCheckBox* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }
    // Clicks only when the state differs, so asking for the current state does nothing. The
    // assertion catches a click that did not change the box, for instance on a disabled box, and
    // names the box in the failure.
    static void SetBox(QCheckBox* box, bool ticked) {
        if (box->isChecked() != ticked) ClickBox(box);
        ASSERT_EQ(box->isChecked(), ticked) << box->objectName().toStdString();
    }

    // Looks the item up by exact text and expects exactly one hit. With no hit it returns nullptr.
    // With several it reports the failure but still hands back the first, so the caller carries on
    // past the expectation.
    static QListWidgetItem* Item(QListWidget* list, const std::string& text) {
        const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << text;
        return found.isEmpty() ? nullptr : found.front();
    }
    // A missing item reads as unticked, after Item has already reported it as missing.
    static bool Ticked(QListWidget* list, const std::string& text) {
        QListWidgetItem* item = Item(list, text);
        return item && item->checkState() == Qt::Checked;
    }
    // Clicks the item's check box, as a user toggles it.
    static void ClickCheck(QListWidget* list, QListWidgetItem* item) {
        // Asserted first because every later step dereferences the item.
        ASSERT_NE(item, nullptr);
        // Scrolling first matters: an item outside the viewport has a visual rectangle outside it
        // too, and the click would miss. With over a hundred tables in the list this happens.
        list->scrollToItem(item);
        // Rebuilds the option the list paints a checkable text item with, so the style places the
        // check indicator where it is actually drawn. The text, font, state and alignment all feed
        // that layout.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        option.checkState = item->checkState();
        option.font = list->font();
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // Item views take mouse input on their viewport, and visualItemRect gives viewport
        // coordinates, so the point needs no conversion.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }
    // Right-click on the table list, then the command of its pop-up menu.
    static void PopupCommand(QWidget* w, const char* action) {
        // The list must be on the visible tab for the right-click to reach it.
        ClickTab(w, kTabTabelas);
        auto* tables = W<QListWidget>(w, "ListTables");
        // The point (20, 10) lies near the left of the first row. The right press opens the menu
        // because mouse events pass through the window system.
        QTest::mouseClick(tables->viewport(), Qt::RightButton, {}, QPoint(20, 10));
        auto* menu = W<QMenu>(w, "PopupMenu");
        // Proves the press opened the menu before a command is chosen from it.
        ASSERT_TRUE(menu->isVisible());
        QAction* command = Child<QAction>(*menu, action);
        ASSERT_NE(command, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
        // The menu being hidden after the click shows the command fired and the menu closed. Later
        // tests show that MarcarTodas1 ticks every table and DesmarcarTodas1 unticks them all.
        ASSERT_FALSE(menu->isVisible());
    }
};

}  // namespace

// Checks the window's initial look without saving anything: its title, size, tab order and
// defaults, which fields are hidden or locked, and what typing keeps in each restricted field. No
// message box may appear at any point.
TEST_F(ConfiguracaoTest, OpensWithItsTabsAndControls) {
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    // The trailing space is part of the expected title. The MDI child in the command test shows
    // the same title.
    EXPECT_EQ(w->windowTitle(), "Configuração ");
    EXPECT_EQ(w->size(), QSize(554, 411));

    auto* pages = W<QTabWidget>(w, "PageControl");
    QStringList tabs;
    // Pairs each page's object name with its label, so the list checks order and captions
    // together. TabSheet4 sits before TabSheet3, which is why the tests use the kTab indices
    // rather than the page names.
    for (int i = 0; i < pages->count(); ++i) tabs << pages->widget(i)->objectName() + "=" + pages->tabText(i);
    EXPECT_EQ(tabs, QStringList({"TabSheet1=Configuração", "TabSheet2=Funcionalidades",
                                 "TabSheet4=Tabelas para sincronização", "TabSheet3=Conexão web",
                                 "tsEnvioEmail=Envio de Email"}));
    EXPECT_EQ(pages->currentIndex(), kTabConfiguracao);

    EXPECT_EQ(W<QPushButton>(w, "BtOk")->text(), "&Ok");
    EXPECT_EQ(W<QPushButton>(w, "BtOk")->toolTip(), "Ok");
    EXPECT_EQ(W<QPushButton>(w, "BtCancelar")->text(), "&Cancelar");
    EXPECT_EQ(W<QPushButton>(w, "BtCancelar")->toolTip(), "Cancelar");
    EXPECT_FALSE(W<QPushButton>(w, "btnVisualizarTabelas")->isEnabled());
    // The log option starts ticked and cannot be changed here. OK later writes it to the ini file
    // as "S".
    EXPECT_TRUE(W<QCheckBox>(w, "Log")->isChecked());
    EXPECT_FALSE(W<QCheckBox>(w, "Log")->isEnabled());
    EXPECT_FALSE(W<QLabel>(w, "lblIntegracaoTributaria")->isVisible());
    // Outside web-service mode the ECF machine is not asked for.
    EXPECT_FALSE(W<QComboBox>(w, "cbbNumeroMaquina")->isVisibleTo(w));
    EXPECT_FALSE(W<QLabel>(w, "lbMaquinaECF")->isVisibleTo(w));
    auto* machine = W<QComboBox>(w, "cbbNumeroMaquina");
    // The machine numbers are offered with three digits, 001 to 999, even while the combo is
    // hidden.
    ASSERT_EQ(machine->count(), 999);
    EXPECT_EQ(machine->itemText(0), "001");
    EXPECT_EQ(machine->itemText(998), "999");
    // An empty masked interval shows its blanks as spaces around the fixed colon. Typing "0230"
    // later shows "02:30".
    EXPECT_EQ(W(w, "MskIntervalo")->text(), "  :  ");
    EXPECT_FALSE(W<QLineEdit>(w, "edtEmailSuporte")->isEnabled());
    EXPECT_EQ(W<QLineEdit>(w, "edtSenhaEmail")->echoMode(), QLineEdit::Password);
    // Only the mail password is masked; the proxy password shows as typed.
    EXPECT_EQ(W<QLineEdit>(w, "SenhaProxy")->echoMode(), QLineEdit::Normal);

    // Typing beyond a field's length, or a letter into a number, is refused.
    struct Typed {
        const char* field;
        int tab;
        const char* typed;
        const char* kept;
    };
    // Worked cases: "123" in the branch code keeps "12". "1a2b34" keeps "123", dropping the
    // letters and the fourth digit. "x9-87 6" keeps "987". "05a87123" in the mail port keeps five
    // digits, "05871". The proxy address loses only its trailing letter.
    const Typed typed[] = {
        {"CodFilial", kTabConfiguracao, "123", "12"},       {"edtItens", kTabConfiguracao, "1a2b34", "123"},
        {"edtDias", kTabConfiguracao, "x9-87 6", "987"},    {"edtPortaEmail", kTabEmail, "05a87123", "05871"},
        {"IPProxy", kTabConexaoWeb, "192.168.100.200:8080x", "192.168.100.200:8080"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.field);
        // The field's tab is brought to the front before typing, as a user would have to do.
        ClickTab(w, t.tab);
        Fill(W(w, t.field), t.typed);
        EXPECT_EQ(W(w, t.field)->text(), t.kept);
    }
    // The proxy and WSDL fields are checked by their maximum length rather than by typing into
    // them.
    EXPECT_EQ(W(w, "UsuarioProxy")->maxLength(), 30);
    EXPECT_EQ(W(w, "SenhaProxy")->maxLength(), 30);
    EXPECT_EQ(W(w, "WsdlServ")->maxLength(), 500);
    EXPECT_TRUE(dialogs.Dialogs().empty());
}

// OK checks the interval, and each refused case leaves the window open and PARAWEB without a row.
// Only the last, valid case closes the window and stores the interval.
TEST_F(ConfiguracaoTest, IntervalIsCheckedOnOk) {
    struct Case {
        const char* typed;
        const char* message;  // nullptr: saved
    };
    const Case cases[] = {
        {"", "Falta informação do intervalo de tempo."},
        {"0000", "Minutos do intervalo de tempo deverá ser maior que zero."},
        {"0075", "Minutos do intervalo de tempo deverá ser menor que 60."},
        {"0100", nullptr},
    };
    // QPointer turns null when the window is deleted. This lets the test keep checking the window
    // after OK may have deleted it.
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    // The other required fields are filled once. The window stays open across the refused cases,
    // so those fields keep their values, and the last case shows they are enough to save.
    FillRequired(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops the messages recorded by the previous case, so each case counts only its own.
        dialogs.Clear();
        ClickTab(w, kTabEmail);  // the message brings the field back to view
        ClickTab(w, kTabConfiguracao);
        // Worked cases: "0100" shows as "01:00" and is stored that way in both PARAWEB and
        // IGFMAQUINA. "0000" is refused as not above zero, and "0075" is refused because 75
        // minutes is not below 60.
        Fill(W(w, "MskIntervalo"), c.typed);
        ClickOk(w);
        if (!c.message) {
            EXPECT_TRUE(dialogs.Dialogs().empty());
            EXPECT_TRUE(Closed(w));
            EXPECT_EQ(Scalar("SELECT INTERVALOTMPSINC FROM PARAWEB"), "01:00");
            EXPECT_EQ(Scalar("SELECT INTERVALO FROM IGFMAQUINA"), "01:00");
            // The saved case is the last one, so nothing runs after the window has closed.
            continue;
        }
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        const DialogRequest& d = dialogs.Dialogs().front();
        EXPECT_EQ(d.kind, DialogKind::MessageBox);
        EXPECT_EQ(d.title, "Informação");
        EXPECT_EQ(d.icon, DialogIcon::Information);
        EXPECT_EQ(d.text, c.message);
        EXPECT_EQ(Tab(w), kTabConfiguracao);
        EXPECT_EQ(FocusName(*w), "MskIntervalo");
        EXPECT_FALSE(Closed(w));
        // A refused OK writes nothing: PARAWEB, which the fixture leaves empty, still has no row.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAWEB"), "0");
    }
}

// The branch code is padded to two digits and looked up in the branch list when it is left with
// Enter and again on OK. An unknown code warns and keeps the focus; only a known code is saved.
TEST_F(ConfiguracaoTest, BranchCodeIsPaddedAndMustExist) {
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    FillRequired(w);
    auto* code = W(w, "CodFilial");
    auto* lookup = W<QComboBox>(w, "MostraFilial");

    // Leaving the field with Enter checks it; with Tab it does not.
    struct Exit {
        const char* typed;
        Qt::Key key;
        const char* shown;
        const char* branch;   // the lookup's text
        const char* warning;  // nullptr: none
    };
    // Worked cases: "1" with Return becomes "01" and the lookup shows its branch. "9" with Tab
    // stays "9" and leaves the lookup empty, with no check. "9" with Return is padded to "09" and
    // warns. Keypad Enter behaves like Return for "3".
    const Exit exits[] = {
        {"1", Qt::Key_Return, "01", "Loja Centro - São José", nullptr},
        {"9", Qt::Key_Tab, "9", "", nullptr},
        {"9", Qt::Key_Return, "09", "", "Filial Não Cadastrada !"},
        {"3", Qt::Key_Enter, "03", "Depósito Palhoça", nullptr},
    };
    for (const Exit& e : exits) {
        // The key's numeric value is part of the case name, so the two "9" cases stay apart.
        SCOPED_TRACE(std::string(e.typed) + " " + std::to_string(e.key));
        dialogs.Clear();
        Fill(code, e.typed);
        QTest::keyClick(code, e.key);
        EXPECT_EQ(code->text(), e.shown);
        EXPECT_EQ(lookup->currentText(), e.branch);
        // Dialogs(kind) gives the texts of the recorded dialogs of that kind, so comparing with an
        // empty vector demands that there were none.
        EXPECT_EQ(Dialogs(DialogKind::Warning), e.warning ? std::vector<std::string>{e.warning} : std::vector<std::string>{});
        if (e.warning) {
            // A warned code keeps the focus, so the user corrects it at once.
            EXPECT_EQ(FocusName(*w), "CodFilial");
        }
    }

    // Choosing another branch in the lookup puts its code in the field.
    Fill(code, "03");
    // Tab performs no check here, but it moves the focus into the lookup.
    QTest::keyClick(code, Qt::Key_Tab);
    ASSERT_EQ(FocusName(*w), "MostraFilial");
    // Up selects the lookup's previous entry. Leaving the lookup writes that entry's code, here
    // "02", into the field.
    QTest::keyClick(lookup, Qt::Key_Up);
    QTest::keyClick(lookup, Qt::Key_Tab);
    EXPECT_EQ(code->text(), "02");

    // OK refuses an unknown branch and saves a known one in its two-digit form.
    dialogs.Clear();
    Fill(code, "9");
    ClickOk(w);
    // OK pads the code before checking it, so the field shows "09" even though the code is
    // refused.
    EXPECT_EQ(code->text(), "09");
    EXPECT_EQ(Dialogs(DialogKind::Warning), std::vector<std::string>{"Filial Não Cadastrada !"});
    EXPECT_EQ(FocusName(*w), "CodFilial");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAWEB"), "0");

    dialogs.Clear();
    Fill(code, "1");
    ClickOk(w);
    EXPECT_TRUE(dialogs.Dialogs().empty());
    EXPECT_TRUE(Closed(w));
    // The code is stored in its padded form, and IGFMAQUINA.MAQUINA takes the same value.
    EXPECT_EQ(Scalar("SELECT CODEMPRESALOCAL FROM PARAWEB"), "01");
    EXPECT_EQ(Scalar("SELECT MAQUINA FROM IGFMAQUINA"), "01");
}

// Mail settings become required only once something uses them. A client error address needs a
// sender, a host and a port; authentication needs a user and a password. The cases share one
// window and run in order, each overwriting all four fields and the box, and the last case saves
// and closes.
TEST_F(ConfiguracaoTest, MailSettingsAreRequiredOnlyWhenTheyAreUsed) {
    struct Case {
        const char* name;
        const char* clientes;
        const char* remetente;
        const char* smtp;
        const char* porta;
        bool autenticado;
        const char* usuario;
        const char* senha;
        const char* message;  // nullptr: saved
        const char* focus;
    };
    const Case cases[] = {
        {"client address without sender", "cliente@loja.com.br", "", "smtp.loja.com.br", "587", false, "", "",
         "Email do remetente não informado.", "edtRemetente"},
        {"second client address invalid", "cliente@loja.com.br; outro@x.co", "envio@loja.com.br", "smtp.loja.com.br",
         "587", false, "", "", "O email de cliente: \"outro@x.co\" informado é inválido.", "edtDestinatario"},
        {"client address without host", "cliente@loja.com.br", "envio@loja.com.br", "", "587", false, "", "",
         "Endereço do SMTP não pode ficar em branco.", "edtSMTP"},
        {"client address without port", "cliente@loja.com.br", "envio@loja.com.br", "smtp.loja.com.br", "", false, "",
         "", "Porta para envio de e-mail não pode ficar em branco.", "edtPortaEmail"},
        {"authenticated without user", "", "", "", "", true, "", "segredo",
         "Usuário para envio de e-mail não pode ficar em branco.", "edtUsuarioEmail"},
        {"authenticated without password", "", "", "", "", true, "envio", "",
         "Senha para envio de e-mail não pode ficar em branco.", "edtSenhaEmail"},
        {"no client address: host, sender and port not needed", "", "", "", "", false, "", "", nullptr, nullptr},
    };
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    FillRequired(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        ClickTab(w, kTabEmail);
        Fill(W(w, "edtDestinatario"), c.clientes);
        Fill(W(w, "edtRemetente"), c.remetente);
        Fill(W(w, "edtSMTP"), c.smtp);
        Fill(W(w, "edtPortaEmail"), c.porta);
        // The user and password are typed only while the box is ticked. Unticking the box empties
        // and disables them, as a later test shows.
        SetBox(W<QCheckBox>(w, "chkAutenticado"), c.autenticado);
        if (c.autenticado) {
            Fill(W(w, "edtUsuarioEmail"), c.usuario);
            Fill(W(w, "edtSenhaEmail"), c.senha);
        }
        // OK is pressed from the first tab, so Tab(w) being kTabEmail afterwards shows that the
        // refusal brought the mail tab forward.
        ClickTab(w, kTabConfiguracao);
        ClickOk(w);
        if (!c.message) {
            EXPECT_TRUE(dialogs.Dialogs().empty());
            EXPECT_TRUE(Closed(w));
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAWEB"), "1");
            // break rather than continue, because the window is gone after a save.
            break;
        }
        EXPECT_EQ(Dialogs(DialogKind::Warning), std::vector<std::string>{c.message});
        EXPECT_EQ(Tab(w), kTabEmail);
        // Focus lands on the field named by the refused rule, for example edtSMTP for an empty
        // host.
        EXPECT_EQ(FocusName(*w), c.focus);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAWEB"), "0");
    }
}

// Each mail field runs its own check when left with Enter or Return, while Tab leaves it
// unchecked. A warned field keeps the focus and a valid one passes it on. The cases share one
// window and its values.
TEST_F(ConfiguracaoTest, MailFieldsAreCheckedWhenLeftWithEnter) {
    struct Case {
        const char* field;
        const char* typed;
        Qt::Key key;
        const char* warning;  // nullptr: none
    };
    const Case cases[] = {
        {"edtDestinatario", "cliente@loja", Qt::Key_Tab, nullptr},
        {"edtDestinatario", "cliente@loja", Qt::Key_Return, "O email de cliente: \"cliente@loja\" informado é inválido."},
        {"edtDestinatario", "cliente@loja.com.br", Qt::Key_Return, nullptr},
        {"edtRemetente", "envio", Qt::Key_Return, "Email do remetente informado é inválido."},
        {"edtSMTP", "", Qt::Key_Return, "Endereço do SMTP não pode ficar em branco."},
        {"edtPortaEmail", "", Qt::Key_Return, "Porta para envio de e-mail não pode ficar em branco."},
        {"edtUsuarioEmail", "", Qt::Key_Return, "Usuário para envio de e-mail não pode ficar em branco."},
        {"edtSenhaEmail", "", Qt::Key_Return, "Senha para envio de e-mail não pode ficar em branco."},
    };
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    ClickTab(w, kTabEmail);
    // Authentication is ticked first, so the user and password fields are enabled for their cases.
    SetBox(W<QCheckBox>(w, "chkAutenticado"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        dialogs.Clear();
        Fill(W(w, c.field), c.typed);
        QTest::keyClick(W(w, c.field), c.key);
        EXPECT_EQ(Dialogs(DialogKind::Warning), c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        if (c.warning) {
            // A refused field keeps the focus. Without a warning the key moves the focus on, even
            // for the invalid address left with Tab.
            EXPECT_EQ(FocusName(*w), c.field);
        } else {
            EXPECT_NE(FocusName(*w), c.field);
        }
    }

    // The support address: only while its box is ticked, which also enables it.
    dialogs.Clear();
    // The support address, together with its label, is enabled only while its box is ticked;
    // unticking the box disables it again.
    auto* suporte = W(w, "edtEmailSuporte");
    EXPECT_FALSE(suporte->isEnabled());
    ClickBox(W<QCheckBox>(w, "chkEnviarEmailSuporte"));
    EXPECT_TRUE(suporte->isEnabled());
    EXPECT_TRUE(W<QLabel>(w, "lblEmailSuporte")->isEnabled());
    Fill(suporte, "suporte");
    // Enter on "suporte" warns, as it does for the sender's address.
    QTest::keyClick(suporte, Qt::Key_Return);
    EXPECT_EQ(Dialogs(DialogKind::Warning), std::vector<std::string>{"Email do suporte informado é inválido."});
    ClickBox(W<QCheckBox>(w, "chkEnviarEmailSuporte"));
    EXPECT_FALSE(suporte->isEnabled());
}

// Each case opens a fresh window and saves it, and the port column holds a number. "0587" is
// stored as 587, dropping the leading zero, and an empty field is stored as 0.
TEST_F(ConfiguracaoTest, PortIsStoredAsANumber) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"0587", "587"}, Case{"", "0"}}) {
        SCOPED_TRACE(c.typed);
        QPointer<TfConfiguracao> w = Open();
        ASSERT_NE(w, nullptr);
        FillRequired(w);
        ClickTab(w, kTabEmail);
        Fill(W(w, "edtPortaEmail"), c.typed);
        ClickOk(w);
        EXPECT_TRUE(Closed(w));
        EXPECT_EQ(Scalar("SELECT PORTAEMAIL FROM PARAWEB"), c.stored);
    }
}

// A stored user and enciphered password tick the authentication box on opening and fill both
// fields, the password deciphered. Unticking the box empties and disables both fields, and OK
// stores them empty. The existing PARAWEB and PARAOFFLINE rows supply the interval, branch and
// WSDL, so FillRequired is not needed.
TEST_F(ConfiguracaoTest, UntickingAutenticadoEmptiesUserAndPassword) {
    Exec("INSERT INTO PARAWEB (INTERVALOTMPSINC, CODEMPRESALOCAL, USUARIOEMAIL, SENHAEMAIL) VALUES ('01:00', '01', "
         "'envio@loja.com.br', '" + EncipherText("segredo", 7) + "')");
    // A WSDL row is present so that OK is not refused for a missing WSDL.
    Exec("INSERT INTO PARAOFFLINE (WSDLSERV) VALUES ('http://central/wsdl/IServidorOffLine')");
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    ClickTab(w, kTabEmail);
    auto* box = W<QCheckBox>(w, "chkAutenticado");
    auto* user = W(w, "edtUsuarioEmail");
    auto* password = W(w, "edtSenhaEmail");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(user->text(), "envio@loja.com.br");
    EXPECT_EQ(password->text(), "segredo");

    ClickBox(box);
    EXPECT_EQ(user->text(), "");
    EXPECT_EQ(password->text(), "");
    EXPECT_FALSE(user->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    ClickOk(w);
    EXPECT_TRUE(dialogs.Dialogs().empty());
    EXPECT_TRUE(Closed(w));
    EXPECT_EQ(Scalar("SELECT USUARIOEMAIL FROM PARAWEB"), "");
    // The password is compared after deciphering, as the column holds enciphered text.
    EXPECT_EQ(DecipherText(Scalar("SELECT SENHAEMAIL FROM PARAWEB")), "");

    // Reopened without a user, the box starts unticked and the fields closed.
    TfConfiguracao* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(W<QCheckBox>(again, "chkAutenticado")->isChecked());
    EXPECT_FALSE(W(again, "edtUsuarioEmail")->isEnabled());
}

// The default WSDL is proposed only when the user opens the web-connection tab while the WSDL is
// empty. If the tab is never visited, OK refuses, and the tab brought forward by that refusal
// stays empty. Each case rebuilds PARAOFFLINE, then opens and fills a new window.
TEST_F(ConfiguracaoTest, WsdlIsProposedWhenTheUserOpensConexaoWeb) {
    // Copied into a std::string so the cases' saved member can hold it alongside string literals.
    const std::string kDefault = ConfiguracaoRules::kDefaultWsdl;
    struct Case {
        const char* name;
        const char* stored;  // PARAOFFLINE.WSDLSERV; nullptr: no row
        bool visitTab;
        const char* refused;  // nullptr: saved
        std::string saved;
    };
    const Case cases[] = {
        {"no row, tab never opened", nullptr, false, "WSDL deverá ser preenchido.", ""},
        {"empty, tab never opened", "", false, "WSDL deverá ser preenchido.", ""},
        {"empty, tab opened", "", true, nullptr, kDefault},
        {"no row, tab opened", nullptr, true, nullptr, kDefault},
        {"filled, tab opened", "http://outro/wsdl/IServidorOffLine", true, nullptr, "http://outro/wsdl/IServidorOffLine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        // Each case starts from no row, then adds one if the case has a stored value. "" gives a
        // row with an empty WSDL.
        Exec("DELETE FROM PARAOFFLINE");
        if (c.stored) Exec(std::string("INSERT INTO PARAOFFLINE (WSDLSERV) VALUES ('") + c.stored + "')");
        QPointer<TfConfiguracao> w = Open();
        ASSERT_NE(w, nullptr);
        // Only the interval and branch are filled by hand, so the WSDL field is left as opening
        // the window set it.
        Fill(W(w, "MskIntervalo"), "0030");
        Fill(W(w, "CodFilial"), "02");
        if (c.visitTab) {
            ClickTab(w, kTabConexaoWeb);
            // Visiting the tab is what proposes the default: an empty or missing value shows
            // kDefault, and a stored value stays as it is.
            EXPECT_EQ(W(w, "WsdlServ")->text().toStdString(), c.saved);
            ClickTab(w, kTabConfiguracao);
        }
        ClickOk(w);
        if (c.refused) {
            ASSERT_EQ(dialogs.Dialogs().size(), 1u);
            EXPECT_EQ(dialogs.Dialogs().front().kind, DialogKind::MessageBox);
            EXPECT_EQ(dialogs.Dialogs().front().title, "Informação");
            EXPECT_EQ(dialogs.Dialogs().front().text, c.refused);
            // Brought to the front by the refusal, the tab proposes nothing.
            EXPECT_EQ(Tab(w), kTabConexaoWeb);
            EXPECT_EQ(FocusName(*w), "WsdlServ");
            EXPECT_EQ(W(w, "WsdlServ")->text(), "");
            EXPECT_FALSE(Closed(w));
            // The refused window is still open. Deleting it here keeps each case to a single
            // window, and the QPointer then reads null.
            delete w.data();
            continue;
        }
        EXPECT_TRUE(dialogs.Dialogs().empty());
        EXPECT_TRUE(Closed(w));
        EXPECT_EQ(Scalar("SELECT WSDLSERV FROM PARAOFFLINE"), c.saved);
    }
}

// Empty service or port names in PARAOFFLINE are replaced by defaults on save, each independently
// of the other; names already set are kept. Each case rewrites the single row with a WSDL so that
// OK is not refused.
TEST_F(ConfiguracaoTest, ServiceAndPortNamesAreKeptOrDefaulted) {
    struct Case {
        const char* servico;
        const char* porta;
        const char* savedServico;
        const char* savedPorta;
    };
    const Case cases[] = {
        {"", "", "IServidorOffLineservice", "IServidorOffLinePort"},
        {"MeuServico", "", "MeuServico", "IServidorOffLinePort"},
        {"MeuServico", "MinhaPorta", "MeuServico", "MinhaPorta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.servico) + "/" + c.porta);
        Exec("DELETE FROM PARAOFFLINE");
        Exec(std::string("INSERT INTO PARAOFFLINE (WSDLSERV, SERVICOSERV, PORTASERV) VALUES "
                         "('http://central/wsdl/IServidorOffLine', '") + c.servico + "', '" + c.porta + "')");
        QPointer<TfConfiguracao> w = Open();
        ASSERT_NE(w, nullptr);
        FillRequired(w);
        ClickOk(w);
        EXPECT_TRUE(Closed(w));
        EXPECT_EQ(Scalar("SELECT SERVICOSERV FROM PARAOFFLINE"), c.savedServico);
        EXPECT_EQ(Scalar("SELECT PORTASERV FROM PARAOFFLINE"), c.savedPorta);
    }
}

// Types every text field, including quotes and accents, ticks four boxes and saves. It then checks
// that each column holds exactly what was shown and that a new window shows it again.
TEST_F(ConfiguracaoTest, SavedValuesReadBackExactly) {
    struct Text {
        const char* field;
        int tab;
        QString typed;
        std::string column;  // "TABLE.COLUMN"; empty: not stored as typed
    };
    // Apostrophes and accents in user names, passwords and the WSDL check that quoting and
    // encoding survive the round trip. The branch "03" later selects the depot in the lookup.
    const Text texts[] = {
        {"MskIntervalo", kTabConfiguracao, "0230", "PARAWEB.INTERVALOTMPSINC"},
        {"CodFilial", kTabConfiguracao, "03", "PARAWEB.CODEMPRESALOCAL"},
        {"edtItens", kTabConfiguracao, "150", "PARAWEB.NROREGSINC"},
        {"edtDias", kTabConfiguracao, "30", "PARAWEB.NRODIASPERMANINF"},
        {"IPProxy", kTabConexaoWeb, "10.0.0.1", "PARAOFFLINE.IPPROXY"},
        {"UsuarioProxy", kTabConexaoWeb, "proxy d'Ávila", "PARAOFFLINE.USUARIOPROXY"},
        {"SenhaProxy", kTabConexaoWeb, "pç'x\"y", "PARAOFFLINE.SENHAPROXY"},
        {"WsdlServ", kTabConexaoWeb, "http://serviço/d'oeste/wsdl/IServidorOffLine", "PARAOFFLINE.WSDLSERV"},
        {"edtDestinatario", kTabEmail, "a@loja.com.br; b.c@loja.com.br", "PARAWEB.EMAILERROCLIENTE"},
        {"edtRemetente", kTabEmail, "envio@loja.com.br", "PARAWEB.REMETENTE"},
        {"edtSMTP", kTabEmail, "smtp.loja.com.br", "PARAWEB.HOSTEMAIL"},
        {"edtPortaEmail", kTabEmail, "465", "PARAWEB.PORTAEMAIL"},
        {"edtUsuarioEmail", kTabEmail, "joão d'Ávila", "PARAWEB.USUARIOEMAIL"},
        {"edtSenhaEmail", kTabEmail, "señha'ç", ""},
        {"edtEmailSuporte", kTabEmail, "suporte.loja@zel.com.br", "PARAWEB.EMAILERRO"},
    };
    // Only the interval is displayed differently from what was typed: the mask shows "0230" as
    // "02:30", and that form is stored too.
    auto shown = [](const Text& t) { return t.typed == "0230" ? QStringLiteral("02:30") : t.typed; };
    const char* boxes[] = {"ckIntegEstFilialLocal", "chkCriptoSSL", "chkAutenticado", "chkEnviarEmailSuporte"};
    // Runs parallel to boxes: the tab each box lives on.
    const int boxTabs[] = {kTabConfiguracao, kTabEmail, kTabEmail, kTabEmail};

    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        ClickTab(w, boxTabs[i]);
        SetBox(W<QCheckBox>(w, boxes[i]), true);
    }
    for (const Text& t : texts) {
        ClickTab(w, t.tab);
        Fill(W(w, t.field), t.typed);
        // An assertion here, because a field that refused part of the text would make every later
        // comparison meaningless.
        ASSERT_EQ(W(w, t.field)->text(), shown(t)) << t.field;
    }
    ClickOk(w);
    EXPECT_TRUE(dialogs.Dialogs().empty());
    ASSERT_TRUE(Closed(w));

    for (const Text& t : texts) {
        if (t.column.empty()) continue;
        // Splits "TABLE.COLUMN" at the dot into the query's table and column.
        const auto dot = t.column.find('.');
        const std::string stored =
            Scalar("SELECT " + t.column.substr(dot + 1) + " FROM " + t.column.substr(0, dot));
        EXPECT_EQ(stored, shown(t).toStdString()) << t.column;
    }
    // The mail password is kept enciphered: the column differs from the typed text and deciphers
    // back to it.
    const std::string cipher = Scalar("SELECT SENHAEMAIL FROM PARAWEB");
    EXPECT_NE(cipher, "señha'ç");
    EXPECT_EQ(DecipherText(cipher), "señha'ç");
    EXPECT_EQ(Scalar("SELECT USASSL FROM PARAWEB"), "1");
    EXPECT_EQ(Scalar("SELECT ENVIAEMAILSUPORTE FROM PARAWEB"), "1");
    // These values are not typed by the test: the mode is stored as "CLIENTE", and the filial
    // stock integration box as "S".
    EXPECT_EQ(Scalar("SELECT CLIENTESERVIDOR FROM PARAWEB"), "CLIENTE");
    EXPECT_EQ(Scalar("SELECT INTEGESTOQUEFILIALLOCAL FROM PARAOFFLINE"), "S");
    // There is one IGFMAQUINA row, holding the branch, the interval and "0000" as the ECF machine,
    // which is the value stored outside web-service mode.
    EXPECT_EQ(Scalar("SELECT MAQUINA || '|' || INTERVALO || '|' || MAQUINAECF FROM IGFMAQUINA"), "03|02:30|0000");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IGFMAQUINA"), "1");
    EXPECT_EQ(Scalar("SELECT DISTINCT CODCLIENTEEMP FROM PARACAD"), "S");
    // The disabled Log box, ticked from the start, is written to the ini file rather than to the
    // database.
    EXPECT_EQ(platform::IniFile(CaminhoIni::FilePath()).ReadString("LOG", "Ativo"), "S");

    // A new window shows exactly what was typed.
    TfConfiguracao* again = Open();
    ASSERT_NE(again, nullptr);
    for (const Text& t : texts)
        EXPECT_EQ(W(again, t.field)->text(), shown(t)) << t.field;
    for (const char* box : boxes) EXPECT_TRUE(W<QCheckBox>(again, box)->isChecked()) << box;
    // Branch code 03 makes the lookup show its name.
    EXPECT_EQ(W<QComboBox>(again, "MostraFilial")->currentText(), "Depósito Palhoça");
}

// Only feature 1 starts integrated. Unticking the first feature unticks its tables, while ticking
// it back is refused. The fifth feature, id 10, can be ticked and ticks its tables. OK stores the
// feature flags and creates capture triggers for that feature's tables only.
TEST_F(ConfiguracaoTest, OnlyTheFifthFeatureCanBeTickedAndItTicksItsTables) {
    // The flags are set directly, so the window opens with only the first feature ticked.
    Exec("UPDATE FUNCIONALIDADEOFFLINE SET INTEGRA = CASE WHEN IDENTIFICADOR = 1 THEN 'S' ELSE 'N' END");
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    // Every table is ticked first, so unticking the feature visibly unticks its tables.
    PopupCommand(w, "MarcarTodas1");
    ClickTab(w, kTabFuncionalidades);
    // The view button is enabled on the feature tab; it started disabled on the first tab.
    EXPECT_TRUE(W<QPushButton>(w, "btnVisualizarTabelas")->isEnabled());
    auto* features = W<QListWidget>(w, "ListFunc");
    auto* tables = W<QListWidget>(w, "ListTables");
    ASSERT_GT(features->count(), 4);
    ASSERT_EQ(features->item(0)->text(), "CADASTRO");
    ASSERT_EQ(features->item(4)->text(), "CUPOM FISCAL/NFCE/SAT/MFE");

    // Keeps only those of a feature's database tables that the list offers, so the expectations
    // ignore tables the list does not show.
    auto listed = [&](int feature) {
        std::vector<std::string> out;
        for (const auto& name : TableSelection::FeatureTables(*connection_, feature))
            if (!tables->findItems(QString::fromStdString(name), Qt::MatchExactly).isEmpty()) out.push_back(name);
        return out;
    };
    // Ids 1 and 10 are the first and fifth features; the saved flags later read "10".
    const auto cadastro = listed(1), cupom = listed(10);
    ASSERT_FALSE(cadastro.empty());
    ASSERT_FALSE(cupom.empty());

    // Unticking the first feature unticks its tables; ticking it again is undone.
    ClickCheck(features, features->item(0));
    EXPECT_EQ(features->item(0)->checkState(), Qt::Unchecked);
    for (const auto& t : cadastro) EXPECT_FALSE(Ticked(tables, t)) << t;
    // With every table unticked, the following click shows the feature itself refusing to tick,
    // not a change in its tables.
    PopupCommand(w, "DesmarcarTodas1");
    ClickTab(w, kTabFuncionalidades);
    ClickCheck(features, features->item(0));
    EXPECT_EQ(features->item(0)->checkState(), Qt::Unchecked);
    for (const auto& t : cadastro) EXPECT_FALSE(Ticked(tables, t)) << t;

    // The fifth feature ticks every table of it in the list.
    ClickCheck(features, features->item(4));
    EXPECT_EQ(features->item(4)->checkState(), Qt::Checked);
    int ticked = 0;
    // Counting every ticked row proves that the fifth feature, starting from none ticked, ticked
    // only its own tables.
    for (int i = 0; i < tables->count(); ++i)
        if (tables->item(i)->checkState() == Qt::Checked) ++ticked;
    EXPECT_EQ(ticked, static_cast<int>(cupom.size()));
    for (const auto& t : cupom) EXPECT_TRUE(Ticked(tables, t)) << t;

    // Its tables, seen from the feature tab, cannot be changed there.
    Click(W<QPushButton>(w, "btnVisualizarTabelas"));
    auto* view = W<QListWidget>(w, "ListaFuncTabela");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(W<QLabel>(w, "lblFuncionalidade")->text(), "Funcionalidade: CUPOM FISCAL/NFCE/SAT/MFE");
    // Showing the feature's tables shrinks the feature list to 65 pixels; another tab puts it back
    // to 313.
    EXPECT_EQ(features->height(), 65);
    // The read-only view lists all of the feature's tables, not only those the main list offers.
    EXPECT_EQ(view->count(), static_cast<int>(TableSelection::FeatureTables(*connection_, 10).size()));
    for (const auto& t : cupom) EXPECT_TRUE(Ticked(view, t)) << t;
    dialogs.Clear();
    // A click on a check in the view only shows a hint; the table stays ticked in both lists.
    ClickCheck(view, Item(view, cupom.front()));
    EXPECT_EQ(Dialogs(DialogKind::Information),
              std::vector<std::string>{"Para marcar utilize a aba tabelas para sincronização."});
    EXPECT_TRUE(Ticked(view, cupom.front()));
    EXPECT_TRUE(Ticked(tables, cupom.front()));

    // Another tab puts the feature tab back as it was.
    ClickTab(w, kTabTabelas);
    EXPECT_FALSE(W<QPushButton>(w, "btnVisualizarTabelas")->isEnabled());
    EXPECT_FALSE(view->isVisibleTo(w));
    EXPECT_FALSE(W<QLabel>(w, "lblFuncionalidade")->isVisibleTo(w));
    EXPECT_EQ(features->height(), 313);

    // OK stores the feature flags with the tables.
    QPointer<TfConfiguracao> guard = w;
    FillRequired(w);
    ClickOk(w);
    EXPECT_TRUE(Closed(guard));
    // LIST gives the comma-separated ids. Only "10" remains integrated, since the first feature
    // was unticked.
    EXPECT_EQ(Scalar("SELECT LIST(IDENTIFICADOR) FROM FUNCIONALIDADEOFFLINE WHERE INTEGRA = 'S'"), "10");
    const auto triggers = TriggerNames();
    // Each of the fifth feature's tables now has its insert trigger.
    for (const auto& t : cupom) EXPECT_TRUE(triggers.count(t + "_INC")) << t;
    // Tables of the first feature that are not also the fifth's have no insert trigger.
    for (const auto& t : cadastro) {
        if (std::find(cupom.begin(), cupom.end(), t) == cupom.end()) {
            EXPECT_FALSE(triggers.count(t + "_INC")) << t;
        }
    }
}

// Receivable and payable documents travel in pairs: clicking either table of a pair ticks or
// unticks both, and a click elsewhere leaves the pairs alone. The cases run in order on one
// window, starting from every table unticked.
TEST_F(ConfiguracaoTest, ReceivableAndPayablePairsMoveTogether) {
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    PopupCommand(w, "DesmarcarTodas1");
    auto* tables = W<QListWidget>(w, "ListTables");
    struct Case {
        const char* clicked;
        std::map<std::string, bool> after;
    };
    // Worked run: DOCUREC ticks itself and MOVIREC. MOVIPAG ticks its pair too. A second click on
    // MOVIPAG unticks DOCUPAG with it. MOVIREC unticks the receivable pair. CLIENTE ticks alone.
    const Case cases[] = {
        {"DOCUREC", {{"DOCUREC", true}, {"MOVIREC", true}, {"DOCUPAG", false}, {"MOVIPAG", false}}},
        {"MOVIPAG", {{"DOCUREC", true}, {"MOVIREC", true}, {"DOCUPAG", true}, {"MOVIPAG", true}}},
        {"MOVIPAG", {{"DOCUREC", true}, {"MOVIREC", true}, {"DOCUPAG", false}, {"MOVIPAG", false}}},
        {"MOVIREC", {{"DOCUREC", false}, {"MOVIREC", false}, {"DOCUPAG", false}, {"MOVIPAG", false}}},
        {"CLIENTE", {{"DOCUREC", false}, {"MOVIREC", false}, {"DOCUPAG", false}, {"CLIENTE", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        ClickCheck(tables, Item(tables, c.clicked));
        for (const auto& [name, ticked] : c.after) EXPECT_EQ(Ticked(tables, name), ticked) << name;
    }
}

// Runs once for tick-all and once for untick-all. OK must create or drop the three capture
// triggers of every offered table, show progress naming the tables, and hide the progress
// afterwards. It must also leave existing log rows alone, and a change to ESTADOS must reach the
// log only while ESTADOS is captured.
TEST_F(ConfiguracaoTest, AllTablesAreCapturedOrReleasedOnOkAndTheLogKeepsItsRows) {
    // These tables are never in the list and never get triggers.
    const std::set<std::string> neverCaptured = {"MVINTEG", "TABINTE", "INTEGECF"};
    struct Case {
        const char* command;
        bool captured;
    };
    for (const Case& c : {Case{"MarcarTodas1", true}, Case{"DesmarcarTodas1", false}}) {
        SCOPED_TRACE(c.command);
        QPointer<TfConfiguracao> w = Open();
        ASSERT_NE(w, nullptr);
        PopupCommand(w, c.command);
        auto* list = W<QListWidget>(w, "ListTables");
        std::vector<std::string> offered;
        for (int i = 0; i < list->count(); ++i) {
            offered.push_back(list->item(i)->text().toStdString());
            ASSERT_EQ(list->item(i)->checkState() == Qt::Checked, c.captured) << offered.back();
        }
        // A lower bound: the database offers over a hundred tables.
        ASSERT_GT(offered.size(), 100u);
        for (const auto& t : neverCaptured)  // the replication's own tables are not offered
            EXPECT_EQ(std::find(offered.begin(), offered.end(), t), offered.end()) << t;
        // The rows already logged; the save itself may log more while capture is still on.
        const std::string logRows = Scalar("SELECT COUNT(*) FROM MVINTEGGERAL");
        // The highest ORDEM already logged, or 0 for an empty log through COALESCE. Later, the
        // rows up to it must still number logRows.
        const std::string lastRow = Scalar("SELECT COALESCE(MAX(ORDEM), 0) FROM MVINTEGGERAL");
        FillRequired(w);
        // What the screen shows while the selection is applied: the timer runs only when the
        // window lets events through, as it must to paint.
        std::set<QString> shown;
        // A zero-interval timer fires each time the event loop runs during OK and samples the
        // progress label; the set keeps the distinct texts.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto& progress = TFrmProgressoControleAcesso::Instance();
            if (progress.isVisible()) shown.insert(progress.LbMensagem()->text());
        });
        watch.start(0);
        ClickOk(w);
        watch.stop();
        ASSERT_TRUE(Closed(w));
        EXPECT_FALSE(TFrmProgressoControleAcesso::Instance().isVisible());
        std::size_t naming = 0;
        // Counts texts that begin with the heading line and end with " de N)", N being how many
        // tables were offered. More than two distinct texts show the label moving from table to
        // table.
        for (const QString& text : shown)
            if (text.startsWith(QStringLiteral("Aplicando a seleção de tabelas\n")) &&
                text.endsWith(QStringLiteral(" de %1)").arg(offered.size())))
                ++naming;
        EXPECT_GT(naming, 2u) << shown.size();

        const auto triggers = TriggerNames();
        for (const auto& t : offered) {
            const bool expected = c.captured && !neverCaptured.count(t);
            // Every offered table must have all three triggers when captured, and none when
            // released.
            for (const char* suffix : {"_INC", "_ALT", "_EXC"})
                EXPECT_EQ(triggers.count(t + suffix) > 0, expected) << t << suffix;
        }
        // Rows logged before the save, those with ORDEM up to lastRow, must all remain.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MVINTEGGERAL WHERE ORDEM <= " + lastRow), logRows);

        // A change of a listed table reaches the log exactly while it is captured.
        const std::string before = Scalar("SELECT COUNT(*) FROM MVINTEGGERAL");
        // ESTADOS is among the offered tables. The update adds exactly one log row when the table
        // is captured and none when it is released.
        Exec("UPDATE ESTADOS SET NOMEESTADO = NOMEESTADO || 'x' WHERE ESTADO = 'PR'");
        EXPECT_EQ(std::stoll(Scalar("SELECT COUNT(*) FROM MVINTEGGERAL")) - std::stoll(before), c.captured ? 1 : 0);
    }
}

// A table shows ticked when it has any one of its _INC, _ALT or _EXC triggers, and unticked when
// it has none. The setup first drops all three for each table, then creates at most one.
TEST_F(ConfiguracaoTest, ATableWithAnyOfItsTriggersShowsTicked) {
    struct Case {
        const char* table;
        const char* trigger;  // nullptr: none
        bool ticked;
    };
    const Case cases[] = {
        {"CIDADES", "CIDADES_INC", true},
        {"ESTADOS", "ESTADOS_EXC", true},
        {"AGENCIA", "AGENCIA_ALT", true},
        {"CLIENTE", nullptr, false},
    };
    for (const Case& c : cases) {
        for (const char* suffix : {"_INC", "_ALT", "_EXC"}) {
            const std::string name = std::string(c.table) + suffix;
            // TriggerNames is read again for each name, because earlier drops change the result.
            if (TriggerNames().count(name)) Exec("DROP TRIGGER " + name);
        }
        if (c.trigger)
            Exec(std::string("CREATE TRIGGER ") + c.trigger + " FOR " + c.table + " AFTER UPDATE AS BEGIN END");
    }
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    auto* tables = W<QListWidget>(w, "ListTables");
    for (const Case& c : cases) EXPECT_EQ(Ticked(tables, c.table), c.ticked) << c.table;
}

// Both windows are edited before either saves. Each OK stores its own screen, and the second
// overwrites the first's single row.
TEST_F(ConfiguracaoTest, TwoWindowsEachSaveWhatTheyShow) {
    QPointer<TfConfiguracao> first = Open();
    QPointer<TfConfiguracao> second = Open();
    ASSERT_TRUE(first && second);
    struct Entry {
        TfConfiguracao* window;
        const char* interval;
        const char* branch;
        const char* proxy;
    };
    // The QPointers convert to raw pointers here, while both windows still exist.
    const Entry entries[] = {{first, "0110", "01", "proxy-um"}, {second, "0220", "02", "proxy-dois"}};
    for (const Entry& e : entries) {
        // The window is activated first, so typing and clicks reach it.
        apptest::ShowActive(*e.window);
        FillRequired(e.window);
        Fill(W(e.window, "MskIntervalo"), e.interval);
        Fill(W(e.window, "CodFilial"), e.branch);
        ClickTab(e.window, kTabConexaoWeb);
        Fill(W(e.window, "IPProxy"), e.proxy);
    }
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.proxy);
        QPointer<TfConfiguracao> w = e.window;
        apptest::ShowActive(*w);
        ClickOk(w);
        EXPECT_TRUE(Closed(w));
        // Worked example: "0110" gets a colon after two digits, giving "01:10", the form that is
        // stored.
        const std::string interval = std::string(e.interval).insert(2, ":");
        EXPECT_EQ(Scalar("SELECT INTERVALOTMPSINC || '|' || CODEMPRESALOCAL FROM PARAWEB"),
                  interval + "|" + e.branch);
        EXPECT_EQ(Scalar("SELECT IPPROXY FROM PARAOFFLINE"), e.proxy);
    }
    EXPECT_TRUE(dialogs.Dialogs().empty());
}

// Esc and Cancelar close the window without writing: the stored row keeps "01:00|01" and
// PARAOFFLINE stays empty.
TEST_F(ConfiguracaoTest, EscAndCancelarCloseWithoutSaving) {
    Exec("INSERT INTO PARAWEB (INTERVALOTMPSINC, CODEMPRESALOCAL) VALUES ('01:00', '01')");
    struct Case {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"Esc", [](QWidget* w) { QTest::keyClick(W(w, "CodFilial"), Qt::Key_Escape); }},
        {"Cancelar", [](QWidget* w) { Click(W<QPushButton>(w, "BtCancelar")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TfConfiguracao> w = Open();
        ASSERT_NE(w, nullptr);
        FillRequired(w);
        Fill(W(w, "MskIntervalo"), "0345");
        Fill(W(w, "CodFilial"), "03");
        c.close(w);
        EXPECT_TRUE(Closed(w));
        EXPECT_EQ(Scalar("SELECT INTERVALOTMPSINC || '|' || CODEMPRESALOCAL FROM PARAWEB"), "01:00|01");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAOFFLINE"), "0");
    }
    EXPECT_TRUE(dialogs.Dialogs().empty());
}

// Web-service mode shows the ECF machine choice, with the stored 7 displayed as "007". It warns
// about duplicate numbers on entering the choice and checks the number on OK.
TEST_F(ConfiguracaoTest, WebServiceModeAsksForTheEcfMachine) {
    Exec("INSERT INTO PARAWEB (INTERVALOTMPSINC, CODEMPRESALOCAL, UTILIZAINTEGWEBSERVICE, MAQUINAECF) "
         "VALUES ('01:00', '01', 'S', '7')");
    Exec("INSERT INTO PARAOFFLINE (WSDLSERV) VALUES ('http://central/wsdl/IServidorOffLine')");
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    auto* machine = W<QComboBox>(w, "cbbNumeroMaquina");
    EXPECT_TRUE(machine->isVisible());
    EXPECT_TRUE(W<QLabel>(w, "lbMaquinaECF")->isVisible());
    EXPECT_EQ(machine->currentText(), "007");

    // Each entry into the combo warns about duplicate machine numbers.
    const std::string warning =
        "Atenção!\r\nAo selecionar o código da máquina do ECF, favor verificar se já não existe um código igual "
        "cadastrado em outro computador. Caso existam computadores configurados com o mesmo número de máquina, em "
        "uma mesma filial, esta duplicidade causará inconsistências no sistema.";
    // Enter on the days field moves the focus into the machine combo, and that entry shows the
    // warning.
    Click(W(w, "edtDias"));
    QTest::keyClick(W(w, "edtDias"), Qt::Key_Return);
    EXPECT_EQ(FocusName(*w), "cbbNumeroMaquina");
    EXPECT_EQ(Dialogs(DialogKind::Warning), std::vector<std::string>{warning});

    struct Case {
        const char* typed;
        const char* refused;
        const char* stored;
    };
    const Case cases[] = {
        {"", "Numero de máquina do ECF não informado!", nullptr},
        {"1000", "Numero de máquina do ECF ultrapassa o limite de 999!", nullptr},
        {"012", nullptr, "012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.Clear();
        QLineEdit* text = machine->lineEdit();
        // Select-all followed by Backspace clears the editable combo's text before typing.
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Backspace);
        QTest::keyClicks(text, c.typed);
        ClickOk(w);
        if (c.refused) {
            // A refused number warns first. The focus returning to the combo then warns about
            // duplicates again, so there are two warnings in that order.
            EXPECT_EQ(Dialogs(DialogKind::Warning), (std::vector<std::string>{c.refused, warning}));
            EXPECT_EQ(FocusName(*w), "cbbNumeroMaquina");
            continue;
        }
        EXPECT_TRUE(Closed(w));
        // "012" is stored with its leading zero in both tables.
        EXPECT_EQ(Scalar("SELECT MAQUINAECF FROM PARAWEB"), c.stored);
        EXPECT_EQ(Scalar("SELECT MAQUINAECF FROM IGFMAQUINA"), c.stored);
    }
}

// The test-send button works from the mail settings on screen: it needs client and sender
// addresses, stores the host and port, then sends to a local SMTP server and reports success or
// the failure. The window stays open afterwards.
TEST_F(ConfiguracaoTest, TestarEnvioSavesTheMailSettingsAndReports) {
    std::string why;
    auto server = testsupport::SmtpServer::Start({}, &why);
    // Skips rather than fails when no local server can start.
    if (!server) GTEST_SKIP() << why;
    struct Case {
        const char* name;
        const char* clientes;
        const char* remetente;
        int port;
        DialogKind kind;
        std::string message;  // prefix of the message
        std::size_t received;
    };
    // The cases run in order. received counts all messages so far, so the last case, using a port
    // nobody listens on, still sees the one message from the case before.
    const Case cases[] = {
        {"nothing to send to", "", "", server->Port(), DialogKind::Warning, "Nenhum email informado para teste.", 0},
        {"sender missing", "cliente@loja.com.br", "", server->Port(), DialogKind::Warning,
         "Email do remetente não informado.", 0},
        {"server answers", "cliente@loja.com.br", "envio@loja.com.br", server->Port(), DialogKind::Information,
         "Teste realizado com sucesso!", 1},
        {"nobody listens", "cliente@loja.com.br", "envio@loja.com.br", testsupport::SmtpServer::ClosedPort(),
         DialogKind::Warning, "Não foi possível testar o envio de e-mail: Não foi possível enviar o email de teste: ",
         1},
    };
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    Fill(W(w, "CodFilial"), "02");
    ClickTab(w, kTabEmail);
    Fill(W(w, "edtSMTP"), "127.0.0.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        Fill(W(w, "edtDestinatario"), c.clientes);
        Fill(W(w, "edtRemetente"), c.remetente);
        Fill(W(w, "edtPortaEmail"), QString::number(c.port));
        Click(W<QPushButton>(w, "btnTestarEmail"));
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        EXPECT_EQ(dialogs.Dialogs().front().kind, c.kind);
        // Only a prefix is compared, because the failure text ends with the system's reason.
        EXPECT_EQ(dialogs.Dialogs().front().text.substr(0, c.message.size()), c.message);
        EXPECT_EQ(server->Messages().size(), c.received);
        if (c.received) {
            // The test used, and left stored, the settings on screen.
            EXPECT_EQ(Scalar("SELECT HOSTEMAIL || '|' || PORTAEMAIL FROM PARAWEB"),
                      "127.0.0.1|" + std::to_string(c.port));
        }
    }
    const auto messages = server->Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The single message went only to the client address.
    EXPECT_EQ(messages.front().rcptTos, std::vector<std::string>{"cliente@loja.com.br"});
    EXPECT_FALSE(Closed(QPointer<TfConfiguracao>(w)));
}

// Creating the order-numbering procedure fails in a separate database where a table already holds
// its name. The window must still open, with exactly one warning, no error, and no transaction
// left open.
TEST_F(ConfiguracaoTest, AnOrderNumberProcedureThatCannotBeCreatedIsWarnedAndTheWindowOpens) {
    testsupport::TestDatabase blocked(false);
    db::Connection c;
    c.Open(blocked.Settings());
    c.ExecuteUnparsed("CREATE TABLE PATUALIZANUMORD (X INTEGER)");  // takes the procedure's name
    struct MainConnectionGuard {
        // Points the global main connection at the blocked database for this scope. It restores
        // the fixture's connection on exit, even when an assertion returns early.
        explicit MainConnectionGuard(db::Connection& m) { SetMainConnection(&m); }
        ~MainConnectionGuard() { SetMainConnection(connection_); }
    } mainConnection(c);
    // Declared after the guard, so the window is deleted before the main connection is restored.
    std::unique_ptr<TfConfiguracao> w(TfConfiguracao::Create(c));
    ASSERT_NE(w, nullptr);
    const auto warnings = Dialogs(DialogKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind at position 0 is a prefix test, because the reason that follows varies.
    EXPECT_EQ(warnings.front().rfind("Erro ao criar/executar procedure PAtualizaNumOrd.\rMotivo: ", 0), 0u);
    EXPECT_TRUE(Dialogs(DialogKind::Error).empty());
    EXPECT_FALSE(c.InTransaction());
}

// The main window's configuration command first upgrades the database structure. Where the upgrade
// fails it shows one error and opens no window. Otherwise it opens one child of the set size,
// which Cancelar closes and frees.
TEST_F(ConfiguracaoTest, ConfiguracaoCommandOpensAWindowUnlessTheUpgradeFails) {
    // A copy whose upgrade stops half-way: a column the list retypes has lost its domain.
    testsupport::TestDatabase broken(false);
    {
        // This connection lives only within the block, so it is closed before the menu opens the
        // same file.
        db::Connection c;
        c.Open(broken.Settings());
        c.ExecuteUnparsed("ALTER TABLE DOCUPAG ALTER NUMORDCOMPRA TYPE VARCHAR20");
        c.ExecuteUnparsed("DROP DOMAIN CHAR20");
    }
    struct Case {
        const char* name;
        std::string database;
        int windows;
        const char* error;  // prefix; nullptr: none
    };
    const Case cases[] = {
        {"upgrade fails", broken.File().string(), 0, "Erro ao atualizar campos. Motivo: "},
        {"upgrade runs", shop_->File().string(), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        // The ini path tells the menu which database to open; written must be true for that to
        // happen.
        ASSERT_TRUE(CaminhoIni::Save(c.database, "SYSDBA", "").written);
        {
            TMenuPrin::SetLoginEnabled(false);  // the main window's command, without the login
            TMenuPrin menu;
            menu.resize(1000, 700);
            ASSERT_TRUE(menu.FormCreate());
            // The routines that always use the main connection use the menu's while it lives.
            struct MainConnectionGuard {
                explicit MainConnectionGuard(db::Connection& c) { SetMainConnection(&c); }
                ~MainConnectionGuard() { SetMainConnection(connection_); }
            } mainConnection(menu.cnQuorvel());
            apptest::ShowActive(menu);
            QTest::mouseClick(Child<QToolButton>(menu, "SpeedButton1"), Qt::LeftButton);
            const auto errors = Dialogs(DialogKind::Error);
            if (c.error) {
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
            } else {
                EXPECT_TRUE(errors.empty());
            }
            // The progress window is hidden after both the failed and the successful upgrade.
            EXPECT_FALSE(TFrmProgressoControleAcesso::Instance().isVisible());
            const auto children = menu.MdiArea()->subWindowList();
            ASSERT_EQ(children.size(), c.windows);
            if (c.windows) {
                QWidget* child = children.front()->widget();
                ASSERT_NE(child, nullptr);
                EXPECT_EQ(child->objectName(), "fConfiguracao");
                EXPECT_EQ(children.front()->windowTitle(), "Configuração ");
                EXPECT_EQ(child->size(), QSize(554, 411));
                // Cancelar closes the child and frees it.
                QPointer<QWidget> guard = child;
                Click(W<QPushButton>(child, "BtCancelar"));
                // Cancelar frees the child through deferred deletion. Delivering the posted
                // DeferredDelete events makes the QPointer read null now.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(guard.isNull());
                EXPECT_TRUE(menu.MdiArea()->subWindowList().isEmpty());
            }
        }
    }
    // Points the ini back at the shop database for the tests that follow.
    ASSERT_TRUE(CaminhoIni::Save(shop_->File().string(), "SYSDBA", "").written);
}

// Each table row carries its capture state in UserRole, a colour icon and a tooltip. A table
// missing one of its triggers is partial, and its tooltip names what is missing.
TEST_F(ConfiguracaoTest, EachTableShowsTheHealthOfItsCaptureOnHover) {
    {
        TRotinasComunsConfiguracao toolkit;
        db::Query command(*connection_);
        Outcome outcome;
        // The selection is applied outside the window with only ESTADOS and CIDADES ticked, so
        // every other table, PRODUTO included, ends with no triggers.
        auto tables = TableSelection::LoadTables(*connection_);
        for (auto& t : tables) t.ticked = t.name == "ESTADOS" || t.name == "CIDADES";
        TableSelection::ApplyTableSelection(toolkit, *connection_, command, tables, {}, outcome);
        ASSERT_FALSE(outcome.Failed());
    }
    // Dropping one trigger leaves CIDADES partly captured.
    Exec("DROP TRIGGER CIDADES_EXC");
    TfConfiguracao* w = Open();
    ASSERT_NE(w, nullptr);
    auto* list = W<QListWidget>(w, "ListTables");
    const struct {
        const char* table;
        const char* state;
        const char* hover;
    } cases[] = {
        {"ESTADOS", "captured", "Capturada"},
        {"CIDADES", "partial", "faltam os triggers CIDADES_EXC"},
        {"PRODUTO", "not-captured", "Não capturada"},
    };
    for (const auto& c : cases) {
        const auto found = list->findItems(QString::fromLatin1(c.table), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << c.table;
        EXPECT_EQ(found[0]->data(Qt::UserRole).toString().toStdString(), c.state) << c.table;
        // Only checks that the decoration is a valid colour, not which colour it is.
        EXPECT_TRUE(found[0]->data(Qt::DecorationRole).value<QColor>().isValid()) << c.table;
        EXPECT_TRUE(found[0]->toolTip().contains(QString::fromUtf8(c.hover))) << found[0]->toolTip().toStdString();
    }
}
