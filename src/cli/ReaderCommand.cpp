// reader: the fingerprint reader setting, through the login's own classes.
#include "cli/Cli.h"
#include "login/ClassSenhaBiometrica.h"
#include "login/FingerprintReaders.h"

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

}  // namespace

void RegisterReaderCommand(std::vector<Command>& into) {
    into.push_back({{"reader"}, "reader",
                    "o leitor biométrico configurado: MODELO<TAB>ParaCad.ModeloLeitorDigital, depois LEITOR<TAB>S "
                    "quando um leitor desse modelo pode ser criado e ativado aqui, senão LEITOR<TAB>N",
                    Reader});
}

}  // namespace cli
