/*
 * Drives the process-wide fingerprint reader gSenhaBiometrica on behalf of one login window.
 * PIniciaLeitorBiometrico creates the reader on first use from the configured model, wires its
 * read and failure events to this object, and loads the biometric users once. Each read then
 * reaches PDigitalLida, which identifies the finger, decodes the stored password and hands both to
 * the window's login check. PReativaLeitor restarts and rewires the reader, FormClose detaches
 * this window from it, and FormDestroy stops and frees the shared reader.
 */
#include "login/LeitorTelaSenha.h"

#include "data/UCriptografiaUtil.h"
#include "log/LogArquivo.h"
#include "login/FingerprintReaders.h"

LoginFingerprint::LoginFingerprint(db::Connection& connection, Janela janela, Outcome::Listener notify)
    : connection_(connection), janela_(std::move(janela)), notify_(std::move(notify)) {}

LoginFingerprint::~LoginFingerprint() {
    // The reader must never call back into a window that is gone.
    if (gSenhaBiometrica && gSenhaBiometrica->DonoLeitura() == this) gSenhaBiometrica->LimparEventos();
}

void LoginFingerprint::Aviso(DialogKind kind, const std::string& texto) {
    // The icon follows the kind: warnings get the warning icon, and every other kind gets the
    // information icon.
    if (notify_) notify_({kind, texto, {}, kind == DialogKind::Warning ? DialogIcon::Warning : DialogIcon::Information});
}

void LoginFingerprint::PIniciaLeitorBiometrico() {
    // The restart button stays hidden unless the whole setup below completes.
    if (janela_.mostraBotao) janela_.mostraBotao(false);
    const std::string modelo = LerModeloLeitorDigital(connection_);
    // An empty model means no reader is configured, so the window stays keyboard-only.
    if (modelo.empty()) return;
    // The reader is shared by the process and built only once; later calls reuse it.
    if (!gSenhaBiometrica) {
        try {
            gSenhaBiometrica = CriarSenhaBiometrica(modelo);
        } catch (const std::exception& e) {
            // No reader: the window works by typing.
            TLogArquivo::getInstancia().LogError("TTelaSenha", e.what());
        }
    }
    if (!gSenhaBiometrica) return;
    try {
        TSenhaBiometrica& leitor = *gSenhaBiometrica;
        leitor.AtivarSeInativo();
        leitor.SetOnAvisoCaptura(nullptr, {});
        // Registering this object as the read owner is what lets the destructor detect that the
        // events still point here.
        leitor.SetOnLeitura(this, [this](void*, int, const std::string&) { PDigitalLida(); });
        leitor.SetOnFalha([this](const Notice& n) {
            if (notify_) notify_(n);
        });
        // Users load once and stay until FormClose drops them. An empty list turns reader mode
        // off, and no shown code sets it back.
        if (!usuarios_) {
            usuarios_ = CarregarUsuariosBiometricos(connection_);
            if (usuarios_->Vazia()) modoLeitor_ = false;
        }
        if (modoLeitor_) leitor.DefinirModo(3);
        if (janela_.mostraBotao) janela_.mostraBotao(true);
    } catch (const std::exception& e) {
        Aviso(DialogKind::Warning, std::string(kProblemas) + e.what());
    }
}

void LoginFingerprint::PDigitalLida() {
    if (!gSenhaBiometrica || LerModeloLeitorDigital(connection_).empty()) return;
    // Without a loaded user list, identification runs against an empty collection.
    const auto usuario = gSenhaBiometrica->Identificar(usuarios_ ? *usuarios_ : TColecaoUsuarioBiometrico{});
    if (!usuario) {
        Aviso(DialogKind::Warning, kNegado);
        return;
    }
    std::string senha;
    try {
        // A stored password that cannot be decoded shows its message and stops this login.
        senha = DecodeStoredPassword(usuario->Usuario, usuario->Senha);
    } catch (const std::runtime_error& e) {
        Aviso(DialogKind::Warning, e.what());
        return;
    }
    if (janela_.validaLogin) janela_.validaLogin(usuario->Usuario, senha);
}

void LoginFingerprint::PReativaLeitor() {
    if (janela_.aguarde) janela_.aguarde(true);
    if (janela_.processMessages) janela_.processMessages();
    // Fim restores focus and clears the wait state on every way out, including the early return
    // and exceptions.
    struct Fim {
        Janela& j;
        ~Fim() {
            if (j.focoUsuario) j.focoUsuario();
            if (j.aguarde) j.aguarde(false);
        }
    } fim{janela_};
    if (!gSenhaBiometrica) {
        Aviso(DialogKind::Warning,
              "Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor está instalado corretamente "
              "e reinicie o sistema.");
        return;
    }
    // After a successful restart, PIniciaLeitorBiometrico rewires the events and shows the button
    // again.
    if (gSenhaBiometrica->Reiniciar()) {
        PIniciaLeitorBiometrico();
        Aviso(DialogKind::Information, "Reativação feita com sucesso.");
    } else {
        Aviso(DialogKind::Information, "Reativação não realizada.\rVerifique se o leitor está instalado corretamente.");
    }
}

void LoginFingerprint::FormClose() {
    if (gSenhaBiometrica) {
        gSenhaBiometrica->ModoDesligado();
        gSenhaBiometrica->LimparEventos();
    }
    // Dropping the users makes the next PIniciaLeitorBiometrico load them again.
    usuarios_.reset();
}

void LoginFingerprint::FormDestroy() {
    if (!gSenhaBiometrica) return;
    try {
        gSenhaBiometrica->LimparEventos();
        gSenhaBiometrica->DesativarSeAtivo();
    } catch (const std::exception& e) {
        TLogArquivo::getInstancia().LogError("TTelaSenha", e.what());
    }
    // The reader is released even when stopping it threw, so a later start builds a new one.
    gSenhaBiometrica.reset();
}
