#include "WGraphics.h"

#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WFileDialogs.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cmath>

void DrawHLine(QPainter* p, int x1, int x2, Qt::PenStyle style, const QColor& color, int y)
{
    const QPen old = p->pen();
    QPen pen(color);
    pen.setStyle(style);
    p->setPen(pen);
    p->drawLine(x1, y, x2, y);
    p->setPen(old);
}

void DrawVLine(QPainter* p, int x, int y1, Qt::PenStyle style, const QColor& color, int y2)
{
    const QPen old = p->pen();
    QPen pen(color);
    pen.setStyle(style);
    p->setPen(pen);
    p->drawLine(x, y1, x, y2);
    p->setPen(old);
}

void DrawDottedHLine(QPainter* p, int x1, int x2, const QColor& color, int y)
{
    if (x1 > x2)
        std::swap(x1, x2);
    p->setPen(QPen(color, 1, Qt::SolidLine));
    for (int x = x1; x <= x2; ++x)
        if (x % 2 != 0)
            p->drawPoint(x, y);
}

void DrawDashedVLine(QPainter* p, int y1, int y2, int step, int dashLength, const QColor& color, int x)
{
    if (y1 > y2)
        std::swap(y1, y2);
    if (step <= 0)
        return;
    p->setPen(QPen(color, 1, Qt::SolidLine));
    int i = 0;
    for (int y = y1; y <= y2; y += step, ++i)
        if (i % step == 0)
            p->drawLine(x, y, x, y + dashLength);
}

void DrawTextEllipsis(QPainter* p, const QRect& rect, int dx, const QString& text, int dy)
{
    QRect r = rect;
    r.setLeft(r.left() + dx);
    r.setTop(r.top() + dy);
    const QFontMetrics fm(p->font());
    const QString el = fm.elidedText(text, Qt::ElideRight, r.width(), Qt::TextShowMnemonic);
    p->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextHideMnemonic, el);
}

int CenterTextX(QPainter* p, const QRect& rect, const QString& text)
{
    return rect.left() + (rect.width() - QFontMetrics(p->font()).horizontalAdvance(text)) / 2;
}

int RightTextX(QPainter* p, const QRect& rect, const QString& text)
{
    return rect.left() + rect.width() - QFontMetrics(p->font()).horizontalAdvance(text);
}

int FontHeight(const QFont& font) { return QFontMetrics(font).height(); }

QVector<QColor> GradientLineColors(int size, const QList<QColor>& colors)
{
    if (colors.size() < 2)
        throw WError(QStringLiteral("É preciso indicar pelo menos duas cores."));
    QVector<QColor> lines(std::max(0, size));
    const int k = colors.size();
    const int len = static_cast<int>(std::lround(static_cast<double>(size) / (k - 1)));
    QColor last = colors.first();
    for (int s = 0; s < k - 1; ++s) {
        const int n = s == k - 2 ? size - s * len - 1 : len;
        const QColor a = colors[s].toRgb(), b = colors[s + 1].toRgb();
        for (int q = 0; q <= n; ++q) {
            const int off = s * len + q;
            QColor c = last;
            if (n > 0)
                c = QColor(a.red() + (b.red() - a.red()) * q / n, a.green() + (b.green() - a.green()) * q / n,
                           a.blue() + (b.blue() - a.blue()) * q / n);
            last = c;
            if (off >= 0 && off < size)
                lines[off] = c;
        }
    }
    return lines;
}

void GradientFill(QPainter* p, const QRect& rect, bool horizontal, const QColor& frameColor,
                  const QList<QColor>& colors)
{
    const int size = horizontal ? rect.width() : rect.height();
    const QVector<QColor> lines = GradientLineColors(size, colors);
    const QPen old = p->pen();
    for (int i = 0; i < size; ++i) {
        p->setPen(QPen(lines[i], 1, Qt::SolidLine));
        if (horizontal)
            p->drawLine(rect.left() + i, rect.top(), rect.left() + i, rect.bottom());
        else
            p->drawLine(rect.left(), rect.top() + i, rect.right(), rect.top() + i);
    }
    p->setPen(old);
    if (frameColor.isValid()) {
        p->save();
        p->setPen(frameColor);
        p->setBrush(Qt::NoBrush);
        p->drawRect(rect.adjusted(0, 0, -1, -1));
        p->restore();
    }
}

void ReplaceColor(QImage& image, const QColor& oldColor, const QColor& newColor)
{
    if (!oldColor.isValid() || !newColor.isValid() || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb from = oldColor.rgb(), to = newColor.rgb();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == from)
                line[x] = to;
    }
}

void DrawImageWithColors(QPainter* p, int x, int y, const QColor& newColor, const QColor& oldColor,
                         const QColor& transparentColor, QImage& image)
{
    if (image.isNull())
        return;
    const QColor transparent = transparentColor.isValid() ? transparentColor : image.pixelColor(0, image.height() - 1);
    QColor brush = p->brush().color();
    if (p->brush().style() == Qt::NoBrush)
        brush = p->background().color();
    ReplaceColor(image, transparent, brush);
    ReplaceColor(image, oldColor, newColor);
    p->drawImage(x, y, image);
}

void DrawImageListItem(QPainter* p, int x, int y, const QColor& newColor, const QColor& oldColor,
                       const QColor& transparentColor, int index, const QList<QImage>& images)
{
    if (index < 0 || index >= images.size())
        return;
    QImage copy = images[index].copy();
    DrawImageWithColors(p, x, y, newColor, oldColor, transparentColor, copy);
}

void GridClearRows(TWStringGrid* grid, int fromRow, int keepCol1, int keepCol2)
{
    if (fromRow == -1)
        fromRow = grid->FixedRows();
    grid->BeginUpdate();
    for (int r = std::max(0, fromRow); r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if ((keepCol1 == -1 && keepCol2 == -1) || (c != keepCol1 && c != keepCol2))
                grid->setCells(c, r, QString());
    grid->EndUpdate();
}

void WGridClearRowsExcept(TWStringGrid* grid, const QStringList& keepColumns, int fromRow)
{
    if (fromRow == -1)
        fromRow = grid->FixedRows();
    grid->BeginUpdate();
    for (int r = std::max(0, fromRow); r < grid->RowCount(); ++r) {
        for (int c = 0; c < grid->ColCount(); ++c)
            if (!keepColumns.contains(QString::number(c)))
                grid->setCells(c, r, QString());
        grid->setRowKind(r, TWRowKind::Data);
    }
    grid->EndUpdate();
    grid->setDefaultRowHeight(grid->DefaultRowHeight());
}

void GridSelectRange(TWStringGrid* grid, int left, int top, int right, int bottom, bool scroll)
{
    Q_UNUSED(left);
    Q_UNUSED(right);
    grid->ClearSelection();
    for (int r = top; r <= bottom; ++r)
        grid->AddRowToSelection(r);
    if (!scroll)
        return;
    const int visible = grid->VisibleRowCount();
    const int first = grid->FixedRows();
    int topRow = grid->RowCount() - 1;
    if (top >= first)
        topRow = std::max(first, top - visible + 1);
    grid->setTopRow(topRow);
}

int GridMaxCellLength(const TWStringGrid* grid, int col, int minimum)
{
    int m = minimum;
    for (int r = 0; r < grid->RowCount(); ++r)
        m = std::max(m, static_cast<int>(grid->Cells(col, r).size()));
    return m;
}

QStringList GridExportLines(const TWStringGrid* grid)
{
    QVector<int> widths;
    for (int c = 0; c < grid->ColCount(); ++c)
        widths << GridMaxCellLength(grid, c, 1) + 1;
    QStringList lines;
    for (int r = 0; r < grid->RowCount(); ++r) {
        QString line;
        for (int c = 0; c < grid->ColCount(); ++c)
            line += grid->Cells(c, r).leftJustified(widths[c], QLatin1Char(' '));
        lines << line;
    }
    return lines;
}

bool GridExportToText(TWStringGrid* grid, TWRegistry* registry, const QString& section, const QString& valueName)
{
    QFileDialog dlg(grid, QStringLiteral("Exportar Como"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("Arquivos Texto (*.txt)"), QStringLiteral("Todos os Arquivos (*)")});
    // A text file gets ".txt" when typed without extension.
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    dlg.setDirectory(FileDialogFolder(registry ? registry->ReadValue(section, valueName) : QString()));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString fileName = dlg.selectedFiles().first();
    RememberFileDialogFolder(fileName);
    if (registry)
        registry->WriteValue(section, valueName, QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    QTextStream out(&f);
    for (const QString& line : GridExportLines(grid))
        out << line << '\n';
    f.close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return true;
}
