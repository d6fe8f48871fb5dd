#include "util/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

// A window larger than its small owner in the screen's corner starts wholly on the screen;
// one that fits is centred on the owner.
TEST(Placement, CentredOnTheOwnerAndKeptOnTheScreen) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(room.left(), room.top(), 300, 200);
    QWidget big;
    big.resize(room.width() / 2 + 200, room.height() / 2 + 100);
    util::CentreOnOwner(big, &owner);
    EXPECT_EQ(big.pos(), room.topLeft());

    QWidget small;
    small.resize(100, 50);
    owner.move(room.center() - QPoint(150, 100));
    util::CentreOnOwner(small, &owner);
    EXPECT_EQ(small.frameGeometry().center(), owner.frameGeometry().center());
}
