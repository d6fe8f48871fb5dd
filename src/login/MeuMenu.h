#pragma once
// The user's personal menu "M&eu Menu": chosen leaf items of the main menu, stored per user
// and system code in MEUMENU, rebuilt as the menu tree's first item. Plain logic on the menu
// tree: the configuration window and the command line drive it, the main window shows it.
#include "data/Outcome.h"
#include "db/Connection.h"
#include "login/MenuRights.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class PersonalMenu {
public:
    // An item the personal menu may hold, copied from the tree as the rights walk left it.
    struct Item {
        std::string name;     // component name
        std::string caption;  // without "&"
        std::string line;     // the captions of its parents, each followed by "->", then its own
        std::string hint;
        std::string action;   // the command it runs
        bool enabled = true;
    };
    struct Row {
        std::string opcaoMenu;
        std::string extenso;
    };
    enum class Closed { Ok, Other };

    PersonalMenu(db::Connection& connection, std::string usuario, std::string sistema, MenuNode& menu);

    static constexpr const char* kCaption = "M&eu Menu";
    // The action of the personal menu's own "Configuração" entry.
    static constexpr const char* kConfigAction = "MeuMenu.Configuracao";
    static constexpr const char* kSalvar = "Deseja salvar as alterações?";
    static constexpr const char* kOrdenarInfo =
        "Somente a partir do próximo acesso ao sistema os menus serão organizados.";

    // The eligible items, depth first (collected once).
    const std::vector<Item>& ListarItens();
    // The user's rows, in EXTENSO order; only the item's row when a name is given.
    std::vector<Row> AbrirMeuMenu(const std::optional<std::string>& name = std::nullopt);
    // Rebuilds "M&eu Menu" as the first item of the tree.
    void PreencherMeuMenu();

    // The configuration window's list: one line per eligible item, ticked when stored.
    struct Line {
        std::string text;
        bool ticked;
    };
    std::vector<Line> MontarLista();
    // CADUSUA.ORDENAMENU = "S"; remembered as the value the window started with.
    bool LerOrdenaMenu();

    // Saves the ticks (one per eligible item, in order) and the sorting choice. Closed other
    // than with OK, a change is kept only when `confirm` says so. True when the personal menu
    // was rebuilt; a failure is rolled back and reported in the outcome.
    bool GravarMeuMenu(const std::vector<bool>& ticked, bool ordenarMenus, Closed closed,
                       const std::function<bool(const std::string&)>& confirm, Outcome& outcome);

    // Text without the "&" of the accelerators ("&&" stands for "&").
    static std::string SemAtalho(const std::string& caption);

private:
    std::string Usuario() const;
    std::string Sistema() const;
    int OpcaoMenuWidth();

    db::Connection& connection_;
    std::string usuario_, sistema_;
    MenuNode& menu_;
    std::vector<Item> items_;
    bool listed_ = false;
    bool ordenaInicial_ = false;
};

// CADUSUA.ORDENAMENU of the user is "S" (no such column: false).
bool UsuarioOrdenaMenu(db::Connection& connection, const std::string& usuario);

// The login's step: builds the personal menu for the logged user when the tree has items.
void PInsereMeuMenu(db::Connection& connection, const std::string& usuario, const std::string& sistema,
                    MenuNode& menu);
