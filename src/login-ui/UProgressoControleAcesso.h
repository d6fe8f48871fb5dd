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

    // Long work on the interface thread: Begin shows the window at once, centred, with the text
    // and an empty gauge, modal to the whole program while it is up (the work lets window
    // messages through so that it paints, and nothing else may start meanwhile); Advance moves
    // the gauge (and changes the text when one is given); End hides it.
    void Begin(const QString& text, int maximum);
    void Advance(const QString& text = {});
    void End();

    // StepProgress(maximum, close) over the window: a maximum above 0 restarts the gauge with
    // "Atualizando Base de Dados" and shows it; every call advances it by one and lets the window
    // paint; close hides it afterwards.
    static std::function<void(int, bool)> StepProgress();

    // Begin on construction, End on destruction, however the work ends.
    class Shown {
    public:
        Shown(const QString& text, int maximum) { Instance().Begin(text, maximum); }
        ~Shown() { Instance().End(); }
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
    };

private:
    TFrmProgressoControleAcesso();
    QLabel* message_;
    QProgressBar* gauge_;
};
