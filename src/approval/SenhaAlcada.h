#pragma once
// "Senha Alçada": a second person (a manager) approves what the logged user may not do alone,
// by user and password or by finger. The caller reads Aprovado and UsuarioAprovador after the
// modal display and creates a new dialog for the next request.
#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TFSenhaAlcada : public QDialog {
public:
    explicit TFSenhaAlcada(QWidget* parent = nullptr);

    bool Aprovado() const { return aprovado_; }
    const std::string& UsuarioAprovador() const { return usuarioAprovador_; }

    bool FValidaAlcada();
    void PAprova();

    // Fingerprint approval. The process-wide reader is not there yet: every reader operation
    // below takes its "no reader" path, and the panel stays hidden.
    void PIniciaLeitorAlcada();
    void PDigitalLidaAlcada();
    void PReativaLeitorAlcada();
    struct UsuarioDigital {
        std::string usuario;
        std::string senha;  // digit-triple code, as stored
        std::string digitais[3];
    };
    std::vector<UsuarioDigital> FCarregaUsuariosAlcada();

    static constexpr int kAlturaPainel = 28;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void FormKeyDown(int key, bool& handled);
    void BtOkClick();
    // Runs a handler; an exception becomes an error dialog and never reaches the event loop.
    void Guarded(const std::function<void()>& handler);

    // The reader's operations, one each; without a reader: no reader, nothing done.
    bool ExisteLeitor() const;
    bool LeitorEstaAtivo();
    bool LeitorAtivarSeInativo();
    void LeitorRegistraJanela();  // clears the capture notice, owner + read handler, mode 3
    void LeitorLiberaJanela();    // mode off, handlers cleared
    bool LeitorReiniciar();
    // The user whose finger was read, among the loaded ones, and the reader's message.
    std::optional<UsuarioDigital> LeitorIdentificar(std::string& mensagem);

    bool aprovado_ = false;
    std::string usuarioAprovador_;
    std::string modeloLeitorDigital_;  // ParaCad.ModeloLeitorDigital; empty: no reader configured
    std::optional<std::vector<UsuarioDigital>> usuariosDigitais_;
    bool closed_ = false;
    std::string mensagemLeitor_;  // the reader's text of the last capture
    QLineEdit *edUsuario_, *edSenha_;
    QPushButton *btOk_, *btCancelar_, *btReativarLeitor_;
    QWidget* panelBiometria_;
    QLabel *lbMensagemSenhaBiometrica_, *lbAguardaLeitor_;
};
