#pragma once
// The main menu's order by the user's preference: the order the menu had at the run's first
// successful login is kept, and each login either sorts every drop-down level by caption or
// puts that order back. The menu bar itself keeps its order.
#include <QList>
#include <QPointer>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

class MenuOrder {
public:
    // POrdenaMenu: the first call records the initial order, then `ordenar` sorts or restores.
    void POrdenaMenu(QMenuBar* bar, bool ordenar);

private:
    struct Nivel {
        QPointer<QMenu> menu;
        QList<QPointer<QAction>> acoes;
    };
    std::vector<Nivel> inicial_;
    bool gravado_ = false;
};
