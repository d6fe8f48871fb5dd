// 1,000,000 synthetic mouse moves delivered to a widget through the application, with the idle
// watcher's filter installed, against the same events without it (the floor). Rounds alternate
// the two so that both see the same machine; prints the medians and their ratio.
#include "login-ui/TempoOcioso.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Alvo : public QWidget {
public:
    long movimentos = 0;

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        ++movimentos;
        e->accept();
    }
};

double Rodada(Alvo& alvo, int eventos) {
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < eventos; ++i) {
        const QPointF p(i % 200, (i / 200) % 100);
        QMouseEvent e(QEvent::MouseMove, p, alvo.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&alvo, &e);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = argc > 1 ? std::atoi(argv[1]) : 7;
    const int eventos = argc > 2 ? std::atoi(argv[2]) : 1000000;
    Alvo alvo;
    alvo.setMouseTracking(true);
    alvo.resize(200, 100);
    alvo.show();
    QApplication::processEvents();

    Rodada(alvo, eventos / 10);  // warm-up
    std::vector<double> piso, vigia;
    for (int r = 0; r < rodadas; ++r) {
        piso.push_back(Rodada(alvo, eventos));
        TTempoOcioso tempo;
        tempo.SetTempoOcioso(300000);
        tempo.SetActive(true);
        vigia.push_back(Rodada(alvo, eventos));
    }
    const double p = Mediana(piso), v = Mediana(vigia);
    std::printf("events per round      %d\nrounds                %d\n", eventos, rodadas);
    std::printf("floor (no watcher)    %.1f ms median (%.1f ns/event)\n", p, p * 1e6 / eventos);
    std::printf("with the idle watcher %.1f ms median (%.1f ns/event)\n", v, v * 1e6 / eventos);
    std::printf("ratio                 %.3f\n", v / p);
    std::fflush(stdout);
    return alvo.movimentos == 0 ? 1 : 0;
}
