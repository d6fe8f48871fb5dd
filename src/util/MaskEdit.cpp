#include "util/MaskEdit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace util {

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Every change Qt makes on its own (setText, clear, undo, cut, paste) ends here, so the text
// can never leave the mask's shape.
class FitValidator : public QValidator {
public:
    FitValidator(DigitMask mask, QObject* parent) : QValidator(parent), mask_(std::move(mask)) {}

    State validate(QString& input, int& pos) const override {
        input = mask_.Fit(input);
        pos = std::clamp(pos, 0, static_cast<int>(input.size()));
        return Acceptable;
    }

private:
    DigitMask mask_;
};

}  // namespace

DigitMask::DigitMask(const QString& pattern) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const bool escaped = pattern.at(i) == u'\\' && i + 1 < pattern.size();
        if (escaped) ++i;
        const bool digit = !escaped && pattern.at(i) == u'9';
        digit_.push_back(digit);
        blank_ += digit ? QChar(u' ') : pattern.at(i);
    }
}

bool DigitMask::IsDigit(int index) const {
    return index >= 0 && index < Size() && digit_[static_cast<std::size_t>(index)];
}

QString DigitMask::Fit(const QString& text) const {
    QString out = blank_;
    qsizetype j = 0;
    for (int i = 0; i < Size() && j < text.size(); ++i) {
        const QChar c = text.at(j);
        if (!IsDigit(i)) {
            if (c == blank_.at(i)) ++j;
            continue;
        }
        if (IsAsciiDigit(c) || c == u' ') {
            out[i] = c;
            ++j;
            continue;
        }
        int end = i;
        while (end < Size() && IsDigit(end)) ++end;
        // The literal that closes this field came early: the rest of the field stays blank.
        if (end < Size() && c == blank_.at(end)) continue;
        ++j;  // a stray character leaves a blank
    }
    return out;
}

int DigitMask::DigitAtOrAfter(int from) const {
    for (int i = std::max(from, 0); i < Size(); ++i)
        if (IsDigit(i)) return i;
    return -1;
}

int DigitMask::DigitBefore(int before) const {
    for (int i = std::min(before, Size()) - 1; i >= 0; --i)
        if (IsDigit(i)) return i;
    return -1;
}

MaskedEdit::MaskedEdit(const QString& pattern, QWidget* parent)
    : QLineEdit(parent), mask_(pattern) {
    setMaxLength(mask_.Size());
    setValidator(new FitValidator(mask_, this));
    setInputMethodHints(Qt::ImhDigitsOnly);
    setText(mask_.Blank());
}

void MaskedEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString typed = event->text();
    if (event->matches(QKeySequence::Paste)) {
        TypeText(QGuiApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Cut)) {
        if (hasSelectedText()) {
            copy();
            BlankSelection();
        }
    } else if (mods != Qt::NoModifier) {
        QLineEdit::keyPressEvent(event);  // shortcuts: select all, copy, undo, word deletes
        return;
    } else if (event->key() == Qt::Key_Backspace) {
        Backspace();
    } else if (event->key() == Qt::Key_Delete) {
        Delete();
    } else if (!typed.isEmpty() && typed.at(0).isPrint()) {
        TypeText(typed);  // non-digits are swallowed
    } else {
        QLineEdit::keyPressEvent(event);  // cursor keys, Enter
        return;
    }
    event->accept();
}

void MaskedEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!isReadOnly()) TypeText(event->commitString());
    event->accept();
}

void MaskedEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const auto reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason) return;
    // Back from another window the cursor stays, unless it is past the last digit position
    // (where setText leaves it), from which nothing could be typed.
    if (reason == Qt::ActiveWindowFocusReason && mask_.DigitAtOrAfter(cursorPosition()) >= 0)
        return;
    selectAll();
}

void MaskedEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (hasSelectedText()) return;
    // Clicked past every typed digit (an empty field is all blank): from there nothing could
    // be typed, so the cursor goes to the first blank position.
    for (int i = mask_.DigitAtOrAfter(cursorPosition()); i >= 0; i = mask_.DigitAtOrAfter(i + 1))
        if (text().at(i) != QLatin1Char(' ')) return;
    for (int i = mask_.DigitAtOrAfter(0); i >= 0 && i < cursorPosition(); i = mask_.DigitAtOrAfter(i + 1)) {
        if (text().at(i) == QLatin1Char(' ')) {
            setCursorPosition(i);
            return;
        }
    }
}

void MaskedEdit::TypeText(const QString& typed) {
    for (const QChar c : typed) {
        if (!IsAsciiDigit(c)) continue;
        if (hasSelectedText()) BlankSelection();
        const int at = mask_.DigitAtOrAfter(cursorPosition());
        if (at < 0) return;
        Replace(at, QString(c));
        const int next = mask_.DigitAtOrAfter(at + 1);
        setCursorPosition(next < 0 ? at + 1 : next);
    }
}

void MaskedEdit::Backspace() {
    if (hasSelectedText()) return BlankSelection();
    const int at = mask_.DigitBefore(cursorPosition());
    if (at < 0) return;
    Replace(at, QStringLiteral(" "));
    setCursorPosition(at);
}

void MaskedEdit::Delete() {
    if (hasSelectedText()) return BlankSelection();
    const int at = mask_.DigitAtOrAfter(cursorPosition());
    if (at < 0) return;
    Replace(at, QStringLiteral(" "));
    setCursorPosition(at + 1);
}

void MaskedEdit::BlankSelection() {
    const int start = selectionStart();
    QString segment = selectedText();
    for (int i = 0; i < segment.size(); ++i)
        if (mask_.IsDigit(start + i)) segment[i] = u' ';
    Replace(start, segment);
    setCursorPosition(start);
}

// Goes through QLineEdit's own editing, so undo, isModified() and textEdited work as usual.
void MaskedEdit::Replace(int start, const QString& segment) {
    if (text().mid(start, segment.size()) == segment) return;
    setSelection(start, static_cast<int>(segment.size()));
    insert(segment);
}

}  // namespace util
