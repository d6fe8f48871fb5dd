/*
 * Places a window centred on its owner's top-level window, then clamps it into the available area
 * of that window's screen.
 */
#include "util/Placement.h"

#include <QScreen>

#include <algorithm>

namespace util {

void CentreOnOwner(QWidget& window, const QWidget* owner) {
    if (!owner) return;
    const QWidget* top = owner->window();
    QRect frame = window.frameGeometry();
    frame.moveCenter(top->frameGeometry().center());
    if (const QScreen* screen = top->screen()) {
        const QRect room = screen->availableGeometry();
        // With a room 1920 wide and a frame 800 wide at left 1500, min gives 1120, so the right
        // edge lands on 1919.
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height() + 1)));
    }
    window.move(frame.topLeft());
}

}  // namespace util
