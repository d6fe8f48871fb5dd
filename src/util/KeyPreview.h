#pragma once
// The keyboard rules every window of the program shares: Enter moves to the next control
// (a focused push button is clicked instead), Esc runs the window's own action.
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

    // A control that needs Enter for itself (a multi-line edit) sets this property to true.
    static constexpr const char* kKeepsEnterProperty = "keepsEnter";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyPreview(QWidget* form, Action onEscape);
    bool HandleKey(QWidget* receiver, const QKeyEvent& key);

    QWidget* form_;
    Action onEscape_;
};

// Gives the focus to the control after the focused one in the form's tab order, skipping
// hidden, disabled and non-tabbable controls; wraps around at the end. Returns the control
// that got the focus, or nullptr when there is none.
QWidget* FocusNextControl(QWidget* form);

}  // namespace util
