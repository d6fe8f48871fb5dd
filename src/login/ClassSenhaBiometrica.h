#pragma once
// The fingerprint reader behind one abstract class, and the users enrolled for fingerprint
// login. The families wrap a vendor SDK through a small interface each (LeitorSdk.h); where
// no SDK exists the family's constructor fails and the windows go on without a reader.
#include "data/Outcome.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace db {
class Connection;
}

struct TDigitais {
    std::string Digital1, Digital2, Digital3;
};

struct TUsuarioBiometrico {
    std::string Usuario;
    std::string Senha;  // as stored in CadUsua (digit-triple code)
    TDigitais Digitais;
};

// Owns its users.
class TColecaoUsuarioBiometrico {
public:
    void Adicionar(TUsuarioBiometrico usuario) { itens_.push_back(std::move(usuario)); }
    std::size_t Count() const { return itens_.size(); }
    bool Vazia() const { return itens_.empty(); }
    const TUsuarioBiometrico& operator[](std::size_t i) const { return itens_[i]; }
    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    std::vector<TUsuarioBiometrico> itens_;
};

// The users whose three templates are all filled, ordered by name.
TColecaoUsuarioBiometrico CarregarUsuariosBiometricos(db::Connection& connection);

// ParaCad.ModeloLeitorDigital, trimmed; empty when it cannot be read.
std::string LerModeloLeitorDigital(db::Connection& connection);

class TSenhaBiometrica {
public:
    // Read handler: owner, a result flag (the family's) and the message of the capture.
    using EventoLeitura = std::function<void(void* dono, int flag, const std::string& mensagem)>;
    // Capture-notice handler: owner and the capture's action result.
    using EventoCaptura = std::function<void(void* dono, int actionResult)>;

    TSenhaBiometrica() { LimparTemplates(); }
    virtual ~TSenhaBiometrica() = default;
    TSenhaBiometrica(const TSenhaBiometrica&) = delete;
    TSenhaBiometrica& operator=(const TSenhaBiometrica&) = delete;

    virtual int IndiceDispositivo() { return -1; }
    virtual int QuantidadeDispositivos() { return 0; }
    virtual std::string VersaoDispositivo() { return {}; }
    virtual bool EstaAtivo() { return false; }
    virtual bool Ativar() { return false; }
    virtual bool Desativar() { return false; }
    virtual TSenhaBiometrica& DefinirModo(std::uint8_t modo);
    // A new user owned by the caller, or none.
    virtual std::unique_ptr<TUsuarioBiometrico> Identificar(const TColecaoUsuarioBiometrico& usuarios);
    virtual std::string TemplateTexto() { return {}; }

    bool AtivarSeInativo();
    bool DesativarSeAtivo();
    bool Reiniciar();
    void ModoDesligado() { modo_ = 0; }
    void LimparTemplates() { template1_.clear(), template2_.clear(), template3_.clear(); }

    void SetOnLeitura(void* dono, EventoLeitura evento) { donoLeitura_ = dono, onLeitura_ = std::move(evento); }
    void SetOnAvisoCaptura(void* dono, EventoCaptura evento) { donoAviso_ = dono, onAviso_ = std::move(evento); }
    // What went wrong inside a capture event, which nobody else could be told: the window
    // listening to the reader shows it.
    void SetOnFalha(Outcome::Listener evento) { onFalha_ = std::move(evento); }
    void LimparEventos() { SetOnLeitura(nullptr, {}), SetOnAvisoCaptura(nullptr, {}), SetOnFalha({}); }
    bool TemOnLeitura() const { return static_cast<bool>(onLeitura_); }
    bool TemOnAvisoCaptura() const { return static_cast<bool>(onAviso_); }
    bool TemOnFalha() const { return static_cast<bool>(onFalha_); }
    void* DonoLeitura() const { return donoLeitura_; }

    std::uint8_t Modo() const { return modo_; }
    std::uint8_t Resultado() const { return resultado_; }
    const std::string& Template1() const { return template1_; }

    static constexpr const char* kErroAtivar =
        "Erro de comunicação com o leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado "
        "e se está conectado.\rNão será possível ativar o dispositivo.\rErro: ";
    static constexpr const char* kErroDesativar =
        "Erro de comunicação com leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado "
        "e se está conectado.\rNão será possível desativar o dispositivo.\rErro: ";

protected:
    void Leu(int flag, const std::string& mensagem) {
        if (onLeitura_) onLeitura_(donoLeitura_, flag, mensagem);
    }
    void Avisa(int actionResult) {
        if (onAviso_) onAviso_(donoAviso_, actionResult);
    }
    void Falhou(const std::string& texto) {
        if (onFalha_) onFalha_({DialogKind::Error, texto, {}, DialogIcon::Error});
    }

    std::uint8_t modo_ = 0;
    std::uint8_t resultado_ = 0;
    std::string template1_, template2_, template3_;

private:
    void* donoLeitura_ = nullptr;
    void* donoAviso_ = nullptr;
    EventoLeitura onLeitura_;
    EventoCaptura onAviso_;
    Outcome::Listener onFalha_;
};

// The one reader of the process: created by the login window, shared with the supervisor
// dialog, freed with the login window.
extern std::unique_ptr<TSenhaBiometrica> gSenhaBiometrica;
