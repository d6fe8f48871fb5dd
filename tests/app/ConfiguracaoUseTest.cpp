// The configuration window as a user meets it: choosing the branch with the mouse, the
// keyboard or the wheel, a half-typed interval, the checks after a refusal dialog, and the
// window inside the main window at its start-up size.
// Mouse events go through the window system, as a user's do (popups grab the mouse).
#define QTEST_QPA_MOUSE_HANDLING
#include "tests/app/ConfiguracaoFixture.h"

#include "app/Menu.h"
#include "data/CaminhoIni.h"
#include "util/MessageUtilQt.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using apptest::Child;
using apptest::FocusName;

namespace {

// Collects the texts of every recorded dialog of any kind, so comparing with an empty vector
// proves that no dialog appeared at all.
class ConfiguracaoUseTest : public apptest::ConfiguracaoWindowTest {
protected:
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& d : dialogs.Dialogs()) out.push_back(d.text);
        return out;
    }
};

}  // namespace

// Whatever the way of choosing, the branch must end as "Depósito Palhoça", with code "03" saved in
// both PARAWEB and IGFMAQUINA.
TEST_F(ConfiguracaoUseTest, ChosenBranchIsShownAndSavedWhateverTheWayOfChoosing) {
    using Choose = std::function<void(QComboBox*)>;
    // A missing name fails with that name in the message, and the returned -1 then makes the index
    // invalid.
    const auto rowOf = [](QComboBox* lookup, const char* name) {
        const int row = lookup->findText(QString::fromUtf8(name));
        EXPECT_GE(row, 0) << name;
        return row;
    };
    // The pointer is moved over the item before the click, as a user's would be. Mouse events go
    // through the window system, so the open popup receives them.
    const Choose mouse = [&](QComboBox* lookup) {
        QTest::mouseClick(lookup, Qt::LeftButton);  // opens the list
        QAbstractItemView* list = lookup->view();
        ASSERT_TRUE(list->isVisible());
        const QModelIndex item = list->model()->index(rowOf(lookup, "Depósito Palhoça"), 0);
        QTest::mouseMove(list->viewport(), list->visualRect(item).center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        ASSERT_FALSE(list->isVisible());
    };
    const Choose keyboard = [](QComboBox* lookup) {
        // F4 opens the list. The list starts on "Loja Centro - São José", and two Downs move two
        // rows to "Depósito Palhoça". Return on the list closes it, and the second Return, on the
        // closed lookup, moves the focus on.
        QTest::keyClick(lookup, Qt::Key_F4);  // opens the list
        ASSERT_TRUE(lookup->view()->isVisible());
        QTest::keyClick(lookup->view(), Qt::Key_Down);
        QTest::keyClick(lookup->view(), Qt::Key_Down);
        QTest::keyClick(lookup->view(), Qt::Key_Return);
        ASSERT_FALSE(lookup->view()->isVisible());
        QTest::keyClick(lookup, Qt::Key_Return);
    };
    // On the closed lookup, each arrow changes the current item directly, one row per key.
    const Choose arrows = [](QComboBox* lookup) {
        QTest::keyClick(lookup, Qt::Key_Down);
        QTest::keyClick(lookup, Qt::Key_Down);
        QTest::keyClick(lookup, Qt::Key_Return);
    };
    const Choose wheel = [](QComboBox* lookup) {
        // Two notches down over the closed lookup, without ever entering it.
        for (int i = 0; i < 2; ++i) {
            // An angle delta of -120 is one notch down. Two notches move two rows, the same as the
            // two arrow keys, while the focus stays outside the lookup.
            QWheelEvent event(QPointF(lookup->rect().center()), QPointF(lookup->mapToGlobal(lookup->rect().center())),
                              QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(lookup, &event);
        }
    };
    struct Case {
        const char* name;
        Choose choose;
        bool entersLookup;
    };
    // Only the wheel never gives the lookup the focus, so its case skips the focus checks.
    const Case cases[] = {{"mouse", mouse, true}, {"keyboard", keyboard, true}, {"arrows", arrows, true}, {"wheel", wheel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `SetUp` is called again by hand to empty the settings tables before each case, because
        // the fixture runs it only once per test. Earlier windows stay in `windows_` until
        // `TearDown` deletes them.
        SetUp();
        dialogs.Clear();
        QPointer<TfConfiguracao> w = Open();
        ASSERT_NE(w, nullptr);
        FillRequired(w);
        auto* code = W(w, "CodFilial");
        auto* lookup = W<QComboBox>(w, "MostraFilial");
        // The default branch is shown before choosing.
        ASSERT_EQ(lookup->currentText(), "Loja Centro - São José");
        if (c.entersLookup) {
            // Enter on the code field moves the focus into the lookup.
            QTest::keyClick(code, Qt::Key_Return);
            ASSERT_EQ(FocusName(*w), "MostraFilial");
        }
        ASSERT_NO_FATAL_FAILURE(c.choose(lookup));
        EXPECT_EQ(lookup->currentText(), "Depósito Palhoça");
        EXPECT_EQ(code->text().toStdString(), "03");
        if (c.entersLookup) {
            // Once a branch is chosen, the focus moves on to edtItens.
            EXPECT_EQ(FocusName(*w).toStdString(), "edtItens");
        }

        ClickOk(w);
        EXPECT_EQ(Texts(), std::vector<std::string>{});
        // `Closed` delivers pending deferred deletes, so an accepted OK must have deleted the
        // window.
        EXPECT_TRUE(Closed(w));
        EXPECT_EQ(Scalar("SELECT CODEMPRESALOCAL FROM PARAWEB"), "03");
        EXPECT_EQ(Scalar("SELECT MAQUINA FROM IGFMAQUINA"), "03");
    }
}

TEST_F(ConfiguracaoUseTest, HalfTypedIntervalIsRefusedAtOk) {
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    FillRequired(w);
    // Each entry is an incomplete hh:mm: one to three digits, or "1 30" with a space in the hours.
    // All four give the same message and write nothing.
    for (const char* typed : {"1", "12", "123", "1 30"}) {
        SCOPED_TRACE(typed);
        dialogs.Clear();
        Fill(W(w, "MskIntervalo"), typed);
        ClickOk(w);
        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        const DialogRequest& d = dialogs.Dialogs().front();
        EXPECT_EQ(d.kind, DialogKind::MessageBox);
        EXPECT_EQ(d.title, "Informação");
        EXPECT_EQ(d.text, "Intervalo de tempo para a sincronização incompleto: informe horas e minutos (hh:mm).");
        EXPECT_EQ(FocusName(*w), "MskIntervalo");
        EXPECT_FALSE(Closed(w));
        // Zero rows in both tables shows that the refusal saved no setting.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAWEB"), "0");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM IGFMAQUINA"), "0");
    }
}

// A refusal naming a control on a tab that is not shown brings that tab to the front, then the
// control takes the focus.
TEST_F(ConfiguracaoUseTest, ARefusedFieldOnAnotherTabIsShownAndFocused) {
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    FillRequired(w);
    // An empty interval gives its own message, not the message for an incomplete one.
    Fill(W(w, "MskIntervalo"), "");
    // From both the tables tab and the e-mail tab, the refusal must bring the configuration tab to
    // the front.
    for (const int shown : {kTabTabelas, kTabEmail}) {
        SCOPED_TRACE(shown);
        dialogs.Clear();
        ClickTab(w, shown);
        ClickOk(w);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Falta informação do intervalo de tempo."});
        EXPECT_EQ(Tab(w), kTabConfiguracao);
        // The tab bar's own index is checked too, so the visible bar agrees with the page shown.
        EXPECT_EQ(W<QTabWidget>(w, "PageControl")->tabBar()->currentIndex(), kTabConfiguracao);
        EXPECT_EQ(FocusName(*w), "MskIntervalo");
        EXPECT_FALSE(Closed(w));
    }
}

TEST_F(ConfiguracaoUseTest, EveryExitWithEnterIsCheckedAfterARefusalDialog) {
    // The real dialogs, closed by the user with Enter once they are up.
    auto previous = TMessageUtil::Install(std::make_shared<QtDialogBackend>());
    std::vector<std::string> shown;
    QTimer closer;
    closer.setInterval(20);
    // The timer fires every 20 ms, and it also fires while a modal box runs its own event loop.
    // Each time, it records the text of the active message box and presses Enter on it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.push_back(box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    closer.start();

    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    FillRequired(w);
    auto* code = W(w, "CodFilial");

    // Unknown branch: refused, the focus back on the code; the next Enter completes it.
    Fill(code, "9");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(shown, std::vector<std::string>{"Filial Não Cadastrada !"});
    EXPECT_EQ(FocusName(*w), "CodFilial");
    Fill(code, "2");
    QTest::keyClick(code, Qt::Key_Return);
    // "2" is completed to "02", and the focus then moves on to the lookup.
    EXPECT_EQ(code->text(), "02");
    EXPECT_EQ(FocusName(*w), "MostraFilial");

    // A bad address, then the next field left with Enter shows its own refusal.
    ClickTab(w, kTabEmail);
    // Cleared so that the later comparison holds only the two e-mail refusals, in order.
    shown.clear();
    Fill(W(w, "edtDestinatario"), "cliente@loja");
    QTest::keyClick(W(w, "edtDestinatario"), Qt::Key_Return);
    // The refused address keeps the focus in its field.
    EXPECT_EQ(FocusName(*w), "edtDestinatario");
    Fill(W(w, "edtDestinatario"), "cliente@loja.com.br");
    QTest::keyClick(W(w, "edtDestinatario"), Qt::Key_Return);
    EXPECT_EQ(FocusName(*w), "edtRemetente");
    Fill(W(w, "edtRemetente"), "envio");
    QTest::keyClick(W(w, "edtRemetente"), Qt::Key_Return);
    // The recipient refusal comes first, then the sender's own refusal when its field is left with
    // Enter.
    EXPECT_EQ(shown, (std::vector<std::string>{"O email de cliente: \"cliente@loja\" informado é inválido.",
                                               "Email do remetente informado é inválido."}));
    EXPECT_EQ(FocusName(*w), "edtRemetente");

    closer.stop();
    TMessageUtil::Install(previous);
}

TEST_F(ConfiguracaoUseTest, MailEditsShowATypicalHostAndAddressWhole) {
    QPointer<TfConfiguracao> w = Open();
    ASSERT_NE(w, nullptr);
    ClickTab(w, kTabEmail);
    struct Case {
        const char* field;
        const char* text;
    };
    const Case cases[] = {
        {"edtSMTP", "smtp.lojaexemplo.com.br"},
        {"edtUsuarioEmail", "vendas@lojaexemplo.com.br"},
        {"edtRemetente", "vendas.loja@lojaexemplo.com.br"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* edit = W(w, c.field);
        // The style computes the text area inside the frame, and `text.width() - 4` must still fit
        // the whole sample address.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        // Less the edit's own margins of 2 pixels on each side.
        EXPECT_GE(text.width() - 4, edit->fontMetrics().horizontalAdvance(QString::fromUtf8(c.text)));
    }
    // The window keeps a fixed size of 554 by 411.
    EXPECT_EQ(w->size(), QSize(554, 411));
}
