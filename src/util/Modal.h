#pragma once
// Modal display of the program's own windows. Tests replace the modal loop: the hook gets the
// window already shown and acts as a user would; a window still open afterwards is rejected.
#include <functional>

class QDialog;

namespace util {

using ModalHook = std::function<void(QDialog&)>;

// Shows the dialog modally and returns its result (QDialog::Accepted or Rejected).
int ExecModal(QDialog& dialog);
// Empty: the real modal loop. Returns the previous hook.
ModalHook SetModalHook(ModalHook hook);

}  // namespace util
