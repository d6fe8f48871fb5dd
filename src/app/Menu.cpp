#include "app/Menu.h"

#include "app/ConfCaminhoIni.h"
#include "data/AnalyticsHook.h"
#include "data/Globals.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "integration/Configuracao.h"
#include "integration/ConsExports.h"
#include "login-ui/ConfiguraMeuMenu.h"
#include "login/MenuRights.h"
#include "login-ui/SenhaIni.h"

#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString kDesignCaption = QStringLiteral("Integração Web Offline - ");

bool& LoginFlag() {
    static bool enabled = true;
    return enabled;
}

// The tool bar's buttons and the menu items with the same command.
const std::map<std::string, const char*>& SpeedButtonsOfItems() {
    static const std::map<std::string, const char*> buttons = {
        {"Config", "SpeedButton1"}, {"Cons", "SpeedButton2"}, {"Sair1", "SpeedButton3"}};
    return buttons;
}

}  // namespace

TMenuPrin::TMenuPrin(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MenuPrin"));
    setWindowTitle(kDesignCaption);
    resize(696, 422);
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);

    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    // A child larger than the area stays reachable.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    BuildMenu();
    BuildToolBar();
    BuildStatusPanel();
}

TMenuPrin::~TMenuPrin() {
    // The children may still use the connection while they go.
    delete mdiArea_;
    mdiArea_ = nullptr;
    if (MainConnectionIfSet() == &cnQuorvel_) SetMainConnection(nullptr);
}

void TMenuPrin::BuildMenu() {
    // The menu's one definition, shared with the rights walk of the login.
    const std::map<std::string, void (TMenuPrin::*)()> handlers = {
        {"Config", &TMenuPrin::ConfigClick}, {"Cons", &TMenuPrin::ConsClick}, {"Sair1", &TMenuPrin::Sair1Click}};
    QMenuBar* bar = menuBar();
    menuTree_ = ProgramMainMenu();
    const MenuNode& menu = menuTree_;
    bar->setObjectName(QString::fromStdString(menu.name));
    for (const MenuNode& item : menu.children) {
        QAction* action = bar->addAction(QString::fromStdString(item.caption));
        action->setObjectName(QString::fromStdString(item.name));
        action->setToolTip(QString::fromStdString(item.hint));
        action->setStatusTip(QString::fromStdString(item.hint));
        if (const auto h = handlers.find(item.name); h != handlers.end())
            connect(action, &QAction::triggered, this, [this, handler = h->second] { (this->*handler)(); });
    }
}

void TMenuPrin::SetLoginEnabled(bool enabled) { LoginFlag() = enabled; }
bool TMenuPrin::LoginEnabled() { return LoginFlag(); }

void TMenuPrin::ApplyMenuRights(const MenuNode& menu) {
    for (const MenuNode& item : menu.children) {
        if (item.name.empty()) continue;  // the personal menu's entries: AplicarMeuMenu shows them
        if (auto* action = menuBar()->findChild<QAction*>(QString::fromStdString(item.name)))
            action->setEnabled(item.enabled);
        // A tool bar button must not open what the menu denies.
        if (const auto b = SpeedButtonsOfItems().find(item.name); b != SpeedButtonsOfItems().end())
            if (auto* button = findChild<QToolButton*>(QString::fromLatin1(b->second))) button->setEnabled(item.enabled);
        ApplyMenuRights(item);
    }
}

QToolButton* TMenuPrin::AddSpeedButton(const char* name, const QString& caption, int icon,
                                       void (TMenuPrin::*handler)()) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(70, 55);
    // Smaller than the window's font so "Configuração" fits the 70-pixel button.
    QFont font = button->font();
    font.setPointSize(7);
    button->setFont(font);
    connect(button, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    return button;
}

void TMenuPrin::BuildToolBar() {
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setFixedHeight(60);
    toolBar->addWidget(AddSpeedButton("SpeedButton1", QStringLiteral("Configuração"),
                                      QStyle::SP_FileDialogDetailedView, &TMenuPrin::ConfigClick));
    toolBar->addWidget(AddSpeedButton("SpeedButton2", QStringLiteral("Consulta"),
                                      QStyle::SP_FileDialogContentsView, &TMenuPrin::ConsClick));
    toolBar->addWidget(AddSpeedButton("SpeedButton3", QStringLiteral("Sair"),
                                      QStyle::SP_DialogCloseButton, &TMenuPrin::Sair1Click));
    addToolBar(Qt::TopToolBarArea, toolBar);
}

void TMenuPrin::BuildStatusPanel() {
    // Panel1 is the bottom strip; StatusBar1 inside it holds the five panels.
    auto* panel1 = new QStatusBar(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setSizeGripEnabled(false);
    panel1->setFixedHeight(31);

    auto* statusBar1 = new QWidget(panel1);
    statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QHBoxLayout(statusBar1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    constexpr int kWidths[kStatusPanelCount] = {300, 85, 78, 38, 35};
    for (int i = 0; i < kStatusPanelCount; ++i) {
        auto* label = new QLabel(statusBar1);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 0) {
            // Company and branch: at least its width, and whatever room the bar has left, so
            // a longer branch name still shows whole.
            label->setMinimumWidth(kWidths[i]);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            layout->addWidget(label, 1);
        } else if (i + 1 < kStatusPanelCount) {
            label->setFixedWidth(kWidths[i]);
            layout->addWidget(label);
        } else {
            label->setMinimumWidth(kWidths[i]);
            layout->addWidget(label);
        }
        statusPanels_[i] = label;
    }
    statusPanels_[4]->setText(QStringLiteral("ZEL Informática"));
    statusPanels_[4]->setMinimumWidth(std::max(kWidths[4], statusPanels_[4]->sizeHint().width() + 8));
    panel1->addPermanentWidget(statusBar1, 1);

    btSenhaIni_ = new QPushButton(panel1);
    btSenhaIni_->setObjectName(QStringLiteral("btSenhaIni"));
    btSenhaIni_->setVisible(false);

    setStatusBar(panel1);
}

bool TMenuPrin::FormCreate() {
    setWindowTitle(kDesignCaption + QString::fromStdString(gVersao));

    bool userQuit = false;
    if (!ConnectLocalDatabase(cnQuorvel_, [this] { return ShowDatabasePathWindow(); },
                              &userQuit))
        return false;
    // The toolkit and the general routines reach the database through the main connection.
    SetMainConnection(&cnQuorvel_);

    // Date format: the program formats dates with kShortDateFormat everywhere.
    // Access table of forms and levels: built here on cnQuorvel_ once it exists.
    FormNivelTable::Build();

    OpenFiliais();
    return true;
}

bool TMenuPrin::ShowDatabasePathWindow() {
    auto window = std::make_unique<TFConfCaminhoIni>(this);
    window->exec();
    return !window->TerminateRequested();
}

void TMenuPrin::OpenFiliais() {
    db::Query filiais(cnQuorvel_);
    filiais.SetSql("Select * From Filiais");
    filiais.Open();
    filiais_.clear();
    for (; !filiais.Eof(); filiais.Next())
        filiais_.push_back({filiais.FieldByName("CODEMPRESA").AsString(),
                            filiais.FieldByName("NOMEEMPRESA").AsString()});
    filialAtual_ = 0;
}

void TMenuPrin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
    if (!loginShown_ && LoginEnabled()) {
        // Nothing is usable before the login; and without a window manager no activation
        // may ever come, so the login also starts from here.
        SetCommandsEnabled(false);
        QTimer::singleShot(0, this, [this] {
            if (!loginShown_) FormActivate();
        });
    }
}

void TMenuPrin::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMenuPrin::FormShow() { StartAnalyticsReport(windowTitle().toStdString()); }

void TMenuPrin::FormActivate() {
    gSistema = "INT";
    if (!loginShown_) {
        loginShown_ = true;
        if (LoginEnabled()) {
            // Nothing of the window is usable before the login ends; the login itself runs
            // from the event loop, never as a modal loop inside this activation.
            SetCommandsEnabled(false);
            QTimer::singleShot(0, this, [this] { RunLogin(); });
            return;
        }
    }
    RefreshSession();
}

void TMenuPrin::RunLogin() {
    telaSenha_ = std::make_unique<TTelaSenha>(
        cnQuorvel_, TTelaSenha::MainWindow{this, &menuTree_, [this] { RefreshSession(); },
                                                        [this] { ordemMenu_.POrdenaMenu(menuBar(), UsuarioOrdenaMenu(cnQuorvel_, gUsuario)); }}, this);
    // Every login the window accepts, the first and each one ending an idle lock, gives the
    // menu bar the rights and the personal menu the login has just set on the tree.
    connect(telaSenha_.get(), &QDialog::accepted, this, [this] {
        ApplyMenuRights(menuTree_);
        AplicarMeuMenu(menuBar(), menuTree_, cnQuorvel_);
        SetCommandsEnabled(true);
        RefreshSession();
    });
    // The login ends the program itself when the user gives up.
    telaSenha_->exec();
}

void TMenuPrin::SetCommandsEnabled(bool enabled) {
    menuBar()->setEnabled(enabled);
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) bar->setEnabled(enabled);
}

void TMenuPrin::RefreshSession() {
    // Nobody has logged in yet: the session panels stay as they are.
    if (gUsuario.empty()) return;
    for (std::size_t i = 0; i < filiais_.size(); ++i) {
        if (filiais_[i].codEmpresa == gCodFilial) {
            filialAtual_ = i;
            break;
        }
    }
    const std::string nome = filialAtual_ < filiais_.size() ? filiais_[filialAtual_].nomeEmpresa
                                                            : std::string();
    statusPanels_[0]->setText(QString::fromStdString(gEmpresa + "/" + nome));
    // A text wider than the panel can hold is read whole in its tip.
    statusPanels_[0]->setToolTip(statusPanels_[0]->text());
    statusPanels_[1]->setText(QString::fromStdString(gUsuario));
    statusPanels_[2]->setText(QString::fromStdString(gDataMovimento));
}

QWidget* TMenuPrin::NewConfiguracaoWindow() {
    // Null when the window's structure upgrade failed (the message has been shown).
    return TfConfiguracao::Create(cnQuorvel_);
}

QWidget* TMenuPrin::NewConsultaWindow() { return new TFConsExports(cnQuorvel_); }

QMdiSubWindow* TMenuPrin::ShowChild(QWidget* child) {
    // The sub-window frees itself and the child when closed.
    QMdiSubWindow* sub = mdiArea_->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->adjustSize();
    GrowToFit(sub->size());
    // The child places itself in the area, now as large as the screen allows.
    child->show();
    return sub;
}

void TMenuPrin::GrowToFit(const QSize& child) {
    if (isMaximized() || isFullScreen()) return;
    const QSize area = mdiArea_->viewport()->size();
    const int wider = std::max(0, child.width() - area.width());
    const int taller = std::max(0, child.height() - area.height());
    if (wider == 0 && taller == 0) return;
    QSize wanted = size() + QSize(wider, taller);
    const QScreen* screen = this->screen();
    if (!screen) {
        resize(wanted);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize decoration = frameGeometry().size() - size();
    resize(wanted.boundedTo(room.size() - decoration));
    // Grown past the screen's edge: back inside it.
    const QRect frame = frameGeometry();
    const int x = std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top()) move(x, y);
}

void TMenuPrin::ConfigClick() {
    if (configuracaoOpening_) return;
    configuracaoOpening_ = true;
    struct Done {
        bool& opening;
        ~Done() { opening = false; }
    } done{configuracaoOpening_};
    if (QWidget* window = NewConfiguracaoWindow()) ShowChild(window);
}

void TMenuPrin::ConsClick() { ShowChild(NewConsultaWindow()); }

void TMenuPrin::Sair1Click() { close(); }
