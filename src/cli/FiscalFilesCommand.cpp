// fiscal-files: the NF-e and NFC-e schema files a login writes into the branch's folder.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "util/AtualizarNFe.h"

#include <ostream>

namespace cli {
namespace {

// Updates the branch's NF-e and then NFC-e schema files and lists each file written, one path per
// line.
int FiscalFiles(Context& c) {
    const Options o(c.args, {"branch"}, {"force"});
    const std::string branch = o.Value("branch");
    if (branch.empty()) throw UsageError("falta --branch");
    // A branch code longer than the column allows is refused before any connection is made.
    if (!FitsColumn(TrimText(branch), kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    MainDatabase database;
    TAtualizarNFe atualizar(database.Get(), branch);
    try {
        // Without --force the done marks are honoured; with it they are ignored; an NF-e failure
        // skips NFC-e.
        atualizar.AtualizarNFe(!o.Has("force"));
        atualizar.AtualizarNFCe(!o.Has("force"));
    } catch (const std::exception& e) {
        // On failure the files already written are listed before the error, so a partial update is
        // visible.
        for (const auto& f : atualizar.Gravados()) c.out << f.string() << '\n';
        c.err << e.what() << "\n";
        return kFailed;
    }
    for (const auto& f : atualizar.Gravados()) c.out << f.string() << '\n';
    return kOk;
}

}  // namespace

void RegisterFiscalFilesCommand(std::vector<Command>& into) {
    into.push_back({{"fiscal-files"}, "fiscal-files --branch NN [--force]",
                    "atualiza os arquivos de esquema de NF-e e NFC-e da filial (como após um login); --force ignora "
                    "as marcas de atualização feita; imprime cada arquivo gravado",
                    FiscalFiles});
}

}  // namespace cli
