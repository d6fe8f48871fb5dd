#include "util/LookupCombo.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace util {

LookupCombo::LookupCombo(std::function<void(int closingKey)> onCloseUp) : onCloseUp_(std::move(onCloseUp)) {}

void LookupCombo::showPopup() {
    closingKey_ = 0;
    if (!watching_) {
        view()->installEventFilter(this);
        watching_ = true;
    }
    QComboBox::showPopup();
}

void LookupCombo::hidePopup() {
    // Qt also calls this on many occasions when no list is open.
    const bool wasOpen = view()->window()->isVisible();
    QComboBox::hidePopup();
    if (!wasOpen || !onCloseUp_) return;
    // A mouse pick is applied only after the list closes: report once it has been.
    QMetaObject::invokeMethod(
        this, [this, key = closingKey_] { onCloseUp_(key); }, Qt::QueuedConnection);
}

bool LookupCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress)
        closingKey_ = static_cast<const QKeyEvent*>(event)->key();
    return QComboBox::eventFilter(watched, event);
}

}  // namespace util
