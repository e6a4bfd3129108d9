#include "RelatorioPersonalizado.h"

#include "PgConnection.h"
#include "SqlHelpers.h"
#include "TQRStringgridReport.h"
#include "TWStringGrid.h"
#include "UsuarioRelatorios.h"
#include "WErrors.h"
#include "TWOpcao.h"
#include "WReport.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>

#include <algorithm>

QString CarregarRelatorioPersonalizado(PgConnection& conn, int grupo, const QString& descricao)
{
    const PgResult r = conn.exec(
        QStringLiteral(
            "SELECT rel_sql FROM dbo.relatorios WHERE rel_grupo = $1 AND rel_descricao = $2 ORDER BY rel_ind LIMIT 1"),
        {grupo, descricao});
    return r.isEmpty() ? QString() : r.value(0, 0).toString();
}

namespace {
const TWOpcaoInt OpTempoLimiteRelatorio{"Relatorios", "Tempo limite", 120};
const TWOpcaoInt OpMaximoLinhasRelatorio{"Relatorios", "Maximo de linhas", 100000};
}  // namespace

TLimitesRelatorio LerLimitesRelatorio(const TWRegistry& reg)
{
    TLimitesRelatorio l;
    if (const int t = OpTempoLimiteRelatorio.Ler(reg); t > 0)
        l.TempoLimiteSegundos = t;
    if (const int n = OpMaximoLinhasRelatorio.Ler(reg); n > 0)
        l.MaximoLinhas = n;
    return l;
}

TResultadoRelatorio ExecutarSqlRelatorio(PgConnection& conn, const QString& sql)
{
    return ExecutarSqlRelatorio(conn, sql, LerLimitesRelatorio(TWRegistry(HorvaneRegistryRoot)));
}

TResultadoRelatorio ExecutarSqlRelatorio(PgConnection& conn, const QString& sql, const TLimitesRelatorio& limites)
{
    if (sql.trimmed().isEmpty())
        throw WError(QStringLiteral("O relatório não tem comando SQL."));
    const int maximo = std::max(1, limites.MaximoLinhas);
    PgConnection report;
    AbrirConexaoRelatorios(conn, report);
    report.exec(QStringLiteral("BEGIN READ ONLY"));
    report.exec(QStringLiteral("SET LOCAL statement_timeout = '%1s'").arg(std::max(1, limites.TempoLimiteSegundos)));
    PgResult r;
    try {
        // Bound form (no parameters): the extended protocol takes exactly one statement. A query is read
        // through a cursor, one row past the limit at most; a text the cursor does not take (it is no
        // query) runs as it stands and gets the server's own answer.
        report.exec(QStringLiteral("SAVEPOINT relatorio"));
        bool cursor = true;
        try {
            report.exec(QStringLiteral("DECLARE relatorio NO SCROLL CURSOR FOR ") + sql, QVariantList{});
        } catch (const PgError& e) {
            if (!e.sqlState().startsWith(QLatin1String("42")) && e.sqlState() != QLatin1String("0A000"))
                throw;
            report.exec(QStringLiteral("ROLLBACK TO SAVEPOINT relatorio"));
            cursor = false;
        }
        if (cursor)
            r = report.exec(QStringLiteral("FETCH FORWARD %1 FROM relatorio").arg(qint64(maximo) + 1));
        else
            r = report.exec(sql, QVariantList{});
    } catch (...) {
        try {
            report.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    report.exec(QStringLiteral("ROLLBACK"));
    if (r.rowCount() > maximo)
        throw WError(QStringLiteral("O relatório tem mais de %1 linhas, o limite dos relatórios personalizados. "
                                    "Restrinja a consulta (um período, departamento ou grupo menor) e tente novamente.")
                         .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(maximo)));

    TResultadoRelatorio out;
    const SqlColumnRule plain;
    for (int c = 0; c < r.columnCount(); ++c)
        out.Colunas.append({r.columnName(c), r.columnDeclaredSize(c)});
    out.Linhas.reserve(r.rowCount());
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList row;
        row.reserve(r.columnCount());
        for (int c = 0; c < r.columnCount(); ++c)
            row << SqlDisplayText(plain, r.value(i, c)).trimmed();
        out.Linhas.append(row);
    }
    return out;
}

int LarguraColunaRelatorio(const QStringList& larguras, int k, int tamanho)
{
    if (k < larguras.size() && !larguras[k].trimmed().isEmpty()) {
        bool ok = false;
        const int w = larguras[k].trimmed().toInt(&ok);
        if (!ok)
            throw WError(QStringLiteral("'%1' não é um número inteiro válido").arg(larguras[k]));
        return w;
    }
    QFont font(ReportFontFamily());
    font.setPixelSize(PointsToPixels(8));
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('X')) * (tamanho <= 0 ? 10 : tamanho);
}

void MontarGradeRelatorio(TWStringGrid* grid, const TDiretivasRelatorio& d, const QString& subtitulo,
                          const TResultadoRelatorio& res)
{
    const int colunas = res.Colunas.size();
    const int colGrupo = d.ColunaGrupo;
    if (colGrupo >= colunas)
        throw WError(QStringLiteral("A coluna de agrupamento %1 não existe no resultado do relatório (%2 colunas)")
                         .arg(colGrupo)
                         .arg(colunas));
    const QStringList larguras = d.Larguras.isEmpty() ? QStringList() : d.Larguras.split(QLatin1Char(','));
    QStringList titulos, widths;
    for (int k = 0; k < colunas; ++k) {
        titulos << res.Colunas[k].Nome;
        widths << QString::number(LarguraColunaRelatorio(larguras, k, res.Colunas[k].Tamanho));
    }
    if (colGrupo >= 0)
        widths[colGrupo] = QStringLiteral("0");

    grid->BeginUpdate();
    grid->ColGroup = colGrupo;
    grid->ColGroupDisplay = colGrupo + 1;
    grid->DiplayGroupTotal = d.GrupoTotais;
    grid->GroupBreakPage = d.GrupoQuebra;
    grid->PrinterOrientation = d.Paisagem() ? TWPrinterOrientation::Landscape : TWPrinterOrientation::Portrait;
    grid->PrinterSubTitle = subtitulo;
    grid->ColsAlignment = d.Alinhamentos.isEmpty() ? QStringList() : d.Alinhamentos.split(QLatin1Char(','));
    grid->ColsTitles = titulos;
    grid->ColsWidth = widths;
    grid->setColCount(colunas + 1);
    grid->ClearRows();
    grid->ApplyColsTitles();

    const int first = grid->FixedRows();
    int i = first, n = 0;
    auto garantir = [&](int linhas) {
        if (grid->RowCount() < linhas)
            grid->setRowCount(linhas);
    };
    auto linhaGrupo = [&](int row, const QString& texto, TWRowKind kind) {
        garantir(row + 1);
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, row, QString());
        grid->setCells(colGrupo, row, texto);
        grid->setRowKind(row, kind);
        grid->setRowHeights(row, grid->RowGroupHeight);
    };
    auto fecharGrupo = [&] {
        if (i <= first)
            return;
        if (grid->DiplayGroupTotal) {
            linhaGrupo(i, QStringLiteral("_Total ") + QString::number(n), TWRowKind::Total);
            ++i;
        }
        n = 0;
    };
    for (const QStringList& linha : res.Linhas) {
        if (colGrupo >= 0) {
            const QString g = linha[colGrupo];
            const bool mesmo = i != first && g == grid->Cells(colGrupo, i - 1);
            if (!mesmo && !g.isEmpty()) {
                fecharGrupo();
                linhaGrupo(i, g, TWRowKind::Group);
                ++i;
            }
        }
        garantir(i + 1);
        for (int c = 0; c < colunas; ++c)
            grid->setCells(c, i, linha[c]);
        grid->setCells(colunas, i, QString());
        grid->setRowKind(i, TWRowKind::Data);
        grid->setRowHeights(i, grid->DefaultRowHeight());
        ++i;
        ++n;
    }
    if (colGrupo >= 0)
        fecharGrupo();
    grid->setRowCount(i + 2);
    for (int r = i; r < i + 2; ++r) {
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, r, QString());
        grid->setRowKind(r, TWRowKind::Data);
        grid->setRowHeights(r, grid->DefaultRowHeight());
    }
    grid->RecordCount = res.Linhas.size();
    grid->ClearSelection();
    grid->EndUpdate();
    grid->ApplyColsWidth();
}

void PreencherGradeRelatorio(PgConnection& conn, TWStringGrid* grid, int grupo, const QString& descricao,
                             const TPlaceholderRelatorio& placeholder, QString& titulo, QString& subtitulo)
{
    const QString texto = CarregarRelatorioPersonalizado(conn, grupo, descricao);
    const TDiretivasRelatorio d = LerDiretivasRelatorio(texto);
    auto substituir = [&](const QString& s) { return placeholder ? placeholder(s) : s; };
    const QString sql = substituir(texto);
    QString t = substituir(d.Titulo), st = substituir(d.Subtitulo);
    t.remove(QLatin1Char('\''));
    st.remove(QLatin1Char('\''));
    const TResultadoRelatorio res = ExecutarSqlRelatorio(conn, sql);
    MontarGradeRelatorio(grid, d, st, res);
    titulo = t;
    subtitulo = st;
}

bool ImprimirRelatorioPersonalizado(PgConnection& conn, QWidget* owner, int grupo, const QString& descricao,
                                    const TPlaceholderRelatorio& placeholder, const TMostrarRelatorio& mostrar)
{
    TWStringGrid grid(owner);
    grid.hide();
    grid.SaveColumns = false;
    grid.AdjustLastCol = false;
    QString titulo, subtitulo;
    PreencherGradeRelatorio(conn, &grid, grupo, descricao, placeholder, titulo, subtitulo);
    if (mostrar) {
        mostrar(&grid, titulo, subtitulo);
        return true;
    }
    return ImprimirGrade(&grid, titulo, subtitulo, owner);
}
