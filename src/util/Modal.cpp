#include "util/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace util {

namespace {
ModalHook& Hook() {
    static ModalHook hook;
    return hook;
}
}  // namespace

int ExecModal(QDialog& dialog) {
    if (!Hook()) return dialog.exec();
    // A window that frees itself on close may be gone once the hook returns.
    const QPointer<QDialog> guard(&dialog);
    int result = QDialog::Rejected;
    const QMetaObject::Connection seen =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [&result](int r) { result = r; });
    dialog.setModal(true);
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    QApplication::processEvents();
    ModalHook hook = Hook();
    hook(dialog);
    if (guard && dialog.isVisible()) dialog.reject();
    // A dialog that outlives this call must not write to `result` later.
    if (guard) QObject::disconnect(seen);
    return result;
}

ModalHook SetModalHook(ModalHook hook) {
    ModalHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

}  // namespace util
