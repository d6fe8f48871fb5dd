/*
 * Builds an SMTP account from ConfigMail.ini, with the port taken from PARACAD, or from the
 * default account's PARADIV rows, and sends one message by the chosen route. Both constructors
 * fill the plain fields and end in ConfigureSMTP, which turns them into account_. SetSubject,
 * SetBody and AddAttachments fill the message state that Send reads. Send then picks SMTP or the
 * mail program by route_. Every failure inside a send goes through LogInfo or LogError, which also
 * keep the line for LastLogLine.
 */
#include "mailing/UEmailSender.h"

#include "data/ParametrosDao.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/classEnvioEmailOffline.h"
#include "log/LogArquivo.h"
#include "mailing/ClassEmailMAPI.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/TextCodec.h"

#include <stdexcept>

namespace {

constexpr const char* kSelf = "TEmailSender";
constexpr const char* kSection = "Email";

TLogArquivo& Log() { return TLogArquivo::getInstancia(); }

// The whole trimmed text must be a number: " 1 " gives 1, while "1a" or an empty value throws,
// naming the key and the text.
int ToInteger(const std::string& text, const char* key) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(TrimText(text), &used);
        if (used == TrimText(text).size()) return v;
    } catch (const std::exception&) {
    }
    throw std::runtime_error(std::string("Valor inválido na chave ") + key + " do arquivo " +
                             TEmailSender::kSettingsFile + ": \"" + text + "\" não é um número inteiro.");
}

// A digit-encoded credential: three digits a character. The message names the key, never the
// value.
std::string Decoded(const std::string& stored, const char* key) {
    // Shorter than one triple, the value is used as stored, so an empty user or password passes
    // untouched.
    if (stored.size() < 3) return stored;
    const auto fail = [&] {
        return std::runtime_error(std::string("O valor codificado da chave ") + key + " do arquivo " +
                                  TEmailSender::kSettingsFile + " é inválido: deve ter três dígitos por caractere.");
    };
    // A length that is not a multiple of three, or that decodes to more than 65535 characters,
    // fails before decoding; the count must fit the uint16_t the decoder takes.
    if (stored.size() % 3 != 0 || stored.size() / 3 > 0xFFFF) throw fail();
    try {
        return DecodeDigitTriples(stored, static_cast<std::uint16_t>(stored.size() / 3));
    } catch (const std::invalid_argument&) {
        throw fail();
    }
}

}  // namespace

TEmailSender::TEmailSender(db::Connection& connection) {
    // Without the settings file every field keeps its default (route 0, port 0, no host, no TLS)
    // and settingsFile_ stays null; ConfigureSMTP still runs on those values.
    if (const auto path = platform::FindFileNoCase(platform::ProgramFolder(), kSettingsFile)) {
        settingsFile_ = std::make_unique<platform::IniFile>(*path);
        const auto& ini = *settingsFile_;
        route_ = ToInteger(ini.ReadString(kSection, "OpcaoEnvio", "0"), "OpcaoEnvio");
        host_ = ini.ReadString(kSection, "Servidor_smtp", "smtp.servidor.com.br");
        // The port comes from the database, not the file, and is read only when the file was
        // found.
        port_ = ReadPort(connection);
        senderName_ = ini.ReadString(kSection, "NomeEmpresa", "NOME DA EMPRESA");
        senderAddress_ = ini.ReadString(kSection, "De", "email@empresa.com.br");
        user_ = ini.ReadString(kSection, "Usuario", "usuario");
        password_ = ini.ReadString(kSection, "Senha", "senha");
        ssl_ = ini.ReadString(kSection, "SSL", "S") == "S";
        encodedCredentials_ = ini.ReadString(kSection, "Criptografia", "N") == "S";
        passThrough_ = ini.ReadString(kSection, "AUTENTICASERVIDORHH", "S") == "S";
        // A shop with its own certificate authority (and the tests) name its PEM file here.
        if (const std::string v = TrimText(ini.ReadString(kSection, "Autoridades")); !v.empty()) {
            const std::filesystem::path p(v);
            // A relative name is resolved against the program folder, not the working directory:
            // "ca.pem" becomes ProgramFolder()/ca.pem.
            authorities_ = p.is_absolute() ? p : platform::ProgramFolder() / p;
        }
    }
    ConfigureSMTP();
}

TEmailSender::TEmailSender(db::Connection& connection, ContaPadrao) {
    // This constructor never reads ConfigMail.ini, so settingsFile_ stays null; SendBySMTP sends
    // only plain text while it is null.
    const mail::SmtpAccount server = TEnvioEmailOffline::DefaultSenderServer();
    route_ = 0;
    host_ = server.host;
    port_ = server.port;
    authorities_ = server.caFile;
    implicitTls_ = true;
    senderName_ = kDefaultSenderName;
    TParaDivDao paradiv(connection);
    senderAddress_ = paradiv.Load("EMAILPADRAOENVIO")->CampoString;
    // The address doubles as the login user.
    user_ = senderAddress_;
    password_ = DecipherText(paradiv.Load("SENHAEMAILPADRAOENVIO")->CampoString);
    ssl_ = true;
    encodedCredentials_ = false;
    passThrough_ = true;
    ConfigureSMTP();
}

TEmailSender::~TEmailSender() = default;

void TEmailSender::LogInfo(const std::string& line) {
    lastLog_ = line;
    Log().LogInfo(kSelf, line);
}

void TEmailSender::LogError(const std::string& line) {
    lastLog_ = line;
    Log().LogError(kSelf, line);
}

int TEmailSender::ReadPort(db::Connection& connection) {
    try {
        db::Query q(connection);
        q.SetSql(" Select PortaComunicacao from ParaCad ");
        q.Open();
        if (q.Eof() || q.FieldByName("PortaComunicacao").IsNull()) return 0;
        return static_cast<int>(q.FieldByName("PortaComunicacao").AsInteger());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Não foi possível ler a porta SMTP (PARACAD.PORTACOMUNICACAO). Motivo: ") +
                                 e.what());
    }
}

void TEmailSender::ConfigureSMTP() {
    // Reset first so nothing from a previous call survives. Decoded credentials go into account_
    // only, while user_ and password_ keep the stored form, so a second call decodes from the
    // stored form again.
    account_ = {};
    account_.host = host_;
    account_.port = port_;
    account_.user = user_;
    account_.password = password_;
    if (encodedCredentials_) {
        account_.user = Decoded(user_, "Usuario");
        account_.password = Decoded(password_, "Senha");
    }
    account_.connectTimeout = std::chrono::milliseconds(10'000);
    account_.replyTimeout = std::chrono::milliseconds(120'000);
    // TLS 1.2 or later with the certificate verified. Port 465 speaks TLS from the first byte
    // (STARTTLS there would wait for a greeting that never comes); elsewhere STARTTLS is
    // required and never falls back to plain. The pass-through flag changes nothing: the
    // session starts in plain text anyway.
    if (ssl_)
        account_.security = implicitTls_ || port_ == 465 ? mail::SmtpSecurity::ImplicitTls : mail::SmtpSecurity::StartTls;
    else
        account_.security = mail::SmtpSecurity::None;
    account_.caFile = authorities_;
}

void TEmailSender::AddAttachments(const std::vector<std::string>* attachments) {
    // Only the first path counts. When it is not a regular file nothing is stored, and any
    // attachment from an earlier call stays in place.
    if (!attachments || attachments->empty()) return;
    const std::string& path = attachments->front();
    try {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            // The SMTP route attaches attachmentPart_, while the mail-program route is handed this
            // pointer, so the caller's list must still exist when Send runs.
            attachments_ = attachments;
            attachmentPart_ = std::filesystem::path(path);
        } else {
            LogInfo("Anexo não encontrado: " + path);
        }
    } catch (const std::exception& e) {
        LogError(std::string("Erro ao adicionar anexo: MotivoÇ") + e.what());
    }
}

bool TEmailSender::Send(const std::string& recipient, bool plainText) {
    // Any route other than 0 or 1 gives false with nothing logged.
    if (route_ == 0) return SendBySMTP(recipient, plainText);
    if (route_ == 1) return SendByMAPI(recipient);
    return false;
}

bool TEmailSender::SendBySMTP(const std::string& recipient, bool plainText) {
    bool result = false;
    mail::SmtpMessage message;
    message.fromAddress = senderAddress_;
    message.fromName = senderName_;
    message.to = {{recipient, "Destinatário"}};
    message.subject = subject_;
    message.body = body_;
    message.charset = mail::TextCharset::Utf8;
    try {
        if (plainText) {
            // The reset lasts: a later send from this sender carries no attachment until
            // AddAttachments is called again.
            attachmentPart_.reset();  // every part goes, the attachment with them
            message.contentType = "text/plain";
        } else {
            // An HTML message needs the settings file. Without it the send is false and nothing is
            // logged, so LastLogLine keeps its old text.
            if (!settingsFile_) return false;
            message.contentType = "text/html";
        }
        if (attachmentPart_) message.attachments.push_back({*attachmentPart_, {}, {}});
        // Any exception from the client, a TLS or certificate failure included, is logged with its
        // reason, and the send counts as failed.
        mail::SmtpClient::Send(account_, message);
        result = true;
    } catch (const std::exception& e) {
        LogError(std::string("Erro ao enviar e-mail. Motivo:") + e.what());
    }
    return result;
}

bool TEmailSender::SendByMAPI(const std::string& recipient) {
    // One recipient: a line break would hand the program a second one.
    if (platform::ControlCharacterPosition(recipient) != 0) {
        LogError("Erro ao enviar e-mail. Motivo:Endereço de e-mail inválido: \"" +
                 platform::EscapeControlCharacters(recipient) + "\".");
        return false;
    }
    TMail mail;
    mail.NomeRemetente = senderName_;
    mail.EmailRemetente = senderAddress_;
    mail.Destinatarios = recipient;
    mail.Assunto = subject_;
    mail.Corpo = body_;
    mail.Anexos = attachments_;
    try {
        EnviarMAPI(mail);
    } catch (const std::exception& e) {
        LogError(std::string("Erro ao enviar e-mail. Motivo:") + e.what());
        return false;
    }
    // A failed hand-off is not a message sent.
    if (mail.Resultado != 0) {
        // The mail program's own text is preferred; when it gives none, the numeric result is
        // shown, as in "falhou (código 2)".
        LogError("Erro ao enviar e-mail. Motivo:o programa de e-mail " +
                 (mail.Situacao.empty() ? "falhou (código " + std::to_string(mail.Resultado) + ")" : mail.Situacao) + ".");
        return false;
    }
    return true;
}
