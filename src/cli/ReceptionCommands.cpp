// reception notes: one page of the reception service.
#include "cli/Cli.h"
#include "platform/TextCodec.h"
#include "web/RecepcaoNFService.h"

#include <ostream>
#include <stdexcept>

namespace cli {
namespace {

// Validates the options, asks the service for one page of notes and prints one escaped NOTA line
// per note, followed by the TOTAL line.
int ReceptionNotes(Context& c) {
    const Options o(c.args, {"cnpj", "environment", "kind", "from", "to", "page"});
    // cnpj, environment and kind are mandatory.
    for (const char* required : {"cnpj", "environment", "kind"})
        if (!o.Has(required)) throw UsageError(std::string("falta --") + required);
    // Both --from and --to or neither, so the service never gets a half-open range.
    if (o.Has("from") != o.Has("to")) throw UsageError("informe --from e --to juntos");
    int page = 0;
    if (o.Has("page")) {
        const std::string text = o.Value("page");
        std::size_t used = 0;
        try {
            // used counts the characters parsed. "3x" parses 1 of 2 and is refused, "-1" fails
            // page < 0, and an overflow throws and is reset to used = 0.
            page = std::stoi(text, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // text.empty() is needed because stoi throws on "", which sets used to 0 and would
        // otherwise equal the size of 0.
        if (used != text.size() || text.empty() || page < 0) throw UsageError("--page deve ser um número de 0 em diante");
    }
    // The four empty strings go to the service as they are, and --to comes before --from in its
    // argument order. An absent range passes two empty strings.
    const auto pagina = TRecepcaoNFService::getInstancia().ConsultarNotas(
        o.Value("cnpj"), o.Value("environment"), page, "", "", "", "", o.Has("to") ? o.Value("to") : "",
        o.Has("from") ? o.Value("from") : "", o.Value("kind"));
    // The service's values are escaped: a tab, a line break or a NUL in one can neither shift
    // the columns nor add a line of its own.
    const auto campo = [](const std::string& v) { return platform::EscapeControlCharacters(v, {}, true); };
    // One NOTA line per note on the page, with each value escaped.
    for (const auto& n : pagina->Notas())
        c.out << "NOTA\t" << campo(n->tipoNFe) << '\t' << campo(n->numNF) << '\t' << campo(n->serie) << '\t'
              << campo(n->chave) << '\t' << campo(n->cancelada) << '\n';
    // Printed even when the page holds no notes. These two values are written without the
    // escaping.
    c.out << "TOTAL\t" << pagina->totalElements << '\t' << pagina->totalPages << '\n';
    return kOk;
}

}  // namespace

void RegisterReceptionCommands(std::vector<Command>& into) {
    into.push_back({{"reception", "notes"},
                    "reception notes --cnpj CNPJ --environment ENV --kind KIND [--from DD/MM/YYYY --to DD/MM/YYYY] "
                    "[--page N]",
                    "uma página do serviço de recepção de notas: NOTA<TAB>tipoNFe<TAB>numNF<TAB>serie<TAB>chave<TAB>"
                    "cancelada por nota, depois TOTAL<TAB>totalElements<TAB>totalPages; nos valores do serviço, "
                    "caracteres de controle e a barra invertida saem como \\t, \\n, \\r, \\xNN e \\\\",
                    ReceptionNotes});
}

}  // namespace cli
