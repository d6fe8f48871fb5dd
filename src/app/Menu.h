#pragma once
// The program's MDI main window: owns the main connection, shows the session in its status
// bar and offers the three commands Configuração, Consulta and Sair.
#include "app/OrdemMenu.h"
#include "app/LocalConnection.h"
#include "db/Connection.h"
#include "login/MenuRights.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QToolButton;
class TTelaSenha;

class TMenuPrin : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kStatusPanelCount = 5;

    explicit TMenuPrin(QWidget* parent = nullptr);
    ~TMenuPrin() override;

    // The start-up steps; false when the program must end (no connection, or the user gave
    // up in the database path window).
    bool FormCreate();
    void FormShow();
    void FormActivate();
    // The status-bar part of the activation, run again by the login after it succeeds.
    void RefreshSession();

    void ConfigClick();
    void ConsClick();
    void Sair1Click();
    // Enables the menu's actions as the rights walk left the menu tree.
    void ApplyMenuRights(const MenuNode& menu);

    // The login window opens once, after the first activation. Tests that drive the main
    // window without a login turn it off before creating the window; the program never does.
    static void SetLoginEnabled(bool enabled);
    static bool LoginEnabled();

    // The main connection every window of the program works on.
    db::Connection& cnQuorvel() { return cnQuorvel_; }
    QMdiArea* MdiArea() const { return mdiArea_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Filial {
        std::string codEmpresa;
        std::string nomeEmpresa;
    };

    void BuildMenu();
    void BuildToolBar();
    void BuildStatusPanel();
    QToolButton* AddSpeedButton(const char* name, const QString& caption, int icon,
                                void (TMenuPrin::*handler)());
    bool ShowDatabasePathWindow();
    void OpenFiliais();
    QMdiSubWindow* ShowChild(QWidget* child);
    // Grows the window so that a child of this size fits the MDI area, as far as the screen
    // allows; what still does not fit is reached with the area's scroll bars.
    void GrowToFit(const QSize& child);

    // One factory per command, so the real windows can take the placeholders' place.
    QWidget* NewConfiguracaoWindow();
    QWidget* NewConsultaWindow();

    db::Connection cnQuorvel_;
    QMdiArea* mdiArea_ = nullptr;
    QLabel* statusPanels_[kStatusPanelCount] = {};
    QPushButton* btSenhaIni_ = nullptr;

    // "Select * From Filiais", kept in memory with the row the status bar stands on.
    std::vector<Filial> filiais_;
    std::size_t filialAtual_ = 0;

    // The login, modal, from the event loop; the bars stay disabled until it succeeds.
    void RunLogin();
    // The menu bar and the tool bar together: nothing is usable before the login.
    void SetCommandsEnabled(bool enabled);

    bool loginShown_ = false;
    // A configuration window is being made (its upgrade lets events through): another click
    // would make a second one with the values of before the upgrade.
    bool configuracaoOpening_ = false;
    // The menu definition the login's rights walk enables.
    MenuNode menuTree_;
    // The login window lives as long as the program: the idle lock shows it again.
    std::unique_ptr<TTelaSenha> telaSenha_;
    MenuOrder ordemMenu_;
};
