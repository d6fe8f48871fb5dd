/*
 * Makes a line edit upper-case whatever the user types, by rewriting its text after each user edit
 * while keeping the cursor position.
 */
#include "util/UpperCaseEdit.h"

#include <QLineEdit>

namespace util {

void ForceUpperCase(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int cursor = edit->cursorPosition();
        // Cut to maxLength because upper-casing can lengthen the text.
        edit->setText(upper.left(edit->maxLength()));
        edit->setCursorPosition(cursor);
    });
}

}  // namespace util
