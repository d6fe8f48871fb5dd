#pragma once
// The shared progress window: a message over a gauge, one per process, created on first use.
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

class TFrmProgressoControleAcesso : public QWidget {
public:
    // The process-wide window.
    static TFrmProgressoControleAcesso& Instance();

    // Shows the text at once (pending window messages are processed).
    void SetMensagem(const QString& text);
    QLabel* LbMensagem() const { return message_; }
    QProgressBar* Progresso() const { return gauge_; }

    // StepProgress(maximum, close) over the window, for long work on the interface thread:
    // a maximum above 0 restarts the gauge with "Atualizando Base de Dados" and shows it; every
    // call advances it by one and lets the window paint; close hides it afterwards.
    static std::function<void(int, bool)> StepProgress();

private:
    TFrmProgressoControleAcesso();
    QLabel* message_;
    QProgressBar* gauge_;
};
