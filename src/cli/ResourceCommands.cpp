// resource url: the res:// address of a module's resource.
#include "cli/Cli.h"
#include "notices/HTMLRecursosUtil.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

// Both --module and --name are required. The name, and the type when given, are converted by
// IdDeTexto. Without --type, tipo stays an empty optional and MontarURL gets no type.
int ResourceUrl(Context& c) {
    const Options o(c.args, {"module", "name", "type"});
    const std::string modulo = o.Required("module"), nome = o.Required("name");
    std::optional<ResourceId> tipo;
    if (o.Has("type")) tipo = THTMLRecurso::IdDeTexto(o.Value("type"));
    // Prints only the built address, one line.
    c.out << THTMLRecurso::MontarURL(modulo, THTMLRecurso::IdDeTexto(nome), tipo) << '\n';
    return kOk;
}

}  // namespace

void RegisterResourceCommands(std::vector<Command>& into) {
    into.push_back({{"resource", "url"}, "resource url --module CAMINHO --name NOME [--type TIPO]",
                    "o endereço res:// de um recurso do módulo; #N dá o identificador numérico N", ResourceUrl});
}

}  // namespace cli
