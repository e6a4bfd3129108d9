/*
 * Converts durations between hour texts, minutes and decimal hours, compares them, and steps dates
 * to a weekday. Sums go through minutes: HourStringToMinutes reads a text, MinutesToHourString
 * writes one, and AddHourStrings joins the two. The minute and decimal readers answer unreadable
 * text with 0 or hand it back, while comparing and scaling go through StrToInt and raise WError.
 * No state is kept between calls.
 */
#include "WHours.h"

#include "WErrors.h"
#include "WStrings.h"

#include <cmath>
#include <limits>
#include <tuple>

// Qt counts Monday as 1 and Sunday as 7, so Sunday gives 0 + 1 = 1 and Saturday 6 + 1 = 7. An
// invalid date has day 0 and would read as Sunday, hence the check in FindWeekday.
int WeekdayNumber(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

QDate FindWeekday(int weekday, bool forward, const QDate& date)
{
    // A weekday outside 1..7 would never match: refuse it instead of looping for ever.
    if (weekday < 1 || weekday > 7)
        throw WError(QStringLiteral("Dia da semana inválido: %1").arg(weekday));
    // addDays leaves an invalid date invalid, so for a weekday other than Sunday the loop below
    // would not end.
    if (!date.isValid())
        throw WError(QStringLiteral("Data inválida"));
    QDate d = date;
    // A date already on the wanted weekday is returned as it is; otherwise at most six steps
    // follow.
    while (WeekdayNumber(d) != weekday)
        d = d.addDays(forward ? 1 : -1);
    return d;
}

QDateTime FindWeekday(int weekday, bool forward, const QDateTime& date)
{
    return QDateTime(FindWeekday(weekday, forward, date.date()), date.time());
}

namespace {
std::pair<int, int> hoursAndMinutes(QString t)
{
    // A bare number counts as minutes: "45" becomes "0:45" and gives {0, 45}. The pair compares
    // hours first, then minutes.
    if (!t.contains(TimeSeparator()))
        t = QLatin1Char('0') + TimeSeparator() + t;
    const qsizetype sep = t.indexOf(TimeSeparator());
    return {StrToInt(t.left(sep)), StrToInt(t.mid(sep + 1, 2))};
}
}  // namespace

bool HourStringGreater(const QString& aIn, const QString& bIn)
{
    QString a = ToStringHora(aIn);
    QString b = ToStringHora(bIn);
    for (QString* t : {&a, &b}) {
        if (t->isEmpty() || *t == QLatin1String("-"))
            *t = QStringLiteral("0");
        // Two minus signs cancel out: "--1:30" is compared as "1:30".
        if (t->startsWith(QLatin1String("--")))
            t->remove(0, 2);
    }
    // The sign is taken from the text, because the hours of "-0:30" read as plain 0 and would lose
    // it.
    const bool negA = a.startsWith(u'-');
    const bool negB = b.startsWith(u'-');
    if (negA && !negB)
        return false;
    if (!negA && negB)
        return true;
    if (negA)
        a.remove(0, 1);
    if (negB)
        b.remove(0, 1);
    const auto va = hoursAndMinutes(a);
    const auto vb = hoursAndMinutes(b);
    // Both negative: the larger magnitude is the smaller value. Equal values are never greater,
    // also when they are spelt differently ("-1:00" and "-01:00").
    return negA ? va < vb : va > vb;
}

// Rewrites a typed text in the stored form: "08:05" becomes "8:05", and "-00:30" is stripped to
// ":30", then "0:30", then "-0:30".
TStringHora NormalizeHourString(const QString& s, bool allowEmpty)
{
    QString t = s.trimmed();
    if (t.isEmpty())
        return allowEmpty ? QString() : QStringLiteral("0:00");
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    t = TrimLeadingChar(t, u'0');
    if (t.startsWith(TimeSeparator()))
        t.prepend(u'0');
    const QString zero = QLatin1Char('0') + TimeSeparator() + QLatin1String("00");
    if (allowEmpty && t == zero && !negative)
        return QString();
    // A negative zero drops its sign, so "-0:00" is stored as "0:00".
    if (negative && t != zero)
        t.prepend(u'-');
    return ToStringHora(t);
}

bool IsNegativeHourString(const QString& s) { return s.startsWith(u'-'); }

QString HourStringAbs(const QString& s) { return s.startsWith(u'-') ? s.mid(1) : s; }

// The sign is removed first and applied to the total, so "-1:30" gives -(60 + 30) = -90 and
// "-0:30" gives -30.
int HourStringToMinutes(const QString& s)
{
    if (s.isEmpty() || s == QLatin1String("-"))
        return 0;
    QString t = s;
    const bool negative = t.startsWith(u'-');
    if (negative)
        t.remove(0, 1);
    QString hoursText = QStringLiteral("0");
    QString minutesText = t;
    if (t.contains(TimeSeparator())) {
        hoursText = ExtractWord(1, t, TimeSeparator());
        minutesText = ExtractWord(2, t, TimeSeparator());
    }
    int hours = 0;
    int minutes = 0;
    if (!TryStrToInt(hoursText, hours) || !TryStrToInt(minutesText, minutes))
        return 0;
    // The product is formed in 64 bits, since a valid int of hours times 60 can exceed an int; a
    // total outside the int range answers 0.
    qint64 total = qint64(hours) * 60 + minutes;
    if (negative)
        total = -total;
    if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min())
        return 0;
    return int(total);
}

TStringHora MinutesToHourString(qint64 minutes)
{
    // The magnitude is taken in unsigned arithmetic because the smallest qint64 has no positive
    // counterpart. -65 gives 65, then "1" and "05", so "-1:05".
    const quint64 magnitude = minutes < 0 ? quint64(0) - quint64(minutes) : quint64(minutes);
    const QString text =
        QString::number(magnitude / 60) + QLatin1Char(':') + PadLeft(QString::number(magnitude % 60), 2, u'0');
    return ToStringHora(minutes < 0 ? QLatin1Char('-') + text : text);
}

TStringHora AddHourStrings(const QString& a, const QString& b)
{
    // One operand is widened before the addition, so two large int values cannot overflow. An
    // unreadable operand counts as 0 minutes.
    return MinutesToHourString(qint64(HourStringToMinutes(a)) + HourStringToMinutes(b));
}

TStringHora DecimalHoursToHourString(double hours)
{
    // Works in single precision, which decides what the rounding sees. 1.25 hours give 75 minutes
    // and so "1:15".
    const float minutes = float(hours) * 60.0f;
    if (std::isfinite(minutes)) {
        const double rounded = RoundHalfEven(double(minutes));
        if (rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())
            return MinutesToHourString(qint64(rounded));
    }
    // Reached for NaN, infinity and minutes outside the int range: the number itself is written as
    // text and cut to the stored length.
    QString text;
    if (std::isnan(hours))
        text = QStringLiteral("NAN");
    else if (std::isinf(hours))
        text = hours > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    else {
        text = QString::number(hours, 'g', 15).toUpper();
        text.replace(u'.', DecimalSeparator());
    }
    return ToStringHora(text);
}

QString HourStringToDecimalText(const QString& s, QChar sep)
{
    int hours = 0;
    int minutes = 0;
    if (!TryStrToInt(ExtractWord(1, s, TimeSeparator()), hours) ||
        !TryStrToInt(ExtractWord(2, s, TimeSeparator()), minutes))
        return s;
    // Minutes become hundredths of an hour: 45 gives 75, so "8:45" with a comma reads "8,75"; 5
    // gives 8.33, rounded to 8 and padded, so "1:05" reads "1,08".
    const qint64 hundredths = qint64(RoundHalfEven(double(minutes) / 60.0 * 100.0));
    // "-0:30" has hours 0: keep its sign from the text.
    const QString hoursText =
        (hours == 0 && s.trimmed().startsWith(u'-') ? QStringLiteral("-") : QString()) + QString::number(hours);
    if (sep.isNull())
        return hoursText + PadLeft(QString::number(hundredths), 2, u'0');
    return hoursText + sep + PadLeft(QString::number(hundredths).left(2), 2, u'0');
}

bool HasTimeSeparator(const QString& s) { return s.contains(u':'); }

QTime ScaleTimeByReferenceHour(const QString& t, const QString& ref)
{
    const int h = StrToInt(ExtractWord(1, t, u':'));
    const int m = StrToInt(ExtractWord(2, t, u':'));
    const QString r = ref.left(8);
    const qsizetype first = r.indexOf(u':');
    const qsizetype second = first < 0 ? -1 : r.indexOf(u':', first + 1);
    // Ref needs all three parts, because a missing one reaches StrToInt as an empty text and
    // raises WError.
    const int rh = StrToInt(first < 0 ? r : r.left(first));
    const int rm =
        StrToInt(first < 0 ? QString() : (second < 0 ? r.mid(first + 1) : r.mid(first + 1, second - first - 1)));
    const int rs = StrToInt(second < 0 ? QString() : r.mid(second + 1));
    const qint64 refSeconds = qint64(rh) * 3600 + qint64(rm) * 60 + rs;
    if (refSeconds == 0)
        throw WError(QStringLiteral("A hora de referência não pode ser zero"));
    // With a reference of "0:50:00" the factor is 3600 / 3000 = 1.2, so "1:00" becomes 4320
    // seconds, which is 1:12. Left-over seconds are dropped below.
    const float factor = 3600.0f / float(refSeconds);
    const double seconds = RoundHalfEven(double(qint64(h) * 3600 + qint64(m) * 60) * double(factor));
    if (seconds >= 0 && seconds < 24 * 3600.0) {
        const int sec = int(seconds);
        return QTime(sec / 3600, (sec % 3600) / 60);
    }
    // Beyond a day: T itself as a time of day.
    if (h >= 0 && h < 24 && m >= 0 && m < 60)
        return QTime(h, m);
    throw WError(QStringLiteral("'%1' não é um horário válido").arg(t));
}
