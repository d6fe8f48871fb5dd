#pragma once
// Calls `onEnter` when a control receives the focus from the user or from the program,
// not when its window is merely re-activated (after a message box, for instance).
#include <QObject>
#include <functional>

class QWidget;

namespace util {

class EnterWatcher : public QObject {
public:
    // Owned by `control`.
    EnterWatcher(QWidget* control, std::function<void()> onEnter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    std::function<void()> onEnter_;
};

}  // namespace util
