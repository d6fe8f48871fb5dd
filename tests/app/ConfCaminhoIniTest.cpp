// The database path window: its checks, the file it writes and how it closes.
#include "data/CaminhoIni.h"
#include "app/ConfCaminhoIni.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "tests/app/WindowTestUtil.h"
#include "tests/support/DialogRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

using apptest::Child;
using apptest::FocusName;
using apptest::ShowActive;

namespace {

// Each test gets a fresh temporary folder as the program folder, so the caminho.ini that the
// window writes lands there. `dialogs` is declared before `dialog`, so the recorder exists for the
// window's whole life. Message boxes are captured, not shown.
class ConfCaminhoIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        // The file dialog is replaced: each call is counted and returns `chosenFile`, where an
        // empty optional acts as a cancelled dialog.
        dialog.SetFileChooser([this](QWidget*) {
            ++chooserCalls;
            return chosenFile;
        });
        // A window that fails to show stops the test before any check runs on it.
        ASSERT_NO_FATAL_FAILURE(ShowActive(dialog));
    }

    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(dialog, name); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(dialog, name); }
    // Only checks that the file exists, not what it holds.
    bool IniWritten() const { return CaminhoIni::Exists(); }

    testsupport::TempFolder folder;
    testsupport::DialogRecorder dialogs;
    TFConfCaminhoIni dialog;
    std::optional<QString> chosenFile;
    int chooserCalls = 0;
};

}  // namespace

TEST_F(ConfCaminhoIniTest, ShowsTheConfigurationWindow) {
    EXPECT_EQ(dialog.windowTitle(), "Configuração");
    EXPECT_EQ(dialog.size(), QSize(497, 127));
    // A minimum size equal to the maximum size means the user cannot resize the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    QStringList labels;
    for (const QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_EQ(labels, QStringList({"Caminho Base Dados", "Usuário", "Senha"}));
    EXPECT_EQ(Edit("Senha")->echoMode(), QLineEdit::Password);
    QTest::keyClicks(Edit("Senha"), "abc");
    // Three typed characters show as three asterisks.
    EXPECT_EQ(Edit("Senha")->displayText(), "***");
    EXPECT_EQ(Button("BtOk")->text(), "&Ok");
    EXPECT_EQ(Button("BtCancelar")->text(), "&Sair");
    EXPECT_EQ(Button("BitBtn1")->text(), "...");
}

TEST_F(ConfCaminhoIniTest, RefusedCheckShowsTheMessageFocusesTheFieldAndStaysOpen) {
    struct Case {
        const char* caminho;
        const char* usuario;
        const char* message;
        const char* focus;
    };
    // The path is checked before the user. With both fields empty, the path message wins and the
    // focus goes to Caminho.
    const Case cases[] = {
        {"", "SYSDBA", "Informe o caminho da base de dados.", "Caminho"},
        {"", "", "Informe o caminho da base de dados.", "Caminho"},
        {"/dados/loja.fdb", "", "Informe o nome do usuário.", "Usuario"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.Clear();
        Edit("Caminho")->clear();
        Edit("Usuario")->clear();
        QTest::keyClicks(Edit("Caminho"), c.caminho);
        QTest::keyClicks(Edit("Usuario"), c.usuario);
        // The focus is put elsewhere first, so the focus check proves that the window moved it
        // back to the refused field.
        Edit("Senha")->setFocus();

        QTest::mouseClick(Button("BtOk"), Qt::LeftButton);

        ASSERT_EQ(dialogs.Dialogs().size(), 1u);
        const DialogRequest& shown = dialogs.Dialogs().front();
        EXPECT_EQ(shown.kind, DialogKind::MessageBox);
        EXPECT_EQ(shown.title, "Informação");
        EXPECT_EQ(shown.icon, DialogIcon::Information);
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(FocusName(dialog), c.focus);
        EXPECT_TRUE(dialog.isVisible());
        // A refusal must write nothing.
        EXPECT_FALSE(IniWritten());
    }
}

TEST_F(ConfCaminhoIniTest, OkWritesCaminhoIniAndCloses) {
    // The folder name holds a space, so the test shows that spaces survive the round trip through
    // the file.
    const std::string path = (folder.Path() / "loja centro" / "SHOP.FDB").string();
    QTest::keyClicks(Edit("Caminho"), QString::fromStdString(path));
    // Typed beyond the 20 characters the field takes.
    QTest::keyClicks(Edit("Usuario"), "ADMINISTRADORLOJA01XYZ");
    QTest::mouseClick(Button("BtOk"), Qt::LeftButton);

    EXPECT_TRUE(dialogs.Dialogs().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.TerminateRequested());

    const CaminhoIniValues read = CaminhoIni::Read();
    EXPECT_EQ(read.caminho, path);
    // Of the 22 typed characters, the field keeps the first 20: "ADMINISTRADORLOJA01X".
    EXPECT_EQ(read.usuario, "ADMINISTRADORLOJA01X");
    EXPECT_EQ(read.senha, "");
    platform::IniFile raw(CaminhoIni::FilePath());
    // Both the 20-character user and the empty password are stored as 64 characters. The raw
    // values are not the typed text, and `Read` must turn them back.
    EXPECT_EQ(raw.ReadString("DATABASEESTOQUE", "USUARIO").size(), 64u);
    EXPECT_EQ(raw.ReadString("DATABASEESTOQUE", "SENHA").size(), 64u);
}

TEST_F(ConfCaminhoIniTest, EnterMovesThroughTheFieldsAndPressesTheButtons) {
    Edit("Caminho")->setFocus();
    // Enter on Caminho goes to the "..." button, not to Usuario.
    QTest::keyClick(Edit("Caminho"), Qt::Key_Return);
    EXPECT_EQ(FocusName(dialog), "BitBtn1");

    // Enter on "..." runs the file dialog; the chosen file fills Caminho and the focus moves on.
    chosenFile = "/dados/escolhido.fdb";
    QTest::keyClick(Button("BitBtn1"), Qt::Key_Return);
    // Exactly one call, so Enter ran the chooser once.
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(Edit("Caminho")->text(), "/dados/escolhido.fdb");
    EXPECT_EQ(FocusName(dialog), "Usuario");

    QTest::keyClick(Edit("Usuario"), Qt::Key_Return);
    EXPECT_EQ(FocusName(dialog), "Senha");
    QTest::keyClick(Edit("Senha"), Qt::Key_Return);
    EXPECT_EQ(FocusName(dialog), "BtOk");

    // Enter on Ok runs the checks (user still empty).
    QTest::keyClick(Button("BtOk"), Qt::Key_Return);
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.Dialogs().front().text, "Informe o nome do usuário.");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ConfCaminhoIniTest, FileDialogCancelledChangesNothing) {
    QTest::keyClicks(Edit("Caminho"), "/dados/digitado.fdb");
    // An empty optional makes the chooser act as cancelled.
    chosenFile.reset();
    QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_EQ(Edit("Caminho")->text(), "/dados/digitado.fdb");
    // After a cancel the focus stays on the button. A chosen file moves it to Usuario instead.
    EXPECT_EQ(FocusName(dialog), "BitBtn1");
}

TEST_F(ConfCaminhoIniTest, EscAndSairCloseWithoutWriting) {
    struct Case {
        const char* name;
        bool esc;
        bool terminate;
    };
    // Each case builds its own window so that each starts open. Both ways reject, but only Esc
    // asks the program to terminate.
    for (const Case& c : {Case{"Esc", true, true}, Case{"Sair", false, false}}) {
        SCOPED_TRACE(c.name);
        TFConfCaminhoIni window;
        ASSERT_NO_FATAL_FAILURE(ShowActive(window));
        auto* caminho = Child<QLineEdit>(window, "Caminho");
        QTest::keyClicks(caminho, "/dados/loja.fdb");
        QTest::keyClicks(Child<QLineEdit>(window, "Usuario"), "SYSDBA");

        if (c.esc)
            QTest::keyClick(Child<QLineEdit>(window, "Usuario"), Qt::Key_Escape);
        else
            QTest::mouseClick(Child<QPushButton>(window, "BtCancelar"), Qt::LeftButton);

        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_EQ(window.TerminateRequested(), c.terminate);
        // Nothing is written even though valid entries were typed.
        EXPECT_FALSE(IniWritten());
        EXPECT_TRUE(dialogs.Dialogs().empty());
    }
}
