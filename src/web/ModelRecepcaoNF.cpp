/*
 * Builds the reception service's answer objects from JSON readers. Each field is read with Valor,
 * so missing or structured members become empty text. A page walks its content list into notes and
 * converts its two counters with Inteiro; an error answer collects the messages of its detalhes.
 */
#include "web/ModelRecepcaoNF.h"

#include "web/JSOND7.h"

#include <cstdlib>

namespace {

int Inteiro(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Only a whole, non-negative decimal that fits in an int is accepted. "12" gives 12, while
    // "12a", "-3" and "3000000000" all give 0.
    if (end == text.c_str() || *end != '\0' || value < 0 || value > 2147483647) return 0;
    return static_cast<int>(value);
}

}  // namespace

TJSONNota::TJSONNota(const TJSONParser& json)
    : id(json.Valor("id")),
      cnpj(json.Valor("cnpj")),
      tipoAmbiente(json.Valor("tipoAmbiente")),
      tipoNFe(json.Valor("tipoNFe")),
      codEmpresa(json.Valor("codEmpresa")),
      numNF(json.Valor("numNF")),
      serie(json.Valor("serie")),
      dataEmissao(json.Valor("dataEmissao")),
      dataSincronizacao(json.Valor("dataSincronizacao")),
      numeroNFSe(json.Valor("numeroNFSe")),
      chave(json.Valor("chave")),
      xml(json.Valor("xml")),
      xmlCancelamento(json.Valor("xmlCancelamento")),
      cancelada(json.Valor("cancelada")),
      gerouCobranca(json.Valor("gerouCobranca")) {}

TJSONColNota::TJSONColNota(const std::string& text) : TJSONColNota(TJSONParser(text)) {}

TJSONColNota::TJSONColNota(const TJSONParser& json) {
    const auto content = json.Objeto("content");
    // Objeto never returns null. A content that is missing or not an array yields zero notes.
    const int n = content->EhLista() ? content->Quantidade() : 0;
    notas_.reserve(static_cast<std::size_t>(n));
    // Each Item reader shares the page's parsed value; each note copies its strings out.
    for (int i = 0; i < n; ++i) notas_.push_back(std::make_unique<TJSONNota>(*content->Item(i)));
    totalPages = Inteiro(json.Valor("totalPages"));
    totalElements = Inteiro(json.Valor("totalElements"));
}

TJSONConsultaErroDetalhe::TJSONConsultaErroDetalhe(const TJSONParser& json) : mensagem(json.Valor("mensagem")) {}

TJSONConsultaNotaErro::TJSONConsultaNotaErro(const std::string& text) : TJSONConsultaNotaErro(TJSONParser(text)) {}

TJSONConsultaNotaErro::TJSONConsultaNotaErro(const TJSONParser& json)
    : timestamp(json.Valor("timestamp")),
      gravidade(json.Valor("gravidade")),
      tipo(json.Valor("tipo")),
      mensagem(json.Valor("mensagem")),
      caminho(json.Valor("caminho")),
      status(json.Valor("status")) {
    const auto lista = json.Objeto("detalhes");
    // There is no list check here: for an object, Quantidade counts its members and Item reads
    // their values.
    for (int i = 0; i < lista->Quantidade(); ++i)
        detalhes.push_back(std::make_unique<TJSONConsultaErroDetalhe>(*lista->Item(i)));
}
