/*
 * While the recorder lives, this backend is installed in TMessageUtil, and the previous backend is
 * put back in the destructor. Each Show records the request, runs the hook, then returns the next
 * queued answer, or true when the queue is empty.
 */
#include "tests/support/DialogRecorder.h"

namespace testsupport {

struct DialogRecorder::Backend : IDialogBackend {
    std::vector<DialogRequest> dialogs;
    std::deque<bool> answers;
    std::function<void(const DialogRequest&)> hook;
    bool Show(const DialogRequest& r) override {
        dialogs.push_back(r);
        if (hook) hook(r);
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

DialogRecorder::DialogRecorder() : backend_(std::make_shared<Backend>()) {
    previous_ = TMessageUtil::Install(backend_);
}
DialogRecorder::~DialogRecorder() { TMessageUtil::Install(previous_); }
const std::vector<DialogRequest>& DialogRecorder::Dialogs() const { return backend_->dialogs; }
void DialogRecorder::Clear() { backend_->dialogs.clear(); }
void DialogRecorder::AnswerNext(bool yes) { backend_->answers.push_back(yes); }
void DialogRecorder::OnShow(std::function<void(const DialogRequest&)> hook) { backend_->hook = std::move(hook); }

}  // namespace testsupport
