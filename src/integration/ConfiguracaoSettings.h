#pragma once
// What the configuration window shows and saves, without the window: the settings of
// PARAWEB, PARAOFFLINE and IGFMAQUINA, their checks with the window's messages, and the save.
// The window and the command line share it.
#include "data/Outcome.h"
#include "db/Connection.h"
#include "integration/RotinasComunsConfiguracao.h"
#include "integration/TableSelection.h"

#include <optional>
#include <string>
#include <vector>

struct ConfiguracaoSettings {
    // Tab Configuração
    std::string intervalo = "  :  ";  // MskIntervalo, "hh:mm" with blanks where nothing was typed
    std::string codFilial;            // CodFilial
    std::string itens;                // edtItens (digits)
    std::string dias;                 // edtDias (digits)
    std::string maquinaEcf;           // cbbNumeroMaquina (web-service mode only)
    bool integEstoqueFilialLocal = false;  // ckIntegEstFilialLocal
    // Tab Conexão web
    std::string ipProxy, usuarioProxy, senhaProxy;  // IPProxy, UsuarioProxy, SenhaProxy
    std::string wsdl;                               // WsdlServ
    // Tab Envio de Email
    std::string destinatarios;  // edtDestinatario, ";"-separated
    std::string remetente;      // edtRemetente
    bool ssl = false;           // chkCriptoSSL
    std::string smtp;           // edtSMTP
    std::string porta;          // edtPortaEmail (digits)
    bool autenticado = true;    // chkAutenticado
    std::string usuarioEmail;   // edtUsuarioEmail
    std::string senhaEmail;     // edtSenhaEmail (plain; stored enciphered)
    bool enviarSuporte = false; // chkEnviarEmailSuporte
    std::string emailSuporte;   // edtEmailSuporte
    // Read, never written
    bool webServiceMode = false;
    std::string servicoServ, portaServ;  // kept from PARAOFFLINE
    std::string ultimoEnvio;             // DATAHORAENVIOEMAILERRO as text, empty when none

    // Throws naming the missing table or column when the structure upgrade did not finish.
    static ConfiguracaoSettings Load(db::Connection& connection);
};

// A refused check: the message, how it is shown, and where the focus goes.
struct Refusal {
    enum class Kind { InformationBox, Warning };
    std::string message;
    std::string control;  // object name of the control to focus
    Kind kind = Kind::Warning;
    int tab = -1;         // tab to bring to the front, -1 for none
};

class ConfiguracaoRules {
public:
    static constexpr int kTabConfiguracao = 0, kTabConexaoWeb = 3, kTabEnvioEmail = 4;
    static constexpr const char* kDefaultServico = "IServidorOffLineservice";
    static constexpr const char* kDefaultPorta = "IServidorOffLinePort";
    static const char* const kDefaultWsdl;

    // The branch code becomes two digits; refused when no branch has it. Empty is accepted.
    static std::optional<Refusal> ValidateBranch(db::Connection& connection, std::string& code);
    static std::optional<Refusal> ValidateEcfMachine(const ConfiguracaoSettings& s);
    // Every field is one line: a control character (a line break, a tab) is refused naming the
    // field. The second form checks one value given by its control name.
    static std::optional<Refusal> ValidateOneLine(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateOneLine(const std::string& control, const std::string& value);
    // The interval and WSDL checks, then every mail check.
    static std::optional<Refusal> ValidateSettings(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateClientAddresses(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateSender(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateSmtpHost(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateMailUser(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateMailPassword(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateMailPort(const ConfiguracaoSettings& s);
    static std::optional<Refusal> ValidateSupportAddress(const ConfiguracaoSettings& s);
    // What Testar Envio checks before sending: some address to send to, then the checks of the
    // addresses it will use, in the window's order.
    static std::optional<Refusal> ValidateTestMail(const ConfiguracaoSettings& s);
    // The support address the test mails to: only when its box is ticked.
    static std::string TestMailSupportAddress(const ConfiguracaoSettings& s);
    // Every check OK runs, in its order (one-line values first).
    static std::optional<Refusal> ValidateAll(db::Connection& connection, ConfiguracaoSettings& s,
                                              TRotinasComunsConfiguracao& toolkit);

    // The save: PARAWEB, PARACAD, IGFMAQUINA, PARAOFFLINE, the table selection when it changed,
    // the generators once. Throws with the window's messages.
    static void SaveSettings(db::Connection& connection, TRotinasComunsConfiguracao& toolkit,
                             const ConfiguracaoSettings& s, bool tablesChanged,
                             const std::vector<TableItem>& tables,
                             const std::vector<FeatureItem>& features, Outcome& outcome,
                             const TableSelection::Progress& progress = {});
    static void SaveParaWeb(db::Connection& connection, const ConfiguracaoSettings& s);
    static void SaveParaOffLine(db::Connection& connection, const ConfiguracaoSettings& s);
};
