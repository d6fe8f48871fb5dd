// test-mail: the configuration window's Testar Envio on the settings stored in PARAWEB.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "integration/ConfiguracaoSettings.h"
#include "integration/classEnvioEmailOffline.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

// The command fails before any mail is sent when PARAWEB is missing or the stored settings fail
// the window's checks. Every outcome goes to standard error, success included, so standard output
// stays empty.
int TestMail(Context& c) {
    const Options o(c.args, {});
    ConfiguracaoSettings s;
    {
        // The MainDatabase object belongs to this block, so it is destroyed once the settings are
        // loaded and before the mail goes out.
        MainDatabase database;
        if (!TableExists(database.Get(), "PARAWEB")) {
            c.err << "As configurações de envio de e-mail ainda não existem neste banco de dados. Execute a "
                     "atualização da estrutura (comando upgrade).\n";
            return kFailed;
        }
        s = ConfiguracaoSettings::Load(database.Get());
    }
    // The window's checks, in its order; the settings are already stored, nothing is saved.
    if (const auto refusal = ConfiguracaoRules::ValidateTestMail(s)) {
        c.err << refusal->message << "\n";
        return kFailed;
    }
    try {
        // A false return and a thrown exception both end with kFailed. Only the exception adds its
        // own text to the message.
        if (!TEnvioEmailOffline::SendTestMail(s.destinatarios, ConfiguracaoRules::TestMailSupportAddress(s), false)) {
            c.err << "Não foi possível testar o envio de e-mail.\n";
            return kFailed;
        }
    } catch (const std::exception& e) {
        c.err << "Não foi possível testar o envio de e-mail: " << e.what() << "\n";
        return kFailed;
    }
    c.err << "Teste realizado com sucesso!\n";
    return kOk;
}

}  // namespace

void RegisterTestMailCommand(std::vector<Command>& into) {
    into.push_back({{"test-mail"}, "test-mail",
                    "envia o e-mail de teste da configuração (Testar Envio) com as configurações gravadas: "
                    "aos emails do cliente e, quando marcado, ao email do suporte",
                    TestMail});
}

}  // namespace cli
