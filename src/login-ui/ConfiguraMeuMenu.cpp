/*
 * Builds the dialog where the user ticks which main-menu entries go into the personal menu, and
 * puts that personal menu on a menu bar. Configurar fills the list and the sort box from
 * PersonalMenu, runs the window modally, then GravarMeuMenu hands the ticks, the sort choice and
 * how the window closed back to PersonalMenu, which decides what is saved. The list rows keep the
 * order of PersonalMenu's lines, and the ticks go back in that same order. AplicarMeuMenu rebuilds
 * the bar's first menu from the tree and wires each entry to the bar's action with the same object
 * name, or to Configurar, after which it applies itself again.
 */
#include "login-ui/ConfiguraMeuMenu.h"

#include "data/Globals.h"
#include "data/StopRequest.h"
#include "data/uMessageUtil.h"
#include "util/KeyPreview.h"
#include "util/Placement.h"
#include "web/ThreadDataAnalyticsRest.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmConfiguraMeuMenu::TfrmConfiguraMeuMenu(db::Connection& connection, const std::string& usuario, MenuNode& menu,
                                           const std::string& sistema, QWidget* parent)
    : QDialog(parent), meuMenu_(connection, usuario, sistema, menu) {
    setObjectName(QStringLiteral("frmConfiguraMeuMenu"));
    setWindowTitle(QStringLiteral("Opção de Menu"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(580, 359);

    auto* top = new QLabel(QStringLiteral("Marque as Opções para 'Meu Menu'"));
    top->setObjectName(QStringLiteral("Panel1"));
    top->setAlignment(Qt::AlignCenter);
    top->setFrameShape(QFrame::Panel);
    top->setMinimumHeight(30);

    opcaoMenu_ = new QListWidget;
    opcaoMenu_->setObjectName(QStringLiteral("OpcaoMenu"));
    opcaoMenu_->setToolTip(QStringLiteral("Grupo"));

    speedButton1_ = new QPushButton(QStringLiteral("Desmarcar Todas"));
    speedButton1_->setObjectName(QStringLiteral("SpeedButton1"));
    ckOrdenarMenus_ = new QCheckBox(QStringLiteral("Ordenar menus"));
    ckOrdenarMenus_->setObjectName(QStringLiteral("ckOrdenarMenus"));
    btOk_ = new QPushButton(QStringLiteral("&Ok"));
    btOk_->setObjectName(QStringLiteral("btOk"));
    btCancelar_ = new QPushButton(QStringLiteral("&Cancelar"));
    btCancelar_->setObjectName(QStringLiteral("BtCancelar"));
    btSair_ = new QPushButton(QStringLiteral("&Sair"));
    btSair_->setObjectName(QStringLiteral("btSair"));
    // With autoDefault off, no button becomes the dialog's default when it takes the focus, so
    // Enter does not click whichever button happens to have the focus.
    for (QPushButton* b : {speedButton1_, btOk_, btCancelar_, btSair_}) b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(speedButton1_);
    bottom->addWidget(ckOrdenarMenus_);
    bottom->addStretch();
    bottom->addWidget(btOk_);
    bottom->addWidget(btCancelar_);
    bottom->addWidget(btSair_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(opcaoMenu_, 1);
    layout->addLayout(bottom);

    // Ok and Sair both end exec; GravarMeuMenu later reads result() to tell PersonalMenu whether
    // Ok closed the window.
    connect(btOk_, &QPushButton::clicked, this, [this] { accept(); });
    connect(btSair_, &QPushButton::clicked, this, [this] { reject(); });
    // Cancelar does not close the window: it rebuilds the list from PersonalMenu, dropping every
    // tick changed since the list was filled.
    connect(btCancelar_, &QPushButton::clicked, this, [this] {
        // A database error here is shown; it must never reach the event loop.
        try {
            MontarLista();
        } catch (const std::exception& e) {
            TMessageUtil::ShowError(e.what());
        }
    });
    connect(speedButton1_, &QPushButton::clicked, this, [this] { btMarcaClick(); });
    // Only a tick by hand explains itself, not the one the window starts with.
    connect(ckOrdenarMenus_, &QCheckBox::clicked, this, [this](bool checked) { ckOrdenarMenusClick(checked); });
    // The key preview's handler rejects the window, which GravarMeuMenu passes on as
    // Closed::Other.
    util::KeyPreview::Install(this, [this] { reject(); });
}

TfrmConfiguraMeuMenu::~TfrmConfiguraMeuMenu() = default;

// Row i is the i-th line of PersonalMenu::MontarLista, and GravarMeuMenu relies on that. The list
// is cleared first, so if the lines cannot be read it stays empty or holds only the rows added
// before the failure.
void TfrmConfiguraMeuMenu::MontarLista() {
    opcaoMenu_->clear();
    for (const PersonalMenu::Line& line : meuMenu_.MontarLista()) {
        auto* item = new QListWidgetItem(QString::fromStdString(line.text), opcaoMenu_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(line.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmConfiguraMeuMenu::btMarcaClick() {
    // Only unticks rows; none is ever ticked from here.
    for (int i = 0; i < opcaoMenu_->count(); ++i) opcaoMenu_->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmConfiguraMeuMenu::ckOrdenarMenusClick(bool checked) {
    // Unticking shows nothing; only a new tick shows the notice.
    if (checked) TMessageUtil::ShowInformation(PersonalMenu::kOrdenarInfo);
}

void TfrmConfiguraMeuMenu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example a restore; only the program's
    // own show reports analytics and runs onShown_.
    if (event->spontaneous()) return;
    TThreadDataAnalyticsRest::Start(windowTitle().toStdString());
    if (onShown_) {
        auto shown = std::move(onShown_);
        // A moved-from std::function is left valid but unspecified, so it is emptied explicitly:
        // the callback can never run a second time.
        onShown_ = {};
        // A zero timer runs the callback from the event loop that exec starts, once the window is
        // on screen. The `this` context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, shown] { shown(*this); });
    }
}

bool TfrmConfiguraMeuMenu::GravarMeuMenu() {
    // Closed by the program's end: nothing of the window is kept, not even a pending change.
    if (StopRequested()) return false;
    // One flag per row, in row order, as PersonalMenu's lines were given.
    std::vector<bool> ticked;
    for (int i = 0; i < opcaoMenu_->count(); ++i) ticked.push_back(opcaoMenu_->item(i)->checkState() == Qt::Checked);
    Outcome outcome = ShownOutcome();
    // Accepted only comes from Ok; Sair, the key preview and the window's close button all pass
    // Closed::Other. Any confirmation PersonalMenu asks for goes through a message box.
    return meuMenu_.GravarMeuMenu(ticked, ckOrdenarMenus_->isChecked(),
                                  result() == QDialog::Accepted ? PersonalMenu::Closed::Ok : PersonalMenu::Closed::Other,
                                  [](const std::string& text) { return TMessageUtil::AskConfirmation(text); }, outcome);
}

bool TfrmConfiguraMeuMenu::Configurar(db::Connection& connection, const std::string& usuario, MenuNode& menu,
                                      const std::string& sistema, QWidget* parent,
                                      const std::function<void(TfrmConfiguraMeuMenu&)>& onShown) {
    // The window lives on the stack, so it is gone when Configurar returns.
    TfrmConfiguraMeuMenu window(connection, usuario, menu, sistema, parent);
    try {
        window.MontarLista();
        // If reading the list or the sort setting throws, the error is shown and false is returned
        // without the window ever appearing.
        window.ckOrdenarMenus_->setChecked(window.meuMenu_.LerOrdenaMenu());
    } catch (const std::exception& e) {
        TMessageUtil::ShowError(e.what());
        return false;
    }
    window.onShown_ = onShown;
    util::CentreOnOwner(window, parent);
    window.exec();
    // The save runs however the window was closed; what it keeps is PersonalMenu's decision.
    return window.GravarMeuMenu();
}

namespace {

// The object name by which AplicarMeuMenu finds, among the bar's direct children, the menu it
// added before.
constexpr const char* kMeuMenuObject = "MeuMenu";

}  // namespace

void AplicarMeuMenu(QMenuBar* bar, MenuNode& menu, db::Connection& connection) {
    // The menu shown before goes once its own click has finished.
    if (auto* old = bar->findChild<QMenu*>(QString::fromLatin1(kMeuMenuObject), Qt::FindDirectChildrenOnly)) {
        bar->removeAction(old->menuAction());
        // The name is cleared so that a later call made before the deferred deletion cannot find
        // this menu again.
        old->setObjectName(QString());
        old->deleteLater();
    }
    // Without a first child captioned PersonalMenu::kCaption, the bar is left with no personal
    // menu at all.
    if (menu.children.empty() || menu.children.front().caption != PersonalMenu::kCaption) return;
    const MenuNode& meu = menu.children.front();
    auto* shown = new QMenu(QString::fromStdString(meu.caption), bar);
    shown->setObjectName(QString::fromLatin1(kMeuMenuObject));
    shown->menuAction()->setToolTip(QString::fromStdString(meu.hint));
    const QList<QAction*> actions = bar->actions();
    // Inserted before the bar's current first action, so it becomes the first menu; on an empty
    // bar the null position appends it.
    bar->insertMenu(actions.isEmpty() ? nullptr : actions.front(), shown);
    // The guard turns null once the bar is destroyed, and each entry's handler checks it first.
    // `menu` and `connection` are captured by reference, so both must outlive the bar's actions.
    QPointer<QMenuBar> guard(bar);
    for (const MenuNode& item : meu.children) {
        // A caption of "-" gives a separator with no action.
        if (item.caption == "-") {
            shown->addSeparator();
            continue;
        }
        QAction* action = shown->addAction(QString::fromStdString(item.caption));
        action->setToolTip(QString::fromStdString(item.hint));
        action->setStatusTip(QString::fromStdString(item.hint));
        action->setEnabled(item.enabled);
        const std::string command = item.action;
        QObject::connect(action, &QAction::triggered, bar, [guard, command, &menu, &connection] {
            if (!guard) return;
            // After a save that returns true, the bar is rebuilt, which removes the very menu
            // whose entry is running now; that is why the old menu is deleted later.
            if (command == PersonalMenu::kConfigAction) {
                if (TfrmConfiguraMeuMenu::Configurar(connection, gUsuario, menu, gSistema, guard->window()))
                    AplicarMeuMenu(guard, menu, connection);
                return;
            }
            // The bar's own item of that command.
            if (auto* target = guard->findChild<QAction*>(QString::fromStdString(command)))
                if (target->isEnabled()) target->trigger();
        });
    }
}
