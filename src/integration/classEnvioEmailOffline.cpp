/*
 * Sends error notices and test mails about the off-line integration by SMTP, and wraps transaction
 * begin, commit and rollback in checks on the connection's state. Accounts come from built-in
 * values, which the settings file in the program folder may override section by section (SUPORTE,
 * PADRAO, CLIENTE), or from the ParaWeb row for the client's own server. SendErrorNotice reads
 * ParaWeb for the recipient lists and the last sending time, and builds the notice lines from the
 * branch row. It sends a plain-text copy through the support account and an HTML copy through the
 * client's account, then records the sending time. Services lets callers replace the clock and the
 * sender.
 */
#include "integration/classEnvioEmailOffline.h"

#include "data/CaminhoIni.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/DbError.h"
#include "db/Transaction.h"
#include "db/Query.h"
#include "integration/StructureUpgrade.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The maker's support account, built in (its mailbox is StructureUpgrade::kSupportMailbox,
// also PARAWEB.EMAILERRO's default). EnvioEmailOffline.ini may replace each value.
constexpr const char* kSupportHost = "smtp.zelinformatica.com.br";
constexpr int kSupportPort = 587;
constexpr const char* kSupportPassword = "zelof2931";
// The suite's default sending account (TEmailSender), on the same server.
constexpr const char* kDefaultSenderHost = "smtp.zelinformatica.com.br";
constexpr int kDefaultSenderPort = 465;

constexpr const char* kSettingsFile = "EnvioEmailOffline.ini";

std::optional<platform::IniFile> SettingsFile() {
    // The file name is matched in the program folder without regard to case. When the file is
    // absent, every account keeps its built-in values.
    const auto path = platform::FindFileNoCase(platform::ProgramFolder(), kSettingsFile);
    if (!path) return std::nullopt;
    return std::optional<platform::IniFile>(std::in_place, *path);
}

// An authority file named in the settings; relative names are in the program folder.
std::filesystem::path AuthorityFile(const platform::IniFile& ini, const char* section) {
    // A blank or missing AUTORIDADES gives an empty path.
    const std::string v = TrimText(ini.ReadString(section, "AUTORIDADES"));
    if (v.empty()) return {};
    const std::filesystem::path p(v);
    return p.is_absolute() ? p : platform::ProgramFolder() / p;
}

// Always throws, naming the key, the section and the refused value.
void SettingError(const char* section, const char* key, const std::string& value) {
    throw std::runtime_error(std::string("Valor inválido para ") + key + " na seção [" + section + "] do arquivo " +
                             kSettingsFile + ": \"" + value + "\".");
}

// The section's SERVIDOR and PORTA, where set, over the account's own.
void ReadServer(const platform::IniFile& ini, const char* section, mail::SmtpAccount& a) {
    if (const auto v = TrimText(ini.ReadString(section, "SERVIDOR")); !v.empty()) a.host = v;
    if (const auto v = TrimText(ini.ReadString(section, "PORTA")); !v.empty()) {
        // At most five characters, all digits, so std::stoi cannot overflow. "0", "65536" and
        // "+25" are all refused, while "587" becomes the port.
        const bool digits = v.size() <= 5 && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); });
        if (!digits || std::stoi(v) < 1 || std::stoi(v) > 65535) SettingError(section, "PORTA", v);
        a.port = std::stoi(v);
    }
}

std::chrono::system_clock::time_point Now(const TEnvioEmailOffline::Services& s) {
    // A clock supplied by the caller takes precedence, so tests can fix the time.
    return s.now ? s.now() : std::chrono::system_clock::now();
}

db::DateTime LocalDateTime(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Uses the machine's local time; the milliseconds are always 0.
    localtime_r(&tt, &tm);
    return db::DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

// Seconds of a wall-clock date and time, for differences between two of them.
long long WallSeconds(const db::DateTime& d) {
    std::tm tm{};
    tm.tm_year = d.year - 1900, tm.tm_mon = d.month - 1, tm.tm_mday = d.day;
    tm.tm_hour = d.hour, tm.tm_min = d.minute, tm.tm_sec = d.second;
    // timegm reads the wall-clock fields as UTC, so two values differ by their plain calendar
    // distance, with no local offset or daylight shift between them.
    return static_cast<long long>(timegm(&tm));
}

// Pads 0 to 9 with a leading zero: 7 gives "07".
std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string HtmlEscaped(const std::string& line) {
    // Only &, <, > and " are replaced; every other character is copied as is.
    std::string out;
    for (char c : line) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string PlainBody(const std::vector<std::string>& lines) {
    std::string out;
    // Every line, the last one included, ends with CRLF.
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// The client's notice goes as HTML: each line escaped and broken with <br>, so that it
// reads as the same lines and an error text holding "<" or "&" stays text.
std::string HtmlBody(const std::vector<std::string>& lines) {
    std::string out = "<html><body>\r\n";
    for (const auto& l : lines) out += HtmlEscaped(l) + "<br>\r\n";
    return out + "</body></html>\r\n";
}

bool NotEmpty(const db::Query& q, const char* field) {
    const auto& f = q.FieldByName(field);
    // Null and empty text both count as empty; text made only of spaces does not.
    return !f.IsNull() && !f.AsString().empty();
}

}  // namespace

mail::SmtpAccount TEnvioEmailOffline::SupportAccount() {
    // Starts from the built-in support account with STARTTLS. The SUPORTE section may then replace
    // the server, port, user, password and security, one value at a time.
    mail::SmtpAccount a;
    a.host = kSupportHost;
    a.port = kSupportPort;
    a.security = mail::SmtpSecurity::StartTls;  // the password never crosses the network in clear
    a.user = StructureUpgrade::kSupportMailbox;
    a.password = kSupportPassword;
    const auto ini = SettingsFile();
    if (!ini) return a;
    constexpr const char* kSection = "SUPORTE";
    ReadServer(*ini, kSection, a);
    if (const auto v = TrimText(ini->ReadString(kSection, "USUARIO")); !v.empty()) a.user = v;
    // The stored password is deciphered before use; an empty setting keeps the built-in one.
    if (const auto v = TrimText(ini->ReadString(kSection, "SENHA")); !v.empty()) a.password = DecipherText(v);
    if (const auto v = UpperText(TrimText(ini->ReadString(kSection, "SEGURANCA"))); !v.empty()) {
        if (v == "STARTTLS") a.security = mail::SmtpSecurity::StartTls;
        else if (v == "SSL") a.security = mail::SmtpSecurity::ImplicitTls;
        else if (v == "NENHUMA") a.security = mail::SmtpSecurity::None;
        else SettingError(kSection, "SEGURANCA", v);
    }
    a.caFile = AuthorityFile(*ini, kSection);
    return a;
}

mail::SmtpAccount TEnvioEmailOffline::DefaultSenderServer() {
    // Uses implicit TLS by default. PADRAO may change only the server, the port and the authority
    // file.
    mail::SmtpAccount a;
    a.host = kDefaultSenderHost;
    a.port = kDefaultSenderPort;
    a.security = mail::SmtpSecurity::ImplicitTls;
    const auto ini = SettingsFile();
    if (!ini) return a;
    constexpr const char* kSection = "PADRAO";
    ReadServer(*ini, kSection, a);
    a.caFile = AuthorityFile(*ini, kSection);
    return a;
}

mail::SmtpAccount TEnvioEmailOffline::SetupSupportAccount(mail::SmtpMessage& message) {
    mail::SmtpAccount a = SupportAccount();
    message.fromAddress = a.user;  // the mailbox is the login
    // Support copies go as plain text, with the login mailbox as the sender.
    message.contentType = "text/plain";
    return a;
}

mail::SmtpAccount TEnvioEmailOffline::SetupClientAccount(const db::Query& q, mail::SmtpMessage& message) {
    mail::SmtpAccount a;
    // Without a host name nothing is taken from ParaWeb: the message keeps its sender and content
    // type, and the empty account is returned.
    if (!NotEmpty(q, "HostEmail")) return a;
    a.user = q.FieldByName("UsuarioEmail").AsString();
    a.password = DecipherText(q.FieldByName("SenhaEmail").AsString());
    a.port = static_cast<int>(q.FieldByName("PortaEmail").AsInteger());
    a.host = TrimText(q.FieldByName("HostEmail").AsString());
    message.fromAddress = TrimText(q.FieldByName("Remetente").AsString());
    message.contentType = "text/html";
    // The security is set here only when UsaSSL is above 0; otherwise the account keeps its
    // default. Port 587 with UsaSSL 1 gives STARTTLS.
    if (q.FieldByName("UsaSSL").AsInteger() > 0) {
        // Port 465 speaks TLS from the first byte; STARTTLS there would only time out.
        a.security = a.port == 465 ? mail::SmtpSecurity::ImplicitTls : mail::SmtpSecurity::StartTls;
        if (const auto ini = SettingsFile()) a.caFile = AuthorityFile(*ini, "CLIENTE");
    }
    return a;
}

bool TEnvioEmailOffline::SendErrorNotice(db::Connection& connection, Origin origin, bool retry, bool toSupport,
                                         const std::string& address, const std::string& description,
                                         const Services& services) {
    const db::DateTime now = LocalDateTime(Now(services));
    // An empty address means a real notice: the lists come from ParaWeb, the daily limit applies
    // and the sending time is written. With an address, only that recipient gets the mail and
    // nothing is recorded.
    const bool realNotice = address.empty();
    std::string supportList, clientList;
    db::Query query(connection);
    try {
        query.SetSql("Select DataHoraEnvioEmailErro, EmailErro, EnviaEmailSuporte, EmailErroCliente From ParaWeb");
        query.Open();
        if (realNotice && !query.Eof()) {
            const auto& send = query.FieldByName("EnviaEmailSuporte");
            // Support gets the notice only when EnviaEmailSuporte is above 0 and EmailErro holds
            // text.
            if (!send.IsNull() && send.AsInteger() > 0 && NotEmpty(query, "EmailErro"))
                supportList = query.FieldByName("EmailErro").AsString();
            if (NotEmpty(query, "EmailErroCliente")) clientList = query.FieldByName("EmailErroCliente").AsString();
            // Either side of the last notice: a clock set wrong once must not silence them.
            const auto last = query.FieldByName("DataHoraEnvioEmailErro").AsDateTime();
            // A last notice today at 10:00 and a current time of 09:00 tomorrow give 82800
            // seconds, below 86400, so nothing is sent and the call returns false. A stored time
            // up to a day ahead blocks sending in the same way.
            if (last && std::llabs(WallSeconds(now) - WallSeconds(*last)) < 24 * 60 * 60) return false;
        }
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, 
            std::string("Ocorreu um erro ao tentar acessar as configurações de envio do e-mail para o suporte da "
                        "ZEL na tabela PARAWEB: ") +
            e.what() + "\rFavor atualizar a configuração do Quorvel Off-Line.");
    }
    // A test address replaces the list of the side chosen by toSupport, and the other list stays
    // empty.
    if (!realNotice) (toSupport ? supportList : clientList) = address;
    query.Close();

    // The server side takes the first branch by code; the client side takes the branch ParaWeb
    // names as local.
    if (origin == Origin::Server)
        query.SetSql("Select First 1 Filiais.codempresa, Filiais.razaosocial, Filiais.cidade, Filiais.Estado, "
                     "Filiais.telefone, Filiais.Email From Filiais Order By Filiais.CodEmpresa");
    else
        query.SetSql("Select Filiais.codempresa, Filiais.razaosocial, Filiais.cidade, Filiais.Estado, "
                     "Filiais.telefone, Filiais.Email From Filiais "
                     "Join ParaWeb On ParaWeb.codempresalocal = Filiais.codempresa Order By Filiais.CodEmpresa");
    query.Open();
    // With no branch row, every company field reads as empty text.
    auto company = [&](const char* field) { return query.Eof() ? std::string() : query.FieldByName(field).AsString(); };
    const std::vector<std::string> lines{
        "*** COMUNICADO DE ERRO DURANTE INTEGRAÇÃO DO QUORVEL OFF-LINE ***",
        "",
        "Data do Erro: " + TwoDigits(now.day) + "/" + TwoDigits(now.month) + "/" + std::to_string(now.year),
        "Hora do Erro: " + TwoDigits(now.hour) + ":" + TwoDigits(now.minute),
        "Nome da Empresa: " + company("RazaoSocial"),
        "Cidade: " + company("Cidade"),
        "Estado: " + company("Estado"),
        "Telefone: " + company("Telefone"),
        "E-mail: " + company("Email"),
        "Descrição do Erro: " + description,
        "",
        std::string("Tipo do banco de dados de integração: ") + (origin == Origin::Client ? "CLIENTE" : "SERVIDOR"),
        "",
        "ESTE É UM E-MAIL AUTOMÁTICO, FAVOR NÃO RESPONDER",
    };
    query.Close();

    mail::SmtpMessage message;
    message.fromName = kSenderName;
    message.subject = kSubject;
    const auto send = [&](const mail::SmtpAccount& account) {
        if (services.send) services.send(account, message);
        else mail::SmtpClient::Send(account, message);
    };
    // Records whether a failure happened while sending to support, so that the retry call is told
    // which side failed.
    bool supportStep = true;
    try {
        if (!supportList.empty()) {
            message.to.clear();
            message.AddRecipients(supportList);
            message.body = PlainBody(lines);
            send(SetupSupportAccount(message));
        }
        if (!clientList.empty()) {
            supportStep = false;
            query.SetSql("Select UsuarioEmail, SenhaEmail, HostEmail, Remetente, UsaSSL, PortaEmail From ParaWeb");
            query.Open();
            message.to.clear();
            message.AddRecipients(clientList);
            message.body = HtmlBody(lines);
            // With no ParaWeb row, an empty account is used.
            const mail::SmtpAccount account = query.Eof() ? mail::SmtpAccount{} : SetupClientAccount(query, message);
            query.Close();
            send(account);
        }
    } catch (const mail::SmtpError& e) {
        // The first TLS start-up failure triggers one complete new attempt with retry set, and
        // that attempt's failures propagate. After it the call returns false without recording the
        // sending time. Any other SMTP error, or a TLS failure during the retry, is rethrown as a
        // runtime_error with the same text.
        if (!retry && e.kind() == mail::SmtpError::Kind::TlsInit) {
            SendErrorNotice(connection, origin, true, supportStep, address, description, services);
            return false;
        }
        throw std::runtime_error(e.what());
    } catch (const std::exception&) {
        throw;  // the engine's codes stay readable
    }

    if (realNotice) {
        // The guard refuses to start while the caller has a transaction open, and that one
        // must stay as it was: a failure rolls back only the scope's own.
        try {
            db::Transaction tx = GuardedScope(connection);
            // The update has no WHERE clause, so it stamps every ParaWeb row.
            query.SetSql("Update Paraweb set DataHoraEnvioEmailErro = :DataHora");
            query.ParamByName("DataHora").SetDateTime(now);
            query.ExecSql();
            tx.Commit();
        } catch (const std::exception& e) {
            db::ThrowWrapped(e, 
                std::string("Ocorreu um erro ao tentar atualizar a data e hora de envio do e-mail para o suporte "
                            "da ZEL na tabela PARAWEB: ") +
                e.what());
        }
    }
    return true;
}

bool TEnvioEmailOffline::SendTestMail(const std::string& clientAddresses, const std::string& supportAddress,
                                      bool serverSide, const Services& services) {
    // A blank text is no address: it must never turn the test into a real notice.
    const std::string client = TrimText(clientAddresses), support = TrimText(supportAddress);
    // When both addresses are blank, returns false without touching the database.
    if (client.empty() && support.empty()) return false;
    const Origin origin = serverSide ? Origin::Server : Origin::Client;
    try {
        db::Connection connection;
        // Uses its own connection, opened here, so the caller's connection and transaction are not
        // involved.
        OpenOwnConnection(connection);
        // The client address goes first. Each address makes its own call with the same test
        // description.
        if (!client.empty()) SendErrorNotice(connection, origin, false, false, client, kTestDescription, services);
        if (!support.empty()) SendErrorNotice(connection, origin, false, true, support, kTestDescription, services);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, std::string("Não foi possível enviar o email de teste: ") + e.what());
    }
    return true;
}

void TEnvioEmailOffline::OpenOwnConnection(db::Connection& connection) {
    std::string path;
    try {
        const db::ConnectionSettings settings = CaminhoIni::ConnectionSettings();
        // The path is kept so that the wrapped message can name it; it stays empty when reading
        // the settings failed.
        path = settings.database;
        if (path.empty())
            throw std::runtime_error(
                "Caminho do banco de dados não configurado no arquivo caminho.ini.\r\n"
                "Entre em contato com o suporte técnico.");
        // The connection is closed first, so one that is already open is reopened with the current
        // settings.
        connection.Close();
        connection.Open(settings);
    } catch (const std::exception& e) {
        db::ThrowWrapped(e, "Não foi possível abrir o banco de dados " + path +
                                 " Erro Encontrado: " + e.what());
    }
}

namespace {
void RequireNoTransaction(const db::Connection& connection) {
    // Throws when the connection already has a transaction open.
    if (connection.InTransaction())
        throw std::runtime_error("Detectada falha no controle de transação: Transação não fechada.");
}
}  // namespace

void TEnvioEmailOffline::BeginGuardedTransaction(db::Connection& connection) {
    // A begin over an open transaction is reported as an error instead of starting.
    RequireNoTransaction(connection);
    db::Transaction::Begin(connection);
}

db::Transaction TEnvioEmailOffline::GuardedScope(db::Connection& connection) {
    RequireNoTransaction(connection);
    // Returns a scope object on a connection that was checked to have no open transaction.
    return db::Transaction(connection);
}

void TEnvioEmailOffline::CommitGuardedTransaction(db::Connection& connection) {
    // Commit and rollback both require an open transaction and throw otherwise.
    if (!connection.InTransaction())
        throw std::runtime_error("Detectada falha no controle de transação: Transação não aberta.");
    db::Transaction::CommitActive(connection);
}

void TEnvioEmailOffline::RollbackGuardedTransaction(db::Connection& connection) {
    if (!connection.InTransaction())
        throw std::runtime_error("Detectada falha no controle de transação: Transação não aberta.");
    db::Transaction::RollbackActive(connection);
}
