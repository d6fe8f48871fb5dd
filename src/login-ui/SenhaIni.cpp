/*
 * The login window: user, password, movement date and branch fields with a branch list, OK and
 * Sair, a key glyph that opens the password change, a link to the technical requirements, and a
 * hidden fingerprint-reader button. The decisions live in LoginLogic (and LoginFingerprint for the
 * reader). The window hands it callbacks in a Window struct, copies the field texts into it before
 * each handler (Pull), and copies texts, enabled and visible states back afterwards (Sync). Every
 * handler runs through Guarded, which shows exceptions and delays an activation that arrives while
 * a handler is running. Once a login arms its timer, the same window is shown again as the idle
 * lock.
 */
#include "login-ui/SenhaIni.h"

#include "data/AnalyticsHook.h"
#include "data/Globals.h"
#include "data/ParametrosBO.h"
#include "data/StopRequest.h"
#include "data/funcoes.h"
#include "login-ui/TempoOcioso.h"
#include "login-ui/NovaSenha.h"
#include "login-ui/UProgressoControleAcesso.h"
#include "util/AtualizarNFe.h"
#include "util/DigitsOnly.h"
#include "util/ExtrairArquivos.h"
#include "web/ThreadDataAnalyticsRest.h"
#include "web/VersaoSistemaController.h"
#include "util/FieldExit.h"
#include "notices/HTMLView.h"
#include "notices/InformacaoRedud.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"
#include "util/MaskEdit.h"
#include "util/PasswordEcho.h"
#include "util/UpperCaseEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

// A function-local static shared by every instance; when it is set, PEncerraSistema calls it
// instead of closing the window and quitting.
std::function<void()>& EncerraHook() {
    static std::function<void()> hook;
    return hook;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

// A key, drawn by the program.
QPixmap KeyGlyph() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor gold(0xF2, 0xC1, 0x4E);
    p.setPen(QPen(gold, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A ring of radius 8 centred at (14, 24), a shaft from its right edge at x = 22 to x = 43, and
    // two teeth hanging down at x = 36 and x = 42.
    p.drawEllipse(QPointF(14, 24), 8, 8);
    p.drawLine(QPointF(22, 24), QPointF(43, 24));
    p.drawLine(QPointF(36, 24), QPointF(36, 32));
    p.drawLine(QPointF(42, 24), QPointF(42, 30));
    return pixmap;
}

void Apply(QWidget* w, const LoginField& f) {
    // The field's enabled flag is applied, then its visible flag.
    w->setEnabled(f.enabled);
    w->setVisible(f.visible);
}

}  // namespace

void TTelaSenha::SetEncerraSistemaHook(std::function<void()> hook) { EncerraHook() = std::move(hook); }

TTelaSenha::TTelaSenha(db::Connection& connection, MainWindow main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), main_(std::move(main)) {
    setObjectName(QStringLiteral("TelaSenha"));
    setWindowTitle(QStringLiteral("Senha Inicial"));
    setFixedSize(682, 418);
    // The window is modal even when shown with show(), as it is for the idle lock, so the
    // program's other windows wait for it.
    setModal(true);

    lbEmpresa_ = Label(this, "LbEmpresa", {}, {30, 40, 540, 26});
    QFont bold = lbEmpresa_->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    lbEmpresa_->setFont(bold);
    lbEmpresa_->setStyleSheet(QStringLiteral("color: white;"));

    // Image1: the key glyph that opens the password change.
    image1_ = Label(this, "Image1", {}, {610, 24, 48, 48});
    image1_->setPixmap(KeyGlyph());
    image1_->setCursor(Qt::PointingHandCursor);
    image1_->setToolTip(QStringLiteral("Alterar senha"));
    // Clicks on the glyph are handled on mouse release in eventFilter.
    image1_->installEventFilter(this);

    lbUsuario_ = Label(this, "lbUsuario", QStringLiteral("Usuário"), {200, 122, 90, 22});
    usuario_ = new QLineEdit(this);
    usuario_->setObjectName(QStringLiteral("Usuario"));
    usuario_->setGeometry(300, 120, 160, 26);
    // User name up to 10 characters, password up to 8 shown as asterisks, both forced to upper
    // case.
    usuario_->setMaxLength(10);
    util::ForceUpperCase(usuario_);

    lbSenha_ = Label(this, "lbSenha", QStringLiteral("Senha"), {200, 158, 90, 22});
    senha_ = new QLineEdit(this);
    senha_->setObjectName(QStringLiteral("Senha"));
    senha_->setGeometry(300, 156, 160, 26);
    senha_->setMaxLength(8);
    util::EchoAsterisks(senha_);
    util::ForceUpperCase(senha_);

    lbDataMov_ = Label(this, "lbDataMov", QStringLiteral("Data mov.:"), {200, 194, 90, 22});
    dataMov_ = new util::MaskedEdit(QString::fromLatin1(util::MaskedEdit::kDateMask), this);
    dataMov_->setObjectName(QStringLiteral("DataMov"));
    dataMov_->setGeometry(300, 192, 100, 26);
    // The date and the branch code start disabled; Sync enables them once LoginLogic's state says
    // so.
    dataMov_->setEnabled(false);

    lbFilial_ = Label(this, "lbFilial", QStringLiteral("Filial:"), {200, 230, 90, 22});
    codEmpresa_ = new QLineEdit(this);
    codEmpresa_->setObjectName(QStringLiteral("CodEmpresa"));
    codEmpresa_->setGeometry(300, 228, 40, 26);
    util::AcceptDigitsOnly(codEmpresa_, 2, QStringLiteral("."));
    codEmpresa_->setEnabled(false);
    mostraEmpresa_ = new QComboBox(this);
    mostraEmpresa_->setObjectName(QStringLiteral("MostraEmpresa"));
    mostraEmpresa_->setGeometry(346, 228, 290, 26);

    btOk_ = new QPushButton(QStringLiteral("&Ok"), this);
    btOk_->setObjectName(QStringLiteral("BtOk"));
    btOk_->setGeometry(300, 282, 100, 32);
    btOk_->setAutoDefault(false);
    btCancelar_ = new QPushButton(QStringLiteral("&Sair"), this);
    btCancelar_->setObjectName(QStringLiteral("BtCancelar"));
    btCancelar_->setToolTip(QStringLiteral("Sair"));
    btCancelar_->setGeometry(410, 282, 100, 32);
    btCancelar_->setAutoDefault(false);
    btReativarLeitor_ = new QPushButton(QStringLiteral("F2 - Reativar Leitor"), this);
    btReativarLeitor_->setObjectName(QStringLiteral("BtReativarLeitor"));
    btReativarLeitor_->setGeometry(300, 324, 210, 30);
    btReativarLeitor_->hide();  // no fingerprint reader yet
    lbAguardaLeitor_ = Label(this, "LbAguardaLeitor", QStringLiteral("Aguarde..."), {520, 330, 100, 20});
    lbAguardaLeitor_->hide();

    lblinformacoes_ = Label(this, "lblinformacoes", QStringLiteral("Requisitos Técnicos"), {30, 384, 200, 20});
    lblinformacoes_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lblinformacoes_->setCursor(Qt::PointingHandCursor);
    // The tooltip always shows the default address, never the database parameter.
    lblinformacoes_->setToolTip(QString::fromLatin1(kDefaultRequirementsUrl));
    lblinformacoes_->installEventFilter(this);

    setTabOrder(usuario_, senha_);
    setTabOrder(senha_, dataMov_);
    setTabOrder(dataMov_, codEmpresa_);
    setTabOrder(codEmpresa_, mostraEmpresa_);
    setTabOrder(mostraEmpresa_, btOk_);
    setTabOrder(btOk_, btCancelar_);
    setTabOrder(btCancelar_, btReativarLeitor_);
    // These controls pass their keys through eventFilter so that Up can move backwards.
    for (QWidget* w : {static_cast<QWidget*>(usuario_), static_cast<QWidget*>(senha_), static_cast<QWidget*>(dataMov_),
                       static_cast<QWidget*>(codEmpresa_), static_cast<QWidget*>(mostraEmpresa_)})
        w->installEventFilter(this);

    LoginLogic::Window window;
    // FocusControl syncs first, so LoginLogic can name a field it has just enabled.
    window.focus = [this](const std::string& name) { FocusControl(name); };
    window.encerraSistema = [this] { PEncerraSistema(); };
    // encerraSistema and terminate both end the program the same way, through PEncerraSistema.
    window.terminate = [this] { PEncerraSistema(); };
    // The reader button is not in this list, and Sync re-enables these controls from LoginLogic's
    // state; Sync always enables btCancelar_.
    window.bloqueiaCampos = [this] {
        for (QWidget* w : {static_cast<QWidget*>(usuario_), static_cast<QWidget*>(senha_),
                           static_cast<QWidget*>(dataMov_), static_cast<QWidget*>(codEmpresa_),
                           static_cast<QWidget*>(mostraEmpresa_), static_cast<QWidget*>(btOk_),
                           static_cast<QWidget*>(btCancelar_)})
            w->setEnabled(false);
    };
    window.caption = [this] { return windowTitle().toStdString(); };
    window.setCaption = [this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); };
    // Running pending events in the middle of a handler lets other handlers start, which is why
    // Guarded counts its nesting with busy_.
    window.processMessages = [] { QApplication::processEvents(); };
    window.refreshSession = main_.refreshSession;
    window.ordenaMenu = main_.ordenaMenu;
    window.mainCaption = [this] { return main_.window ? main_.window->windowTitle().toStdString() : std::string(); };
    window.fieldsChanged = [this] { Sync(); };
    // Once the program is asked to stop, the login's later steps write nothing and show nothing.
    window.registraVersao = [] {
        if (!StopRequested()) TVersaoSistemaModelController::getInstancia().RegistrarVersao(gVersao, gSistema);
    };
    window.sessaoIniciada = [] { TThreadDataAnalyticsRest::IniciarServico(); };
    window.avisoCodigoBeneficio = [this] {
        if (!StopRequested()) PAvisoCodigoBeneficio(gUFFilial, main_.window);
    };
    // The window leaves the screen before the rights notice: from here on the idle lock may
    // show it again, and the notices closing no longer re-run its activation.
    window.hide = [this] {
        // Hiding a dialog during exec ends exec, which then returns this Accepted result.
        setResult(QDialog::Accepted);
        hide();
    };
    window.informacaoRedud = [this] {
        if (!StopRequested()) TFInformacaoRedud::Mostrar(main_.window);
    };
    // The connection is captured by reference and must outlive the window. The Hide guard hides
    // the progress window on every exit, including an exception.
    window.atualizaArquivosFiscais = [&connection] {
        if (StopRequested()) return;
        auto& progresso = TFrmProgressoControleAcesso::Instance();
        struct Hide {
            TFrmProgressoControleAcesso& p;
            ~Hide() { p.hide(); }
        } hide{progresso};
        TAtualizarNFe arquivos(connection, gCodFilial, [&progresso](int feitos, int total) {
            // The first call of each run sets the range and shows the window. For example, (0, 40)
            // shows 0 of 40 and (20, 40) half the bar. NF-e and then NFC-e each run their own
            // pass.
            if (feitos == 0) {
                progresso.Progresso()->setMaximum(total);
                progresso.show();
                progresso.SetMensagem(QStringLiteral("Atualizando arquivos fiscais"));
            }
            progresso.Progresso()->setValue(feitos);
            QApplication::processEvents();
        });
        arquivos.AtualizarNFe(true);
        arquivos.AtualizarNFCe(true);
    };
    // The fields are synced before any notice, so the message appears over the values LoginLogic
    // has just set.
    check_ = std::make_unique<LoginLogic>(connection, std::move(window), [this](const Notice& n) {
        Sync();
        ShowNotice(n);
    });
    check_->SetMenu(main_.menu);

    // Keys: Enter moves on, Esc ends the program (or clears the branch over its open list).
    util::KeyPreview::Install(this, [this] {
        // After closing the open list, the branch code is emptied and takes the focus again.
        if (mostraEmpresa_->view()->isVisible()) {
            mostraEmpresa_->hidePopup();
            codEmpresa_->clear();
            codEmpresa_->setFocus();
            return;
        }
        PEncerraSistema();
    });
    util::OnExit(usuario_, [this](bool enter) {
        // Each exit handler runs through Guarded: Pull copies the typed texts in, LoginLogic
        // checks them, and Sync shows the result.
        if (enter) Guarded([this] { check_->UsuarioExit2(); });
    });
    util::OnExit(dataMov_, [this](bool enter) {
        if (enter) Guarded([this] { check_->DataMovExit2(); });
    });
    for (QWidget* w : {static_cast<QWidget*>(codEmpresa_), static_cast<QWidget*>(mostraEmpresa_)})
        util::OnExit(w, [this](bool enter) {
            if (enter) Guarded([this] { check_->CodEmpresaExit2(); });
        });
    connect(codEmpresa_, &QLineEdit::textChanged, this, [this](const QString& code) {
        // Sync's own setText also raises textChanged; Sync sets the list itself, so the signal is
        // skipped while it runs.
        if (syncing_) return;
        // A code not in the list gives index -1, which leaves the list with no selection.
        mostraEmpresa_->setCurrentIndex(mostraEmpresa_->findData(code));  // CodEmpresaChange
    });
    connect(mostraEmpresa_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // activated comes only from the user's choice. Writing the code then raises textChanged,
        // which selects the same row.
        codEmpresa_->setText(mostraEmpresa_->itemData(index).toString());  // MostraEmpresaClick
    });
    connect(btOk_, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(btCancelar_, &QPushButton::clicked, this, [this] { PEncerraSistema(); });
    connect(btReativarLeitor_, &QPushButton::clicked, this, [this] { PReativaLeitor(); });

    LoginFingerprint::Janela janela;
    janela.mostraBotao = [this](bool visivel) { btReativarLeitor_->setVisible(visivel); };
    janela.aguarde = [this](bool aguarde) {
        lbAguardaLeitor_->setVisible(aguarde);
        btReativarLeitor_->setEnabled(!aguarde);
    };
    janela.processMessages = [] { QApplication::processEvents(); };
    janela.focoUsuario = [this] { FocusControl("Usuario"); };
    // After a fingerprint read, the login is checked like OK and the window accepts only when
    // LoginLogic reports a login.
    janela.validaLogin = [this](const std::string& usuario, const std::string& senha) {
        Guarded([&] { check_->DigitalLida(usuario, senha); });
        if (check_->LoggedIn() && !ending_) accept();
    };
    leitor_ = std::make_unique<LoginFingerprint>(connection, std::move(janela), [this](const Notice& n) {
        Sync();
        ShowNotice(n);
    });

    // The idle lock: idle until a login arms it.
    tempoOcioso1_ = new TTempoOcioso(this);
    tempoOcioso1_->setObjectName(QStringLiteral("TempoOcioso1"));
    tempoOcioso1_->SetActive(false);
    tempoOcioso1_->SetTempoOcioso(0);
    tempoOcioso1_->SetOnOcioso([this] { TempoOcioso1Ocioso(); });
    check_->SetArmaOcioso([this](std::uint32_t ms) {
        tempoOcioso1_->SetActive(false);
        // Zero disarms the idle lock; any other value restarts it with that many milliseconds.
        if (ms == 0) return;
        tempoOcioso1_->SetTempoOcioso(ms);
        tempoOcioso1_->SetActive(true);
    });

    timer1_ = new QTimer(this);
    // A single 150 ms shot, started by FormShow, so Timer1Timer runs only after the window is on
    // screen.
    timer1_->setSingleShot(true);
    timer1_->setInterval(150);
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // FormCreate: the entry controls appear with the timer.
    for (QWidget* w : std::initializer_list<QWidget*>{lbEmpresa_, lbUsuario_, usuario_, lbSenha_, senha_, lbDataMov_,
                                                      dataMov_, lbFilial_, codEmpresa_, mostraEmpresa_, btOk_, btCancelar_})
        w->hide();
    // After FormCreate, the hidden controls' visibility is whatever the closing Sync takes from
    // LoginLogic's state.
    Guarded([this] {
        check_->FormCreate();
        lbEmpresa_->setText(QString::fromStdString(gEmpresa));
        // The REST library is written beside the program; a failure is shown and the login
        // window still appears. The warning beeper has no setting on this platform.
        try {
            ExtrairBibliotecaREST();
        } catch (const std::exception& e) {
            TMessageUtil::ShowError(e.what());
        }
        ExtrairLogosBancos();  // failures only go to the log
    });
    // The window is centred on the primary screen's available area, if there is a primary screen.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TTelaSenha::~TTelaSenha() {
    // The reader is told first, while the window and its members still exist.
    leitor_->FormDestroy();
}

QString TTelaSenha::TechnicalRequirementsUrl(const std::string& parameter) {
    // The parameter is trimmed and parsed strictly. Only http or https with a host is accepted; a
    // bare host name has no scheme and gets the default address.
    const QUrl url(QString::fromStdString(TrimText(parameter)), QUrl::StrictMode);
    // A database value is never handed to the desktop as a file or a program to run.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
        !url.host().isEmpty())
        return url.toString();
    return QString::fromLatin1(kDefaultRequirementsUrl);
}

void TTelaSenha::PEncerraSistema() {
    // ending_ makes the shutdown run once; it also stops later activations, focus moves and
    // accepts.
    if (ending_) return;
    ending_ = true;
    // The timer is stopped so Timer1Timer cannot run during the shutdown.
    timer1_->stop();
    if (EncerraHook()) {
        EncerraHook()();
        return;
    }
    // With no hook, the dialog ends as rejected, the main window is closed, and the application's
    // event loop is asked to quit.
    done(QDialog::Rejected);
    if (main_.window) main_.window->close();
    QCoreApplication::quit();
}

void TTelaSenha::Guarded(const std::function<void()>& handler) {
    // Only the outermost call clears busy_, so handlers nested through processEvents or a dialog's
    // loop do not end the busy state early.
    const bool outer = !busy_;
    busy_ = true;
    try {
        Pull();
        handler();
    } catch (const std::exception& e) {
        TMessageUtil::ShowError(e.what());
    }
    // Sync runs even after an exception, so the window shows whatever LoginLogic changed before
    // the failure.
    Sync();
    if (!outer) return;
    busy_ = false;
    // An activation that came while a handler ran is replayed once, after the outermost handler
    // ends.
    if (activationPending_ && !ending_) {
        activationPending_ = false;
        FormActivate();
    }
}

void TTelaSenha::Pull() {
    // Only the four text fields are copied; the branch list's choice reaches LoginLogic through
    // the code it writes into CodEmpresa.
    check_->Usuario.text = usuario_->text().toStdString();
    check_->Senha.text = senha_->text().toStdString();
    check_->DataMov.text = dataMov_->text().toStdString();
    check_->CodEmpresa.text = codEmpresa_->text().toStdString();
}

void TTelaSenha::Sync() {
    syncing_ = true;
    const LoginLogic& c = *check_;
    // A text is only set when it differs, which leaves unchanged fields and their cursors as they
    // are.
    if (usuario_->text().toStdString() != c.Usuario.text) usuario_->setText(QString::fromStdString(c.Usuario.text));
    if (senha_->text().toStdString() != c.Senha.text) senha_->setText(QString::fromStdString(c.Senha.text));
    if (dataMov_->text().toStdString() != c.DataMov.text) dataMov_->setText(QString::fromStdString(c.DataMov.text));
    if (codEmpresa_->text().toStdString() != c.CodEmpresa.text)
        codEmpresa_->setText(QString::fromStdString(c.CodEmpresa.text));
    mostraEmpresa_->setCurrentIndex(mostraEmpresa_->findData(QString::fromStdString(c.CodEmpresa.text)));
    Apply(usuario_, c.Usuario);
    // Labels are always enabled and follow their field's visibility; the company name follows the
    // user field.
    Apply(lbUsuario_, {{}, true, c.Usuario.visible});
    Apply(senha_, c.Senha);
    Apply(lbSenha_, {{}, true, c.Senha.visible});
    Apply(dataMov_, c.DataMov);
    Apply(lbDataMov_, {{}, true, c.DataMov.visible});
    Apply(codEmpresa_, c.CodEmpresa);
    Apply(mostraEmpresa_, c.MostraEmpresa);
    Apply(lbFilial_, c.LbFilial);
    Apply(btOk_, c.BtOk);
    btCancelar_->setVisible(c.BtOk.visible);
    btCancelar_->setEnabled(true);
    lbEmpresa_->setVisible(c.Usuario.visible);
    syncing_ = false;
}

void TTelaSenha::FocusControl(const std::string& name) {
    Sync();
    // Any name other than the three listed focuses the branch code.
    QWidget* target = name == "Usuario"  ? static_cast<QWidget*>(usuario_)
                      : name == "Senha"  ? static_cast<QWidget*>(senha_)
                      : name == "DataMov" ? static_cast<QWidget*>(dataMov_)
                                          : static_cast<QWidget*>(codEmpresa_);
    util::FocusOn(target)();
}

void TTelaSenha::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TTelaSenha::FormShow() {
    // Analytics gets the title the window had before the show, which may be a caption LoginLogic
    // set; the title is reset afterwards.
    StartAnalyticsReport(windowTitle().toStdString());
    setWindowTitle(QStringLiteral("Senha Inicial"));
    // The reader starts with the fields (Timer1Timer): a blocking capture must find them ready.
    btReativarLeitor_->hide();
    timer1_->start();
}

void TTelaSenha::Timer1Timer() {
    Guarded([this] {
        // The list is rebuilt from ActiveBranches, with the name shown and the code kept as item
        // data for findData.
        mostraEmpresa_->clear();
        check_->Timer1Timer();
        for (const auto& [code, name] : check_->ActiveBranches())
            mostraEmpresa_->addItem(QString::fromStdString(name), QString::fromStdString(code));
    });
    // The reader starts in its own Guarded call, so a failure of the first step does not stop it.
    Guarded([this] { leitor_->PIniciaLeitorBiometrico(); });
    if (!isVisible() || ending_) return;
    if (usuario_->isEnabled() && usuario_->isVisible()) usuario_->setFocus();
    else if (check_->IdleLock() && senha_->isEnabled()) senha_->setFocus();  // the lock asks only the password
    QApplication::processEvents();
}

void TTelaSenha::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only gaining the activation counts, as in FormActivate's callers elsewhere.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TTelaSenha::FormActivate() {
    if (ending_ || !isVisible()) return;
    // busy_ covers the case where the activation comes from a handler's dialog closing.
    if (busy_) {
        // A dialog of a running handler closed: the activation runs once the handler ends.
        activationPending_ = true;
        return;
    }
    Guarded([this] { check_->FormActivate(); });
    // The activation has just emptied the user field (after a refusal's message or the
    // password change): the typing starts there again, not in the password of nobody.
    if (!ending_ && usuario_->isEnabled() && usuario_->isVisible() && usuario_->text().isEmpty())
        util::FocusOn(usuario_)();
}

void TTelaSenha::BtOkClick() {
    // accept ends exec only once LoginLogic reports a login and no shutdown has begun.
    Guarded([this] { check_->BtOkClick(); });
    if (check_->LoggedIn() && !ending_) accept();
}

void TTelaSenha::Image1Click() {
    Guarded([this] {
        // LoginLogic decides whether the password change may open.
        if (check_->Image1Click()) {
            // Written only while the code the current password matched is still stored.
            if (const auto nova = TFNovaSenha::Abrir(this, check_->Usuario.text, check_->CheckedCode())) {
                // The saved password replaces the typed one, so the next OK logs in with it.
                check_->Senha.text = *nova;
                check_->KeepTypedFieldsOnce();
                FocusControl("Usuario");
            }
        }
    });
}

void TTelaSenha::PReativaLeitor() {
    Guarded([this] { leitor_->PReativaLeitor(); });
}

void TTelaSenha::TempoOcioso1Ocioso() {
    // Runs only while the window is hidden after a login, never during a shutdown. The timer is
    // disarmed until a login arms it again.
    if (isVisible() || ending_) return;
    Guarded([this] { check_->EntraBloqueioOcioso(); });
    btReativarLeitor_->setEnabled(true);
    btCancelar_->setEnabled(true);
    tempoOcioso1_->SetActive(false);
    // While the user works in this program the lock waits for the next login.
    if (!AplicacaoAtiva()) show();
}

void TTelaSenha::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // FormClose: the reader no longer listens for this window.
    leitor_->FormClose();
}

void TTelaSenha::lblinformacoesClick() {
    std::string parameter;
    try {
        parameter = TParametrosBO::getInstancia().GetParameter("LINKINFORMACOESQUORVEL").CampoString;
    } catch (const std::exception&) {
        // Errors are ignored: the default address opens.
    }
    // If reading the parameter fails, it stays empty, which leads to the default address.
    QDesktopServices::openUrl(QUrl(TechnicalRequirementsUrl(parameter)));
}

bool TTelaSenha::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // A click counts on release, over the key glyph or the link.
        if (watched == image1_) Image1Click();
        if (watched == lblinformacoes_) lblinformacoesClick();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Up moves to the previous control, unless the branch list is open.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier && !mostraEmpresa_->view()->isVisible()) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTelaSenha::keyPressEvent(QKeyEvent* event) {
    // F2 reaches the window from whichever control has the focus.
    if (event->key() == Qt::Key_F2 && btReativarLeitor_->isVisible()) {
        PReativaLeitor();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TTelaSenha::closeEvent(QCloseEvent* event) {
    // Alt+F4 on the border-less window: the program ends.
    if (!check_->LoggedIn() && !ending_) {
        event->ignore();
        PEncerraSistema();
        return;
    }
    // Once logged in, or once the shutdown has begun, the close goes through normally.
    QDialog::closeEvent(event);
}

void TTelaSenha::reject() {
    // Any reject before the shutdown (Esc included) ends the program instead; during it, the
    // dialog's own reject runs.
    if (!ending_) {
        PEncerraSistema();
        return;
    }
    QDialog::reject();
}

void TTelaSenha::paintEvent(QPaintEvent* event) {
    // The plain background of the window, drawn by the program.
    QPainter p(this);
    // Stops at 0.28 and 0.2801 give a sharp edge at 28% of the height, about 117 px of the 418: a
    // blue band above and a light panel below.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    g.setColorAt(0.28, QColor(0x2E, 0x75, 0xB6));
    g.setColorAt(0.2801, QColor(0xF4, 0xF6, 0xF9));
    g.setColorAt(1, QColor(0xE3, 0xE8, 0xEF));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x1F, 0x4E, 0x79));
    // The rectangle is shrunk by one pixel so the border's right and bottom edges fall inside the
    // window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QDialog::paintEvent(event);
}
