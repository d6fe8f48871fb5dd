#pragma once
// Where a secondary window first appears.
#include <QWidget>

namespace util {

// Centred on the owner's window, then moved as little as needed to lie wholly on the owner's
// screen: a window larger than a small main window would otherwise start partly off-screen.
void CentreOnOwner(QWidget& window, const QWidget* owner);

}  // namespace util
