#pragma once
// The menu walk of the login: enables the items the user may use, records the level of every
// form an enabled item names (form/level table and session), and checks the two menu
// conventions (item names of at most 8 characters, a hint on every item). It works on a
// plain menu tree, so the command line and the tests run it without widgets; the main window
// applies the tree's enabled flags to its actions.
#include "data/Outcome.h"
#include "db/Connection.h"
#include "login/NivelAcessoForms.h"
#include "login/USessao.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct MenuNode {
    std::string name;     // component name; upper-cased it is the OpcaoMenu key
    std::string caption;  // "-" for a separator
    std::string hint;     // the form(s) the item opens, ";"-separated; "Sair" for the exit item
    std::vector<MenuNode> children;
    bool enabled = true;
    bool visible = true;    // an invisible item and everything below it stay out of the personal menu
    std::string action{};   // the item whose command this one runs (personal menu); empty: its own
};

// The program's main menu; the main window builds its menu bar from it.
MenuNode ProgramMainMenu();

// Rows of ACESSOS for one system code, in memory, as the login window keeps them.
class AcessosRows {
public:
    struct Row {
        std::string usuario, sistemaC, opcaoMenu, nivelAcess;
    };
    // "select * from Acessos where SistemaC = :PSistema".
    static AcessosRows Load(db::Connection& connection, const std::string& sistema);
    const Row* Locate(const std::string& usuario, const std::string& sistema, const std::string& opcao) const;

private:
    std::vector<Row> rows_;
};

// 0 when the user has no row; the query's error when the table or a column is missing.
int FTipoAcessoModulo(db::Connection& connection, const std::string& sistema, const std::string& usuario);

class MenuRightsWalk {
public:
    // The login window's parts the walk reaches.
    struct Window {
        std::function<void()> bloqueiaCampos;                // PBloqueiaCampos (and PAplicaFilialLocal)
        std::function<std::string()> caption;                // the window's caption
        std::function<void(const std::string&)> setCaption;  //
        std::function<void()> processMessages;               // let the caption be painted
        std::function<void()> encerraSistema;                // PEncerraSistema
    };
    struct User {
        std::string usuario;  // as typed in the login window
        std::string alfa;     // CADUSUA.ALFA
        std::string sistema;  // gSistema
    };

    // The module-access probe runs at most once per walk, and only for users who need it.
    MenuRightsWalk(Window window, User user, const AcessosRows& acessos, std::function<int()> tipoAcessoModulo,
                FormNivelTable& table, TSessao& session);

    // Rebuilds the user's rights on the menu. False when a menu convention stopped the walk:
    // its message is in the outcome and the program end has been asked for.
    bool PCarregaOpcoes(MenuNode& root, bool animate, Outcome& outcome);
    bool PHabilitaMenu(MenuNode& parent, Outcome& outcome);
    void PAnimaTitulo();

    static constexpr const char* kCaption = "Configurando Níveis de Acessos";
    static constexpr const char* kFullAccessAlfa = "62947";

    // MESTRE, ADMIN and the Alfa marker need no table rows.
    static bool FullAccessByName(const std::string& usuario, const std::string& alfa);

private:
    struct Stop {};
    std::string Level(const MenuNode& item);
    void Record(const std::string& form, const std::string& level, bool isExit);

    Window window_;
    User user_;
    const AcessosRows& acessos_;
    std::function<int()> tipoAcessoModulo_;
    std::optional<int> tipoAcesso_;
    FormNivelTable& table_;
    TSessao& session_;
};
