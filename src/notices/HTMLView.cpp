/*
 * Shows a notice page carried by the program in a modal dialog and decides whether it may close.
 * Exibir sets the checkbox and supervisor flag, calls Navegar to load the page (whose <title>
 * becomes the caption), runs the dialog and logs the acknowledgement when it ends Accepted. Esc,
 * the close button and OK's accept all pass through done, which refuses unless porOk_ was set on
 * the OK path or a stop was requested.
 */
#include "notices/HTMLView.h"

#include "data/AnalyticsHook.h"
#include "data/StopRequest.h"
#include "data/uMessageUtil.h"
#include "approval/SenhaAlcada.h"
#include "login/USessao.h"
#include "notices/AvisoCodigoBeneficio.h"
#include "notices/HTMLRecursosUtil.h"
#include "util/KeyPreview.h"
#include "util/Modal.h"
#include "util/Placement.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Name of the current session's user, passed to every confirmation and log call.
std::string UsuarioLogado() { return TSessao::getInstancia().getUsuarioLogado().Usuario; }

}  // namespace

TfHTMLView::TfHTMLView(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fHTMLView"));
    setMinimumSize(779, 473);
    resize(779, 473);
    auto* layout = new QVBoxLayout(this);
    webBrowser1_ = new QTextBrowser(this);
    webBrowser1_->setObjectName(QStringLiteral("WebBrowser1"));
    webBrowser1_->setOpenLinks(false);
    layout->addWidget(webBrowser1_, 1);
    auto* linha = new QHBoxLayout;
    chkCiencia_ = new QCheckBox(
        QStringLiteral("Confirmo que estou ciente das informações e não quero que seja apresentada novamente"), this);
    chkCiencia_->setObjectName(QStringLiteral("chkCiencia"));
    linha->addWidget(chkCiencia_, 1);
    btnOk_ = new QPushButton(QStringLiteral("&OK"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    // Keeps Enter from pressing OK merely because the button has focus.
    btnOk_->setAutoDefault(false);
    linha->addWidget(btnOk_);
    layout->addLayout(linha);
    // Errors from the OK handling are shown as a message instead of leaving the Qt slot.
    connect(btnOk_, &QPushButton::clicked, this, [this] {
        try {
            btnOkClick();
        } catch (const std::exception& e) {
            TMessageUtil::ShowError(e.what());
        }
    });
    // FormKeyDown: Esc closes (FormClose may refuse it).
    util::KeyPreview::Install(this, [this] { reject(); });
    util::CentreOnOwner(*this, parent);
}

void TfHTMLView::Navegar(const std::string& endereco) {
    // An address LerURL cannot read skips the page lookup and goes straight to the error page.
    const auto lido = THTMLRecurso::LerURL(endereco);
    const auto pagina = lido ? THTMLRecurso::LerPagina(*lido) : std::nullopt;
    if (pagina) {
        webBrowser1_->setHtml(QString::fromUtf8(pagina->data(), static_cast<qsizetype>(pagina->size())));
    } else {
        // Names the decoded name when the address was readable, else the raw address; escaping
        // keeps it from adding markup to the error page.
        const QString nome = QString::fromStdString(lido ? lido->nome : endereco).toHtmlEscaped();
        webBrowser1_->setHtml(QStringLiteral("<html><head><title>%1</title></head><body><h3>%1</h3>"
                                             "<p>Não foi possível exibir a página solicitada: %2</p></body></html>")
                                  .arg(QString::fromUtf8(kTituloErro), nome));
    }
    // The caption follows the loaded page's <title>, which is kTituloErro for the error page.
    WebBrowser1TitleChange(webBrowser1_->documentTitle());
}

void TfHTMLView::WebBrowser1TitleChange(const QString& titulo) { setWindowTitle(titulo); }

void TfHTMLView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reports under the caption, which is already the page title because Exibir navigates before
    // showing.
    StartAnalyticsReport(windowTitle().toStdString());
}

void TfHTMLView::btnOkClick() {
    // Avisar warns and keeps the dialog open. PedirLiberacao needs a supervisor's approval,
    // recorded with the approver's name, before closing. A refused approval or a stop request
    // leaves the dialog open.
    switch (NoticeConfirmation::BtnOk(!chkCiencia_->isHidden(), chkCiencia_->isChecked(), exigeSupervisor_,
                                UsuarioLogado())) {
        case NoticeConfirmation::Ok::Avisar: TMessageUtil::ShowWarning(NoticeConfirmation::kFavorConfirmar); return;
        case NoticeConfirmation::Ok::Fechar: break;
        case NoticeConfirmation::Ok::PedirLiberacao: {
            TFSenhaAlcada alcada(this);
            util::ExecModal(alcada);
            if (!alcada.Aprovado() || StopRequested()) return;
            NoticeConfirmation::RegistrarLiberacao(windowTitle().toStdString(), UsuarioLogado(), alcada.UsuarioAprovador());
            break;
        }
    }
    // Set before accept(), because accept() goes through done(), which would otherwise refuse the
    // close.
    porOk_ = true;
    accept();
}

void TfHTMLView::done(int result) {
    // FormClose: without a supervisor, the box must be ticked and OK pressed; the program's
    // end closes it all the same.
    if (!StopRequested() && NoticeConfirmation::FechamentoRecusado(!chkCiencia_->isHidden(), exigeSupervisor_, porOk_)) {
        TMessageUtil::ShowWarning(NoticeConfirmation::kObrigatorio);
        return;
    }
    QDialog::done(result);
}

void TfHTMLView::Exibir(const std::string& nomeRecurso, bool exibirConfirmacao, const std::string& chaveLog,
                        bool exigeSupervisor, QWidget* parent) {
    TfHTMLView janela(parent);
    janela.setWindowTitle({});
    janela.chkCiencia_->setHidden(!exibirConfirmacao);
    janela.exigeSupervisor_ = exigeSupervisor;
    janela.Navegar(THTMLRecurso::MontarURLModulo(nullptr, nomeRecurso));
    // Only btnOkClick's accept() yields Accepted, since Esc rejects. An empty log key or a stop
    // request skips the logging.
    if (util::ExecModal(janela) == QDialog::Accepted && !chaveLog.empty() && !StopRequested())
        NoticeConfirmation::RegistrarCiencia(chaveLog, janela.windowTitle().toStdString(), UsuarioLogado());
}

void PAvisoCodigoBeneficio(const std::string& ufFilial, QWidget* parent) {
    // Shown with the confirmation box, supervisor approval required and no log key, so Exibir logs
    // nothing for it.
    if (BenefitCodeNotice::DeveExibir(ufFilial))
        TfHTMLView::Exibir(BenefitCodeNotice::kPagina, true, {}, true, parent);
}
