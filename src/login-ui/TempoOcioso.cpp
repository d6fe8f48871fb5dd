#include "login-ui/TempoOcioso.h"

#include "login/BloqueioOcioso.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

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

TTempoOcioso::TTempoOcioso(QObject* parent) : QObject(parent), ultimaEntrada_(Agora()) {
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
    ultimaEntrada_ = Agora();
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
            if (button != Qt::LeftButton && button != Qt::RightButton) break;
            [[fallthrough]];
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Only the moment is noted; the timer looks at it when it fires.
            ultimaEntrada_ = Agora();
            break;
        default: break;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The clock's step in ms (rounded up): a moment read from it may lie up to one step behind.
std::int64_t Passo() {
#ifdef CLOCK_MONOTONIC_COARSE
    static const std::int64_t passo = [] {
        timespec res{};
        clock_getres(CLOCK_MONOTONIC_COARSE, &res);
        return static_cast<std::int64_t>(res.tv_sec) * 1000 + (res.tv_nsec + 999999) / 1000000;
    }();
    return passo;
#else
    return 0;
#endif
}

}  // namespace

std::int64_t TTempoOcioso::Agora() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#else
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#endif
}

void TTempoOcioso::Verifica() {
    if (!active_ || tempo_ == 0) return;
    const std::int64_t intervalo = std::min(tempo_, kMaiorIntervaloOcioso);
    // Never early: the last input may have come up to one clock step after the moment noted.
    const std::int64_t passado = Agora() - ultimaEntrada_ - Passo();
    if (passado < intervalo) {
        timer_.start(static_cast<int>(intervalo - passado));
        return;
    }
    // It goes on firing, one interval after the other, until its user stops it.
    ultimaEntrada_ = Agora();
    timer_.start(static_cast<int>(intervalo));
    if (onOcioso_) onOcioso_();
}
