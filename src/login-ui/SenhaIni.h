#pragma once
// The login window "Senha Inicial": user, password, movement date and branch. The checks
// and the OK action live in LoginLogic; the window mirrors its fields and shows its notices.
#include "login/LoginCheck.h"
#include "login/LeitorTelaSenha.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TTempoOcioso;
namespace util {
class MaskedEdit;
}

class TTelaSenha : public QDialog {
public:
    // Parts of the main window the login reaches.
    struct MainWindow {
        QWidget* window = nullptr;               // asked to close by PEncerraSistema
        MenuNode* menu = nullptr;               // the tree the rights walk enables
        std::function<void()> refreshSession;    // RefreshSession
        std::function<void()> ordenaMenu;        // POrdenaMenu
    };
    TTelaSenha(db::Connection& connection, MainWindow main, QWidget* parent = nullptr);
    ~TTelaSenha() override;

    // Ends the program: the main window's close, then the application's end. Tests replace it
    // to observe it; every end of the program from this window passes here.
    static void SetEncerraSistemaHook(std::function<void()> hook);
    void PEncerraSistema();

    LoginLogic& Check() { return *check_; }
    TTempoOcioso& TempoOcioso1() { return *tempoOcioso1_; }
    // The technical-requirements address: the parameter when it is an http or https address,
    // otherwise the maker's page.
    static QString TechnicalRequirementsUrl(const std::string& parameter);
    static constexpr const char* kDefaultRequirementsUrl = "https://offline.zelinformatica.com.br/requisitos-tecnicos";

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FormShow();
    void FormActivate();
    void Timer1Timer();
    void BtOkClick();
    void Image1Click();
    void lblinformacoesClick();
    void PReativaLeitor();
    void TempoOcioso1Ocioso();
    void Pull();  // widgets -> fields
    void Sync();  // fields -> widgets
    void FocusControl(const std::string& name);
    // Runs a handler with nothing escaping it; activations during it run afterwards.
    void Guarded(const std::function<void()>& handler);

    std::unique_ptr<LoginLogic> check_;
    MainWindow main_;
    QLabel *lbEmpresa_, *lbUsuario_, *lbSenha_, *lbDataMov_, *lbFilial_, *lbAguardaLeitor_, *image1_, *lblinformacoes_;
    QLineEdit *usuario_, *senha_, *codEmpresa_;
    util::MaskedEdit* dataMov_;
    QComboBox* mostraEmpresa_;
    QPushButton *btOk_, *btCancelar_, *btReativarLeitor_;
    QTimer* timer1_;
    std::unique_ptr<LoginFingerprint> leitor_;
    TTempoOcioso* tempoOcioso1_;
    bool busy_ = false, activationPending_ = false, ending_ = false, syncing_ = false;
};
