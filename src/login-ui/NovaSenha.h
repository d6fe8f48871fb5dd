#pragma once
// "Altera Senha": the logging-in user replaces their own password. Opened by the login
// window, a new one for each request.
#include <QDialog>

#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

class TFNovaSenha : public QDialog {
public:
    // Placed 70 pixels below and 50 to the right of the login window's corner.
    // With `codigoConferido` (the stored code the current password was checked against) OK
    // writes only while that code is still stored: another session's change is not undone.
    TFNovaSenha(QWidget* login, std::string usuario, std::optional<std::string> codigoConferido = {});

    // Creates the window, shows it modally and returns the saved password (none: nothing saved).
    static std::optional<std::string> Abrir(QWidget* login, const std::string& usuario,
                                            std::optional<std::string> codigoConferido = {});

    const std::optional<std::string>& NovaSenha() const { return novaSenha_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void FormActivate();
    void SenhaNovaExit();
    void ConfirmaSenhaExit();
    void BtOkClick();
    void Recusa(const std::string& text, QLineEdit* focus);

    std::string usuario_;
    std::optional<std::string> codigoConferido_;
    std::optional<std::string> novaSenha_;
    QLineEdit *senhaNova_, *confirmaSenha_;
    QPushButton *btOk_, *bitBtn1_;
    bool activated_ = false;
};
