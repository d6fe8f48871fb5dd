/*
 * Loads, checks and saves the replication settings kept in the ParaWeb and ParaOffLine tables.
 * Load first confirms that every column it reads exists, then fills a ConfiguracaoSettings from
 * the first row of each table. Each ConfiguracaoRules check returns an optional Refusal naming the
 * message, the control and the tab to bring forward. ValidateAll runs the checks in a fixed order
 * and stops at the first refusal. SaveSettings then writes everything in one transaction while a
 * ConfigurationRun claim is held: ParaWeb, fixed ParaCad and IgfMaquina values, ParaOffLine, the
 * table selection when it changed, and the generators.
 */
#include "integration/ConfiguracaoSettings.h"

#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "integration/ConfigurationRun.h"
#include "integration/StructureUpgrade.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "util/TFuncoes.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

const char* const ConfiguracaoRules::kDefaultWsdl =
    "https://offline.zelinformatica.com.br/ServidorOffLine/wsdl/IServidorOffLine";

namespace {

// FindField is used rather than FieldByName, so a column absent from the result reads as empty
// text instead of failing.
std::string Text(const db::Query& q, const char* column) {
    const db::Field* f = q.FindField(column);
    return f ? f->AsString() : std::string();
}

// The tab defaults to the e-mail tab because every caller in this file that omits it checks an
// e-mail field.
Refusal Warn(std::string message, const char* control, int tab = ConfiguracaoRules::kTabEnvioEmail) {
    return Refusal{std::move(message), control, Refusal::Kind::Warning, tab};
}

// Only the first nine digits reach stoi, so a long run of digits cannot overflow an int; text with
// no digits gives 0, e.g. " 5" gives 5 and "  " gives 0.
int DigitsValue(const std::string& s) {
    const std::string d = DigitsOnly(s);
    return d.empty() ? 0 : std::stoi(d.substr(0, 9));
}

// What Load reads; an upgrade interrupted half-way leaves some of it missing.
void RequireColumns(db::Connection& c, const char* table, std::initializer_list<const char*> columns) {
    db::Query q(c);
    // The names are trimmed so they compare equal to the plain upper-case names the callers pass;
    // the comparison below is exact and case-sensitive.
    q.SetSql("Select Trim(RDB$FIELD_NAME) As NOME From RDB$RELATION_FIELDS Where RDB$RELATION_NAME = :TABELA");
    q.ParamByName("TABELA").SetString(table);
    q.Open();
    std::vector<std::string> present;
    for (; !q.Eof(); q.Next()) present.push_back(q.FieldByName("NOME").AsString());
    auto upgrade = [](const std::string& missing) {
        return std::runtime_error("A atualização da estrutura do banco de dados não foi concluída: falta " +
                                  missing +
                                  ". Execute a atualização abrindo a Configuração ou com o comando "
                                  "quorvel-integ-cli upgrade.");
    };
    // No rows at all means the table itself is absent, which is reported instead of its first
    // column.
    if (present.empty()) throw upgrade(std::string("a tabela ") + table);
    // The first missing column, in the caller's order, ends the check, so the message names only
    // that one.
    for (const char* column : columns)
        if (std::find(present.begin(), present.end(), column) == present.end())
            throw upgrade(std::string("a coluna ") + column + " da tabela " + table);
}

// One single-line setting: the control name handed back in a Refusal, the label quoted in its
// message, the tab to bring forward, and a pointer to the ConfiguracaoSettings member holding the
// text.
struct OneLineField {
    const char* control;
    const char* label;
    int tab;
    std::string ConfiguracaoSettings::*value;
};

// Order matters: ValidateOneLine over the settings reports the first entry whose text has a
// control character, so an interval problem is reported before a proxy or e-mail one.
const OneLineField kOneLineFields[] = {
    {"MskIntervalo", "Intervalo de tempo para a sincronização", ConfiguracaoRules::kTabConfiguracao,
     &ConfiguracaoSettings::intervalo},
    {"CodFilial", "Código da filial", ConfiguracaoRules::kTabConfiguracao, &ConfiguracaoSettings::codFilial},
    {"edtItens", "Número de itens a serem sincronizados por vez", ConfiguracaoRules::kTabConfiguracao,
     &ConfiguracaoSettings::itens},
    {"edtDias", "Número de dias de permanência", ConfiguracaoRules::kTabConfiguracao, &ConfiguracaoSettings::dias},
    {"cbbNumeroMaquina", "Código da máquina do ECF", ConfiguracaoRules::kTabConfiguracao,
     &ConfiguracaoSettings::maquinaEcf},
    {"IPProxy", "I.P. do proxy", ConfiguracaoRules::kTabConexaoWeb, &ConfiguracaoSettings::ipProxy},
    {"UsuarioProxy", "Usuário do proxy", ConfiguracaoRules::kTabConexaoWeb, &ConfiguracaoSettings::usuarioProxy},
    {"SenhaProxy", "Senha do proxy", ConfiguracaoRules::kTabConexaoWeb, &ConfiguracaoSettings::senhaProxy},
    {"WsdlServ", "WSDL", ConfiguracaoRules::kTabConexaoWeb, &ConfiguracaoSettings::wsdl},
    {"edtDestinatario", "Emails Cliente", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::destinatarios},
    {"edtRemetente", "Email do remetente", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::remetente},
    {"edtSMTP", "Servidor SMTP", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::smtp},
    {"edtPortaEmail", "Porta", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::porta},
    {"edtUsuarioEmail", "Usuário de e-mail", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::usuarioEmail},
    {"edtSenhaEmail", "Senha de e-mail", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::senhaEmail},
    {"edtEmailSuporte", "Email do Suporte", ConfiguracaoRules::kTabEnvioEmail, &ConfiguracaoSettings::emailSuporte},
};

}  // namespace

// Both column checks run before any read, so a half-finished upgrade surfaces as one clear error
// instead of settings that Text silently reads as empty.
ConfiguracaoSettings ConfiguracaoSettings::Load(db::Connection& c) {
    RequireColumns(c, "PARAWEB",
                   {"UTILIZAINTEGWEBSERVICE", "INTERVALOTMPSINC", "CODEMPRESALOCAL", "NROREGSINC",
                    "NRODIASPERMANINF", "EMAILERROCLIENTE", "EMAILERRO", "ENVIAEMAILSUPORTE", "REMETENTE",
                    "USUARIOEMAIL", "HOSTEMAIL", "PORTAEMAIL", "SENHAEMAIL", "USASSL", "DATAHORAENVIOEMAILERRO",
                    "MAQUINAECF"});
    RequireColumns(c, "PARAOFFLINE",
                   {"WSDLSERV", "SERVICOSERV", "PORTASERV", "IPPROXY", "USUARIOPROXY", "SENHAPROXY",
                    "INTEGESTOQUEFILIALLOCAL"});
    ConfiguracaoSettings s;
    db::Query q(c);
    q.SetSql(" Select * From ParaWeb ");
    q.Open();
    // Only the first row is read; with no row every setting keeps the default of
    // ConfiguracaoSettings.
    if (!q.Eof()) {
        s.webServiceMode = Text(q, "UTILIZAINTEGWEBSERVICE") == "S";
        const std::string intervalo = Text(q, "INTERVALOTMPSINC");
        // A blank stored interval leaves the default interval in place instead of overwriting it
        // with blanks.
        if (!TrimText(intervalo).empty()) s.intervalo = intervalo;
        s.codFilial = Text(q, "CODEMPRESALOCAL");
        s.itens = Text(q, "NROREGSINC");
        s.dias = Text(q, "NRODIASPERMANINF");
        s.destinatarios = Text(q, "EMAILERROCLIENTE");
        s.emailSuporte = Text(q, "EMAILERRO");
        // Flags are stored as text: "S" marks the web-service mode and the local-branch stock
        // option, "1" marks support mail and SSL; any other value reads as false.
        s.enviarSuporte = Text(q, "ENVIAEMAILSUPORTE") == "1";
        s.remetente = Text(q, "REMETENTE");
        s.usuarioEmail = Text(q, "USUARIOEMAIL");
        s.smtp = Text(q, "HOSTEMAIL");
        s.porta = Text(q, "PORTAEMAIL");
        // The password is stored enciphered; SaveParaWeb enciphers it again on the way back.
        s.senhaEmail = DecipherText(Text(q, "SENHAEMAIL"));
        s.ssl = Text(q, "USASSL") == "1";
        // No column holds the Autenticado flag: it is taken as ticked whenever a user is stored,
        // which matches SaveParaWeb writing an empty user when the flag is off.
        s.autenticado = !s.usuarioEmail.empty();
        if (const db::Field* f = q.FindField("DATAHORAENVIOEMAILERRO"); f && !f->IsNull())
            s.ultimoEnvio = f->AsDateTime()->ToString();
        const std::string machine = DigitsOnly(Text(q, "MAQUINAECF"));
        // The machine is kept only in web-service mode and only when it is at most 999. The round
        // trip through stoll drops leading zeros before PadZeros widens it to three places: "0012"
        // becomes 12, then "012". A stored "1234" fails the test and leaves the field empty.
        if (s.webServiceMode && !machine.empty() && std::stoll(machine.substr(0, 9)) <= 999)
            s.maquinaEcf = PadZeros(std::to_string(std::stoll(machine)), 3);
    }
    // The same query object is reused for the second table; only the columns this window shows are
    // selected.
    q.SetSql("Select WsdlServ, ServicoServ, PortaServ,          IPProxy, UsuarioProxy, SenhaProxy,         "
             "INTEGESTOQUEFILIALLOCAL             From ParaOffLine                           ");
    q.Open();
    // As above, no row leaves the defaults.
    if (!q.Eof()) {
        s.wsdl = Text(q, "WSDLSERV");
        s.servicoServ = Text(q, "SERVICOSERV");
        s.portaServ = Text(q, "PORTASERV");
        s.ipProxy = Text(q, "IPPROXY");
        s.usuarioProxy = Text(q, "USUARIOPROXY");
        s.senhaProxy = Text(q, "SENHAPROXY");
        s.integEstoqueFilialLocal = Text(q, "INTEGESTOQUEFILIALLOCAL") == "S";
    }
    return s;
}

// The code is taken by reference and padded in place, so ValidateAll saves the padded form of a
// code the user typed short. An empty code is accepted without any lookup.
std::optional<Refusal> ConfiguracaoRules::ValidateBranch(db::Connection& c, std::string& code) {
    if (code.empty()) return std::nullopt;
    code = PadZeros(code, 2);
    db::Query q(c);
    q.SetSql("Select CodEmpresa, NomeEmpresa From Filiais Where CodEmpresa = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").SetString(code);
    q.Open();
    // Any row in Filiais with that code accepts it.
    if (!q.Eof()) return std::nullopt;
    return Refusal{"Filial Não Cadastrada !", "CodFilial", Refusal::Kind::Warning, kTabConfiguracao};
}

std::optional<Refusal> ConfiguracaoRules::ValidateEcfMachine(const ConfiguracaoSettings& s) {
    // Outside web-service mode the machine is neither shown nor required, so nothing is checked.
    if (!s.webServiceMode) return std::nullopt;
    const std::string digits = DigitsOnly(s.maquinaEcf);
    if (TrimText(s.maquinaEcf).empty())
        return Refusal{"Numero de máquina do ECF não informado!", "cbbNumeroMaquina", Refusal::Kind::Warning,
                       kTabConfiguracao};
    // The digit count is tested first, so stoi only ever sees three digits or fewer; "1000" and
    // "12345" are both refused here.
    if (digits.size() > 3 || (!digits.empty() && std::stoi(digits) >= 1000))
        return Refusal{"Numero de máquina do ECF ultrapassa o limite de 999!", "cbbNumeroMaquina",
                       Refusal::Kind::Warning, kTabConfiguracao};
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateOneLine(const std::string& control, const std::string& value) {
    // A position of zero is read as no control character in the text.
    if (platform::ControlCharacterPosition(value) == 0) return std::nullopt;
    // A control not in the table is still refused, quoting the control name itself and giving tab
    // -1.
    for (const auto& f : kOneLineFields)
        if (control == f.control)
            return Refusal{std::string("O campo \"") + f.label +
                               "\" não pode conter quebras de linha nem outros caracteres de controle.",
                           f.control, Refusal::Kind::Warning, f.tab};
    return Refusal{"O campo " + control + " não pode conter quebras de linha nem outros caracteres de controle.",
                   control, Refusal::Kind::Warning, -1};
}

std::optional<Refusal> ConfiguracaoRules::ValidateOneLine(const ConfiguracaoSettings& s) {
    // The first field in table order whose text fails wins.
    for (const auto& f : kOneLineFields)
        if (auto r = ValidateOneLine(f.control, s.*f.value)) return r;
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateSettings(const ConfiguracaoSettings& s) {
    // These refusals are information boxes, unlike the warnings from the other checks.
    auto box = [](const char* message, const char* control, int tab = -1) {
        return Refusal{message, control, Refusal::Kind::InformationBox, tab};
    };
    // The untouched mask gets its own message before the completeness test.
    if (s.intervalo == "  :  ") return box("Falta informação do intervalo de tempo.", "MskIntervalo");
    // Every position of hours and minutes is required: "1 :  " would be stored as typed.
    const bool complete = s.intervalo.size() == 5 && s.intervalo[2] == ':' &&
                          DigitsOnly(s.intervalo.substr(0, 2) + s.intervalo.substr(3, 2)).size() == 4;
    if (!complete)
        return box("Intervalo de tempo para a sincronização incompleto: informe horas e minutos (hh:mm).",
                   "MskIntervalo");
    // Examples: "00:00" is refused as zero, "01:75" as sixty minutes or more, while hours have no
    // upper bound, so "99:00" passes.
    const int hours = DigitsValue(s.intervalo.substr(0, 2));
    const int minutes = DigitsValue(s.intervalo.size() >= 5 ? s.intervalo.substr(3, 2) : std::string());
    if (hours == 0 && minutes == 0) return box("Minutos do intervalo de tempo deverá ser maior que zero.", "MskIntervalo");
    if (minutes >= 60) return box("Minutos do intervalo de tempo deverá ser menor que 60.", "MskIntervalo");
    // The WSDL is only checked for being empty.
    if (s.wsdl.empty()) return box("WSDL deverá ser preenchido.", "WsdlServ", kTabConexaoWeb);
    // The e-mail checks follow the interval and WSDL; the first refusal in this list is returned.
    for (auto check : {ValidateClientAddresses, ValidateSender, ValidateSmtpHost, ValidateMailUser,
                       ValidateMailPassword, ValidateMailPort, ValidateSupportAddress})
        if (auto r = check(s)) return r;
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateClientAddresses(const ConfiguracaoSettings& s) {
    // Addresses are split on ';' and each is trimmed; empty pieces between separators are skipped.
    if (TrimText(s.destinatarios).empty()) return std::nullopt;
    std::stringstream in(s.destinatarios);
    for (std::string address; std::getline(in, address, ';');) {
        address = TrimText(address);
        if (address.empty()) continue;
        if (!TFuncoes::IsValidEmail(address))
            return Warn("O email de cliente: \"" + address + "\" informado é inválido.", "edtDestinatario");
    }
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateSender(const ConfiguracaoSettings& s) {
    // Sender and SMTP host are required only when client addresses are given.
    if (TrimText(s.destinatarios).empty()) return std::nullopt;
    if (TrimText(s.remetente).empty()) return Warn("Email do remetente não informado.", "edtRemetente");
    if (!TFuncoes::IsValidEmail(TrimText(s.remetente))) return Warn("Email do remetente informado é inválido.", "edtRemetente");
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateSmtpHost(const ConfiguracaoSettings& s) {
    if (TrimText(s.destinatarios).empty()) return std::nullopt;
    if (s.smtp.empty()) return Warn("Endereço do SMTP não pode ficar em branco.", "edtSMTP");
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateMailUser(const ConfiguracaoSettings& s) {
    // User and password depend on the Autenticado flag, not on whether any address is given.
    if (s.autenticado && s.usuarioEmail.empty())
        return Warn("Usuário para envio de e-mail não pode ficar em branco.", "edtUsuarioEmail");
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateMailPassword(const ConfiguracaoSettings& s) {
    if (s.autenticado && s.senhaEmail.empty())
        return Warn("Senha para envio de e-mail não pode ficar em branco.", "edtSenhaEmail");
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateMailPort(const ConfiguracaoSettings& s) {
    // With client addresses the port is required and must be only digits, at most nine of them.
    const bool needed = !TrimText(s.destinatarios).empty();
    if (needed) {
        if (s.porta.empty()) return Warn("Porta para envio de e-mail não pode ficar em branco.", "edtPortaEmail");
        if (DigitsOnly(s.porta) != s.porta || s.porta.size() > 9)
            return Warn("Porta para envio de e-mail é inválida. Informe apenas números.", "edtPortaEmail");
    }
    // No server listens on port 0 or above 65535; 0 is only what an unused, empty port is
    // stored as.
    const std::string digits = DigitsOnly(s.porta);
    // Leading zeros are removed before the range test, so "00025" is read as 25 and "070000" as
    // 70000, which is refused. Without client addresses an empty or all-zero port passes, but a
    // port above 65535 is still refused.
    const std::size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? std::string() : digits.substr(first);
    const bool tooBig = significant.size() > 5 || (!significant.empty() && std::stol(significant) > 65535);
    if (tooBig || (needed && significant.empty()))
        return Warn("Porta para envio de e-mail é inválida. Informe um número de 1 a 65535.", "edtPortaEmail");
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateSupportAddress(const ConfiguracaoSettings& s) {
    if (!s.enviarSuporte) return std::nullopt;
    if (TrimText(s.emailSuporte).empty()) return Warn("Email do suporte não informado.", "edtEmailSuporte");
    if (!TFuncoes::IsValidEmail(TrimText(s.emailSuporte))) return Warn("Email do suporte informado é inválido.", "edtEmailSuporte");
    return std::nullopt;
}

std::string ConfiguracaoRules::TestMailSupportAddress(const ConfiguracaoSettings& s) {
    // The support address counts for a test mail only when sending to support is ticked and the
    // address is not blank.
    return s.enviarSuporte && !TrimText(s.emailSuporte).empty() ? s.emailSuporte : std::string();
}

std::optional<Refusal> ConfiguracaoRules::ValidateTestMail(const ConfiguracaoSettings& s) {
    const bool clients = !TrimText(s.destinatarios).empty();
    const bool support = !TestMailSupportAddress(s).empty();
    // The single-line check runs first and covers every field in the table, not just the e-mail
    // ones.
    if (auto r = ValidateOneLine(s)) return r;
    // This refusal names no control and gives tab -1.
    if (!clients && !support) return Refusal{"Nenhum email informado para teste.", "", Refusal::Kind::Warning, -1};
    if (clients)
        for (auto check : {ValidateClientAddresses, ValidateSender, ValidateSmtpHost, ValidateMailUser,
                           ValidateMailPassword, ValidateMailPort})
            if (auto r = check(s)) return r;
    // The support address is checked even when the client checks all passed.
    if (support) return ValidateSupportAddress(s);
    return std::nullopt;
}

std::optional<Refusal> ConfiguracaoRules::ValidateAll(db::Connection& c, ConfiguracaoSettings& s,
                                                      TRotinasComunsConfiguracao& toolkit) {
    // Order of the save checks: single-line text, branch (which pads s.codFilial in place, so s is
    // not const), ECF machine, the settings, then the generator inputs.
    if (auto r = ValidateOneLine(s)) return r;
    if (auto r = ValidateBranch(c, s.codFilial)) return r;
    if (auto r = ValidateEcfMachine(s)) return r;
    if (auto r = ValidateSettings(s)) return r;
    // The generators are fixed once, from the branch code: without it the save cannot finish,
    // so it is refused before anything is written.
    if (!toolkit.ObjectExists(c, "DTCRIACAOGENERATOR", TRotinasComunsConfiguracao::kColumn, "PARAWEB")) {
        // The generator inputs are checked only while PARAWEB lacks the DTCRIACAOGENERATOR column;
        // a non-empty result is the refusal message.
        const std::string refused = StructureUpgrade::CheckGeneratorInputs({s.codFilial, s.maquinaEcf});
        if (!refused.empty()) return Refusal{refused, "CodFilial", Refusal::Kind::Warning, kTabConfiguracao};
    }
    return std::nullopt;
}

void ConfiguracaoRules::SaveParaWeb(db::Connection& c, const ConfiguracaoSettings& s) {
    // A row is inserted only when the table is empty, so that the UPDATE below, which has no
    // WHERE, always has a row to change.
    db::Query q(c);
    q.SetSql("Select Count(*) As Total From ParaWeb ");
    q.Open();
    const bool empty = q.FieldByName("Total").AsInteger() == 0;
    // The count query is closed before the same object is given new SQL.
    q.Close();
    if (empty) {
        q.SetSql("Insert Into ParaWeb (IntervaloTmpSinc) Values ('')");
        q.ExecSql();
    }
    std::string sql =
        "Update ParaWeb Set IntervaloTmpSinc = :INTERVALO , CodEmpresaLocal  = :CODEMPRESALOCAL"
        " , NroRegSinc = :NROREGSINC , NroDiasPermanInf = :NRODIASPERMANINF , EMAILERROCLIENTE = :EMAILERROCLIENTE"
        " , ENVIAEMAILSUPORTE = :ENVIAEMAILSUPORTE , EMAILERRO = :EMAILERRO , USUARIOEMAIL = :USUARIOEMAIL"
        " , SENHAEMAIL = :SENHAEMAIL , HOSTEMAIL = :HOSTEMAIL , REMETENTE = :REMETENTE , USASSL = :USASSL"
        " , PORTAEMAIL = :PORTAEMAIL";
    // MAQUINAECF is written only in web-service mode; otherwise the stored value is left as it
    // was.
    if (s.webServiceMode) sql += " , MAQUINAECF = :MAQUINAECF";
    q.SetSql(sql);
    // The digits of the text, at most nine, are saved as a number, e.g. "1.000" saves 1000; text
    // with no digits saves NULL.
    auto numberOrNull = [&](const char* name, const std::string& digits) {
        if (DigitsOnly(digits).empty()) q.ParamByName(name).SetNull();
        else q.ParamByName(name).SetInteger(std::stoll(DigitsOnly(digits).substr(0, 9)));
    };
    const bool auth = s.autenticado;
    q.ParamByName("INTERVALO").SetString(s.intervalo);
    q.ParamByName("CODEMPRESALOCAL").SetString(s.codFilial);
    numberOrNull("NROREGSINC", s.itens);
    numberOrNull("NRODIASPERMANINF", s.dias);
    q.ParamByName("EMAILERROCLIENTE").SetString(s.destinatarios);
    q.ParamByName("ENVIAEMAILSUPORTE").SetInteger(s.enviarSuporte ? 1 : 0);
    q.ParamByName("EMAILERRO").SetString(s.emailSuporte);
    // Unticking Autenticado empties the user and the password.
    const std::string senha = auth ? s.senhaEmail : std::string();
    q.ParamByName("USUARIOEMAIL").SetString(auth ? s.usuarioEmail : std::string());
    // EncipherText is given the password length as well; an empty password is enciphered at length
    // 0.
    q.ParamByName("SENHAEMAIL").SetString(EncipherText(senha, static_cast<int>(senha.size())));
    q.ParamByName("HOSTEMAIL").SetString(s.smtp);
    q.ParamByName("REMETENTE").SetString(s.remetente);
    q.ParamByName("USASSL").SetInteger(s.ssl ? 1 : 0);
    // A port with no digits is saved as 0, the value ValidateMailPort accepts when no mail is
    // sent.
    q.ParamByName("PORTAEMAIL").SetInteger(DigitsOnly(s.porta).empty() ? 0 : std::stoll(DigitsOnly(s.porta).substr(0, 9)));
    if (s.webServiceMode) {
        // A blank machine is saved as NULL.
        if (TrimText(s.maquinaEcf).empty()) q.ParamByName("MAQUINAECF").SetNull();
        else q.ParamByName("MAQUINAECF").SetString(s.maquinaEcf);
    }
    q.ExecSql();
}

void ConfiguracaoRules::SaveParaOffLine(db::Connection& c, const ConfiguracaoSettings& s) {
    // Any failure in this step is rethrown as a DbError that carries its cause, so the DbError
    // handler in SaveSettings also catches it.
    try {
        db::Query q(c);
        q.SetSql("Select Count(*) As Total From ParaOffLine ");
        q.Open();
        const bool empty = q.FieldByName("Total").AsInteger() == 0;
        q.Close();
        if (empty) {
            q.SetSql("Insert Into ParaOffLine (WSDLServ) Values ('')");
            q.ExecSql();
        }
        q.SetSql("Update ParaOffLine Set WSDLServ    = :WSDLSERV                     , ServicoServ = :SERVICOSERV"
                 "                     , PortaServ   = :PORTASERV, IPProxy = :IPPROXY, UsuarioProxy = :USUARIOPROXY"
                 ", SenhaProxy = :SENHAPROXY , INTEGESTOQUEFILIALLOCAL = :INTEG ");
        auto textOrNull = [&](const char* name, const std::string& v) {
            // Empty proxy values are saved as NULL rather than as empty text.
            if (v.empty()) q.ParamByName(name).SetNull();
            else q.ParamByName(name).SetString(v);
        };
        q.ParamByName("WSDLSERV").SetString(s.wsdl);
        // The service name and port come from the loaded settings, since the window does not show
        // them; when empty, the class defaults are written.
        q.ParamByName("SERVICOSERV").SetString(s.servicoServ.empty() ? kDefaultServico : s.servicoServ);
        q.ParamByName("PORTASERV").SetString(s.portaServ.empty() ? kDefaultPorta : s.portaServ);
        textOrNull("IPPROXY", s.ipProxy);
        textOrNull("USUARIOPROXY", s.usuarioProxy);
        textOrNull("SENHAPROXY", s.senhaProxy);
        q.ParamByName("INTEG").SetString(s.integEstoqueFilialLocal ? "S" : "N");
        q.ExecSql();
    } catch (const std::exception& e) {
        throw db::DbError::Wrapping(e, fmt::format("Erro ao gravar paraoffline motivo: {}", e.what()));
    }
}

void ConfiguracaoRules::SaveSettings(db::Connection& c, TRotinasComunsConfiguracao& toolkit,
                                     const ConfiguracaoSettings& s, bool tablesChanged,
                                     const std::vector<TableItem>& tables,
                                     const std::vector<FeatureItem>& features, Outcome& outcome,
                                     const TableSelection::Progress& progress) {
    // The claim lasts until the function returns, covering the INI write and the whole
    // transaction.
    const ConfigurationRun claim(c);  // one set-up change at a time on the database
    {
        // The INI change is written before the transaction and outside it, so logging stays on
        // even when the database save fails.
        platform::IniFile ini(CaminhoIni::FilePath());
        ini.WriteString("LOG", "Ativo", "S");
        ini.Save();
    }
    try {
        // Every database write from here to CommitActive belongs to this one transaction.
        db::Transaction tx(c);
        SaveParaWeb(c, s);
        db::Query q(c);
        q.SetSql("Update ParaCad Set CodClienteEmp = 'S'");
        q.ExecSql();
        q.SetSql("Update ParaWeb Set ClienteServidor = 'CLIENTE'");
        q.ExecSql();
        // IgfMaquina is emptied and then given one row: the branch code, the interval, and the ECF
        // machine or "0000" when it is not used.
        q.SetSql("Delete From IgfMaquina");
        q.ExecSql();
        q.SetSql("INSERT INTO IGFMAQUINA (MAQUINA, INTERVALO,MAQUINAECF) VALUES (:MAQUINA, :INTERVALO,:MAQUINAECF)");
        q.ParamByName("MAQUINA").SetString(s.codFilial);
        q.ParamByName("INTERVALO").SetString(s.intervalo);
        q.ParamByName("MAQUINAECF").SetString(s.webServiceMode && !TrimText(s.maquinaEcf).empty() ? s.maquinaEcf : "0000");
        q.ExecSql();
        SaveParaOffLine(c, s);
        db::Query command(c);
        // The table selection is applied only when the window reports a change, and it shares the
        // command query with the generator step.
        if (tablesChanged) TableSelection::ApplyTableSelection(toolkit, c, command, tables, features, outcome, progress);
        // The generators are created from the branch code and the machine, the same inputs
        // ValidateAll checked before anything was written.
        StructureUpgrade(toolkit, c, command, outcome).CreateGenerators({s.codFilial, s.maquinaEcf});
        db::Transaction::CommitActive(c);
    } catch (const db::DbError& e) {
        // Only DbError is caught and rewrapped with this message; other exceptions pass through
        // unchanged.
        db::ThrowWrapped(e, fmt::format("Erro ao gravar parametros. Motivo : {}", e.what()));
    }
}
