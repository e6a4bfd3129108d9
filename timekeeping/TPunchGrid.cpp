#include "TPunchGrid.h"

#include "PgConnection.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

const QColor Navy(0, 0, 128), Maroon(128, 0, 0), Green(0, 128, 0), Grey(128, 128, 128), Silver(192, 192, 192);
const QColor ExtraBlue(0, 128, 192);

const char* const Titles[] = {"Trab",  "Trab Not", "Atrb", "Extra", "Extra N",  "Extra F", "Extra NF", "Desconto",
                              "Abono", "Adic Not", "DSR",  "DDSR",  "Créditos", "Débitos", "Saldo"};

const char* const Weekdays[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

QFont sized(const QFont& base, int pt, QFont::Weight w = QFont::Normal)
{
    QFont f(base);
    f.setPointSize(pt);
    f.setWeight(w);
    return f;
}

}  // namespace

TPunchGrid::TPunchGrid(QWidget* parent) : TWStringGrid(parent)
{
    setObjectName(QStringLiteral("sgAponta"));
    setColCount(colCount);
    setFixedRows(1);
    setRowCount(1);
    RowTitleHeight = 22;
    Color = QColor(247, 247, 247);
    Color2 = QColor(Qt::white);
    ColorSelection = QColor(249, 201, 89);
    SaveColumns = false;
    setDefaultRowHeight(35);
    for (int c = 0; c < colCount; ++c)
        setColWidths(c, 0);
    setColWidths(colDescricao, LarguraDescricao);
    // The total columns are as wide as their longest title (or a long total) in the header's font,
    // never narrower than 55 px: a fixed width cut "Desconto" and "Extra NF".
    const QFontMetrics hfm(horizontalHeader()->font());
    int total = std::max(hfm.horizontalAdvance(QStringLiteral("-000:00")),
                         QFontMetrics(font()).horizontalAdvance(QStringLiteral("-000:00")));
    for (const char* t : Titles)
        total = std::max(total, hfm.horizontalAdvance(QString::fromUtf8(t)));
    total = std::max(55, total + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 8);
    const QString totalText = QString::number(total);
    for (int c = 0; c < colCount; ++c) {
        ColsWidth << (c == colDescricao               ? QString::number(LarguraDescricao)
                      : c >= colTrab && c <= colSpace ? totalText
                                                      : QStringLiteral("0"));
        ColsTitles << (c >= colTrab && c < colSpace ? QString::fromUtf8(Titles[c - colTrab]) : QString());
        if (c >= colTrab && c < colSpace)
            ColsDisplay << QString::number(c);
    }
    for (int c = colTrab; c <= colSpace; ++c) {
        setColWidths(c, total);
        if (c < colSpace)
            setCells(c, 0, QString::fromUtf8(Titles[c - colTrab]));
    }
    AdjustLastCol = false;
    // every cell of a data row is painted here; the grid's own text would only overlap it
    OnDrawCellValidate = [this](int, int row, QString& text) {
        if (row >= FixedRows())
            text.clear();
    };
    OnDrawCell = [this](QPainter* p, int col, int row, QRect& rect) { paintCell(p, col, row, rect); };
}

void TPunchGrid::ConfigurarColunas(TWRegistry* registry)
{
    Registry = registry;
    RegistrySection = QStringLiteral("Colunas\\Apontamento");
    SaveColumns = registry != nullptr;
    Loaded();
}

QString TPunchGrid::CodigoExpediente(int row) const
{
    bool ok = false;
    const QString t = Cells(colH, row).trimmed();
    const int cod = t.toInt(&ok);
    return ok ? QStringLiteral("%1").arg(cod, 3, 10, QLatin1Char('0')) : t;
}

void TPunchGrid::FillEmployee(PgConnection& conn, int func, const QDate& d1, const QDate& d2, bool preAssinalados)
{
    PgResult r;
    try {
        r = conn.exec(QStringLiteral("SELECT * FROM dbo.rst_apontamento(p_func => $1, p_datainicial => $2, "
                                     "p_datafinal => $3, p_exibir_pre_assinalados => $4)"),
                      {func, d1, d2, preAssinalados ? 1 : 0});
    } catch (...) {
        m_dateMode = false;
        Esvaziar();  // never another employee's rows under this one's name
        throw;
    }
    fill(r, false);
}

void TPunchGrid::FillDate(PgConnection& conn, int depto, const QDate& day)
{
    PgResult r;
    try {
        r = conn.exec(QStringLiteral("SELECT * FROM dbo.rst_apontamento_data(p_data => $1, p_depto => $2)"),
                      {day, depto});
    } catch (...) {
        m_dateMode = true;
        Esvaziar();
        throw;
    }
    fill(r, true);
}

void TPunchGrid::Esvaziar()
{
    BeginUpdate();
    ClearSelection();
    setRowCount(FixedRows());
    clearBlankRow();
    m_linhas.clear();
    RecordCount = 0;
    EndUpdate();
}

void TPunchGrid::clearBlankRow()
{
    // The grid keeps one row below the titles even when there is nothing to show: it must be blank.
    const int row = FixedRows();
    for (int c = 0; c < colCount; ++c)
        setCells(c, row, QString());
    setRowHeights(row, DefaultRowHeight());
}

void TPunchGrid::fill(const PgResult& r, bool dateMode)
{
    m_dateMode = dateMode;
    BeginUpdate();
    ClearSelection();
    setDefaultRowHeight(dateMode ? 70 : 40);
    setRowCount(FixedRows() + r.rowCount());
    const int cols = std::min<int>(r.columnCount(), colCount);
    m_linhas.clear();
    m_linhas.reserve(r.rowCount());
    auto inteiro = [&r, cols](int i, int c) { return c < cols && !r.isNull(i, c) ? r.value(i, c).toInt() : 0; };
    // consecutive rows mostly share their date (all of them in date mode): read and written once per date
    QString dataTexto, dataLida;
    QDate data;
    for (int i = 0; i < r.rowCount(); ++i) {
        const int row = FixedRows() + i;
        TLinha linha;
        linha.Funcionario = inteiro(i, colFunc);
        if (colData < cols && !r.isNull(i, colData)) {
            const QString lida = r.text(i, colData);
            if (lida != dataLida) {
                dataLida = lida;
                data = r.value(i, colData).toDate();
                dataTexto = data.toString(QStringLiteral("dd/MM/yyyy"));
            }
            linha.Data = data;
        }
        linha.Tipo = colTipo < cols && !r.isNull(i, colTipo) ? r.value(i, colTipo).toInt() : -1;
        linha.Ocorrencia = inteiro(i, colOcorrenciaInd);
        linha.Expediente = inteiro(i, colIntInd);
        linha.TipoExpediente = inteiro(i, colTipoExpediente);
        m_linhas << linha;
        for (int c = 0; c < colCount; ++c) {
            QString t;
            if (c < cols && !r.isNull(i, c))
                t = c == colData ? dataTexto : r.text(i, c);
            setCells(c, row, t);
        }
        const int tipo = RowTipo(row);
        int h = DefaultRowHeight();
        if (tipo == tpJustificativa || tipo == tpOcorrencia || tipo == tpObservacao)
            h = 29;
        else if (tipo == tpSemana)
            h = 21;
        else if (tipo == tpMes || tipo == tpAdmissao || tipo == tpDemissao || (tipo == tpDia && !dateMode))
            h = 58;
        if (!Cells(colMarcacao5, row).isEmpty())
            h += 22;
        setRowHeights(row, h);
    }
    if (r.rowCount() == 0)
        clearBlankRow();
    RecordCount = r.rowCount();
    EndUpdate();
    alargarDescricao();
}

const TPunchGrid::TLinha& TPunchGrid::Linha(int row) const
{
    static const TLinha vazia;
    const int i = row - FixedRows();
    return i >= 0 && i < m_linhas.size() ? m_linhas[i] : vazia;
}

int TPunchGrid::RowTipo(int row) const { return Linha(row).Tipo; }

QColor TPunchGrid::RowBackground(int row) const
{
    switch (RowTipo(row)) {
    case tpAdmissao:
        return QColor(231, 231, 231);
    case tpOcorrencia:
        return QColor(255, 255, 230);
    case tpJustificativa:
        return QColor(213, 255, 213);
    case tpObservacao:
        return QColor(226, 226, 199);
    case tpSemana:
        return QColor(204, 220, 249);
    default:
        return (row % 2 == 1) ? QColor(247, 247, 247) : QColor(Qt::white);
    }
}

QColor TPunchGrid::PunchColor(int row, int n) const
{
    if (DestacarExtras && Cells(colMarcExtra1 + n - 1, row).trimmed() == QLatin1String("1"))
        return ExtraBlue;
    if (DestacarAtrasos && Cells(colMarcAtraso1 + n - 1, row).trimmed() == QLatin1String("1"))
        return QColor(Qt::red);
    return QColor(Qt::black);
}

QColor TPunchGrid::FaltaColor(int row) const
{
    if (RowTipo(row) != tpDia)
        return {};
    for (int n = 0; n < 4; ++n)
        if (!Cells(colMarcacao1 + n, row).isEmpty())
            return {};
    if (Cells(colAtrb, row).isEmpty() || Cells(colAtraso, row).isEmpty())
        return {};
    return Cells(colAbono, row).isEmpty() ? QColor(Qt::red) : Navy;
}

QString TPunchGrid::Badge(int row) const
{
    switch (RowTipo(row)) {
    case tpJustificativa:
        return QStringLiteral("J");
    case tpObservacao:
        return QStringLiteral("O");
    case tpOcorrencia: {
        const QString s = Cells(colOcorrenciaStatus, row).trimmed();
        if (s == QLatin1String("1") || s == QLatin1String("2"))
            return QStringLiteral("I");
        if (s == QLatin1String("5"))
            return QStringLiteral("D");
        if (s == QLatin1String("6"))
            return QStringLiteral("P");
        return {};
    }
    default:
        return {};
    }
}

int TPunchGrid::inicioDiaSemana(int row) const
{
    // the weekday and code start where the day's digits end in their font
    return std::max(
        30, 4 + QFontMetrics(sized(font(), 18, QFont::Light)).horizontalAdvance(Cells(colData, row).left(2)) + 3);
}

int TPunchGrid::inicioHorarios(int row) const
{
    if (m_dateMode)
        return 65;
    return std::max(65, inicioDiaSemana(row) +
                            QFontMetrics(sized(font(), 10)).horizontalAdvance(QStringLiteral("qua")) + 8);
}

void TPunchGrid::alargarDescricao()
{
    // A day's description (a holiday's or a leave's name) is drawn whole: the column is as wide as
    // the longest one needs from where the day row draws it, and never narrower than its own width.
    // The width list is what every resize applies again, so the width is kept there.
    const QFontMetrics fm(font());
    int largura = LarguraDescricao;
    for (int row = FixedRows(); row < RowCount(); ++row)
        if (RowTipo(row) == tpDia && !Cells(colDescricao, row).isEmpty())
            largura = std::max(largura, inicioHorarios(row) + fm.horizontalAdvance(Cells(colDescricao, row)) + 8);
    if (colDescricao < ColsWidth.size() && ColsWidth[colDescricao] != QString::number(largura)) {
        ColsWidth[colDescricao] = QString::number(largura);
        ApplyColsWidth();
    }
}

void TPunchGrid::paintCell(QPainter* p, int col, int row, QRect& rect)
{
    if (row < FixedRows())
        return;
    const int tipo = RowTipo(row);
    const bool band = tipo == tpJustificativa || tipo == tpOcorrencia || tipo == tpObservacao || tipo == tpMes;
    if (band && col != colDescricao)
        return;
    QRect r = rect;
    if (band)
        r = QRect(-horizontalOffset(), rect.top(), std::max(viewport()->width(), horizontalHeader()->length()),
                  rect.height());
    p->save();
    p->setClipRect(r);
    p->fillRect(r, IsRowSelected(row) ? ColorSelection : RowBackground(row));
    if (col == colDescricao && tipo == tpDia && !IsRowSelected(row))
        p->fillRect(r, RowBackground(row).darker(102));
    const int v = m_dateMode ? 27 : 0;
    auto text = [&](int x, int y, const QString& s, const QColor& c, const QFont& f) {
        p->setFont(f);
        p->setPen(c);
        p->drawText(r.left() + x, r.top() + y + QFontMetrics(f).ascent(), s);
    };
    const QFont base = font();
    if (col == colDescricao) {
        if (tipo == tpMes) {
            text(4, 18, Cells(colDescricao, row), Navy, sized(base, 18, QFont::Light));
        } else if (tipo == tpAdmissao || tipo == tpDemissao) {
            const QString h = Cells(colDescricao, row) + QLatin1Char(':');
            const QFont hf = sized(base, 18, QFont::Light);
            text(4, 9, h, Grey, hf);
            text(4 + QFontMetrics(hf).horizontalAdvance(h) + 12, 13, Cells(colData, row), Silver,
                 sized(base, 10, QFont::Bold));
        } else if (tipo == tpDia && !Cells(colData, row).isEmpty()) {
            const QString hcod = CodigoExpediente(row);
            const QDate d = Linha(row).Data;
            const int x0 = inicioHorarios(row);  // where the schedule times and punches start
            if (m_dateMode) {
                text(7, 1, Cells(colNome, row), Qt::black, sized(base, 12, QFont::Light));
                text(7, 25, hcod, Qt::black, sized(base, 10));
            } else {
                const QColor dc = d.dayOfWeek() == 7 ? Maroon : QColor(Qt::black);
                const QFont df = sized(base, 18, QFont::Light);
                text(4, 0, Cells(colData, row).left(2), dc, df);
                const int xd = inicioDiaSemana(row);
                text(xd, 1, d.isValid() ? QString::fromUtf8(Weekdays[d.dayOfWeek() - 1]) : QString(), dc,
                     sized(base, 10));
                text(xd + 1, 17, hcod, dc, sized(base, 10));
                const int tipoExp = Linha(row).TipoExpediente;
                if (tipoExp == 2 || tipoExp == 3)
                    text(6, 30, tipoExp == 2 ? QStringLiteral("ALT") : QStringLiteral("ESC"), Navy, sized(base, 7));
            }
            for (int i = 0; i < 4; ++i)
                text(x0 + 50 * i, v + 1, Cells(colH1 + i, row), Grey, base);
            if (!Cells(colDescricao, row).isEmpty())
                text(x0, v + 1, Cells(colDescricao, row), Green, base);
            const QColor falta = FaltaColor(row);
            if (falta.isValid()) {
                text(x0, v + 20, QStringLiteral("FALTA"), falta, base);
            } else {
                for (int i = 0; i < 4; ++i)
                    text(x0 + 50 * i, v + 20, Cells(colMarcacao1 + i, row), PunchColor(row, i + 1), base);
            }
            if (!Cells(colMarcacao5, row).isEmpty())
                for (int i = 0; i < 4; ++i)
                    text(x0 + 50 * i, v + 36, Cells(colMarcacao5 + i, row), Qt::black, base);
            if (Cells(colApontado, row).trimmed() == QLatin1String("1"))
                text(5, 28, QStringLiteral("✓"), Green, sized(base, 10, QFont::Bold));
        } else if (band) {
            const QString b = Badge(row);
            if (!b.isEmpty()) {
                const QRect box(r.left() + 7, r.top() + 7, 13, 15);
                p->fillRect(box, Maroon);
                p->setPen(Qt::black);
                p->drawRect(box);
                p->setPen(Qt::white);
                p->setFont(sized(base, 8));
                p->drawText(box, Qt::AlignCenter, b);
            }
            int x = 26;
            const QString marc = Cells(colOcorrenciaMarcacao, row);
            if (!marc.isEmpty()) {
                text(x, 5, marc, Maroon, base);
                x += 40;
            }
            // an attached file: the file picture before the observation (no font is sure to hold a
            // clip's character)
            if (!Cells(colArquivo, row).trimmed().isEmpty()) {
                const int lado = QFontMetrics(base).height();
                style()->standardIcon(QStyle::SP_FileIcon).paint(p, QRect(r.left() + x, r.top() + 5, lado, lado));
                x += lado + 4;
            }
            text(x, 5, Cells(colOcorrenciaObs, row), Maroon, base);
        }
    } else if (col >= colTrab && col <= colSaldo) {
        const QString s = Cells(col, row);
        p->setFont(base);
        if (col >= colCredito) {
            p->setPen(col == colSaldo && s.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : QColor(Qt::black));
            p->drawText(r.adjusted(0, 1, -3, 0), Qt::AlignRight | Qt::AlignTop, s);
        } else {
            p->setPen(col == colAtraso ? QColor(Qt::red) : QColor(Qt::black));
            p->drawText(r.adjusted(0, v + 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop, s);
        }
    }
    // lines: week totals framed in blue; other rows a light bottom line unless a total follows
    if (tipo == tpSemana) {
        p->setPen(QColor(166, 193, 244));
        p->drawLine(r.left(), r.top(), r.right(), r.top());
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    } else {
        if (RowTipo(row + 1) != tpSemana) {
            p->setPen(QColor(223, 223, 223));
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        if (col == colDescricao && !band) {
            p->setPen(QColor(235, 235, 235));
            p->drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
    }
    p->restore();
}
