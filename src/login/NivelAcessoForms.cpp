#include "login/NivelAcessoForms.h"

#include <memory>
#include <stdexcept>

namespace {
std::unique_ptr<TFormNivelTable>& Slot() {
    static std::unique_ptr<TFormNivelTable> table;
    return table;
}

// The field widths of the table cut longer texts, counting characters, not bytes.
std::string Cut(const std::string& s, std::size_t chars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && count++ == chars) return s.substr(0, i);
    }
    return s;
}
}  // namespace

void TFormNivelTable::Build() {
    if (!Slot()) Slot() = std::make_unique<TFormNivelTable>();
}

TFormNivelTable& TFormNivelTable::Instance() {
    if (!Slot()) throw std::logic_error("Tabela de níveis de acesso não criada.");
    return *Slot();
}

void TFormNivelTable::Append(const std::string& form, const std::string& nivel) {
    rows_.push_back({Cut(form, 50), Cut(nivel, 1)});
}

bool TFormNivelTable::Contains(const std::string& form) const {
    const std::string cut = Cut(form, 50);
    for (const auto& r : rows_)
        if (r.Form == cut) return true;
    return false;
}
