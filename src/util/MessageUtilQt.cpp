#include "util/MessageUtilQt.h"

#include <QApplication>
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
}  // namespace

bool QtDialogBackend::Show(const DialogRequest& r) {
    QString text = QString::fromStdString(r.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QMessageBox box(ToQt(r.icon),
                    r.title.empty() ? DefaultTitle(r.kind) : QString::fromStdString(r.title), text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (r.kind == DialogKind::Confirmation) {
        box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        auto* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        box.exec();
        return box.clickedButton() != no;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return true;
}
