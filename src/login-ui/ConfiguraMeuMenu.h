#pragma once
// "Opção de Menu": the user ticks the main menu's items to keep in "M&eu Menu" and chooses
// whether the menus are sorted. The logic lives in PersonalMenu; this window shows it.
#include "login/MeuMenu.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QListWidget;
class QMenuBar;
class QPushButton;

class TfrmConfiguraMeuMenu : public QDialog {
public:
    TfrmConfiguraMeuMenu(db::Connection& connection, const std::string& usuario, MenuNode& menu,
                         const std::string& sistema, QWidget* parent = nullptr);
    ~TfrmConfiguraMeuMenu() override;

    // Opens the window modally, then saves whatever closed it; true when the personal menu
    // was rebuilt. `onShown` runs once the window is on screen (tests drive it from there).
    static bool Configurar(db::Connection& connection, const std::string& usuario, MenuNode& menu,
                           const std::string& sistema, QWidget* parent,
                           const std::function<void(TfrmConfiguraMeuMenu&)>& onShown = {});

    void MontarLista();
    bool GravarMeuMenu();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btMarcaClick();
    void ckOrdenarMenusClick(bool checked);

    PersonalMenu meuMenu_;
    QListWidget* opcaoMenu_;
    QCheckBox* ckOrdenarMenus_;
    QPushButton *speedButton1_, *btOk_, *btCancelar_, *btSair_;
    std::function<void(TfrmConfiguraMeuMenu&)> onShown_;
};

// Shows the tree's "M&eu Menu" as the bar's first menu (replacing the one shown before): its
// entries trigger the bar's action of the same command, "Configuração" opens the window above
// for the user and shows the rebuilt menu.
void AplicarMeuMenu(QMenuBar* bar, MenuNode& menu, db::Connection& connection);
