/*
 * Converts between outside forms and the ones the controls work with: packed colours, Qt keys,
 * currency and number text. Currency is an integer count of 1/kCurrencyScale units, so doubles are
 * rounded on the way in and SQL text is split from the integer without a double. Screen text has a
 * decimal comma and dots between thousands, while SQL text has a decimal point.
 */
#include "TWControlUtils.h"

#include <QKeyEvent>

#include <cmath>

// The lowest byte is red: 0xFF8000 gives red 0, green 128, blue 255.
QColor ColorFromBgr(int bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

// Maps to Windows virtual-key codes, 0 for a key without an entry. The keypad flag separates
// twins: 5 gives 53 on the main row and 101 on the keypad.
int VirtualKeyOf(const QKeyEvent* ev)
{
    const int k = ev->key();
    const bool keypad = ev->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? 96 + (k - Qt::Key_0) : 48 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 65 + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        return keypad ? 106 : 56;
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Slash:
        return keypad ? 111 : 193;
    case Qt::Key_Comma:
        return keypad ? 110 : 188;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    default:
        return 0;
    }
}

// Rounding rather than truncating matters, since the product can land just below the intended
// whole number.
TCurrency CurrencyFromDouble(double v) { return TCurrency(std::llround(v * kCurrencyScale)); }

TCurrency CurrencyFromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong() * kCurrencyScale;
    case QMetaType::Double:
    case QMetaType::Float:
        return CurrencyFromDouble(v.toDouble());
    default: {
        QString t = v.toString().trimmed();
        bool ok = false;
        double d = t.toDouble(&ok);  // "12.34" as the server writes numerics
        // Point text is tried first, so "1.234" is 1.234; "1.234,56" fails there and ParseNumber
        // reads 1234.56.
        if (!ok && !ParseNumber(t, &d))
            return 0;
        return CurrencyFromDouble(d);
    }
    }
}

QString CurrencyToSqlText(TCurrency c)
{
    const bool neg = c < 0;
    // Adding 1 before negating keeps the smallest value from overflowing: -1 gives 0, then 1.
    const quint64 m = neg ? quint64(-(c + 1)) + 1 : quint64(c);
    return QStringLiteral("%1%2.%3")
        .arg(neg ? QStringLiteral("-") : QString())
        .arg(m / kCurrencyScale)
        .arg(m % kCurrencyScale, 4, 10, QLatin1Char('0'));
}

QString FormatNumber(double v, int decimals, bool thousands)
{
    QString t = QString::number(std::fabs(v), 'f', decimals);
    QString intPart = t.section(u'.', 0, 0);
    const QString frac = decimals > 0 ? t.section(u'.', 1, 1) : QString();
    // Works from the right so the positions still to come stay valid: "1234567" becomes
    // "1234.567", then "1.234.567".
    if (thousands)
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, u'.');
    QString out = intPart;
    if (decimals > 0)
        out += u',' + frac;
    // No "-0,00".
    bool allZero = true;
    for (QChar ch : out)
        if (ch.isDigit() && ch != u'0')
            allZero = false;
    if (v < 0 && !allZero)
        out.prepend(u'-');
    return out;
}

// With a comma, dots are thousands marks; without one, a single dot is the decimal point but
// several are thousands marks, so "1.234.567" reads 1234567. On failure out is left untouched, and
// it may be null.
bool ParseNumber(const QString& text, double* out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.contains(u','))
        t = t.remove(u'.').replace(u',', u'.');
    else if (t.count(u'.') > 1)
        t = t.remove(u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok && out)
        *out = d;
    return ok;
}
