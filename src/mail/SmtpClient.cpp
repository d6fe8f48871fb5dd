/*
 * Sends one message over SMTP with libcurl and turns every failure into an SmtpError with
 * Portuguese text. Send checks the host, the port and the message (through MimeMessage) before
 * initializing the library. It then configures one easy handle whose callbacks share a Session.
 * OnTrace follows commands and replies from the protocol trace. OnSessionReady refuses an
 * unauthenticated session when a user is set and creates the MimeStream, and OnRead feeds that
 * stream to the upload. When curl_easy_perform fails, Translate uses the session's last command
 * and reply to pick the error kind.
 */
#include "mail/SmtpClient.h"

#include "mail/MimeMessage.h"
#include "platform/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

namespace mail {

namespace {

using Kind = SmtpError::Kind;

std::string Upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// What the session learns from the conversation, through libcurl's protocol trace. Only
// the verb of a command the client sends is looked at (AUTH lines carry the credentials);
// the server's replies are kept for the error messages.
struct Session {
    Session(const SmtpAccount& a, const MimeMessage& m) : account(a), mime(m) {}
    const SmtpAccount& account;
    const MimeMessage& mime;
    std::set<std::string> capabilities;  // keywords of the last EHLO reply
    std::string verb;                    // last command sent
    std::string address;                 // its address, for MAIL and RCPT
    std::vector<std::string> reply;      // lines of the last reply
    bool replyComplete = true;
    bool authenticated = false;
    bool quitting = false;               // the QUIT of the end keeps what came before
    std::optional<MimeStream> payload;   // read piece by piece: attachments stay on disk
    std::optional<SmtpError> abort;      // why a callback stopped the transfer

    void Compose() {
        if (!payload) payload.emplace(mime, capabilities.count("8BITMIME") > 0);
    }
    std::string Reply() const {
        std::string out;
        for (const auto& l : reply) out += (out.empty() ? "" : " | ") + l;
        return out;
    }
    // The code comes from the last line, which ends a multi-line reply. The result is 0 when that
    // line does not start with three digits.
    int ReplyCode() const {
        if (reply.empty() || reply.back().size() < 3) return 0;
        const std::string& l = reply.back();
        if (!std::isdigit(static_cast<unsigned char>(l[0])) || !std::isdigit(static_cast<unsigned char>(l[1])) ||
            !std::isdigit(static_cast<unsigned char>(l[2])))
            return 0;
        return std::stoi(l.substr(0, 3));
    }
};

int OnTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto& s = *static_cast<Session*>(user);
    const std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        static const std::set<std::string> kVerbs{"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL",
                                                  "RCPT", "DATA", "QUIT", "RSET", "NOOP"};
        // The verb is the text up to the first blank or line end, in upper case.
        const std::string verb = Upper(text.substr(0, text.find_first_of(" \r\n")));
        // After QUIT nothing more is recorded, so the reply to the failed command survives for
        // Translate.
        if (verb == "QUIT") s.quitting = true;
        if (s.quitting) return 0;
        // Every sent line starts a new reply, AUTH continuations included, but the content of
        // those continuations is never stored.
        s.reply.clear();
        s.replyComplete = true;
        if (!kVerbs.count(verb)) return 0;  // an AUTH continuation: never looked at
        s.verb = verb;
        s.address.clear();
        // A new EHLO or HELO replaces the capabilities, so after STARTTLS only the encrypted
        // session's list counts.
        if (verb == "EHLO" || verb == "HELO") s.capabilities.clear();
        if (verb == "MAIL" || verb == "RCPT") {
            // The address lies between the first '<' and the first '>': "MAIL FROM:<a@b> SIZE=10"
            // gives a@b.
            const auto lt = text.find('<'), gt = text.find('>');
            if (lt != std::string_view::npos && gt != std::string_view::npos && gt > lt)
                s.address = std::string(text.substr(lt + 1, gt - lt - 1));
        }
    } else if (type == CURLINFO_HEADER_IN && !s.quitting) {
        // One trace chunk may hold several lines; each line is stripped of its CR and LF.
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string line(text.substr(start, end - start));
            start = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            if (line.empty()) continue;
            if (s.replyComplete) s.reply.clear();
            s.reply.push_back(line);
            // A '-' as the fourth character continues a multi-line reply ("250-SIZE"). The first
            // line after a final line starts a fresh reply.
            s.replyComplete = line.size() < 4 || line[3] != '-';
            // The keyword is the word after "250-" or "250 ", so "250-8BITMIME" adds 8BITMIME. The
            // host name on the first line of the EHLO reply is added the same way.
            if (s.verb == "EHLO" && line.rfind("250", 0) == 0 && line.size() > 4)
                s.capabilities.insert(Upper(std::string_view(line).substr(4, line.find(' ', 4) - 4)));
            // A 235 reply to AUTH marks the login as done, which OnSessionReady checks.
            if (s.verb == "AUTH" && line.rfind("235", 0) == 0) s.authenticated = true;
        }
    }
    return 0;
}

// Runs once the session is set up (greeting, TLS, authentication) and before MAIL FROM.
int OnSessionReady(void* user, char*, char*, int, int) {
    auto& s = *static_cast<Session*>(user);
    // An account with no user name never requires authentication.
    if (!s.account.user.empty() && !s.authenticated) {
        // libcurl goes on without logging in when the server offers no AUTH: refuse instead.
        std::string m = "O servidor SMTP " + s.account.host + " não oferece autenticação nesta conexão";
        if (s.capabilities.count("STARTTLS")) m += "; ele exige uma conexão criptografada (STARTTLS)";
        s.abort = SmtpError(Kind::Authentication, m + ".");
        // The reason is kept in abort because libcurl reports only its own abort code; Translate
        // returns the kept reason first.
        return CURL_PREREQFUNC_ABORT;
    }
    s.Compose();  // the capabilities of the last EHLO decide the transfer encoding
    return CURL_PREREQFUNC_OK;
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto& s = *static_cast<Session*>(user);
    try {
        // The payload is created here too in case it does not exist yet. size * count is the room
        // libcurl offers.
        s.Compose();
        return s.payload->Read(buffer, size * count);
    } catch (const SmtpError& e) {  // an attachment that went away while it was sent
        s.abort = e;
        // Returning CURL_READFUNC_ABORT stops the transfer, so the exception does not pass through
        // libcurl's C frames.
        return CURL_READFUNC_ABORT;
    }
}

// Only letters, digits and . - _ : are allowed, so the host cannot add a path, a user or other URL
// parts. A ':' marks an IPv6 literal, which Send puts in brackets.
void CheckHost(const std::string& host) {
    const bool ok = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':';
    });
    if (!ok) throw SmtpError(Kind::Input, "Endereço do servidor SMTP inválido: \"" + host + "\".");
}

SmtpError Translate(CURLcode rc, const Session& s, const char* detailBuffer) {
    // A reason kept by a callback wins over the libcurl code.
    if (s.abort) return *s.abort;
    const SmtpAccount& a = s.account;
    const std::string server = "servidor SMTP " + a.host + " (porta " + std::to_string(a.port) + ")";
    // detailBuffer is libcurl's error buffer. When it is empty, the generic text for the code is
    // used.
    const std::string detail = *detailBuffer ? detailBuffer : curl_easy_strerror(rc);
    const std::string reply = s.Reply();
    auto withReply = [&](Kind kind, std::string m) {
        if (!reply.empty()) m += " Resposta do servidor: " + reply;
        return SmtpError(kind, m, reply);
    };
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return {Kind::Connection, "Servidor SMTP não encontrado: " + a.host + "."};
    case CURLE_COULDNT_CONNECT:
        return {Kind::Connection,
                "Não foi possível conectar ao " + server + ": conexão recusada ou servidor inacessível."};
    case CURLE_OPERATION_TIMEDOUT:
        return {Kind::Connection, "O " + server + " não respondeu a tempo."};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {Kind::Certificate,
                "O certificado do " + server + " não é confiável ou não pertence a esse servidor (" + detail + ")."};
    case CURLE_SSL_CACERT_BADFILE:
        return {Kind::Certificate,
                "Não foi possível ler as autoridades certificadoras " +
                    (a.caFile.empty() ? std::string("do sistema") : "do arquivo " + a.caFile.string()) + "."};
    case CURLE_SSL_CONNECT_ERROR:
        return {Kind::Tls, "Falha na negociação TLS com o " + server + " (" + detail + ")."};
    case CURLE_USE_SSL_FAILED:
        if (s.verb == "STARTTLS")
            return withReply(Kind::Tls, "O " + server + " recusou a conexão criptografada (STARTTLS).");
        return {Kind::Tls, "O " + server + " não oferece conexão criptografada (STARTTLS)."};
    case CURLE_NOT_BUILT_IN:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return {Kind::TlsInit, "Não foi possível carregar a biblioteca TLS (" + detail + ")."};
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return withReply(Kind::Authentication, "O " + server + " recusou a autenticação do usuário " + a.user + ".");
    default:
        break;
    }
    // A refusal is reported with the command it answered.
    if (s.ReplyCode() >= 400) {
        if (s.verb == "MAIL") return withReply(Kind::Sender, "O servidor SMTP recusou o remetente " + s.address + ".");
        if (s.verb == "RCPT")
            return withReply(Kind::Recipient, "O servidor SMTP recusou o destinatário " + s.address + ".");
        if (s.verb == "DATA") return withReply(Kind::Message, "O servidor SMTP recusou a mensagem.");
        if (s.verb.empty()) return withReply(Kind::Connection, "O " + server + " recusou a conexão.");
        return withReply(Kind::Protocol, "O " + server + " recusou o comando " + s.verb + ".");
    }
    if (rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING)
        return withReply(Kind::Connection, "A conexão com o " + server + " foi interrompida (" + detail + ").");
    return withReply(Kind::Protocol, "Falha no envio do e-mail pelo " + server + " (" + detail + ").");
}

// Global setup goes through InitCurlOnce. TLS support is checked only when the account uses
// STARTTLS or implicit TLS.
void InitLibrary(bool needTls) {
    const CURLcode result = platform::InitCurlOnce();
    if (result != CURLE_OK)
        throw SmtpError(Kind::TlsInit, std::string("Não foi possível carregar a biblioteca TLS (") +
                                           curl_easy_strerror(result) + ").");
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    if (needTls && !(v->features & CURL_VERSION_SSL))
        throw SmtpError(Kind::TlsInit, "Não foi possível carregar a biblioteca TLS (sem suporte a TLS).");
}

// One deleter for both handle types, chosen by overload, so each unique_ptr frees its pointer with
// the matching libcurl function.
struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

void SmtpClient::Send(const SmtpAccount& account, const SmtpMessage& message) {
    if (account.host.empty()) throw SmtpError(Kind::Input, "Servidor SMTP não informado.");
    CheckHost(account.host);
    if (account.port <= 0 || account.port > 65535)
        throw SmtpError(Kind::Input, "Porta do servidor SMTP inválida: " + std::to_string(account.port) + ".");
    const MimeMessage mime(message);  // every input error before connecting
    InitLibrary(account.security != SmtpSecurity::None);

    std::unique_ptr<CURL, CurlDeleter> h(curl_easy_init());
    if (!h) throw SmtpError(Kind::Protocol, "Não foi possível iniciar o cliente SMTP.");
    std::unique_ptr<curl_slist, CurlDeleter> rcpt;
    for (const auto& r : mime.EnvelopeRecipients()) {
        // On a non-empty list, next is the same head pointer. So the old pointer is released
        // rather than freed before the holder takes next.
        curl_slist* next = curl_slist_append(rcpt.get(), ("<" + r + ">").c_str());
        if (!next) throw SmtpError(Kind::Protocol, "Memória insuficiente para o envio do e-mail.");
        (void)rcpt.release();
        rcpt.reset(next);
    }

    Session s(account, mime);
    char detail[CURL_ERROR_SIZE] = {};
    // A ':' in the host means an IPv6 literal, which must be written in brackets in the URL.
    const bool ipv6 = account.host.find(':') != std::string::npos;
    const std::string url = std::string(account.security == SmtpSecurity::ImplicitTls ? "smtps://" : "smtp://") +
                            (ipv6 ? "[" + account.host + "]" : account.host) + ":" +
                            std::to_string(account.port);
    const std::string from = "<" + mime.EnvelopeSender() + ">";
    const std::string caFile = account.caFile.string();
    // Reply timeout in whole seconds, at least 1: a count of 2500 gives 2.
    const long replySeconds = std::max<long>(1, static_cast<long>(account.replyTimeout.count() / 1000));

    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // never through a proxy of the environment
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(account.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, replySeconds);
    // A transfer that moves less than 1 byte per second for replySeconds is also aborted.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, replySeconds);
    // CURLUSESSL_ALL makes STARTTLS mandatory. Implicit TLS comes from the smtps URL instead, so
    // it leaves this option off.
    curl_easy_setopt(c, CURLOPT_USE_SSL, account.security == SmtpSecurity::StartTls ? static_cast<long>(CURLUSESSL_ALL)
                                                                                    : static_cast<long>(CURLUSESSL_NONE));
    // TLS 1.2 is the minimum. The peer's certificate and host name are verified, against caFile
    // when one is given.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    if (!account.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &s);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnSessionReady);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &s);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnTrace);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &s);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);  // feeds OnTrace; nothing is printed

    const CURLcode rc = curl_easy_perform(c);
    // Every failure leaves as one SmtpError; a success returns normally.
    if (rc != CURLE_OK) throw Translate(rc, s, detail);
}

}  // namespace mail
