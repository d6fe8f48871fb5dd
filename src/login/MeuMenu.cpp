/*
 * Builds the user's personal menu on top of a main menu tree. The tree's leaves are flattened once
 * into items, and the MeuMenu rows for the user and system are matched against them. A kCaption
 * submenu is then put at the front of the tree, holding a configuration entry, a separator and one
 * entry per matched row. GravarMeuMenu writes the ticked choices and the sorting flag in one
 * transaction, then rebuilds that submenu. Rows are keyed by user and system, each cut to 10
 * characters and upper-cased.
 */
#include "login/MeuMenu.h"

#include "data/funcoes.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "login/LoginFieldText.h"

#include <stdexcept>

namespace {

// Invisible items, separators and the personal submenu itself are skipped, so its own entries
// never list themselves. Submenus extend the path as "A->B->". A leaf without an action runs its
// own name.
void Walk(const MenuNode& parent, const std::string& path, std::vector<PersonalMenu::Item>& into) {
    for (const MenuNode& item : parent.children) {
        if (!item.visible || item.caption == "-" || item.caption == "Meu Menu" || item.caption == PersonalMenu::kCaption)
            continue;
        const std::string caption = PersonalMenu::SemAtalho(item.caption);
        if (!item.children.empty()) {
            Walk(item, path + caption + "->", into);
            continue;
        }
        into.push_back({item.name, caption, path + caption, item.hint, item.action.empty() ? item.name : item.action,
                        item.enabled});
    }
}

}  // namespace

PersonalMenu::PersonalMenu(db::Connection& connection, std::string usuario, std::string sistema, MenuNode& menu)
    : connection_(connection), usuario_(std::move(usuario)), sistema_(std::move(sistema)), menu_(menu) {}

// A single "&" is dropped and "&&" keeps one "&". For example "&Arquivo" becomes "Arquivo", and a
// trailing "&" disappears.
std::string PersonalMenu::SemAtalho(const std::string& caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') out += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == '&') out += caption[++i];
    }
    return out;
}

// The key the rows are stored and found under: the first 10 characters, upper-cased.
std::string PersonalMenu::Usuario() const { return LoginFieldText(usuario_, 10); }
std::string PersonalMenu::Sistema() const { return LoginFieldText(sistema_, 10); }

// The list is built from the tree at the first call only; later calls return the cached items.
const std::vector<PersonalMenu::Item>& PersonalMenu::ListarItens() {
    if (!listed_) {
        Walk(menu_, "", items_);
        listed_ = true;
    }
    return items_;
}

// With a name, only that option's rows are read; without one, every row for the user and system
// comes back, ordered by Extenso.
std::vector<PersonalMenu::Row> PersonalMenu::AbrirMeuMenu(const std::optional<std::string>& name) {
    db::Query q(connection_);
    // The whole name: the stored key is the whole upper-cased name.
    q.SetSql(std::string("Select * from MeuMenu           Where Usuario   =:PUsuario      And SistemaC  =:PSistema  ") +
             (name ? "    And OpcaoMenu =:POpcao " : "") + " Order By Extenso              ");
    q.ParamByName("PUsuario").SetString(Usuario());
    q.ParamByName("PSistema").SetString(Sistema());
    // The option is matched on the whole upper-cased name, not cut to 10 like user and system.
    if (name) q.ParamByName("POpcao").SetString(UpperText(*name));
    std::vector<Row> rows;
    for (q.Open(); !q.Eof(); q.Next())
        rows.push_back({q.FieldByName("OpcaoMenu").AsString(), q.FieldByName("Extenso").AsString()});
    return rows;
}

void PersonalMenu::PreencherMeuMenu() {
    ListarItens();
    MenuNode meu{"", kCaption, "MeuMeu", {}, true};
    MenuNode config{"", "Configuração", "Configuracao", {}, true};
    config.action = kConfigAction;
    meu.children.push_back(std::move(config));
    meu.children.push_back({"", "-", "-", {}, true});
    // Each row adds an entry for every item whose name matches its trimmed option, ignoring case.
    // A row matching no item adds nothing.
    for (const Row& row : AbrirMeuMenu())
        for (const Item& item : items_)
            if (UpperText(item.name) == UpperText(TrimText(row.opcaoMenu))) {
                MenuNode entry{"", row.extenso, item.hint, {}, item.enabled};
                entry.action = item.action;
                meu.children.push_back(std::move(entry));
            }
    // The previous personal submenu is removed only when it is first, so repeated calls replace it
    // rather than stacking copies.
    if (!menu_.children.empty() && menu_.children.front().caption == kCaption) menu_.children.erase(menu_.children.begin());
    menu_.children.insert(menu_.children.begin(), std::move(meu));
}

std::vector<PersonalMenu::Line> PersonalMenu::MontarLista() {
    std::vector<Line> lines;
    // One query per item tells whether that item is already stored.
    for (const Item& item : ListarItens()) lines.push_back({item.line, !AbrirMeuMenu(item.name).empty()});
    return lines;
}

bool PersonalMenu::LerOrdenaMenu() {
    db::Query q(connection_);
    q.SetSql("Select OrdenaMenu From CadUsua              Where Usuario = :Usuario                    ");
    q.ParamByName("Usuario").SetString(usuario_);
    q.Open();
    // Only "S" counts. The value read is what GravarMeuMenu compares the new sorting choice
    // against.
    ordenaInicial_ = !q.Eof() && q.FieldByName("OrdenaMenu").AsString() == "S";
    return ordenaInicial_;
}

int PersonalMenu::OpcaoMenuWidth() {
    db::Query q(connection_);
    q.SetSql("Select F.Rdb$Character_Length As Largura From Rdb$Relation_Fields R "
             "Join Rdb$Fields F On F.Rdb$Field_Name = R.Rdb$Field_Source "
             "Where R.Rdb$Relation_Name = 'MEUMENU' And R.Rdb$Field_Name = 'OPCAOMENU'");
    q.Open();
    // Returns 0 when the column is not found or has no length. A width of 0 turns off the length
    // check below.
    return q.Eof() || q.FieldByName("Largura").IsNull() ? 0 : static_cast<int>(q.FieldByName("Largura").AsInteger());
}

bool PersonalMenu::GravarMeuMenu(const std::vector<bool>& ticked, bool ordenarMenus, Closed closed,
                             const std::function<bool(const std::string&)>& confirm, Outcome& outcome) {
    try {
        ListarItens();
        // The ticked flags must line up index by index with ListarItens.
        if (ticked.size() != items_.size()) throw std::invalid_argument("A lista de opções não confere com o menu.");
        // A name the shop's column cannot hold is refused before anything is written.
        const int width = OpcaoMenuWidth();
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (ticked[i] && width > 0 && Utf8Length(UpperText(items_[i].name)) > static_cast<std::size_t>(width))
                throw std::invalid_argument("O item de menu " + UpperText(items_[i].name) + ": " + items_[i].caption +
                                            " não cabe em MEUMENU.OPCAOMENU (" + std::to_string(width) +
                                            " caracteres).");

        // The sorting choice counts as a change too.
        bool changed = ordenarMenus != ordenaInicial_;
        db::Transaction::CommitActive(connection_);
        db::Transaction tx(connection_);
        db::Query insere(connection_), apaga(connection_);
        insere.SetSql("Insert Into MeuMenu (Usuario, SistemaC, OpcaoMenu, Extenso) "
                      "Values (:PUsuario, :PSistema, :POpcao, :PExtenso)");
        apaga.SetSql("Delete From MeuMenu Where Usuario = :PUsuario And SistemaC = :PSistema And OpcaoMenu = :POpcao");
        for (std::size_t i = 0; i < items_.size(); ++i) {
            // The stored state is read per item, and only items whose ticked state differs are
            // inserted or deleted.
            const bool stored = !AbrirMeuMenu(items_[i].name).empty();
            if (ticked[i] == stored) continue;
            changed = true;
            db::Query& q = ticked[i] ? insere : apaga;
            q.ParamByName("PUsuario").SetString(Usuario());
            q.ParamByName("PSistema").SetString(Sistema());
            q.ParamByName("POpcao").SetString(UpperText(items_[i].name));
            if (ticked[i]) q.ParamByName("PExtenso").SetString(items_[i].caption);
            q.ExecSql();
        }
        db::Query ordena(connection_);
        ordena.SetSql("Update CadUsua Set OrdenaMenu = :OrdenaMenu Where Usuario = :Usuario                    ");
        ordena.ParamByName("OrdenaMenu").SetString(ordenarMenus ? "S" : "N");
        ordena.ParamByName("Usuario").SetString(usuario_);
        // The OrdenaMenu update runs on every save, even when the choice did not change.
        ordena.ExecSql();

        // Returning without Commit leaves tx to roll back. With Closed::Other, a change is kept
        // only if confirm answers true to kSalvar; any other closing commits directly.
        if (closed == Closed::Other && !changed) return false;  // nothing to keep: rolled back
        if (closed == Closed::Other && !(confirm && confirm(kSalvar))) return false;
        tx.Commit();
        // The saved choice becomes the new baseline only after the commit succeeds.
        ordenaInicial_ = ordenarMenus;
    } catch (const std::exception& e) {
        // The transaction is already rolled back here.
        outcome.Error(e.what());
        return false;
    }
    // The submenu is rebuilt only after a successful commit.
    PreencherMeuMenu();
    return true;
}

void PInsereMeuMenu(db::Connection& connection, const std::string& usuario, const std::string& sistema,
                    MenuNode& menu) {
    // An empty menu gets no personal submenu.
    if (menu.children.empty()) return;
    PersonalMenu meu(connection, usuario, sistema, menu);
    meu.PreencherMeuMenu();
}

bool UsuarioOrdenaMenu(db::Connection& connection, const std::string& usuario) {
    // Without the ORDENAMENU column the answer is false and no query runs.
    if (!FieldExists(connection, "CADUSUA", "ORDENAMENU")) return false;
    db::Query q(connection);
    q.SetSql("Select OrdenaMenu From CadUsua Where Usuario = :Usuario");
    q.ParamByName("Usuario").SetString(usuario);
    q.Open();
    // The user is matched as given, not cut to 10 characters; only "S" means sorting.
    return !q.Eof() && q.FieldByName("OrdenaMenu").AsString() == "S";
}
