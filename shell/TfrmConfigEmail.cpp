#include "TfrmConfigEmail.h"
#include "ui_TfrmConfigEmail.h"

#include "EmailApontamento.h"
#include "TWButtonsDialog.h"
#include "TWFormTable.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WErrors.h"

TfrmConfigEmail::TfrmConfigEmail(TWSessao& sessao, QWidget* parent) : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmConfigEmail"));
    setWindowTitle(QStringLiteral("E-mail"));
    setTituloVista(QStringLiteral("Configurações de E-mail"));
    TWBindAssociateLabels(this);
    resize(440, 390);

    // the sender unscrambles these two with the same factors
    ui.edEmailUsuario->setEncryptFactor(1);
    ui.edEmailSenha->setEncryptFactor(2);

    ftUsuario = new TWFormTable(this);
    ftUsuario->setObjectName(QStringLiteral("ftUsuario"));
    ftUsuario->setConnection(sessao.Conexao());
    ftUsuario->setTable(QStringLiteral("Usuarios"));
    ftUsuario->setTagField(QStringLiteral("USU_IND"));
    // the settings are saved as they stand, also fields emptied
    ftUsuario->setSaveOnlyChanged(false);
    ftUsuario->OnAfterReadTable = [this] {
        if (!ui.rbSSL->isChecked() && !ui.rbTLS->isChecked())
            ui.rbNenhum->setChecked(true);
    };
    if (sessao.Usuario() > 0)
        ftUsuario->setIndice(sessao.Usuario());
    else
        ui.rbNenhum->setChecked(true);

    connect(ui.lbPortaPadrao, &TLinkLabel::clicked, this, [this] { ui.edEmailPorta->setText(QStringLiteral("25")); });
    if (TWRegistry* reg = sessao.Configuracoes())
        ui.ckCertificadoProprio->setChecked(OpEmailCertificadoProprio.Ler(*reg));
    ui.lbAvisoCertificado->setVisible(ui.ckCertificadoProprio->isChecked());
    connect(ui.ckCertificadoProprio, &QCheckBox::toggled, ui.lbAvisoCertificado, &QWidget::setVisible);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmConfigEmail::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (m_sessao.Usuario() <= 0)
        throw WError(QStringLiteral("É necessário logar como um usuário válido para alterar estas configurações"));
    const QString porta = ui.edEmailPorta->text().trimmed();
    if (!porta.isEmpty() && (porta.toInt() < 1 || porta.toInt() > 65535)) {
        ui.edEmailPorta->setFocus();
        throw WError(QStringLiteral("Porta inválida: informe um número de 1 a 65535."));
    }
    ftUsuario->Save();
    if (TWRegistry* reg = m_sessao.Configuracoes())
        OpEmailCertificadoProprio.Gravar(*reg, ui.ckCertificadoProprio->isChecked());
    validate = true;
}
