#include "TfrmAtualizar.h"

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
    lbTitulo->setText(QStringLiteral("Dados do Sistema"));
    resize(460, 330);

    lbVersao->setText(FormatFileVersion(QString(), QStringLiteral("%d.%d.%d.%d")));
    const QString secao = QStringLiteral("Atualizacoes");
    if (const TWRegistry* reg = sessao.Configuracoes()) {
        lbUltimaVerificacao->setText(reg->ReadValue(secao, QStringLiteral("Ultima verificacao"), QStringLiteral("-"), true));
        lbUltimoDownload->setText(reg->ReadValue(secao, QStringLiteral("Ultimo download"), QStringLiteral("-"), true));
        cbVerificar->setChecked(reg->ReadValue(secao, QStringLiteral("Verificar automaticamente"), QStringLiteral("1"), true) == QLatin1String("1"));
        connect(cbVerificar, &QCheckBox::toggled, this, [reg, secao](bool on) {
            reg->WriteValue(secao, QStringLiteral("Verificar automaticamente"), on ? "1" : "0");
        });
    }
    if (const TWLogin* login = sessao.Login()) {
        lbServidor->setText(login->Server.toUpper());
        lbDatabase->setText(login->Database.toUpper());
    }
    PgConnection* conn = sessao.Conexao();
    // A login from the command line or a local socket leaves the names to the connection.
    if (conn && lbServidor->text().isEmpty())
        lbServidor->setText(conn->params().host.toUpper());
    if (conn)
        lbEspaco->setText(conn->scalar(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))")).toString());
    // The button has no action of its own (the check runs at start-up); shown disabled so it promises none.
    btVerificar->setEnabled(false);
    btVerificar->setToolTip(QStringLiteral("As atualizações são verificadas ao iniciar o programa, com a opção acima marcada"));
}
