#include "TfrmFuncionarioDemissao.h"
#include "ui_TfrmFuncionarioDemissao.h"

#include "CadastroFuncionarios.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWSessao.h"
#include "WDialogs.h"

#include <QStyle>

TfrmFuncionarioDemissao::TfrmFuncionarioDemissao(TWSessao& sessao, QWidget* parent)
    : TfrmDialogoVista_Parent(parent), m_sessao(sessao)
{
    ui.setupUi(clientArea());
    setObjectName(QStringLiteral("frmFuncionarioDemissao"));
    setWindowTitle(QStringLiteral("Demissão"));
    setTituloVista(QStringLiteral("Demissão"));
    TWBindAssociateLabels(this);
    ui.imAviso->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    resize(380, 210);
    buttons()->OnOk = [this](bool& validate) { WButtonsDialog1Ok(validate); };
}

void TfrmFuncionarioDemissao::SetFuncionarios(const QList<int>& funcionarios, const QString& legenda)
{
    m_funcionarios = funcionarios;
    setTituloVista(legenda);
}

void TfrmFuncionarioDemissao::WButtonsDialog1Ok(bool& validate)
{
    validate = false;
    if (!ui.edData->text().trimmed().isEmpty() && !ui.edData->date().isValid())
        ShowErrorFocus(QStringLiteral("Informe uma data válida ou deixe a data em branco para desfazer a demissão."),
                       ui.edData);
    // the date and the days it moves together, or neither (a busy employee's days undo both); the
    // main window's command that opened the dialog announces both tables
    if (m_sessao.Conexao())
        DefinirDemissao(m_sessao, m_funcionarios, ui.edData->date());
    validate = true;
}
