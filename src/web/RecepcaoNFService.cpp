/*
 * Fetches one page of fiscal-note documents from the reception service. URLBase picks the address
 * and MontarQuery turns the filters into a percent-encoded query. ConsultarNotas sends one request
 * with method code 1 through the REST builder and executor, then checks the body kind, the status
 * and the page's "content" list. Only then does it hand the parsed JSON to TJSONColNota. Each
 * rejection is thrown as a std::runtime_error whose text starts with kErro.
 */
#include "web/RecepcaoNFService.h"

#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"
#include "web/JSOND7.h"
#include "web/REST.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

// The prefix of every message ConsultarNotas throws itself; the carriage return puts the detail on
// a line of its own.
constexpr const char* kErro = "Erro ao obter os dados da nota:\r";

// Strips what std::isspace counts as blank from both ends; an all-blank text gives "", which
// callers treat as not given.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Everything but the unreserved characters, so a value can never add or split query items.
std::string Codificar(const std::string& valor) {
    // Each byte outside the unreserved set becomes "%" and two upper-case hex digits, high nibble
    // first: a space (0x20) gives "%20", "&" gives "%26", and each byte of a multi-byte UTF-8
    // character is encoded on its own.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : valor) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "dd/mm/yyyy" to "yyyy-mm-dd"; a text that is no real date throws.
std::string DataISO(const std::string& texto) {
    unsigned d = 0, m = 0, y = 0;
    char extra = 0;
    // sscanf returns 4 when anything follows the year, so "01/02/2024x" is refused.
    // year_month_day::ok refuses impossible days such as "31/02/2024". Example: "5/3/2024" reads
    // d=5, m=3, y=2024 and gives "2024-03-05".
    if (std::sscanf(texto.c_str(), "%2u/%2u/%4u%c", &d, &m, &y, &extra) != 3 ||
        !std::chrono::year_month_day(std::chrono::year(static_cast<int>(y)), std::chrono::month(m), std::chrono::day(d)).ok())
        throw std::runtime_error("Data inválida: \"" + texto + "\".");
    char out[40];
    std::snprintf(out, sizeof out, "%04u-%02u-%02u", y % 10000, m % 100, d % 100);
    return out;
}

}  // namespace

TRecepcaoNFService& TRecepcaoNFService::getInstancia() {
    static TRecepcaoNFService instancia;
    return instancia;
}

std::string TRecepcaoNFService::URLBase() {
    // The file name is matched in any letter case; a missing file, a missing key or a blank value
    // all fall back to kURLPadrao.
    if (const auto ini = platform::FindFileNoCase(platform::ProgramFolder(), "RecepcaoNF.ini")) {
        const std::string url = Trim(platform::IniFile(*ini).ReadString("SERVICO", "URL"));
        if (!url.empty()) return url;
    }
    return kURLPadrao;
}

std::string TRecepcaoNFService::MontarQuery(const std::string& cnpj, const std::string& ambiente, int pagina,
                                            const std::string& serieFinal, const std::string& serieInicial,
                                            const std::string& numFinal, const std::string& numInicial,
                                            const std::string& dataFinal, const std::string& dataInicial,
                                            const std::string& tipo) {
    std::string query;
    // Blank filters add no item at all. Date items are converted before encoding, so an unreadable
    // date throws out of MontarQuery before any request is built.
    const auto item = [&query](const char* nome, const std::string& valor, bool data = false) {
        const std::string v = Trim(valor);
        if (v.empty()) return;
        if (!query.empty()) query += '&';
        query += nome;
        query += '=';
        query += Codificar(data ? DataISO(v) : v);
    };
    item("cnpj", cnpj);
    item("tipoAmbiente", ambiente);
    item("tipoNFe", tipo);
    item("dataEmissaoInicial", dataInicial, true);
    item("dataEmissaoFinal", dataFinal, true);
    item("numNfInicial", numInicial);
    item("numNfFinal", numFinal);
    item("serieInicial", serieInicial);
    item("serieFinal", serieFinal);
    // The page item is never blank, so it is always sent: cnpj "12" and pagina 3 with every other
    // filter blank give "cnpj=12&page=3&size=10&sort=numNF".
    item("page", std::to_string(pagina));
    if (!query.empty()) query += '&';
    query += "size=10&sort=numNF";
    return query;
}

std::unique_ptr<TJSONColNota> TRecepcaoNFService::ConsultarNotas(
    const std::string& cnpj, const std::string& ambiente, int pagina, const std::string& serieFinal,
    const std::string& serieInicial, const std::string& numFinal, const std::string& numInicial,
    const std::string& dataFinal, const std::string& dataInicial, const std::string& tipo) {
    TRESTBuilder builder;
    // Build throws the executor's validation messages, for example when the ini names no usable
    // address and the route or method is missing.
    builder.SetMethod(1)
        .SetBaseURL(URLBase())
        .SetRoute(kRota)
        .ClearBody()
        .SetQuery(MontarQuery(cnpj, ambiente, pagina, serieFinal, serieInicial, numFinal, numInicial, dataFinal,
                              dataInicial, tipo));
    auto executor = builder.Build();
    executor->Execute();
    // Any body kind other than 2 is refused before parsing; the transport's reason is added only
    // when no status came back.
    if (executor->BodyKind() != 2) {
        std::string mensagem = std::string(kErro) + "O corpo da resposta não foi retornado como esperado.";
        // No answer at all: the REST library's body says why (time-out, refused, TLS, ...).
        if (executor->StatusCode() == 0) {
            if (const std::string motivo = Trim(executor->Body()); !motivo.empty())
                mensagem += " Motivo: " + platform::EscapeControlCharacters(motivo);
        }
        throw std::runtime_error(mensagem);
    }
    const TJSONParser json(executor->Body());
    // A failed request or an answer without the page's list is an error, never an empty page:
    // the caller would take it for a period without documents.
    const auto content = json.Objeto("content");
    // The order of the tests matters: content->EhLista() runs only after the status passed and the
    // JSON parsed.
    if (executor->Failed() || !json.Valido() || !content->EhLista()) {
        const TJSONConsultaNotaErro erro(json);
        // The service's own words, shown and logged: they may break no line.
        std::string mensagem = erro.mensagem.empty() ? "Resposta inesperada do serviço."
                                                     : platform::EscapeControlCharacters(erro.mensagem);
        // The status is always appended, for example "... (HTTP 404)", even when the service gave
        // a message of its own.
        throw std::runtime_error(std::string(kErro) + mensagem + " (HTTP " + std::to_string(executor->StatusCode()) + ")");
    }
    // The page is built from the same parsed document that passed the checks.
    return std::make_unique<TJSONColNota>(json);
}
