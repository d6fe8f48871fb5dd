#pragma once
// Password edits show "*" for each character, whatever the style's own mask character.
class QLineEdit;

namespace util {

void EchoAsterisks(QLineEdit* edit);

}  // namespace util
