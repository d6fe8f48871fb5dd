#pragma once
// Exit handlers that check a field only when the user leaves it with Enter: leaving by Tab or
// by the mouse checks nothing. Works with the form's KeyPreview, which moves the focus on
// Enter and remembers the last key.
#include <functional>

class QWidget;

namespace util {

// The last key (a Qt::Key) pressed in the form holding `widget`, 0 once released or when the
// form has no KeyPreview.
int LastKey(const QWidget* widget);
bool IsEnterKey(int key);

// Calls `onExit` each time the focus leaves `field` for another control of the application;
// leftWithEnter tells whether the last key was Enter (so Tab, Shift+Tab, the mouse and code
// give false). Another window or a popup taking the focus is not an exit, and a control that
// was never entered is not left. The callback runs during the focus change and may move the
// focus, e.g. back to the field after a message. The watcher belongs to the field.
void OnExit(QWidget* field, std::function<void(bool leftWithEnter)> onExit);

}  // namespace util
