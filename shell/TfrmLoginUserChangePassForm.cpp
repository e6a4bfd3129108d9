#include "TfrmLoginUserChangePassForm.h"
#include "ui_TfrmLoginUserChangePassForm.h"

#include "TWButtonsDialog.h"
#include "WDialogs.h"

TfrmLoginUserChangePassForm::TfrmLoginUserChangePassForm(const QString& login, QWidget* parent)
    : TfrmDialogoVista_Parent(parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmLoginUserChangePassForm"));
    setWindowTitle(QStringLiteral("Alteração de Senha"));
    setTituloVista(QStringLiteral("Alteração de Senha"));
    ui.lbUsuario->setText(login);
    setFixedSize(360, 250);
    buttons()->OnOk = [this](bool& v) { WButtonsDialog1Ok(v); };
}

void TfrmLoginUserChangePassForm::WButtonsDialog1Ok(bool& validate)
{
    if (ui.edSenhaNova->text().isEmpty()) {
        validate = false;
        ShowErrorFocus(QStringLiteral("Informe a nova senha"), ui.edSenhaNova, false);
    } else if (ui.edSenhaNova->text() != ui.edSenhaConfirma->text()) {
        validate = false;
        ShowErrorFocus(QStringLiteral("A confirmação não confere com a nova senha"), ui.edSenhaConfirma, false);
    }
}

QString TfrmLoginUserChangePassForm::SenhaNova() const { return ui.edSenhaNova->text(); }

bool AskNewPassword(const QString& login, QString& newPassword)
{
    TfrmLoginUserChangePassForm dlg(login, MainForm());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    newPassword = dlg.SenhaNova();
    return true;
}
