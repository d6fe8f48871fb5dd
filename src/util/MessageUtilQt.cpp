#include "util/MessageUtilQt.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString DefaultTitle(DialogKind kind) {
    switch (kind) {
        case DialogKind::Warning: return QStringLiteral("Atenção");
        case DialogKind::Information: return QStringLiteral("Informação");
        case DialogKind::Confirmation: return QStringLiteral("Confirmação");
        case DialogKind::Error: return QStringLiteral("Erro");
        case DialogKind::MessageBox: break;
    }
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon ToQt(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Information: return QMessageBox::Information;
        case DialogIcon::Warning: return QMessageBox::Warning;
        case DialogIcon::Error: return QMessageBox::Critical;
        case DialogIcon::Question: return QMessageBox::Question;
        case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The window the box belongs to and is centred on: the one the user works in; between two
// windows (one has just closed, the next is not active yet), the program's main window.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) return top;
    return nullptr;
}
}  // namespace

bool QtDialogBackend::Show(const DialogRequest& r) {
    QString text = QString::fromStdString(r.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QMessageBox box(ToQt(r.icon),
                    r.title.empty() ? DefaultTitle(r.kind) : QString::fromStdString(r.title), text,
                    QMessageBox::NoButton, Owner());
    if (r.kind == DialogKind::Confirmation) {
        auto* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        auto* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        // Only "Sim" says yes: a box closed by the program's end has no button clicked.
        return box.clickedButton() == yes;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return true;
}
