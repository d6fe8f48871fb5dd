/*
 * Dialog that collects the database path, user and password and hands them to CaminhoIni::Save
 * when Ok is pressed. A successful write closes the dialog with accept. A refused check shows the
 * message and puts focus on the field the result names. The "..." button fills the path through
 * chooseFile_, which starts as a native file dialog. The key preview sets terminateRequested_ and
 * closes with reject. Centring and the analytics report run on each show that the application
 * requests, not on shows from the window system.
 */
#include "app/ConfCaminhoIni.h"

#include "data/CaminhoIni.h"
#include "data/AnalyticsHook.h"
#include "data/uMessageUtil.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"
#include "util/PasswordEcho.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// The parent owns the label. adjustSize fits it to its text, and setBuddy ties it to the field it
// names.
QLabel* AddLabel(QWidget* parent, const QString& text, QWidget* buddy, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// An empty name means the user cancelled and gives nullopt. Otherwise the chosen path is returned
// with the platform's separators.
std::optional<QString> RunFileDialog(QWidget* parent) {
    // "*.*" shown as on the shops' machines; on Linux only "*" also lists names without a dot.
    const QString file = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                      QStringLiteral("*.* (*)"));
    if (file.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(file);
}

}  // namespace

TFConfCaminhoIni::TFConfCaminhoIni(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chooseFile_(RunFileDialog) {
    setObjectName(QStringLiteral("FConfCaminhoIni"));
    setWindowTitle(QStringLiteral("Configuração"));
    setFixedSize(497, 127);

    Caminho = new QLineEdit(this);
    Caminho->setObjectName(QStringLiteral("Caminho"));
    Caminho->setGeometry(8, 24, 351, 24);

    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(362, 24, 22, 24);

    Usuario = new QLineEdit(this);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Usuario->setGeometry(8, 76, 170, 24);
    // The user field and the password field share the credential length limit of CaminhoIni.
    Usuario->setMaxLength(CaminhoIni::kMaxCredentialLength);

    Senha = new QLineEdit(this);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setGeometry(189, 76, 170, 24);
    Senha->setMaxLength(CaminhoIni::kMaxCredentialLength);
    util::EchoAsterisks(Senha);

    BtOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtOk->setGeometry(400, 22, 89, 28);

    BtCancelar = new QPushButton(QStringLiteral("&Sair"), this);
    BtCancelar->setObjectName(QStringLiteral("BtCancelar"));
    BtCancelar->setGeometry(400, 74, 89, 28);

    AddLabel(this, QStringLiteral("Caminho Base Dados"), Caminho, 8, 6);
    AddLabel(this, QStringLiteral("Usuário"), Usuario, 8, 58);
    AddLabel(this, QStringLiteral("Senha"), Senha, 189, 58);

    for (QPushButton* b : {BitBtn1, BtOk, BtCancelar}) {
        // Enter belongs to the key preview, not to a dialog default button.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(Caminho, BitBtn1);
    setTabOrder(BitBtn1, Usuario);
    setTabOrder(Usuario, Senha);
    setTabOrder(Senha, BtOk);
    setTabOrder(BtOk, BtCancelar);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    // Whatever the key preview reports ends the dialog through FormKeyDown.
    util::KeyPreview::Install(this, [this] { FormKeyDown(); });
}

void TFConfCaminhoIni::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the window where the user moved it and sends only one report
    // per requested show.
    if (event->spontaneous()) return;
    CenterOnScreen();
    FormShow();
}

// Centres the whole frame, title bar included, on the primary screen's available area. With no
// primary screen the window stays where it is.
void TFConfCaminhoIni::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TFConfCaminhoIni::FormShow() {
    StartAnalyticsReport(windowTitle().toStdString());
}

void TFConfCaminhoIni::FormKeyDown() {
    // The flag is set before reject, so code that reads it after exec returns sees it.
    terminateRequested_ = true;
    reject();
}

void TFConfCaminhoIni::BitBtn1Click() {
    if (!chooseFile_) return;
    // If the dialog is cancelled, the current path is kept and focus stays where it was.
    const std::optional<QString> file = chooseFile_(this);
    if (!file) return;
    Caminho->setText(*file);
    util::FocusNextControl(this);
}

void TFConfCaminhoIni::BtOkClick() {
    using Field = CaminhoIni::SaveResult::Field;
    const CaminhoIni::SaveResult result = CaminhoIni::Save(
        Caminho->text().toStdString(), Usuario->text().toStdString(), Senha->text().toStdString());
    // Only a write that succeeded closes the dialog with accept.
    if (result.written) {
        accept();
        return;
    }
    QWidget* focus = nullptr;
    // Field::None leaves focus null; the message box still shows.
    switch (result.field) {
        case Field::Caminho: focus = Caminho; break;
        case Field::Usuario: focus = Usuario; break;
        case Field::Senha: focus = Senha; break;
        case Field::None: break;
    }
    TMessageUtil::MessageBox(result.message, "Informação", DialogIcon::Information,
                             util::FocusOn(focus));
    // A refused check keeps the window open; a failed write closes it all the same.
    if (result.field == Field::None) reject();
}

void TFConfCaminhoIni::BtCancelarClick() { reject(); }
