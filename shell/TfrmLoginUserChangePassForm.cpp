#include "TfrmLoginUserChangePassForm.h"

#include "TWButtonsDialog.h"
#include "WDialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmLoginUserChangePassForm::TfrmLoginUserChangePassForm(const QString& login, QWidget* parent)
    : TfrmDialogoVista_Parent(parent)
{
    setObjectName(QStringLiteral("frmLoginUserChangePassForm"));
    setWindowTitle(QStringLiteral("Alteração de Senha"));
    lbTituloVista->setText(QStringLiteral("Alteração de Senha"));
    auto* box = new QVBoxLayout(clientArea());
    box->addWidget(new QLabel(QStringLiteral("Informe a nova senha"), clientArea()));
    auto* form = new QFormLayout;
    box->addLayout(form);
    lbUsuario = new QLabel(login, clientArea());
    lbUsuario->setObjectName(QStringLiteral("lbUsuario"));
    lbUsuario->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Usuário"), lbUsuario);
    edSenhaNova = new QLineEdit(clientArea());
    edSenhaNova->setObjectName(QStringLiteral("edSenhaNova"));
    edSenhaNova->setMaxLength(30);
    edSenhaNova->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Senha"), edSenhaNova);
    edSenhaConfirma = new QLineEdit(clientArea());
    edSenhaConfirma->setObjectName(QStringLiteral("edSenhaConfirma"));
    edSenhaConfirma->setMaxLength(30);
    edSenhaConfirma->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Confirme a senha"), edSenhaConfirma);
    box->addStretch();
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
