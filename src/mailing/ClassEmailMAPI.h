#pragma once
// Handing a message to the workstation's mail program. The message's descriptors are built
// as plain data, then handed to xdg-email (found on PATH) as an argument vector, never
// through a shell. xdg-email cannot carry the originator or the recipients' names: the mail
// program sends from its own account.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TMail {
    std::string NomeRemetente;
    std::string EmailRemetente;
    std::string NomeDestinatario;  // every recipient's name; empty: each named by its address
    std::string Destinatarios;     // one address per line
    std::string Assunto;
    std::string Corpo;
    const std::vector<std::string>* Anexos = nullptr;  // full paths, not owned
    std::int32_t Resultado = 26;  // 0 sent; 2 the mail program failed; 26 before the call
    std::string Situacao;         // how the mail program ended, when it failed ("terminou com o código 3")
};

struct MapiRecipDesc {
    std::uint32_t ulRecipClass = 0;  // 0 originator, 1 MAPI_TO
    std::string lpszName;
    std::string lpszAddress;  // "SMTP:" + address
};

struct MapiFileDesc {
    std::uint32_t ulReserved = 0;
    std::uint32_t flFlags = 0;
    std::uint32_t nPosition = 0xFFFFFFFFu;  // no position in the body
    std::string lpszPathName;
    std::string lpszFileName;
};

struct MapiMessage {
    std::string lpszSubject;
    std::string lpszNoteText;
    std::optional<MapiRecipDesc> lpOriginator;
    std::vector<MapiRecipDesc> lpRecips;
    std::vector<MapiFileDesc> lpFiles;
};

// The descriptors of the message, exactly as the mail record gives them.
MapiMessage MontarMensagemMAPI(const TMail& mail);

// The argument vector for xdg-email (program name excluded). Throws std::runtime_error for a
// recipient that is not an address or begins with "-".
std::vector<std::string> ArgumentosXdgEmail(const MapiMessage& message);

// Sends through the mail program and stores the result code in the record. Throws when the
// program is missing or a recipient is refused; nothing is started then.
void EnviarMAPI(TMail& mail);
