// caminho set / caminho show: the database path file from the command line.
#include "cli/Cli.h"
#include "data/CaminhoIni.h"

#include <ostream>

namespace cli {
namespace {

int CaminhoSet(Context& c) {
    const Options o(c.args, {"database", "user", "password"});
    if (!o.Has("database") || !o.Has("user"))
        throw UsageError("--database e --user são obrigatórios");
    const auto r = CaminhoIni::Save(o.Value("database"), o.Value("user"), o.Value("password"));
    if (!r.written) {
        c.err << r.message << "\n";
        return kFailed;
    }
    return kOk;
}

int CaminhoShow(Context& c) {
    const Options o(c.args, {});
    if (!CaminhoIni::Exists()) {
        c.err << "Arquivo caminho.ini não encontrado em " << CaminhoIni::FilePath().parent_path().string()
              << ".\n";
        return kFailed;
    }
    const CaminhoIniValues v = CaminhoIni::Read();
    c.out << "CAMINHO\t" << v.caminho << "\n" << "USUARIO\t" << v.usuario << "\n";
    return kOk;
}

}  // namespace

void RegisterCaminhoCommands(std::vector<Command>& into) {
    into.push_back({{"caminho", "set"},
                          "caminho set --database CAMINHO --user USUARIO [--password SENHA]",
                          "grava o caminho.ini como a janela de caminho do banco (mesmas "
                          "verificações e mensagens)",
                          CaminhoSet});
    into.push_back({{"caminho", "show"},
                          "caminho show",
                          "mostra CAMINHO e USUARIO (decifrado) do caminho.ini; nunca a senha",
                          CaminhoShow});
}

}  // namespace cli
