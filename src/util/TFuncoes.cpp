#include "util/TFuncoes.h"

#include "data/funcoes.h"

#include <algorithm>
#include <cctype>

bool TFuncoes::IsHotmailUser(const std::string& user) {
    const auto at = user.find('@');
    const std::string domain = LowerText(at == std::string::npos ? user : user.substr(at));
    if (domain.empty()) return false;  // an empty text occurs nowhere
    return kHotmailDomains.find(domain) != std::string_view::npos;
}

bool TFuncoes::IsHotmailHost(const std::string& host) {
    return host.find("hotmail") != std::string::npos || host.find("outlook") != std::string::npos;
}

bool TFuncoes::IsValidEmail(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0) return false;
    const std::string local = address.substr(0, at), domain = address.substr(at + 1);
    if (domain.size() < 5) return false;
    const auto dot = domain.find('.');
    if (dot == std::string::npos || dot + 1 > domain.size() - 2) return false;
    auto allowed = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return (c < 0x80 && std::isalnum(c)) || ch == '+' || ch == '-' || ch == '.' || ch == '_';
        });
    };
    return allowed(local) && allowed(domain);
}
