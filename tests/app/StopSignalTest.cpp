// A termination signal while a window holds a change: the window closes as with Cancelar, the
// save that follows its closing keeps nothing, a question on the way out counts as "Não", and
// the database is as it was. The signal goes through the program's own handler (the pipe and
// the event loop), sent to this process while the window's modal loop runs.
#include "app/TerminationSignals.h"
#include "data/Globals.h"
#include "data/StopRequest.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login-ui/ConfiguraMeuMenu.h"
#include "login-ui/NovaSenha.h"
#include "login/USessao.h"
#include "tests/app/ConfiguracaoFixture.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/data/SharedDatabase.h"
#include "tests/support/DialogRecorder.h"
#include "notices/HTMLView.h"
#include "util/MessageUtilQt.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

using apptest::Child;

// Every row of the table, each as its columns' texts, in a stable order.
std::vector<std::string> Dump(db::Connection& c, const std::string& table) {
    db::Query q(c);
    q.SetSql("SELECT * FROM " + table);
    std::vector<std::string> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        std::string row;
        for (std::size_t i = 0; i < q.FieldCount(); ++i)
            row += (q.FieldAt(i).IsNull() ? std::string("<null>") : q.FieldAt(i).AsString()) + "\x1f";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::map<std::string, std::vector<std::string>> DumpAll(db::Connection& c, const std::vector<std::string>& tables) {
    std::map<std::string, std::vector<std::string>> all;
    for (const std::string& t : tables) all[t] = TableExists(c, t) ? Dump(c, t) : std::vector<std::string>{"<none>"};
    return all;
}

const std::vector<std::string> kTables = {"MEUMENU", "CADUSUA",      "PARAWEB",     "PARAOFFLINE", "IGFMAQUINA",
                                          "PARACAD", "MOVLOG",       "MVINTEGGERAL", "TABINTE"};

// The program's handler, installed once the engine has put its own in place (after the first
// attachment), as the program does.
void InstallProgramHandler() {
    static TerminationSignals* installed = TerminationSignals::Install([](int) { CloseEverythingAndQuit(); }, qApp);
    ASSERT_NE(installed, nullptr);
}

void SendStop() { ::kill(::getpid(), SIGTERM); }

// After a stop the application's loops are told to end; the next test starts afresh.
void ResetAfterStop() {
    ResetStopRequestForTests();
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class StopSignal : public testsupport::SharedDatabaseTest {
protected:
    void SetUp() override {
        SharedDatabaseTest::SetUp();
        SetMainConnection(&Shared());
        InstallProgramHandler();
        gUsuario = "OPERADOR";
        gSistema = "INT";
        TSessao::getInstancia().setUsuarioLogado("OPERADOR");
        Exec("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('OPERADOR', 'INT', 'CONS', 'Consulta')");
        Exec("INSERT INTO CADUSUA (USUARIO, SENHA, GERENTE, ATIVO, PODEMEXERDATA, CODEMPRESA) VALUES ('GERENTE', "
             "'032032032032032032049071', 'S', 'S', 'N', '01')");
        before = DumpAll(Shared(), kTables);
    }
    void TearDown() override {
        ResetAfterStop();
        TSessao::ResetForTests();
        SetMainConnection(nullptr);
        gUsuario.clear();
        SharedDatabaseTest::TearDown();
    }
    // A window nobody closes would hold the test: it is closed with OK after a while, which
    // saves, so the test then fails instead of hanging.
    static void Watchdog(QDialog& d) {
        QTimer::singleShot(20000, &d, [&d] { d.done(QDialog::Accepted); });
    }
    void ExpectUnchanged() {
        EXPECT_TRUE(StopRequested());
        EXPECT_FALSE(Shared().InTransaction());
        const auto after = DumpAll(Shared(), kTables);
        for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table;
        for (const auto& d : dialogs.Dialogs()) ADD_FAILURE() << "shown on the way out: " << d.text;
    }

    std::map<std::string, std::vector<std::string>> before;
    testsupport::DialogRecorder dialogs;
};

TEST_F(StopSignal, OpcaoDeMenuWithAnUntickedEntryKeepsTheStoredMenu) {
    MenuNode menu = ProgramMainMenu();
    const bool rebuilt = TfrmConfiguraMeuMenu::Configurar(Shared(), "OPERADOR", menu, "INT", nullptr, [](TfrmConfiguraMeuMenu& w) {
        Watchdog(w);
        auto* list = Child<QListWidget>(w, "OpcaoMenu");
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
        Child<QCheckBox>(w, "ckOrdenarMenus")->setChecked(true);
        SendStop();
    });
    EXPECT_FALSE(rebuilt);
    ExpectUnchanged();
}

TEST_F(StopSignal, AlteraSenhaWithBothPasswordsTypedStoresNothing) {
    QTimer::singleShot(0, qApp, [] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        Watchdog(*w);
        QTest::keyClicks(Child(*w, "SenhaNova"), "NOVA1");
        QTest::keyClicks(Child(*w, "ConfirmaSenha"), "NOVA1");
        SendStop();
    });
    EXPECT_EQ(TFNovaSenha::Abrir(nullptr, "OPERADOR"), std::nullopt);
    ExpectUnchanged();
}

// The fiscal-benefit notice: ticked, and (with a supervisor required) the manager's name and
// password typed into the approval when the signal comes; without one, the tick alone.
TEST_F(StopSignal, NoticesAndTheSupervisorApprovalLogNothing) {
    for (const bool supervisor : {true, false}) {
        SCOPED_TRACE(supervisor ? "with the supervisor dialog" : "without a supervisor");
        QTimer::singleShot(0, qApp, [supervisor] {
            auto* viewer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(viewer, nullptr);
            Watchdog(*viewer);
            Child<QCheckBox>(*viewer, "chkCiencia")->setChecked(true);
            if (!supervisor) {
                SendStop();
                return;
            }
            QTimer::singleShot(0, qApp, [] {
                auto* alcada = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(alcada, nullptr);
                ASSERT_EQ(alcada->objectName(), "FSenhaAlcada");
                QTest::keyClicks(Child(*alcada, "EdUsuario"), "gerente");
                QTest::keyClicks(Child(*alcada, "EdSenha"), "g1");
                SendStop();
            });
            QTest::mouseClick(Child<QPushButton>(*viewer, "btnOk"), Qt::LeftButton);
        });
        TfHTMLView::Exibir("CODIGOBENEFICIO", true, "AVISO_TESTE", supervisor);
        ExpectUnchanged();
        ResetAfterStop();
    }
}

// The dialogs service's own box: a question the program's end closes, no button clicked, is
// answered "Não".
TEST(StopQuestion, AConfirmationClosedWithoutAClickIsNo) {
    auto previous = TMessageUtil::Install(std::make_shared<QtDialogBackend>());
    QTimer::singleShot(0, qApp, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        box->hide();  // ends its loop as the end of every loop does
    });
    EXPECT_FALSE(TMessageUtil::AskConfirmation("Deseja salvar as alterações?"));
    TMessageUtil::Install(previous);
}

class StopConfiguracao : public apptest::ConfiguracaoWindowTest {
protected:
    void SetUp() override {
        ConfiguracaoWindowTest::SetUp();
        InstallProgramHandler();
        Exec("INSERT INTO PARAWEB (INTERVALOTMPSINC, CODEMPRESALOCAL, NROREGSINC) VALUES ('01:00', '01', 10)");
    }
    void TearDown() override {
        ResetAfterStop();
        ConfiguracaoWindowTest::TearDown();
    }
};

TEST_F(StopConfiguracao, ChangedSettingsAndTablesAreNotSaved) {
    const auto before = DumpAll(*connection_, kTables);
    const std::string triggers = Scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0");
    QPointer<TfConfiguracao> w = Open();
    ASSERT_TRUE(w);
    W(w, "edtItens")->setText("77");
    W(w, "MskIntervalo")->setText("02:30");
    // Every table ticked: the selection the window would apply on OK.
    QMetaObject::invokeMethod(w, [&w] { w->MarcarTodas1Click(); });
    QCoreApplication::processEvents();
    SendStop();
    QTRY_VERIFY_WITH_TIMEOUT(Closed(w), 10000);
    EXPECT_TRUE(StopRequested());
    const auto after = DumpAll(*connection_, kTables);
    for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0"), triggers);
}

}  // namespace
