#include "web/JSON.h"

namespace {

const nlohmann::json& Nulo() {
    static const nlohmann::json nulo;
    return nulo;
}

// Never throws: invalid UTF-8 inside a value is replaced rather than refused.
std::string Escrever(const nlohmann::json& valor) {
    try {
        return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

}  // namespace

TJSONParserBase::TJSONParserBase(const std::string& text) {
    auto valor = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    valido_ = !valor->is_discarded();
    if (!valido_) *valor = nullptr;
    valor_ = valor.get();
    dono_ = std::move(valor);
}

TJSONParserBase::TJSONParserBase(nlohmann::json value)
    : dono_(std::make_shared<const nlohmann::json>(std::move(value))), valor_(dono_.get()), valido_(!valor_->is_null()) {}

std::string TJSONParserBase::Texto() const { return valido_ ? Escrever(*valor_) : std::string(); }

const nlohmann::json& TJSONParserBase::Campo(const std::string& nome) const {
    if (!valor_->is_object()) return Nulo();
    const auto it = valor_->find(nome);
    return it == valor_->end() ? Nulo() : *it;
}

const nlohmann::json& TJSONParserBase::Elemento(int indice) const {
    if (indice < 0) return Nulo();
    const auto i = static_cast<std::size_t>(indice);
    if (valor_->is_array()) return i < valor_->size() ? (*valor_)[i] : Nulo();
    if (valor_->is_object() && i < valor_->size()) {
        auto it = valor_->begin();
        std::advance(it, indice);
        return *it;
    }
    return Nulo();
}

std::string TJSONParserBase::Valor(const std::string& nome) const {
    const auto& campo = Campo(nome);
    if (campo.is_string()) return campo.get_ref<const std::string&>();
    if (campo.is_null()) return {};
    return Escrever(campo);
}

std::string TJSONParserBase::Membro(const std::string& nome) const {
    const auto& campo = Campo(nome);
    return campo.is_null() && !(valor_->is_object() && valor_->contains(nome)) ? std::string() : Escrever(campo);
}

std::string TJSONParserBase::Filho(int indice) const {
    if (indice < 0 || !valor_->is_structured() || static_cast<std::size_t>(indice) >= valor_->size()) return {};
    return Escrever(Elemento(indice));
}

int TJSONParserBase::Quantidade() const {
    return valor_->is_structured() ? static_cast<int>(valor_->size()) : 0;
}
