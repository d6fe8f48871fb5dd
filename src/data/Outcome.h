#pragma once
// What an operation has to tell the user, and whether it did what was asked. Plain classes
// report here instead of opening dialogs: a window shows the notices through the dialogs
// service (ShowNotice), the command line prints them on standard error and exits 1 when the
// operation failed. A listener sees each notice as it is reported, so a window shows it at
// the same moment the operation reaches it.
#include "data/uMessageUtil.h"

#include <functional>
#include <string>
#include <vector>

struct Notice {
    DialogKind kind = DialogKind::Information;
    std::string text;
    std::string title;                          // MessageBox only
    DialogIcon icon = DialogIcon::Information;  // MessageBox only
};

class Outcome {
public:
    using Listener = std::function<void(const Notice&)>;

    Outcome() = default;
    explicit Outcome(Listener listener) : listener_(std::move(listener)) {}

    // A step that failed and was only warned about: the operation went on, but did not do
    // everything that was asked.
    void Warning(const std::string& text) { Add({DialogKind::Warning, text, {}, DialogIcon::Warning}, true); }
    void Error(const std::string& text) { Add({DialogKind::Error, text, {}, DialogIcon::Error}, true); }
    void Information(const std::string& text) {
        Add({DialogKind::Information, text, {}, DialogIcon::Information}, false);
    }
    void Add(const Notice& notice, bool failure) {
        notices_.push_back(notice);
        if (failure) failed_ = true;
        if (listener_) listener_(notice);
    }
    void Fail() { failed_ = true; }

    bool Failed() const { return failed_; }
    const std::vector<Notice>& Notices() const { return notices_; }

private:
    Listener listener_;
    std::vector<Notice> notices_;
    bool failed_ = false;
};

// Shows one notice through the dialogs service, as the windows do.
inline void ShowNotice(const Notice& n) {
    switch (n.kind) {
        case DialogKind::Warning: TMessageUtil::ShowWarning(n.text); break;
        case DialogKind::Error: TMessageUtil::ShowError(n.text); break;
        case DialogKind::Confirmation: TMessageUtil::AskConfirmation(n.text); break;
        case DialogKind::MessageBox: TMessageUtil::MessageBox(n.text, n.title, n.icon); break;
        case DialogKind::Information: TMessageUtil::ShowInformation(n.text); break;
    }
}

// An outcome whose notices the windows show as they come.
inline Outcome ShownOutcome() { return Outcome(ShowNotice); }
