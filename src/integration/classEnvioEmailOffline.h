#pragma once
// The integration e-mail unit: the error notice the replication programs mail when an
// integration fails (at most once every 24 hours), the configuration window's test mail,
// a connection of its own opened from caminho.ini, and transaction steps that refuse to run
// in the wrong state.
#include "db/Transaction.h"
#include "db/Connection.h"
#include "mail/SmtpClient.h"

#include <chrono>
#include <functional>
#include <string>

namespace db {
class Query;
}

class TEnvioEmailOffline {
public:
    enum class Origin { Client, Server };

    // What a notice takes from outside, replaceable in tests. Empty members mean the
    // system clock and mail::SmtpClient::Send.
    struct Services {
        std::function<std::chrono::system_clock::time_point()> now;
        std::function<void(const mail::SmtpAccount&, const mail::SmtpMessage&)> send;
    };

    static constexpr const char* kTestDescription = "Email de Teste. Não Responder.";
    static constexpr const char* kSenderName = "Quorvel Off-Line";
    static constexpr const char* kSubject = "Comunicado de Erro do Quorvel Off-Line";

    // The maker's support account: built in (the mailbox, also the login and the sender,
    // is StructureUpgrade::kSupportMailbox), each value replaceable by the program folder's
    // EnvioEmailOffline.ini, section [SUPORTE]: SERVIDOR, PORTA, USUARIO, SENHA (enciphered
    // like caminho.ini's), SEGURANCA (STARTTLS, SSL or NENHUMA), AUTORIDADES (PEM file of
    // the authorities to trust). Throws on a value it cannot use.
    static mail::SmtpAccount SupportAccount();
    // The server of the suite's default sending account (the address and password are in
    // PARADIV): built in, port 465 with TLS from the first byte; section [PADRAO] of the same
    // file may replace SERVIDOR, PORTA and AUTORIDADES.
    static mail::SmtpAccount DefaultSenderServer();

    // An explicit address sends to it only (the support list when toSupport, else the
    // client list), without the 24-hour rule and without touching the timestamp. An empty
    // address is a real notice: recipients from PARAWEB, nothing sent when the last notice
    // is less than 24 hours away (false), timestamp updated after sending. `retry` is false
    // for every outside caller. Returns false when the 24-hour rule or the one repeat after
    // a TLS library failure ended it.
    static bool SendErrorNotice(db::Connection& connection, Origin origin, bool retry, bool toSupport,
                                const std::string& address, const std::string& description,
                                const Services& services = {});

    // The configuration window's test: the notice with the test description to each
    // non-blank list, on a connection of its own. False when both are blank; every failure
    // comes out as "Não foi possível enviar o email de teste: <reason>".
    static bool SendTestMail(const std::string& clientAddresses, const std::string& supportAddress,
                             bool serverSide, const Services& services = {});

    // Steps of SendErrorNotice: the account to send through, and the message settings that
    // belong to it. The client's account comes from the current row of
    // "Select UsuarioEmail, SenhaEmail, HostEmail, Remetente, UsaSSL, PortaEmail From ParaWeb";
    // without a host nothing is set (the send then fails for lack of one). UsaSSL above 0
    // is STARTTLS (TLS from the first byte on port 465), trusting the authorities named by
    // AUTORIDADES in section [CLIENTE] of EnvioEmailOffline.ini when given, else the system's.
    static mail::SmtpAccount SetupSupportAccount(mail::SmtpMessage& message);
    static mail::SmtpAccount SetupClientAccount(const db::Query& paraWeb, mail::SmtpMessage& message);

    // Opens the given connection on the database of caminho.ini; every failure comes out as
    // "Não foi possível abrir o banco de dados <path> Erro Encontrado: <reason>".
    static void OpenOwnConnection(db::Connection& connection);

    static void BeginGuardedTransaction(db::Connection& connection);
    // The guard's check, then a scope that owns the transaction it starts.
    static db::Transaction GuardedScope(db::Connection& connection);
    static void CommitGuardedTransaction(db::Connection& connection);
    static void RollbackGuardedTransaction(db::Connection& connection);
};
