/*
 * A small fixed-size dialog in which a user types a new password twice. Each field is checked
 * through NovaSenhaCheck when it is left, and OK runs the full check and then saves through the
 * main connection. A refusal shows a warning and puts the focus back on the field concerned. Abrir
 * builds one window per request, runs it modally and returns the password only when the save
 * succeeded.
 */
#include "login-ui/NovaSenha.h"

#include "data/AnalyticsHook.h"
#include "data/funcoes.h"
#include "login/NovaSenhaCheck.h"
#include "util/FieldExit.h"
#include "util/Focus.h"
#include "util/KeyPreview.h"
#include "util/Modal.h"
#include "util/PasswordEcho.h"
#include "util/UpperCaseEdit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Both password fields are identical: at most 8 characters, shown as asterisks, forced to upper
// case, and placed at a fixed geometry.
QLineEdit* PasswordEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setMaxLength(8);
    util::EchoAsterisks(edit);
    util::ForceUpperCase(edit);
    return edit;
}

}  // namespace

TFNovaSenha::TFNovaSenha(QWidget* login, std::string usuario, std::optional<std::string> codigoConferido)
    : QDialog(login, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      usuario_(std::move(usuario)),
      codigoConferido_(std::move(codigoConferido)) {
    setObjectName(QStringLiteral("FNovaSenha"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    setFixedSize(165, 74);

    // The window is small: the labels take a smaller font, as small as needed for the longer
    // one to fit between the window's edge, with a margin, and the fields.
    const QString nova = QStringLiteral("Digite a Nova Senha:");
    // kLabelWidth is 104: the fields start at x = 112, less the 6-pixel margin and a 2-pixel gap.
    constexpr int kMargin = 6, kLabelWidth = 112 - kMargin - 2;
    QFont small = font();
    // The font starts at 80% of the window's own, so a 9 pt font gives 7.2 pt. It then drops by
    // 0.25 pt per step (6.95, 6.7, …) until the longer label fits. The test stops once the size is
    // 5 pt or less, so the last step can land just under 5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    while (QFontMetrics(small).horizontalAdvance(nova) > kLabelWidth && small.pointSizeF() > 5)
        small.setPointSizeF(small.pointSizeF() - 0.25);
    auto* lb1 = new QLabel(nova, this);
    lb1->setObjectName(QStringLiteral("lbSenhaNova"));
    lb1->setFont(small);
    lb1->setGeometry(kMargin, 4, kLabelWidth, 20);
    senhaNova_ = PasswordEdit(this, "SenhaNova", {112, 4, 50, 20});
    auto* lb2 = new QLabel(QStringLiteral("Confirme a Senha:"), this);
    lb2->setObjectName(QStringLiteral("lbConfirmaSenha"));
    lb2->setFont(small);
    lb2->setGeometry(kMargin, 27, kLabelWidth, 20);
    confirmaSenha_ = PasswordEdit(this, "ConfirmaSenha", {112, 27, 50, 20});
    // Icon-only buttons; autoDefault is off so Enter never clicks the focused one.
    btOk_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), {}, this);
    btOk_->setObjectName(QStringLiteral("BtOk"));
    btOk_->setToolTip(QStringLiteral("Confirmar"));
    btOk_->setGeometry(108, 50, 26, 22);
    btOk_->setAutoDefault(false);
    bitBtn1_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), {}, this);
    bitBtn1_->setObjectName(QStringLiteral("BitBtn1"));
    bitBtn1_->setToolTip(QStringLiteral("Confirmar"));
    bitBtn1_->setGeometry(136, 50, 26, 22);
    bitBtn1_->setAutoDefault(false);
    // The Tab chain runs new password → confirmation → OK → cancel; Up walks it backwards through
    // eventFilter.
    setTabOrder(senhaNova_, confirmaSenha_);
    setTabOrder(confirmaSenha_, btOk_);
    setTabOrder(btOk_, bitBtn1_);

    // FormCreate: the place beside the login window.
    if (login) move(login->frameGeometry().topLeft() + QPoint(50, 70));

    // The key preview's handler rejects the window, so no password is kept and Abrir returns none.
    util::KeyPreview::Install(this, [this] { reject(); });
    // The filter on these four controls is what gives Up its meaning in eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(senhaNova_), static_cast<QWidget*>(confirmaSenha_),
                       static_cast<QWidget*>(btOk_), static_cast<QWidget*>(bitBtn1_)})
        w->installEventFilter(this);
    // Checks run only when OnExit reports the exit as `enter`; any other way of leaving the field
    // checks nothing.
    util::OnExit(senhaNova_, [this](bool enter) {
        if (enter) SenhaNovaExit();
    });
    util::OnExit(confirmaSenha_, [this](bool enter) {
        if (enter) ConfirmaSenhaExit();
    });
    connect(btOk_, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { reject(); });
}

// novaSenha_ is set only after a successful save, so a reject, or a close before any save, returns
// an empty optional.
std::optional<std::string> TFNovaSenha::Abrir(QWidget* login, const std::string& usuario,
                                               std::optional<std::string> codigoConferido) {
    TFNovaSenha window(login, usuario, std::move(codigoConferido));
    util::ExecModal(window);
    return window.NovaSenha();
}

void TFNovaSenha::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormActivate is also called from changeEvent; its activated_ flag makes whichever call comes
    // second do nothing.
    FormShow();
    // Without a window manager no activation may come: the fields are prepared here as well.
    FormActivate();
}

void TFNovaSenha::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only gaining the activation counts; losing it is ignored.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

bool TFNovaSenha::eventFilter(QObject* watched, QEvent* event) {
    // Up moves to the previous control.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare Up is consumed; with any modifier, or any other key, the event goes on to
        // the control.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFNovaSenha::FormShow() { StartAnalyticsReport(windowTitle().toStdString()); }

void TFNovaSenha::FormActivate() {
    // Only the first activation: a refusal's dialog returning the activation keeps the typing.
    if (activated_) return;
    activated_ = true;
    // Both fields start empty and the typing starts in the new password.
    senhaNova_->clear();
    confirmaSenha_->clear();
    senhaNova_->setFocus();
}

void TFNovaSenha::Recusa(const std::string& text, QLineEdit* focus) {
    TMessageUtil::ShowWarning(text, util::FocusOn(focus));
    // The field also takes the focus directly once the warning returns.
    focus->setFocus();
}

void TFNovaSenha::SenhaNovaExit() {
    // A returned refusal means the new password was refused; an empty result lets the focus move
    // on.
    if (const auto r = NovaSenhaCheck::SenhaNovaExit(senhaNova_->text().toStdString())) Recusa(r->text, senhaNova_);
}

void TFNovaSenha::ConfirmaSenhaExit() {
    if (const auto r = NovaSenhaCheck::ConfirmaSenhaExit(senhaNova_->text().toStdString(),
                                                          confirmaSenha_->text().toStdString())) {
        // The check decides whether the confirmation is emptied before the warning.
        if (r->clearConfirma) confirmaSenha_->clear();
        Recusa(r->text, confirmaSenha_);
    }
}

// Order matters: the full check runs before anything touches the database, and novaSenha_ is set
// before accept so NovaSenha() can read it after exec ends.
void TFNovaSenha::BtOkClick() {
    try {
        const std::string nova = senhaNova_->text().toStdString();
        if (const auto r = NovaSenhaCheck::Check(nova, confirmaSenha_->text().toStdString())) {
            if (r->clearConfirma) confirmaSenha_->clear();
            Recusa(r->text, r->focus == NovaSenhaCheck::Field::SenhaNova ? senhaNova_ : confirmaSenha_);
            return;
        }
        db::Connection& connection = MainConnection();
        try {
            // The pointer is null without a checked code; with one, the header's rule applies and
            // only a still-stored code is overwritten.
            NovaSenhaCheck::Save(connection, usuario_, nova, codigoConferido_ ? &*codigoConferido_ : nullptr);
        } catch (const std::exception& e) {
            // The save's failure is a warning; the window stays open for another try.
            TMessageUtil::ShowWarning(e.what());
            return;
        }
        novaSenha_ = nova;
        accept();
    } catch (const std::exception& e) {
        // Any other failure, such as getting the main connection or running the check itself, is
        // shown as an error and the window stays open.
        TMessageUtil::ShowError(e.what());
    }
}
