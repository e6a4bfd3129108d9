/*
 * Checks hour texts such as "-1:30" on their way to minutes and back, and the sums, comparisons,
 * decimal forms, reference-hour scaling and weekday search built around them. The tests are mostly
 * tables: a row holds the input and the expected answer, and a loop feeds the rows to one function
 * and prints the input when a row fails. Two limits run through the tables: an hour text is cut at
 * 7 characters, and unreadable text counts as zero in some functions but throws WError in others.
 * The tests share no state, so they can run in any order.
 */
#include "WErrors.h"
#include "WHours.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Blanks around the text and a leading zero of the hours go, and a missing hour part becomes 0.
// With allowEmpty, "0:00" and "00:00" become empty, but "-0:00" only loses its sign and stays
// "0:00". A minus survives when the value is not zero, as in "-00:15" to "-0:15". Text without a
// colon comes back as it is.
TEST(WHours, NormalizeHourString)
{
    struct Case {
        const char* s;
        bool allowEmpty;
        const char* result;
    } cases[] = {
        {"  08:30 ", false, "8:30"},
        {":45", false, "0:45"},
        {"-0:00", false, "0:00"},
        {"", false, "0:00"},
        {"", true, ""},
        {"0:00", true, ""},
        {"-00:15", false, "-0:15"},
        {"-0:00", true, "0:00"},
        {"8", false, "8"},
        {"   ", true, ""},
        {"0:00", false, "0:00"},
        {"00:00", true, ""},
        {"12345:00", false, "12345:0"},  // stored form: 7 characters
        {"-", false, "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeHourString(c.s, c.allowEmpty), QString(c.result)) << '"' << c.s << '"';
}

// The sign covers hours and minutes together: "-1:30" is -(60 + 30) = -90. A bare number is
// minutes, minutes above 59 are accepted ("1:75" is 60 + 75 = 135), and a third part is ignored,
// so "8:30:15" gives 8 * 60 + 30 = 510. Unreadable text gives 0 without an exception.
TEST(WHours, HourStringToMinutes)
{
    struct Case {
        const char* s;
        int minutes;
    } cases[] = {
        {"1:30", 90},       {"-1:30", -90}, {"45", 45},          {"-", 0},  {"x:10", 0},  {"", 0},
        {"1:75", 135},      {"0:00", 0},    {"10000:0", 600000}, {"1:", 0}, {"-45", -45}, {"8:30:15", 510},
        {"99999999:00", 0},  // beyond 32 bits: unreadable
    };
    for (const auto& c : cases)
        EXPECT_EQ(HourStringToMinutes(c.s), c.minutes) << c.s;
}

// The minus sign takes one of the 7 characters, so negative values reach the cut earlier: 599999
// still fits as "9999:59", while -60005 would be "-1000:05" and loses its last digit.
TEST(WHours, MinutesToHourString)
{
    struct Case {
        qint64 minutes;
        const char* text;
    } cases[] = {
        {0, "0:00"},         {605, "10:05"},      {-90, "-1:30"},      {59, "0:59"},
        {599999, "9999:59"}, {600000, "10000:0"}, {600005, "10000:0"},  // the 7-character cut
        {-59999, "-999:59"}, {-60005, "-1000:0"}, {-5, "-0:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinutesToHourString(c.minutes), QString(c.text)) << c.minutes;
    // The cut loses minutes for good: long sums must stay in minutes until the end.
    EXPECT_EQ(HourStringToMinutes(MinutesToHourString(600005)), 600000);
    EXPECT_EQ(HourStringToMinutes(MinutesToHourString(-60005)), -60000);
    // The bounds are the lowest and highest minutes whose text fits in 7 characters, "-999:59" and
    // "9999:59"; outside them the way back may lose minutes. The step of 37 shares no factor with
    // 60, so the walk meets all minute values from 0 to 59.
    for (int m = -59999; m <= 599999; m += 37)
        ASSERT_EQ(HourStringToMinutes(MinutesToHourString(m)), m);
}

// Sums are taken as signed minutes: "2:00" + "-3:15" is 120 - 195 = -75, shown as "-1:15". Empty
// or unreadable terms count as 0, and the result is subject to the 7-character cut, as "9999:59" +
// "0:01" shows.
TEST(WHours, AddHourStrings)
{
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
    } cases[] = {
        {"2:00", "-3:15", "-1:15"},     {"1:45", "0:30", "2:15"},  {"", "", "0:00"},
        {"9999:59", "0:01", "10000:0"}, {"-1:00", "1:00", "0:00"}, {"x", "0:10", "0:10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddHourStrings(c.a, c.b), QString(c.sum)) << c.a << " + " << c.b;
}

// Comparison goes by value, not by text: "-1:00" and "-01:00" are equal, "30" equals "0:30", and
// "10:00" is above "9:59" although it sorts lower as text. A doubled minus ranks as positive,
// above "0:59" but not above "1:00".
TEST(WHours, HourStringGreater)
{
    struct Case {
        const char* a;
        const char* b;
        bool greater;
    } cases[] = {
        {"-1:00", "-2:00", true},   {"-2:00", "-1:00", false}, {"0:30", "-5:00", true},   {"-5:00", "0:30", false},
        {"--1:00", "0:59", true},   {"--1:00", "1:00", false}, {"30", "0:29", true},      {"30", "0:30", false},
        {"0:30", "30", false},      {"1:00", "1:00", false},   {"-1:00", "-1:00", false}, {"-1:00", "-01:00", false},
        {"-01:00", "-1:00", false}, {"", "-", false},          {"", "-0:01", true},       {"10:00", "9:59", true},
        {"2:05", "2:10", false},    {"-30", "-0:30", false},   {"-0:29", "-30", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HourStringGreater(c.a, c.b), c.greater) << c.a << " > " << c.b;
    // Letters in either part throw here, whereas HourStringToMinutes turns "x:10" into 0.
    EXPECT_THROW(HourStringGreater("x:10", "1:00"), WError);
    EXPECT_THROW(HourStringGreater("1:00", "1:ab"), WError);
}

TEST(WHours, SignsAndSeparator)
{
    // Only a minus at the front makes the text negative, and HourStringAbs takes away a single
    // one, so "--1:00" still starts with a minus afterwards.
    EXPECT_TRUE(IsNegativeHourString("-0:10"));
    EXPECT_FALSE(IsNegativeHourString("0:-10"));
    EXPECT_EQ(HourStringAbs("--1:00"), "-1:00");
    EXPECT_EQ(HourStringAbs("1:00"), "1:00");
    EXPECT_TRUE(HasTimeSeparator("8:30"));
    EXPECT_FALSE(HasTimeSeparator("830"));
}

TEST(WHours, DecimalHours)
{
    struct Case {
        double hours;
        const char* text;
    } cases[] = {
        {1.5, "1:30"},     {0, "0:00"},
        {-1.25, "-1:15"},  {8.0 + 1.0 / 120, "8:00"},  // 480.5 min: half to even
        {8.025, "8:01"},                               // single precision: 481.49997 (double would give 481.5 -> 482)
        {1e12, "1000000"}, {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalHoursToHourString(c.hours), QString(c.text)) << c.hours;

    // The minutes become hundredths of an hour: 5 / 60 gives "08", 59 / 60 gives "98". Minutes
    // past 59 do not carry into the hours: "1:75" has 75 / 60 = 1.25, whose digits 125 are cut to
    // "12" after a separator but stay whole without one. A null QChar means no separator.
    struct TextCase {
        const char* s;
        QChar sep;
        const char* text;
    } texts[] = {
        {"8:30", ',', "8,50"}, {"8:05", ',', "8,08"}, {"8:30", QChar(), "850"}, {"8:05", QChar(), "808"},
        {"7:45", ',', "7,75"}, {"0:59", ',', "0,98"}, {"-1:30", ',', "-1,50"},  {"-0:30", ',', "-0,50"},
        {"8", ',', "8"},       {"x:10", ',', "x:10"}, {"1:75", ',', "1,12"},    {"1:75", QChar(), "1125"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(HourStringToDecimalText(c.s, c.sep), QString(c.text)) << c.s;
}

TEST(WHours, ScaleTimeByReferenceHour)
{
    struct Case {
        const char* t;
        const char* ref;
        QTime result;
    } cases[] = {
        {"0:50", "0:50:00", QTime(1, 0)},    {"1:00", "1:00:00", QTime(1, 0)}, {"2:00", "0:30:00", QTime(4, 0)},
        {"0:52", "0:52:30", QTime(0, 59)},   {"7:00", "0:52:30", QTime(8, 0)},  // clock hours to night hours
        {"23:59", "0:52:30", QTime(23, 59)},                                    // 27:24 would not fit a day: T itself
        {"13:00", "0:30:00", QTime(13, 0)},                                     // 26 h would not fit a day: T itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleTimeByReferenceHour(c.t, c.ref), c.result) << c.t << " / " << c.ref;
    EXPECT_THROW(ScaleTimeByReferenceHour("1:00", "0:00:00"), WError);
    EXPECT_THROW(ScaleTimeByReferenceHour("x:00", "1:00:00"), WError);
    // A result past the end of the day normally falls back to T, but 30:00 is no time of day
    // itself, so there is nothing to return.
    EXPECT_THROW(ScaleTimeByReferenceHour("30:00", "0:30:00"), WError);
}

// Weekdays run from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek, where Monday is 1.
// The start day itself counts as a match in both directions, so searching for 1 from a Sunday
// returns that Sunday.
TEST(WHours, FindWeekday)
{
    const QDate sunday(2019, 2, 3), monday(2019, 2, 4);
    struct Case {
        int weekday;
        bool forward;
        QDate from;
        QDate result;
    } cases[] = {
        {1, true, sunday, sunday},
        {1, false, monday, sunday},
        {1, true, monday, QDate(2019, 2, 10)},
        {7, false, sunday, QDate(2019, 2, 2)},
        {2, true, sunday, monday},
        {4, false, monday, QDate(2019, 1, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWeekday(c.weekday, c.forward, c.from), c.result) << c.weekday;
    EXPECT_EQ(WeekdayNumber(sunday), 1);
    EXPECT_EQ(WeekdayNumber(QDate(2019, 2, 9)), 7);
    // The QDateTime form moves only the date and keeps the time of day.
    EXPECT_EQ(FindWeekday(1, false, QDateTime(monday, QTime(14, 30))), QDateTime(sunday, QTime(14, 30)));
    EXPECT_THROW(FindWeekday(0, true, sunday), WError);
    EXPECT_THROW(FindWeekday(8, true, sunday), WError);
}
}  // namespace
