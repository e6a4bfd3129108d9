#pragma once
// "Alteração de Senha": the new password of the logged-in user, typed twice.
#include "BaseWindows.h"
#include "TUiForm.h"

namespace Ui {
class frmLoginUserChangePassForm;
}  // namespace Ui

class TfrmLoginUserChangePassForm : public TfrmDialogoVista_Parent {
    Q_OBJECT
public:
    explicit TfrmLoginUserChangePassForm(const QString& login, QWidget* parent = nullptr);
    void WButtonsDialog1Ok(bool& validate);
    QString SenhaNova() const;

private:
    TUiForm<Ui::frmLoginUserChangePassForm> m_uiForm;
    Ui::frmLoginUserChangePassForm& ui = *m_uiForm;
};

// The dialog as TWLogin asks it: false when cancelled.
bool AskNewPassword(const QString& login, QString& newPassword);
