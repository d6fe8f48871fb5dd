/*
 * Sends every dialog through one backend shared by the whole process and guarded by a mutex. Each
 * public call goes through Run. Once a stop is requested, Run logs the text instead and answers
 * false. Otherwise it shows the text on the current backend, then moves the focus to the given
 * control. Install swaps the backend and hands back the old one, and Current makes a console
 * backend on first use when none is installed.
 */
#include "data/uMessageUtil.h"

#include "data/StopRequest.h"
#include "log/LogArquivo.h"

#include <iostream>
#include <mutex>

namespace {
std::mutex gMutex;
std::shared_ptr<IDialogBackend> gBackend;

bool Run(DialogKind kind, const std::string& title, const std::string& text, DialogIcon icon,
         const FocusTarget& control) {
    if (StopRequested()) {
        // Nobody answers any more: the text goes to the log, and a question counts as "Não",
        // so nothing is kept on the way out.
        TLogArquivo::getInstancia().LogInfo("TMessageUtil", text);
        return false;
    }
    // A stop that comes while the question is up counts as "Não" as well.
    const bool answer = TMessageUtil::Current()->Show(DialogRequest{kind, title, text, icon}) && !StopRequested();
    // The focus moves after the dialog closes, even when a stop came while it was up; the early
    // return above skips this step.
    if (control) control();
    return answer;
}
}  // namespace

// The backend's answer is dropped: warnings, information and errors always return true.
bool TMessageUtil::ShowWarning(const std::string& m, const FocusTarget& c) {
    Run(DialogKind::Warning, {}, m, DialogIcon::Warning, c);
    return true;
}
bool TMessageUtil::ShowInformation(const std::string& m, const FocusTarget& c) {
    Run(DialogKind::Information, {}, m, DialogIcon::Information, c);
    return true;
}
bool TMessageUtil::ShowError(const std::string& m, const FocusTarget& c) {
    Run(DialogKind::Error, {}, m, DialogIcon::Error, c);
    return true;
}
bool TMessageUtil::AskConfirmation(const std::string& m, const FocusTarget& c) {
    return Run(DialogKind::Confirmation, {}, m, DialogIcon::Question, c);
}
void TMessageUtil::MessageBox(const std::string& text, const std::string& title, DialogIcon icon,
                              const FocusTarget& c) {
    Run(DialogKind::MessageBox, title, text, icon, c);
}

std::shared_ptr<IDialogBackend> TMessageUtil::Install(std::shared_ptr<IDialogBackend> backend) {
    std::lock_guard lock(gMutex);
    std::swap(gBackend, backend);
    return backend;
}

std::shared_ptr<IDialogBackend> TMessageUtil::Current() {
    std::lock_guard lock(gMutex);
    if (!gBackend) gBackend = std::make_shared<ConsoleDialogBackend>();
    // Returns a copy of the pointer, so the backend stays alive through Show even if Install
    // replaces it meanwhile; the mutex is not held while the dialog is up.
    return gBackend;
}

bool ConsoleDialogBackend::Show(const DialogRequest& r) {
    std::string text = r.text;
    for (auto& ch : text)
        if (ch == '\r') ch = '\n';
    std::cerr << text << std::endl;
    return true;
}
