#pragma once
// Small helpers shared by the window tests.
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace apptest {

// Shows the window and makes it the active one, so focus and activation behave as for a
// user (the offscreen platform activates synchronously).
inline void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(window.isActiveWindow()) << window.objectName().toStdString();
}

template <typename T = QWidget>
T* Child(const QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

inline QString FocusName(const QWidget& window) {
    const QWidget* focus = window.focusWidget();
    return focus ? focus->objectName() : QString();
}

}  // namespace apptest
