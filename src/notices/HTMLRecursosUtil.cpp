#include "notices/HTMLRecursosUtil.h"

#include "util/TFuncoes.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <vector>

namespace {

std::string Parte(const ResourceId& id) {
    // A numeric id is written as "#" and its number, so 23 becomes "#23"; a named id is escaped.
    if (const auto* n = std::get_if<std::uint16_t>(&id)) return "#" + std::to_string(*n);
    return THTMLRecurso::Escapar(std::get<std::string>(id));
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Decodificar(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A '%' must be followed by two hex digits: a trailing "%", a "%4" at the end or "%G1"
        // rejects the whole part.
        if (i + 2 >= s.size() || Hex(s[i + 1]) < 0 || Hex(s[i + 2]) < 0) return std::nullopt;
        out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
        i += 2;
    }
    return out;
}

}  // namespace

std::string THTMLRecurso::Escapar(const std::string& texto) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char ch : texto) {
        const auto b = static_cast<unsigned char>(ch);
        // Only letters, digits, '-', '.' and '_' pass; anything else, each byte of a UTF-8
        // character included, becomes %XX, so "/a b" gives "%2Fa%20b".
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_') {
            out += ch;
        } else {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

std::string THTMLRecurso::MontarURL(const std::string& modulo, const ResourceId& nome,
                                    const std::optional<ResourceId>& tipo) {
    if (modulo.empty()) throw std::invalid_argument("MontarURL: caminho do módulo não informado.");
    // A numeric id is always accepted; only an empty name is refused.
    if (const auto* n = std::get_if<std::string>(&nome); n && n->empty())
        throw std::invalid_argument("MontarURL: nome do recurso não informado.");
    std::string url = "res://" + Escapar(modulo);
    if (tipo) url += "/" + Parte(*tipo);
    return url + "/" + Parte(nome);
}

std::string THTMLRecurso::CaminhoPrograma() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Empty when the link cannot be read, which makes MontarURL throw for lack of a module.
    return ec ? std::string() : exe.string();
}

std::string THTMLRecurso::MontarURLModulo(void* modulo, const ResourceId& nome, const std::optional<ResourceId>& tipo) {
    std::string caminho;
    if (modulo) {
        link_map* map = nullptr;
        // A null handle or a failed lookup leaves the path empty, so the program's own path is
        // used.
        if (dlinfo(modulo, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) caminho = map->l_name;
    }
    // The program itself has no name of its own in the loader's list.
    if (caminho.empty()) caminho = CaminhoPrograma();
    return MontarURL(caminho, nome, tipo);
}

std::optional<ResourceAddress> THTMLRecurso::LerURL(const std::string& url) {
    static const std::string esquema = "res://";
    if (url.compare(0, esquema.size(), esquema) != 0) return std::nullopt;
    std::vector<std::string> partes;
    std::size_t inicio = esquema.size();
    for (;;) {
        const std::size_t barra = url.find('/', inicio);
        auto parte = Decodificar(url.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio));
        if (!parte || parte->empty()) return std::nullopt;
        partes.push_back(*parte);
        if (barra == std::string::npos) break;
        inicio = barra + 1;
    }
    // Two parts are module and name; three add a type between them; any other count is refused.
    if (partes.size() == 2) return ResourceAddress{partes[0], std::nullopt, partes[1]};
    if (partes.size() == 3) return ResourceAddress{partes[0], partes[1], partes[2]};
    return std::nullopt;
}

ResourceId THTMLRecurso::IdDeTexto(const std::string& texto) {
    // Only '#' followed by one to five digits, up to 65535, is numeric, so stoul cannot overflow:
    // "#23" is the number 23, while "#65536" and "#1a" stay names.
    if (texto.size() > 1 && texto.size() <= 6 && texto[0] == '#' &&
        texto.find_first_not_of("0123456789", 1) == std::string::npos) {
        const unsigned long n = std::stoul(texto.substr(1));
        if (n <= 65535) return static_cast<std::uint16_t>(n);
    }
    return texto;
}

std::optional<std::string> THTMLRecurso::LerPagina(const ResourceAddress& endereco) {
    // Only the program's own module carries pages; without a type the page is an HTML one.
    if (endereco.modulo != CaminhoPrograma()) return std::nullopt;
    const std::string tipo = endereco.tipo.value_or("#" + std::to_string(kTipoHTML));
    if (tipo != "#23" && tipo != "23") return std::nullopt;
    // A name with a slash or backslash, or one starting with "..", is refused before the resource
    // lookup.
    if (endereco.nome.find_first_of("/\\") != std::string::npos || endereco.nome.rfind("..", 0) == 0)
        return std::nullopt;
    const std::string tipoHTML = std::to_string(kTipoHTML);
    if (!TFuncoes::RecursoExiste(tipoHTML, endereco.nome)) return std::nullopt;
    return TFuncoes::LerRecurso(tipoHTML, endereco.nome);
}

std::string THTMLRecurso::TituloPagina(const std::string& html) {
    // Case-insensitive and first match only; a title holding '<' does not match and gives an empty
    // string.
    static const std::regex titulo("<title[^>]*>([^<]*)</title>", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(html, m, titulo)) return {};
    std::string t = m[1].str();
    const auto a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    // Spaces, tabs and line breaks around the title are trimmed: "<TITLE> Aviso </TITLE>" gives
    // "Aviso", and a blank title gives an empty string.
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}
