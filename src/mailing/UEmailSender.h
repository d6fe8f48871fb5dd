#pragma once
// One e-mail message to one recipient, through an SMTP server or the workstation's mail
// program. The account comes from ConfigMail.ini in the program folder, or is the built-in
// default account whose address and password are stored in PARADIV. It never shows a dialog:
// failures go to the log file and Send answers false. No log line holds a password.
//
//   TEmailSender sender(connection);    // ConfigMail.ini
//   sender.SetSubject("Assunto");
//   sender.SetBody("<p>Texto</p>");
//   sender.AddAttachments(&files);      // the first path only
//   bool sent = sender.Send("a@b.com.br", false);
#include "db/Connection.h"
#include "mail/SmtpClient.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class IniFile;
}

class TEmailSender {
public:
    struct ContaPadrao {};  // selects the built-in default account

    // Settings from ConfigMail.ini ([Email]); the port is read from PARACAD on `connection`.
    // Throws when the port cannot be read or an encoded credential has a wrong length.
    explicit TEmailSender(db::Connection& connection);
    // The default account: EMAILPADRAOENVIO and the deciphered SENHAEMAILPADRAOENVIO of
    // PARADIV, read on `connection`; TLS from the first byte.
    TEmailSender(db::Connection& connection, ContaPadrao);
    ~TEmailSender();
    TEmailSender(const TEmailSender&) = delete;
    TEmailSender& operator=(const TEmailSender&) = delete;

    void ConfigureSMTP();
    void SetSubject(const std::string& subject) { subject_ = subject; }
    void SetBody(const std::string& body) { body_ = body; }
    // Looks at the list's first path only; the list is the caller's and must outlive Send.
    void AddAttachments(const std::vector<std::string>* attachments);
    bool Send(const std::string& recipient, bool plainText);
    bool SendBySMTP(const std::string& recipient, bool plainText);
    bool SendByMAPI(const std::string& recipient);

    // The account ConfigureSMTP set up (for the command line's messages and the tests).
    const mail::SmtpAccount& Account() const { return account_; }
    // The last line this sender wrote to the log (the reason of a failure), empty when none.
    const std::string& LastLogLine() const { return lastLog_; }
    int Route() const { return route_; }

    static constexpr const char* kSettingsFile = "ConfigMail.ini";
    static constexpr const char* kDefaultSenderName = "ZEL Informatica";

private:
    static int ReadPort(db::Connection& connection);

    mail::SmtpAccount account_;
    int port_ = 0;
    int route_ = 0;  // 0 SMTP, 1 mail program
    std::string user_, senderName_, password_, host_, senderAddress_;
    const std::vector<std::string>* attachments_ = nullptr;
    std::optional<std::filesystem::path> attachmentPart_;
    bool ssl_ = false, encodedCredentials_ = false, passThrough_ = false;
    bool implicitTls_ = false;  // the default account speaks TLS from the first byte
    std::filesystem::path authorities_;
    std::unique_ptr<platform::IniFile> settingsFile_;
    std::string subject_, body_;
    std::string lastLog_;
    void LogInfo(const std::string& line);
    void LogError(const std::string& line);
};
