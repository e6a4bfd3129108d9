/*
 * Text helpers without state of their own: replacing, filling in messages, padding, writing
 * numbers and splitting delimited lists. Values pass through VariantText before the Format...Args
 * functions insert them. The word functions first bring a list into one form with normalized(), so
 * that empty fields count, and then walk it by the same rules. Positions passed in or returned are
 * 1-based, with 0 for "not found". TryStrToInt is the strict integer reader; StrToInt turns its
 * refusal into a WError.
 */
#include "WStrings.h"

#include "WErrors.h"

#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText, bool ignoreCase)
{
    // An empty text would be found at every position, so it is refused here.
    if (oldText.isEmpty() || oldText == newText)
        return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = s;
    // The test must ignore case exactly when the search does: replacing "a" by "A" without regard
    // to case finds its own result again, and restarting from the beginning would not end.
    if (!newText.contains(oldText, cs)) {
        // Start again from the beginning each time, so occurrences that a replacement forms
        // are replaced too ("  " -> " " collapses any run of blanks). Each pass shortens the
        // text or removes an occurrence for good, so the loop ends.
        qsizetype at = result.indexOf(oldText, 0, cs);
        while (at >= 0) {
            result.replace(at, oldText.size(), newText);
            at = result.indexOf(oldText, 0, cs);
        }
        return result;
    }
    // New holds Old: one pass from left to right, continuing behind each inserted text.
    qsizetype at = result.indexOf(oldText, 0, cs);
    while (at >= 0) {
        result.replace(at, oldText.size(), newText);
        // Continuing at the old position would find the inserted text again: "x" replaced by "xx"
        // would grow for ever.
        at = result.indexOf(oldText, at + newText.size(), cs);
    }
    return result;
}

// Overwrites count characters from the 1-based pos with sub; 0 means as many as sub has, a
// negative count only inserts. "abcdef" with "XY" at 3 and count 0 gives "abXYef". A pos outside
// the text is moved to its start or just behind its end.
QString ReplaceAt(const QString& s, const QString& sub, int pos, int count)
{
    if (count == 0)
        count = int(sub.size());
    QString result = s;
    if (pos < 1)
        pos = 1;
    if (pos > result.size() + 1)
        pos = int(result.size()) + 1;
    result.remove(pos - 1, qMax(0, count));
    result.insert(pos - 1, sub);
    return result;
}

// chars is a set of single characters, compared with regard to case, not a text to search for.
QString RemoveChars(const QString& s, const QString& chars)
{
    QString result;
    result.reserve(s.size());
    for (QChar c : s)
        if (!chars.contains(c))
            result += c;
    return result;
}

// Fixes how values look in messages: decimal separator of the program, day before month, and an
// empty text for null.
QString VariantText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Fifteen significant digits hide the binary remainder: 0.1 + 0.2 reads as 0.3.
        QString t = QString::number(d, 'g', 15);
        t.replace(u'.', DecimalSeparator());
        return t;
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a pure date and left out.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

// Fills %1%, %2% and so on, at each place they occur; a placeholder without a value stays. Values
// go in one after the other, so text brought in by the first is searched for %2% as well.
QString FormatPercentArgs(const QString& msg, const QVariantList& values)
{
    QString result = msg;
    for (int i = 1; i <= values.size(); ++i) {
        const QString ph = QLatin1Char('%') + QString::number(i) + QLatin1Char('%');
        if (result.contains(ph))
            result = ReplaceAll(result, ph, VariantText(values[i - 1]));
    }
    return result;
}

// Like FormatPercentArgs, but counting from {0}.
QString FormatBraceArgs(const QString& msg, const QVariantList& values)
{
    QString result = msg;
    for (int i = 0; i < values.size(); ++i) {
        const QString ph = QLatin1Char('{') + QString::number(i) + QLatin1Char('}');
        if (result.contains(ph))
            result = ReplaceAll(result, ph, VariantText(values[i]));
    }
    return result;
}

// Takes the values by order, not by name: each replaces the next pair of § with whatever stands
// between. "De §a§ até §b§" with 1 and 2 gives "De 1 até 2"; pairs left over stay.
QString FormatSectionArgs(const QString& msg, const QVariantList& values)
{
    QString result = msg;
    for (const QVariant& v : values) {
        const qsizetype first = result.indexOf(u'§');
        if (first < 0)
            break;
        const qsizetype second = result.indexOf(u'§', first + 1);
        if (second < 0)
            break;
        result.replace(first, second - first + 1, VariantText(v));
    }
    return result;
}

QString FormatCount(const QString& msgZero, const QString& msgOne, const QString& msgMany, int n)
{
    // A negative n takes the plural text.
    const QString& fmt = n == 0 ? msgZero : (n == 1 ? msgOne : msgMany);
    QString result;
    result.reserve(fmt.size() + 10);
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        // Read in one pass, so "%%d" yields a literal "%d" and not the number; a lone "%" is kept.
        if (fmt[i] == u'%' && i + 1 < fmt.size()) {
            if (fmt[i + 1] == u'd') {
                result += QString::number(n);
                ++i;
                continue;
            }
            if (fmt[i + 1] == u'%') {
                result += u'%';
                ++i;
                continue;
            }
        }
        result += fmt[i];
    }
    return result;
}

// Qt returns the whole text for a negative length, so these functions test for it themselves.
QString LeftStr(const QString& s, int n) { return n <= 0 ? QString() : s.left(n); }
QString RightStr(const QString& s, int n) { return n <= 0 ? QString() : s.right(n); }
QString DeleteLeft(const QString& s, int n) { return n <= 0 ? s : s.mid(qMin<qsizetype>(n, s.size())); }

// A count beyond the length leaves the text unchanged, whereas DeleteLeft then gives an empty one.
QString DeleteRight(const QString& s, int n)
{
    if (n <= 0 || n > s.size())
        return s;
    return s.left(s.size() - n);
}

// Keeps the end of the text, not its start: "abcdef" limited to 4 gives "cdef".
QString LimitLength(const QString& s, int n) { return s.size() > n ? RightStr(s, n) : s; }

// Only ever lengthens: a text wider than width comes back whole, which IntToStrZero and the hour
// texts rely on.
QString PadLeft(const QString& s, int width, QChar ch)
{
    return s.size() >= width ? s : QString(width - s.size(), ch) + s;
}

QString PadRight(const QString& s, int width, QChar ch)
{
    return s.size() >= width ? s : s + QString(width - s.size(), ch);
}

QString Replicate(QChar ch, int n) { return n <= 0 ? QString() : QString(n, ch); }

QString IntToStrZero(qint64 n, int width)
{
    // The sign stands outside the width: -5 with 3 gives "-005".
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = PadLeft(QString::number(magnitude), width, u'0');
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// A text made only of ch becomes empty. NormalizeHourString turns "00:30" into ":30" this way and
// then puts one zero back.
QString TrimLeadingChar(const QString& s, QChar ch)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == ch)
        ++i;
    return s.mid(i);
}

// Only a blank starts a new word: "ANA-MARIA SOUZA" becomes "Ana-maria Souza".
QString ProperCase(const QString& s)
{
    QString result = s.toLower();
    for (qsizetype i = 0; i < result.size(); ++i)
        if (i == 0 || s[i - 1] == u' ')
            result[i] = s[i].toUpper();
    return result;
}

int CountChar(const QString& s, QChar ch) { return int(s.count(ch)); }

// Accepts ASCII digits only, the same ones NumberText keeps.
int FirstDigitPos(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] >= u'0' && s[i] <= u'9')
            return int(i + 1);
    return 0;
}

QString NumberText(const QString& s)
{
    if (s.isEmpty() || s == QLatin1String("-"))
        return QString();
    // A minus anywhere or an opening parenthesis marks a negative amount: with a comma as decimal
    // separator, "(1.234,56)" becomes "-1234,56".
    const bool negative = s.contains(u'-') || s.contains(u'(');
    QString kept;
    for (QChar c : s)
        if ((c >= u'0' && c <= u'9') || c == DecimalSeparator())
            kept += c;
    if (negative)
        kept.prepend(u'-');
    // Must read as a number: digits with at most one separator and at least one digit.
    const qsizetype separators = kept.count(DecimalSeparator());
    const bool hasDigit = FirstDigitPos(kept) > 0;
    // "12,5,3" has two separators and gives "0", as does a text without digits; only an empty text
    // or a lone "-" gives an empty result.
    if (!hasDigit || separators > 1)
        return QStringLiteral("0");
    return kept;
}

namespace {
// A currency value holds four decimal places.
double toCurrency(double v) { return std::round(v * 10000.0) / 10000.0; }
}  // namespace

QString FloatText(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0)
        return QString();
    const double c = toCurrency(v);
    QString t = QString::number(c, 'g', 15);
    t.replace(u'.', DecimalSeparator());
    const qsizetype sep = t.indexOf(DecimalSeparator());
    if (sep < 0 || t.size() - sep - 1 < 2 || t.contains(u'e')) {
        t = QString::number(c, 'f', 2);
        t.replace(u'.', DecimalSeparator());
    }
    return t;
}

QString CurrencyText(double v)
{
    // The limit keeps v times 10000 within a qint64, which llround below needs.
    if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0)
        return QString();
    // Whole ten-thousandths first (the currency's own precision), then cents rounded half away from zero.
    const qint64 units = qint64(std::llround(v * 10000.0));
    const bool negative = units < 0;
    // Adding 50 rounds half upwards on the magnitude, so both signs round away from zero:
    // 1234567.885 gives 12345678850 units, 123456789 cents and "1.234.567,89".
    const quint64 cents = (quint64(negative ? -units : units) + 50) / 100;
    QString whole = QString::number(cents / 100);
    // Inserts from the right, so the positions still to come do not shift: "1234567", "1234.567",
    // "1.234.567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, ThousandSeparator());
    QString result = whole + DecimalSeparator() + PadLeft(QString::number(cents % 100), 2, u'0');
    // An amount that rounds to zero gets no sign: -0.004 gives "0,00".
    if (negative && cents != 0)
        result.prepend(u'-');
    return result;
}

// An invalid date gives two apostrophes with nothing between them.
QString QuotedDate(const QDate& d)
{
    QString text = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    text.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Accepts leading blanks, one sign and then digits to the very end; a trailing blank is refused.
// value is written only on success.
bool TryStrToInt(const QString& s, int& value)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i >= s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        // Tested at each digit so that v cannot overflow however long the text is. One above the
        // int maximum passes for now, because -2147483648 is valid; the check after the sign
        // refuses the positive one.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = int(v);
    return true;
}

// For input that must be a number, an empty text included among the refusals.
int StrToInt(const QString& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        throw WError(QStringLiteral("'%1' não é um número inteiro válido").arg(s));
    return v;
}

double RoundHalfEven(double v)
{
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5)
        return f + 1.0;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

namespace {
// Doubled delimiters become delimiter, blank, delimiter, and a leading delimiter gets a blank in
// front, so an empty field reads as one blank. The blank as delimiter is left alone.
QString normalized(const QString& s, QChar delim)
{
    // With a blank as delimiter a run of blanks therefore separates just once, and there are no
    // empty fields.
    if (delim == u' ')
        return s;
    const QString one(delim);
    // ReplaceAll starts again after each replacement, so longer runs work too: "a;;;b" becomes "a;
    // ; ;b". A delimiter at the end adds no field.
    QString result = ReplaceAll(s, one + one, one + QLatin1Char(' ') + one);
    if (result.startsWith(delim))
        result.prepend(u' ');
    return result;
}

// Position (0-based) of field n of an already normalised text, -1 when there are fewer fields.
qsizetype fieldStart(int n, const QString& t, QChar delim, int* count)
{
    int fields = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == delim)
            ++i;
        if (i >= t.size())
            break;
        ++fields;
        // Fields count from 1, so n = 0 matches none and the walk reaches the end; WordCount uses
        // this to get the total. count is not set when the field is found.
        if (fields == n)
            return i;
        while (i < t.size() && t[i] != delim)
            ++i;
    }
    if (count)
        *count = fields;
    return -1;
}
}  // namespace

int WordCount(const QString& s, QChar delim)
{
    int count = 0;
    fieldStart(0, normalized(s, delim), delim, &count);
    return count;
}

int WordPosition(int n, const QString& s, QChar delim)
{
    if (n < 1)
        return 0;
    // The position is that in the normalised text, where each empty field takes a character: field
    // 3 of "a;;b" is at 5.
    return int(fieldStart(n, normalized(s, delim), delim, nullptr) + 1);
}

QString ExtractWord(int n, const QString& s, QChar delim)
{
    // Without a delimiter the text is its own first field, even when empty. A second field is then
    // "", which TryStrToInt refuses, so the hour readers notice a missing part.
    if (!s.contains(delim))
        return n == 1 ? s : QString();
    if (n < 1)
        return QString();
    const QString t = normalized(s, delim);
    const qsizetype start = fieldStart(n, t, delim, nullptr);
    if (start < 0)
        return QString();
    qsizetype end = t.indexOf(delim, start);
    if (end < 0)
        end = t.size();
    // An empty field comes back as one blank: field 2 of "a;;b" is " ".
    return t.mid(start, end - start);
}

namespace {
// All fields of the text in one walk (long ";"-joined lists are split often).
QStringList allFields(const QString& s, QChar delim)
{
    // Must follow the same rules as fieldStart, or the numbers given to ReplaceWord and
    // ExtractWord would mean different fields.
    const QString t = normalized(s, delim);
    QStringList fields;
    qsizetype i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == delim)
            ++i;
        if (i >= t.size())
            break;
        const qsizetype start = i;
        while (i < t.size() && t[i] != delim)
            ++i;
        fields << t.mid(start, i - start);
    }
    return fields;
}
}  // namespace

// Rebuilds the list with a delimiter behind each field, so the result ends with one. An empty
// newWord removes the field: "a;b;c" with n = 2 gives "a;c;". An n outside the list changes no
// field.
QString ReplaceWord(const QString& s, int n, const QString& newWord, QChar delim)
{
    QString result;
    const QStringList fields = allFields(s, delim);
    for (int i = 1; i <= fields.size(); ++i) {
        if (i != n)
            result += fields[i - 1] + delim;
        else if (!newWord.isEmpty())
            result += newWord + delim;
    }
    return result;
}

QStringList ExtractWords(const QString& s, QChar delim) { return allFields(s, delim); }

// The delimiter behind the last item does no harm on reading, as ExtractWords finds no field after
// it.
QString JoinWords(const QStringList& items, QChar delim)
{
    QString result;
    for (const QString& item : items)
        result += item + delim;
    return result;
}
