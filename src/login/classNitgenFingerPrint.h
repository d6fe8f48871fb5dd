/*
 * Declares the family "1" reader over an INBioBSP object it owns; the constructor creates that
 * object through ReaderSdkProvider and enumerates the devices.
 */
#pragma once
// Family "1": always active; DefinirModo(3) performs one blocking capture at once.
#include "login/ClassSenhaBiometrica.h"
#include "login/LeitorSdk.h"

class TClassNitgenFingerPrint : public TSenhaBiometrica {
public:
    TClassNitgenFingerPrint();  // throws the construction error

    int IndiceDispositivo() override;
    int QuantidadeDispositivos() override;
    std::string VersaoDispositivo() override;
    bool EstaAtivo() override { return true; }
    bool Ativar() override;
    bool Desativar() override;
    TSenhaBiometrica& DefinirModo(std::uint8_t modo) override;
    std::unique_ptr<TUsuarioBiometrico> Identificar(const TColecaoUsuarioBiometrico& usuarios) override;
    std::string TemplateTexto() override;

    // Prefixed to the SDK's message when construction fails.
    static constexpr const char* kErroCriar =
        "Erro ao inicializar leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se "
        "está conectado\rErro: ";

private:
    // Runs after each successful open in Ativar.
    void ProcessarCaptura();
    // Created once in the constructor and used by every method.
    std::unique_ptr<INBioBSP> bsp_;
};
