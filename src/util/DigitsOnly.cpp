#include "util/DigitsOnly.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace util {

namespace {

// Refusing (rather than stripping) leaves the text untouched, so a refused key emits no
// textChanged. It also watches the edit for Ctrl+V, which would otherwise refuse a whole
// clipboard for one stray character.
class DigitsValidator : public QValidator {
public:
    DigitsValidator(QLineEdit* edit, QString alsoAllowed)
        : QValidator(edit), edit_(edit), alsoAllowed_(std::move(alsoAllowed)) {
        edit->installEventFilter(this);
    }

    State validate(QString& input, int&) const override {
        for (const QChar c : input)
            if (!Allowed(c)) return Invalid;
        return Acceptable;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != edit_ || event->type() != QEvent::KeyPress || edit_->isReadOnly())
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
        QString pasted;
        for (const QChar c : QGuiApplication::clipboard()->text())
            if (Allowed(c)) pasted += c;
        if (!pasted.isEmpty()) edit_->insert(pasted);
        return true;
    }

private:
    bool Allowed(QChar c) const { return (c >= u'0' && c <= u'9') || alsoAllowed_.contains(c); }

    QLineEdit* edit_;
    QString alsoAllowed_;
};

}  // namespace

void AcceptDigitsOnly(QLineEdit* edit, int maxLength, const QString& alsoAllowed) {
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setValidator(new DigitsValidator(edit, alsoAllowed));
}

}  // namespace util
