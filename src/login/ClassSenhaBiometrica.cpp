/*
 * Supplies the reader-SDK provider, the base reader with inert defaults, and the database reads
 * for fingerprint login. A function-local static holds the current provider. It starts as one
 * whose every factory throws, and Instalar swaps it while returning the previous one. The base
 * reader's AtivarSeInativo, DesativarSeAtivo and Reiniciar build on the virtual Ativar, Desativar
 * and EstaAtivo. They re-throw any failure with a fixed Portuguese prefix.
 */
#include "login/ClassSenhaBiometrica.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "login/LeitorSdk.h"

std::unique_ptr<TSenhaBiometrica> gSenhaBiometrica;

namespace {

// The product on this platform: no reader SDK.
class NoReaderSdk : public ReaderSdkProvider {
public:
    // Both factories throw kMotivo, so any attempt to create a reader family fails here.
    std::unique_ptr<IZKFPEngX> CriarZK() override { throw std::runtime_error(kMotivo); }
    std::unique_ptr<INBioBSP> CriarNitgen() override { throw std::runtime_error(kMotivo); }

private:
    static constexpr const char* kMotivo = "Nenhum driver de leitor biométrico está disponível neste sistema.";
};

std::unique_ptr<ReaderSdkProvider>& Provedor() {
    // A function-local static is built on its first use, so Atual and Instalar always find a
    // provider.
    static std::unique_ptr<ReaderSdkProvider> provedor = std::make_unique<NoReaderSdk>();
    return provedor;
}

}  // namespace

ReaderSdkProvider& ReaderSdkProvider::Atual() { return *Provedor(); }

std::unique_ptr<ReaderSdkProvider> ReaderSdkProvider::Instalar(std::unique_ptr<ReaderSdkProvider> provedor) {
    auto anterior = std::move(Provedor());
    // Installing null puts the no-reader default back, so Atual never dereferences an empty
    // pointer; the caller can restore the returned one later.
    Provedor() = provedor ? std::move(provedor) : std::make_unique<NoReaderSdk>();
    return anterior;
}

TSenhaBiometrica& TSenhaBiometrica::DefinirModo(std::uint8_t modo) {
    modo_ = modo;
    return *this;
}

std::unique_ptr<TUsuarioBiometrico> TSenhaBiometrica::Identificar(const TColecaoUsuarioBiometrico&) { return nullptr; }

bool TSenhaBiometrica::AtivarSeInativo() {
    try {
        // Ativar runs only when EstaAtivo is false; a throw from either call gains the kErroAtivar
        // prefix.
        return EstaAtivo() || Ativar();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kErroAtivar) + e.what());
    }
}

bool TSenhaBiometrica::DesativarSeAtivo() {
    try {
        // Desativar runs only while active, so an inactive reader counts as stopped.
        return !EstaAtivo() || Desativar();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kErroDesativar) + e.what());
    }
}

bool TSenhaBiometrica::Reiniciar() {
    bool parou = false;
    try {
        // Desativar is called even when inactive; the base version returns false, so Reiniciar
        // then skips reactivation and returns false.
        parou = Desativar();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kErroDesativar) + e.what());
    }
    return parou && AtivarSeInativo();
}

TColecaoUsuarioBiometrico CarregarUsuariosBiometricos(db::Connection& connection) {
    db::Query q(connection);
    // Under SQL comparison rules, rows with an empty or NULL template fail the filter and are left
    // out.
    q.SetSql("Select Usuario, Senha, Digital1, Digital2, Digital3 From CadUsua\n"
             "Where Digital1 <> '' and Digital2 <> '' and Digital3 <> ''\n"
             "Order by Usuario");
    TColecaoUsuarioBiometrico usuarios;
    for (q.Open(); !q.Eof(); q.Next())
        usuarios.Adicionar({q.FieldByName("Usuario").AsString(),
                            q.FieldByName("Senha").AsString(),
                            {q.FieldByName("Digital1").AsString(), q.FieldByName("Digital2").AsString(),
                             q.FieldByName("Digital3").AsString()}});
    return usuarios;
}

std::string LerModeloLeitorDigital(db::Connection& connection) {
    // A missing row, a missing column or any exception while querying all give an empty model.
    try {
        db::Query q(connection);
        q.SetSql("Select * from ParaCad");
        q.Open();
        if (q.Eof()) return {};
        for (std::size_t i = 0; i < q.FieldCount(); ++i)
            if (UpperText(q.FieldAt(i).Name()) == "MODELOLEITORDIGITAL") return TrimText(q.FieldAt(i).AsString());
    } catch (const std::exception&) {
        // An unreadable setting counts as no reader.
    }
    return {};
}
