#pragma once
// A small reading facade over nlohmann::json: every reading error gives an empty text or 0,
// never an exception, so callers read optional members without guarding each step.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TJSONParserBase {
public:
    // Answers nested deeper than this are not read (none of the services' answers nests more
    // than three levels; a deep one would only exhaust the stack when written back out).
    static constexpr int kProfundidadeMaxima = 32;

    // Parses the text as received (UTF-8). Text that is not JSON, or nests arrays and objects
    // deeper than kProfundidadeMaxima, leaves nothing to read. Bytes that are not well-formed
    // UTF-8 inside strings are kept: the texts read give them back exactly.
    explicit TJSONParserBase(const std::string& text);
    explicit TJSONParserBase(const char* text) : TJSONParserBase(std::string(text)) {}
    // Reads an already parsed value (no second parse).
    explicit TJSONParserBase(nlohmann::json value);
    // Reads a part of a value another reader owns, sharing it (no copy).
    TJSONParserBase(std::shared_ptr<const nlohmann::json> dono, const nlohmann::json& parte)
        : dono_(std::move(dono)), valor_(&parte), valido_(!parte.is_null()) {}

    // The whole value written back as JSON text.
    std::string Texto() const;
    // The member's value as plain text: a string without its quotes, a number or a Boolean as
    // its JSON text; null, a list or an object as empty.
    std::string Valor(const std::string& nome) const;
    // The member written as JSON text.
    std::string Membro(const std::string& nome) const;
    // The index-th element (of an array, or the index-th member's value of an object) as JSON text.
    std::string Filho(int indice) const;
    // Elements of an array or members of an object.
    int Quantidade() const;

    // The index-th element itself; null when there is none.
    const nlohmann::json& Elemento(int indice) const;
    // The member itself; null when there is none.
    const nlohmann::json& Campo(const std::string& nome) const;
    bool Valido() const { return valido_; }
    bool EhLista() const { return valor_->is_array(); }
    const std::shared_ptr<const nlohmann::json>& Dono() const { return dono_; }
    // A reader of a part of this value (an element, a member), sharing it.
    TJSONParserBase Parte(const nlohmann::json& parte) const;

private:
    std::string Escrito(const nlohmann::json& valor) const;

    std::shared_ptr<const nlohmann::json> dono_;
    const nlohmann::json* valor_;
    bool valido_ = false;
    bool bytesGuardados_ = false;  // stray bytes stand as code points in the parsed value
};
