#pragma once
// The login window's logic without widgets: its fields as values, the field checks, the OK
// action with the engine checks, the password check, the update lock and the session start.
// The window (TTelaSenha) mirrors the fields to its controls and shows the notices; the
// command line fills the fields as the window would hold them and prints the notices.
#include "data/Outcome.h"
#include "db/Connection.h"
#include "login/EngineCheck.h"
#include "login/LoginFieldText.h"
#include "login/MenuRights.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The logged branch's state, published by the login.
extern std::string gUFFilial;

struct LoginField {
    std::string text;
    bool enabled = false;
    bool visible = false;
};

class LoginLogic {
public:
    // The window's parts the logic reaches; any may be left empty.
    struct Window {
        std::function<void(const std::string& control)> focus;  // "Usuario", "Senha", "DataMov", "CodEmpresa"
        std::function<void()> encerraSistema;                    // PEncerraSistema
        std::function<void()> terminate;                         // the update lock's direct end
        std::function<void()> bloqueiaCampos;                    // PBloqueiaCampos
        std::function<std::string()> caption;
        std::function<void(const std::string&)> setCaption;
        std::function<void()> processMessages;
        std::function<void()> refreshSession;  // the main window's RefreshSession
        std::function<void()> ordenaMenu;      // POrdenaMenu
        std::function<void()> hide;            // PIniciaSessao step 8
        std::function<std::string()> mainCaption;
        std::function<void()> fieldsChanged;   // the window copies the fields to its controls
        // The suite's services the login starts; they live above this library.
        std::function<void()> registraVersao;           // OK step 4: the system version registry
        std::function<void()> sessaoIniciada;           // step 10.4: the analytics texts are stored
        std::function<void()> atualizaArquivosFiscais;  // step 14: the branch's fiscal files
        std::function<void()> avisoCodigoBeneficio;     // step 15: PAvisoCodigoBeneficio (the notice viewer)
        std::function<void()> informacaoRedud;          // PIniciaSessao step 8: the rights notice window
    };
    // Notices go to the listener as they come (windows: dialogs; command line: stderr).
    LoginLogic(db::Connection& connection, Window window, Outcome::Listener notify);

    // The menu the rights walk enables (the main window's tree); none: the program's own.
    void SetMenu(MenuNode* menu) { menu_ = menu; }
    // The idle watcher the session start arms: 0 stops it, else it runs with that interval.
    void SetArmaOcioso(std::function<void(std::uint32_t ms)> arma) { armaOcioso_ = std::move(arma); }

    // Creation, timer, activation (false when the program must end).
    void FormCreate();
    void Timer1Timer();
    bool FormActivate();

    bool UsuarioExit2();
    bool DataMovExit2();
    bool CodEmpresaExit2();
    void PAplicaFilialLocal();
    void PDefineDataMovimento();
    bool FTriggerMvGeralDesativos();

    // The OK action; nothing escapes it.
    void BtOkClick();
    // The password-change entry: true when the password-change window may open.
    bool Image1Click();
    // The user's stored password code the last check of the user read (none for NULL or no
    // user): a password change writes only where it is still stored.
    const std::string* StoredCode() const;
    // The code a password change writes against: the stored one, or empty when none is stored
    // (nothing matches it, so nothing is written).
    std::string CheckedCode() const { return StoredCode() ? *StoredCode() : std::string(); }
    // The password change has just typed the user's new password: the activation that follows
    // its window's closing keeps the user and the password instead of clearing them.
    void KeepTypedFieldsOnce() { keepTyped_ = true; }
    // A finger's user and password fill the fields and the login check runs; nothing escapes.
    void DigitalLida(const std::string& usuario, const std::string& senha);
    // The idle lock: the password is open again, user, date and branch stay as logged.
    void EntraBloqueioOcioso();

    LoginField Usuario, Senha, DataMov, CodEmpresa, MostraEmpresa, LbFilial, BtOk;

    bool LoggedIn() const { return loggedIn_; }         // the window ends with OK
    bool Accepted() const { return accepted_; }         // user, password, branch and date passed
    bool Encerrado() const { return encerrado_; }       // the program end was asked for
    bool StepFailed() const { return stepFailed_; }     // the guarded block or a later step failed
    int Failures() const { return failures_; }
    int Logins() const { return logins_; }
    bool IdleLock() const { return idleLock_; }
    const std::string& ServerDate() const { return serverDate_; }
    bool HasActiveBranches() const { return !filiais_.empty(); }
    // Name of an active branch, or empty.
    std::string BranchName(const std::string& code) const;
    std::vector<std::pair<std::string, std::string>> ActiveBranches() const;

    // The texts the issue fixes.
    static constexpr const char* kTriggers =
        "Atenção!!! Os triggers da MvGeral estão desativados ou não foram criados.\rO sistema só poderá ser "
        "utilizado quando esses triggers estiverem criados e ativados. Chamar suporte!";
    static constexpr const char* kProblemas = "Foram identificados problemas ao iniciar o sistema.\rProblema: ";
    static constexpr const char* kAtualizarBase = "Atualizar a base de dados pode solucionar o problema.";

private:
    using Row = std::map<std::string, std::optional<std::string>>;  // upper-case column -> value (null: none)
    static std::vector<Row> ReadRows(db::Query& q);
    static bool Has(const Row& row, const char* column) { return row.count(column) > 0; }
    static std::string Value(const Row& row, const char* column);

    void Notify(DialogKind kind, const std::string& text, const std::string& title = {},
                DialogIcon icon = DialogIcon::Information);
    void Focus(const char* control);
    void Changed();
    void Encerra();
    void LoadFiliais();
    void LoadParacad();
    void LoadUser();
    std::string StoredPassword();  // decoded, trimmed; throws a message without the stored value
    void PValidaLogin();
    void FContaFalha();
    void PIniciaSessao();
    void SessionSteps();

    db::Connection& connection_;
    Window window_;
    Outcome::Listener notify_;
    MenuNode* menu_ = nullptr;
    std::function<void(std::uint32_t)> armaOcioso_;
    MenuNode ownMenu_;

    std::vector<Row> filiais_;
    Row paracad_;
    bool paracadRead_ = false;
    std::optional<Row> user_;
    std::optional<AcessosRows> acessos_;
    const Row* filial_ = nullptr;
    std::string serverDate_;
    int failures_ = 0, logins_ = 0;
    bool idleLock_ = false, loggedIn_ = false, accepted_ = false, encerrado_ = false, stepFailed_ = false;
    bool keepTyped_ = false;
};
