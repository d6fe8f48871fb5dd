#include "util/Focus.h"

#include <QPointer>
#include <QWidget>

namespace util {

FocusTarget FocusOn(QWidget* control) {
    if (!control) return {};
    return [target = QPointer<QWidget>(control)] {
        if (target && target->isEnabled() && target->isVisible())
            target->setFocus(Qt::OtherFocusReason);
    };
}

}  // namespace util
