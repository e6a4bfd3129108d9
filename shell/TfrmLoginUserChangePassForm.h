#pragma once
// "Alteração de Senha": the new password of the logged-in user, typed twice.
#include "BaseWindows.h"

class QLineEdit;

class TfrmLoginUserChangePassForm : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmLoginUserChangePassForm(const QString& login, QWidget* parent = nullptr);
    QLabel* lbUsuario;
    QLineEdit* edSenhaNova;
    QLineEdit* edSenhaConfirma;
    void WButtonsDialog1Ok(bool& validate);
};

// The dialog as TWLogin asks it: false when cancelled.
bool AskNewPassword(const QString& login, QString& newPassword);
