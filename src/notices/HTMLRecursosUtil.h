#pragma once
// Addresses of the HTML pages the program carries: "res://" + escaped module path
// [+ "/" + escaped type] + "/" + escaped name.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// A resource name or type: a text, or a numeric identifier (0..65535) written "#N".
using ResourceId = std::variant<std::string, std::uint16_t>;

struct ResourceAddress {
    std::string modulo;               // decoded module path
    std::optional<std::string> tipo;  // decoded, "#23" for a numeric type
    std::string nome;                 // decoded, "#N" for a numeric name
};

class THTMLRecurso {
public:
    // Throws std::invalid_argument for a missing module path or name: a programming error.
    static std::string MontarURL(const std::string& modulo, const ResourceId& nome,
                                 const std::optional<ResourceId>& tipo = std::nullopt);
    // The same with the file path of a loaded module (null: the program itself).
    static std::string MontarURLModulo(void* modulo, const ResourceId& nome,
                                       const std::optional<ResourceId>& tipo = std::nullopt);
    // The program's own file path.
    static std::string CaminhoPrograma();
    // Each byte but A-Z, a-z, 0-9, "-", "." and "_" as "%" and two upper-case hex digits.
    static std::string Escapar(const std::string& texto);
    // Reads an address built by MontarURL; none when it is not one.
    static std::optional<ResourceAddress> LerURL(const std::string& url);
    // "#N" for a number of 0..65535 written so; otherwise the text itself.
    static ResourceId IdDeTexto(const std::string& texto);

    // The HTML resource type and the pages the program carries, under the Qt resources.
    static constexpr std::uint16_t kTipoHTML = 23;
    // The page's text (UTF-8), or none when the program does not carry it.
    static std::optional<std::string> LerPagina(const ResourceAddress& endereco);
    // The text of the page's <title>, or empty.
    static std::string TituloPagina(const std::string& html);
};
