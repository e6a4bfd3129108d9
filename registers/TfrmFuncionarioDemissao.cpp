#include "TfrmFuncionarioDemissao.h"
#include "ui_TfrmFuncionarioDemissao.h"

#include "CadastroFuncionarios.h"
#include "ItemFuncionario.h"
#include "PgConnection.h"
#include "TWButtonsDialog.h"
#include "TWComboDate.h"
#include "TWSessao.h"
#include "WDialogs.h"

#include <QStyle>

namespace {
QVariant chaves(const QList<int>& funcionarios)
{
    QVariantList v;
    for (const int k : funcionarios)
        v << k;
    return PgArray(PgArray::Integer, v);
}
}  // namespace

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
    if (PgConnection* conn = m_sessao.Conexao()) {
        const QDate data = ui.edData->date();
        // whose date changes, and the first day it moves: the day after the earlier of the two dates
        // (a dismissal keeps its own day; its undoing gives back the days after the old one)
        const PgResult r = conn->exec(
            QStringLiteral("SELECT func_ind, least(func_dt_dem::date, $2::date) + 1 FROM dbo.funcionarios "
                           "WHERE func_ind = ANY($1::integer[]) AND func_dt_dem::date IS DISTINCT FROM $2::date "
                           "ORDER BY func_ind"),
            {chaves(m_funcionarios), data.isValid() ? QVariant(data) : QVariant()});
        TListaFuncionarios mudam;
        QDate desde;
        for (int i = 0; i < r.rowCount(); ++i) {
            TItemFuncionario item;
            item.Id = r.value(i, 0).toInt();
            mudam << item;
            const QDate d = r.value(i, 1).toDate();
            if (!desde.isValid() || d < desde)
                desde = d;
        }
        // the date and the days it moves together, or neither (a busy employee's days undo both)
        PgTransaction t(*conn);
        DefinirDemissao(*conn, m_funcionarios, data);
        if (!mudam.isEmpty())
            m_sessao.Abrir(
                QStringLiteral("ReconstruirDiasDemissao"),
                {{QStringLiteral("funcionarios"), QVariant::fromValue(mudam)}, {QStringLiteral("dia"), desde}});
        t.commit();
    }
    validate = true;
}
