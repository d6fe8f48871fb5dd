/*
 * Builds the supervisor-approval dialog: user and password fields, Ok and Cancel, and a
 * fingerprint panel below them that is shown only when a reader model is configured in ParaCad and
 * the process-wide reader exists. Approval comes from Ok, which runs FValidaAlcada and then
 * PAprova, or from a finger read, where the reader's read handler fills both fields with the
 * identified user and decoded password and goes through the same validation. The users with three
 * stored fingerprints are loaded once into usuariosDigitais_ and dropped on close. done runs
 * FormClose once, which switches the reader off and clears its handlers before the dialog ends.
 */
#include "approval/SenhaAlcada.h"

#include "data/AnalyticsHook.h"
#include "data/Outcome.h"
#include "data/UConexao.h"
#include "data/UCriptografiaUtil.h"
#include "data/funcoes.h"
#include "db/Query.h"
#include "login/ClassSenhaBiometrica.h"
#include "login/SenhaAlcadaCheck.h"
#include "util/Placement.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"
#include "util/PasswordEcho.h"
#include "util/UpperCaseEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Creates a label owned by parent, so Qt deletes it with the dialog; the object name lets it be
// found by name.
QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

}  // namespace

TFSenhaAlcada::TFSenhaAlcada(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FSenhaAlcada"));
    setWindowTitle(QStringLiteral("Senha Alçada"));
    // 137 is the height with the fingerprint panel hidden; PIniciaLeitorAlcada sets the height
    // again on every show.
    setFixedSize(215, 137);

    Label(this, "LbUsuario", QStringLiteral("Usuário"), {12, 10, 80, 18});
    edUsuario_ = new QLineEdit(this);
    edUsuario_->setObjectName(QStringLiteral("EdUsuario"));
    edUsuario_->setGeometry(12, 28, 191, 24);
    // The limits, 10 for the user and 8 for the password, are the same lengths the approve command
    // passes to LoginFieldText.
    edUsuario_->setMaxLength(10);
    util::ForceUpperCase(edUsuario_);
    Label(this, "LbSenha", QStringLiteral("Senha"), {12, 56, 80, 18});
    edSenha_ = new QLineEdit(this);
    edSenha_->setObjectName(QStringLiteral("EdSenha"));
    edSenha_->setGeometry(12, 74, 191, 24);
    edSenha_->setMaxLength(8);
    util::EchoAsterisks(edSenha_);
    util::ForceUpperCase(edSenha_);
    btOk_ = new QPushButton(QStringLiteral("&Ok"), this);
    btOk_->setObjectName(QStringLiteral("BtOk"));
    btOk_->setGeometry(12, 106, 92, 26);
    btOk_->setAutoDefault(false);
    btCancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    btCancelar_->setObjectName(QStringLiteral("BtCancelar"));
    btCancelar_->setGeometry(111, 106, 92, 26);
    btCancelar_->setAutoDefault(false);

    panelBiometria_ = new QWidget(this);
    panelBiometria_->setObjectName(QStringLiteral("PanelBiometria"));
    // The panel starts at y=137, just below the visible area, so growing the dialog by
    // kAlturaPainel (28) reveals it without moving anything else.
    panelBiometria_->setGeometry(0, 137, 215, kAlturaPainel);
    lbMensagemSenhaBiometrica_ = Label(panelBiometria_, "lbMensagemSenhaBiometrica", {}, {4, 0, 110, kAlturaPainel});
    lbMensagemSenhaBiometrica_->setStyleSheet(QStringLiteral("color: red;"));
    lbMensagemSenhaBiometrica_->setWordWrap(true);
    // The waiting label covers the same rectangle as the message label; PReativaLeitorAlcada shows
    // one and hides the other.
    lbAguardaLeitor_ = Label(panelBiometria_, "LbAguardaLeitor", QStringLiteral("Aguarde..."), {4, 0, 110, kAlturaPainel});
    lbAguardaLeitor_->hide();
    btReativarLeitor_ = new QPushButton(QStringLiteral("F2 - Reativar Leitor"), panelBiometria_);
    btReativarLeitor_->setObjectName(QStringLiteral("BtReativarLeitor"));
    btReativarLeitor_->setGeometry(116, 2, 96, 24);
    btReativarLeitor_->setAutoDefault(false);
    panelBiometria_->hide();

    setTabOrder(edUsuario_, edSenha_);
    setTabOrder(edSenha_, btOk_);
    setTabOrder(btOk_, btCancelar_);
    // Up and F2 are handled in eventFilter for each of these widgets, because the key reaches the
    // focused child first.
    for (QWidget* w : {static_cast<QWidget*>(edUsuario_), static_cast<QWidget*>(edSenha_),
                       static_cast<QWidget*>(btOk_), static_cast<QWidget*>(btCancelar_),
                       static_cast<QWidget*>(btReativarLeitor_)})
        w->installEventFilter(this);
    // Esc clears the typing first, then closes.
    util::KeyPreview::Install(this, [this] {
        if (!edUsuario_->text().isEmpty() || !edSenha_->text().isEmpty()) {
            edUsuario_->clear();
            edSenha_->clear();
            return;
        }
        reject();
    });
    // Ok and reactivation run through Guarded, so a database or reader exception becomes an error
    // dialog instead of escaping the slot.
    connect(btOk_, &QPushButton::clicked, this, [this] { Guarded([this] { BtOkClick(); }); });
    connect(btCancelar_, &QPushButton::clicked, this, [this] { reject(); });
    connect(btReativarLeitor_, &QPushButton::clicked, this, [this] { Guarded([this] { PReativaLeitorAlcada(); }); });

    // FormCreate: nothing approved; the reader's setting is read now, a failure only warns.
    try {
        // Only the first ParaCad row is read; with no row or no ModeloLeitorDigital column the
        // model stays empty and PIniciaLeitorAlcada never touches the reader.
        db::Query paraCad(TConexao::getInstancia().GetConnection());
        paraCad.SetSql("select * from ParaCad");
        paraCad.Open();
        if (const db::Field* f = paraCad.FindField("ModeloLeitorDigital"); f && !paraCad.Eof())
            modeloLeitorDigital_ = TrimText(f->AsString());
    } catch (const std::exception&) {
        // The dialog still opens after this warning, and approval by password works without the
        // reader setting.
        TMessageUtil::ShowWarning(
            "Problemas ao abrir tabela ParaCad. Atualize a base de dados para solucionar o problema.");
    }
    util::CentreOnOwner(*this, parent);
}

void TFSenhaAlcada::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        TMessageUtil::ShowError(e.what());
    }
}

void TFSenhaAlcada::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on each show, after Qt's own handling, so the reader is set up again whenever
    // the dialog is shown.
    Guarded([this] { FormShow(); });
}

void TFSenhaAlcada::FormShow() {
    StartAnalyticsReport(windowTitle().toStdString());
    PIniciaLeitorAlcada();
    edUsuario_->setFocus();
}

void TFSenhaAlcada::PIniciaLeitorAlcada() {
    // Example: 165 - 28 = 137, the height without the panel; resetting it first means a second
    // call never adds the panel height twice.
    setFixedHeight(165 - kAlturaPainel);
    panelBiometria_->hide();
    // Without a configured model or without the reader, the dialog keeps its password-only size.
    if (modeloLeitorDigital_.empty() || !ExisteLeitor()) return;
    try {
        if (!LeitorEstaAtivo()) {
            lbMensagemSenhaBiometrica_->setText(QStringLiteral("Efetuando ativação do leitor biométrico..."));
            // On failure the panel stays hidden and the method returns before any read handler is
            // registered.
            if (!LeitorAtivarSeInativo()) {
                lbMensagemSenhaBiometrica_->setText(
                    QStringLiteral("Não foi possível ativar o leitor(Tecle F2 para tentar novamente.)"));
                return;
            }
        }
        lbMensagemSenhaBiometrica_->setText(QStringLiteral("Leitor biométrico ativado."));
        // Registers this dialog's read handler and has the users loaded before listening starts.
        LeitorRegistraJanela();
        if (!usuariosDigitais_) usuariosDigitais_ = FCarregaUsuariosAlcada();
        // Grows from 137 to 165, so the panel placed at y=137 becomes visible.
        setFixedHeight(height() + kAlturaPainel);
        panelBiometria_->show();
    } catch (const std::exception& e) {
        // A reader exception only warns; the dialog stays usable by password at the size set so
        // far.
        TMessageUtil::ShowWarning(std::string("Problemas ao iniciar leitor biométrico.\rMotivo: ") + e.what());
    }
}

std::vector<TFSenhaAlcada::UsuarioDigital> TFSenhaAlcada::FCarregaUsuariosAlcada() {
    db::Query q(TConexao::getInstancia().GetConnection());
    // Only users with all three fingerprint columns filled are candidates, ordered by user.
    q.SetSql("Select Usuario, Senha, Digital1, Digital2, Digital3 From CadUsua\n"
             "Where Digital1 <> '' and Digital2 <> '' and Digital3 <> ''\nOrder By Usuario");
    std::vector<UsuarioDigital> usuarios;
    for (q.Open(); !q.Eof(); q.Next())
        usuarios.push_back({q.FieldByName("Usuario").AsString(), q.FieldByName("Senha").AsString(),
                            {q.FieldByName("Digital1").AsString(), q.FieldByName("Digital2").AsString(),
                             q.FieldByName("Digital3").AsString()}});
    return usuarios;
}

// Called from the reader's read handler, with mensagemLeitor_ already holding the reader's text.
void TFSenhaAlcada::PDigitalLidaAlcada() {
    if (!ExisteLeitor()) return;
    std::string mensagem;
    if (const auto usuario = LeitorIdentificar(mensagem)) {
        edUsuario_->setText(QString::fromStdString(usuario->usuario));
        // The stored password is decoded so that FValidaAlcada checks it exactly as if it had been
        // typed.
        edSenha_->setText(QString::fromStdString(DecodeStoredPassword(usuario->usuario, usuario->senha)));
        // A finger match alone does not approve: the user must still pass the same check as Ok.
        if (FValidaAlcada()) {
            lbMensagemSenhaBiometrica_->setText(QString::fromStdString(mensagem));
            PAprova();
        } else {
            lbMensagemSenhaBiometrica_->setText(QStringLiteral("Não foi possível validar usuário."));
        }
    } else {
        // No match: the previous message is cleared and the fields keep what they had.
        lbMensagemSenhaBiometrica_->clear();
        TMessageUtil::ShowWarning("Permissão não concedida.");
    }
}

void TFSenhaAlcada::PReativaLeitorAlcada() {
    // Swaps the message for the waiting label and disables the button so it cannot be pressed
    // again during the blocking restart.
    lbMensagemSenhaBiometrica_->hide();
    lbAguardaLeitor_->show();
    btReativarLeitor_->setEnabled(false);
    // Lets the swapped labels paint before the reader calls block the event loop.
    QApplication::processEvents();
    struct Restore {
        TFSenhaAlcada& w;
        // Runs on every exit from this method, including an exception on its way to Guarded, so
        // the panel never stays in its waiting state.
        ~Restore() {
            util::FocusOn(w.edUsuario_)();
            w.lbAguardaLeitor_->hide();
            w.lbMensagemSenhaBiometrica_->show();
            w.btReativarLeitor_->setEnabled(true);
        }
    } restore{*this};
    if (!ExisteLeitor()) {
        TMessageUtil::ShowWarning("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor esta "
                                  "instalado corretamente e reinicie o sistema.");
    } else if (LeitorReiniciar()) {
        // After a restart the whole start-up runs again: height, activation, handler registration
        // and panel.
        PIniciaLeitorAlcada();
        TMessageUtil::ShowInformation("Reativação feita com sucesso.");
    } else {
        TMessageUtil::ShowInformation(
            "Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.");
    }
}

// Example: a wrong password clears only the password field and focuses it, while an unknown user
// clears the user field and focuses that.
bool TFSenhaAlcada::FValidaAlcada() {
    using Falha = SenhaAlcadaCheck::Falha;
    const auto r = SenhaAlcadaCheck::FValidaAlcada(TConexao::getInstancia().GetConnection(),
                                                    edUsuario_->text().toStdString(), edSenha_->text().toStdString());
    QLineEdit* focus = edUsuario_;
    switch (r.falha) {
        case Falha::Nenhuma: return true;
        case Falha::NaoCadastrado: edUsuario_->clear(); break;
        case Falha::Inativo:
            edUsuario_->clear();
            edSenha_->clear();
            break;
        case Falha::SenhaInvalida:
            edSenha_->clear();
            focus = edSenha_;
            break;
        case Falha::NaoGerente: break;
    }
    // Whether the text is a warning or information is decided by SenhaAlcadaCheck, not here.
    if (r.kind == DialogKind::Warning)
        TMessageUtil::ShowWarning(r.text, util::FocusOn(focus));
    else
        TMessageUtil::ShowInformation(r.text, util::FocusOn(focus));
    util::FocusOn(focus)();
    return false;
}

void TFSenhaAlcada::PAprova() {
    // aprovado_ and usuarioAprovador_ are what the caller reads after the modal display, so they
    // are set before accept() ends it.
    aprovado_ = true;
    usuarioAprovador_ = edUsuario_->text().toStdString();
    accept();
}

void TFSenhaAlcada::BtOkClick() {
    if (FValidaAlcada()) PAprova();
}

bool TFSenhaAlcada::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Up without modifiers moves focus backwards, the reverse of the Tab order.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Up) {
            focusNextPrevChild(false);
            return true;
        }
        // F2 reactivates only while the panel is visible, that is, after the reader started
        // successfully.
        if (key->key() == Qt::Key_F2 && panelBiometria_->isVisible()) {
            Guarded([this] { PReativaLeitorAlcada(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Every accept and reject ends here, so FormClose runs before the dialog's result is set.
void TFSenhaAlcada::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFSenhaAlcada::FormClose() {
    // closed_ makes FormClose run only once even if done is called again; it also stops the
    // deferred mode change in LeitorRegistraJanela.
    if (closed_) return;
    closed_ = true;
    if (ExisteLeitor()) LeitorLiberaJanela();
    // Dropping the list means a later show loads the users again.
    usuariosDigitais_.reset();
}

// The reader's operations, on the process-wide reader of the login window.
bool TFSenhaAlcada::ExisteLeitor() const { return static_cast<bool>(gSenhaBiometrica); }
// These dereference gSenhaBiometrica; each caller checks ExisteLeitor first.
bool TFSenhaAlcada::LeitorEstaAtivo() { return gSenhaBiometrica->EstaAtivo(); }
bool TFSenhaAlcada::LeitorAtivarSeInativo() { return gSenhaBiometrica->AtivarSeInativo(); }

void TFSenhaAlcada::LeitorRegistraJanela() {
    TSenhaBiometrica& leitor = *gSenhaBiometrica;
    // Clears any capture-notice handler left by another window before this dialog takes the read
    // handler.
    leitor.SetOnAvisoCaptura(nullptr, {});
    // The handler keeps the reader's message for LeitorIdentificar and runs the read guarded, so
    // an exception from validation or approval becomes an error dialog.
    leitor.SetOnLeitura(this, [this](void*, int, const std::string& mensagem) {
        mensagemLeitor_ = mensagem;
        Guarded([this] { PDigitalLidaAlcada(); });
    });
    leitor.SetOnFalha(ShowNotice);
    // The users are there before the first finger: a blocking capture reads one at once.
    if (!usuariosDigitais_) usuariosDigitais_ = FCarregaUsuariosAlcada();
    // Listening starts from the event loop, so that a capture that approves at once closes a
    // dialog whose modal display has begun.
    // A blocking capture may fail inside: shown, never left to the event loop.
    QTimer::singleShot(0, this, [this] {
        Guarded([this] {
            // The mode is set only if the dialog has not closed meanwhile and the reader's read
            // owner is still this dialog.
            if (!closed_ && gSenhaBiometrica && gSenhaBiometrica->DonoLeitura() == this)
                gSenhaBiometrica->DefinirModo(3);
        });
    });
}

void TFSenhaAlcada::LeitorLiberaJanela() {
    gSenhaBiometrica->ModoDesligado();
    gSenhaBiometrica->LimparEventos();
}

bool TFSenhaAlcada::LeitorReiniciar() { return gSenhaBiometrica->Reiniciar(); }

std::optional<TFSenhaAlcada::UsuarioDigital> TFSenhaAlcada::LeitorIdentificar(std::string& mensagem) {
    // The message comes from the last read handler call, not from Identificar.
    mensagem = mensagemLeitor_;
    // The loaded users are copied into the reader's collection type; with no list loaded the
    // collection is empty and Identificar has nothing to match.
    TColecaoUsuarioBiometrico usuarios;
    if (usuariosDigitais_)
        for (const auto& u : *usuariosDigitais_)
            usuarios.Adicionar({u.usuario, u.senha, {u.digitais[0], u.digitais[1], u.digitais[2]}});
    const auto achado = gSenhaBiometrica->Identificar(usuarios);
    if (!achado) return std::nullopt;
    // The match is turned back into UsuarioDigital, with user and password taken from the reader's
    // result.
    return UsuarioDigital{achado->Usuario, achado->Senha,
                          {achado->Digitais.Digital1, achado->Digitais.Digital2, achado->Digitais.Digital3}};
}
