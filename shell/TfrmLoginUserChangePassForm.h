#pragma once
// "Alteração de Senha": the new password of the logged-in user, typed twice.
#include "BaseWindows.h"
#include "ui_TfrmLoginUserChangePassForm.h"

class TfrmLoginUserChangePassForm : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmLoginUserChangePassForm(const QString& login, QWidget* parent = nullptr);
    void WButtonsDialog1Ok(bool& validate);

private:
    Ui::frmLoginUserChangePassForm ui;

public:
    // The form's controls by their names, for the tests.
    QLabel* const& lbUsuario = ui.lbUsuario;
    QLineEdit* const& edSenhaNova = ui.edSenhaNova;
    QLineEdit* const& edSenhaConfirma = ui.edSenhaConfirma;
};

// The dialog as TWLogin asks it: false when cancelled.
bool AskNewPassword(const QString& login, QString& newPassword);
