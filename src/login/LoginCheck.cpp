/*
 * Implements the login window's checks without widgets. Fields are plain structs holding text plus
 * enabled and visible flags, and the window's actions arrive as optional callbacks in window_.
 * FormCreate and FormActivate load the company, server date, branches, access rows and ParaCad
 * settings, and the field exit checks validate the user, the movement date and the branch.
 * BtOkClick checks engine compatibility and then runs PValidaLogin, which compares the password,
 * checks the user and branch, handles the database update lock and starts the session through
 * SessionSteps and PIniciaSessao. Every state change ends in Changed so the window can redraw, and
 * Encerra records that the program must end, which later steps check before going on.
 */
#include "login/LoginCheck.h"

#include "data/AnalyticsSettings.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "fiscal-alert/UConfigAlertaFiscalController.h"
#include "log/LogArquivo.h"
#include "login/BloqueioOcioso.h"
#include "login/NivelAcessoForms.h"
#include "login/MeuMenu.h"
#include "login/RestricaoOffline.h"
#include "login/USessao.h"
#include "login/VerificaPeriodoCaixa.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

// Filled from the selected branch's ESTADO column when a session starts, and empty without a
// branch.
std::string gUFFilial;

namespace {

// The empty form of the date mask, treated like an empty date.
constexpr const char* kBlankDate = "  /  /    ";

bool Special(const std::string& typed) {
    const std::string user = TrimText(typed);
    // The two names checked after trimming; both may change the movement date whatever their
    // PODEMEXERDATA column holds.
    return user == "MESTRE" || user == "ADMIN";
}

std::string FormatDate(const db::DateTime& d) { return fmt::format("{:02}/{:02}/{:04}", d.day, d.month, d.year); }

}  // namespace

LoginLogic::LoginLogic(db::Connection& connection, Window window, Outcome::Listener notify)
    : connection_(connection), window_(std::move(window)), notify_(std::move(notify)) {}

// Each row maps upper-cased column names to their text. A NULL stays an empty optional, so a NULL
// value is distinct from a missing key.
std::vector<LoginLogic::Row> LoginLogic::ReadRows(db::Query& q) {
    std::vector<Row> rows;
    q.Open();
    for (; !q.Eof(); q.Next()) {
        Row row;
        for (std::size_t i = 0; i < q.FieldCount(); ++i) {
            const auto& f = q.FieldAt(i);
            row[UpperText(f.Name())] = f.IsNull() ? std::nullopt : std::optional<std::string>(f.AsString());
        }
        rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// A missing column and a NULL both give the empty string; StoredCode looks keys up itself when it
// needs the difference.
std::string LoginLogic::Value(const Row& row, const char* column) {
    const auto it = row.find(column);
    return it == row.end() || !it->second ? std::string() : *it->second;
}

void LoginLogic::Notify(DialogKind kind, const std::string& text, const std::string& title, DialogIcon icon) {
    // Warnings and errors always take their own icon, whatever icon was passed; other kinds keep
    // the one given.
    if (kind == DialogKind::Warning) icon = DialogIcon::Warning;
    if (kind == DialogKind::Error) icon = DialogIcon::Error;
    if (notify_) notify_({kind, text, title, icon});
}

void LoginLogic::Focus(const char* control) {
    Changed();
    if (window_.focus) window_.focus(control);
}

void LoginLogic::Changed() {
    // The branch display mirrors the code field on every change.
    MostraEmpresa.text = CodEmpresa.text;  // CodEmpresaChange
    if (window_.fieldsChanged) window_.fieldsChanged();
}

void LoginLogic::Encerra() {
    // The flag is set before the window is told, so each later step that checks encerrado_ stops.
    encerrado_ = true;
    Changed();
    if (window_.encerraSistema) window_.encerraSistema();
}

void LoginLogic::LoadFiliais() {
    db::Query q(connection_);
    q.SetSql("Select * From Filiais where FilialAtiva = 'S' order by CodEmpresa");
    filiais_ = ReadRows(q);
    // filial_ points into filiais_, and that vector was just replaced, so the old pointer must not
    // survive.
    filial_ = nullptr;
}

void LoginLogic::LoadParacad() {
    db::Query q(connection_);
    q.SetSql("Select * from ParaCad");
    q.Open();
    paracad_.clear();
    // The columns are known even without a row.
    for (std::size_t i = 0; i < q.FieldCount(); ++i) {
        const auto& f = q.FieldAt(i);
        paracad_[UpperText(f.Name())] =
            q.Eof() || f.IsNull() ? std::nullopt : std::optional<std::string>(f.AsString());
    }
    q.Close();
    // PAplicaFilialLocal does nothing until this is set.
    paracadRead_ = true;
}

void LoginLogic::LoadUser() {
    user_.reset();
    // A name no CADUSUA row can hold is no user: the statement would only fail on it.
    const std::string usuario = TrimText(Usuario.text);
    if (!FitsColumn(usuario, kUsuarioColumnWidth)) return;
    db::Query q(connection_);
    q.SetSql("Select * from CadUsua\nWhere Usuario = :PUsuario");
    q.ParamByName("PUsuario").SetString(usuario);
    auto rows = ReadRows(q);
    // Only the first matching row is kept, and no row leaves user_ empty.
    if (!rows.empty()) user_ = std::move(rows.front());
}

std::string LoginLogic::BranchName(const std::string& code) const {
    for (const auto& f : filiais_)
        if (Value(f, "CODEMPRESA") == code) return Value(f, "NOMEEMPRESA");
    return {};
}

std::vector<std::pair<std::string, std::string>> LoginLogic::ActiveBranches() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : filiais_) out.emplace_back(Value(f, "CODEMPRESA"), Value(f, "NOMEEMPRESA"));
    return out;
}

void LoginLogic::FormCreate() {
    idleLock_ = false;
    {
        db::Query q(connection_);
        q.SetSql("Select * from Empresa");
        q.Open();
        // With no Empresa row, the global company name is empty.
        gEmpresa = q.Eof() ? std::string() : q.FieldByName("Empresa").AsString();
    }
    failures_ = 0;
    logins_ = 0;
    {
        db::Query q(connection_);
        // The server's current date; serverDate_ stays as it was when no row or no date comes
        // back.
        q.SetSql("SELECT CAST('TODAY' AS DATE )DATASERVIDOR FROM EMPRESA");
        q.Open();
        if (!q.Eof())
            if (const auto d = q.FieldByName("DATASERVIDOR").AsDateTime()) serverDate_ = FormatDate(*d);
        DataMov.text = serverDate_;
    }
    LoadFiliais();
    acessos_ = AcessosRows::Load(connection_, gSistema);
    LoadParacad();
    // When ABRIRCOMBOFILIAIS is not S, the local branch is applied here and again just below,
    // which sets the same values twice.
    if (Has(paracad_, "ABRIRCOMBOFILIAIS")) {
        if (Value(paracad_, "ABRIRCOMBOFILIAIS") == "S")
            MostraEmpresa.enabled = true;
        else
            PAplicaFilialLocal();
    }
    PAplicaFilialLocal();
    Changed();
}

void LoginLogic::Timer1Timer() {
    LoadFiliais();
    // With no active branch, the branch fields are hidden and the fixed code "00" is used.
    if (filiais_.empty()) {
        for (auto* f : {&LbFilial, &CodEmpresa, &MostraEmpresa}) f->enabled = f->visible = false;
        CodEmpresa.text = "00";
        gCodFilial = "00";
    } else if (!idleLock_) {
        for (auto* f : {&LbFilial, &CodEmpresa, &MostraEmpresa}) f->enabled = f->visible = true;
        gCodFilial = "00";
    }
    for (auto* f : {&DataMov, &Usuario, &Senha, &BtOk}) f->visible = true;
    PAplicaFilialLocal();
    if (Usuario.enabled) Focus("Usuario");
    Changed();
}

bool LoginLogic::FTriggerMvGeralDesativos() {
    db::Query q(connection_);
    q.SetSql("select    count(T.RDB$TRIGGER_NAME) as QuantTrigDesat\n"
             "from      RDB$TRIGGERS T\n"
             "where     (T.RDB$TRIGGER_NAME IN ('MVGERAL_AD0','MVGERAL_AI0','MVGERAL_AU0','MVGERAL_BI0'))\n"
             "and       (T.RDB$TRIGGER_INACTIVE = 1)");
    q.Open();
    // Counts the four movement triggers marked inactive. An empty result also counts as disabled,
    // so the login ends.
    return q.Eof() || q.FieldByName("QuantTrigDesat").AsInteger() >= 1;
}

bool LoginLogic::FormActivate() {
    acessos_ = AcessosRows::Load(connection_, gSistema);
    // Once the program is ending, activation does nothing more.
    if (encerrado_) return false;
    if (FTriggerMvGeralDesativos()) {
        Notify(DialogKind::Information, kTriggers);
        Encerra();
        return false;
    }
    if (!idleLock_) {
        // PLiberaCampos
        for (auto* f : {&Usuario, &Senha, &DataMov, &CodEmpresa, &MostraEmpresa, &BtOk}) f->enabled = true;
        // keepTyped_ is consumed here: when set, the typed user and password survive this one
        // activation; otherwise they are cleared.
        if (!std::exchange(keepTyped_, false)) {
            Usuario.text.clear();
            Senha.text.clear();
        }
        PAplicaFilialLocal();
    }
    Changed();
    return true;
}

void LoginLogic::PAplicaFilialLocal() {
    // The branch is forced only when ParaCad has been read, ACESSOFILIALLOCAL is "1" and
    // FILIALLOCAL is not blank. For example, FILIALLOCAL "02" fixes the code to "02" and disables
    // both branch fields.
    if (!paracadRead_ || !Has(paracad_, "ACESSOFILIALLOCAL")) return;
    const std::string local = TrimText(Value(paracad_, "FILIALLOCAL"));
    if (TrimText(Value(paracad_, "ACESSOFILIALLOCAL")) == "1" && !local.empty()) {
        CodEmpresa.text = local;
        CodEmpresa.enabled = false;
        MostraEmpresa.enabled = false;
    }
    Changed();
}

bool LoginLogic::UsuarioExit2() {
    // A disabled user field, as in the idle lock, is accepted as it stands without loading the
    // user.
    if (!Usuario.enabled) return true;
    if (Usuario.text.empty()) {
        Notify(DialogKind::Warning, "O usuário não pode ficar em branco!");
        Focus("Usuario");
        return false;
    }
    LoadUser();
    if (!user_) {
        Notify(DialogKind::Warning, "Usuário inválido.");
        Focus("Usuario");
        return false;
    }
    if (Has(*user_, "PODEMEXERDATA")) {
        // The user's own branch, when set, fixes the branch fields; a blank one reopens them under
        // the ParaCad rule.
        const std::string codigo = TrimText(Value(*user_, "CODEMPRESA"));
        if (!codigo.empty()) {
            CodEmpresa.text = codigo;
            CodEmpresa.enabled = MostraEmpresa.enabled = false;
        } else {
            CodEmpresa.enabled = true;
            if (Has(paracad_, "ABRIRCOMBOFILIAIS")) {
                if (Value(paracad_, "ABRIRCOMBOFILIAIS") == "S")
                    MostraEmpresa.enabled = true;
                else
                    PAplicaFilialLocal();
            }
        }
    }
    PDefineDataMovimento();
    // Only the two special names, or a PODEMEXERDATA starting with S, may edit the date: "SIM"
    // enables it, while "N" or empty does not.
    DataMov.enabled = Special(Usuario.text) || Value(*user_, "PODEMEXERDATA").substr(0, 1) == "S";
    PAplicaFilialLocal();
    Changed();
    return true;
}

void LoginLogic::PDefineDataMovimento() {
    // The column is read unconditionally: without it the login cannot go further.
    if (!user_ || !Has(*user_, "PODEMEXERDATA")) throw std::runtime_error("Campo PODEMEXERDATA não encontrado.");
    const std::string mark = Value(*user_, "PODEMEXERDATA").substr(0, 1);
    // Users who may not change the date always get the server date; the others keep what they
    // typed.
    if (!Special(Usuario.text) && mark != "S") DataMov.text = serverDate_;
    // The global movement date set here is read later by the session start and the cash period
    // check.
    gDataMovimento = DataMov.text;
    Changed();
}

bool LoginLogic::DataMovExit2() {
    if (!DataMov.enabled) return true;
    Outcome completion([this](const Notice& n) { Notify(n.kind, n.text, n.title, n.icon); });
    // CompleteDate may report problems through completion, which forwards them to the window's
    // notices.
    DataMov.text = CompleteDate(DataMov.text, completion);
    SimpleDate d{};
    if (!ParseDate(DataMov.text, d)) {
        // Typed but unparseable text is reset to the empty mask; an empty or mask-only field only
        // gets the blank-date warning.
        if (!DataMov.text.empty() && DataMov.text != kBlankDate) {
            Notify(DialogKind::Warning, "Data de movimento inválida!");
            DataMov.text = kBlankDate;
        } else {
            Notify(DialogKind::Warning, "Data de movimento não pode ficar em branco!");
        }
        Focus("DataMov");
        return false;
    }
    // The date is normalised to zero-padded dd/mm/yyyy.
    DataMov.text = fmt::format("{:02}/{:02}/{:04}", d.day, d.month, d.year);
    if (Value(paracad_, "BLOQLOGINDATASUPSERV") == "S") {
        db::Query q(connection_);
        q.SetSql("SELECT CAST('NOW' AS DATE) DATASERVIDOR FROM RDB$DATABASE");
        q.Open();
        const auto server = q.FieldByName("DATASERVIDOR").AsDateTime();
        // Only the date parts are compared, and a NULL server date skips the check. A later date
        // is replaced by the server's date.
        if (server && db::DateTime::Date(d.year, d.month, d.day) > db::DateTime::Date(server->year, server->month, server->day)) {
            Notify(DialogKind::Warning, "Data de movimento não pode ser maior que a data do servidor.");
            DataMov.text = FormatDate(*server);
            Focus("DataMov");
            return false;
        }
    }
    Changed();
    return true;
}

bool LoginLogic::CodEmpresaExit2() {
    // Hidden or disabled branch fields, for example with the local branch forced or no active
    // branch, pass without checks.
    if (!CodEmpresa.enabled || !CodEmpresa.visible) return true;
    if (!CodEmpresa.text.empty()) {
        // PadZeros with width 2 normalises the typed code before it is looked up among the active
        // branches.
        CodEmpresa.text = PadZeros(CodEmpresa.text, 2);
        bool found = false;
        for (const auto& f : filiais_) found = found || Value(f, "CODEMPRESA") == CodEmpresa.text;
        if (!found) {
            Notify(DialogKind::Warning, "Código de filial inválido.");
            CodEmpresa.text.clear();
            Focus("CodEmpresa");
            return false;
        }
    }
    // An empty code is allowed only when no branch is active.
    if (!filiais_.empty() && CodEmpresa.text.empty()) {
        Notify(DialogKind::Warning, "Filial não pode ficar em branco.");
        CodEmpresa.text.clear();
        Focus("CodEmpresa");
        return false;
    }
    Changed();
    return true;
}

const std::string* LoginLogic::StoredCode() const {
    if (!user_) return nullptr;
    const auto it = user_->find("SENHA");
    // A missing SENHA column and a NULL both give nullptr, which StoredPasswordFault then judges.
    return it == user_->end() || !it->second ? nullptr : &*it->second;
}

std::string LoginLogic::StoredPassword() {
    const std::string* stored = StoredCode();
    if (const std::string fault = StoredPasswordFault(stored); !fault.empty()) {
        // The stored code is a secret: neither the dialog nor the log shows it.
        TLogArquivo::getInstancia().LogError("TTelaSenha", "Senha gravada inválida do usuário " + Usuario.text +
                                                               ": " + fault);
        throw std::runtime_error(StoredPasswordError(TrimText(Usuario.text), fault));
    }
    // Only a code that passed the fault check is decoded, and the result is trimmed before any
    // comparison.
    return TrimText(DecodeDigitTriples(*stored, 8));
}

void LoginLogic::FContaFalha() {
    ++failures_;
    // The fifth failure in this object's lifetime ends the program, and only FormCreate resets the
    // count.
    if (failures_ >= 5) {
        Notify(DialogKind::Warning, "Você não tem permissão para usar o sistema!");
        Encerra();
    } else {
        PAplicaFilialLocal();
    }
}

void LoginLogic::BtOkClick() {
    keepTyped_ = false;
    stepFailed_ = false;
    accepted_ = false;
    try {
        LoadParacad();
        // ParaCad is reloaded first, so settings changed since the window opened apply. Every
        // engine message is shown before the verdict decides whether to end.
        const EngineVerdict verdict = CheckEngines(ReadEngineVersions(connection_));
        for (const auto& m : verdict.messages)
            Notify(m.kind == EngineVerdict::Kind::Error ? DialogKind::Error : DialogKind::Warning, m.text);
        if (verdict.encerra) {
            Encerra();
            return;
        }
        // OK is disabled during validation and re-enabled below, even when validation throws.
        BtOk.enabled = false;
        Changed();
        PValidaLogin();
    } catch (const std::exception& e) {
        Notify(DialogKind::Error, e.what());
    }
    BtOk.enabled = true;
    // An ending program gets no further field updates, version registration or maintenance start.
    if (encerrado_) return;
    PAplicaFilialLocal();
    // The version registry swallows its own failures; nothing of it may undo the login.
    if (accepted_ && window_.registraVersao && !gUsuario.empty() && gUsuario != "ADMIN") {
        try {
            window_.registraVersao();
        } catch (const std::exception& e) {
            TLogArquivo::getInstancia().LogError("TTelaSenha", e.what());
        }
    }
    TLogArquivo::getInstancia().StartMaintenance();
    Changed();
}

void LoginLogic::PValidaLogin() {
    // Branches are reloaded, and filial_ reset with them, before any branch check.
    LoadFiliais();
    // The exit checks run in field order and stop at the first failure, which has already notified
    // and moved focus.
    if (!UsuarioExit2() || !DataMovExit2() || !CodEmpresaExit2()) return;
    FormNivelTable::Build();
    FormNivelTable::Instance().Clear();
    // UsuarioExit2 passes a disabled user field without loading it, so user_ can still be empty
    // here.
    if (!user_) {
        FContaFalha();
        if (encerrado_) return;
        Notify(DialogKind::Warning, "Usuário inválido!");
        Usuario.text.clear();
        Senha.text.clear();
        Focus("Usuario");
        return;
    }
    // StoredPassword throws on a faulty stored code, and the caller's handler shows it as an error
    // notice.
    if (StoredPassword() != TrimText(Senha.text)) {
        FContaFalha();
        if (encerrado_) return;
        Notify(DialogKind::Warning, "Senha inválida!");
        Senha.text.clear();
        Focus("Senha");
        return;
    }
    // A missing ATIVO column only warns and the login goes on; only the value N refuses.
    if (Has(*user_, "ATIVO")) {
        if (Value(*user_, "ATIVO") == "N") {
            FContaFalha();
            if (encerrado_) return;
            Notify(DialogKind::MessageBox, "Usuário desativado!", "Informação! ", DialogIcon::Information);
            Usuario.text.clear();
            Senha.text.clear();
            Focus("Usuario");
            return;
        }
    } else {
        Notify(DialogKind::MessageBox, "Atualize a base de dados!\rO campo ativo do cadastro de usuários não foi criado!",
               "Informação! ", DialogIcon::Information);
    }
    Usuario.text = TrimText(Usuario.text);
    gUsuario = Usuario.text;
    // This tests gCodFilial before it is overwritten from the field below, so it holds the value
    // set by Timer1Timer or an earlier login.
    if (gCodFilial.empty()) {
        Notify(DialogKind::Warning, "Filial não pode ficar em branco.");
        Focus("CodEmpresa");
        return;
    }
    gCodFilial = CodEmpresa.text;
    // With no active branch the login goes on with branch "00".
    if (!filiais_.empty()) {
        // The last matching row wins; filial_ stays null when none matches.
        for (const auto& f : filiais_)
            if (Value(f, "CODEMPRESA") == gCodFilial) filial_ = &f;
        if (!filial_) {
            Notify(DialogKind::Information, "Código de filial inválido.");
            CodEmpresa.text.clear();
            Focus("CodEmpresa");
            return;
        }
    }
    auto& parametros = TParametrosBO::getInstancia(&connection_);
    // A database update in progress blocks every user but ADMIN, who clears the flag and
    // continues.
    if (parametros.GetParameter("ATUALIZANDO_BD").CampoInteger == 1) {
        if (gUsuario != "ADMIN") {
            Notify(DialogKind::Information,
                   "Existe um processo de atualização de base de dados em andamento sendo realizado pela máquina \"" +
                       parametros.GetParameter("MAQUINA_ATLZ_BD").CampoString +
                       "\".\rPor segurança, o acesso ao sistema não é permitido durante o processo.\r"
                       "Aguarde um momento e tente novamente.");
            // The window's terminate callback is called directly here instead of Encerra, so no
            // Changed call follows.
            encerrado_ = true;
            if (window_.terminate) window_.terminate();
            return;
        }
        // The administrator clears a lock left behind by an interrupted update.
        parametros.SaveParameter("ATUALIZANDO_BD", "I", nullptr, "0");
    }
    PDefineDataMovimento();
    // From here, BtOkClick registers the version even if a session step fails below.
    accepted_ = true;

    try {
        // A failing session step is reported with the update advice but does not undo acceptance.
        SessionSteps();
    } catch (const std::exception& e) {
        stepFailed_ = true;
        Notify(DialogKind::Warning, std::string(kProblemas) + e.what() + "\r" + kAtualizarBase);
    }
    if (encerrado_) return;

    try {
        AplicarRestricaoOffline(connection_, gSistema, gCodFilial,
                                []() -> FormNivelTable& { return FormNivelTable::Instance(); });
        PAplicaFilialLocal();
        if (window_.ordenaMenu) window_.ordenaMenu();
        ++logins_;
        // Tax integration is on for either a text S or an integer 1.
        const TParaDiv tributaria = parametros.GetParameter("INTEGRACAO_TRIBUTARIA");
        gIntegracaoTributaria = tributaria.CampoString == "S" || tributaria.CampoInteger == 1;
        // The database context is set only when the procedure exists, using the trimmed main
        // window caption or an empty text.
        if (ProcedureExists("PALTERA_CONTEXTO", connection_))
            SetDatabaseContext(gUsuario, gCodFilial, TrimText(window_.mainCaption ? window_.mainCaption() : std::string()));
        if (window_.atualizaArquivosFiscais) window_.atualizaArquivosFiscais();
        if (window_.avisoCodigoBeneficio) window_.avisoCodigoBeneficio();  // PAvisoCodigoBeneficio
    } catch (const std::exception& e) {
        stepFailed_ = true;
        TLogArquivo::getInstancia().LogError("TTelaSenha", e.what());
        Notify(DialogKind::Error, e.what());
    }
    Changed();
}

void LoginLogic::SessionSteps() {
    PIniciaSessao();
    if (encerrado_) return;
    auto& s = TSessao::getInstancia();
    s.setFilialLogada(gCodFilial);
    s.setFiliais();
    s.setEmpresa(gEmpresa);
    SimpleDate d{};
    // An unparseable movement date falls back to today.
    const SimpleDate t = ParseDate(gDataMovimento, d) ? d : Today();
    s.setData(db::DateTime::Date(t.year, t.month, t.day));
    s.setUsuarioLogado(gUsuario);
    s.setSistema(gSistema);
    s.setVersao(gVersao);
    if (const auto alerta = TConfigAlertaFiscalController::getInstancia().VerificarAlertas(TrimText(CodEmpresa.text), &connection_))
        Notify(DialogKind::Warning, alerta->texto);
    auto& parametros = TParametrosBO::getInstancia(&connection_);
    SetAnalyticsSettings({parametros.GetParameter("ZELHUBAPIDATAANALYTICS_URL").CampoString,
                          parametros.GetParameter("ZELHUBAPIDATAANALYTICS_TOKEN").CampoString});
    if (window_.sessaoIniciada) window_.sessaoIniciada();
    if (window_.refreshSession) window_.refreshSession();
}

void LoginLogic::PIniciaSessao() {
    const std::string alfa = Value(*user_, "ALFA");
    std::optional<int> tipo;
    auto tipoAcesso = [&] {
        // The module access type is queried lazily and at most once, whether it is needed here or
        // by the rights walk.
        if (!tipo) tipo = FTipoAcessoModulo(connection_, gSistema, Usuario.text);
        return *tipo;
    };
    // Full access by name skips the access type query altogether.
    const bool full = MenuRightsWalk::FullAccessByName(Usuario.text, alfa) || tipoAcesso() == 1;
    MenuNode* menu = menu_;
    // Without a menu from the window, the program's main menu is built into ownMenu_, so the
    // pointer stays valid through PInsereMeuMenu below.
    if (!menu) {
        ownMenu_ = ProgramMainMenu();
        menu = &ownMenu_;
    }
    MenuRightsWalk walk({window_.bloqueiaCampos, window_.caption, window_.setCaption, window_.processMessages,
                      [this] { Encerra(); }},
                     {Usuario.text, alfa, gSistema}, *acessos_, tipoAcesso, FormNivelTable::Instance(),
                     TSessao::getInstancia());
    Outcome outcome(notify_);
    // A false result from the rights walk stops the session start before any branch, cash period
    // or idle setup.
    if (!walk.PCarregaOpcoes(*menu, !full, outcome)) return;

    gUFFilial = filial_ ? Value(*filial_, "ESTADO") : std::string();
    // A missing tax id, address or city only prompts an update; the login goes on.
    if (filial_ && (TrimText(Value(*filial_, "CGC")).empty() || TrimText(Value(*filial_, "ENDERECO")).empty() ||
                    TrimText(Value(*filial_, "CODCIDADE")).empty()))
        Notify(DialogKind::Information, "Atualize o cadastro da filial.");
    {
        Outcome periodo(notify_);
        PVerificaPeriodoCaixa(connection_, gCodFilial, gDataMovimento, periodo);
        // A cash period problem marks the step as failed but does not stop the session.
        if (periodo.Failed()) stepFailed_ = true;
    }
    if (armaOcioso_) {
        // The idle timer is first armed with zero, then with the user's idle time; a user with no
        // configured time is armed with zero again.
        armaOcioso_(0);
        armaOcioso_(TempoOciosoDoUsuario(connection_, Usuario.text).value_or(0));
    }
    loggedIn_ = true;
    idleLock_ = false;
    if (TableExists(connection_, "MEUMENU")) PInsereMeuMenu(connection_, gUsuario, gSistema, *menu);
    if (window_.hide) window_.hide();
    if (window_.informacaoRedud) window_.informacaoRedud();
}

bool LoginLogic::Image1Click() {
    keepTyped_ = false;
    if (!UsuarioExit2()) return false;
    // ADMIN is never accepted here, and focus returns to the user field without a notice.
    if (TrimText(Usuario.text) == "ADMIN") {
        Focus("Usuario");
        return false;
    }
    // A wrong password only warns; no failure is counted on this path.
    if (StoredPassword() != Senha.text) {
        Notify(DialogKind::Warning, "Senha inválida!");
        Focus("Senha");
        return false;
    }
    return true;
}

void LoginLogic::DigitalLida(const std::string& usuario, const std::string& senha) {
    // In the idle lock the user field is fixed: only the logged user's finger opens it.
    // Another user's name would otherwise become the session's user over the logged rights.
    if (idleLock_ && TrimText(usuario) != TrimText(Usuario.text)) {
        Notify(DialogKind::Warning, "Permissão não concedida.");
        return;
    }
    // The flags reset as in BtOkClick, but without the engine check and without disabling OK.
    stepFailed_ = false;
    accepted_ = false;
    Usuario.text = usuario;
    Senha.text = senha;
    Changed();
    try {
        PValidaLogin();
    } catch (const std::exception& e) {
        Notify(DialogKind::Error, e.what());
    }
    Changed();
}

void LoginLogic::EntraBloqueioOcioso() {
    // Only the password and OK stay usable, so unlocking needs the logged user's password or
    // finger.
    for (auto* f : {&Usuario, &DataMov, &CodEmpresa, &MostraEmpresa}) f->enabled = false;
    Senha.enabled = BtOk.enabled = true;
    Senha.text.clear();
    idleLock_ = true;
    loggedIn_ = false;  // the window ends again only with the next successful login
    Changed();
}
