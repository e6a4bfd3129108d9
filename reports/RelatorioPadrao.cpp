#include "RelatorioPadrao.h"

#include "DiretivasRelatorio.h"
#include "PgConnection.h"
#include "TQRStringgridReport.h"
#include "TWPreview.h"
#include "TWStringGrid.h"
#include "WGridSql.h"

#include <QStringList>

WReport MontarRelatorioSql(QWidget* dialogo, PgConnection& conn, const QString& sql, const QVariantList& params,
                           const QDateTime& agora)
{
    const TDiretivasRelatorio d = LerDiretivasRelatorio(sql);
    TWStringGrid grid(dialogo);
    grid.hide();
    grid.ColGroup = d.ColunaGrupo;
    grid.GroupBreakPage = d.GrupoQuebra;
    grid.ColGroupDisplay = d.ColunaGrupo + 1;
    grid.PrinterOrientation = d.Paisagem() ? TWPrinterOrientation::Landscape : TWPrinterOrientation::Portrait;
    grid.RowGroupHeight = 24;
    grid.AdjustLastCol = false;
    grid.ScrollVertical = false;
    grid.DiplayGroupTotal = d.GrupoTotais;
    grid.PrinterSubTitle = d.Subtitulo;
    FillGridFromSql(conn, sql, &grid, d.Alinhamentos, d.Larguras, true, true, true, params, true);

    // Widths given in percent share the page: the grid is as wide as the printed body, less the
    // gaps the printer puts before and between the columns.
    WReport pagina;
    pagina.orientation = d.Paisagem() ? QPageLayout::Landscape : QPageLayout::Portrait;
    int impressas = 0;
    const QStringList larguras = grid.ColsWidth;
    for (int c = 0; c < grid.ColCount(); ++c) {
        const QString w = c < larguras.size() ? larguras[c].trimmed() : QString();
        if (w != QLatin1String("0") && grid.ColCode(c) != QLatin1Char('-'))
            ++impressas;
    }
    grid.resize(int(pagina.bodyRect().width()) - 8 - 5 * impressas + grid.Chrome(), 400);
    grid.ApplyColsWidth();

    TQRStringgridReport rep;
    rep.StringGrid = &grid;
    rep.ReportTitle = d.Titulo;
    rep.Now = agora;
    if (!rep.BuildReport(d.Subtitulo))
        return {};
    return rep.takeReport();
}

void ImprimirRelatorioSql(QWidget* dialogo, PgConnection& conn, const QString& sql, const QVariantList& params)
{
    WReport report = MontarRelatorioSql(dialogo, conn, sql, params);
    if (report.pages.isEmpty())
        return;
    TWPreview preview(dialogo);
    preview.SetReport(std::move(report));
    preview.exec();
}

TTabelaFuncionariosRelatorio::TTabelaFuncionariosRelatorio(PgConnection& conn) : m_conn(conn)
{
    m_conn.exec(QStringLiteral("DROP TABLE IF EXISTS pg_temp.dbtfuncionarios"));
    m_conn.exec(QStringLiteral("CREATE TEMP TABLE dbtfuncionarios (func integer)"));
}

TTabelaFuncionariosRelatorio::~TTabelaFuncionariosRelatorio()
{
    try {
        m_conn.exec(QStringLiteral("DROP TABLE IF EXISTS pg_temp.dbtfuncionarios"));
    } catch (...) {
        // the connection is gone or its transaction failed: the table goes with it
    }
}

void TTabelaFuncionariosRelatorio::Inserir(const QList<int>& funcionarios)
{
    if (funcionarios.isEmpty())
        return;
    QVariantList ids;
    for (int f : funcionarios)
        ids << f;
    m_conn.exec(QStringLiteral("INSERT INTO dbtfuncionarios SELECT unnest($1::integer[])"),
                {PgArray(PgArray::Integer, ids)});
}
