#pragma once
// Raises OnOcioso when the application has had no keyboard or mouse input for TempoOcioso
// milliseconds. Input is seen by an event filter on the application object; the filter only
// notes the moment of the input, and one timer compares it with the interval, so the many
// mouse moves cost next to nothing.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class TTempoOcioso : public QObject {
public:
    explicit TTempoOcioso(QObject* parent = nullptr);
    ~TTempoOcioso() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    std::uint32_t TempoOcioso() const { return tempo_; }
    void SetTempoOcioso(std::uint32_t milissegundos);
    void SetOnOcioso(std::function<void()> evento) { onOcioso_ = std::move(evento); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Verifica();
    // Milliseconds of a monotonic clock; the coarse one where there is one (a few ns to read,
    // a few ms of resolution, which an idle time measured in minutes does not notice).
    static std::int64_t Agora();

    bool active_ = true;
    std::uint32_t tempo_ = 1000;
    std::function<void()> onOcioso_;
    QTimer timer_;
    std::int64_t ultimaEntrada_ = 0;
};

// Whether this program is the active application of the desktop; tests set the answer.
bool AplicacaoAtiva();
void SetAplicacaoAtivaForTests(std::optional<bool> ativa);
