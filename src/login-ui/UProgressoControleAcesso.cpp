/*
 * Builds the process's one progress window, a bold message above a flat gauge, and drives it for
 * long work run on the interface thread. Begin, Advance and End each call processEvents so the
 * window repaints while the caller keeps the thread busy. Begin makes the window application-modal
 * only when it shows it, and End undoes that after hiding it. StepProgress wraps the same instance
 * in a callback that restarts, advances and closes it in one call.
 */
#include "login-ui/UProgressoControleAcesso.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>

// Frameless tool window with no parent, so nothing else owns or deletes it.
TFrmProgressoControleAcesso::TFrmProgressoControleAcesso()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName("FrmProgressoControleAcesso");
    setFixedSize(327, 176);
    setStyleSheet("TFrmProgressoControleAcesso, QWidget#FrmProgressoControleAcesso { background: #B4B4B4; }");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xB4, 0xB4, 0xB4));
    setPalette(p);

    auto* background = new QLabel(this);
    background->setObjectName("ImgFundo");
    background->setGeometry(1, 1, 325, 147);

    message_ = new QLabel(this);
    message_->setObjectName("LbMensagem");
    message_->setGeometry(8, 90, 311, 54);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QFont bold = message_->font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setStyleSheet("color: #363636;");

    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("Progresso");
    gauge_->setGeometry(1, 148, 325, 27);
    gauge_->setTextVisible(false);
    gauge_->setStyleSheet("QProgressBar { background: #F7F7F7; border: 0; } "
                          "QProgressBar::chunk { background: #D4D4D4; }");
}

TFrmProgressoControleAcesso& TFrmProgressoControleAcesso::Instance() {
    // Made on the first call and never deleted; later calls return the same window.
    static TFrmProgressoControleAcesso* window = new TFrmProgressoControleAcesso();
    return *window;
}

void TFrmProgressoControleAcesso::SetMensagem(const QString& text) {
    message_->setText(text);
    QApplication::processEvents();
}

void TFrmProgressoControleAcesso::Begin(const QString& text, int maximum) {
    // A maximum of 0 or below becomes 1, so Begin(text, 0) followed by one Advance still shows a
    // full gauge.
    gauge_->setMaximum(std::max(maximum, 1));
    gauge_->setValue(0);
    message_->setText(text);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A second Begin while the window is up only resets the gauge, text and position; it does not
    // show or raise it again.
    if (!isVisible()) {
        setWindowModality(Qt::ApplicationModal);
        show();
        raise();
    }
    // Painted now, before the work starts.
    repaint();
    QApplication::processEvents();
}

void TFrmProgressoControleAcesso::Advance(const QString& text) {
    // The gauge stays full when there are more steps than its maximum.
    gauge_->setValue(std::min(gauge_->value() + 1, gauge_->maximum()));
    // Advance() passes a null QString and keeps the current message; an empty but non-null string
    // clears it.
    if (!text.isNull()) message_->setText(text);
    QApplication::processEvents();
}

void TFrmProgressoControleAcesso::End() {
    hide();
    // Modality is dropped only after hiding, so the hidden window never blocks input.
    setWindowModality(Qt::NonModal);
    QApplication::processEvents();
}

std::function<void(int, bool)> TFrmProgressoControleAcesso::StepProgress() {
    return [](int maximum, bool close) {
        auto& w = Instance();
        // Example: (10, false) restarts at 0 of 10 and advances to 1; each (0, false) adds one;
        // (0, true) adds one and then hides.
        if (maximum > 0) w.Begin(QStringLiteral("Atualizando Base de Dados"), maximum);
        w.Advance();
        if (close) w.End();
    };
}
