/*
 * Records and changes the order of actions in every drop-down level below a menu bar. POrdenaMenu
 * records each level's actions on its first call with a non-null bar, then either sorts every
 * level by caption or restores that record. Niveis lists the levels depth first, and Reordenar
 * moves the actions.
 */
#include "app/OrdemMenu.h"

#include <QAction>
#include <QCollator>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// Every drop-down level below the bar, each after all of its own sub-levels.
void Niveis(QMenu* menu, std::vector<QMenu*>& into) {
    // Sub-levels are pushed before their parent, so deeper menus come earlier in the list.
    for (QAction* a : menu->actions())
        if (QMenu* sub = a->menu()) Niveis(sub, into);
    into.push_back(menu);
}

std::vector<QMenu*> Niveis(QMenuBar* bar) {
    std::vector<QMenu*> niveis;
    for (QAction* a : bar->actions())
        if (QMenu* menu = a->menu()) Niveis(menu, niveis);
    return niveis;
}

// Puts the actions back in the given order; the menu keeps owning them.
void Reordenar(QMenu* menu, const QList<QAction*>& ordem) {
    // Removing each action and then appending the whole list leaves the menu in exactly the order
    // of ordem.
    for (QAction* a : ordem) menu->removeAction(a);
    menu->addActions(ordem);
}

}  // namespace

void MenuOrder::POrdenaMenu(QMenuBar* bar, bool ordenar) {
    if (!bar) return;
    // The record is taken only once, so a menu created after it can be sorted but is never
    // restored.
    if (!gravado_) {
        gravado_ = true;
        for (QMenu* menu : Niveis(bar)) {
            Nivel nivel{menu, {}};
            for (QAction* a : menu->actions()) nivel.acoes.push_back(a);
            inicial_.push_back(std::move(nivel));
        }
    }
    if (ordenar) {
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (QMenu* menu : Niveis(bar)) {
            QList<QAction*> acoes = menu->actions();
            // The ampersand is dropped so that "&Consulta" sorts as "Consulta". stable_sort keeps
            // captions that compare equal ignoring case in their present order.
            std::stable_sort(acoes.begin(), acoes.end(), [&](QAction* a, QAction* b) {
                return collator.compare(QString(a->text()).remove(u'&'), QString(b->text()).remove(u'&')) < 0;
            });
            Reordenar(menu, acoes);
        }
        return;
    }
    for (const Nivel& nivel : inicial_) {
        // QPointer turns a menu or action deleted since the record into null, and that entry is
        // skipped.
        if (!nivel.menu) continue;
        // Actions added since (the personal menu's) follow the recorded ones.
        QList<QAction*> ordem;
        for (const auto& a : nivel.acoes)
            if (a && nivel.menu->actions().contains(a.data())) ordem.push_back(a.data());
        for (QAction* a : nivel.menu->actions())
            if (!ordem.contains(a)) ordem.push_back(a);
        Reordenar(nivel.menu, ordem);
    }
}
