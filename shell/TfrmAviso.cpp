#include "TfrmAviso.h"

#include "TWRegistry.h"
#include "TWSessao.h"

#include <QCloseEvent>

TfrmAviso::TfrmAviso(TWSessao& sessao, QWidget* parent) : TWForm(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmAviso"));
    setWindowTitle(QStringLiteral("Aviso"));
    resize(560, 470);
    connect(btFechar, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmAviso::closeEvent(QCloseEvent* e)
{
    if (const TWRegistry* reg = m_sessao.Configuracoes()) {
        const QString secao = QStringLiteral("Opcoes");
        if (reg->ReadValue(secao, QStringLiteral("Aviso numero"), QStringLiteral("0")).toInt() < NumeroAvisoAtual)
            reg->WriteValue(secao, QStringLiteral("Aviso numero"), NumeroAvisoAtual);
        reg->WriteValue(secao, QStringLiteral("Nao Exibir aviso"), cbNaoExibir->isChecked() ? "1" : "0");
    }
    TWForm::closeEvent(e);
}
