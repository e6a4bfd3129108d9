/*
 * A grid of texts on top of QTableView, with its own painting, selection and column setup.
 * TWStringGrid keeps texts, row kinds, heights and attached data in parallel vectors whose row
 * numbers include the title row; the model offers Qt just the rows below it, and gridRow() and
 * modelRow() convert between the two. Changes of structure reach Qt through structureChanged(),
 * which BeginUpdate and EndUpdate hold back and then run once. The delegate and the header read
 * the grid's public settings and callbacks while painting, and cell text passes through DrawnText
 * and GridDisplayText. The selection is a list of grid rows in the order they were picked.
 */
#include "TWStringGrid.h"

#include "TWButtonsDialog.h"
#include "TWRegistry.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WStrings.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The part before the first semicolon: "3;abc" gives "3", and an entry without one is returned
// whole.
QString firstField(const QString& entry)
{
    const qsizetype semi = entry.indexOf(QLatin1Char(';'));
    return semi < 0 ? entry : entry.left(semi);
}

QStringList firstFields(const QStringList& list)
{
    QStringList out;
    out.reserve(list.size());
    for (const QString& s : list)
        out << firstField(s);
    return out;
}

// "%g" with the decimal comma.
QString gText(double v)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as "0,3".
    QString t = QString::number(v, 'g', 15);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// x of a text by display code inside a cell of width w.
int codeX(QChar code, int offset, int cellWidth, int textWidth)
{
    // Number codes end 3 pixels before the right edge, C is centred and the rest start 4 pixels
    // in; the offset then shifts the result. For code R, width 100, text 40 and offset -2, x is
    // 100 - 40 - 3 - 2 = 55.
    switch (code.toLatin1()) {
    case 'R':
    case 'M':
    case 'F':
    case 'G':
    case 'E':
        return cellWidth - textWidth - 3 + offset;
    case 'C':
        return (cellWidth - textWidth) / 2 + offset;
    default:
        return 4 + offset;
    }
}

}  // namespace

// Turns the stored text into the shown one according to the column's code. Empty text and "-" come
// back untouched before any number is read, so they do not turn into zeros. Only code M can set
// the red flag, which is otherwise lowered.
QString GridDisplayText(QChar code, const QString& text, bool* red)
{
    if (red)
        *red = false;
    if (text.isEmpty() || text == QLatin1String("-"))
        return text;
    switch (code.toLatin1()) {
    case 'M': {
        const QString s = CurrencyText(StrToFloatNoDots(text));
        // A negative amount may be written with a minus or in parentheses, so both count.
        if (red)
            *red = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('('));
        return s;
    }
    case 'F':
    case 'G':
        return gText(StrToFloatNoDots(text));
    case 'E': {
        const double v = StrToFloatNoDots(text);
        const QString g = gText(v);
        const qsizetype sep = g.indexOf(QLatin1Char(','));
        // Guarantees at least two decimals without cutting longer ones: "7" becomes "7,00" and
        // "1,5" becomes "1,50", while "1,234" stays.
        if (sep < 0 || g.size() - sep - 1 < 2) {
            QString f = QString::number(v, 'f', 2);
            f.replace(QLatin1Char('.'), QLatin1Char(','));
            return f;
        }
        return g;
    }
    default:
        return text;
    }
}

// ------------------------------------------------------------------------------------------ model

TWStringGridModel::TWStringGridModel(TWStringGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

// The title row is left out, as the header shows it. A valid parent gives 0 because the cells of a
// table have no children.
int TWStringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_grid->RowCount() - m_grid->FixedRows());
}

int TWStringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->ColCount();
}

QVariant TWStringGridModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return m_grid->Cells(index.column(), m_grid->gridRow(index.row()));
    return {};
}

QVariant TWStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && m_grid->FixedRows() > 0)
        return m_grid->Cells(section, m_grid->FixedRows() - 1);
    return {};
}

// --------------------------------------------------------------------------------------- delegate

class TWStringGridDelegate : public QStyledItemDelegate {
public:
    explicit TWStringGridDelegate(TWStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TWStringGrid* g = m_grid;
        const int row = g->gridRow(index.row());
        const int col = index.column();
        // With this switch off Qt paints the cell, and none of the drawing callbacks below run.
        if (!g->UseNewDrawCell) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        if (g->RowHeights(row) == 0)
            return;
        QRect r = option.rect;
        p->save();
        p->setFont(g->font());
        const TWRowKind kind = g->RowKind(row);
        const bool lastRow = row == g->RowCount() - 1;
        const bool firstData = row == g->FixedRows();

        if (kind != TWRowKind::Data) {
            // Full-width row: the span covers every column.
            r = QRect(0, r.top(), g->viewport()->width() + g->horizontalOffset(), r.height());
            // The rectangle was widened by the scroll offset and now starts that far to the left,
            // so the row still fills the view when it is scrolled sideways.
            r.moveLeft(-g->horizontalOffset());
            p->fillRect(r, Qt::white);
            const QString raw = g->ColGroup >= 0 ? g->Cells(g->ColGroup, row) : g->Cells(col, row);
            const QString gt = g->DrawnText(col, row);
            // A leading underscore asks for the plain grid font instead of the group font. The raw
            // text is tested because DrawnText has already removed the mark.
            const QFont f = raw.startsWith(QLatin1Char('_')) ? g->font() : g->FontGroup;
            p->setFont(f);
            p->setPen(Qt::black);
            const QFontMetrics fm(f);
            p->drawText(r.left() + 3, r.bottom() - 1 - fm.descent(), gt);
            if (g->DrawHorizontalLineGroup) {
                p->setPen(g->ColorLineGroup);
                if (!firstData)
                    p->drawLine(r.left(), r.top(), r.right(), r.top());
                if (!lastRow)
                    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            }
            if (g->OnDrawCell)
                g->OnDrawCell(p, col, row, r);
            p->restore();
            return;
        }

        QColor bg;
        if (g->ColRowColor >= 0) {
            bool ok = false;
            // The cell holds a decimal number: 255 gives red and 16711680 gives blue. Text that is
            // not a number gives white.
            const uint n = g->Cells(g->ColRowColor, row).trimmed().toUInt(&ok);
            // Stored as BGR numbers (0x00BBGGRR).
            bg = ok ? QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF) : QColor(Qt::white);
        } else {
            // Counted in grid rows, so under a title row the first data row is row 1 and takes
            // Color.
            bg = (row % 2 == 1) ? g->Color : g->Color2;
        }
        // The callbacks form layers: Prepare runs before the background, which then covers the
        // cell, Initialize between background and text, Finalize after text and lines, and
        // OnDrawCell last. Group and total rows call only OnDrawCell.
        if (g->OnDrawCellPrepare)
            g->OnDrawCellPrepare(p, col, row, r);
        QColor fg = Qt::black;
        if (g->IsRowSelected(row)) {
            // Filled first so that the row's own colour shows around the corners of the rounded
            // selection.
            p->fillRect(r, bg);
            if (g->RoundSelection) {
                p->setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(QRectF(r.adjusted(2, 2, -2, -2)), 4, 4);
                p->fillPath(path, g->ColorSelection);
                p->setPen(QColor(0xC0, 0xC0, 0xC0));
                p->drawPath(path);
            } else {
                p->fillRect(r, g->ColorSelection);
            }
            fg = g->ColorFontSelection;
        } else {
            p->fillRect(r, bg);
        }

        if (g->OnDrawCellInitialize)
            g->OnDrawCellInitialize(p, col, row, r);
        const QChar code = g->ColCode(col);
        bool red = false;
        const QString shown = g->DrawnText(col, row, &red);
        QFont f = g->font();
        bool atBottom = false;
        // A text in the flag column gives the whole row the group font and places its texts at the
        // bottom of the cells.
        if (g->ColGroupFlagStart >= 0 && !g->Cells(g->ColGroupFlagStart, row).isEmpty()) {
            f = g->FontGroup;
            atBottom = true;
        }
        if (code == QLatin1Char('B'))
            f.setBold(true);
        p->setFont(f);
        if (!shown.isEmpty()) {
            const QFontMetrics fm(f);
            // Measured with the final font, after the group and bold choices, so that the
            // alignment below fits what is drawn.
            const QString el = fm.elidedText(shown, Qt::ElideRight, std::max(0, r.width() - 4));
            const int x = r.left() + codeX(code, g->ColOffset(col), r.width(), fm.horizontalAdvance(el));
            int y;
            if (atBottom)
                y = r.bottom() - fm.descent();
            else if (g->DetailPosTop >= 0)
                y = r.top() + g->DetailPosTop + fm.ascent();
            else
                y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
            // Red wins over the selection's font colour, so negative amounts stay red in a
            // selected row.
            p->setPen(red ? QColor(Qt::red) : fg);
            // The column's offset can push the text past the cell, and the clip keeps it out of
            // the neighbours.
            p->setClipRect(r);
            p->drawText(x, y, el);
            p->setClipping(false);
        }
        if (g->DrawHorizontalLine && !lastRow) {
            p->setPen(g->ColorLineRow);
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        if (g->DrawVerticalLine && col > 0) {
            p->setPen(g->ColorLineCol);
            p->drawLine(r.left(), r.top(), r.left(), r.bottom());
        }
        // Closes the grid: the last row skipped the ordinary row line above and gets one in the
        // title's colour.
        if (lastRow && (g->DrawHorizontalLine || g->DrawHorizontalLineGroup)) {
            p->setPen(g->ColorLineTitle);
            p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        if (g->OnDrawCellFinalize)
            g->OnDrawCellFinalize(p, col, row, r);
        if (g->OnDrawCell)
            g->OnDrawCell(p, col, row, r);
        p->restore();
    }

private:
    TWStringGrid* m_grid;
};

// ----------------------------------------------------------------------------------------- header

class TWStringGridHeader : public QHeaderView {
public:
    explicit TWStringGridHeader(TWStringGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        // Lets a section shrink to nothing, which is how ApplyColsWidth hides a column.
        setMinimumSectionSize(0);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int col) const override
    {
        TWStringGrid* g = m_grid;
        if (!g->PaintNewTitle || !g->UseNewDrawCell) {
            QHeaderView::paintSection(p, rect, col);
            return;
        }
        if (rect.width() <= 0)
            return;
        p->save();
        QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
        grad.setColorAt(0, g->ColorTitleGradient1);
        grad.setColorAt(1, g->ColorTitleGradient2);
        p->fillRect(rect, grad);
        // The title comes from the last fixed row and may be changed by the same callback that
        // changes cell texts.
        QString text = g->Cells(col, g->FixedRows() - 1);
        if (g->OnDrawCellValidate)
            g->OnDrawCellValidate(col, g->FixedRows() - 1, text);
        p->setFont(g->FontTitle);
        const QFontMetrics fm(g->FontTitle);
        const int tw = fm.horizontalAdvance(text);
        const QChar code = g->ColCode(col);
        const int x = rect.left() + (g->AlignTitles ? codeX(code, g->ColOffset(col), rect.width(), tw) : 2);
        const int y = g->TitlePosTop >= 0 ? rect.top() + g->TitlePosTop + fm.ascent()
                                          : rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
        // Code '-' hides the column's title here, just as DrawnText hides its cells.
        if (code != QLatin1Char('-')) {
            p->setPen(Qt::black);
            p->setClipRect(rect);
            p->drawText(x, y, text);
            p->setClipping(false);
        }
        p->setPen(g->ColorLineTitle);
        p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        // The arrow stands 2 pixels after the title and so follows its alignment.
        if (g->DrawArrowSelection && col == g->ColOrder()) {
            const int ax = x + tw + 2;
            const int ay = rect.top() + rect.height() / 2 - 2;
            QPolygon tri;
            tri << QPoint(ax, ay) << QPoint(ax + 6, ay) << QPoint(ax + 3, ay + 3);
            p->setPen(QColor(128, 128, 128));
            p->setBrush(QColor(128, 128, 128));
            p->drawPolygon(tri);
        }
        QRect cell = rect;
        if (g->OnDrawCellFinalize)
            g->OnDrawCellFinalize(p, col, g->FixedRows() - 1, cell);
        if (g->OnDrawCell)
            g->OnDrawCell(p, col, g->FixedRows() - 1, cell);
        p->restore();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const int col = logicalIndexAt(e->position().toPoint());
        // Near a section edge the press starts a resize, not a title click.
        const int x = e->position().toPoint().x();
        // With a section from x = 100 to 180, a press at 178 or at 102 counts as resizing, since
        // both lie within 3 pixels of an edge. The left edge of column 0 is left out because no
        // section before it could be resized.
        bool resizing = false;
        if (col >= 0) {
            const int left = sectionViewportPosition(col);
            const int right = left + sectionSize(col);
            resizing = std::abs(x - right) <= 3 || (col > 0 && std::abs(x - left) <= 3);
        }
        QHeaderView::mousePressEvent(e);
        if (col >= 0 && !resizing)
            emit m_grid->OnClickTitle(col, e->button());
    }

private:
    TWStringGrid* m_grid;
};

// ------------------------------------------------------------------------------------------- grid

TWStringGrid::TWStringGrid(QWidget* parent) : QTableView(parent), m_model(new TWStringGridModel(this))
{
    FontTitle = font();
    FontGroup = font();
    setHorizontalHeader(new TWStringGridHeader(this));
    setModel(m_model);
    setItemDelegate(new TWStringGridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // Qt's selection is switched off: m_selection is the real one and the delegate paints it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // These four vectors are indexed by the same grid row and must keep equal sizes; setRowCount
    // is the other place that resizes them.
    m_cells.resize(2);
    m_kinds.resize(2);
    m_data.resize(2);
    m_heights.resize(2);
    m_colWidths.fill(64, m_colCount);
    for (auto& r : m_cells)
        r = QStringList(QList<QString>(m_colCount));
    m_heights.fill(m_defaultRowHeight);
    m_heights[0] = RowTitleHeight;
    structureChanged();
}

TWStringGrid::~TWStringGrid() = default;

// Sends the stored structure to Qt. The model is reset first, because a reset makes the headers
// set up their sections anew; heights, widths and spans are applied after it. During an update it
// does nothing, and EndUpdate catches up.
void TWStringGrid::structureChanged()
{
    if (m_updating)
        return;
    m_model->reset();
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    // Rows at the default height need no call of their own, as the default section size covers
    // them.
    for (int r = m_fixedRows; r < RowCount(); ++r)
        if (m_heights[r] != m_defaultRowHeight)
            setRowHeight(modelRow(r), m_heights[r]);
    for (int c = 0; c < m_colCount; ++c)
        horizontalHeader()->resizeSection(c, m_colWidths[c]);
    horizontalHeader()->setVisible(m_fixedRows > 0);
    if (m_fixedRows > 0)
        horizontalHeader()->setFixedHeight(m_heights[m_fixedRows - 1]);
    applySpans();
}

// Gives each group or total row one span over all columns, so Qt paints it once, through column 0.
// Old spans are cleared first because row kinds may have changed; with a single column there is
// nothing to join.
void TWStringGrid::applySpans()
{
    clearSpans();
    if (m_colCount < 2)
        return;
    for (int r = m_fixedRows; r < RowCount(); ++r)
        if (m_kinds[r] != TWRowKind::Data)
            setSpan(modelRow(r), 0, 1, m_colCount);
}

void TWStringGrid::BeginUpdate() { ++m_updating; }

// Updates can be nested, and only the outermost end refreshes the view. An EndUpdate without a
// matching BeginUpdate is ignored.
void TWStringGrid::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0) {
        structureChanged();
        ApplyColsWidth();
    }
}

void TWStringGrid::setColCount(int n)
{
    n = std::max(1, n);
    if (n == m_colCount)
        return;
    // Each row must hold exactly m_colCount texts, because Cells() checks the column against that
    // count and not against the row's list.
    for (auto& r : m_cells) {
        while (r.size() < n)
            r << QString();
        while (r.size() > n)
            r.removeLast();
    }
    m_colWidths.resize(n);
    for (int c = m_colCount; c < n; ++c)
        m_colWidths[c] = 64;
    m_colCount = n;
    structureChanged();
}

void TWStringGrid::setRowCount(int n)
{
    // At least one row stays below the title, so asking for 0 rows leaves one data row.
    n = std::max(n, m_fixedRows + 1);
    if (n != RowCount()) {
        const int old = RowCount();
        m_cells.resize(n);
        m_kinds.resize(n);
        m_data.resize(n);
        m_heights.resize(n);
        for (int r = old; r < n; ++r) {
            m_cells[r] = QStringList(QList<QString>(m_colCount));
            m_kinds[r] = TWRowKind::Data;
            m_data[r].clear();
            m_heights[r] = m_defaultRowHeight;
        }
        // Selected rows that no longer exist are dropped, since the list holds plain row numbers.
        m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), [n](int r) { return r >= n; }),
                          m_selection.end());
        structureChanged();
    }
    // The row count decides whether the vertical bar shows, and so how much width the columns can
    // share.
    if (!m_updating)
        ApplyColsWidth();
}

void TWStringGrid::setFixedRows(int n)
{
    n = std::clamp(n, 0, 1);
    if (n == m_fixedRows)
        return;
    // Stored before setRowCount, which uses it to work out the smallest row count.
    m_fixedRows = n;
    if (RowCount() <= n)
        setRowCount(n + 1);
    if (n > 0)
        m_heights[n - 1] = RowTitleHeight;
    structureChanged();
}

// Out-of-range positions read as empty text, and setCells drops writes to them, so a caller may
// ask for the row above the first.
QString TWStringGrid::Cells(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return {};
    return m_cells[row][col];
}

void TWStringGrid::setCells(int col, int row, const QString& text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= m_colCount)
        return;
    m_cells[row][col] = text;
    if (m_updating)
        return;
    // A title cell is known to Qt as header data, so it needs a different notice from a data cell.
    if (row < m_fixedRows)
        m_model->headerChanged(col);
    else
        m_model->cellChanged(col, modelRow(row));
}

TWRowKind TWStringGrid::RowKind(int row) const { return row >= 0 && row < RowCount() ? m_kinds[row] : TWRowKind::Data; }

void TWStringGrid::setRowKind(int row, TWRowKind kind)
{
    if (row < m_fixedRows || row >= RowCount() || m_kinds[row] == kind)
        return;
    m_kinds[row] = kind;
    if (!m_updating)
        applySpans();
}

// Each row keeps a short list of column and value pairs, searched in order. No entry gives an
// invalid QVariant, which differs from a stored 0.
QVariant TWStringGrid::RowData(int row, int col) const
{
    if (row < m_fixedRows || row >= RowCount())
        return {};
    for (const auto& [c, v] : m_data[row])
        if (c == col)
            return v;
    return {};
}

// Keeps at most one value per column. An invalid value removes the entry instead of storing it.
void TWStringGrid::setRowData(int row, int col, const QVariant& value)
{
    if (row < m_fixedRows || row >= RowCount())
        return;
    auto& kept = m_data[row];
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->first == col) {
            if (value.isValid())
                it->second = value;
            else
                kept.erase(it);
            return;
        }
    if (value.isValid())
        kept.append({col, value});
}

// Gives -1 both when nothing is stored and when the value is not a number, so -1 alone does not
// prove that the row has no data.
int TWStringGrid::RowKey(int row, int col) const
{
    bool ok = false;
    const int key = RowData(row, col).toInt(&ok);
    return ok ? key : -1;
}

// Marks a row as group where the text of ColGroup changes. Texts A, A, B give Group, Data, Group;
// an empty text gives Data, except in the first data row, which is a group whenever ColGroup is
// set. Total rows keep their kind, but the row after one is still compared with its text.
void TWStringGrid::MarkGroupRowsFromContent()
{
    for (int r = m_fixedRows; r < RowCount(); ++r) {
        if (m_kinds[r] == TWRowKind::Total)
            continue;
        bool group = false;
        if (ColGroup >= 0) {
            const QString t = Cells(ColGroup, r);
            group = r == m_fixedRows || (!t.isEmpty() && t != Cells(ColGroup, r - 1));
        }
        m_kinds[r] = group ? TWRowKind::Group : TWRowKind::Data;
    }
    if (!m_updating)
        applySpans();
}

int TWStringGrid::ColWidths(int col) const { return col >= 0 && col < m_colCount ? m_colWidths[col] : 0; }

// The stored width is what counts. During an update the header is left alone, and structureChanged
// applies the width later.
void TWStringGrid::setColWidths(int col, int width)
{
    if (col < 0 || col >= m_colCount)
        return;
    m_colWidths[col] = std::max(0, width);
    if (!m_updating)
        horizontalHeader()->resizeSection(col, m_colWidths[col]);
}

int TWStringGrid::RowHeights(int row) const { return row >= 0 && row < RowCount() ? m_heights[row] : 0; }

void TWStringGrid::setRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    m_heights[row] = std::max(0, height);
    if (m_updating)
        return;
    if (row < m_fixedRows)
        horizontalHeader()->setFixedHeight(m_heights[row]);
    else
        setRowHeight(modelRow(row), m_heights[row]);
}

// Overwrites the height of each row, including heights set one by one, and then restores the title
// row. ClearRows relies on this.
void TWStringGrid::setDefaultRowHeight(int h)
{
    m_defaultRowHeight = std::max(0, h);
    m_heights.fill(m_defaultRowHeight);
    if (m_fixedRows > 0)
        m_heights[m_fixedRows - 1] = RowTitleHeight;
    structureChanged();
}

// The view scrolls by whole items, so the bar's value is taken as a model row number.
int TWStringGrid::TopRow() const { return gridRow(verticalScrollBar()->value()); }

void TWStringGrid::setTopRow(int row) { verticalScrollBar()->setValue(std::max(0, modelRow(row))); }

// An estimate from the default height: 205 pixels with rows of 20 give 10. Rows with a height of
// their own are not considered, and the result is at least 1.
int TWStringGrid::VisibleRowCount() const
{
    const int h = viewport()->height();
    return m_defaultRowHeight > 0 ? std::max(1, h / m_defaultRowHeight) : 1;
}

// An entry such as "r-2;x" holds code and offset: this gives 'R', and ColOffset reads the up to
// four characters after it as -2. A missing or empty entry means left-aligned with no offset.
QChar TWStringGrid::ColCode(int col) const
{
    if (col < 0 || col >= ColsAlignment.size())
        return QLatin1Char('L');
    const QString e = firstField(ColsAlignment[col]);
    return e.isEmpty() ? QChar(QLatin1Char('L')) : e.at(0).toUpper();
}

int TWStringGrid::ColOffset(int col) const
{
    if (col < 0 || col >= ColsAlignment.size())
        return 0;
    return firstField(ColsAlignment[col]).mid(1, 4).trimmed().toInt();
}

// Hidden means offered for choice but not chosen. A column missing from ColsDisplay cannot be
// hidden.
bool TWStringGrid::IsColHidden(int col) const
{
    const QString n = QString::number(col);
    return ColsDisplay.contains(n) && !ColsDisplayed.contains(n);
}

// Gives the text as painted. The callback may change it first; then come the rules that blank a
// cell, and last the format of the column's code. Title texts leave before those rules and are
// never formatted.
QString TWStringGrid::DrawnText(int col, int row, bool* red) const
{
    if (red)
        *red = false;
    // Group and total rows show the text of ColGroup whichever column is asked for, without the
    // underscore that selects the plain font.
    if (RowKind(row) != TWRowKind::Data && row >= m_fixedRows) {
        QString gt = ColGroup >= 0 ? Cells(ColGroup, row) : Cells(col, row);
        if (OnDrawCellValidate)
            OnDrawCellValidate(ColGroup >= 0 ? ColGroup : col, row, gt);
        if (gt.startsWith(QLatin1Char('_')))
            gt.remove(0, 1);
        return gt;
    }
    QString text = Cells(col, row);
    if (OnDrawCellValidate)
        OnDrawCellValidate(col, row, text);
    if (row < m_fixedRows)
        return text;
    const QChar code = ColCode(col);
    if (code == QLatin1Char('-'))
        return {};
    // From row 3 on, a sub-group text equal to the one above is blanked so that a run shows it
    // once. The text is compared after the callback, but the row above as stored.
    if (ColSubGroup == col && row >= 3 && text == Cells(col, row - 1))
        return {};
    return GridDisplayText(code, text, red);
}

// Records which column carries the arrow and saves it when settings are available. No rows are
// moved here.
void TWStringGrid::setColOrder(int col)
{
    m_colOrder = col;
    if (Registry && !RegistrySection.isEmpty())
        writeSetting(QStringLiteral("Ordem"), QString::number(col));
    horizontalHeader()->viewport()->update();
}

// ------------------------------------------------------------------------------------- selection

int TWStringGrid::SelectedKey(int col, int n) const
{
    // n follows the order in which rows were picked, not their position in the grid.
    if (n < 0 || n >= m_selection.size())
        return -1;
    return RowKey(m_selection[n], col);
}

QString TWStringGrid::SelectedCell(int col, int n) const
{
    if (n < 0 || n >= m_selection.size())
        return {};
    return Cells(col, m_selection[n]);
}

// The callback, when set, replaces the ColIndice rule completely. Without it, -1 lets any data row
// be selected; otherwise the row needs a text in that column.
bool TWStringGrid::IsRowSelectable(int row) const
{
    if (row < m_fixedRows || row >= RowCount())
        return false;
    if (OnValidateSelection)
        return OnValidateSelection(row);
    return ColIndice == -1 || !Cells(ColIndice, row).isEmpty();
}

void TWStringGrid::fireAfterSelectRow(int row)
{
    if (SelectRowAlwaysProcessEvent)
        emit OnAfterSelectRow(row);
}

// Replaces the selection without asking IsRowSelectable, unlike AddRowToSelection.
void TWStringGrid::SelectRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    m_selection = {row};
    ScrollToRow(row);
    viewport()->update();
    fireAfterSelectRow(row);
}

// A row that is refused or already selected is reported as -1, so a listener must be ready for
// that value.
void TWStringGrid::AddRowToSelection(int row)
{
    if (IsRowSelectable(row) && !m_selection.contains(row)) {
        m_selection << row;
        viewport()->update();
        fireAfterSelectRow(row);
    } else {
        fireAfterSelectRow(-1);
    }
}

void TWStringGrid::RemoveRowFromSelection(int row)
{
    m_selection.removeAll(row);
    viewport()->update();
}

// Goes through AddRowToSelection, so with SelectRowAlwaysProcessEvent on the signal is raised once
// for each data row, with -1 for those refused.
void TWStringGrid::SelectAll()
{
    m_selection.clear();
    for (int r = m_fixedRows; r < RowCount(); ++r)
        AddRowToSelection(r);
    viewport()->update();
}

void TWStringGrid::ClearSelection()
{
    m_selection.clear();
    viewport()->update();
}

void TWStringGrid::SelectRowByKey(int col, int key)
{
    // The validity test matters for key -1, which RowKey also gives for rows without data. The
    // first match wins.
    for (int r = m_fixedRows; r < RowCount(); ++r)
        if (RowData(r, col).isValid() && RowKey(r, col) == key) {
            SelectRow(r);
            break;
        }
    viewport()->update();
}

// A partial search starts after the first selected row, so repeating it steps from match to match:
// with row 4 selected it begins at row 5. It stops at the end without starting over. A search for
// the whole text begins at the first data row. Neither changes the selection when nothing is
// found.
void TWStringGrid::FindText(int col, const QString& text, bool partial)
{
    if (partial) {
        const int from = m_selection.isEmpty() ? m_fixedRows : m_selection.first() + 1;
        for (int r = from; r < RowCount(); ++r)
            if (Cells(col, r).contains(text, Qt::CaseInsensitive)) {
                SelectRow(r);
                return;
            }
        return;
    }
    for (int r = m_fixedRows; r < RowCount(); ++r)
        if (Cells(col, r).compare(text, Qt::CaseInsensitive) == 0) {
            SelectRow(r);
            return;
        }
}

// Row -1 stands for the first row that was picked.
void TWStringGrid::ScrollToRow(int row)
{
    if (row == -1) {
        if (m_selection.isEmpty())
            return;
        row = m_selection.first();
    }
    if (row < m_fixedRows || row >= RowCount())
        return;
    const int visible = VisibleRowCount();
    const int top = TopRow();
    // Scrolls down just enough: with row 1 on top and 10 visible, row 15 puts 15 - 10 + 1 = 6 on
    // top, which makes it the last one in view.
    if (row >= top + visible) {
        setTopRow(std::clamp(row - visible + 1, m_fixedRows, RowCount() - 1));
    } else if (row < top && RowCount() - m_fixedRows >= visible) {
        setTopRow(row);
    }
}

// Empties rows without removing them. The two columns to keep hold on to both their texts and
// their attached data; -1 means none. fromRow -1 starts at the first data row, while 0 clears the
// titles too. The selection is emptied in any case.
void TWStringGrid::ClearRows(int fromRow, int keepCol1, int keepCol2)
{
    if (fromRow == -1)
        fromRow = m_fixedRows;
    for (int r = std::max(0, fromRow); r < RowCount(); ++r) {
        const bool whole = keepCol1 == -1 && keepCol2 == -1;
        for (int c = 0; c < m_colCount; ++c)
            if (whole || (c != keepCol1 && c != keepCol2))
                m_cells[r][c].clear();
        if (r >= m_fixedRows)
            m_kinds[r] = TWRowKind::Data;
        // what a row stands for goes with its cells
        auto& kept = m_data[r];
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const auto& d) { return whole || (d.first != keepCol1 && d.first != keepCol2); }),
                   kept.end());
    }
    m_selection.clear();
    // Setting the same height again resets the height of each row and, through structureChanged,
    // refreshes spans and view.
    setDefaultRowHeight(m_defaultRowHeight);
}

// --------------------------------------------------------------------------------------- columns

bool TWStringGrid::VerticalBarShown() const
{
    if (!ScrollVertical)
        return false;
    // Worked out from the stored heights and not from the scroll bar's present state, so the
    // widths can be computed before Qt has updated the bar.
    int content = 0;
    for (int r = m_fixedRows; r < RowCount(); ++r)
        content += m_heights[r];
    const int header = m_fixedRows > 0 ? m_heights[m_fixedRows - 1] : 0;
    return content > height() - header - 2 * frameWidth();
}

// The width that columns cannot use: both frame edges, plus the vertical bar when it is expected.
int TWStringGrid::Chrome() const
{
    int chrome = 2 * frameWidth();
    if (VerticalBarShown())
        chrome += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return chrome;
}

// Shares the width out by the entries of ColsWidth, which are pixels or percentages of what the
// pixel columns leave. At width 500 without chrome, "100", "60%" and "40%" leave 400 free and give
// 100, 240 and 160. A call that arrives while widths are being set, as resizeEvent can make,
// returns at once.
void TWStringGrid::ApplyColsWidth()
{
    if (ColsWidth.isEmpty() || m_applyingWidths)
        return;
    m_applyingWidths = true;
    const QStringList entries = firstFields(ColsWidth);
    auto isPercent = [](const QString& e) { return e.trimmed().endsWith(QLatin1Char('%')); };
    auto percentOf = [](const QString& e) { return e.trimmed().chopped(1).trimmed().toInt(); };

    const int chrome = Chrome();
    int hiddenSum = 0, visiblePercent = 0;
    for (int i = 0; i < entries.size(); ++i) {
        if (!isPercent(entries[i]))
            continue;
        if (IsColHidden(i))
            hiddenSum += percentOf(entries[i]);
        else
            ++visiblePercent;
    }
    // The percentages of hidden columns are divided equally among the visible percentage columns:
    // 30 hidden over two visible adds 15 to each. The division drops any remainder.
    const int share = visiblePercent > 0 ? hiddenSum / visiblePercent : 0;

    int fixed = chrome;
    for (int i = 0; i < entries.size() && i < m_colCount; ++i) {
        if (IsColHidden(i) || isPercent(entries[i]))
            continue;
        const QString e = entries[i].trimmed();
        fixed += e.isEmpty() ? m_colWidths[i] : e.toInt();
    }
    const int freeWidth = width() - fixed;

    int last = -1;
    for (int i = 0; i < m_colCount && i < entries.size(); ++i) {
        int w;
        if (IsColHidden(i))
            w = 0;
        else if (isPercent(entries[i]))
            w = static_cast<int>(static_cast<qint64>(freeWidth) * (percentOf(entries[i]) + share) / 100);
        else
            w = entries[i].trimmed().toInt();
        setColWidths(i, std::max(0, w));
        if (m_colWidths[i] > 0)
            last = i;
    }
    // Gives the pixels lost to rounding, or left over, to the last column with a width: if 497 of
    // 500 are used, it grows by 3. It is never made narrower here.
    if (AdjustLastCol && ScrollVertical && last >= 0) {
        int total = Chrome();
        for (int c = 0; c < m_colCount; ++c)
            total += m_colWidths[c];
        if (width() > total)
            setColWidths(last, m_colWidths[last] + width() - total);
    }
    m_applyingWidths = false;
}

// Titles missing from ColsTitles become empty, and surplus ones are ignored.
void TWStringGrid::ApplyColsTitles()
{
    if (m_fixedRows == 0)
        return;
    const int title = m_fixedRows - 1;
    for (int c = 0; c < m_colCount; ++c)
        m_cells[title][c].clear();
    for (int i = 0; i < ColsTitles.size() && i < m_colCount; ++i)
        m_cells[title][i] = ColsTitles[i];
    m_model->headerChanged(0);
    if (m_colCount > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_colCount - 1);
}

// To be called once the column lists are set. The order matters: the saved choice is loaded and
// both lists are cut to bare column numbers before the widths are applied, because IsColHidden
// compares those numbers as text.
void TWStringGrid::Loaded()
{
    LoadColsDisplayed();
    ColsDisplay = firstFields(ColsDisplay);
    ColsDisplayed = firstFields(ColsDisplayed);
    ColsDisplayed.removeAll(QString());
    // An empty choice counts as all columns, so the columns on offer cannot all be hidden after
    // loading.
    if (ColsDisplayed.isEmpty())
        ColsDisplayed = ColsDisplay;
    ColsWidth = firstFields(ColsWidth);
    ApplyColsTitles();
    ApplyColsWidth();
    if (Registry && !RegistrySection.isEmpty()) {
        bool ok = false;
        // A missing or unreadable number gives -1, which matches no column and so draws no arrow.
        const int v = readSetting(QStringLiteral("Ordem"), QStringLiteral("-1")).toInt(&ok);
        m_colOrder = ok ? v : -1;
    }
}

QString TWStringGrid::readSetting(const QString& name, const QString& def) const
{
    return Registry->ReadValue(RegistrySection, name, def);
}

void TWStringGrid::writeSetting(const QString& name, const QString& value)
{
    Registry->WriteValue(RegistrySection, name, value);
}

// Reads a list such as "1;3;4;". Without a saved one it uses DefaultColsDisplayed, or all
// choosable columns when that is empty too. Without SaveColumns or a registry, ColsDisplayed stays
// as it was set.
void TWStringGrid::LoadColsDisplayed()
{
    if (!SaveColumns || !Registry)
        return;
    QString def = DefaultColsDisplayed;
    if (def.isEmpty()) {
        for (const QString& e : firstFields(ColsDisplay))
            def += e + QLatin1Char(';');
    }
    const QString stored = readSetting(QStringLiteral("Colunas exibicao"), def);
    ColsDisplayed = stored.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TWStringGrid::SaveColsDisplayed()
{
    if (!Registry)
        throw WError(QStringLiteral("Campos de registro não definidos"));
    QString v;
    for (const QString& e : ColsDisplayed)
        v += e + QLatin1Char(';');
    writeSetting(QStringLiteral("Colunas exibicao"), v);
}

void TWStringGrid::BuildDefaultColsDisplayed()
{
    DefaultColsDisplayed = firstFields(ColsDisplay).join(QLatin1Char(';'));
}

// Lets the user tick the visible columns. On Ok the choice is applied and saved, and true is
// returned; on Cancel nothing changes.
bool TWStringGrid::ChooseColumns(const QString& caption)
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmStringGridColunas"));
    dlg.setWindowTitle(caption);
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(QStringLiteral("Selecione as colunas para exibição:"), &dlg));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("lbColunas"));
    lay->addWidget(list);
    for (const QString& e : ColsDisplay) {
        const QString n = firstField(e);
        const int col = n.toInt();
        auto* item = new QListWidgetItem(col < ColsTitles.size() ? ColsTitles[col] : n, list);
        // The column number travels with the item, because the visible text is a title and cannot
        // be turned back into a column.
        item->setData(Qt::UserRole, n);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ColsDisplayed.contains(n) ? Qt::Checked : Qt::Unchecked);
    }
    // Every entry in view at once, sized from the font (up to most of the screen; beyond that, it scrolls).
    if (list->count() > 0) {
        const int frame = 2 * list->frameWidth();
        int h = frame;
        for (int i = 0; i < list->count(); ++i)
            h += list->sizeHintForRow(i);
        const QScreen* scr = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const int most = scr ? scr->availableGeometry().height() * 3 / 4 : h;
        list->setMinimumHeight(std::min(h, most));
        // Leaves room for a scroll bar, so that the longest title stays readable when the list is
        // cut to the screen.
        list->setMinimumWidth(list->sizeHintForColumn(0) + frame +
                              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    lay->addWidget(new TWButtonsDialog(&dlg));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ColsDisplayed.clear();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ColsDisplayed << list->item(i)->data(Qt::UserRole).toString();
    ApplyColsWidth();
    viewport()->update();
    SaveColsDisplayed();
    return true;
}

// An entry whose first field is "1" marks a column for editing. With none marked, this gives the
// first column and LastEditCol the last, so together they span the grid.
int TWStringGrid::FirstEditCol() const
{
    for (int c = 0; c < ColsEdit.size() && c < m_colCount; ++c)
        if (firstField(ColsEdit[c]) == QLatin1String("1"))
            return c;
    return 0;  // no fixed columns
}

int TWStringGrid::LastEditCol() const
{
    for (int c = std::min<int>(ColsEdit.size(), m_colCount) - 1; c >= 0; --c)
        if (firstField(ColsEdit[c]) == QLatin1String("1"))
            return c;
    return m_colCount - 1;
}

// ------------------------------------------------------------------------------- mouse and keys

void TWStringGrid::mousePressEvent(QMouseEvent* e)
{
    // The current cell follows the click; the row selection is decided on release.
    QTableView::mousePressEvent(e);
}

// Moves stop here, so dragging with the button down does not start Qt's own drag handling.
void TWStringGrid::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

void TWStringGrid::mouseDoubleClickEvent(QMouseEvent* e) { QTableView::mouseDoubleClickEvent(e); }

void TWStringGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    const QPoint pos = e->position().toPoint();
    const int mrow = rowAt(pos.y());
    const int row = mrow < 0 ? -1 : gridRow(mrow);
    const int col = columnAt(pos.x());
    // A right click leaves an existing selection as it is, and no signal follows from here.
    if (e->button() == Qt::RightButton && !m_selection.isEmpty())
        return;
    if (row >= 0 && row == m_fixedRows - 1)
        return;
    if (row >= 0) {
        if ((e->modifiers() & Qt::ShiftModifier) && !m_selection.isEmpty()) {
            // Shift extends from the row picked last: with 3 as the latest pick, a click on 6 adds
            // 4, 5 and 6. Rows already selected are passed over.
            const int anchor = m_selection.last();
            const int lo = std::min(anchor, row), hi = std::max(anchor, row);
            for (int r = lo; r <= hi; ++r)
                if (r != anchor && !m_selection.contains(r))
                    AddRowToSelection(r);
        } else {
            // Without Ctrl the list is empty at this point, so the row is simply added; the
            // removal below can only happen with Ctrl, which makes a click toggle its row.
            if (!(e->modifiers() & Qt::ControlModifier))
                m_selection.clear();
            if (m_selection.contains(row))
                RemoveRowFromSelection(row);
            else
                AddRowToSelection(row);
        }
    }
    viewport()->update();
    // Sent after the selection is settled. A click below the last row gives row -1 and leaves the
    // selection alone.
    emit OnAfterSelectCell(col, row);
    if (row < 0)
        fireAfterSelectRow(-1);
}

void TWStringGrid::keySelect(int key, bool shift)
{
    const int first = m_fixedRows, last = RowCount() - 1;
    // Without Shift a single row remains, taken without asking IsRowSelectable. Up starts from the
    // topmost selected row and Down from the lowest: with 3 and 5 selected they lead to 2 and 6.
    // With nothing selected only Home and End act.
    if (!shift) {
        int target = -1;
        if (key == Qt::Key_End)
            target = last;
        else if (key == Qt::Key_Home)
            target = first;
        else if (m_selection.isEmpty())
            return;
        else if (key == Qt::Key_Up)
            target = std::max(first, *std::min_element(m_selection.begin(), m_selection.end()) - 1);
        else if (key == Qt::Key_Down)
            target = std::min(last, *std::max_element(m_selection.begin(), m_selection.end()) + 1);
        if (target < first)
            return;
        m_selection = {target};
        ScrollToRow(target);
        viewport()->update();
        fireAfterSelectRow(target);
        return;
    }
    if (m_selection.isEmpty())
        return;
    const int lo = *std::min_element(m_selection.begin(), m_selection.end());
    const int hi = *std::max_element(m_selection.begin(), m_selection.end());
    // Holds the last row added, so a key press raises at most one signal however many rows it
    // adds.
    int reported = -1;
    auto add = [&](int r) {
        if (!m_selection.contains(r) && IsRowSelectable(r)) {
            m_selection << r;
            reported = r;
            return true;
        }
        return false;
    };
    if (key == Qt::Key_End) {
        for (int r = hi; r <= last; ++r)
            add(r);
    } else if (key == Qt::Key_Home) {
        for (int r = lo; r >= first; --r)
            add(r);
    } else if (key == Qt::Key_Up) {
        // Passes over rows that cannot be selected: from row 4, if row 3 is refused, row 2 is
        // added. Down does the same the other way.
        for (int r = lo - 1; r >= first; --r)
            if (add(r))
                break;
    } else if (key == Qt::Key_Down) {
        for (int r = hi + 1; r <= last; ++r)
            if (add(r))
                break;
    }
    if (reported >= 0) {
        ScrollToRow(reported);
        viewport()->update();
        fireAfterSelectRow(reported);
    }
}

void TWStringGrid::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Accepted here and not passed on, so Qt does not also move its current cell and scroll.
    if (key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_Down) {
        keySelect(key, e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TWStringGrid::wheelEvent(QWheelEvent* e)
{
    const int dy = e->angleDelta().y();
    if (dy == 0) {
        QTableView::wheelEvent(e);
        return;
    }
    // A wheel notch counts 120, so -240 scrolls two rows down. Smaller movements still scroll one
    // row.
    const int steps = std::max(1, std::abs(dy) / 120);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (dy < 0 ? steps : -steps));
    e->accept();
}

void TWStringGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    // Percentage widths depend on the grid's width, so they are worked out again.
    ApplyColsWidth();
}
