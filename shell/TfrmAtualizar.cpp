#include "TfrmAtualizar.h"
#include "ui_TfrmAtualizar.h"

#include "PgConnection.h"
#include "TWLogin.h"
#include "TWRegistry.h"
#include "TWSessao.h"
#include "TfrmVerifyUpgrade.h"
#include "WDialogs.h"
#include "WFiles.h"

#include <QCoreApplication>

namespace {
const QString Secao = QStringLiteral("Atualizacoes");
}  // namespace

TfrmAtualizar::TfrmAtualizar(TWSessao& sessao, QWidget* parent) : TfrmDialogo_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmAtualizar"));
    setWindowTitle(QStringLiteral("Dados do Sistema"));
    setTitulo(QStringLiteral("Dados do Sistema"));
    resize(460, 350);

    ui.lbVersao->setText(FormatFileVersion(QString(), QStringLiteral("%d.%d.%d.%d")));
    lerVerificacao();
    if (const TWRegistry* reg = sessao.Configuracoes()) {
        ui.lbUltimoDownload->setText(
            reg->ReadValue(Secao, QStringLiteral("Ultimo download"), QStringLiteral("-"), true));
        ui.cbVerificar->setChecked(reg->ReadValue(Secao, QStringLiteral("Verificar automaticamente"),
                                                  QStringLiteral("1"), true) == QLatin1String("1"));
        connect(ui.cbVerificar, &QCheckBox::toggled, this, [reg](bool on) {
            reg->WriteValue(Secao, QStringLiteral("Verificar automaticamente"), on ? "1" : "0");
        });
        VerificarAgora = [reg] { return VerificarAtualizacoesPrograma(*reg, true); };
    }
    // The names as the connection uses them: a host, a socket folder or a database differ by case.
    if (const TWLogin* login = sessao.Login()) {
        ui.lbServidor->setText(login->Server);
        ui.lbDatabase->setText(login->Database);
    }
    PgConnection* conn = sessao.Conexao();
    // A login from the command line or a local socket leaves the names to the connection.
    if (conn && ui.lbServidor->text().isEmpty())
        ui.lbServidor->setText(conn->params().host);
    if (conn)
        ui.lbEspaco->setText(
            conn->scalar(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))")).toString());
    Encerrar = [] { QCoreApplication::quit(); };
    ui.btVerificar->setEnabled(bool(VerificarAgora));
    connect(ui.btVerificar, &QPushButton::clicked, this, [this] { GuardedCall([this] { verificar(); }); });
}

void TfrmAtualizar::lerVerificacao()
{
    const TWRegistry* reg = m_sessao.Configuracoes();
    if (!reg)
        return;
    ui.lbUltimaVerificacao->setText(
        reg->ReadValue(Secao, QStringLiteral("Ultima verificacao"), QStringLiteral("-"), true));
    // A start whose check failed says so here, not only in the run log.
    const QString falha = reg->ReadValue(Secao, QStringLiteral("Falha da ultima tentativa")).trimmed();
    const QString quando = reg->ReadValue(Secao, QStringLiteral("Ultima tentativa")).trimmed();
    ui.lbFalhaVerificacao->setVisible(!falha.isEmpty());
    ui.lbFalhaVerificacao->setText(
        falha.isEmpty()
            ? QString()
            : QStringLiteral("A última tentativa de verificação%1 falhou: %2.")
                  .arg(quando.isEmpty() ? QString() : QStringLiteral(", em ") + quando + QLatin1Char(','), falha));
}

void TfrmAtualizar::verificar()
{
    if (!VerificarAgora)
        return;
    const bool iniciado = VerificarAgora();
    lerVerificacao();
    if (iniciado) {
        accept();
        if (Encerrar)
            Encerrar();
    }
}
