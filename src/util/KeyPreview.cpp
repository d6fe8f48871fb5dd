/*
 * Previews key presses aimed at a form or its descendants through an application-wide event filter
 * owned by the form. Unmodified Esc runs the form's action, and Enter clicks a focused button or
 * moves to the next tabbable control. The same filter follows modal windows shown over the active
 * form and reactivates the form's window when that modal hides. Of finds a form's preview by
 * walking up from a widget to its window.
 */
#include "util/KeyPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace util {

KeyPreview* KeyPreview::Install(QWidget* form, Action onEscape) {
    return new KeyPreview(form, std::move(onEscape));
}

KeyPreview::KeyPreview(QWidget* form, Action onEscape)
    : QObject(form), form_(form), onEscape_(std::move(onEscape)) {
    // Application-wide, so keys reach us before the focused control and before QDialog's
    // own Enter/Esc handling; a deleted filter is dropped by Qt on its own.
    qApp->installEventFilter(this);
}

void KeyPreview::SetEscapeAction(Action onEscape) { onEscape_ = std::move(onEscape); }

KeyPreview* KeyPreview::Of(const QWidget* widget) {
    // Checks each ancestor's direct children, so the nearest enclosing form wins; the walk ends
    // after the first window.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        for (QObject* child : w->children())
            if (auto* preview = dynamic_cast<KeyPreview*>(child)) return preview;
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    // Show and Hide are checked for every object in the application, since modal dialogs lie
    // outside the form.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType())
        FollowModal(static_cast<QWidget*>(watched), event->type() == QEvent::Show);
    // Any release clears the key, also one that lands in a dialog shown meanwhile.
    if (event->type() == QEvent::KeyRelease) lastKey_ = 0;
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // Presses aimed at other windows pass on untouched.
    if (receiver != form_ && !form_->isAncestorOf(receiver)) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    lastKey_ = key.key();
    return HandleKey(receiver, key);
}

void KeyPreview::FollowModal(QWidget* widget, bool shown) {
    if (!widget->isWindow() || !widget->isModal() || widget == form_->window()) return;
    if (shown) {
        // Only the first modal shown while the form's window is active is recorded; one stacked
        // over it is not tracked.
        if (!modalOverForm_ && form_->isVisible() && QApplication::activeWindow() == form_->window())
            modalOverForm_ = widget;
    } else if (widget == modalOverForm_) {
        modalOverForm_ = nullptr;
        if (form_->isVisible()) form_->window()->activateWindow();
    }
}

bool KeyPreview::HandleKey(QWidget* receiver, const QKeyEvent& key) {
    // Masking KeypadModifier lets the keypad's Enter count as an unmodified key.
    const auto mods = key.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return false;

    if (key.key() == Qt::Key_Escape) {
        if (!onEscape_) return false;
        onEscape_();
        return true;
    }
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    if (receiver->property(kKeepsEnterProperty).toBool()) return false;

    if (qobject_cast<QPushButton*>(receiver) || qobject_cast<QToolButton*>(receiver)) {
        auto* button = static_cast<QAbstractButton*>(receiver);
        if (button->isEnabled()) button->click();
        // A disabled button still consumes Enter, so focus does not move.
        return true;
    }
    FocusNextControl(form_);
    return true;
}

QWidget* FocusNextControl(QWidget* form) {
    QWidget* start = form->focusWidget();
    // With no focus widget, or one outside the form, the search starts from the form itself.
    if (!start || (start != form && !form->isAncestorOf(start))) start = form;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w != form && !form->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        if (!w->isEnabled() || !w->isVisibleTo(form) || w->focusProxy()) continue;
        w->setFocus(Qt::TabFocusReason);
        return w;
    }
    return nullptr;
}

}  // namespace util
