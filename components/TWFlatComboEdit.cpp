#include "TWFlatComboEdit.h"

#include "TWControlUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

#include <cmath>

namespace {

// Closes the open drop-down of the focused flat editor when the left button goes down anywhere but
// in that editor or its drop-down panel (title bars and borders included).
class TFlatComboMouseFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override
    {
        if (ev->type() != QEvent::MouseButtonPress && ev->type() != QEvent::NonClientAreaMouseButtonPress)
            return false;
        if (static_cast<QMouseEvent*>(ev)->button() != Qt::LeftButton || !watched->isWidgetType())
            return false;
        auto* flat = dynamic_cast<TWFlatComboEdit*>(QApplication::focusWidget());
        if (!flat)
            return false;
        TWComboEdit* edit = flat->comboEdit();
        if (!edit->isComboOpen())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* panel = edit->panel();
        const bool inEdit = w == edit || edit->isAncestorOf(w);
        const bool inPanel = panel && (w == panel || panel->isAncestorOf(w));
        if (!inEdit && !inPanel)
            edit->closeCombo();
        return false;
    }
};

QObject* s_filter = nullptr;
int s_installs = 0;

}  // namespace

void TWFlatComboEdit::InstallMouseFilter()
{
    if (s_filter || !qApp)
        return;
    s_filter = new TFlatComboMouseFilter(qApp);
    qApp->installEventFilter(s_filter);
    ++s_installs;
}

int TWFlatComboEdit::MouseFilterInstalls() { return s_installs; }

void TWFlatComboEdit::setupFlat(TWComboEdit* edit)
{
    edit->setFrame(false);
    QObject::connect(edit, &TWComboEdit::OnBeforeOpenCombo, edit, [this](bool* canOpen) {
        if (OnDropDown) {
            *canOpen = false;
            OnDropDown();
        }
    });
    QObject::connect(edit, &TWComboEdit::OnPressEnter, edit, [this, edit] {
        if (SelectAllOnEnter)
            edit->selectAll();
    });
}

bool TWFlatComboEdit::flatEvent(QEvent* ev)
{
    // Tab is taken at key-down, before the focus chain moves.
    if (ev->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(ev);
    if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab)
        return false;
    if (!AcceptTab)
        return false;
    TWComboEdit* edit = comboEdit();
    if (edit->isComboOpen())
        edit->closeCombo();
    ke->accept();
    const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
    if (back) {
        if (OnPressShiftTab)
            OnPressShiftTab();
    } else if (OnPressTab) {
        OnPressTab();
    }
    return true;
}

bool TWFlatComboEdit::flatKeyPress(QKeyEvent* ev)
{
    // Up and Down belong to the editor (never to the grid beneath it); they act at key release.
    const int key = ev->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !(ev->modifiers() & Qt::AltModifier) &&
        !comboEdit()->isComboOpen()) {
        ev->accept();
        return true;
    }
    return false;
}

bool TWFlatComboEdit::flatKeyRelease(QKeyEvent* ev)
{
    const int key = ev->key();
    TWComboEdit* edit = comboEdit();
    if (key == Qt::Key_Up) {
        ev->accept();
        if (!edit->isComboOpen() && OnPressUp)
            OnPressUp();
        return true;
    }
    if (key == Qt::Key_Down) {
        ev->accept();
        if (ev->modifiers() & Qt::AltModifier)
            return true;  // opened at key-down by the drop-down edit
        if (!edit->isComboOpen() && OnPressDown)
            OnPressDown();
        return true;
    }
    return false;
}

void TWFlatComboEdit::flatMousePress()
{
    TWComboEdit* edit = comboEdit();
    if (edit->isComboOpen())
        edit->closeCombo();
}

// ------------------------------------------------------------------------------------ calculator

TWFlatComboCalc::TWFlatComboCalc(QWidget* parent) : TWComboCalc(parent)
{
    m_gridPad = true;
    setupFlat(this);
}

bool TWFlatComboCalc::event(QEvent* ev) { return flatEvent(ev) || TWComboCalc::event(ev); }

void TWFlatComboCalc::keyPressEvent(QKeyEvent* ev)
{
    if (!flatKeyPress(ev))
        TWComboCalc::keyPressEvent(ev);
}

void TWFlatComboCalc::keyReleaseEvent(QKeyEvent* ev)
{
    if (!flatKeyRelease(ev))
        TWComboCalc::keyReleaseEvent(ev);
}

void TWFlatComboCalc::mousePressEvent(QMouseEvent* ev)
{
    flatMousePress();
    TWComboCalc::mousePressEvent(ev);
}

void TWFlatComboCalc::openCombo()
{
    InstallMouseFilter();
    TWComboCalc::openCombo();
}

// ------------------------------------------------------------------------------------------ date

TWFlatComboDate::TWFlatComboDate(QWidget* parent) : TWComboDate(parent) { setupFlat(this); }

QDate TWFlatComboDate::readFlatDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

bool TWFlatComboDate::event(QEvent* ev) { return flatEvent(ev) || TWComboDate::event(ev); }

void TWFlatComboDate::keyPressEvent(QKeyEvent* ev)
{
    if (!flatKeyPress(ev))
        TWComboDate::keyPressEvent(ev);
}

void TWFlatComboDate::keyReleaseEvent(QKeyEvent* ev)
{
    if (!flatKeyRelease(ev))
        TWComboDate::keyReleaseEvent(ev);
}

void TWFlatComboDate::mousePressEvent(QMouseEvent* ev)
{
    flatMousePress();
    TWComboDate::mousePressEvent(ev);
}

void TWFlatComboDate::openCombo()
{
    InstallMouseFilter();
    TWComboDate::openCombo();
    // The calendar starts at the typed date, also one before the schema's base day.
    const QDate typed = date();
    if (calendar())
        calendar()->setDateCalendar(typed.isValid() ? typed : QDate::currentDate());
}

// ------------------------------------------------------------------------------------------ list

TWFlatComboBox::TWFlatComboBox(QWidget* parent) : TWComboBox(parent) { setupFlat(this); }

bool TWFlatComboBox::event(QEvent* ev) { return flatEvent(ev) || TWComboBox::event(ev); }

void TWFlatComboBox::openCombo()
{
    InstallMouseFilter();
    TWComboBox::openCombo();
    if (m_panel)
        m_panel->resize(ComboWidth > 0 ? ComboWidth : width(), dropDownHeight());
}

void TWFlatComboBox::valueFollowsText()
{
    const QString t = text().toUpper();
    QString v;
    const QStringList its = items();
    for (int i = 0; i < its.size(); ++i)
        if (its[i].toUpper() == t && !t.isEmpty()) {
            v = useIndice() && !itemsValues().isEmpty() ? itemsValues().value(i) : its[i];
            break;
        }
    setStoredValue(v);
}

void TWFlatComboBox::keyPressEvent(QKeyEvent* ev)
{
    if (flatKeyPress(ev))
        return;
    const int key = ev->key();
    if (isComboOpen() && dropDownList() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const int row = dropDownList()->currentRow();
        if (row >= 0) {
            setItemIndex(row);
            setValue(useIndice() && !itemsValues().isEmpty() ? itemsValues().value(row) : items().value(row));
        }
        markChangedByUser();
        emit OnUserChange();
        closeCombo();
        selectAll();
        ev->accept();
        return;
    }
    if (!isReadOnly() && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        if (hasSelectedText())
            del();
        else if (key == Qt::Key_Backspace)
            backspace();
        else
            del();
        valueFollowsText();
        if (dropDownList())
            dropDownList()->setCurrentRow(-1);
        markChangedByUser();
        ev->accept();
        return;  // OnUserChange fires at key release
    }
    const QString typed = ev->text();
    if (!isReadOnly() && typed.size() == 1 && !(ev->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const char16_t u = typed[0].unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            search(typed[0]);
            markChangedByUser();
            ev->accept();
            return;
        }
    }
    TWComboBox::keyPressEvent(ev);
}

void TWFlatComboBox::search(QChar ch)
{
    // The first item that begins with the typed text becomes the text, whole, with its rest selected.
    const QString searchText = (hasSelectedText() ? text().left(selectionStart()) : text().left(cursorPosition())) + ch;
    const QString key = searchText.toUpper();
    const QStringList its = items();
    int found = -1;
    for (int i = 0; i < its.size(); ++i)
        if (its[i].toUpper().startsWith(key)) {
            found = i;
            break;
        }
    if (found < 0) {
        setText(searchText);
        setCursorPosition(searchText.size());
        setStoredValue(QString());
        if (dropDownList())
            dropDownList()->setCurrentRow(-1);
        return;
    }
    setItemIndex(found);
    setStoredValue(useIndice() && !itemsValues().isEmpty() ? itemsValues().value(found) : its[found]);
    setSelection(searchText.size(), its[found].size() - searchText.size());
    if (dropDownList())
        dropDownList()->setCurrentRow(found);
}

void TWFlatComboBox::keyReleaseEvent(QKeyEvent* ev)
{
    if (!flatKeyRelease(ev))
        TWComboBox::keyReleaseEvent(ev);
}

void TWFlatComboBox::mousePressEvent(QMouseEvent* ev)
{
    flatMousePress();
    TWComboBox::mousePressEvent(ev);
}

void TWFlatComboBox::pickItem(int index)
{
    const QStringList its = items();
    if (index < 0 || index >= its.size())
        return;
    const bool keyed = useIndice() && !itemsValues().isEmpty();
    setItemIndex(index);
    setValue(keyed ? itemsValues().value(index) : its[index]);
    if (value() == QLatin1String("++") && OnNewItem) {
        closeCombo();
        QString itemValue, item, itemWork;
        OnNewItem(itemValue, item, itemWork);
        bool ok = false;
        const int n = itemValue.trimmed().toInt(&ok);
        if (ok && n != 0) {
            QStringList newItems = items(), newValues = itemsValues(), newWork = itemsWork();
            const int plus = keyed ? newValues.indexOf(QStringLiteral("++")) : newItems.indexOf(QStringLiteral("++"));
            const int at = plus < 0 ? newItems.size() : plus;
            if (keyed) {
                newValues.insert(std::min<int>(at, newValues.size()), itemValue);
                newItems.insert(std::min<int>(at, newItems.size()), item);
            } else {
                newItems.insert(at, itemValue);
            }
            if (!itemWork.isEmpty())
                newWork.insert(std::min<int>(at, newWork.size()), itemWork);
            setItems(newItems);
            setItemsValues(newValues);
            setItemsWork(newWork);
            setValue(itemValue);
            setText(keyed ? item : itemValue);
        } else {
            setValue(QString());
        }
    }
    selectAll();
    if (isComboOpen())
        closeCombo();
    markChangedByUser();
    emit OnUserChange();
}
