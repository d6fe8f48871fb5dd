/*
 * Drives a reader of family "1" through the INBioBSP object created in the constructor.
 * DefinirModo stores the mode and calls Ativar, which reopens the device and runs
 * ProcessarCaptura. Only mode 3 captures; it copies one encoded template into all three slots and
 * reports the result through Leu. Identificar then compares the first slot with each user's stored
 * fingerprints and clears the templates on every exit.
 */
#include "login/classNitgenFingerPrint.h"

TClassNitgenFingerPrint::TClassNitgenFingerPrint() {
    try {
        bsp_ = ReaderSdkProvider::Atual().CriarNitgen();
        bsp_->DeviceEnumerate();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kErroCriar) + e.what());
    }
}

bool TClassNitgenFingerPrint::Ativar() {
    // Closes the device currently open before opening again, so each call starts from a fresh
    // open.
    bsp_->DeviceClose(bsp_->DeviceOpenedDeviceID());
    bsp_->DeviceOpen(INBioBSP::kAutomatico);
    if (bsp_->ErrorCode() != 0) return false;
    ProcessarCaptura();
    return true;
}

bool TClassNitgenFingerPrint::Desativar() {
    bsp_->DeviceClose(INBioBSP::kAutomatico);
    return true;
}

TSenhaBiometrica& TClassNitgenFingerPrint::DefinirModo(std::uint8_t modo) {
    modo_ = modo;
    struct Desliga {
        std::uint8_t& modo;
        ~Desliga() { modo = 0; }
    } desliga{modo_};
    // Mode 1 runs Ativar three times; any other mode runs it once.
    for (int i = 0; i < (modo == 1 ? 3 : 1); ++i) Ativar();
    return *this;
}

void TClassNitgenFingerPrint::ProcessarCaptura() {
    resultado_ = 0;
    std::string mensagem;
    try {
        if (modo_ == 3) {
            bsp_->ExtractionSetWindowStyle(1);
            bsp_->ExtractionCapture(1);
            const std::string capturado = bsp_->ExtractionTextEncodeFIR();
            template1_ = template2_ = template3_ = capturado;
            mensagem = "Leitura biométrica feita com sucesso.";
            resultado_ = 1;
        }
    } catch (const std::exception& e) {
        mensagem = std::string("Erro ao efetuar leitura biométrica.(") + e.what() + ").";
        resultado_ = 2;
        // Leu hears of the failure before it is rethrown with the same text.
        Leu(resultado_, mensagem);
        throw std::runtime_error(mensagem);
    }
    Leu(resultado_, mensagem);
}

std::unique_ptr<TUsuarioBiometrico> TClassNitgenFingerPrint::Identificar(const TColecaoUsuarioBiometrico& usuarios) {
    struct Limpa {
        TSenhaBiometrica& leitor;
        ~Limpa() { leitor.LimparTemplates(); }
    } limpa{*this};
    // An empty capture matches nobody.
    if (template1_.empty()) return nullptr;
    for (const auto& u : usuarios) {
        auto matching = bsp_->NewMatching();
        matching->SetWindowStyle(1);
        for (const std::string* guardado : {&u.Digitais.Digital1, &u.Digitais.Digital2, &u.Digitais.Digital3}) {
            matching->VerifyMatch(template1_, *guardado);
            if (matching->MatchingResult() == 1) return std::make_unique<TUsuarioBiometrico>(u);
        }
    }
    return nullptr;
}

int TClassNitgenFingerPrint::IndiceDispositivo() {
    try {
        // Gives the ID of the first enumerated device, or -1 when none is found or the SDK call
        // fails.
        return bsp_->DeviceEnumCount() > 0 ? bsp_->DeviceEnumDeviceID(0) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int TClassNitgenFingerPrint::QuantidadeDispositivos() {
    try {
        return bsp_->DeviceEnumCount();
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TClassNitgenFingerPrint::VersaoDispositivo() {
    return std::to_string(bsp_->MajorVersion()) + "." + std::to_string(bsp_->MinorVersion());
}

std::string TClassNitgenFingerPrint::TemplateTexto() {
    try {
        return bsp_->GetTemplateAsString();
    } catch (const std::exception&) {
        return {};
    }
}
