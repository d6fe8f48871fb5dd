// my-menu show / my-menu set: the user's personal menu, through the same class as its window.
#include "cli/Cli.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/LoginCheck.h"
#include "login/MeuMenu.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace cli {
namespace {

// The user as the login field holds it; false (with the login's message) when unknown.
bool KnownUser(Context& c, db::Connection& connection, const std::string& user) {
    // A name no CADUSUA row can hold is unknown without a statement.
    if (!FitsColumn(user, kUsuarioColumnWidth)) {
        c.outcome.Error("Usuário inválido.");
        return false;
    }
    // The name goes in as a parameter, not into the SQL text.
    db::Query q(connection);
    q.SetSql("Select Usuario From CadUsua Where Usuario = :PUsuario");
    q.ParamByName("PUsuario").SetString(user);
    q.Open();
    if (q.Eof()) c.outcome.Error("Usuário inválido.");
    // True only when a CadUsua row matched; the error was already recorded when none did.
    return !q.Eof();
}

std::string User(const Options& o) {
    // A missing or all-blank user is a usage error; the trimmed name is then shaped as the
    // 10-character login field holds it.
    if (!o.Has("user") || TrimText(o.Value("user")).empty()) throw UsageError("falta --user");
    return LoginFieldText(TrimText(o.Value("user")), 10);
}

int MyMenuShow(Context& c) {
    const Options o(c.args, {"user"});
    const std::string user = User(o);
    // Set before the personal menu is built, since gSistema is passed to it.
    gSistema = "INT";
    MainDatabase database;
    try {
        if (!KnownUser(c, database.Get(), user)) return kFailed;
        // The program's main menu is built here, so only rows naming one of its items are printed.
        MenuNode menu = ProgramMainMenu();
        PersonalMenu meu(database.Get(), user, gSistema, menu);
        // The entries as the personal menu shows them: rows of items the main menu has.
        for (const auto& row : meu.AbrirMeuMenu())
            for (const auto& item : meu.ListarItens())
                if (UpperText(item.name) == UpperText(TrimText(row.opcaoMenu)))
                    c.out << TrimText(row.opcaoMenu) << '\t' << row.extenso << '\n';
    } catch (const std::exception& e) {
        c.outcome.Error(e.what());
        return kFailed;
    }
    return kOk;
}

int MyMenuSet(Context& c) {
    // Options anywhere, item names as the remaining words.
    std::vector<std::string> options;
    // Option words are taken out wherever they appear; everything else is an item name.
    const std::vector<std::string> names = PositionalArguments(c.args, {"user", "sort"}, options);
    const Options o(options, {"user", "sort"});
    const std::string user = User(o);
    std::optional<bool> sort;
    // --sort accepts S or N in any case after trimming; when absent, the user's current setting
    // read on 885 is kept.
    if (o.Has("sort")) {
        const std::string s = UpperText(TrimText(o.Value("sort")));
        if (s != "S" && s != "N") throw UsageError("--sort aceita S ou N");
        sort = s == "S";
    }
    gSistema = "INT";
    MainDatabase database;
    try {
        if (!KnownUser(c, database.Get(), user)) return kFailed;
        MenuNode menu = ProgramMainMenu();
        PersonalMenu meu(database.Get(), user, gSistema, menu);
        const auto& items = meu.ListarItens();
        // Every item starts unticked, so any item not named is cleared when the menu is saved.
        std::vector<bool> ticked(items.size(), false);
        for (const std::string& name : names) {
            // Names match item names case-insensitively, and the first match is taken.
            const auto it = std::find_if(items.begin(), items.end(),
                                         [&](const PersonalMenu::Item& item) { return UpperText(item.name) == UpperText(name); });
            if (it == items.end()) {
                // An unknown name stops the command before anything is saved.
                c.outcome.Error("O item de menu " + name + " não existe ou não pode ir para o Meu Menu.");
                return kFailed;
            }
            ticked[static_cast<std::size_t>(it - items.begin())] = true;
        }
        const bool current = meu.LerOrdenaMenu();
        // Saved as the window's OK would save it, with its messages going into the outcome.
        meu.GravarMeuMenu(ticked, sort.value_or(current), PersonalMenu::Closed::Ok, {}, c.outcome);
    } catch (const std::exception& e) {
        c.outcome.Error(e.what());
        return kFailed;
    }
    // The status comes from the messages the save left in the outcome.
    return c.Finish();
}

}  // namespace

void RegisterMyMenuCommands(std::vector<Command>& into) {
    into.push_back({{"my-menu", "show"}, "my-menu show --user USUARIO",
                    "as opções do Meu Menu do usuário, em ordem de EXTENSO: OPCAOMENU<TAB>EXTENSO (só itens que o "
                    "menu principal tem)",
                    MyMenuShow});
    into.push_back({{"my-menu", "set"}, "my-menu set --user USUARIO [--sort S|N] [ITEM ...]",
                    "grava exatamente esses itens como marcados, como o OK da janela; --sort é o \"Ordenar menus\"",
                    MyMenuSet});
}

}  // namespace cli
