/*
 * Builds the single frameless progress window (a background label, a bold centred message and a
 * gauge without text) and drives it from the interface thread. Instance creates it on first use
 * and keeps it for the rest of the process. SetMensagem and the callback from StepProgress both
 * pump pending events, so each change paints while the caller keeps working.
 */
#include "login/UProgressoControleAcesso.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TFrmProgressoControleAcesso::TFrmProgressoControleAcesso()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName("FrmProgressoControleAcesso");
    // The children fill it inside a one-pixel grey margin: 1+325+1 = 327 wide, and 1 + 147 for the
    // label area + 27 for the gauge + 1 = 176 high.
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
    static TFrmProgressoControleAcesso* window = new TFrmProgressoControleAcesso();
    return *window;
}

void TFrmProgressoControleAcesso::SetMensagem(const QString& text) {
    message_->setText(text);
    QApplication::processEvents();
}

std::function<void(int, bool)> TFrmProgressoControleAcesso::StepProgress() {
    // Captures nothing, so every call reaches the window through Instance.
    return [](int maximum, bool close) {
        auto& w = Instance();
        if (maximum > 0) {
            w.gauge_->setMaximum(maximum);
            w.message_->setText(QStringLiteral("Atualizando Base de Dados"));
            w.gauge_->setValue(0);
            if (const QScreen* screen = QApplication::primaryScreen())
                w.move(screen->availableGeometry().center() - w.rect().center());
            w.show();
        }
        // The gauge stays full when there are more steps than its maximum.
        w.gauge_->setValue(std::min(w.gauge_->value() + 1, w.gauge_->maximum()));
        QApplication::processEvents();
        if (close) {
            w.hide();
            QApplication::processEvents();
        }
    };
}
