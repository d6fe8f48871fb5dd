/*
 * Sets password echo and forces the mask character through a style sheet.
 */
#include "util/PasswordEcho.h"

#include <QLineEdit>

namespace util {

void EchoAsterisks(QLineEdit* edit) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

}  // namespace util
