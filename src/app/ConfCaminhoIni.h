#pragma once
// The database path window: asks for the database path, user and password and writes them
// to caminho.ini. Shown at start-up only while caminho.ini is missing.
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFConfCaminhoIni : public QDialog {
    Q_OBJECT

public:
    // Runs the file dialog; empty when the user chose nothing.
    using FileChooser = std::function<std::optional<QString>(QWidget* parent)>;

    explicit TFConfCaminhoIni(QWidget* parent = nullptr);

    // True after Esc: the user asked to end the program (nothing was written).
    bool TerminateRequested() const { return terminateRequested_; }
    // Tests replace the modal file dialog.
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    void FormShow();
    void FormKeyDown();  // Esc; Enter is the shared key preview's
    void BitBtn1Click();
    void BtOkClick();
    void BtCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CenterOnScreen();

    QLineEdit* Caminho;
    QPushButton* BitBtn1;
    QLineEdit* Usuario;
    QLineEdit* Senha;
    QPushButton* BtOk;
    QPushButton* BtCancelar;

    FileChooser chooseFile_;
    bool terminateRequested_ = false;
};
