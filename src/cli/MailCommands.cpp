// test-mail: the configuration window's Testar Envio on the settings stored in PARAWEB.
#include "cli/Cli.h"
#include "data/funcoes.h"
#include "integration/ConfiguracaoSettings.h"
#include "integration/classEnvioEmailOffline.h"

#include <optional>
#include <ostream>

namespace cli {
namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

int TestMail(Context& c) {
    const Options o(c.args, {});
    ConfiguracaoSettings s;
    {
        MainDatabase database;
        if (!TableExists(database.Get(), "PARAWEB")) {
            c.err << "As configurações de envio de e-mail ainda não existem neste banco de dados. Execute a "
                     "atualização da estrutura (comando upgrade).\n";
            return kFailed;
        }
        s = ConfiguracaoSettings::Load(database.Get());
    }
    // The support address takes part only when its box is ticked.
    const bool toSupport = s.enviarSuporte && !Blank(s.emailSuporte);
    if (Blank(s.destinatarios) && !toSupport) {
        c.err << "Nenhum email informado para teste.\n";
        return kFailed;
    }
    // The window's checks, in its order; the settings are already stored, nothing is saved.
    std::optional<Refusal> refusal;
    if (!Blank(s.destinatarios)) {
        for (auto check : {ConfiguracaoRules::ValidateClientAddresses, ConfiguracaoRules::ValidateSender,
                           ConfiguracaoRules::ValidateSmtpHost, ConfiguracaoRules::ValidateMailUser,
                           ConfiguracaoRules::ValidateMailPassword, ConfiguracaoRules::ValidateMailPort})
            if ((refusal = check(s))) break;
    }
    if (!refusal && toSupport) refusal = ConfiguracaoRules::ValidateSupportAddress(s);
    if (refusal) {
        c.err << refusal->message << "\n";
        return kFailed;
    }
    try {
        if (!TEnvioEmailOffline::SendTestMail(s.destinatarios, toSupport ? s.emailSuporte : "", false)) {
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

void RegisterMailCommands(std::vector<Command>& into) {
    into.push_back({{"test-mail"}, "test-mail",
                    "envia o e-mail de teste da configuração (Testar Envio) com as configurações gravadas: "
                    "aos emails do cliente e, quando marcado, ao email do suporte",
                    TestMail});
}

}  // namespace cli
