#pragma once
// The JSON facade the business objects use: the base reader's operations plus Item.
#include "web/JSON.h"

#include <memory>
#include <string>

class TJSONParser {
public:
    explicit TJSONParser(const std::string& text) : base_(text) {}
    explicit TJSONParser(const char* text) : base_(std::string(text)) {}
    explicit TJSONParser(nlohmann::json value) : base_(std::move(value)) {}
    TJSONParser(std::shared_ptr<const nlohmann::json> dono, const nlohmann::json& parte)
        : base_(std::move(dono), parte) {}
    explicit TJSONParser(TJSONParserBase base) : base_(std::move(base)) {}

    std::string Texto() const { return base_.Texto(); }
    std::string Valor(const std::string& nome) const { return base_.Valor(nome); }
    std::string Membro(const std::string& nome) const { return base_.Membro(nome); }
    std::string Filho(int indice) const { return base_.Filho(indice); }
    int Quantidade() const { return base_.Quantidade(); }
    // A new parser on the index-th element (empty when there is none).
    std::unique_ptr<TJSONParser> Item(int indice) const {
        return std::make_unique<TJSONParser>(base_.Parte(base_.Elemento(indice)));
    }
    // A new parser on the member (empty when there is none).
    std::unique_ptr<TJSONParser> Objeto(const std::string& nome) const {
        return std::make_unique<TJSONParser>(base_.Parte(base_.Campo(nome)));
    }
    bool Valido() const { return base_.Valido(); }
    bool EhLista() const { return base_.EhLista(); }

private:
    TJSONParserBase base_;
};
