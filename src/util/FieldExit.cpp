#include "util/FieldExit.h"

#include "util/KeyPreview.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace util {

namespace {

class ExitWatcher : public QObject {
public:
    ExitWatcher(QWidget* field, std::function<void(bool)> onExit)
        : QObject(field), field_(field), onExit_(std::move(onExit)), inside_(field->hasFocus()) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_) return false;
        if (event->type() == QEvent::FocusIn) {
            inside_ = true;
        } else if (event->type() == QEvent::FocusOut && inside_) {
            const auto reason = static_cast<const QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            // Another watcher of this field has already brought the focus back.
            if (field_->hasFocus()) return false;
            inside_ = false;
            onExit_(IsEnterKey(LastKey(field_)));
        }
        return false;
    }

private:
    QWidget* field_;
    std::function<void(bool)> onExit_;
    // Qt sends a FocusOut to a control whose FocusIn was skipped because another handler
    // moved the focus meanwhile; only a control actually entered can be left.
    bool inside_;
};

}  // namespace

int LastKey(const QWidget* widget) {
    const KeyPreview* preview = KeyPreview::Of(widget);
    return preview ? preview->LastKey() : 0;
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

void OnExit(QWidget* field, std::function<void(bool leftWithEnter)> onExit) {
    new ExitWatcher(field, std::move(onExit));
}

}  // namespace util
