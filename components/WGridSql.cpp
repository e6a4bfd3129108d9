/*
 * Puts query results into grids, combos, string lists and picture labels, and runs deletes or
 * marks on the rows chosen in a grid. Both grid fills go through fillRows; they bracket it with
 * BeginUpdate and EndUpdate and afterwards cut the grid back to the rows really filled. The
 * selection actions share one path: read the keys, ask the question, then work through the keys.
 * No key or a "No" returns false before the database is touched. The grid itself is not changed by
 * these actions, so the caller has to refresh it.
 */
#include "WGridSql.h"

#include "TWStringGrid.h"
#include "WDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>

namespace {

// Hourglass for the time of a call, restored on every way out.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so nested calls work as long as each set is paired
    // with one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Empty parts are kept, so an entry's position stays its column number: "40,,60" gives three
// entries.
QStringList commaList(const QString& text) { return text.split(QLatin1Char(',')); }

}  // namespace

namespace {

// The titles, group rows and data rows of a result, from the grid's row `row` on (advanced past the
// last one filled); `rows`, when given, gets the grid row of each result row.
void fillRows(const PgResult& r, TWStringGrid* grid, int first, int& row, bool withTitles, bool sizeColumns,
              const QString& widths, const QString& alignments, QVector<int>* rows)
{
    // Must come before the titles and cells, which stop at ColCount. When it is off, the grid
    // keeps its columns and surplus result columns are dropped.
    if (sizeColumns)
        grid->setColCount(r.columnCount());
    if (!widths.isEmpty())
        grid->ColsWidth = commaList(widths);
    if (!alignments.isEmpty())
        grid->ColsAlignment = commaList(alignments);
    // One rule per result column, worked out once from its name; the index is the column number,
    // for the titles and for the values.
    QVector<SqlColumnRule> rules;
    for (int c = 0; c < r.columnCount(); ++c)
        rules << SqlColumnRuleFor(r.columnName(c));
    // Titles go into the last fixed row. A grid without fixed rows has first = 0 and gets none.
    if (withTitles && first > 0)
        for (int c = 0; c < r.columnCount() && c < grid->ColCount(); ++c)
            grid->setCells(c, first - 1, rules[c].title);

    // Counts result rows only, while `row` also moves on for group rows, so the two drift apart in
    // a grouped grid.
    grid->RecordCount = 0;
    const int cols = std::min(r.columnCount(), grid->ColCount());
    // Grows in steps instead of row by row: with 10 rows, a need for row 9 gives 19. The spare
    // rows are cut off by the callers.
    auto ensureRow = [&](int needed) {
        if (needed >= grid->RowCount() - 1)
            grid->setRowCount(needed + 10);
    };
    // A group row fills a single cell, so texts and row data left by an earlier fill have to be
    // wiped first.
    auto clearRow = [&](int rr) {
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, rr, QString());
        for (int c : grid->ColsData)
            grid->setRowData(rr, c, {});
    };
    for (int i = 0; i < r.rowCount(); ++i) {
        if (grid->ColGroup >= 0 && grid->ColGroup < r.columnCount()) {
            const QString g = SqlDisplayText(rules[grid->ColGroup], r.value(i, grid->ColGroup)).trimmed();
            // The value is compared with the cell above, which works because data rows carry the
            // group value too. With first = 1, the values A, A, B give group A in row 1, data in 2
            // and 3, group B in 4 and data in 5. An unsorted result repeats its group rows; an
            // empty value gets none.
            if (!g.isEmpty() && (row == first || g != grid->Cells(grid->ColGroup, row - 1))) {
                ensureRow(row);
                clearRow(row);
                grid->setCells(grid->ColGroup, row, g);
                grid->setRowKind(row, TWRowKind::Group);
                grid->setRowHeights(row, grid->RowGroupHeight);
                ++row;
            }
        }
        ensureRow(row);
        for (int c = 0; c < cols; ++c)
            grid->setCells(c, row, SqlDisplayText(rules[c], r.value(i, c)));
        // the columns kept as data of the row (keys, dates): their values as the server gave them
        for (int c : grid->ColsData)
            grid->setRowData(row, c, c >= 0 && c < r.columnCount() ? r.value(i, c).toVariant() : QVariant());
        grid->setRowKind(row, TWRowKind::Data);
        // Noted after a possible group row has moved `row` on, so the entry points at the data
        // row.
        if (rows)
            *rows << row;
        ++row;
        ++grid->RecordCount;
    }
}

}  // namespace

bool FillGridFromSql(PgConnection& conn, const QString& sql, TWStringGrid* grid, const QString& alignments,
                     const QString& widths, bool withTitles, bool sizeColumns, bool clearFirst,
                     const QVariantList& params, bool raiseErrors)
{
    WaitCursor wait;
    if (clearFirst)
        grid->ClearRows();
    grid->setDefaultRowHeight(grid->DefaultRowHeight());
    const int first = grid->FixedRows();
    // Kept outside the try, so the error path knows how far the filling got.
    int row = first;
    bool ok = true;
    grid->BeginUpdate();
    try {
        // Comments go first, so a quote inside one cannot shift the "##" conversion.
        const QString text = ReplaceSqlQuotes(StripSqlComments(sql));
        const PgResult r = params.isEmpty() ? conn.exec(text) : conn.exec(text, params);
        fillRows(r, grid, first, row, withTitles, sizeColumns, widths, alignments, nullptr);
    } catch (const WError& e) {
        ok = false;
        // Cuts the spare rows but leaves at least one below the fixed rows: with one title row and
        // no result the grid has 2. EndUpdate follows before the error is raised or shown, so the
        // grid is not left in its update state.
        grid->setRowCount(std::max(row, first + 1));
        grid->EndUpdate();
        if (raiseErrors)
            throw;
        ShowError(e.message(), false);
        return ok;
    }
    grid->setRowCount(std::max(row, first + 1));
    grid->EndUpdate();
    return ok;
}

// Unlike FillGridFromSql it shows no message and changes no widths or alignments; errors go on to
// the caller once the grid's update has been closed.
QVector<int> FillGridFromResult(const PgResult& r, TWStringGrid* grid, bool withTitles, bool sizeColumns,
                                bool clearFirst)
{
    if (clearFirst)
        grid->ClearRows();
    grid->setDefaultRowHeight(grid->DefaultRowHeight());
    const int first = grid->FixedRows();
    int row = first;
    QVector<int> rows;
    rows.reserve(r.rowCount());
    grid->BeginUpdate();
    try {
        fillRows(r, grid, first, row, withTitles, sizeColumns, {}, {}, &rows);
    } catch (...) {
        grid->setRowCount(std::max(row, first + 1));
        grid->EndUpdate();
        throw;
    }
    grid->setRowCount(std::max(row, first + 1));
    grid->EndUpdate();
    return rows;
}

// The lists are read before the combo is touched, so a failing query leaves its old contents.
// Properties are set by name: on an object that does not declare them Qt silently creates dynamic
// ones.
void FillComboFromQuery(PgConnection& conn, QObject* combo, const QString& tableOrSql, const QString& where,
                        const QString& orderBy, const QString& extraField, const QString& valueField,
                        const QString& displayField, const QVariantList& params)
{
    WaitCursor wait;
    const SqlLists l =
        FillListsFromQuery(conn, tableOrSql, where, orderBy, extraField, valueField, displayField, params);
    combo->setProperty("Items", l.items);
    combo->setProperty("ItemsValues", l.values);
    combo->setProperty("ItemsWork", l.extra);
}

QStringList QueryToStringList(PgConnection& conn, const QString& sql, QProgressBar* bar, const QVariantList& params)
{
    // Without a bar an empty callback is passed and the query runs with no progress shown.
    if (!bar)
        return QueryToStringList(conn, sql, params, SqlProgress());
    // The callback's position carries the phase: 0 sets the range and shows the bar, a negative
    // one hides it, others move it. The bar is held by pointer and must outlive the call.
    return QueryToStringList(conn, sql, params, [bar](int position, int maximum) {
        if (position < 0) {
            bar->hide();
            return;
        }
        if (position == 0) {
            bar->setRange(0, maximum);
            bar->show();
        }
        bar->setValue(position);
    });
}

// Rows with a key of 0 or less are left out, so selected keys 12, 0 and 15 give two keys, and the
// question asks about two.
QList<int> SelectedKeys(const TWStringGrid* grid, int keyCol)
{
    QList<int> keys;
    for (int n = 0; n < grid->SelectedCount(); ++n) {
        const int k = grid->SelectedKey(keyCol, n);
        if (k > 0)
            keys << k;
    }
    return keys;
}

// Article and participle are masculine, so the names passed must be masculine nouns. Any n other
// than 1 takes the plural; the callers leave earlier when there are no keys.
QString SelectionQuestion(const QString& verb, int n, const QString& pluralName, const QString& singularName)
{
    if (n == 1)
        return verb + QStringLiteral(" o ") + singularName + QStringLiteral(" selecionado?");
    return verb + QStringLiteral(" os ") + QString::number(n) + QLatin1Char(' ') + pluralName +
           QStringLiteral(" selecionados?");
}

bool DeleteSelectedGridRows(PgConnection& conn, TWStringGrid* grid, const QString& table, const QString& message,
                            const QString& pluralName, const QString& singularName, int keyCol, const QString& keyField)
{
    // Read once, before the question, so the number asked about is the number deleted.
    const QList<int> keys = SelectedKeys(grid, keyCol);
    if (keys.isEmpty())
        return false;
    if (!ShowQuestion(message.isEmpty()
                          ? SelectionQuestion(QStringLiteral("Excluir"), keys.size(), pluralName, singularName)
                          : message))
        return false;
    // No transaction is opened here; a caller that wants all or nothing has to hold one around the
    // call.
    for (int k : keys)
        DeleteRecord(conn, table, keyField, k);
    return true;
}

bool MarkSelectedGridRows(PgConnection& conn, TWStringGrid* grid, const QString& table, int markValue,
                          const QString& pluralName, const QString& singularName, int keyCol, const QString& markField,
                          const QString& keyField)
{
    const QList<int> keys = SelectedKeys(grid, keyCol);
    if (keys.isEmpty())
        return false;
    // Only the value 1 is worded as a deletion; any other value asks about a recovery.
    const QString verb = markValue == 1 ? QStringLiteral("Excluir") : QStringLiteral("Recuperar");
    if (!ShowQuestion(SelectionQuestion(verb, keys.size(), pluralName, singularName)))
        return false;
    for (int k : keys)
        MarkRecord(conn, table, markField, markValue, keyField, k);
    return true;
}

bool UndoDismissalSelected(TWStringGrid* grid, int keyCol, const std::function<void(const QList<int>&)>& desfazer)
{
    const QList<int> keys = SelectedKeys(grid, keyCol);
    if (keys.isEmpty())
        return false;
    const QString q = keys.size() == 1
                          ? QStringLiteral("Desfazer a demissão do funcionário selecionado?")
                          : QStringLiteral("Desfazer a demissão dos %1 funcionários selecionados?").arg(keys.size());
    if (!ShowQuestion(q))
        return false;
    // All keys are handed over in one call, and only after a Yes; an exception from it passes
    // through to the caller.
    desfazer(keys);
    return true;
}

bool DeleteListedRecords(PgConnection& conn, const QStringList& keys, const QString& table, const QString& message,
                         const QString& pluralName, const QString& singularName, const QString& keyField)
{
    if (keys.isEmpty())
        return false;
    // Every key is read before anything is deleted.
    QList<qint64> ids;
    // " 12 " is accepted after trimming, "12a" raises an error before the question appears. Keys
    // are 64-bit here, and zero or negative ones are not filtered as in SelectedKeys.
    for (const QString& k : keys) {
        bool ok = false;
        ids << k.trimmed().toLongLong(&ok);
        if (!ok)
            throw WError(QStringLiteral("'%1' não é um número inteiro válido").arg(k));
    }
    if (!ShowQuestion(message.isEmpty()
                          ? SelectionQuestion(QStringLiteral("Excluir"), keys.size(), pluralName, singularName)
                          : message))
        return false;
    for (qint64 id : ids)
        DeleteRecord(conn, table, keyField, id);
    return true;
}

QImage JpegFromBytes(const QByteArray& bytes)
{
    const qsizetype start = FindJpegStart(bytes);
    if (start < 0)
        return {};
    // The buffer reads straight from this array, so it has to stay alive until the reader is done.
    // A failed read gives a null image.
    QByteArray jpeg = bytes.mid(start);
    QBuffer buf(&jpeg);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "jpeg");
    return reader.read();
}

void LoadImageFromBlobField(PgConnection& conn, const QString& table, const QString& blobField, QLabel* image,
                            const QVariant& id, const QString& keyField)
{
    const QImage img = JpegFromBytes(LoadBlobField(conn, table, blobField, id, keyField));
    // Clearing matters when one label shows record after record: the previous picture would
    // otherwise stay.
    if (img.isNull())
        image->clear();
    else
        image->setPixmap(QPixmap::fromImage(img));
}
