// reader, idle: the fingerprint reader setting and the idle time a login arms, through the
// login's own classes.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "login/BloqueioOcioso.h"
#include "login/ClassSenhaBiometrica.h"
#include "login/LoginCheck.h"

#include <ostream>

namespace cli {
namespace {

int Reader(Context& c) {
    const Options o(c.args, {});
    MainDatabase database;
    const std::string modelo = LerModeloLeitorDigital(database.Get());
    c.out << "MODELO\t" << modelo << '\n';
    bool pronto = false;
    try {
        // Started for real: the always-active family opens its device only in Ativar.
        if (auto leitor = CriarSenhaBiometrica(modelo)) {
            pronto = leitor->Ativar();
            if (pronto) leitor->Desativar();
        }
    } catch (const std::exception& e) {
        // No reader here is an answer, not a failure.
        c.outcome.Information(e.what());
    }
    c.out << "LEITOR\t" << (pronto ? 'S' : 'N') << '\n';
    return kOk;
}

int Idle(Context& c) {
    const Options o(c.args, {"user"});
    const std::string user = LoginFieldText(o.Required("user"), kUsuarioColumnWidth);
    // A name no CADUSUA row can hold is unknown without a statement.
    if (!FitsColumn(user, kUsuarioColumnWidth)) {
        c.outcome.Error("Usuário inválido.");
        return kFailed;
    }
    MainDatabase database;
    const auto tempo = TempoOciosoDoUsuario(database.Get(), user);
    if (!tempo) {
        c.outcome.Error("Usuário inválido.");
        return kFailed;
    }
    c.out << *tempo << '\n';
    return kOk;
}

}  // namespace

void RegisterLeitorCommands(std::vector<Command>& into) {
    into.push_back({{"reader"}, "reader",
                    "o leitor biométrico configurado: MODELO<TAB>ParaCad.ModeloLeitorDigital, depois LEITOR<TAB>S "
                    "quando um leitor desse modelo pode ser criado e ativado aqui, senão LEITOR<TAB>N",
                    Reader});
    into.push_back({{"idle"}, "idle --user USUARIO",
                    "o tempo ocioso em milissegundos que o login do usuário arma (0: sem bloqueio)", Idle});
}

}  // namespace cli
