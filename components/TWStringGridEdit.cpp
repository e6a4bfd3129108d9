/*
 * Lays one of four shared editor widgets over the current cell and copies the user's changes
 * straight back into the grid. A change of current cell goes from currentChanged to selectCell,
 * which asks OnBeforeCellSelect for an editor, loads it from the cell and records the target in
 * ColEditing, RowEditing and m_style. The editors' change signals lead to writeCell, which depends
 * on those three fields to know where and how to write. Their Tab and arrow keys lead to the move
 * methods, which hide the editor and reopen it elsewhere through EditCell.
 */
#include "TWStringGridEdit.h"

#include "TWEdit.h"

#include <QApplication>

namespace {

// Returns the trimmed part before the first semicolon, so "0;x" gives "0". A column past the end
// of the list gives an empty string, because value() falls back to a default QString.
QString entryOf(const QStringList& list, int col) { return list.value(col).section(u';', 0, 0).trimmed(); }

QString generalText(double v)
{
    // Fifteen significant digits drop the binary tail of a double, and 'g' drops trailing zeros:
    // 3456.5 becomes "3456,5". From 1e15 upwards the text turns to exponent form.
    QString t = QString::number(v, 'g', 15);
    t.replace(u'.', u',');
    return t;
}

// A cell read as a number: "3456,5", "3.456,50", "-2".
double cellNumber(const QString& text)
{
    QString t = text.trimmed();
    // A dot counts as a thousands separator only when there is a comma: "3.456,50" loses its dot
    // and is read as 3456.50, while "3456.5" keeps it as the decimal point.
    if (t.contains(u','))
        t.remove(u'.');
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d : 0;
}

}  // namespace

TWStringGridEdit::TWStringGridEdit(QWidget* parent) : TWStringGrid(parent)
{
    // The editors are children of the viewport, so rectangles from visualRect, which are in
    // viewport coordinates, serve as their geometry unchanged.
    QWidget* vp = viewport();
    m_text = new TWEdit(vp);
    m_text->setObjectName(QStringLiteral("edTexto"));
    m_text->setFrame(false);
    m_text->setAcceptTab(true);
    m_calc = new TWFlatComboCalc(vp);
    m_calc->setObjectName(QStringLiteral("edCalc"));
    m_calc->setNullIfZero(true);
    m_date = new TWFlatComboDate(vp);
    m_date->setObjectName(QStringLiteral("edData"));
    m_combo = new TWFlatComboBox(vp);
    m_combo->setObjectName(QStringLiteral("edCombo"));

    connect(m_text, &TWEdit::OnPressTab, this, [this] { moveNext(); });
    connect(m_text, &TWEdit::OnPressShiftTab, this, [this] { movePrevious(); });
    connect(m_text, &TWEdit::OnPressUp, this, [this] { moveVertical(-1); });
    connect(m_text, &TWEdit::OnPressDown, this, [this] { moveVertical(1); });
    connect(m_text, &TWEdit::OnPressEnter, this, [this] { pressEnter(); });
    connect(m_text, &TWEdit::OnUserChange, this, [this] { writeCell(); });
    for (TWFlatComboEdit* flat : std::initializer_list<TWFlatComboEdit*>{m_calc, m_date, m_combo}) {
        flat->AcceptTab = true;
        flat->OnPressTab = [this] { moveNext(); };
        flat->OnPressShiftTab = [this] { movePrevious(); };
        flat->OnPressUp = [this] { moveVertical(-1); };
        flat->OnPressDown = [this] { moveVertical(1); };
        connect(flat->comboEdit(), &TWComboEdit::OnPressEnter, this, [this] { pressEnter(); });
    }
    connect(m_calc, &TWFlatComboCalc::OnUserChange, this, [this] { writeCell(); });
    connect(m_date, &TWFlatComboDate::OnUserChange, this, [this] { writeCell(); });
    connect(m_combo, &TWFlatComboBox::OnUserChange, this, [this] { writeCell(); });
    m_combo->OnNewItem = [this](QString& v, QString& item, QString& work) { newComboItem(v, item, work); };

    // Leaving the grid: the focus went to a widget outside the grid and its editors.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null now means the whole application lost the focus, as when the user switches to
        // another program; the editor then stays open.
        if (now && now != this && !isAncestorOf(now) && ActiveEditor())
            HideEditors();
    });
    // An explicit hide keeps the four editors from appearing along with the grid when it is first
    // shown.
    HideEditors();
}

// Asks isHidden rather than isVisible, so an open editor is still found while the grid itself or
// one of its parents is not on screen.
QWidget* TWStringGridEdit::ActiveEditor() const
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_calc, m_date, m_combo})
        if (!w->isHidden())
            return w;
    return nullptr;
}

void TWStringGridEdit::HideEditors()
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_calc, m_date, m_combo}) {
        if (auto* ce = qobject_cast<TWComboEdit*>(w); ce && ce->isComboOpen())
            ce->closeCombo();
        // The focus goes to the grid first: hiding a focused child would move the current cell on
        // as a Tab does.
        if (w->hasFocus())
            setFocus(Qt::OtherFocusReason);
        w->hide();
        w->move(w->x(), -30);
    }
}

// An entry closes a column only if its first part is "0": with the entries "1", "0;x" and "",
// columns 0 and 2 are editable, 1 is closed, and 3 has no entry.
bool TWStringGridEdit::colEditable(int col) const
{
    // A column without a ColsEdit entry counts as not editable.
    return col < ColsEdit.size() && entryOf(ColsEdit, col) != QLatin1String("0");
}

// For a 100 by 20 cell at (0, 0) with a horizontal line, ComboLeft 1 and ComboTop 0, h is 19: text
// gets (4, 2, 96, 17), calculator and date (1, 0, 98, 19), list (1, 0, 99, 19).
QRect TWStringGridEdit::EditorRect(TComboStyle style, const QRect& cell) const
{
    int h = cell.height() - (DrawHorizontalLine ? 1 : 0);
    h = std::min(h, cell.height() - 2 * ComboTop);
    switch (style) {
    case esText:
        return {cell.left() + ComboLeft + 3, cell.top() + ComboTop + 2, cell.width() - ComboLeft - 3, h - 2};
    case esCalc:
    case esDate:
        return {cell.left() + ComboLeft, cell.top() + ComboTop, cell.width() - 2 * ComboLeft, h};
    case esCombo:
        return {cell.left() + ComboLeft, cell.top() + ComboTop, cell.width() - ComboLeft, h};
    }
    return cell;
}

void TWStringGridEdit::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TWStringGrid::currentChanged(current, previous);
    if (current.isValid())
        selectCell(current.column(), gridRow(current.row()));
    else
        HideEditors();
}

void TWStringGridEdit::EditCell(int col, int row)
{
    if (row < FixedRows() || row >= RowCount() || col < 0 || col >= ColCount())
        return;
    const QModelIndex idx = model()->index(modelRow(row), col);
    scrollTo(idx);
    // Setting the index that is already current brings no currentChanged, so the editor is opened
    // directly. In the other case currentChanged opens it, and a call here as well would ask
    // OnBeforeCellSelect twice.
    if (currentIndex() == idx)
        selectCell(col, row);
    else
        setCurrentIndex(idx);
}

void TWStringGridEdit::selectCell(int col, int row)
{
    HideEditors();
    bool showButton = false, buttonEnabled = true;
    TComboStyle style = esText;
    // Cleared before the callback runs: if showButton stays false, no cell is recorded and
    // writeCell, pressEnter and the move methods return at once. Without a callback no cell gets
    // an editor.
    ColIndiceCombo = -1;
    ColEditing = -1;
    RowEditing = -1;
    if (OnBeforeCellSelect)
        OnBeforeCellSelect(col, row, showButton, buttonEnabled, style, ColIndiceCombo);
    if (!showButton)
        return;
    ColEditing = col;
    RowEditing = row;
    m_style = style;
    const QRect cell = visualRect(model()->index(modelRow(row), col));
    const QRect r = EditorRect(style, cell);
    const QString text = Cells(col, row);
    const QColor back = (row % 2) ? Color : Color2;
    QWidget* editor = nullptr;
    switch (style) {
    case esText:
        m_text->setFont(font());
        m_text->setText(text);
        m_text->setColorEnabled(back);
        editor = m_text;
        break;
    case esCalc:
        m_calc->setDisplayFormat(CurrencyDisplayFormat);
        m_calc->setValue(CurrencyFromDouble(cellNumber(text)));
        m_calc->setColor(back);
        editor = m_calc;
        break;
    case esDate:
        m_date->setDate(TWFlatComboDate::readFlatDate(text));
        m_date->setColor(back);
        editor = m_date;
        break;
    case esCombo:
        m_combo->setItems(ComboItems);
        m_combo->setItemsValues(ComboItemsValues);
        m_combo->setItemsWork(ComboItemsWork);
        m_combo->setOnDrawItem(OnComboDrawItem);
        m_combo->setDropDownCount(ComboDropDownCount);
        m_combo->ComboWidth = ComboWidth;
        // With a key column the list is positioned by the key stored there. If that leaves the
        // combo without a value, the cell's own text is shown instead.
        m_combo->setValue(ColIndiceCombo < 0 ? text : Cells(ColIndiceCombo, row));
        if (m_combo->value().isEmpty())
            m_combo->setText(text);
        m_combo->setColor(back);
        editor = m_combo;
        break;
    }
    // The content just loaded came from the cell, not from the user, so the changed-by-user mark
    // is dropped.
    if (auto* dc = dynamic_cast<TWDataControl*>(editor))
        dc->clearChangedByUser();
    editor->setGeometry(r);
    editor->setEnabled(buttonEnabled);
    editor->show();
    editor->raise();
    if (editor->isEnabled()) {
        editor->setFocus(Qt::OtherFocusReason);
        if (auto* le = qobject_cast<QLineEdit*>(editor))
            le->selectAll();
    }
}

void TWStringGridEdit::writeCell()
{
    // Copied so that the write and the callback name the same cell even if the fields change in
    // between.
    const int col = ColEditing, row = RowEditing;
    if (col < 0 || row < 0)
        return;
    QString value;
    switch (m_style) {
    case esCalc:
        // Zero is written as an empty cell, and 3456.5 as "3456,5", a form cellNumber reads back.
        value = m_calc->value() != 0 ? generalText(m_calc->valueAsDouble()) : QString();
        setCells(col, row, value);
        break;
    case esDate: {
        const QDate d = m_date->date();
        value = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        setCells(col, row, value);
        break;
    }
    case esCombo:
        value = m_combo->value();
        if (ColIndiceCombo < 0) {
            setCells(col, row, value);
        } else {
            // The key goes to its own column and the visible text to the edited cell; value stays
            // the key for OnAfterCellEdit.
            setCells(ColIndiceCombo, row, value);
            setCells(col, row, m_combo->text());
        }
        break;
    case esText:
        value = m_text->text();
        setCells(col, row, value);
        break;
    }
    if (OnAfterCellEdit)
        OnAfterCellEdit(col, row, m_style, value);
}

void TWStringGridEdit::pressEnter()
{
    if (ColEditing < 0 || !OnAfterPressEnterOnCell)
        return;
    // A local copy: what the handler assigns to it is not written back to the cell.
    QString value = Cells(ColEditing, RowEditing);
    OnAfterPressEnterOnCell(ColEditing, RowEditing, m_style, value);
}

void TWStringGridEdit::moveNext()
{
    const int col = ColEditing, row = RowEditing;
    if (col < 0)
        return;
    const int first = FirstEditCol(), last = LastEditCol();
    int tc = -1, tr = row;
    // From the last editable column the move wraps to the first one of the next row. On the last
    // row tc stays -1, so the editor just closes.
    if (col >= last) {
        if (row + 1 < RowCount()) {
            tc = first;
            tr = row + 1;
        }
    } else {
        int c = col + 1;
        // colEditable refuses columns without an entry, so an empty ColsEdit skips the test and
        // the move goes one column on. With "1", "0", "1" and last 2, column 0 leads to column 2.
        if (!ColsEdit.isEmpty())
            while (c < last && !colEditable(c))
                ++c;
        tc = c;
    }
    HideEditors();
    ColEditing = RowEditing = -1;
    if (tc >= 0)
        EditCell(tc, tr);
}

// Mirrors moveNext: from the first editable column it goes to the last one of the row above, and
// from the first row below the fixed ones it only closes the editor.
void TWStringGridEdit::movePrevious()
{
    const int col = ColEditing, row = RowEditing;
    if (col < 0)
        return;
    const int first = FirstEditCol(), last = LastEditCol();
    int tc = -1, tr = row;
    if (col <= first) {
        if (row - 1 >= FixedRows()) {
            tc = last;
            tr = row - 1;
        }
    } else {
        int c = col - 1;
        if (!ColsEdit.isEmpty())
            while (c > first && !colEditable(c))
                --c;
        tc = c;
    }
    HideEditors();
    ColEditing = RowEditing = -1;
    if (tc >= 0)
        EditCell(tc, tr);
}

void TWStringGridEdit::moveVertical(int delta)
{
    const int col = ColEditing, row = RowEditing + delta;
    // At the top or bottom row the editor stays open, unlike with the Tab moves.
    if (col < 0 || row < FixedRows() || row >= RowCount())
        return;
    HideEditors();
    EditCell(col, row);
}

void TWStringGridEdit::newComboItem(QString& indice, QString& descricao, QString& itemWork)
{
    if (!OnComboNewItem || ColEditing < 0)
        return;
    QString ind, desc, work;
    OnComboNewItem(ColEditing, RowEditing, ind, desc, work);
    bool ok = false;
    // Text that is not an integer, an empty string or "0" adds nothing and leaves the three
    // references untouched.
    if (ind.trimmed().toInt(&ok) == 0 || !ok)
        return;
    const int plus = ComboItemsValues.indexOf(QStringLiteral("++"));
    // The new entry goes in front of "++", which stays last: "1", "2", "++" plus "3" gives "1",
    // "2", "3", "++". Without "++" it is appended.
    const int at = plus < 0 ? ComboItemsValues.size() : plus;
    ComboItemsValues.insert(at, ind);
    // The lists can differ in length, and inserting beyond the end of a QStringList is not
    // allowed, hence the cap.
    ComboItems.insert(std::min<int>(at, ComboItems.size()), desc);
    if (!work.isEmpty())
        ComboItemsWork.insert(std::min<int>(at, ComboItemsWork.size()), work);
    indice = ind;
    descricao = desc;
    itemWork = work;
}
