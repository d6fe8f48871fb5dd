/*
 * Builds SmtpError values and splits a ";"-separated text into the message's recipients.
 */
#include "mail/SmtpMessage.h"

#include <algorithm>

namespace mail {

SmtpError::SmtpError(Kind kind, const std::string& message, std::string serverReply)
    : std::runtime_error(message), kind_(kind), serverReply_(std::move(serverReply)) {}

void SmtpMessage::AddRecipients(std::string_view list) {
    std::size_t start = 0;
    // Using <= also visits the piece after a trailing ";"; blank pieces trim to empty and are
    // dropped: "a; ;b;" gives a and b.
    while (start <= list.size()) {
        const auto end = std::min(list.find(';', start), list.size());
        std::string a(list.substr(start, end - start));
        a.erase(0, a.find_first_not_of(" \t"));
        a.erase(a.find_last_not_of(" \t") + 1);
        if (!a.empty()) to.push_back({a, {}});
        start = end + 1;
    }
}

}  // namespace mail
