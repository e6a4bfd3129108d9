#include "TfrmFaixas.h"

#include "TWSessao.h"
#include "TWStringGrid.h"

namespace {
// The event of a band as "071 EXTRA 50%"; none: NULL.
QString eventoDaFaixa(const QString& coluna)
{
    return QStringLiteral("(SELECT rtrim(dbo.fn_zerodigit(eve_cod, 3)) || ## ## || rtrim(eve_descricao) FROM dbo.eventos "
                          "WHERE eve_ind = %1)")
        .arg(coluna);
}
}  // namespace

TfrmFaixas::TfrmFaixas(TWSessao& sessao, TFaixasAcoes acoes, QWidget* parent)
    : TWListWindow(parent), m_sessao(sessao), m_acoes(std::move(acoes))
{
    QString sql = QStringLiteral("SELECT btrim(fai_descricao), ");
    for (const char* prefixo : {"fai_evento", "fai_not_evento"})
        for (int n = 1; n <= 4; ++n)
            sql += eventoDaFaixa(QLatin1String(prefixo) + QString::number(n)) + QStringLiteral(", ");
    sql += QStringLiteral("fai_ind FROM dbo.faixas WHERE fai_grupo = $1 ORDER BY fai_descricao");

    TWListDescriptor d;
    d.Name = QStringLiteral("frmFaixas");
    d.Caption = QStringLiteral("Faixas de Cálculo");
    d.Conn = m_sessao.Conexao();
    d.Sql = sql;
    d.Columns = {{QStringLiteral("Descrição"), QStringLiteral("220"), QStringLiteral("L")},
                 {QStringLiteral("Eventos"), QStringLiteral("100%"), QStringLiteral("L")}};
    for (int c = 2; c <= 9; ++c)
        d.Columns << TWListColumn{QString(), QStringLiteral("0"), c == colIndice ? QStringLiteral("R") : QStringLiteral("L")};
    d.KeyColumn = colIndice;
    d.Table = QStringLiteral("dbo.faixas");
    d.KeyField = QStringLiteral("fai_ind");
    d.DeleteRight = QStringLiteral("001.016");
    d.Login = m_sessao.Login();
    // Schedules and parameter tables that named a deleted table keep its key (they then use none).
    d.AfterDelete = m_acoes.Alteradas;
    d.NewCaption = QStringLiteral("Nova Faixa");
    if (m_acoes.Editar)
        d.Edit = m_acoes.Editar;
    d.PrintTitle = QStringLiteral("Faixas de Cálculo");
    Configure(d);
}

void TfrmFaixas::CarregarLista()
{
    SetQuery(Descriptor().Sql, {m_sessao.GrupoAtivo()});
    TWListWindow::CarregarLista();
    // the day bands' events, joined, in column 1
    for (int r = sgLista->FixedRows(); r < sgLista->RowCount(); ++r) {
        QStringList eventos;
        for (int c = colEvento1; c < colEvento1 + 4; ++c)
            if (!sgLista->Cells(c, r).trimmed().isEmpty())
                eventos << sgLista->Cells(c, r).trimmed();
        sgLista->setCells(colEvento1, r, eventos.join(QStringLiteral(" | ")));
    }
}
