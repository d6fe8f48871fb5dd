#pragma once
// The login window's fingerprint operations without widgets: starting the process's reader,
// the finger read, and the restart of F2. The window gives its controls as callbacks.
#include "data/Outcome.h"
#include "login/ClassSenhaBiometrica.h"

#include <functional>
#include <optional>
#include <string>

class LoginFingerprint {
public:
    struct Janela {
        std::function<void(bool)> mostraBotao;    // BtReativarLeitor shown
        std::function<void(bool)> aguarde;        // "Aguarde..." shown and the button disabled
        std::function<void()> processMessages;
        std::function<void()> focoUsuario;
        // The finger's user and password go into the fields and the login check runs.
        std::function<void(const std::string& usuario, const std::string& senha)> validaLogin;
    };
    LoginFingerprint(db::Connection& connection, Janela janela, Outcome::Listener notify);
    ~LoginFingerprint();

    void PIniciaLeitorBiometrico();
    void PDigitalLida();
    void PReativaLeitor();
    void FormClose();    // the reader stops listening for this window
    void FormDestroy();  // the reader is stopped and freed

    bool ModoLeitor() const { return modoLeitor_; }

    static constexpr const char* kProblemas = "Problemas ao iniciar leitor biométrico.\rMotivo: ";
    static constexpr const char* kNegado = "Permissão não concedida.";

private:
    void Aviso(DialogKind kind, const std::string& texto);

    db::Connection& connection_;
    Janela janela_;
    Outcome::Listener notify_;
    bool modoLeitor_ = true;
    std::optional<TColecaoUsuarioBiometrico> usuarios_;
};
