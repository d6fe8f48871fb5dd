// rights: the login's menu walk for a user: the items it enables and the forms' levels.
#include "cli/Cli.h"
#include "cli/CommandSupport.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "login/LoginCheck.h"
#include "login/MenuRights.h"
#include "login/UsuarioBO.h"

#include <ostream>

namespace cli {
namespace {

// Preorder walk over the children of node: each item's line, then its subtree. The node passed in
// is not printed.
void PrintItems(Context& c, const MenuNode& node) {
    for (const auto& item : node.children) {
        c.out << "ITEM\t" << item.name << '\t' << (item.enabled ? 'S' : 'N') << '\n';
        PrintItems(c, item);
    }
}

// Loads the user, then repeats the login's menu walk for that user. It prints ITEM lines for the
// menu and FORM lines for the level table.
int Rights(Context& c) {
    const Options o(c.args, {"user"});
    o.Required("user");
    const std::string name = LoginFieldText(TrimText(o.Value("user")));
    int status = kOk;
    const auto user = LoadUser(c, name, status);
    if (!user) return status;

    // Set before the accesses are loaded, since AcessosRows::Load, the walk and FTipoAcessoModulo
    // all use gSistema.
    gSistema = "INT";
    MainDatabase database;
    // Built and then cleared, so only this walk's rows are printed.
    FormNivelTable::Build();
    FormNivelTable& table = FormNivelTable::Instance();
    table.Clear();
    MenuNode menu = ProgramMainMenu();
    try {
        const AcessosRows acessos = AcessosRows::Load(database.Get(), gSistema);
        // The lambda captures database by reference and is used only while database is still in
        // scope.
        MenuRightsWalk walk({}, {name, user->Alfa, gSistema}, acessos,
                         [&] { return FTipoAcessoModulo(database.Get(), gSistema, name); }, table,
                         TSessao::getInstancia());
        // As the login does: the animation only for users without full access by name.
        if (!walk.PCarregaOpcoes(menu, !MenuRightsWalk::FullAccessByName(name, user->Alfa), c.outcome)) return kFailed;
    } catch (const std::exception& e) {
        // Exceptions from loading or from the walk end with kFailed.
        return Failed(c, e);
    }
    // The enabled flags are set by the walk, so printing comes after it.
    PrintItems(c, menu);
    for (const auto& row : table.Rows()) c.out << "FORM\t" << Field(row.Form) << '\t' << row.Nivel << '\n';
    return kOk;
}

}  // namespace

void RegisterRightsCommand(std::vector<Command>& into) {
    into.push_back({{"rights"}, "rights --user USUARIO",
                    "os direitos do usuário no menu deste programa: ITEM<TAB>NOME<TAB>S|N por item, depois "
                    "FORM<TAB>nome<TAB>nível na ordem da tabela de níveis",
                    Rights});
}

}  // namespace cli
