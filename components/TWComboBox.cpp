/*
 * Runs a look-up combo over three lists matched by index: display texts, keys and work texts. The
 * shown text and the stored key m_value are kept side by side, and value() returns one or the
 * other depending on m_valueFrom. Field values, saved settings and picks enter through setValue,
 * which finds the text for a key. Typing goes through keyPressEvent to search, which completes the
 * text and stores the key directly. The drop-down list never takes the focus: its clicks return
 * through eventFilter to pickItem, and its arrow, Enter and Escape keys are handled by the edit.
 */
#include "TWComboBox.h"

#include "PgConnection.h"
#include "TWControlUtils.h"
#include "TWListBox.h"
#include "WStrings.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMetaMethod>
#include <QMouseEvent>

TWComboBox::TWComboBox(QWidget* parent) : TWComboEdit(parent) {}

void TWComboBox::clearItems()
{
    m_items.clear();
    m_values.clear();
    m_work.clear();
}

QString TWComboBox::value() const { return m_valueFrom == vfITEMS ? text() : m_value; }

// With items "Red", "Blue" and values "1", "2", setting "2" gives index 1 and the text "Blue".
// Setting "9" finds nothing, so the text becomes empty and the stored value is cleared at the end.
// With no keys the display texts are searched instead, and with no lists at all the value is shown
// as it is.
void TWComboBox::setValue(const QString& v)
{
    m_value = v;
    if (m_valueFrom == vfITEMS) {
        setText(v);
        return;
    }
    if (!m_values.isEmpty()) {
        m_itemIndex = m_values.indexOf(v);
        setText(m_itemIndex >= 0 ? m_items.value(m_itemIndex) : QString());
    } else if (m_items.isEmpty()) {
        setText(v);
    } else if (v.isEmpty()) {
        setText(QString());
    } else {
        m_itemIndex = m_items.indexOf(v);
        if (m_itemIndex >= 0)
            setText(m_items[m_itemIndex]);
        else
            setText(m_acceptNotIn ? v : QString());
    }
    // A value that matches nothing reads back empty.
    if (text().isEmpty())
        m_value.clear();
}

// Changes the index and the text but not m_value; an index outside the list blanks the text.
void TWComboBox::setItemIndex(int i)
{
    m_itemIndex = i;
    setText(i >= 0 && i < m_items.size() ? m_items[i] : QString());
}

void TWComboBox::AddItem(const QString& display, const QString& value, int index, bool select, const QString& work)
{
    // A negative index, or one past the end, appends.
    auto put = [index](QStringList& list, const QString& s) {
        if (index < 0 || index > list.size())
            list.append(s);
        else
            list.insert(index, s);
    };
    put(m_items, display);
    if (!value.isEmpty())
        put(m_values, value);
    if (!work.isEmpty())
        put(m_work, work);
    if (select)
        setValue(value);
}

void TWComboBox::DeleteItem(int index)
{
    // Each list is tested against its own size, since the key and work lists may be empty or
    // shorter.
    for (QStringList* l : {&m_items, &m_values, &m_work})
        if (!l->isEmpty() && index >= 0 && index < l->size())
            l->removeAt(index);
}

void TWComboBox::CopyItemsFrom(const TWComboBox* other)
{
    m_items = other->m_items;
    m_values = other->m_values;
    m_work = other->m_work;
}

int TWComboBox::GetValueAsInteger() const
{
    bool ok = false;
    const int n = value().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void TWComboBox::fillFromSql(PgConnection& conn, const QString& sql, const QVariantList& params)
{
    // The query runs before the lists are cleared, so an exception from it leaves the old entries
    // in place. The current text and value are not touched by the refill.
    PgResult r = conn.exec(sql, params);
    clearItems();
    const int cols = r.columnCount();
    for (int i = 0; i < r.rowCount(); ++i) {
        m_values << r.value(i, 0).toString().trimmed();
        // With a single column the key doubles as the display text.
        m_items << (cols > 1 ? r.value(i, 1).toString().trimmed() : m_values.last());
        if (cols > 2)
            m_work << r.value(i, 2).toString().trimmed();
    }
}

QString TWComboBox::entryValue(int index) const
{
    return valueFromItems() ? m_items.value(index) : m_values.value(index);
}

int TWComboBox::dropDownHeight() const
{
    // Three items give 3 * 16 + 6 = 54 pixels; twenty items are held to the default 8 rows, 134
    // pixels.
    const int rows = std::min<int>(m_items.size(), m_dropDownCount);
    return rows * 16 + 6;
}

void TWComboBox::openCombo()
{
    TWComboEdit::openCombo();
    if (m_list)
        delete m_list.data();
    auto* list = new TWListBox(m_panel);
    // The focus must stay in the edit, whose keyPressEvent moves the highlight and takes the
    // entry.
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setFont(font());
    list->setItems(m_items);
    list->setItemsValues(m_values);
    list->setItemsWork(m_work);
    list->setOnDrawItem(m_drawItem);
    list->setCurrentRow(m_items.indexOf(text()));
    // An item view receives its mouse events on the viewport, so the filter goes there and not on
    // the list.
    list->viewport()->installEventFilter(this);
    // The highlight follows the mouse; itemEntered is emitted only because mouse tracking was
    // turned on above.
    connect(list, &QListWidget::itemEntered, list, [list](QListWidgetItem* it) { list->setCurrentItem(it); });
    m_list = list;
    m_panel->layout()->setContentsMargins(3, 3, 3, 3);
    m_panel->setStyleSheet(QStringLiteral("TPanelCalendar { background: white; border: 1px solid rgb(192,192,192); }"));
    m_panel->setContent(list);
    m_panel->resize(width(), dropDownHeight());
}

void TWComboBox::closeCombo()
{
    // Cleared before the base class closes the panel, so that eventFilter and keyPressEvent no
    // longer act on the list.
    m_list = nullptr;
    TWComboEdit::closeCombo();
}

bool TWComboBox::eventFilter(QObject* watched, QEvent* ev)
{
    if (m_list && watched == m_list->viewport() && ev->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
        const QListWidgetItem* it = m_list->itemAt(static_cast<QMouseEvent*>(ev)->position().toPoint());
        if (it)
            pickItem(m_list->row(it));
        // The release is consumed even when it hits no item, so the list does not process it as
        // well.
        return true;
    }
    return TWComboEdit::eventFilter(watched, ev);
}

void TWComboBox::takeEntry(int index)
{
    // setItemIndex leaves the stored value alone, so setValue has to follow to bring the key in
    // line.
    setItemIndex(index);
    setValue(entryValue(index));
}

void TWComboBox::pickItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    takeEntry(index);
    const QString v = value();
    // These two entries ask for a new item, but only when someone listens to OnNewItem; otherwise
    // they are ordinary values. The combo is emptied first, so the handler finds no value in it.
    if ((v == QLatin1String("++") || v == QLatin1String("Novo...")) &&
        isSignalConnected(QMetaMethod::fromSignal(&TWComboBox::OnNewItem))) {
        setValue(QString());
        emit OnNewItem();
    }
    selectAll();
    markChangedByUser();
    // The associate is updated before the signals go out, so handlers see both combos in step.
    if (m_associate)
        m_associate->setValue(value());
    emit OnUserChange();
    emit OnUserSelectItem();
    closeCombo();
}

// With items "Blue" and "Brown", typing B shows "Blue" with "lue" selected. Typing r then drops
// the selected tail, searches for "BR" without regard to case and shows "Brown" with "own"
// selected. The first match in list order wins.
void TWComboBox::search(QChar ch)
{
    const QString typed = text();
    const QString searchText = (hasSelectedText() ? typed.left(selectionStart()) : typed) + ch;
    const QString key = searchText.toUpper();
    int found = -1;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].toUpper().startsWith(key)) {
            found = i;
            break;
        }
    if (found < 0) {
        // No item starts with this text, so the old key no longer applies; the character is still
        // inserted.
        m_value.clear();
        insert(QString(ch));
        return;
    }
    QString shown = searchText + m_items[found].mid(searchText.size());
    if (m_capitalize)
        shown = ProperCase(shown);
    if (m_upper)
        shown = shown.toUpper();
    m_itemIndex = found;
    setText(shown);
    // The key is stored directly, because setValue would rewrite the text and lose the typed part.
    // The selection is made last since setText removes it.
    m_value = entryValue(found);
    setSelection(searchText.size(), shown.size() - searchText.size());
}

void TWComboBox::keyPressEvent(QKeyEvent* ev)
{
    const int key = ev->key();
    if (isComboOpen() && m_list) {
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // The arrows only move the highlight, held within the list; text and value change when
            // Enter takes the row.
            int row = m_list->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            row = qBound(0, row, m_list->count() - 1);
            m_list->setCurrentRow(row);
            m_itemIndex = row;
            ev->accept();
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = m_list->currentRow();
            if (row >= 0)
                takeEntry(row);
            closeCombo();
            selectAll();
            ev->accept();
            // The Enter then reaches the closed control.
            emit OnPressEnter();
            return;
        }
        if (key == Qt::Key_Escape) {
            closeCombo();
            selectAll();
            ev->accept();
            return;
        }
    }
    if (isReadOnly() || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
        (key == Qt::Key_Down && (ev->modifiers() & Qt::AltModifier))) {
        TWComboEdit::keyPressEvent(ev);
        return;
    }
    if (key == Qt::Key_Backspace) {
        // The value follows the text as it still is, before the deletion.
        const int idx = m_items.indexOf(text());
        if (idx >= 0)
            m_value = m_valueFrom == vfITEMS ? m_items[idx] : entryValue(idx);
        else
            m_value = m_acceptNotIn ? text() : QString();
        if (hasSelectedText())
            del();
        else
            backspace();
        // With no row highlighted, a following Enter closes the list without taking an entry over
        // the edited text.
        if (m_list)
            m_list->setCurrentRow(-1);
        ev->accept();
        return;
    }
    if (key == Qt::Key_Delete) {
        TWComboEdit::keyPressEvent(ev);
        if (text().isEmpty())
            m_value.clear();
        return;
    }
    const QString t = ev->text();
    // Ctrl and Alt combinations are left to the base class, so that shortcuts are not searched as
    // text.
    if (t.size() == 1 && t[0].unicode() >= 32 && !(ev->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar ch = t[0];
        if (m_upper && ch.unicode() >= 'a' && ch.unicode() <= 'z')
            ch = ch.toUpper();
        search(ch);
        ev->accept();
        return;
    }
    TWComboEdit::keyPressEvent(ev);
}

void TWComboBox::keyReleaseEvent(QKeyEvent* ev)
{
    TWComboEdit::keyReleaseEvent(ev);
    if (m_acceptNotIn && m_valueFrom == vfITEMS)
        m_value = text();
    if (m_associate)
        m_associate->setValue(value());
    emit OnUserChange();
}

QVariant TWComboBox::fieldValue() const
{
    const QString v = value();
    return v.isEmpty() ? QVariant() : QVariant(v);
}

void TWComboBox::setFieldValue(const QVariant& v) { setValue(v.isValid() ? v.toString().trimmed() : QString()); }

// Loads the new value and, if it differs from the earlier one, sets "0" in place of both. In a
// combo with keys but no key "0", setValue then leaves text and value empty.
void TWComboBox::compareFieldValue(const QVariant& v)
{
    const QString mine = value();
    setFieldValue(v);
    if (value() != mine)
        setValue(QStringLiteral("0"));
}

bool TWComboBox::isEmptyValue() const { return m_valueFrom == vfITEMS ? text().isEmpty() : m_value.isEmpty(); }

bool TWComboBox::missingRequired() const { return fieldNotNull() && associateLabel() && isEmptyValue(); }
