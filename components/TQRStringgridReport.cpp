#include "TQRStringgridReport.h"

#include "TWPreview.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WStrings.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
const QColor Silver(0xC0, 0xC0, 0xC0);

// Height of a one-line label of that pixel size.
int labelHeight(int pixelSize) { return pixelSize + 3; }

WReportItem text(double x, double y, double w, int points, const QString& s, int align, bool bold = false)
{
    WReportItem it;
    it.type = WReportItem::Text;
    it.pixelSize = PointsToPixels(points);
    it.rect = QRectF(x, y, w, labelHeight(it.pixelSize));
    it.text = s;
    it.family = ReportFontFamily();
    it.align = align | Qt::AlignTop;
    it.bold = bold;
    return it;
}

WReportItem line(double x1, double y1, double x2, double y2, const QColor& c)
{
    WReportItem it;
    it.type = WReportItem::Line;
    it.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    it.color = c;
    return it;
}

bool rightJustified(QChar code)
{
    return code == QLatin1Char('R') || code == QLatin1Char('M') || code == QLatin1Char('F') ||
           code == QLatin1Char('G') || code == QLatin1Char('E');
}

// The lines a column title takes in a column w wide (what a text needs is its advance plus 2, and
// a right-aligned title carries a blank after it): broken at blanks, and a word wider than the
// column where it stops fitting. A title that fits is one line.
QStringList linhasTitulo(const QString& titulo, int w, const QFontMetrics& fm, bool right)
{
    const QString depois = right ? QStringLiteral(" ") : QString();
    auto cabe = [&](const QString& t) { return fm.horizontalAdvance(t + depois) + 2 <= w; };
    const QString t = titulo.trimmed();
    if (t.isEmpty() || cabe(t))
        return {titulo + depois};
    QStringList linhas;
    QString atual;
    for (QString palavra : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString junto = atual.isEmpty() ? palavra : atual + QLatin1Char(' ') + palavra;
        if (cabe(junto)) {
            atual = junto;
            continue;
        }
        if (!atual.isEmpty())
            linhas << atual;
        // a word wider than the column goes on in pieces, at least a character each
        while (!cabe(palavra) && palavra.size() > 1) {
            qsizetype n = 1;
            while (n + 1 < palavra.size() && cabe(palavra.left(n + 1)))
                ++n;
            linhas << palavra.left(n);
            palavra = palavra.mid(n);
        }
        atual = palavra;
    }
    if (!atual.isEmpty())
        linhas << atual;
    for (QString& l : linhas)
        l += depois;
    return linhas;
}

// The widest word of a title, as a column needs it.
int palavraMaisLarga(const QString& titulo, const QFontMetrics& fm, bool right)
{
    int w = 0;
    for (const QString& palavra : titulo.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(palavra + (right ? QStringLiteral(" ") : QString())) + 2);
    return w;
}

}  // namespace

QString TQRStringgridReport::PrintedText(QChar code, const QString& cell)
{
    if (cell.isEmpty())
        return {};
    switch (code.toLatin1()) {
    case 'F':
    case 'G': {
        QString t = QString::number(StrToFloatNoDots(cell), 'g', 15);
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        return t + QLatin1Char(' ');
    }
    case 'M':
        return CurrencyText(StrToFloatNoDots(cell)) + QLatin1Char(' ');
    case 'E':
        return FloatText(StrToFloatNoDots(cell)) + QLatin1Char(' ');
    case 'R':
        return cell + QLatin1Char(' ');
    default:
        return cell;
    }
}

int TQRStringgridReport::PrintedWidth(int col) const
{
    if (!StringGrid)
        return 0;
    const int w = StringGrid->ColWidths(col);
    return (w <= 0 || StringGrid->ColCode(col) == QLatin1Char('-')) ? 0 : w;
}

int TQRStringgridReport::CalcularLarguraStringGrid() const
{
    int sum = 0;
    if (StringGrid)
        for (int c = 0; c < StringGrid->ColCount(); ++c)
            sum += PrintedWidth(c);
    return sum;
}

QVector<int> TQRStringgridReport::PrintedWidths() const
{
    QVector<int> widths;
    TWStringGrid* g = StringGrid;
    if (!g)
        return widths;
    QFont font(ReportFontFamily());
    font.setPixelSize(PointsToPixels(8));
    const QFontMetrics fm(font);
    QFont boldFont(font);
    boldFont.setPixelSize(PointsToPixels(10));
    boldFont.setBold(true);
    const QFontMetrics fmBold(boldFont);
    const int titleRow = g->FixedRows() - 1;
    const int cols = g->ColCount();
    // What each column holds at its widest. A column whose cells are all figures (hours, numbers,
    // dates) keeps its widest one whole: a figure cut at the column's edge reads as another.
    static const QRegularExpression figure(QStringLiteral("^[-+]?\\d[\\d.,:/%]*$"));
    QVector<int> title(cols, 0), word(cols, 0), widest(cols, 0);
    QVector<bool> figures(cols, true), filled(cols, false);
    const int design = g->PrinterColDesignLine;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
        if (g->RowKind(r) != TWRowKind::Data && g->ColGroup >= 0 && g->ColGroupDisplay >= 0)
            continue;  // drawn as one caption across the row
        const bool bold = design >= 0 && g->Cells(design, r).contains(QLatin1String("B1"));
        for (int c = 0; c < cols; ++c) {
            if (PrintedWidth(c) <= 0)
                continue;
            const QString text = PrintedText(g->ColCode(c), g->Cells(c, r));
            if (text.trimmed().isEmpty())
                continue;
            filled[c] = true;
            if (figures[c] && !figure.match(text.trimmed()).hasMatch())
                figures[c] = false;
            widest[c] = std::max(widest[c], (bold ? fmBold : fm).horizontalAdvance(text) + 2);
        }
    }
    int printed = 0;
    for (int c = 0; c < cols; ++c) {
        int w = PrintedWidth(c);
        if (w > 0) {
            ++printed;
            if (titleRow >= 0) {
                const bool right = rightJustified(g->ColCode(c));
                title[c] = fm.horizontalAdvance(g->Cells(c, titleRow) + (right ? QStringLiteral(" ") : QString())) + 2;
                word[c] = palavraMaisLarga(g->Cells(c, titleRow), fm, right);
            }
            if (figures[c] && filled[c])
                w = std::max({w, title[c], widest[c]});
            else
                w = std::max(w, title[c]);
        }
        widths << w;
    }
    // The page body less the margin before the first column and the gaps between columns.
    const int room = int(m_report.bodyRect().width()) - 8 - 5 * std::max(0, printed - 1);
    // Narrowed in proportion to what each has beyond its floor, in four steps while the page is too
    // narrow: the room beyond what the columns hold (texts and titles whole); then the titles give way,
    // wrapping at their blanks down to their widest word; then the texts, down to a few characters;
    // then the titles' words, broken where they stop fitting. A figure is never cut; a title never
    // runs into the next column.
    auto shrink = [&](const QVector<int>& floor) {
        int excess = -room, slack = 0;
        for (int c = 0; c < cols; ++c) {
            excess += widths[c];
            if (widths[c] > 0)
                slack += std::max(0, widths[c] - floor[c]);
        }
        if (excess <= 0 || slack <= 0)
            return;
        for (int c = 0; c < cols; ++c) {
            const int own = widths[c] > 0 ? widths[c] - floor[c] : 0;
            if (own <= 0)
                continue;
            widths[c] -= int(std::ceil(double(own) * std::min(excess, slack) / slack));
            widths[c] = std::max(widths[c], floor[c]);
        }
    };
    const int few = fm.horizontalAdvance(QStringLiteral("Wwww")) + 2;
    QVector<int> whole(cols), wrapped(cols), textsCut(cols), cut(cols);
    for (int c = 0; c < cols; ++c) {
        const bool figure = figures[c] && filled[c];
        const int words = std::min(title[c], std::max(word[c], few));
        whole[c] = std::max(title[c], widest[c]);
        wrapped[c] = std::max(widest[c], words);
        textsCut[c] = figure ? wrapped[c] : std::max(std::min(widest[c], few), words);
        cut[c] = figure ? std::max(widest[c], std::min(title[c], few)) : std::min(whole[c], few);
    }
    shrink(whole);
    shrink(wrapped);
    shrink(textsCut);
    shrink(cut);
    return widths;
}

void TQRStringgridReport::newPage(const QString& subtitulo)
{
    TWStringGrid* g = StringGrid;
    m_report.pages.append(WReportPage());
    QVector<WReportItem>& items = m_report.pages.last().items;
    const QRectF body = m_report.bodyRect();
    const double left = body.left(), width = body.width();
    const int pageNo = m_report.pages.size();
    double y = 2;
    items << text(left, body.top() + y, width, 14, ReportTitle, Qt::AlignLeft);
    if (!subtitulo.isEmpty()) {
        y += 23;
        items << text(left, body.top() + y, width, 10, subtitulo, Qt::AlignLeft);
    }
    y += 23;
    if (ReportTitleDate) {
        const QDateTime now = Now.isValid() ? Now : QDateTime::currentDateTime();
        items << text(left, body.top() + y, width / 2, 8, now.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                      Qt::AlignLeft);
    }
    items << text(left + width / 2, body.top() + y, width / 2, 8, QStringLiteral("Pág %1").arg(pageNo), Qt::AlignRight);
    y += 23;
    double height = y + 23;
    if (g->FixedRows() > 0) {
        // each title in its column, on as many lines as it needs there; the band is as tall as the
        // tallest title
        QFont font(ReportFontFamily());
        font.setPixelSize(PointsToPixels(8));
        const QFontMetrics fm(font);
        const int lineHeight = labelHeight(PointsToPixels(8));
        const int titleRow = g->FixedRows() - 1;
        QVector<QStringList> titles(g->ColCount());
        qsizetype lines = 1;
        for (int c = 0; c < g->ColCount(); ++c) {
            if (largura(c) <= 0)
                continue;
            const QChar code = g->ColCode(c);
            const bool right = code == QLatin1Char('R') || code == QLatin1Char('M') || code == QLatin1Char('F');
            titles[c] = linhasTitulo(g->Cells(c, titleRow), largura(c), fm, right);
            lines = std::max(lines, titles[c].size());
        }
        const double bandHeight = 18 + double(lines - 1) * lineHeight;
        WReportItem band;
        band.type = WReportItem::Rect;
        band.rect = QRectF(left, body.top() + y - 2, width, bandHeight);
        band.fill = Silver;
        band.color = Silver;
        items << band;
        double x = 8;
        for (int c = 0; c < g->ColCount(); ++c) {
            const int w = largura(c);
            if (w <= 0)
                continue;
            const QChar code = g->ColCode(c);
            const bool right = code == QLatin1Char('R') || code == QLatin1Char('M') || code == QLatin1Char('F');
            for (qsizetype k = 0; k < titles[c].size(); ++k)
                items << text(left + x, body.top() + y + double(k) * lineHeight, w, 8, titles[c][k],
                              right ? Qt::AlignRight : Qt::AlignLeft);
            x += w + 5;
            if (PrintGridLines && g->DrawVerticalLine)
                items << line(left + x, body.top() + y - 2, left + x, body.top() + y + bandHeight - 2, Grey);
        }
        if (PrintGridLines)
            items << line(left, body.top() + y + bandHeight - 2, left + width, body.top() + y + bandHeight - 2, Silver);
        height = y + bandHeight;
    }
    m_headerHeight = height;
    m_y = body.top() + height;
}

bool TQRStringgridReport::BuildReport(const QString& subtitulo)
{
    TWStringGrid* g = StringGrid;
    if (!g)
        return false;
    m_report = WReport();
    m_report.title = ReportTitle;
    m_report.orientation =
        g->PrinterOrientation == TWPrinterOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QRectF body = m_report.bodyRect();
    const double left = body.left();
    m_larguras = PrintedWidths();
    newPage(subtitulo);
    const int design = g->PrinterColDesignLine;
    bool bandsOnPage = false;

    for (int r = g->FixedRows(); r < g->RowCount(); ++r) {
        const TWRowKind kind = g->RowKind(r);
        const bool groupRow = kind != TWRowKind::Data && g->ColGroup >= 0 && g->ColGroupDisplay >= 0;
        const double h = groupRow ? g->RowGroupHeight : g->DefaultRowHeight();
        // A total stays with the rows it closes: never alone at the top of a page.
        double need = h;
        if (kind == TWRowKind::Data && r + 1 < g->RowCount() && g->RowKind(r + 1) == TWRowKind::Total)
            need += g->RowGroupHeight;
        const bool breakForGroup = groupRow && kind == TWRowKind::Group && g->GroupBreakPage;
        if (bandsOnPage && (breakForGroup || m_y + need > body.bottom())) {
            newPage(subtitulo);
            bandsOnPage = false;
        }
        QVector<WReportItem>& items = m_report.pages.last().items;
        const QString marks = design >= 0 ? g->Cells(design, r) : QString();
        if (marks.contains(QLatin1String("L1")))
            items << line(left, m_y, body.right(), m_y, Grey);
        double x = 8;
        for (int c = 0; c < g->ColCount(); ++c) {
            const int w = largura(c);
            if (w <= 0)
                continue;
            const QChar code = g->ColCode(c);
            const bool bold = marks.contains(QLatin1String("B1"));
            if (groupRow && c == g->ColGroupDisplay) {
                QString caption = g->Cells(g->ColGroup, r);
                if (caption.startsWith(QLatin1Char('_')))
                    caption.remove(0, 1);  // the marker of total rows is no text
                WReportItem it = text(left + x, m_y, 800, 12, caption, Qt::AlignLeft, bold);
                it.rect.moveTop(m_y + h - it.rect.height() + 1);
                items << it;
            } else {
                QString cell = g->Cells(c, r);
                if (g->ColSubGroup == c && r > g->FixedRows() && cell == g->Cells(c, r - 1))
                    cell.clear();
                const QString caption = PrintedText(code, cell);
                if (!caption.isEmpty()) {
                    WReportItem it = text(left + x, m_y + 3, w, bold ? 10 : 8, caption,
                                          rightJustified(code) ? Qt::AlignRight : Qt::AlignLeft, bold);
                    it.color = Qt::black;
                    items << it;
                }
            }
            x += w + 5;
        }
        m_y += h;
        if (marks.contains(QLatin1String("L2")))
            items << line(left, m_y, body.right(), m_y, Grey);
        bandsOnPage = true;
    }
    return true;
}

bool ImprimirGrade(TWStringGrid* grid, const QString& titulo, const QString& subtitulo, QWidget* parent)
{
    TQRStringgridReport rep;
    rep.StringGrid = grid;
    rep.ReportTitle = titulo;
    if (!rep.BuildReport(subtitulo))
        return false;
    TWPreview preview(parent ? parent : grid ? grid->window() : nullptr);
    preview.SetReport(rep.takeReport());
    preview.exec();
    return true;
}
