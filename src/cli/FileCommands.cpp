// extract / fiscal-files: the files the login writes into the program folder and the branch's
// fiscal schema folder.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "util/AtualizarNFe.h"
#include "util/ExtrairArquivos.h"

#include <ostream>

namespace cli {
namespace {

// Each file is one line: its path, then S when it was written now or N when it already existed;
// the command itself always returns kOk.
int Extract(Context& c) {
    const Options o(c.args, {});
    for (const auto& f : ExtrairArquivosPrograma())
        c.out << f.caminho.string() << '\t' << (f.gravado ? "S" : "N") << '\n';
    return kOk;
}

int FiscalFiles(Context& c) {
    // branch takes a value and force is a flag without one.
    const Options o(c.args, {"branch"}, {"force"});
    const std::string branch = o.Value("branch");
    // A missing or empty branch is a usage error, raised before any database work.
    if (branch.empty()) throw UsageError("falta --branch");
    // The trimmed code must fit the branch column, so a code no row can hold is refused without
    // opening the database.
    if (!FitsColumn(TrimText(branch), kFilialColumnWidth)) {
        c.outcome.Error("Código de filial inválido.");
        return kFailed;
    }
    MainDatabase database;
    TAtualizarNFe atualizar(database.Get(), branch);
    try {
        // force is passed inverted, so --force makes both updates ignore their done marks; NF-e
        // runs first, and if it throws, NFC-e is not attempted.
        atualizar.AtualizarNFe(!o.Has("force"));
        atualizar.AtualizarNFCe(!o.Has("force"));
    } catch (const std::exception& e) {
        // Files written before the exception are still listed, so standard output shows what was
        // changed on disk before the error text.
        for (const auto& f : atualizar.Gravados()) c.out << f.string() << '\n';
        c.err << e.what() << "\n";
        return kFailed;
    }
    for (const auto& f : atualizar.Gravados()) c.out << f.string() << '\n';
    return kOk;
}

}  // namespace

void RegisterFileCommands(std::vector<Command>& into) {
    into.push_back({{"extract"}, "extract",
                    "grava na pasta do programa o que a criação da janela de login grava (biblioteca REST e logos); "
                    "uma linha por arquivo: CAMINHO<TAB>S quando gravado agora, CAMINHO<TAB>N quando já existia",
                    Extract});
    into.push_back({{"fiscal-files"}, "fiscal-files --branch NN [--force]",
                    "atualiza os arquivos de esquema de NF-e e NFC-e da filial (como após um login); --force ignora "
                    "as marcas de atualização feita; imprime cada arquivo gravado",
                    FiscalFiles});
}

}  // namespace cli
