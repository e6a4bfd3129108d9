/*
 * Edits a currency amount as formatted text with a decimal comma and offers a pop-up calculator
 * pad. The amount lives in m_value: displayText turns it into text and readText turns text back
 * into an amount. Typing is read back on each key release, and the display format is applied again
 * when the focus changes. openCombo builds the pad, whose buttons all lead to padPress; there
 * m_acc and m_pendingOp carry the first operand and the operator until the equals button is
 * pressed.
 */
#include "TWComboCalc.h"

#include "WErrors.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <cmath>

namespace {

QString generalText(double v)
{
    // Up to 15 significant digits and no padding zeros: 1234.5 becomes "1234,5". Very large or
    // very small numbers come out with an exponent, which displayText checks for.
    QString t = QString::number(v, 'g', 15);
    t.replace(u'.', u',');
    return t;
}

// Reads a pad text ("12,5", "-3") as a number.
bool padNumber(const QString& text, double* out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        *out = d;
    return ok;
}

// The grid's reading: thousands dots dropped, anything else that is no number is 0.
double gridNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

}  // namespace

// With m_gridPad set the reading always succeeds, unreadable text counting as 0, so the operator
// error in padPress can arise only without it.
bool TWComboCalc::padValue(const QString& text, double* out) const
{
    if (!m_gridPad)
        return padNumber(text, out);
    *out = gridNumber(text);
    return true;
}

TWComboCalc::TWComboCalc(QWidget* parent) : TWComboEdit(parent)
{
    setAlignment(Qt::AlignRight);
    refreshText();
}

void TWComboCalc::setValue(TCurrency v)
{
    m_value = v;
    // The hidden sign is remembered here because the shown text no longer carries it; readText
    // applies it again. Zero keeps the last sign.
    if (m_hideSignal) {
        if (v > 0)
            m_signal = dsPositive;
        else if (v < 0)
            m_signal = dsNegative;
    }
    // The text is not rewritten under the user while the field has the focus.
    if (!hasFocus())
        refreshText();
}

void TWComboCalc::setDisplayFormat(TComboCalcFormat f)
{
    m_format = f;
    refreshText();
}

void TWComboCalc::setNullIfZero(bool on)
{
    m_nullIfZero = on;
    refreshText();
}

QString TWComboCalc::displayText(TCurrency v) const
{
    // A zero shows as blank only until the user has changed the field; after that it is shown as a
    // number.
    if (m_nullIfZero && v == 0 && !changedByUser())
        return {};
    double d = CurrencyToDouble(m_hideSignal ? (v < 0 ? -v : v) : v);
    switch (m_format) {
    case dfMoney:
        return FormatNumber(d, 2, true);
    case dfMoneyEx: {
        const QString g = generalText(d);
        const int sep = g.indexOf(u',');
        // Pads to two decimals but never cuts longer ones: "12,5" has one decimal and is formatted
        // with two, while "12,345" has three and stays. Whole numbers and exponent forms are
        // formatted too.
        if (sep < 0 || g.size() - sep - 1 < 2 || g.contains(u'e'))
            return FormatNumber(d, 2, false);
        return g;
    }
    case dfDecimalTwo:
        return FormatNumber(d, 2, false);
    case dfDecimalThree:
        return FormatNumber(d, 3, false);
    case dfDecimalFour:
        return FormatNumber(d, 4, false);
    case dfGeneral:
        return generalText(d);
    }
    return {};
}

void TWComboCalc::refreshText() { setText(displayText(m_value)); }

// Keeps digits and commas and takes a minus or an opening bracket as the sign, so "(1.234,50)" is
// read as -1234.5. Text with no digits, or with two commas, gives 0.
TCurrency TWComboCalc::readText(const QString& text) const
{
    bool negative = false;
    QString digits;
    for (QChar ch : text) {
        if (ch == u'-' || ch == u'(')
            negative = true;
        else if (ch.isDigit() || ch == u',')
            digits += ch;
    }
    double d = 0;
    if (!padNumber(digits, &d))
        d = 0;
    TCurrency c = CurrencyFromDouble(negative ? -d : d);
    if (m_hideSignal && m_signal == dsNegative)
        c = -c;
    return c;
}

void TWComboCalc::readBack() { m_value = readText(text()); }

void TWComboCalc::keyReleaseEvent(QKeyEvent* ev)
{
    // Read before the signal, so that listeners find the new amount in the control.
    readBack();
    if (isChangeKey(ev)) {
        markChangedByUser();
        emit OnUserChange();
    }
    QLineEdit::keyReleaseEvent(ev);
}

void TWComboCalc::focusInEvent(QFocusEvent* ev)
{
    TWComboEdit::focusInEvent(ev);
    // While the pad is open the text may be half entered, so it is not reformatted.
    if (!isComboOpen())
        refreshText();
}

void TWComboCalc::focusOutEvent(QFocusEvent* ev)
{
    TWComboEdit::focusOutEvent(ev);
    refreshText();
}

void TWComboCalc::padPress(int tag)
{
    // A selected text is replaced, not extended: with "50" selected, pressing 7 gives "7".
    if (hasSelectedText())
        del();
    QString t = text();
    double num = 0;
    const bool isNum = padValue(t, &num);
    bool done = false;
    if (tag >= 0 && tag <= 9) {
        // "0," and "-" keep the digit typed after them.
        if (t.isEmpty() || t == QLatin1String("0"))
            t = QString::number(tag);
        else
            t += QString::number(tag);
    } else if (tag >= padDiv && tag <= padAdd) {
        if (!isNum)
            throw WError(QStringLiteral("\"%1\" não é um número válido.").arg(t));
        // The number moves to m_acc and the text is emptied for the second operand. For 12 - 5 =,
        // m_acc holds 12, the text becomes "5" and equals computes 12 - 5 = 7.
        m_acc = num;
        t.clear();
        m_pendingOp = tag;
    } else if (tag == padComma) {
        if (t.isEmpty())
            t = QStringLiteral("0,");
        else if (!t.contains(u','))
            t += u',';
    } else if (tag == padSign) {
        // Zero and unreadable text stay as they are; "5" becomes "-5".
        if (isNum && num != 0)
            t = generalText(-num);
    } else if (tag == padClear) {
        t.clear();
    } else if (tag == padBack) {
        t.chop(1);
    } else if (tag == padEquals) {
        const double cur = isNum ? num : 0;
        // With no operator pending, equals yields the current number itself.
        double r = cur;
        switch (m_pendingOp) {
        case padDiv:
            // Division by zero gives 0 instead of an error, and the finite test below does the
            // same for an overflowing result.
            r = cur == 0 ? 0 : m_acc / cur;
            break;
        case padMul:
            r = m_acc * cur;
            break;
        case padSub:
            r = m_acc - cur;
            break;
        case padAdd:
            r = cur + m_acc;
            break;
        default:
            break;
        }
        if (!std::isfinite(r))
            r = 0;
        t = FormatNumber(r, 2, m_gridPad);
        m_pendingOp = 0;
        done = true;
    }
    if (m_gridPad) {
        // The value first: set while the editor has no focus it rewrites the text by the display rule.
        setValue(readText(t));
        setText(t);
        setCursorPosition(t.size());
    } else {
        setText(t);
        setCursorPosition(t.size());
        readBack();
    }
    markChangedByUser();
    emit OnUserChange();
    // Only equals ends the calculation: the pad closes after the signal, and the result is left
    // selected in the edit.
    if (done) {
        closeCombo();
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void TWComboCalc::openCombo()
{
    TWComboEdit::openCombo();
    double start = 0;
    // The thousands dots are dropped from a copy of the text, since padNumber would reject them;
    // the field itself is unchanged. Unreadable text leaves start at 0.
    padValue(text().remove(u'.'), &start);
    m_acc = start;
    m_pendingOp = 0;
    auto* pad = new QWidget(m_panel);
    pad->setFont(font());
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    struct B {
        const char* caption;
        int tag;
        int row, col, span;
    };
    static const B buttons[] = {
        {"7", 7, 0, 0, 1},         {"8", 8, 0, 1, 1},        {"9", 9, 0, 2, 1},
        {"/", padDiv, 0, 3, 1},    {"4", 4, 1, 0, 1},        {"5", 5, 1, 1, 1},
        {"6", 6, 1, 2, 1},         {"*", padMul, 1, 3, 1},   {"1", 1, 2, 0, 1},
        {"2", 2, 2, 1, 1},         {"3", 3, 2, 2, 1},        {"-", padSub, 2, 3, 1},
        {"0", 0, 3, 0, 1},         {",", padComma, 3, 1, 1}, {"\u00b1", padSign, 3, 2, 1},
        {"+", padAdd, 3, 3, 1},    {"C", padClear, 4, 0, 1}, {"\u00ab", padBack, 4, 1, 1},
        {"=", padEquals, 4, 2, 2},
    };
    int n = 0;
    for (const B& b : buttons) {
        auto* btn = new QToolButton(pad);
        btn->setObjectName(QStringLiteral("SelButton%1").arg(++n));
        btn->setText(QString::fromUtf8(b.caption));
        btn->setAutoRaise(true);
        // Clicking a button must not take the focus from the edit, as focusOutEvent would reformat
        // the text being entered.
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setProperty("tag", b.tag);
        btn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int tag = b.tag;
        connect(btn, &QToolButton::clicked, this, [this, tag] { padPress(tag); });
        grid->addWidget(btn, b.row, b.col, 1, b.span);
    }
    m_panel->setStyleSheet(QStringLiteral("TPanelCalendar { background: white; border: 1px solid rgb(192,192,192); }"));
    m_panel->setContent(pad);
    m_panel->resize(109, 122);
}

void TWComboCalc::closeCombo() { TWComboEdit::closeCombo(); }

// Taken from m_value and not from the shown text, so a blank shown for zero makes no difference
// here.
QVariant TWComboCalc::fieldValue() const { return CurrencyToSqlText(m_value); }
