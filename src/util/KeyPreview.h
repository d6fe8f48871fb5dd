#pragma once
// The keyboard rules every window of the program shares: Enter moves to the next control
// (a focused push button is clicked instead), Esc runs the window's own action. It also
// remembers the last key pressed in the form, for the handlers that depend on it.
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace util {

class KeyPreview : public QObject {
public:
    using Action = std::function<void()>;

    // Watches every key pressed inside `form` (the form and its descendants, also when the
    // form is an MDI child) before the control under focus sees it. An empty onEscape
    // leaves Esc to the controls. The object belongs to the form.
    static KeyPreview* Install(QWidget* form, Action onEscape = {});

    void SetEscapeAction(Action onEscape);

    // The last key (a Qt::Key) pressed in the form, recorded before it is handled; 0 once a
    // key is released anywhere in the application.
    int LastKey() const { return lastKey_; }

    // The KeyPreview of the nearest form holding `widget` in its window, or nullptr.
    static KeyPreview* Of(const QWidget* widget);

    // A control that needs Enter for itself (a multi-line edit) sets this property to true.
    static constexpr const char* kKeepsEnterProperty = "keepsEnter";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyPreview(QWidget* form, Action onEscape);
    bool HandleKey(QWidget* receiver, const QKeyEvent& key);
    void FollowModal(QWidget* widget, bool shown);

    QWidget* form_;
    Action onEscape_;
    int lastKey_ = 0;
    // A modal dialog took the activation from the form's window: it gets it back when the
    // dialog goes, also without a window manager to do it (otherwise focus changes send no
    // events and the next exit of a field would go unchecked).
    QWidget* modalOverForm_ = nullptr;
};

// Gives the focus to the control after the focused one in the form's tab order, skipping
// hidden, disabled and non-tabbable controls; wraps around at the end. Returns the control
// that got the focus, or nullptr when there is none.
QWidget* FocusNextControl(QWidget* form);

}  // namespace util
