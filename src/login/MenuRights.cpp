/*
 * Loads ACESSOS rows and the module access type, then walks a menu tree and enables the leaves the
 * user has a level for. Each enabled leaf's hinted forms are recorded with that level in the form
 * table and the session. A broken menu convention throws Stop from deep in the recursion.
 * PCarregaOpcoes is the entry point: it clears the session levels and the cached access type
 * before each walk and catches Stop. PAnimaTitulo cycles dots after the caption to show progress.
 */
#include "login/MenuRights.h"

#include "data/funcoes.h"
#include "db/Query.h"

MenuNode ProgramMainMenu() {
    MenuNode root{"MainMenu1", "", "", {}, true};
    root.children = {
        {"Config", "Configuração", "Configuração", {}, true},
        {"Cons", "Consulta", "Consulta Itens Sincronizados", {}, true},
        {"Sair1", "Sair", "Sair", {}, true},
    };
    return root;
}

// Every row for the system is read once, so later lookups go through Locate and not the database.
AcessosRows AcessosRows::Load(db::Connection& connection, const std::string& sistema) {
    AcessosRows a;
    db::Query q(connection);
    q.SetSql("select * from Acessos where SistemaC = :PSistema");
    q.ParamByName("PSistema").SetString(sistema);
    for (q.Open(); !q.Eof(); q.Next())
        a.rows_.push_back({q.FieldByName("USUARIO").AsString(), q.FieldByName("SISTEMAC").AsString(),
                           q.FieldByName("OPCAOMENU").AsString(), q.FieldByName("NIVELACESS").AsString()});
    return a;
}

// A linear scan that returns the first row matching all three keys, or nullptr when none does.
const AcessosRows::Row* AcessosRows::Locate(const std::string& usuario, const std::string& sistema,
                                      const std::string& opcao) const {
    for (const auto& r : rows_)
        if (r.usuario == usuario && r.sistemaC == sistema && r.opcaoMenu == opcao) return &r;
    return nullptr;
}

int FTipoAcessoModulo(db::Connection& connection, const std::string& sistema, const std::string& usuario) {
    db::Query q(connection);
    q.SetSql("Select Coalesce(TipoAcesso,0) as TipoAcesso From AcessoModulo Where SistemaC =:PSistemaC \n"
             "                                             And Usuario  =:PUsuario                     ");
    q.ParamByName("PSistemaC").SetString(sistema);
    q.ParamByName("PUsuario").SetString(usuario);
    q.Open();
    // A user with no row gives 0; Coalesce also turns a NULL TipoAcesso into 0.
    return q.Eof() ? 0 : static_cast<int>(q.FieldByName("TipoAcesso").AsInteger());
}

MenuRightsWalk::MenuRightsWalk(Window window, User user, const AcessosRows& acessos, std::function<int()> tipoAcessoModulo,
                         FormNivelTable& table, TSessao& session)
    : window_(std::move(window)), user_(std::move(user)), acessos_(acessos),
      tipoAcessoModulo_(std::move(tipoAcessoModulo)), table_(table), session_(session) {}

bool MenuRightsWalk::FullAccessByName(const std::string& usuario, const std::string& alfa) {
    return usuario == "MESTRE" || usuario == "ADMIN" || alfa == kFullAccessAlfa;
}

bool MenuRightsWalk::PCarregaOpcoes(MenuNode& root, bool animate, Outcome& outcome) {
    if (window_.bloqueiaCampos) window_.bloqueiaCampos();
    if (animate) {
        if (window_.setCaption) window_.setCaption(std::string(kCaption) + "...");
        if (window_.processMessages) window_.processMessages();
    }
    // Both are cleared so a second walk starts from nothing and probes the module access again, at
    // most once.
    session_.limparNiveisAcesso();
    tipoAcesso_.reset();
    try {
        // The root is only switched on here when some descendant was enabled; otherwise its flag
        // is left as it was.
        if (PHabilitaMenu(root, outcome)) root.enabled = true;
    } catch (const Stop&) {
        // Stop means the convention message is already in the outcome and encerraSistema has been
        // called.
        return false;
    }
    return true;
}

std::string MenuRightsWalk::Level(const MenuNode& item) {
    if (FullAccessByName(user_.usuario, user_.alfa)) return "3";
    // The probe is lazy: it runs only when the user is not full-access by name. Without a probe
    // function the type is 0.
    if (!tipoAcesso_) tipoAcesso_ = tipoAcessoModulo_ ? tipoAcessoModulo_() : 0;
    if (*tipoAcesso_ == 1) return "3";
    const std::string key = UpperText(item.name);
    const AcessosRows::Row* row = acessos_.Locate(user_.usuario, user_.sistema, key);
    // A PREVENDA item with no row of its own takes the level of the DAV row.
    if (!row && key == "PREVENDA") row = acessos_.Locate(user_.usuario, user_.sistema, "DAV");
    if (!row) return {};
    // Only the first character of NIVELACESS is the level. An empty NIVELACESS gives an empty
    // level, so the item stays disabled.
    return row->nivelAcess.substr(0, 1);
}

void MenuRightsWalk::Record(const std::string& form, const std::string& level, bool isExit) {
    // The exit item's forms are never recorded.
    if (isExit) return;
    table_.Append(form, level);
    session_.setNivelAcesso(level, form);
}

bool MenuRightsWalk::PHabilitaMenu(MenuNode& parent, Outcome& outcome) {
    bool result = false;
    for (MenuNode& item : parent.children) {
        // Every child is disabled first and re-enabled only when it earns rights, so flags left
        // from an earlier walk do not survive.
        item.enabled = false;
        const bool isExit = item.hint == "Sair";
        if (!item.children.empty()) {
            // A submenu is enabled when any descendant is, and this propagates upward through
            // parent and result.
            if (PHabilitaMenu(item, outcome)) {
                item.enabled = parent.enabled = result = true;
            }
        } else if (const std::string level = Level(item); !level.empty() && level != "0") {
            const std::string key = UpperText(item.name);
            auto stop = [&](const std::string& text) {
                outcome.Add({DialogKind::MessageBox, text, "Informação", DialogIcon::Error}, true);
                if (window_.encerraSistema) window_.encerraSistema();
                throw Stop{};
            };
            // The length is counted in bytes of the upper-cased name. For example "CADCLIENTE" has
            // 10 bytes and stops the walk.
            if (key.size() > 8) {
                stop("O item de menu " + key + ": " + item.caption + " possui mais de 8 caracteres.\r" +
                     "Altere esse item para iniciar o sistema.");
            } else if (!item.hint.empty()) {
                // Every form before the last ";" is recorded; the last one only when the table
                // does not have it yet.
                std::size_t start = 0;
                // For a hint "FrmA;FrmB;FrmC", FRMA and FRMB are recorded always, and FRMC only
                // when the table lacks it.
                for (std::size_t semi; (semi = item.hint.find(';', start)) != std::string::npos; start = semi + 1)
                    Record(UpperText(item.hint.substr(start, semi - start)), level, isExit);
                const std::string last = UpperText(item.hint.substr(start));
                if (!table_.Contains(last)) Record(last, level, isExit);
                item.enabled = parent.enabled = result = true;
                PAnimaTitulo();
            } else if (item.caption != "-") {
                stop("O item de menu " + key + ": " + item.caption + " Está sem o hint definido.\r" +
                     " Preencha o campo hint com o nome do form.");
            }
        }
        // The exit item ends up enabled whatever rights the user has.
        if (isExit) item.enabled = true;
    }
    return result;
}

void MenuRightsWalk::PAnimaTitulo() {
    const std::string caption = window_.caption ? window_.caption() : std::string();
    // Characters 31 to 33: the dots after the 30 characters of the base text.
    const std::size_t chars = Utf8Length(caption);
    // Trace with the 30-character kCaption: "..." gives 33 characters, so dots is 3 and the
    // caption resets to the bare text. 30 characters give ".", and 31 give "..".
    const std::size_t dots = chars > 30 ? std::min<std::size_t>(chars - 30, 3) : 0;
    static const char* const kNext[] = {".", "..", "...", ""};
    if (window_.setCaption) window_.setCaption(std::string(kCaption) + kNext[dots]);
    if (window_.processMessages) window_.processMessages();
}
