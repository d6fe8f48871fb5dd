// extract: the files the login window's creation writes into the program folder.
#include "cli/Cli.h"
#include "util/ExtrairArquivos.h"

#include <ostream>

namespace cli {
namespace {

int Extract(Context& c) {
    const Options o(c.args, {});
    for (const auto& f : ExtrairArquivosPrograma())
        c.out << f.caminho.string() << '\t' << (f.gravado ? "S" : "N") << '\n';
    return kOk;
}

}  // namespace

void RegisterExtractCommand(std::vector<Command>& into) {
    into.push_back({{"extract"}, "extract",
                    "grava na pasta do programa o que a criação da janela de login grava (biblioteca REST e logos); "
                    "uma linha por arquivo: CAMINHO<TAB>S quando gravado agora, CAMINHO<TAB>N quando já existia",
                    Extract});
}

}  // namespace cli
