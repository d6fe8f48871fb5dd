#pragma once
// Family "0": captures arrive as events of the engine control; DefinirModo only stores the mode.
#include "login/ClassSenhaBiometrica.h"
#include "login/LeitorSdk.h"

class TZKFingerPrint : public TSenhaBiometrica {
public:
    TZKFingerPrint();  // throws the construction error
    ~TZKFingerPrint() override;

    int IndiceDispositivo() override;
    int QuantidadeDispositivos() override;
    std::string VersaoDispositivo() override;
    bool EstaAtivo() override;
    bool Ativar() override;
    bool Desativar() override;
    std::unique_ptr<TUsuarioBiometrico> Identificar(const TColecaoUsuarioBiometrico& usuarios) override;
    std::string TemplateTexto() override;

    // The engine's capture event.
    void OnCapture(bool actionResult, const std::string& aTemplate);

    static constexpr const char* kErroCriar =
        "Erro ao inicializar Leitor Biomêtrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se "
        "está conectado\rErro: ";

private:
    std::unique_ptr<IZKFPEngX> engine_;
};
