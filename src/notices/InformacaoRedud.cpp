/*
 * A frameless, fixed-size about box showing the program name, the version from gVersao and a mark
 * drawn in code, centred on the primary screen. Mostrar allocates it and runs it modally, and it
 * deletes itself on close. OK, the key preview hook and any mouse release the dialog receives all
 * close it.
 */
#include "notices/InformacaoRedud.h"

#include "data/AnalyticsHook.h"
#include "data/Globals.h"
#include "util/KeyPreview.h"
#include "util/Modal.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

// The program's mark, drawn by the program.
QPixmap Marca() {
    // A 64×64 transparent canvas with a filled blue circle and a white right-pointing arrow made
    // of three round-capped strokes.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2E, 0x75, 0xB6));
    p.setPen(Qt::NoPen);
    p.drawEllipse(4, 4, 56, 56);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(20, 32, 44, 32);
    p.drawLine(36, 24, 44, 32);
    p.drawLine(36, 40, 44, 32);
    return pixmap;
}

}  // namespace

TFInformacaoRedud::TFInformacaoRedud(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FInformacaoRedud"));
    setWindowTitle(QStringLiteral("Informação"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 170);
    // The object-name selector confines the background and border to the dialog itself, not its
    // children.
    setStyleSheet(QStringLiteral("#FInformacaoRedud { background: #F4F6F9; border: 1px solid #1F4E79; }"));

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(20, 24, 64, 64);
    image1->setPixmap(Marca());
    // The mark is hidden when gSistema is "ZIV".
    image1->setVisible(gSistema != "ZIV");

    auto* texto = new QLabel(this);
    texto->setObjectName(QStringLiteral("LbInformacao"));
    texto->setGeometry(100, 20, 300, 80);
    texto->setText(QStringLiteral("Integração Web Offline\nVersão %1\nZEL Informática")
                       .arg(QString::fromStdString(gVersao)));

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("BtOk"));
    ok->setGeometry(310, 124, 90, 28);
    connect(ok, &QPushButton::clicked, this, [this] { close(); });
    util::KeyPreview::Install(this, [this] { close(); });
    // Centred on the primary screen's available area, not on the parent; when there is no screen,
    // the dialog stays where Qt placed it.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFInformacaoRedud::Mostrar(QWidget* parent) {
    // Allocated on the heap because WA_DeleteOnClose deletes the dialog when it closes.
    auto* janela = new TFInformacaoRedud(parent);
    util::ExecModal(*janela);
}

void TFInformacaoRedud::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    StartAnalyticsReport(windowTitle().toStdString());
}

void TFInformacaoRedud::mouseReleaseEvent(QMouseEvent* event) {
    QDialog::mouseReleaseEvent(event);
    close();
}
