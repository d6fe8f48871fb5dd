/*
 * Every object owns its parts through vectors of unique_ptr, so pages and error answers can be
 * moved but not copied. Fields keep the text exactly as Valor returned it; only the page's two
 * counters are converted to numbers.
 */
#pragma once
// The reception service's answers as objects: one document, one page, an error answer.
#include <memory>
#include <string>
#include <vector>

class TJSONParser;

class TJSONNota {
public:
    TJSONNota() = default;
    explicit TJSONNota(const TJSONParser& json);

    // Numbers and Booleans are kept as their JSON text, for example "true" in cancelada. Absent
    // members are empty.
    std::string id, cnpj, tipoAmbiente, tipoNFe, codEmpresa, numNF, serie, dataEmissao, dataSincronizacao,
        numeroNFSe, chave, xml, xmlCancelamento, cancelada, gerouCobranca;
};

class TJSONColNota {
public:
    TJSONColNota() = default;
    // From the page's JSON text; anything unreadable gives an empty page.
    explicit TJSONColNota(const std::string& text);
    explicit TJSONColNota(const char* text) : TJSONColNota(std::string(text)) {}
    explicit TJSONColNota(const TJSONParser& json);

    // The non-const overload lets callers move notes out of the page.
    std::vector<std::unique_ptr<TJSONNota>>& Notas() { return notas_; }
    const std::vector<std::unique_ptr<TJSONNota>>& Notas() const { return notas_; }
    // Both counters are 0 when missing or not a whole non-negative int.
    int totalPages = 0;
    int totalElements = 0;

private:
    std::vector<std::unique_ptr<TJSONNota>> notas_;
};

class TJSONConsultaErroDetalhe {
public:
    explicit TJSONConsultaErroDetalhe(const TJSONParser& json);
    std::string mensagem;
};

using TJSONConsultaErroColDetalhe = std::vector<std::unique_ptr<TJSONConsultaErroDetalhe>>;

class TJSONConsultaNotaErro {
public:
    explicit TJSONConsultaNotaErro(const std::string& text);
    explicit TJSONConsultaNotaErro(const char* text) : TJSONConsultaNotaErro(std::string(text)) {}
    explicit TJSONConsultaNotaErro(const TJSONParser& json);

    std::string timestamp, gravidade, tipo, mensagem, caminho, status;
    TJSONConsultaErroColDetalhe detalhes;
};
