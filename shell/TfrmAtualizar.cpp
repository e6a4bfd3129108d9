#include "TfrmAtualizar.h"
#include "ui_TfrmAtualizar.h"

#include "PgConnection.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "WFiles.h"

TfrmAtualizar::TfrmAtualizar(TWSessao& sessao, QWidget* parent) : TfrmDialogo_Parent(parent)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmAtualizar"));
    setWindowTitle(QStringLiteral("Dados do Sistema"));
    setTitulo(QStringLiteral("Dados do Sistema"));
    resize(460, 330);

    ui.lbVersao->setText(FormatFileVersion(QString(), QStringLiteral("%d.%d.%d.%d")));
    const QString secao = QStringLiteral("Atualizacoes");
    if (const TWRegistry* reg = sessao.Configuracoes()) {
        ui.lbUltimaVerificacao->setText(
            reg->ReadValue(secao, QStringLiteral("Ultima verificacao"), QStringLiteral("-"), true));
        ui.lbUltimoDownload->setText(
            reg->ReadValue(secao, QStringLiteral("Ultimo download"), QStringLiteral("-"), true));
        ui.cbVerificar->setChecked(reg->ReadValue(secao, QStringLiteral("Verificar automaticamente"),
                                                  QStringLiteral("1"), true) == QLatin1String("1"));
        connect(ui.cbVerificar, &QCheckBox::toggled, this, [reg, secao](bool on) {
            reg->WriteValue(secao, QStringLiteral("Verificar automaticamente"), on ? "1" : "0");
        });
    }
    if (const TWLogin* login = sessao.Login()) {
        ui.lbServidor->setText(login->Server.toUpper());
        ui.lbDatabase->setText(login->Database.toUpper());
    }
    PgConnection* conn = sessao.Conexao();
    // A login from the command line or a local socket leaves the names to the connection.
    if (conn && ui.lbServidor->text().isEmpty())
        ui.lbServidor->setText(conn->params().host.toUpper());
    if (conn)
        ui.lbEspaco->setText(
            conn->scalar(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))")).toString());
    // The button has no action of its own (the check runs at start-up); shown disabled so it promises none.
    ui.btVerificar->setEnabled(false);
    ui.btVerificar->setToolTip(
        QStringLiteral("As atualizações são verificadas ao iniciar o programa, com a opção acima marcada"));
}
