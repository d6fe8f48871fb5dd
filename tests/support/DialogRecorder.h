#pragma once
// Test double of the dialogs: records every dialog and answers confirmations from a queue
// (yes when the queue is empty). Installed for the life of the object.
#include "data/uMessageUtil.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    const std::vector<DialogRequest>& Dialogs() const;
    void Clear();
    void AnswerNext(bool yes);
    // Runs inside the dialog call, as if the user acted while the modal box was up.
    void OnShow(std::function<void(const DialogRequest&)> hook);

private:
    struct Backend;
    std::shared_ptr<Backend> backend_;
    std::shared_ptr<IDialogBackend> previous_;
};

}  // namespace testsupport
