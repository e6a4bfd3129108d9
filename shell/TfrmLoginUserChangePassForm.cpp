#include "TfrmLoginUserChangePassForm.h"

#include "TWButtonsDialog.h"
#include "WDialogs.h"

TfrmLoginUserChangePassForm::TfrmLoginUserChangePassForm(const QString& login, QWidget* parent)
    : TfrmDialogoVista_Parent(parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmLoginUserChangePassForm"));
    setWindowTitle(QStringLiteral("Alteração de Senha"));
    lbTituloVista->setText(QStringLiteral("Alteração de Senha"));
    lbUsuario->setText(login);
    setFixedSize(360, 250);
    WButtonsDialog1->OnOk = [this](bool& v) { WButtonsDialog1Ok(v); };
}

void TfrmLoginUserChangePassForm::WButtonsDialog1Ok(bool& validate)
{
    if (edSenhaNova->text().isEmpty()) {
        validate = false;
        ShowErrorFocus(QStringLiteral("Informe a nova senha"), edSenhaNova, false);
    } else if (edSenhaNova->text() != edSenhaConfirma->text()) {
        validate = false;
        ShowErrorFocus(QStringLiteral("A confirmação não confere com a nova senha"), edSenhaConfirma, false);
    }
}

bool AskNewPassword(const QString& login, QString& newPassword)
{
    TfrmLoginUserChangePassForm dlg(login, MainForm());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    newPassword = dlg.edSenhaNova->text();
    return true;
}
