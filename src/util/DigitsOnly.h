#pragma once
// Text edits that take digits only, as typed and as pasted.
#include <QString>

class QLineEdit;

namespace util {

// From now on `edit` refuses any typed character other than the digits and those of
// `alsoAllowed` (Backspace, Delete and the cursor keys work as usual); Ctrl+V pastes only the
// allowed characters of the clipboard. A maxLength above 0 becomes the edit's maximum length.
// Texts set by code are not filtered.
void AcceptDigitsOnly(QLineEdit* edit, int maxLength = 0, const QString& alsoAllowed = {});

}  // namespace util
