#include "util/Focus.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <vector>

namespace util {

bool BringToFront(QWidget* control) {
    if (!control || !control->isEnabled()) return false;
    // Outermost first: an inner page can only be shown once its outer page is.
    std::vector<std::pair<QStackedWidget*, QWidget*>> pages;
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()); stack && stack->indexOf(w) >= 0)
            pages.emplace_back(stack, w);
    for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
        auto [stack, page] = *it;
        if (stack->currentWidget() == page) continue;
        // A tab widget keeps its pages in a stacked widget: its tab bar must follow.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
        else
            stack->setCurrentWidget(page);
    }
    return true;
}

FocusTarget FocusOn(QWidget* control) {
    if (!control) return {};
    return [target = QPointer<QWidget>(control)] {
        if (target && BringToFront(target) && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    };
}

}  // namespace util
