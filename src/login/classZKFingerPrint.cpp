/*
 * Wraps a family "0" engine whose captures arrive as events. The constructor registers a callback
 * that forwards to OnCapture and turns its exceptions into Falhou, and the destructor unregisters
 * it. OnCapture ignores events while the engine is inactive; in mode 3 it copies the engine's
 * template into all three slots before calling Leu. Identificar checks each user's three stored
 * fingerprints against the matching slots and clears the templates on every exit.
 */
#include "login/classZKFingerPrint.h"

TZKFingerPrint::TZKFingerPrint() {
    try {
        engine_ = ReaderSdkProvider::Atual().CriarZK();
        // A failing capture event is reported as an error to the listening window, as any
        // event of the message loop would be, never left to the loop itself.
        engine_->SetOnCapture([this](bool actionResult, const std::string& aTemplate) {
            try {
                OnCapture(actionResult, aTemplate);
            } catch (const std::exception& e) {
                Falhou(e.what());
            }
        });
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kErroCriar) + e.what());
    }
}

TZKFingerPrint::~TZKFingerPrint() {
    // Cleared so the engine holds no callback to this object once it is gone.
    if (engine_) engine_->SetOnCapture({});
}

bool TZKFingerPrint::EstaAtivo() {
    try {
        return engine_->Active();
    } catch (const std::exception&) {
        return false;
    }
}

bool TZKFingerPrint::Ativar() { return engine_->InitEngine() == 0; }

bool TZKFingerPrint::Desativar() {
    engine_->EndEngine();
    return true;
}

// Queries on an inactive or failing engine give -1, 0 or an empty string instead of throwing.
int TZKFingerPrint::IndiceDispositivo() {
    try {
        return EstaAtivo() ? engine_->SensorIndex() : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int TZKFingerPrint::QuantidadeDispositivos() {
    try {
        return EstaAtivo() ? engine_->SensorCount() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TZKFingerPrint::VersaoDispositivo() {
    try {
        return EstaAtivo() ? engine_->SensorSN() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::string TZKFingerPrint::TemplateTexto() { return engine_->GetTemplateAsString(); }

void TZKFingerPrint::OnCapture(bool actionResult, const std::string&) {
    if (!EstaAtivo()) return;
    Avisa(actionResult ? 1 : 0);
    resultado_ = 0;
    std::string mensagem;
    if (modo_ == 3) {
        try {
            const std::string capturado = engine_->GetTemplateAsString();
            template1_ = template2_ = template3_ = capturado;
            mensagem = "Leitura biomêtrica feita com sucesso.";
            resultado_ = 1;
        } catch (const std::exception& e) {
            resultado_ = 2;
            // Thrown past Leu, so the listener hears of it only through Falhou, with resultado_
            // left at 2.
            throw std::runtime_error(std::string("Erro ao efetuar leitura biomêtrica.(") + e.what() + ").");
        }
    }
    // Reports the engine's action result, not resultado_, so in a mode other than 3 a successful
    // read is still reported, with an empty message.
    Leu(actionResult ? 1 : 0, mensagem);
}

std::unique_ptr<TUsuarioBiometrico> TZKFingerPrint::Identificar(const TColecaoUsuarioBiometrico& usuarios) {
    struct Limpa {
        TSenhaBiometrica& leitor;
        ~Limpa() { leitor.LimparTemplates(); }
    } limpa{*this};
    if (template1_.empty() && template2_.empty() && template3_.empty()) return nullptr;
    for (const auto& u : usuarios) {
        bool mudou = false;
        // Slot n is compared only with Digital n, and the first user for whom any slot matches is
        // returned.
        if (engine_->VerFingerFromStr(u.Digitais.Digital1, template1_, false, mudou) ||
            engine_->VerFingerFromStr(u.Digitais.Digital2, template2_, false, mudou) ||
            engine_->VerFingerFromStr(u.Digitais.Digital3, template3_, false, mudou))
            return std::make_unique<TUsuarioBiometrico>(u);
    }
    return nullptr;
}
