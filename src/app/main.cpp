// Program entry of the offline-integration console.
#include "app/Menu.h"
#include "app/TerminationSignals.h"
#include "app/Translations.h"
#include "data/Globals.h"
#include "util/MessageUtilQt.h"
#include "data/uMessageUtil.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

namespace {

// A non-empty value in any of the three variables counts as a display, so setting only
// QT_QPA_PLATFORM also lets the program start.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    gVersao = "v.29.05vi0";

    // This check runs before QApplication is constructed.
    if (!HasDisplay()) {
        std::cerr << "quorvel-integ: este programa precisa de uma sessão gráfica "
                     "(nenhum DISPLAY ou WAYLAND_DISPLAY encontrado).\n"
                     "Execute-o numa área de trabalho ou sob um servidor X virtual, por exemplo:\n"
                     "  xvfb-run ./run.sh\n"
                     "Para usar sem interface gráfica, use o programa de linha de comando "
                     "quorvel-integ-cli.\n";
        return 1;
    }

    QApplication app(argc, argv);
    InstallPortugueseTranslations(app);
    TMessageUtil::Install(std::make_shared<QtDialogBackend>());

    // The main window exists before FormCreate so that it can be the parent of the database path
    // window. A false result covers both a failed connection and the user ending the program in
    // that window.
    TMenuPrin menuPrin;
    try {
        if (!menuPrin.FormCreate()) return 1;
    } catch (const std::exception& e) {
        // Any exception leaving FormCreate, including one from reading Filiais, is shown as an
        // error and the program exits with code 1.
        TMessageUtil::ShowError(e.what());
        return 1;
    }
    // After the first attachment: the engine has put its own handlers on these signals.
    TerminationSignals::Install([](int) { CloseEverythingAndQuit(); }, &app);
    // Showing the window starts the login through showEvent. After a termination signal, exec
    // returns the 0 that CloseEverythingAndQuit passes.
    menuPrin.show();
    return app.exec();
}
