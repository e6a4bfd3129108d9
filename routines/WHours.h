#pragma once
// Hour texts and date routines. An hour text is an optional "-", the hours without leading zeros,
// ":" and two digits of minutes ("8:30", "-1:05", "0:00"); the database keeps durations in this form.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The stored form holds at most 7 characters: values beyond "9999:59" and "-999:59" lose their last
// digits ("10000:05" is kept as "10000:0"). Routines that return a TStringHora cut it themselves.
// Sums over long periods (hour bank, totals) should add minutes and convert once at the end.
using TStringHora = QString;
constexpr int StringHoraCapacity = 7;
inline TStringHora ToStringHora(const QString& s) { return s.left(StringHoraCapacity); }

// Steps from the date itself towards the wanted weekday (1 = Sunday ... 7 = Saturday).
QDate FindWeekday(int weekday, bool forward, const QDate& date);
QDateTime FindWeekday(int weekday, bool forward, const QDateTime& date);
// Weekday number of a date, 1 = Sunday ... 7 = Saturday.
int WeekdayNumber(const QDate& date);

// Sign-aware comparison. Raises WError when a part is not an integer.
bool HourStringGreater(const QString& a, const QString& b);
TStringHora NormalizeHourString(const QString& s, bool allowEmpty);
bool IsNegativeHourString(const QString& s);
QString HourStringAbs(const QString& s);
// 0 for texts that do not read as hours (a bare number counts as minutes).
int HourStringToMinutes(const QString& s);
TStringHora MinutesToHourString(qint64 minutes);
TStringHora AddHourStrings(const QString& a, const QString& b);
TStringHora DecimalHoursToHourString(double hours);
// sep may be the null character: then hours and hundredths are written without a separator.
QString HourStringToDecimalText(const QString& s, QChar sep);
bool HasTimeSeparator(const QString& s);
// A duration measured against a reference "hour" of Ref (h:mm:ss) turned into clock hours.
// Raises WError on a part that is not an integer or a reference of zero length.
QTime ScaleTimeByReferenceHour(const QString& t, const QString& ref);
