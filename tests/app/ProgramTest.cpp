// The program as a whole: Qt's own texts in Portuguese, and the end on a termination signal
// once the database engine is loaded.
#include "app/Translations.h"
#include "data/CaminhoIni.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The texts of a line edit's standard context menu, as they appear after the installed translators
// are applied; separators are skipped.
QStringList ContextMenuTexts() {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}

QString FileDialogCancelText() {
    // Qt's own dialog is forced so its button box is a child widget that findChild can reach; a
    // native dialog would have none.
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("*.*"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // A sentinel string, so a missing button fails the text comparison visibly instead of
    // dereferencing null.
    if (!buttons || !buttons->button(QDialogButtonBox::Cancel)) return QStringLiteral("<no button>");
    return buttons->button(QDialogButtonBox::Cancel)->text();
}

}  // namespace

TEST(ProgramTest, QtTextsAreInPortugueseWhenTheTranslationsAreInstalled) {
    const QLocale before = QLocale();
    testsupport::TempFolder empty;
    // Without the file nothing is said and the texts stay as they were.
    EXPECT_EQ(InstallPortugueseTranslations(*qApp, QString::fromStdString(empty.Path().string())), nullptr);
    EXPECT_EQ(FileDialogCancelText(), "Cancel");

    // With the default folder the translator is installed and the default locale becomes pt_BR.
    QTranslator* translator = InstallPortugueseTranslations(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_pt_BR.qm missing: is qt6-translations-l10n installed?";
    EXPECT_EQ(QLocale().name(), "pt_BR");
    EXPECT_EQ(FileDialogCancelText(), "Cancelar");
    const QStringList menu = ContextMenuTexts();
    EXPECT_TRUE(menu.contains("&Desfazer")) << menu.join('|').toStdString();
    EXPECT_TRUE(menu.contains("Selecionar tudo")) << menu.join('|').toStdString();

    // Removing the translator and restoring the locale keeps later tests in this process on the
    // untranslated texts.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
}

// The real program on a database, under the offscreen platform, ended by a signal.
TEST(ProgramTest, EndsPromptlyOnTerminationSignals) {
    // Each signal gets its own database copy and its own child process, so one run cannot affect
    // the next.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        testsupport::TestDatabase shop;
        ASSERT_TRUE(CaminhoIni::Save(shop.File().string(), "SYSDBA", "").written);

        // The child sets its environment and replaces itself with the program; 127 is its exit
        // code only when execl fails.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("QUORVEL_DIR", shop.Folder().c_str(), 1);
            ::execl(QUORVEL_INTEG_PROGRAM, QUORVEL_INTEG_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(pid, 0);

        // Attached once the process holds the database file open.
        const auto attached = [&] {
            std::error_code ec;
            for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
                std::error_code linkError;
                if (std::filesystem::read_symlink(fd.path(), linkError) == shop.File()) return true;
            }
            return false;
        };
        bool ready = false;
        // Up to 300 polls of 50 ms (about 15 s); the loop stops early if the child has already
        // exited.
        for (int i = 0; i < 300 && !ready; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
            ready = attached();
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ready) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "the program did not open the database";
        }
        // Let the window come up and the event loop run.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        // Timed from the moment the signal is sent, for both the 5 s limit and the recorded exit
        // time.
        const auto sent = std::chrono::steady_clock::now();
        ::kill(pid, signalNumber);
        int status = 0;
        bool ended = false;
        while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "still running 5 s after the signal";
        }
        // Passing needs a normal exit with status 0, so the program must handle the signal itself
        // rather than die by the signal's default action.
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        // Records the exit time in milliseconds in the test report under a key made from the
        // signal number.
        RecordProperty(std::string("exit_ms_") + std::to_string(signalNumber),
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - sent)
                                            .count()));
    }
}
