#include "RelatorioPersonalizado.h"

#include "PgConnection.h"
#include "PgSqlText.h"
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
const TWOpcaoInt OpMaximoMegabytesRelatorio{"Relatorios", "Maximo de megabytes", 64};

// The user's query inside one that makes the server itself refuse a row whose text passes the byte limit,
// before the row is sent: libpq holds a whole row before the program sees any of it, so one row of a
// gigabyte would otherwise be in this machine's memory first. The columns keep their names, their order,
// their types and their declared sizes. A row's text is measured from below (a value's bytes as stored
// for the texts, which costs nothing however long they are; the value as text for the other types;
// nothing for booleans and network addresses, a few bytes each), so the server never refuses a row the
// count here would have taken. Empty for a query without columns.
QString ConsultaMedida(PgConnection& conn, const QString& sql, const PgResult& colunas, qint64 maximoBytes)
{
    const int n = colunas.columnCount();
    if (n == 0)
        return {};
    constexpr unsigned OidBpchar = 1042, OidVarchar = 1043, OidInet = 869, OidCidr = 650;
    QString lista, nomes, medida;
    for (int c = 0; c < n; ++c) {
        const QString v = QStringLiteral("q.c%1").arg(c + 1);
        if (c) {
            lista += QStringLiteral(", ");
            nomes += QStringLiteral(", ");
        }
        lista += v + QStringLiteral(" AS ") + conn.quoteIdentifier(colunas.columnName(c));
        nomes += QStringLiteral("c%1").arg(c + 1);
        QString bytes;
        switch (colunas.columnType(c)) {
        case PgOid::OidBool:
        case OidInet:
        case OidCidr:
            continue;
        case PgOid::OidText:
        case OidVarchar:
        case OidBpchar:
        case PgOid::OidBytea:
            bytes = QStringLiteral("octet_length(%1)").arg(v);
            break;
        default:
            bytes = QStringLiteral("octet_length(%1::text)").arg(v);
            break;
        }
        if (!medida.isEmpty())
            medida += QStringLiteral(" + ");
        medida += QStringLiteral("coalesce(%1, 0)::bigint").arg(bytes);
    }
    if (medida.isEmpty())
        medida = QStringLiteral("0::bigint");
    // what follows the statement (semicolons, comments) has no place inside the parentheses
    const QString consulta = sql.left(PgSqlText::StatementEnd(sql));
    // OFFSET 0 keeps the query a level of its own, so each value is made once: the planner would otherwise
    // put the query's expressions (a function call, a long text) into the measure as well
    return QStringLiteral("SELECT %1 FROM (SELECT * FROM (\n%2\n) AS u(%3) OFFSET 0) AS q WHERE CASE WHEN %4 > %5 "
                          "THEN dbo.fn_relatorio_linha_grande(%4, %5) ELSE true END")
        .arg(lista, consulta, nomes, medida, QString::number(maximoBytes));
}
}  // namespace

TLimitesRelatorio LerLimitesRelatorio(const TWRegistry& reg)
{
    TLimitesRelatorio l;
    if (const int t = OpTempoLimiteRelatorio.Ler(reg); t > 0)
        l.TempoLimiteSegundos = t;
    if (const int n = OpMaximoLinhasRelatorio.Ler(reg); n > 0)
        l.MaximoLinhas = n;
    if (const int m = OpMaximoMegabytesRelatorio.Ler(reg); m > 0)
        l.MaximoMegabytes = m;
    return l;
}

bool ConsultaRelatorio(const QString& sql)
{
    // read as the server reads it: quotes, nested comments, a name that only starts like a keyword
    const QString palavra = PgSqlText::FirstWord(sql, true).toString().toUpper();
    return palavra == u"SELECT" || palavra == u"WITH" || palavra == u"VALUES" || palavra == u"TABLE";
}

TResultadoRelatorio ExecutarSqlRelatorio(PgConnection& conn, const QString& sql)
{
    return ExecutarSqlRelatorio(conn, sql, LerLimitesRelatorio(TWRegistry(HorvaneRegistryRoot)));
}

TResultadoRelatorio ExecutarSqlRelatorio(PgConnection& conn, const QString& sql, const TLimitesRelatorio& limites)
{
    if (sql.trimmed().isEmpty())
        throw WError(QStringLiteral("O relatório não tem comando SQL."));
    // Only a query: any other command (COPY, SHOW, SET, CALL, ...) has no place in a report.
    if (!ConsultaRelatorio(sql))
        throw WError(QStringLiteral("O relatório personalizado tem de ser uma consulta: o seu SQL deve começar, depois "
                                    "dos comentários, por SELECT, WITH, VALUES ou TABLE."));
    const int maximo = std::max(1, limites.MaximoLinhas);
    const int megabytes = std::max(1, limites.MaximoMegabytes);
    const qint64 maximoBytes = qint64(megabytes) << 20;
    PgConnection report;
    AbrirConexaoRelatorios(conn, report);
    // the quotes read here as the server reads them
    report.exec(QStringLiteral("SET standard_conforming_strings = on"));
    // Parsed first (one statement only, as the extended protocol takes; nothing runs yet), so that its
    // columns are known and the server can measure each row before it sends it.
    QString medida = ConsultaMedida(report, sql, report.describe(sql), maximoBytes);
    if (!medida.isEmpty()) {
        try {
            report.describe(medida);
        } catch (const PgError& e) {
            // A query that writes through WITH (... DELETE ...) may stand only at the top: it runs as it is,
            // and the read-only transaction refuses it before any row.
            if (e.sqlState() != QLatin1String("0A000"))
                throw;
            medida.clear();
        }
    }
    report.exec(QStringLiteral("BEGIN READ ONLY"));
    report.exec(QStringLiteral("SET LOCAL statement_timeout = '%1s'").arg(std::max(1, limites.TempoLimiteSegundos)));

    // Rows arrive one at a time and are counted in rows and in bytes of text as they come: the read
    // stops (the statement is cancelled) at the first row past either limit.
    TResultadoRelatorio out;
    qint64 bytes = 0;
    bool linhasDemais = false, bytesDemais = false;
    const SqlColumnRule plain;
    const PgConnection::RowHandler linha = [&](const PgResult& r) {
        if (out.Linhas.size() >= maximo) {
            linhasDemais = true;
            return false;
        }
        for (int c = 0; c < r.columnCount(); ++c)
            bytes += r.valueLength(0, c);
        if (bytes > maximoBytes) {
            bytesDemais = true;
            return false;
        }
        QStringList row;
        row.reserve(r.columnCount());
        for (int c = 0; c < r.columnCount(); ++c)
            row << SqlDisplayText(plain, r.value(0, c)).trimmed();
        out.Linhas.append(row);
        return true;
    };
    PgResult colunas;
    try {
        // No cursor: a FETCH makes all the rows it asks for before it sends the first, where the query
        // itself sends each row as it is made and stops when the read does.
        try {
            colunas = report.execRows(medida.isEmpty() ? sql : medida, QVariantList{}, linha);
        } catch (const PgError& e) {
            if (e.sqlState() != QLatin1String("54R01"))  // a row past the limit, refused by the server
                throw;
            bytesDemais = true;
        }
    } catch (...) {
        try {
            report.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
    report.exec(QStringLiteral("ROLLBACK"));
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    if (linhasDemais)
        throw WError(QStringLiteral("O relatório tem mais de %1 linhas, o limite dos relatórios personalizados. "
                                    "Restrinja a consulta (um período, departamento ou grupo menor) e tente novamente.")
                         .arg(brasil.toString(maximo)));
    if (bytesDemais)
        throw WError(QStringLiteral("O resultado do relatório passa de %1 MB, o limite dos relatórios personalizados. "
                                    "Restrinja a consulta (menos colunas, um período, departamento ou grupo menor) e "
                                    "tente novamente.")
                         .arg(brasil.toString(megabytes)));
    for (int c = 0; c < colunas.columnCount(); ++c)
        out.Colunas.append({colunas.columnName(c), colunas.columnDeclaredSize(c), colunas.columnType(c)});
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
    // the values' kinds travel beside the texts, so a spreadsheet gets numbers and dates
    grid->ColsKind.clear();
    for (int k = 0; k < colunas; ++k) {
        switch (res.Colunas[k].Tipo) {
        case PgOid::OidInt2:
        case PgOid::OidInt4:
        case PgOid::OidInt8:
            grid->ColsKind << TWColumnKind::Integer;
            break;
        case PgOid::OidNumeric:
        case PgOid::OidFloat4:
        case PgOid::OidFloat8:
            grid->ColsKind << TWColumnKind::Number;
            break;
        case PgOid::OidDate:
            grid->ColsKind << TWColumnKind::Date;
            break;
        case PgOid::OidTimestamp:
        case PgOid::OidTimestampTz:
            grid->ColsKind << TWColumnKind::DateTime;
            break;
        default:
            grid->ColsKind << TWColumnKind::Text;
        }
    }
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
