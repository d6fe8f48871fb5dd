#pragma once
// The notice viewer: an HTML page the program carries, an optional confirmation box and OK.
// The page's title becomes the caption.
#include <QDialog>

#include <string>

class QCheckBox;
class QPushButton;
class QTextBrowser;

class TfHTMLView : public QDialog {
public:
    explicit TfHTMLView(QWidget* parent = nullptr);

    // Shows the page modally; after an OK with a log key, the confirmation is logged.
    static void Exibir(const std::string& nomeRecurso, bool exibirConfirmacao, const std::string& chaveLog,
                       bool exigeSupervisor, QWidget* parent = nullptr);

    // Opens a "res://" address of the program's pages; a page it does not carry shows an
    // error page.
    void Navegar(const std::string& endereco);
    void SetExigeSupervisor(bool exige) { exigeSupervisor_ = exige; }

    static constexpr const char* kTituloErro = "Página não encontrada";

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void WebBrowser1TitleChange(const QString& titulo);
    void btnOkClick();

    QTextBrowser* webBrowser1_;
    QCheckBox* chkCiencia_;
    QPushButton* btnOk_;
    bool exigeSupervisor_ = false;
    bool porOk_ = false;
};

// The login's notice step: the fiscal-benefit-code notice, when the branch's state asks for
// it and no confirmation was logged.
void PAvisoCodigoBeneficio(const std::string& ufFilial, QWidget* parent = nullptr);
