#include "login/NivelAcessoForms.h"

#include "data/funcoes.h"

#include <memory>
#include <stdexcept>

namespace {
std::unique_ptr<TFormNivelTable>& Slot() {
    static std::unique_ptr<TFormNivelTable> table;
    return table;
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
    rows_.push_back({Utf8Left(form, 50), Utf8Left(nivel, 1)});
}

bool TFormNivelTable::Contains(const std::string& form) const {
    const std::string cut = Utf8Left(form, 50);
    for (const auto& r : rows_)
        if (r.Form == cut) return true;
    return false;
}
