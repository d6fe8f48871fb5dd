#include "web/JSON.h"

#include "platform/Utf8.h"

#include <cctype>
#include <optional>

namespace {

// While parsing, a byte that is not part of well-formed UTF-8 stands as U+10FF00 + byte: the
// parser refuses such bytes, but a document's text must reach its reader as received (a fiscal
// XML altered by one byte no longer matches its signature).
constexpr char32_t kByteGuardado = 0x10FF00;

const nlohmann::json& Nulo() {
    static const nlohmann::json nulo;
    return nulo;
}

// Never throws: invalid UTF-8 inside a value is replaced rather than refused. Writing out is
// recursive: only values the parse let through (kProfundidadeMaxima) get here.
std::string Escrever(const nlohmann::json& valor) {
    try {
        return valor.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

// Whether arrays and objects nest no deeper than `limite` (brackets inside strings not counted).
bool AninhamentoAceito(std::string_view texto, int limite) {
    int nivel = 0;
    bool emTexto = false, escape = false;
    for (const char c : texto) {
        if (emTexto) {
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') emTexto = false;
        } else if (c == '"') {
            emTexto = true;
        } else if (c == '[' || c == '{') {
            if (++nivel > limite) return false;
        } else if (c == ']' || c == '}') {
            --nivel;
        }
    }
    return true;
}

// The text with its stray bytes standing as code points (above); nothing when it has none, or
// already holds one of those code points (as itself or as a \uDBFF escape), which would make
// the way back ambiguous.
std::optional<std::string> GuardarBytes(std::string_view texto) {
    std::string out;
    bool guardou = false;
    out.reserve(texto.size() + texto.size() / 8);
    for (std::size_t at = 0; at < texto.size();) {
        const auto [cp, tamanho] = platform::DecodeUtf8(texto, at);
        if (tamanho == 0) {
            platform::AppendUtf8(kByteGuardado + static_cast<unsigned char>(texto[at]), out);
            guardou = true;
            ++at;
            continue;
        }
        if (cp >= kByteGuardado) return std::nullopt;
        if (cp == '\\' && at + 5 < texto.size() && texto[at + 1] == 'u') {
            std::string hex(texto.substr(at + 2, 4));
            for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (hex == "dbff") return std::nullopt;
        }
        out.append(texto.substr(at, static_cast<std::size_t>(tamanho)));
        at += static_cast<std::size_t>(tamanho);
    }
    if (!guardou) return std::nullopt;
    return out;
}

// The bytes GuardarBytes stood in for, back in their places.
std::string RestaurarBytes(const std::string& texto) {
    std::string out;
    out.reserve(texto.size());
    for (std::size_t at = 0; at < texto.size();) {
        const auto [cp, tamanho] = platform::DecodeUtf8(texto, at);
        if (tamanho == 4 && cp >= kByteGuardado) {
            out += static_cast<char>(cp - kByteGuardado);
        } else {
            out.append(texto, at, tamanho == 0 ? 1 : static_cast<std::size_t>(tamanho));
        }
        at += tamanho == 0 ? 1 : static_cast<std::size_t>(tamanho);
    }
    return out;
}

nlohmann::json Ler(std::string_view texto) {
    if (!AninhamentoAceito(texto, TJSONParserBase::kProfundidadeMaxima))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(texto, nullptr, false);
}

}  // namespace

TJSONParserBase::TJSONParserBase(const std::string& text) {
    auto valor = std::make_shared<nlohmann::json>(Ler(text));
    if (valor->is_discarded()) {
        if (const auto guardado = GuardarBytes(text)) {
            *valor = Ler(*guardado);
            bytesGuardados_ = !valor->is_discarded();
        }
    }
    valido_ = !valor->is_discarded();
    if (!valido_) *valor = nullptr;
    valor_ = valor.get();
    dono_ = std::move(valor);
}

TJSONParserBase::TJSONParserBase(nlohmann::json value)
    : dono_(std::make_shared<const nlohmann::json>(std::move(value))), valor_(dono_.get()), valido_(!valor_->is_null()) {}

std::string TJSONParserBase::Texto() const { return valido_ ? Escrito(*valor_) : std::string(); }

std::string TJSONParserBase::Escrito(const nlohmann::json& valor) const {
    return bytesGuardados_ ? RestaurarBytes(Escrever(valor)) : Escrever(valor);
}

TJSONParserBase TJSONParserBase::Parte(const nlohmann::json& parte) const {
    TJSONParserBase p(dono_, parte);
    p.bytesGuardados_ = bytesGuardados_;
    return p;
}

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
    if (campo.is_string())
        return bytesGuardados_ ? RestaurarBytes(campo.get_ref<const std::string&>()) : campo.get_ref<const std::string&>();
    // A list or an object where a plain value was expected reads as empty, never written out.
    if (campo.is_null() || campo.is_structured()) return {};
    return Escrito(campo);
}

std::string TJSONParserBase::Membro(const std::string& nome) const {
    const auto& campo = Campo(nome);
    return campo.is_null() && !(valor_->is_object() && valor_->contains(nome)) ? std::string() : Escrito(campo);
}

std::string TJSONParserBase::Filho(int indice) const {
    if (indice < 0 || !valor_->is_structured() || static_cast<std::size_t>(indice) >= valor_->size()) return {};
    return Escrito(Elemento(indice));
}

int TJSONParserBase::Quantidade() const {
    return valor_->is_structured() ? static_cast<int>(valor_->size()) : 0;
}
