/*
 * Keeps one process-wide FormNivelTable in a function-local slot. Build creates it once, and
 * Instance hands it out or throws if Build has not run. Rows store and match the form name cut to
 * 50 characters and the level cut to 1 character.
 */
#include "login/NivelAcessoForms.h"

#include "data/funcoes.h"

#include <memory>
#include <stdexcept>

namespace {
// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
std::unique_ptr<FormNivelTable>& Slot() {
    static std::unique_ptr<FormNivelTable> table;
    return table;
}

}  // namespace

void FormNivelTable::Build() {
    if (!Slot()) Slot() = std::make_unique<FormNivelTable>();
}

FormNivelTable& FormNivelTable::Instance() {
    if (!Slot()) throw std::logic_error("Tabela de níveis de acesso não criada.");
    return *Slot();
}

void FormNivelTable::Append(const std::string& form, const std::string& nivel) {
    rows_.push_back({Utf8Left(form, 50), Utf8Left(nivel, 1)});
}

bool FormNivelTable::Contains(const std::string& form) const {
    // Cut the same way Append cuts, so a name longer than 50 characters still finds its row.
    const std::string cut = Utf8Left(form, 50);
    for (const auto& r : rows_)
        if (r.Form == cut) return true;
    return false;
}
