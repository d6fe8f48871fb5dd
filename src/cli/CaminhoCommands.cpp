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
    const std::string database = o.Value("database"), user = o.Value("user");
    // Path and user first: nobody is asked for a password that would be refused with them.
    if (const auto refused = CaminhoIni::CheckValues(database, user, {})) {
        c.err << refused->message << "\n";
        return kFailed;
    }
    // "-" reads standard input; without the option a terminal is asked without echo, and a
    // script without one keeps the empty password the window also accepts.
    std::string password;
    if (o.Has("password")) password = SecretValue(c, o.Value("password"));
    else if (auto typed = PromptSecret(c, "Senha: ")) password = *typed;
    const auto r = CaminhoIni::Save(database, user, password);
    if (!r.written) {
        c.err << r.message << "\n";
        return kFailed;
    }
    return kOk;
}

int CaminhoShow(Context& c) {
    const Options o(c.args, {});
    switch (CaminhoIni::State()) {
        case CaminhoIni::FileState::Missing:
            c.err << "Arquivo caminho.ini não encontrado em " << CaminhoIni::FilePath().parent_path().string()
                  << ".\n";
            return kFailed;
        case CaminhoIni::FileState::NotAFile:
            c.err << "Em " << CaminhoIni::FilePath().parent_path().string()
                  << ", caminho.ini é uma pasta, não um arquivo.\n";
            return kFailed;
        case CaminhoIni::FileState::File: break;
    }
    const CaminhoIniValues v = CaminhoIni::Read();
    c.out << "CAMINHO\t" << v.caminho << "\n" << "USUARIO\t" << v.usuario << "\n";
    return kOk;
}

}  // namespace

void RegisterCaminhoCommands(std::vector<Command>& into) {
    into.push_back({{"caminho", "set"},
                          "caminho set --database CAMINHO --user USUARIO [--password SENHA|-]",
                          "grava o caminho.ini como a janela de caminho do banco (mesmas "
                          "verificações e mensagens); --password - lê a senha da primeira linha da "
                          "entrada padrão; sem --password, num terminal, a senha é pedida sem eco "
                          "(fora de um terminal fica vazia); a senha na linha de comando fica visível "
                          "na lista de processos",
                          CaminhoSet});
    into.push_back({{"caminho", "show"},
                          "caminho show",
                          "mostra CAMINHO e USUARIO (decifrado) do caminho.ini; nunca a senha",
                          CaminhoShow});
}

}  // namespace cli
