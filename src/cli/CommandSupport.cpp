/*
 * Shared steps for the commands: turning record values into single TSV cells, enforcing an exact
 * positional count, and converting failed lookups, exceptions and refused approvals into messages
 * and the failure status. LoggedAs fills the session singleton and the gUsuario and gSistema
 * globals the way a login does, so it must run before code that reads the logged-in session.
 */
#include "cli/CommandSupport.h"
#include "data/Globals.h"
#include "login/LoginCheck.h"
#include "login/USessao.h"
#include "login/UsuarioBO.h"

#include <algorithm>
#include <ostream>

namespace cli {
namespace {

constexpr const char* kUsuarioInvalido = "Usuário inválido.";

}  // namespace

std::string Field(std::string s) {
    // Each TAB, CR or LF becomes one space, so the length is kept: "a\tb\r\n" becomes "a b  ".
    std::replace_if(s.begin(), s.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
    return s;
}

int Failed(Context& c, const std::exception& e) {
    c.outcome.Error(e.what());
    return kFailed;
}

std::vector<std::string> Positional(const std::vector<std::string>& args, std::size_t count,
                                    const std::vector<std::string>& withValue, std::vector<std::string>& options) {
    const std::vector<std::string> positional = PositionalArguments(args, withValue, options);
    if (positional.size() != count)
        throw UsageError(positional.size() < count ? "faltam argumentos" : "argumento inesperado: " + positional.back());
    return positional;
}

std::unique_ptr<TCadusua> LoadUser(Context& c, const std::string& name, int& status) {
    try {
        auto user = TUsuarioBO::getInstancia().buscarUsuario(name);
        if (!user) {
            // An unknown user is not an exception: the refusal goes straight to err and status is
            // set, while the null pointer is still returned.
            c.err << kUsuarioInvalido << '\n';
            status = kFailed;
        }
        return user;
    } catch (const std::exception& e) {
        // A lookup that throws reports through outcome and also returns null, so callers test the
        // pointer and then return status.
        status = Failed(c, e);
        return nullptr;
    }
}

std::string SecretOption(const Options& o, Context& c, const char* option, const char* prompt) {
    if (o.Has(option)) return SecretValue(c, o.Value(option));
    if (auto typed = PromptSecret(c, prompt)) return *typed;
    // Reached only when the option is absent and PromptSecret gave nothing, meaning standard input
    // is not a terminal.
    throw UsageError(std::string("falta --") + option + ": - lê o valor da entrada padrão");
}

bool LoggedAs(Context& c, const std::string& typed) {
    const std::string user = LoginFieldText(typed, 10);
    gSistema = "INT";
    auto& s = TSessao::getInstancia();
    s.setUsuarioLogado(user);
    try {
        // Reading the user back is the check: the call throws for an unknown name, and the globals
        // below are set only after it passes.
        s.getUsuarioLogado();
    } catch (const std::exception&) {
        c.outcome.Warning("Usuário inválido.");
        return false;
    }
    gUsuario = user;
    s.setSistema(gSistema);
    const db::DateTime agora = s.getDataHoraServidor();
    // The session date is the server's date with the time of day dropped.
    s.setData(db::DateTime::Date(agora.year, agora.month, agora.day));
    return true;
}

bool Aprovado(Context& c, const SenhaAlcadaCheck::Resultado& r) {
    if (r.Aprovado()) return true;
    // A Warning result gets the warning icon; every other kind gets the information icon.
    c.outcome.Add({r.kind, r.text, {}, r.kind == DialogKind::Warning ? DialogIcon::Warning : DialogIcon::Information},
                  true);
    return false;
}

}  // namespace cli
