/*
 * Keeps the session's form levels in insertion order and matches forms case-insensitively. Setting
 * an existing form moves it to the end, and text levels are parsed strictly.
 */
#include "login/UNivelAcesso.h"

#include "data/funcoes.h"

#include <algorithm>
#include <charconv>

TNivelAcesso* TColNivelAcesso::Find(const std::string& form) {
    const std::string wanted = UpperText(form);
    for (auto& n : items_)
        if (UpperText(n.Form) == wanted) return &n;
    return nullptr;
}

void TColNivelAcesso::Set(const std::string& form, std::uint8_t nivel) {
    if (TNivelAcesso* found = Find(form)) {
        // Copied before erase, because erasing invalidates the found pointer; the entry keeps its
        // original form spelling.
        TNivelAcesso moved = *found;
        moved.Nivel = nivel;
        items_.erase(items_.begin() + (found - items_.data()));
        items_.push_back(std::move(moved));
    } else {
        items_.push_back({nivel, form});
    }
}

std::uint8_t NivelFromText(const std::string& text) {
    long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars rejects a leading '+', so it is skipped here: "+2" gives 2, while "2a" or " 2"
    // give 0.
    if (begin != end && *begin == '+') ++begin;
    const auto r = std::from_chars(begin, end, value);
    if (r.ec != std::errc() || r.ptr != end) return 0;
    return value >= 1 && value <= 3 ? static_cast<std::uint8_t>(value) : 0;
}
