#pragma once
// The rights notice shown after each login: the program, its version and its maker.
#include <QDialog>

class QLabel;

class TFInformacaoRedud : public QDialog {
public:
    explicit TFInformacaoRedud(QWidget* parent = nullptr);

    // Creates the window and shows it modally; it frees itself when closed.
    static void Mostrar(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
