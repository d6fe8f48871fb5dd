/*
 * Watches one control's focus events through an event filter and calls a callback on each real
 * entry into it, as opposed to window reactivation.
 */
#include "util/EnterWatcher.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace util {

// The control becomes the parent, so the watcher is deleted with it.
EnterWatcher::EnterWatcher(QWidget* control, std::function<void()> onEnter)
    : QObject(control), control_(control), onEnter_(std::move(onEnter)) {
    control->installEventFilter(this);
}

bool EnterWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_ && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<const QFocusEvent*>(event)->reason();
        // Reactivation of the window and the closing of a popup give the focus back without the
        // user entering the control, so those reasons are ignored.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) onEnter_();
    }
    // Returns false so the control still handles its own focus event.
    return false;
}

}  // namespace util
