/*
 * Watches input across the application through an event filter and calls onOcioso_ when none
 * arrives for the configured interval. Input events only stamp ultimaEntrada_. A single-shot timer
 * then compares the elapsed time with the interval and either re-arms for the remainder or fires
 * and re-arms for a full interval. SetActive and SetTempoOcioso restart the countdown from now.
 * AplicacaoAtiva reports Qt's application state unless a test has forced a value.
 */
#include "login/TempoOcioso.h"

#include "login/BloqueioOcioso.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Empty means no override; SetAplicacaoAtivaForTests stores a value here, and nullopt removes it.
std::optional<bool>& AtivaForcada() {
    static std::optional<bool> ativa;
    return ativa;
}

}  // namespace

bool AplicacaoAtiva() {
    if (AtivaForcada()) return *AtivaForcada();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void SetAplicacaoAtivaForTests(std::optional<bool> ativa) { AtivaForcada() = ativa; }

TTempoOcioso::TTempoOcioso(QObject* parent) : QObject(parent), ultimaEntrada_(Relogio::now()) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Verifica(); });
    // Filters stack: the ones installed before keep working.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    SetActive(true);
}

TTempoOcioso::~TTempoOcioso() {
    timer_.stop();
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TTempoOcioso::SetActive(bool value) {
    active_ = value;
    ultimaEntrada_ = Relogio::now();
    // An interval of 0 never fires.
    if (active_ && tempo_ > 0)
        timer_.start(static_cast<int>(std::min(tempo_, kMaiorIntervaloOcioso)));
    else
        timer_.stop();
}

void TTempoOcioso::SetTempoOcioso(std::uint32_t milissegundos) {
    if (milissegundos == tempo_) return;
    tempo_ = milissegundos;
    SetActive(active_);  // a running watcher restarts with the new interval
}

bool TTempoOcioso::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            // Only left and right clicks count as activity; other buttons reach the break and
            // leave the stamp alone.
            if (button != Qt::LeftButton && button != Qt::RightButton) break;
            [[fallthrough]];
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Only the moment is noted; the timer looks at it when it fires.
            ultimaEntrada_ = Relogio::now();
            break;
        default: break;
    }
    // Never consumes the event, so the application still receives it.
    return QObject::eventFilter(watched, event);
}

void TTempoOcioso::Verifica() {
    if (!active_ || tempo_ == 0) return;
    const auto intervalo = std::chrono::milliseconds(std::min(tempo_, kMaiorIntervaloOcioso));
    const auto passado = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - ultimaEntrada_);
    if (passado < intervalo) {
        // Input arrived after the timer was armed. With 60000 ms and the last key 45000 ms ago, it
        // re-arms for 15000 ms instead of firing.
        timer_.start(static_cast<int>((intervalo - passado).count()));
        return;
    }
    // It goes on firing, one interval after the other, until its user stops it.
    ultimaEntrada_ = Relogio::now();
    timer_.start(static_cast<int>(intervalo.count()));
    // Called after re-arming, so a callback that stops the watcher through SetActive(false) is not
    // undone.
    if (onOcioso_) onOcioso_();
}
