#pragma once
// The program's dialogs. Every window and routine shows its messages through here; the
// backend is the Qt one in the console, a console one on the command line, and a recorder
// in tests (no test ever blocks on a modal dialog).
#include <functional>
#include <memory>
#include <string>

enum class DialogKind { Warning, Information, Confirmation, Error, MessageBox };
enum class DialogIcon { None, Information, Warning, Error, Question };

struct DialogRequest {
    DialogKind kind = DialogKind::Information;
    std::string title;  // empty: the kind's own title
    std::string text;
    DialogIcon icon = DialogIcon::Information;
};

class IDialogBackend {
public:
    virtual ~IDialogBackend() = default;
    // Returns the user's answer to a confirmation (true for the other kinds).
    virtual bool Show(const DialogRequest& request) = 0;
};

// Moves the keyboard focus to a control when it can take it (supplied by the window).
using FocusTarget = std::function<void()>;

class TMessageUtil {
public:
    static bool ShowWarning(const std::string& message, const FocusTarget& control = {});
    static bool ShowInformation(const std::string& message, const FocusTarget& control = {});
    static bool ShowError(const std::string& message, const FocusTarget& control = {});
    static bool AskConfirmation(const std::string& message, const FocusTarget& control = {});
    // A message box with its own title and icon ("Informação", "Alerta", ...).
    static void MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                           const FocusTarget& control = {});

    // Installs a backend for the process; returns the previous one.
    static std::shared_ptr<IDialogBackend> Install(std::shared_ptr<IDialogBackend> backend);
    static std::shared_ptr<IDialogBackend> Current();
};

// Console mode: messages go to standard error; confirmations answer yes.
class ConsoleDialogBackend : public IDialogBackend {
public:
    bool Show(const DialogRequest& request) override;
};
