/*
 * Keeps a date as the text of the edit: reading the date parses that text anew, and setting one
 * writes it as dd/MM/yyyy, so no second copy can drift from what is shown. While the user types,
 * the key handlers fill in slashes and leading zeros. The drop-down gets a calendar built at each
 * opening, and a click on it runs pickDate, which writes the text, closes the panel and then
 * reports the change.
 */
#include "TWComboDate.h"

#include "TWCalendar.h"
#include "TWControlUtils.h"
#include "WErrors.h"

#include <QKeyEvent>
#include <QRegularExpression>

TWComboDate::TWComboDate(QWidget* parent) : TWComboEdit(parent) { setMaxLength(10); }

QDate TWComboDate::readDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    // The text has the day first but QDate takes year, month, day: "5/3/2024" gives QDate(2024, 3,
    // 5), and "31/02/2024" an invalid date.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid() || d < minimumDate())
        return {};
    return d;
}

void TWComboDate::setDate(const QDate& d)
{
    setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

QString TWComboDate::GetDateText() const
{
    const QDate d = date();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A readable text wins; the configured month and year count only for an empty text, so month 3 and
// year 2024 start at 1 March 2024. Anything else starts at today.
QDate TWComboDate::startDate() const
{
    const QDate typed = date();
    if (typed.isValid())
        return typed;
    if (text().trimmed().isEmpty() && m_dateMonth >= 1 && m_dateMonth <= 12 && m_dateYear > 0)
        return QDate(m_dateYear, m_dateMonth, 1);
    return QDate::currentDate();
}

void TWComboDate::openCombo()
{
    TWComboEdit::openCombo();
    auto* cal = new TWCalendar(m_panel);
    cal->setFont(font());
    cal->setFocusPolicy(Qt::NoFocus);
    cal->setDateCalendar(startDate());
    connect(cal, &TWCalendar::OnClickDate, this, [this, cal] { pickDate(cal->dateCalendar()); });
    m_calendar = cal;
    m_panel->setStyleSheet(QStringLiteral("TPanelCalendar { background: white; border: 1px solid rgb(192,192,192); }"));
    m_panel->setContent(cal);
    // showPanel places the panel by this size, so it must be set before openCombo returns.
    m_panel->resize(173, 154);
}

void TWComboDate::closeCombo()
{
    m_calendar = nullptr;
    TWComboEdit::closeCombo();
}

void TWComboDate::pickDate(const QDate& d)
{
    setDate(d);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    // This runs inside the calendar's own signal; the base only schedules the panel's deletion, so
    // the calendar outlives the call.
    closeCombo();
    markChangedByUser();
    emit OnUserChange();
}

void TWComboDate::keyPressEvent(QKeyEvent* ev)
{
    // The slash was already put there by the completion: typing it too would give "05//".
    if (m_autoComplete && ev->text() == QLatin1String("/") && text().endsWith(u'/') && !hasSelectedText() &&
        cursorPosition() == text().size()) {
        ev->accept();
        return;
    }
    TWComboEdit::keyPressEvent(ev);
}

void TWComboDate::keyReleaseEvent(QKeyEvent* ev)
{
    if (m_autoComplete) {
        const int vk = VirtualKeyOf(ev);
        // A deletion completes nothing: otherwise erasing the slash of "05/" would bring it
        // straight back.
        if (vk == 8) {
            markChangedByUser();
            emit OnUserChange();
        } else if (vk == 193 || vk == 111 || IsDigitVk(vk)) {
            QString t = text();
            if (vk == 193 || vk == 111) {
                // A one-digit day or month typed before the slash gets its leading zero.
                if (t.size() == 2)
                    t.prepend(u'0');
                else if (t.size() == 5)
                    t.insert(3, u'0');
            } else if ((t.size() == 2 || t.size() == 5) && !t.endsWith(u'/')) {
                // "05" becomes "05/" and "05/01" becomes "05/01/".
                t += u'/';
            }
            if (t != text())
                setText(t);
            end(false);
            markChangedByUser();
            emit OnUserChange();
        }
    }
    TWComboEdit::keyReleaseEvent(ev);
}

QVariant TWComboDate::fieldValue() const
{
    if (text().trimmed().isEmpty())
        return {};
    const QDate d = date();
    if (!d.isValid()) {
        const QString caption = captionText();
        throw WError(caption.isEmpty()
                         ? QStringLiteral("A data \"%1\" não é válida.").arg(text().trimmed())
                         : QStringLiteral("A data \"%1\" em \"%2\" não é válida.").arg(text().trimmed(), caption));
    }
    return d;
}

void TWComboDate::setFieldValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        setDate(QDate());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        setDate(v.toDate());
        break;
    case QMetaType::QDateTime:
        setDate(v.toDateTime().date());
        break;
    default:
        // Text that readDate refuses leaves the edit empty.
        setDate(readDate(v.toString().trimmed()));
    }
}
