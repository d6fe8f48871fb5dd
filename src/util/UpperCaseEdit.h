#pragma once
// Letters typed into an edit become upper case, the cursor staying where it was.
class QLineEdit;

namespace util {

void ForceUpperCase(QLineEdit* edit);

}  // namespace util
