/*
 * Builds and runs the integration configuration window: five tabs for the general settings, the
 * feature and table selection, the web connection and the mail alerts, plus a bottom panel of
 * buttons. Create shows a progress window, constructs the widgets and calls FormCreate. FormCreate
 * upgrades the database structure and then loads the settings, the table list with capture-health
 * markers, the branches and the features; if it fails, the window is deleted and null is returned.
 * Edits reach ConfiguracaoRules through CurrentSettings for validation and saving. The vectors
 * tables_, features_ and filiais_ are indexed by list row, and fillingLists_ tells the window's
 * own check changes apart from the user's.
 */
#include "integration/Configuracao.h"

#include "data/AnalyticsHook.h"
#include "data/Globals.h"
#include "data/StopRequest.h"
#include "data/funcoes.h"
#include "data/uMessageUtil.h"
#include "db/Transaction.h"
#include "integration/CaptureHealth.h"
#include "integration/OtherAttachments.h"
#include "integration/StructureUpgrade.h"
#include "integration/classEnvioEmailOffline.h"
#include "login-ui/UProgressoControleAcesso.h"
#include "util/CheckListBox.h"
#include "util/CompactTabStyle.h"
#include "util/DigitsOnly.h"
#include "util/EnterWatcher.h"
#include "util/FieldExit.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"
#include "util/LookupCombo.h"
#include "util/MaskEdit.h"
#include "util/PasswordEcho.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Both conversions go through UTF-8, as QString::fromStdString and toStdString do.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The item at a list row, or null outside the vector.
template <class T>
T* At(std::vector<T>& items, int row) {
    // Returns a pointer into the vector, so it must not be kept past a change in the vector's
    // size. The -1 row that Qt gives for "no item" yields null, like any row past the end.
    return row >= 0 && static_cast<std::size_t>(row) < items.size() ? &items[static_cast<std::size_t>(row)] : nullptr;
}

using util::CheckListBox;
using util::CompactTabStyle;
using util::EnterWatcher;
using util::LookupCombo;

// This is an unchecked cast. It is valid only for lists created as CheckListBox, which ListFunc,
// ListaFuncTabela and ListTables all are.
CheckListBox* Checks(QListWidget* list) { return static_cast<CheckListBox*>(list); }

QLabel* NewLabel(const QString& text, QWidget* buddy = nullptr, const char* name = nullptr) {
    auto* label = new QLabel(text);
    if (name) label->setObjectName(QString::fromLatin1(name));
    // The buddy gets the focus when the label's shortcut is used.
    if (buddy) label->setBuddy(buddy);
    return label;
}

template <class W>
W* Named(W* widget, const char* name) {
    // The object name is what ShowRefusal later passes to findChild to focus a refused control, so
    // each named control needs a unique name.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* NewEdit(const char* name, int maxLength = 0) {
    auto* edit = Named(new QLineEdit, name);
    // A maxLength of zero or less keeps Qt's default limit.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

const QString kAlertaEmail = QStringLiteral(
    "Os emails configurados abaixo serão notificados apenas quando erros ocorrerem durante a "
    "integração dos dados.\nOs e-mails são enviados a cada 24 horas, caso novos erros ocorram.");

const QString kAvisoMaquinaEcf = QStringLiteral(
    "Atenção!\r\nAo selecionar o código da máquina do ECF, favor verificar se já não existe um código igual "
    "cadastrado em outro computador. Caso existam computadores configurados com o mesmo número de máquina, "
    "em uma mesma filial, esta duplicidade causará inconsistências no sistema.");

QString SupportDomainNote() {
    const std::string mailbox = StructureUpgrade::kSupportMailbox;
    return QStringLiteral("Somente são suportados e-mails do domínio %1")
        .arg(Q(mailbox.substr(mailbox.find('@'))));
}

}  // namespace

// The progress object is scoped to this call, so it covers both the construction and the upgrade
// in FormCreate. When FormCreate fails, the half-built window is deleted and the caller gets null.
TfConfiguracao* TfConfiguracao::Create(db::Connection& connection, QWidget* parent) {
    // On screen from the click until the window can be used: the upgrade and the lists take a
    // while on a database that was never configured.
    const TFrmProgressoControleAcesso::Shown progress(QStringLiteral("Atualizando Base de Dados"),
                                                      60);  // the upgrade's own gauge
    auto* window = new TfConfiguracao(connection, parent);
    if (window->FormCreate()) return window;
    delete window;
    return nullptr;
}

// Every widget is built before SetTabOrder and ConnectHandlers, which use the member pointers that
// the tab builders set. The order of the tabs array gives the indices that SelectTab,
// PageControlChange and Refusal::tab rely on; for example, index 1 is Funcionalidades.
TfConfiguracao::TfConfiguracao(db::Connection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection), comandoSql_(connection) {
    setObjectName(QStringLiteral("fConfiguracao"));
    setWindowTitle(QStringLiteral("Configuração "));
    // Closing frees the window, so nothing may keep a pointer to it after CloseWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program's 8-point font, also when the window stands alone: the five tabs and the
    // long labels are laid out for it.
    QFont font = this->font();
    font.setPointSize(8);
    setFont(font);
    resize(kWidth, kHeight);

    PageControl = Named(new QTabWidget, "PageControl");
    auto* tabStyle = new CompactTabStyle;
    // QWidget::setStyle does not take ownership, so the style is parented to the tab widget and is
    // freed along with it.
    tabStyle->setParent(PageControl);
    PageControl->tabBar()->setStyle(tabStyle);
    const struct {
        const char* name;
        QString caption;
        void (TfConfiguracao::*build)(QWidget*);
    } tabs[] = {
        {"TabSheet1", QStringLiteral("Configuração"), &TfConfiguracao::BuildConfiguracaoTab},
        {"TabSheet2", QStringLiteral("Funcionalidades"), &TfConfiguracao::BuildFuncionalidadesTab},
        {"TabSheet4", QStringLiteral("Tabelas para sincronização"), &TfConfiguracao::BuildTabelasTab},
        {"TabSheet3", QStringLiteral("Conexão web"), &TfConfiguracao::BuildConexaoWebTab},
        {"tsEnvioEmail", QStringLiteral("Envio de Email"), &TfConfiguracao::BuildEnvioEmailTab},
    };
    for (const auto& tab : tabs) {
        auto* page = Named(new QWidget, tab.name);
        (this->*tab.build)(page);
        PageControl->addTab(page, tab.caption);
    }

    auto* panel = Named(new QWidget, "pnlBotoes");
    BuildBottomPanel(panel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl, 1);
    layout->addWidget(panel);

    SetTabOrder();
    ConnectHandlers();
    // The key preview's callback closes the window the same way Cancel does.
    util::KeyPreview::Install(this, [this] { CloseWindow(); });
}

TfConfiguracao::~TfConfiguracao() = default;

void TfConfiguracao::BuildConfiguracaoTab(QWidget* page) {
    MskIntervalo = Named(new util::MaskedEdit(QString::fromLatin1(util::MaskedEdit::kTimeMask)), "MskIntervalo");
    MskIntervalo->setFixedWidth(56);
    CodFilial = NewEdit("CodFilial", 2);
    CodFilial->setFixedWidth(36);
    // The lookup passes the key that closed its popup to MostraFilialCloseUp.
    MostraFilial = Named(new LookupCombo([this](int key) { MostraFilialCloseUp(key); }), "MostraFilial");
    MostraFilial->setMinimumWidth(220);
    edtItens = NewEdit("edtItens");
    util::AcceptDigitsOnly(edtItens, 3);
    edtItens->setFixedWidth(56);
    edtDias = NewEdit("edtDias");
    util::AcceptDigitsOnly(edtDias, 3);
    edtDias->setFixedWidth(56);
    Log = Named(new QCheckBox(QStringLiteral("Gerar arquivo de log?")), "Log");
    cbbNumeroMaquina = Named(new QComboBox, "cbbNumeroMaquina");
    cbbNumeroMaquina->setEditable(true);
    // The box is editable but never inserts items: typed text shows without becoming an item. This
    // lets a stored code outside the 001 to 999 list reach CurrentSettings as typed.
    cbbNumeroMaquina->setInsertPolicy(QComboBox::NoInsert);
    cbbNumeroMaquina->setFixedWidth(80);
    lbMaquinaECF = NewLabel(QStringLiteral("Código da máquina do ECF"), cbbNumeroMaquina, "lbMaquinaECF");
    ckIntegEstFilialLocal = Named(
        new QCheckBox(QStringLiteral("Integrar movimento de estoque apenas da filial local")), "ckIntegEstFilialLocal");

    // Puts the widgets side by side with a trailing stretch, so they keep their fixed widths and
    // stay at the left of the value column.
    auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* box = new QHBoxLayout;
        box->setSpacing(6);
        for (QWidget* w : widgets) box->addWidget(w);
        box->addStretch(1);
        return box;
    };
    auto wrapped = [](QLabel* label) {
        label->setWordWrap(true);
        return label;
    };

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(10, 12, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // The label column gets three parts of any spare width and the field column gets two.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->addWidget(wrapped(NewLabel(QStringLiteral("Intervalo de tempo para a sincronização"), MskIntervalo,
                                     "lblIntervalo")), 0, 0);
    grid->addLayout(row({MskIntervalo, NewLabel(QStringLiteral("Hrs."), nullptr, "lblHrs")}), 0, 1);
    grid->addWidget(wrapped(NewLabel(QStringLiteral("Código da filial da base de dados local "), CodFilial,
                                     "lblFilial")), 1, 0);
    grid->addLayout(row({CodFilial, MostraFilial}), 1, 1);
    grid->addWidget(wrapped(NewLabel(
                        QStringLiteral("Número de itens a serem sincronizados por vez com a base centralizadora"),
                        edtItens, "lblItens")), 2, 0);
    grid->addLayout(row({edtItens}), 2, 1);
    grid->addWidget(wrapped(NewLabel(QStringLiteral("Número de dias de permanência na base de dados local das "
                                                    "informações sincronizadas"),
                                     edtDias, "lblDias")), 3, 0);
    grid->addLayout(row({edtDias}), 3, 1);
    grid->addWidget(Log, 4, 0, 1, 2);
    grid->addWidget(lbMaquinaECF, 5, 0);
    grid->addLayout(row({cbbNumeroMaquina}), 5, 1);
    grid->addWidget(ckIntegEstFilialLocal, 6, 0, 1, 2);
    // The stretch on the empty row 7 takes the spare height, which keeps the rows packed at the
    // top.
    grid->setRowStretch(7, 1);
}

void TfConfiguracao::BuildFuncionalidadesTab(QWidget* page) {
    ListFunc = new CheckListBox("ListFunc", 2, 20, page);
    // This height is set again by FormCreate and PageControlChange, and btnVisualizarTabelasClick
    // shortens it.
    ListFunc->setFixedHeight(kFeatureListHeight);
    lblFuncionalidade = NewLabel(QString(), nullptr, "lblFuncionalidade");
    // The label and the table view below stay hidden until Visualizar Tabelas shows one feature's
    // tables.
    lblFuncionalidade->hide();
    ListaFuncTabela = new CheckListBox("ListaFuncTabela", 3, 20, page);
    // With click focus only, Tab never lands on this list, and SetTabOrder leaves it out as well.
    ListaFuncTabela->setFocusPolicy(Qt::ClickFocus);
    ListaFuncTabela->hide();

    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(6);
    box->addWidget(ListFunc);
    box->addWidget(lblFuncionalidade);
    box->addWidget(ListaFuncTabela, 1);
    box->addStretch(0);
}

void TfConfiguracao::BuildTabelasTab(QWidget* page) {
    Label7 = NewLabel(QStringLiteral("ATENÇÃO: Tabelas sem chave primária ou que todos os campos são chave "
                                     "primária não serão exibidas!"),
                      nullptr, "Label7");
    Label7->setWordWrap(true);
    ListTables = new CheckListBox("ListTables", 3, 18, page);
    ListTables->setFocusPolicy(Qt::ClickFocus);
    // A right click emits customContextMenuRequested, which ConnectHandlers answers by popping up
    // PopupMenu.
    ListTables->setContextMenuPolicy(Qt::CustomContextMenu);

    // The menu is parented to the window, so it is freed with it.
    PopupMenu = Named(new QMenu(this), "PopupMenu");
    MarcarTodas1 = Named(PopupMenu->addAction(QStringLiteral("Marcar Todas")), "MarcarTodas1");
    DesmarcarTodas1 = Named(PopupMenu->addAction(QStringLiteral("Desmarcar Todas")), "DesmarcarTodas1");

    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(6, 6, 6, 6);
    box->setSpacing(6);
    box->addWidget(Label7);
    box->addWidget(ListTables, 1);
}

void TfConfiguracao::BuildConexaoWebTab(QWidget* page) {
    IPProxy = NewEdit("IPProxy", 20);
    UsuarioProxy = NewEdit("UsuarioProxy", 30);
    SenhaProxy = NewEdit("SenhaProxy", 30);
    WsdlServ = NewEdit("WsdlServ", 500);

    auto* proxy = Named(new QGroupBox(QStringLiteral("PROXY")), "gbProxy");
    auto* proxyGrid = new QGridLayout(proxy);
    proxyGrid->addWidget(NewLabel(QStringLiteral("I.P."), IPProxy, "lblIPProxy"), 0, 0);
    proxyGrid->addWidget(IPProxy, 1, 0);
    proxyGrid->addWidget(NewLabel(QStringLiteral("Usuário"), UsuarioProxy, "lblUsuarioProxy"), 0, 1);
    proxyGrid->addWidget(UsuarioProxy, 1, 1);
    proxyGrid->addWidget(NewLabel(QStringLiteral("Senha"), SenhaProxy, "lblSenhaProxy"), 0, 2);
    proxyGrid->addWidget(SenhaProxy, 1, 2);

    auto* server = Named(new QGroupBox(QStringLiteral("Conexão web servidor")), "gbServidor");
    auto* serverBox = new QVBoxLayout(server);
    serverBox->addWidget(NewLabel(QStringLiteral("WSDL"), WsdlServ, "lblWsdl"));
    serverBox->addWidget(WsdlServ);

    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(12);
    box->addWidget(proxy);
    box->addWidget(server);
    box->addStretch(1);
}

void TfConfiguracao::BuildEnvioEmailTab(QWidget* page) {
    lblAlertaEmail = NewLabel(kAlertaEmail, nullptr, "lblAlertaEmail");
    lblAlertaEmail->setWordWrap(true);
    edtDestinatario = NewEdit("edtDestinatario");
    edtRemetente = NewEdit("edtRemetente");
    chkCriptoSSL = Named(new QCheckBox(QStringLiteral("Criptografia SSL")), "chkCriptoSSL");
    edtSMTP = NewEdit("edtSMTP");
    edtPortaEmail = NewEdit("edtPortaEmail");
    util::AcceptDigitsOnly(edtPortaEmail, 5);
    chkAutenticado = Named(new QCheckBox(QStringLiteral("Autenticado")), "chkAutenticado");
    // Ticked at first. LoadSettings then ticks it exactly when a mail user is stored.
    chkAutenticado->setChecked(true);
    edtUsuarioEmail = NewEdit("edtUsuarioEmail");
    edtSenhaEmail = NewEdit("edtSenhaEmail");
    util::EchoAsterisks(edtSenhaEmail);
    btnTestarEmail = Named(new QPushButton(QStringLiteral("Testar Envio")), "btnTestarEmail");
    chkEnviarEmailSuporte =
        Named(new QCheckBox(QStringLiteral("Enviar email para o Suporte")), "chkEnviarEmailSuporte");
    edtEmailSuporte = NewEdit("edtEmailSuporte");
    // The support fields start disabled to match an unticked box. In LoadSettings, setChecked
    // emits toggled only on a real change, so an unticked stored value never calls
    // chkEnviarEmailSuporteClick.
    edtEmailSuporte->setEnabled(false);
    lblEmailSuporte = NewLabel(QStringLiteral("Email do Suporte"), edtEmailSuporte, "lblEmailSuporte");
    lblEmailSuporte->setEnabled(false);
    lblAvisoEmailSuporte = NewLabel(SupportDomainNote(), nullptr, "lblAvisoEmailSuporte");
    lblAvisoEmailSuporte->setWordWrap(true);
    lblAvisoEmailSuporte->setEnabled(false);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(lblAlertaEmail, 0, 0, 1, 5);
    grid->addWidget(NewLabel(QStringLiteral("Emails Cliente"), edtDestinatario, "lblDestinatario"), 1, 0);
    grid->addWidget(edtDestinatario, 1, 1, 1, 4);
    grid->addWidget(NewLabel(QStringLiteral("(Separe os emails com \"ponto e virgula\")"), nullptr,
                             "lblSepareEmails"),
                    2, 1, 1, 4);
    grid->addWidget(NewLabel(QStringLiteral("Email do remetente:"), edtRemetente, "lblRemetente"), 3, 0);
    grid->addWidget(edtRemetente, 3, 1, 1, 3);
    grid->addWidget(chkCriptoSSL, 3, 4);
    grid->addWidget(NewLabel(QStringLiteral("Servidor SMTP:"), edtSMTP, "lblSMTP"), 4, 0);
    grid->addWidget(edtSMTP, 4, 1);
    grid->addWidget(NewLabel(QStringLiteral("Porta"), edtPortaEmail, "lblPortaEmail"), 4, 2);
    grid->addWidget(edtPortaEmail, 4, 3);
    grid->addWidget(chkAutenticado, 4, 4);
    grid->addWidget(NewLabel(QStringLiteral("Usuário:"), edtUsuarioEmail, "lblUsuarioEmail"), 5, 0);
    grid->addWidget(edtUsuarioEmail, 5, 1);
    grid->addWidget(NewLabel(QStringLiteral("Senha:"), edtSenhaEmail, "lblSenhaEmail"), 5, 2);
    grid->addWidget(edtSenhaEmail, 5, 3, 1, 1);
    grid->addWidget(btnTestarEmail, 5, 4);
    grid->addWidget(chkEnviarEmailSuporte, 6, 0, 1, 5);
    grid->addWidget(lblEmailSuporte, 7, 0);
    grid->addWidget(edtEmailSuporte, 7, 1, 1, 4);
    grid->addWidget(lblAvisoEmailSuporte, 8, 1, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(9, 1);
    // The port and the password column take what they need, so that the host and the user
    // (an address, usually) get the rest of the row and stay readable.
    const int digit = edtPortaEmail->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // This leaves room for five digits plus a margin. For example, a 7-pixel digit gives 7 * 5 +
    // 16 = 51 pixels for each of the two fields.
    edtPortaEmail->setFixedWidth(digit * 5 + 16);
    edtSenhaEmail->setFixedWidth(digit * 5 + 16);
}

void TfConfiguracao::BuildBottomPanel(QWidget* panel) {
    lblIntegracaoTributaria = NewLabel(QStringLiteral("Não é recomendado fazer a sincronização das tabela do perfil "
                                                      "de imposto quando se usa a Integração Tributária"),
                                       nullptr, "lblIntegracaoTributaria");
    lblIntegracaoTributaria->setWordWrap(true);
    btnVisualizarTabelas = Named(new QPushButton(QStringLiteral("Visualizar Tabelas")), "btnVisualizarTabelas");
    btnVisualizarTabelas->setEnabled(false);
    BtOk = Named(new QPushButton(QStringLiteral("&Ok")), "BtOk");
    BtOk->setToolTip(QStringLiteral("Ok"));
    BtCancelar = Named(new QPushButton(QStringLiteral("&Cancelar")), "BtCancelar");
    BtCancelar->setToolTip(QStringLiteral("Cancelar"));
    for (QPushButton* b : {btnTestarEmail, btnVisualizarTabelas, BtOk, BtCancelar}) {
        // Enter belongs to the key preview, which clicks the focused button itself.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The fixed size policy keeps the three bottom buttons at their size and at least 100 pixels
    // wide, while the warning label takes the rest of the row.
    for (QPushButton* b : {btnVisualizarTabelas, BtOk, BtCancelar}) {
        b->setMinimumWidth(100);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    auto* box = new QHBoxLayout(panel);
    box->setContentsMargins(8, 6, 8, 6);
    box->setSpacing(8);
    // FormCreate shows this warning only when gIntegracaoTributaria is set.
    box->addWidget(lblIntegracaoTributaria, 1);
    box->addStretch(0);  // keeps the buttons right-aligned while the warning is hidden
    box->addWidget(btnVisualizarTabelas);
    box->addWidget(BtOk);
    box->addWidget(BtCancelar);
}

void TfConfiguracao::SetTabOrder() {
    // Widgets on every tab are chained in one sequence. The two lists with click focus only,
    // ListaFuncTabela and ListTables, are left out.
    const QWidget* order[] = {PageControl->tabBar(), MskIntervalo, CodFilial, MostraFilial, edtItens, edtDias, Log,
                              cbbNumeroMaquina, ckIntegEstFilialLocal, ListFunc, IPProxy, UsuarioProxy, SenhaProxy,
                              WsdlServ, edtDestinatario, edtRemetente, chkCriptoSSL, edtSMTP, edtPortaEmail,
                              chkAutenticado, edtUsuarioEmail, edtSenhaEmail, btnTestarEmail,
                              chkEnviarEmailSuporte, edtEmailSuporte, btnVisualizarTabelas, BtOk, BtCancelar};
    // Starting at 1 links each pair (i - 1, i) once, so the 28 widgets give 27 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));
}

void TfConfiguracao::ConnectHandlers() {
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(btnTestarEmail, &QPushButton::clicked, this, [this] { btnTestarEmailClick(); });
    connect(btnVisualizarTabelas, &QPushButton::clicked, this, [this] { btnVisualizarTabelasClick(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageControlChange(index); });

    // Every text change, typed or set by code, resets lookupKey_ and reselects the matching branch
    // in the lookup.
    connect(CodFilial, &QLineEdit::textChanged, this, [this] { CodFilialChange(); });
    util::OnExit(CodFilial, [this](bool enter) { CodFilialExit(enter); });
    // MostraFilialEnter opens the popup only when the last key on the lookup was Enter and no
    // branch code is typed.
    new EnterWatcher(MostraFilial, [this] { MostraFilialEnter(); });
    util::OnExit(MostraFilial, [this](bool) { MostraFilialExit(); });
    // A code without a branch keeps its text as the key while nothing is selected.
    connect(MostraFilial, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::string* code = At(filiais_, index)) lookupKey_ = *code;
    });
    // The user's choice (mouse, keys, wheel) shows its code at once, whether or not the
    // lookup is left afterwards.
    connect(MostraFilial, &QComboBox::activated, this, [this](int index) {
        // The field is written only when the code differs, which skips a needless setText and the
        // CodFilialChange it would trigger.
        if (const std::string* code = At(filiais_, index); code && Q(*code) != CodFilial->text())
            CodFilial->setText(Q(*code));
    });
    new EnterWatcher(cbbNumeroMaquina, [this] { cbbNumeroMaquinaEnter(); });

    connect(chkEnviarEmailSuporte, &QCheckBox::toggled, this, [this] { chkEnviarEmailSuporteClick(); });
    connect(chkAutenticado, &QCheckBox::toggled, this, [this] { chkAutenticadoClick(); });

    // Each check sees the whole form through CurrentSettings, so a rule can compare fields, for
    // example the user against the authentication box.
    ValidateOnExit(edtDestinatario, &ConfiguracaoRules::ValidateClientAddresses);
    ValidateOnExit(edtRemetente, &ConfiguracaoRules::ValidateSender);
    ValidateOnExit(edtSMTP, &ConfiguracaoRules::ValidateSmtpHost);
    ValidateOnExit(edtUsuarioEmail, &ConfiguracaoRules::ValidateMailUser);
    ValidateOnExit(edtSenhaEmail, &ConfiguracaoRules::ValidateMailPassword);
    ValidateOnExit(edtPortaEmail, &ConfiguracaoRules::ValidateMailPort);
    ValidateOnExit(edtEmailSuporte, &ConfiguracaoRules::ValidateSupportAddress);

    // itemChanged also follows the window's own changes; those are made with fillingLists_ set.
    connect(ListFunc, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!fillingLists_) ListFuncClickCheck(item);
    });
    connect(ListaFuncTabela, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!fillingLists_) ListaFuncTabelaClickCheck(item);
    });
    connect(ListTables, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!fillingLists_) ListTablesClickCheck(item);
    });
    connect(ListTables, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(ListTables->viewport()->mapToGlobal(at)); });
    connect(MarcarTodas1, &QAction::triggered, this, [this] { MarcarTodas1Click(); });
    connect(DesmarcarTodas1, &QAction::triggered, this, [this] { DesmarcarTodas1Click(); });
}

// ---------------------------------------------------------------------------------------------
// Creation

bool TfConfiguracao::FormCreate() {
    // Fills the numbers 1 to 999 through PadZeros with width 3; LoadSettings later finds the
    // stored code among these with findText. Index -1 leaves no machine chosen until then.
    for (int i = 1; i <= 999; ++i) cbbNumeroMaquina->addItem(Q(PadZeros(std::to_string(i), 3)));
    cbbNumeroMaquina->setCurrentIndex(-1);

    try {
        Outcome shown = ShownOutcome();
        // The progress stays up after the list: the window's own lists follow.
        const auto step = TFrmProgressoControleAcesso::StepProgress();
        // The progress lets events through: a stop signal ends the upgrade at its next step, and
        // the window is not made.
        StructureUpgrade(toolkit_, connection_, comandoSql_, shown,
                         [&step](int maximum, bool) {
                             step(maximum, false);
                             if (StopRequested())
                                 throw std::runtime_error(
                                     "A atualização da estrutura foi interrompida: o programa está sendo encerrado.");
                         })
            .UpdateStructures();
    } catch (const std::exception& e) {
        // The shared progress is ended before the error box so it does not stay on screen behind
        // it.
        TFrmProgressoControleAcesso::Instance().End();
        TMessageUtil::ShowError(e.what());
        return false;
    }

    // Order matters. LoadSettings fills CodFilial and loaded_ before LoadFiliais, whose final
    // CodFilialChange selects that branch in the now-filled lookup. The ECF row's visibility also
    // reads loaded_.
    LoadSettings();
    // The log option is forced on and cannot be changed, whatever value was stored.
    Log->setChecked(true);
    Log->setEnabled(false);
    LoadTableList();
    LoadFiliais();
    lbMaquinaECF->setVisible(loaded_.webServiceMode);
    cbbNumeroMaquina->setVisible(loaded_.webServiceMode);
    lblIntegracaoTributaria->setVisible(gIntegracaoTributaria);
    // Going through SelectTab runs PageControlChange with selectingTab_ set, even when tab 0 is
    // already current. So opening the window never proposes the default WSDL.
    SelectTab(ConfiguracaoRules::kTabConfiguracao);
    // No list load marks a change, because fillingLists_ hides those signals. The OK handler
    // therefore starts with no table selection to apply.
    tablesChanged_ = false;
    LoadFeatures();
    ListFunc->setFixedHeight(kFeatureListHeight);
    return true;
}

void TfConfiguracao::LoadSettings() {
    // loaded_ keeps every stored value, including those with no control on screen; CurrentSettings
    // starts from it.
    loaded_ = ConfiguracaoSettings::Load(connection_);
    const ConfiguracaoSettings& s = loaded_;
    MskIntervalo->setText(Q(s.intervalo));
    CodFilial->setText(Q(s.codFilial));
    edtItens->setText(Q(s.itens));
    edtDias->setText(Q(s.dias));
    edtDestinatario->setText(Q(s.destinatarios));
    edtEmailSuporte->setText(Q(s.emailSuporte));
    chkEnviarEmailSuporte->setChecked(s.enviarSuporte);
    edtRemetente->setText(Q(s.remetente));
    edtUsuarioEmail->setText(Q(s.usuarioEmail));
    edtSMTP->setText(Q(s.smtp));
    edtPortaEmail->setText(Q(s.porta));
    edtSenhaEmail->setText(Q(s.senhaEmail));
    chkCriptoSSL->setChecked(s.ssl);
    // Ticked exactly when a user is stored, also when PARAWEB has no row yet.
    chkAutenticado->setChecked(!s.usuarioEmail.empty());
    // Called directly because setChecked emits toggled only on a change. With no user stored, it
    // also clears the password that was just filled in and disables both fields.
    chkAutenticadoClick();

    // The alert gains a line with the time of the last send only when one is recorded.
    if (!s.ultimoEnvio.empty()) {
        lblAlertaEmail->setText(kAlertaEmail + QStringLiteral("\nO último e-mail foi enviado em: ") + Q(s.ultimoEnvio));
        lblAlertaEmail->show();
    }
    if (s.webServiceMode && !s.maquinaEcf.empty()) {
        const int index = cbbNumeroMaquina->findText(Q(s.maquinaEcf));
        // A stored code that is not among the 999 items gives index -1. The edit text is then
        // emptied, so the box shows nothing rather than a leftover.
        cbbNumeroMaquina->setCurrentIndex(index);
        if (index < 0) cbbNumeroMaquina->setEditText(QString());
    }

    WsdlServ->setText(Q(s.wsdl));
    IPProxy->setText(Q(s.ipProxy));
    UsuarioProxy->setText(Q(s.usuarioProxy));
    SenhaProxy->setText(Q(s.senhaProxy));
    ckIntegEstFilialLocal->setChecked(s.integEstoqueFilialLocal);
}

void TfConfiguracao::LoadFiliais() {
    db::Query filiais(connection_);
    filiais.SetSql("Select CodEmpresa, NomeEmpresa From Filiais");
    MostraFilial->clear();
    // filiais_ holds the codes in the same order as the lookup's items, so a lookup index is also
    // a filiais_ index. Clearing both together keeps that pairing.
    filiais_.clear();
    for (filiais.Open(); !filiais.Eof(); filiais.Next()) {
        filiais_.push_back(filiais.FieldByName("CodEmpresa").AsString());
        MostraFilial->addItem(Q(filiais.FieldByName("NomeEmpresa").AsString()));
    }
    // Reselects the branch for the code already in CodFilial, now that the lookup is filled.
    CodFilialChange();
}

void TfConfiguracao::LoadTableList() {
    tables_ = TableSelection::LoadTables(connection_);
    // The flag stays set for the whole fill, so the itemChanged signals from AddCheck never reach
    // ListTablesClickCheck.
    fillingLists_ = true;
    Checks(ListTables)->Reset();
    // Each table carries a coloured marker of its capture's health, explained on hover.
    CaptureHealth::Report health;
    try {
        // If the check throws, the report stays empty, and every table is added below without a
        // marker or tooltip.
        health = CaptureHealth::Check(connection_);
    } catch (const std::exception&) {
        // Without the check the list is still usable; the markers are left out.
    }
    for (const TableItem& t : tables_) {
        QListWidgetItem* item = Checks(ListTables)->AddCheck(t.name, t.ticked);
        const auto entry = health.tables.find(t.name);
        // A table that the report does not list gets no marker.
        if (entry == health.tables.end()) continue;
        const CaptureHealth::State state = entry->second.state;
        // The colour is chosen by state. Any state not named below keeps this grey.
        QColor colour(0xb0, 0xb0, 0xb0);  // not captured
        if (state == CaptureHealth::State::Captured) colour = QColor(0x2e, 0x7d, 0x32);
        else if (state == CaptureHealth::State::Partial) colour = QColor(0xef, 0x8f, 0x00);
        else if (state == CaptureHealth::State::Stale || state == CaptureHealth::State::Never) colour = QColor(0xc6, 0x28, 0x28);
        item->setData(Qt::DecorationRole, colour);
        // The UserRole data holds the word from StateName, the same one scripts read.
        item->setData(Qt::UserRole, QString::fromLatin1(CaptureHealth::StateName(state)));
        const std::string& detail = entry->second.detail;
        // The tooltip is the state's explanation, followed on a new line by the entry's detail
        // when there is one.
        item->setToolTip(Q(CaptureHealth::StateText(state) + (detail.empty() ? "" : "\n" + detail)));
    }
    fillingLists_ = false;
}

void TfConfiguracao::LoadFeatures() {
    features_ = TableSelection::LoadFeatures(connection_);
    // As in LoadTableList, the fill is hidden from the user-change handler.
    fillingLists_ = true;
    Checks(ListFunc)->Reset();
    for (const FeatureItem& f : features_) Checks(ListFunc)->AddCheck(f.name, f.ticked);
    fillingLists_ = false;
}

ConfiguracaoSettings TfConfiguracao::CurrentSettings() const {
    // Starting from loaded_ keeps the values that have no control. Each control's current content
    // then overrides its own field, whether valid or not.
    ConfiguracaoSettings s = loaded_;
    s.intervalo = S(MskIntervalo->text());
    s.codFilial = S(CodFilial->text());
    s.itens = S(edtItens->text());
    s.dias = S(edtDias->text());
    // currentText takes a typed code as it stands, and an empty box gives an empty code.
    s.maquinaEcf = S(cbbNumeroMaquina->currentText());
    s.integEstoqueFilialLocal = ckIntegEstFilialLocal->isChecked();
    s.ipProxy = S(IPProxy->text());
    s.usuarioProxy = S(UsuarioProxy->text());
    s.senhaProxy = S(SenhaProxy->text());
    s.wsdl = S(WsdlServ->text());
    s.destinatarios = S(edtDestinatario->text());
    s.remetente = S(edtRemetente->text());
    s.ssl = chkCriptoSSL->isChecked();
    s.smtp = S(edtSMTP->text());
    s.porta = S(edtPortaEmail->text());
    s.autenticado = chkAutenticado->isChecked();
    s.usuarioEmail = S(edtUsuarioEmail->text());
    s.senhaEmail = S(edtSenhaEmail->text());
    s.enviarSuporte = chkEnviarEmailSuporte->isChecked();
    s.emailSuporte = S(edtEmailSuporte->text());
    return s;
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

QSize TfConfiguracao::sizeHint() const { return {kWidth, kHeight}; }

void TfConfiguracao::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Positions the window once, on the first show that does not come from the window system;
    // later shows return here.
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    // Inside an MDI area, the subwindow is centred in the viewport and clamped so that neither its
    // left nor its top edge is negative. For example, a 900-pixel frame in a 700-pixel viewport
    // would start at x = -100, so it is placed at 0.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) {
            QRect frame = sub->geometry();
            frame.moveCenter(area->viewport()->rect().center());
            sub->move(frame.topLeft().x() < 0 ? 0 : frame.left(), frame.top() < 0 ? 0 : frame.top());
        }
    } else if (isWindow()) {
        // A standalone window is centred on the primary screen's available area, without clamping.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Runs after positioning, and only on that first show.
    FormShow();
}

// The analytics report is started under the window title, including its trailing space.
void TfConfiguracao::FormShow() { StartAnalyticsReport(S(windowTitle())); }

void TfConfiguracao::CloseWindow() {
    // Closes the MDI subwindow when there is one, so its frame goes away together with the widget.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void TfConfiguracao::BtCancelarClick() { CloseWindow(); }

// ---------------------------------------------------------------------------------------------
// Tabs

void TfConfiguracao::SelectTab(int index) {
    // selectingTab_ marks the switch as the window's own for PageControlChange. setCurrentIndex
    // with the current index emits no currentChanged, so that case calls the handler directly.
    selectingTab_ = true;
    // The feature tab and the button follow the tab the window shows, whoever chose it.
    if (PageControl->currentIndex() == index) PageControlChange(index);
    else PageControl->setCurrentIndex(index);
    selectingTab_ = false;
}

void TfConfiguracao::PageControlChange(int index) {
    // Any tab change collapses the feature view back to the full-height list. Visualizar Tabelas
    // is enabled only on tab 1, Funcionalidades.
    ListFunc->setFixedHeight(kFeatureListHeight);
    ListaFuncTabela->hide();
    lblFuncionalidade->hide();
    btnVisualizarTabelas->setEnabled(index == 1);
    // Only the user's visit to the tab proposes the default address.
    if (!selectingTab_ && index == ConfiguracaoRules::kTabConexaoWeb && WsdlServ->text().isEmpty())
        WsdlServ->setText(QString::fromLatin1(ConfiguracaoRules::kDefaultWsdl));
}

// ---------------------------------------------------------------------------------------------
// Tab Configuração

void TfConfiguracao::CodFilialChange() {
    // lookupKey_ follows the typed code. A code that matches no branch sets the lookup to index
    // -1; the index handler ignores that index, so the typed code stays the key and
    // MostraFilialExit writes it back.
    lookupKey_ = S(CodFilial->text());
    const auto it = std::find(filiais_.begin(), filiais_.end(), lookupKey_);
    MostraFilial->setCurrentIndex(it == filiais_.end() ? -1 : static_cast<int>(it - filiais_.begin()));
}

void TfConfiguracao::CodFilialExit(bool leftWithEnter) {
    // Only leaving with Enter validates here. Tab or a click leave the code for ValidateAll on OK
    // to check.
    if (!leftWithEnter) return;
    std::string code = S(CodFilial->text());
    // ValidateBranch may rewrite the code in place. The field takes the rewritten text whether or
    // not the code is refused.
    const auto refusal = ConfiguracaoRules::ValidateBranch(connection_, code);
    if (Q(code) != CodFilial->text()) CodFilial->setText(Q(code));
    if (refusal) ShowRefusal(*refusal);
}

void TfConfiguracao::MostraFilialEnter() {
    // Opens the list only when the last key was Enter and no code is typed yet.
    if (util::IsEnterKey(util::LastKey(MostraFilial)) && CodFilial->text().isEmpty()) MostraFilial->showPopup();
}

void TfConfiguracao::MostraFilialExit() {
    // On leaving the lookup, the field takes lookupKey_: the code of the branch chosen, or the
    // typed code when nothing was chosen.
    if (Q(lookupKey_) != CodFilial->text()) CodFilial->setText(Q(lookupKey_));
}

void TfConfiguracao::MostraFilialCloseUp(int closingKey) {
    // closingKey is zero when the popup closed without a key; the last key seen on the lookup is
    // then used instead. Escape or Enter keep the focus on the lookup, while any other close, such
    // as a mouse pick, moves to the next control.
    const int key = closingKey ? closingKey : util::LastKey(MostraFilial);
    if (key != Qt::Key_Escape && !util::IsEnterKey(key)) util::FocusNextControl(this);
}

// Warns each time the watcher on the machine box fires, whatever code the box holds.
void TfConfiguracao::cbbNumeroMaquinaEnter() { TMessageUtil::ShowWarning(S(kAvisoMaquinaEcf)); }

// ---------------------------------------------------------------------------------------------
// Tab Envio de Email

void TfConfiguracao::chkEnviarEmailSuporteClick() {
    const bool on = chkEnviarEmailSuporte->isChecked();
    // The label, the domain note and the field are enabled or disabled together with the box.
    for (QWidget* w : {static_cast<QWidget*>(lblEmailSuporte), static_cast<QWidget*>(lblAvisoEmailSuporte),
                       static_cast<QWidget*>(edtEmailSuporte)})
        w->setEnabled(on);
}

void TfConfiguracao::chkAutenticadoClick() {
    const bool on = chkAutenticado->isChecked();
    // Unticking erases the user and the password, so ticking the box again before OK does not
    // bring them back.
    if (!on) {
        edtUsuarioEmail->clear();
        edtSenhaEmail->clear();
    }
    edtUsuarioEmail->setEnabled(on);
    edtSenhaEmail->setEnabled(on);
}

void TfConfiguracao::ValidateOnExit(QWidget* field,
                                    std::optional<Refusal> (*check)(const ConfiguracaoSettings&)) {
    // The rule runs only when the field is left with Enter. No refusal means nothing is shown.
    util::OnExit(field, [this, check](bool leftWithEnter) {
        if (!leftWithEnter) return;
        if (const auto refusal = check(CurrentSettings())) ShowRefusal(*refusal);
    });
}

void TfConfiguracao::btnTestarEmailClick() {
    const ConfiguracaoSettings s = CurrentSettings();
    // A refused test stops before anything is saved or sent.
    if (const auto refusal = ConfiguracaoRules::ValidateTestMail(s)) {
        ShowRefusal(*refusal);
        return;
    }
    bool sent = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The test mails with the settings on screen.
        db::Transaction tx(connection_);
        // The mail settings on screen are written and committed before sending. They stay saved
        // even if the test fails or the window is then cancelled.
        ConfiguracaoRules::SaveParaWeb(connection_, s);
        db::Transaction::CommitActive(connection_);
        sent = TEnvioEmailOffline::SendTestMail(s.destinatarios, ConfiguracaoRules::TestMailSupportAddress(s), false);
        // The cursor is restored on both paths. An exception also skips the success and failure
        // messages below.
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        TMessageUtil::ShowWarning(std::string("Não foi possível testar o envio de e-mail: ") + e.what());
        return;
    }
    if (sent) TMessageUtil::ShowInformation("Teste realizado com sucesso!");
    else TMessageUtil::ShowWarning("Não foi possível testar o envio de e-mail.");
}

// ---------------------------------------------------------------------------------------------
// Features and tables

void TfConfiguracao::ShowTableChecks() {
    fillingLists_ = true;
    // Copies the ticks in tables_ onto the list rows without reaching the user handlers. Only rows
    // whose state differs are touched, and the loop stops at the first row past the vector's end.
    for (int i = 0; i < ListTables->count(); ++i) {
        const TableItem* table = At(tables_, i);
        if (!table) break;
        const Qt::CheckState state = table->ticked ? Qt::Checked : Qt::Unchecked;
        if (ListTables->item(i)->checkState() != state) ListTables->item(i)->setCheckState(state);
    }
    fillingLists_ = false;
}

void TfConfiguracao::ListFuncClickCheck(QListWidgetItem* item) {
    const int row = ListFunc->row(item);
    FeatureItem* feature = At(features_, row);
    if (!feature) return;
    // The clicked feature becomes the selected one, as a click anywhere on it does.
    ListFunc->setCurrentItem(item);
    const bool ticked = item->checkState() == Qt::Checked;
    // Ticking any feature other than the one at row kTickableFeature is undone at once, with no
    // message. Unticking any feature always goes through.
    if (ticked && row != static_cast<int>(TableSelection::kTickableFeature)) {
        fillingLists_ = true;
        item->setCheckState(Qt::Unchecked);
        fillingLists_ = false;
        return;
    }
    // The flag is set before MarkFeatureTables, which ticks or unticks that feature's tables in
    // tables_. The table list then mirrors the result.
    tablesChanged_ = true;
    feature->ticked = ticked;
    TableSelection::MarkFeatureTables(connection_, feature->id, ticked, tables_);
    ShowTableChecks();
}

void TfConfiguracao::ListTablesClickCheck(QListWidgetItem* item) {
    TableItem* table = At(tables_, ListTables->row(item));
    if (!table) return;
    tablesChanged_ = true;
    table->ticked = item->checkState() == Qt::Checked;
    // FollowPair may change other tables' ticks along with this one, and ShowTableChecks shows
    // them all.
    TableSelection::FollowPair(tables_, table->name, table->ticked);
    ShowTableChecks();
}

void TfConfiguracao::ListaFuncTabelaClickCheck(QListWidgetItem* item) {
    TMessageUtil::ShowInformation("Para marcar utilize a aba tabelas para sincronização.");
    // The view only shows the selection: the item goes back to what the table list says.
    const std::string name = S(item->text());
    // A name that is not in tables_ is shown unticked.
    const auto it = std::find_if(tables_.begin(), tables_.end(), [&](const TableItem& t) { return t.name == name; });
    fillingLists_ = true;
    item->setCheckState(it != tables_.end() && it->ticked ? Qt::Checked : Qt::Unchecked);
    fillingLists_ = false;
}

void TfConfiguracao::btnVisualizarTabelasClick() {
    // Only the first selected feature is used. With none selected, nothing happens.
    const QList<QListWidgetItem*> selected = ListFunc->selectedItems();
    if (selected.isEmpty()) return;
    const FeatureItem* feature = At(features_, ListFunc->row(selected.front()));
    if (!feature) return;
    lblFuncionalidade->setText(QStringLiteral("Funcionalidade: ") + Q(feature->name));
    lblFuncionalidade->show();
    fillingLists_ = true;
    Checks(ListaFuncTabela)->Reset();
    // Each of the feature's tables shows the tick it has in tables_, or unticked when the table is
    // not offered.
    for (const std::string& name : TableSelection::FeatureTables(connection_, feature->id)) {
        const auto it =
            std::find_if(tables_.begin(), tables_.end(), [&](const TableItem& t) { return t.name == name; });
        Checks(ListaFuncTabela)->AddCheck(name, it != tables_.end() && it->ticked);
    }
    fillingLists_ = false;
    // The list is shortened to make room for the table view; PageControlChange restores its height
    // on the next tab change.
    ListFunc->setFixedHeight(kFeatureListShortHeight);
    ListFunc->scrollToItem(selected.front());
    ListaFuncTabela->show();
}

void TfConfiguracao::MarcarTodas1Click() {
    // Ticks every offered table directly, without FollowPair or the feature marks, and records
    // that the selection changed.
    for (TableItem& t : tables_) t.ticked = true;
    tablesChanged_ = true;
    ShowTableChecks();
}

void TfConfiguracao::DesmarcarTodas1Click() {
    // Unticks every offered table in the same direct way.
    for (TableItem& t : tables_) t.ticked = false;
    tablesChanged_ = true;
    ShowTableChecks();
}

// ---------------------------------------------------------------------------------------------
// OK

void TfConfiguracao::ShowRefusal(const Refusal& refusal) {
    // A refusal with a negative tab stays on the current tab. Otherwise, SelectTab switches to the
    // refusal's tab, so that switch never proposes the default WSDL.
    if (refusal.tab >= 0 && PageControl->currentIndex() != refusal.tab) SelectTab(refusal.tab);
    // An empty name would match any child.
    const FocusTarget focus =
        refusal.control.empty() ? FocusTarget{} : util::FocusOn(findChild<QWidget*>(Q(refusal.control)));
    if (refusal.kind == Refusal::Kind::InformationBox)
        TMessageUtil::MessageBox(refusal.message, "Informação", DialogIcon::Information, focus);
    else
        TMessageUtil::ShowWarning(refusal.message, focus);
}

void TfConfiguracao::BtOkClick() {
    // Validation and saving run under the wait cursor. A refusal or error is held until the cursor
    // is restored and then shown, and only a save that completes closes the window.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ConfiguracaoSettings s = CurrentSettings();
    std::optional<Refusal> refusal;
    std::string failure;
    try {
        refusal = ConfiguracaoRules::ValidateAll(connection_, s, toolkit_);
        // The branch check leaves the code in its two-digit form, refused or not.
        if (Q(s.codFilial) != CodFilial->text()) CodFilial->setText(Q(s.codFilial));
        // Triggers change under the other attachments' feet: they are named and the user decides.
        if (!refusal && tablesChanged_) {
            // Other attachments are checked only for a valid form with a changed table selection.
            // Declining returns with the cursor already restored and the window still open.
            if (const auto others = OtherAttachments::List(connection_); !others.empty()) {
                QApplication::restoreOverrideCursor();
                const bool go = TMessageUtil::AskConfirmation(
                    "Há outras conexões com o banco de dados:\n" + OtherAttachments::Describe(others) +
                    "\nAs alterações dos programas em andamento não são perdidas. Deseja aplicar a seleção de "
                    "tabelas agora?");
                if (!go) return;
                // Restores the wait cursor for the save that follows the confirmation.
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
        }
        if (!refusal) {
            Outcome shown = ShownOutcome();
            // A new selection takes a while (a commit per table changed): the progress names the
            // table at work and the screen keeps painting.
            auto& progress = TFrmProgressoControleAcesso::Instance();
            std::optional<TFrmProgressoControleAcesso::Shown> shownProgress;
            // The progress window is shown only for a new table selection; its gauge maximum is
            // the number of offered tables.
            if (tablesChanged_) shownProgress.emplace(QStringLiteral("Aplicando a seleção de tabelas"), int(tables_.size()));
            QElapsedTimer painted;
            painted.start();
            // The step writes the gauge and the text for every table, but lets events through at
            // most every 30 milliseconds and checks for a stop only then. For example, with tables
            // 10 ms apart, about every third table is painted.
            const auto step = [&](const std::string& table, std::size_t number, std::size_t count) {
                progress.Progresso()->setValue(int(number));
                progress.LbMensagem()->setText(
                    QStringLiteral("Aplicando a seleção de tabelas\n%1 (%2 de %3)").arg(Q(table)).arg(number).arg(count));
                if (painted.elapsed() < 30) return;
                QApplication::processEvents();
                painted.restart();
                // A stop signal ends the work before the next table: those done stay whole.
                if (StopRequested())
                    throw std::runtime_error("A aplicação da seleção de tabelas foi interrompida: o programa está "
                                             "sendo encerrado. As tabelas já aplicadas ficam como estão.");
            };
            // tablesChanged_ is passed along with the lists. An exception from any table,
            // including the stop request, is caught below as a failure.
            ConfiguracaoRules::SaveSettings(connection_, toolkit_, s, tablesChanged_, tables_, features_, shown, step);
        }
    } catch (const std::exception& e) {
        // Exceptions from validation, from listing the attachments or from saving all end up here.
        failure = e.what();
    }
    QApplication::restoreOverrideCursor();
    // A refusal and a failure never both hold. A refusal skips the save, and a throw from
    // ValidateAll leaves refusal empty.
    if (refusal) {
        ShowRefusal(*refusal);
        return;
    }
    if (!failure.empty()) {
        TMessageUtil::ShowError(failure);
        return;
    }
    // Reached only after a full save, with the cursor already restored.
    CloseWindow();
}
