// The calendars: the month model, the year and the month-and-year picker, each painted offscreen.

#include "ControlsTestSupport.h"

#include "TWCalendar.h"
#include "TWComboBox.h"
#include "TWSpinEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>

TEST(CalendarModel, MarkedDays)
{
    TCalendarModel m;
    m.setDays({"25/12", "1/1"});
    EXPECT_TRUE(m.isMarked(QDate(2024, 12, 25)));
    EXPECT_TRUE(m.isMarked(QDate(1999, 12, 25)));
    EXPECT_TRUE(m.isMarked(QDate(2030, 1, 1)));
    EXPECT_FALSE(m.isMarked(QDate(2024, 12, 24)));
    m.setDays({"01/01"});
    EXPECT_TRUE(m.isMarked(QDate(2030, 1, 1)));
    m.setDays({"x/1", ""});
    EXPECT_FALSE(m.isMarked(QDate(2030, 1, 1)));

    m.setDays({"25/12"});
    m.setDateCalendar(QDate(2024, 12, 3));
    const QPoint xmas = m.cellOf(QDate(2024, 12, 25));
    EXPECT_EQ(m.cellText(xmas.y(), xmas.x()), "25/12/2024;S;N;S;N");
    const QPoint sel = m.cellOf(QDate(2024, 12, 3));
    EXPECT_EQ(m.cellText(sel.y(), sel.x()), "03/12/2024;S;S;N;N");
    EXPECT_EQ(m.cellText(0, 1), "");
}

TEST(CalendarModel, DayClampAndGrid)
{
    TCalendarModel m;
    m.setDateCalendar(QDate(2024, 1, 31));
    m.setMonth(2);
    EXPECT_EQ(m.dateCalendar(), QDate(2024, 2, 29));
    m.setDateCalendar(QDate(2023, 1, 31));
    m.setMonth(2);
    EXPECT_EQ(m.dateCalendar(), QDate(2023, 2, 28));
    m.setDay(0);
    EXPECT_FALSE(m.dateCalendar().isValid());

    // September 2024 begins on a Sunday, June 2024 on a Saturday.
    m.setDateCalendar(QDate(2024, 9, 10));
    EXPECT_EQ(m.cellDate(1, 1), QDate(2024, 9, 1));
    EXPECT_EQ(m.cellDate(6, 7), QDate(2024, 10, 12));
    m.setDateCalendar(QDate(2024, 6, 10));
    EXPECT_EQ(m.cellDate(1, 1), QDate(2024, 5, 26));
    EXPECT_EQ(m.cellDate(1, 7), QDate(2024, 6, 1));
    m.setShowOuterDates(false);
    EXPECT_FALSE(m.cellDate(1, 1).isValid());
    EXPECT_EQ(m.cellDate(1, 7), QDate(2024, 6, 1));
    EXPECT_FALSE(m.cellDate(0, 1).isValid());
    EXPECT_FALSE(m.cellDate(1, 8).isValid());

    QStringList letters;
    for (int c = 1; c <= 7; ++c)
        letters << TCalendarModel::weekdayLetter(c);
    EXPECT_EQ(letters.join(' '), "D S T Q Q S S");
    m.setDateCalendar(QDate(2024, 2, 1));
    EXPECT_EQ(m.title(), "fevereiro 2024");
    m.setShowYear(false);
    EXPECT_EQ(m.title(), "fevereiro");
    m.setView(TCalendarModel::vMonths);
    EXPECT_EQ(m.title(), "2024");
    EXPECT_EQ(TCalendarModel::cellMonth(1, 2), 2);
    EXPECT_EQ(TCalendarModel::cellMonth(4, 3), 12);
    EXPECT_EQ(TCalendarModel::cellMonth(0, 1), 0);
    EXPECT_EQ(TCalendarModel::cellMonth(1, 4), 0);
    EXPECT_EQ(TCalendarModel::monthCellText(2), "Fev");
    EXPECT_EQ(TCalendarModel::monthCellText(3), QString::fromUtf8("Mar"));
}

TEST(Calendar, TitleArrowsAndClicks)
{
    TWCalendar cal;
    cal.show();
    cal.setDateCalendar(QDate(2024, 1, 15));
    int changes = 0, decs = 0, incs = 0, clicks = 0;
    QObject::connect(&cal, &TWCalendar::OnChangeDate, [&] { ++changes; });
    QObject::connect(&cal, &TWCalendar::OnMonthDec, [&] { ++decs; });
    QObject::connect(&cal, &TWCalendar::OnMonthInc, [&] { ++incs; });
    QObject::connect(&cal, &TWCalendar::OnClickDate, [&] { ++clicks; });

    // Arrows cross the year.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.arrowLeftRect().center());
    EXPECT_EQ(cal.dateCalendar(), QDate(2023, 12, 15));
    EXPECT_EQ(decs, 1);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.arrowRightRect().center());
    EXPECT_EQ(cal.dateCalendar(), QDate(2024, 1, 15));
    EXPECT_EQ(incs, 1);
    cal.setDeltaMonthRight(3);
    cal.clickArrowRight();
    EXPECT_EQ(cal.dateCalendar(), QDate(2024, 4, 15));
    cal.setDeltaMonthRight(1);
    EXPECT_EQ(changes, 3);

    // Two clicks on the title return to the days view; a month cell picks the month.
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.titleRect().center());
    EXPECT_EQ(cal.model().view(), TCalendarModel::vMonths);
    (void)cal.grab();
    cal.clickArrowLeft();  // a year back in the months view
    EXPECT_EQ(cal.year(), 2023);
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.titleRect().center());
    EXPECT_EQ(cal.model().view(), TCalendarModel::vDays);
    cal.clickTitle();
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.cellRect(1, 2).center());
    EXPECT_EQ(cal.model().view(), TCalendarModel::vDays);
    EXPECT_EQ(cal.month(), 2);

    // Clicking a day cell.
    const QPoint c = cal.model().cellOf(QDate(2023, 2, 20));
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.cellRect(c.y(), c.x()).center());
    EXPECT_EQ(cal.dateCalendar(), QDate(2023, 2, 20));
    EXPECT_EQ(clicks, 1);
    QDate dbl;
    QObject::connect(&cal, &TWCalendar::OnDblClickDate, [&](const QDate& d) { dbl = d; });
    QTest::mouseDClick(&cal, Qt::LeftButton, {}, cal.cellRect(c.y(), c.x()).center());
    EXPECT_EQ(dbl, QDate(2023, 2, 20));

    // The title's own handler replaces the toggle.
    int monthClicks = 0;
    QObject::connect(&cal, &TWCalendar::OnClickMonth, [&] { ++monthClicks; });
    cal.clickTitle();
    EXPECT_EQ(monthClicks, 1);
    EXPECT_EQ(cal.model().view(), TCalendarModel::vDays);
}

TEST(Calendar, DragOverDatesAndEmptyCells)
{
    TWCalendar cal;
    cal.setShowOuterDates(false);
    cal.setDateCalendar(QDate(2024, 6, 10));
    cal.show();
    QList<QDate> over;
    QObject::connect(&cal, &TWCalendar::OnDragOver, [&](QObject*, const QDate& d, bool* accept) {
        over << d;
        *accept = true;
    });
    QDate dropped;
    QObject::connect(&cal, &TWCalendar::OnDragDrop, [&](QObject*, const QDate& d, int, int) { dropped = d; });
    QMimeData md;
    md.setText("x");
    // Row 1, column 1 is an empty cell (May 26) without outer dates: no event.
    QDragEnterEvent enter(cal.cellRect(1, 1).center(), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cal, &enter);
    QDragMoveEvent empty(cal.cellRect(1, 1).center(), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cal, &empty);
    EXPECT_TRUE(over.isEmpty());
    QDragMoveEvent onDay(cal.cellRect(1, 7).center(), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cal, &onDay);
    ASSERT_EQ(over.size(), 1);
    EXPECT_EQ(over[0], QDate(2024, 6, 1));
    QDropEvent drop(cal.cellRect(2, 1).center(), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&cal, &drop);
    EXPECT_EQ(dropped, QDate(2024, 6, 2));
}

TEST(Year, MonthsSizesAndPaint)
{
    TWYear y;
    y.setYear(2024);
    y.setDays({"25/12"});
    y.resize(390, 484);
    y.show();
    settleEvents();
    EXPECT_EQ(y.monthWidth(), 128);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(y.monthCalendar(m)->dateCalendar(), QDate(2024, m, 1));
        EXPECT_EQ(y.monthCalendar(m)->days(), QStringList({"25/12"}));
        EXPECT_FALSE(y.monthCalendar(m)->model().showYear());
        EXPECT_EQ(y.monthCalendar(m)->height(), 484 / 4);
    }
    EXPECT_EQ(y.monthCalendar(1)->width(), 128);
    EXPECT_EQ(y.monthCalendar(3)->width(), 128);
    QDate dbl;
    QObject::connect(&y, &TWYear::OnDblClickDate, [&](const QDate& d) { dbl = d; });
    TWCalendar* mar = y.monthCalendar(3);
    const QPoint c = mar->model().cellOf(QDate(2024, 3, 1));
    QTest::mouseClick(mar, Qt::LeftButton, {}, mar->cellRect(c.y(), c.x()).center());
    QTest::mouseDClick(mar, Qt::LeftButton, {}, mar->cellRect(c.y(), c.x()).center());
    EXPECT_EQ(dbl, QDate(2024, 3, 1));
    EXPECT_FALSE(y.grab().toImage().isNull());
}

TEST(MonthYear, SelectionRulesAndWideYears)
{
    TWMonthYear my;
    my.show();
    EXPECT_FALSE(my.dateSelected().isValid());
    EXPECT_FALSE(my.yearSpin()->isEnabled());
    EXPECT_EQ(my.monthCombo()->items().size(), 13);
    for (const QString& name : my.monthCombo()->items())  // no month name cut by the arrow
        EXPECT_LE(my.monthCombo()->fontMetrics().horizontalAdvance(name) + 20, my.monthCombo()->width())
            << name.toStdString();
    my.setDateSelected(QDate(2001, 3, 15));
    // An old year is kept, not clamped to the spin's default range.
    EXPECT_EQ(my.dateSelected(), QDate(2001, 3, 1));
    EXPECT_TRUE(my.yearSpin()->isEnabled());

    my.setUseAlwaysFirstDayOfMonth(false);
    my.setDateSelected(QDate(2024, 1, 31));
    EXPECT_EQ(my.dateSelected(), QDate(2024, 1, 31));
    int changes = 0;
    QObject::connect(&my, &TWMonthYear::OnChange, [&] { ++changes; });
    my.monthCombo()->toggleCombo();
    my.monthCombo()->pickItem(2);  // fevereiro
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(my.changedByUser());
    EXPECT_EQ(my.dateSelected(), QDate(2024, 2, 29));  // the kept day the month lacks: its last day
    my.monthCombo()->toggleCombo();
    my.monthCombo()->pickItem(0);  // the empty item
    EXPECT_FALSE(my.dateSelected().isValid());
    EXPECT_FALSE(my.yearSpin()->isEnabled());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(my.grab().toImage().isNull());
}

TEST(Calendar, PaintsBothViews)
{
    TWCalendar cal;
    cal.setDays({"25/12"});
    cal.setDateCalendar(QDate(2024, 12, 10));
    cal.resize(160, 160);
    cal.show();
    const QImage days = cal.grab().toImage();
    EXPECT_EQ(days.size(), QSize(160, 160) * days.devicePixelRatio());
    EXPECT_EQ(days.pixelColor(2, cal.titleRect().center().y()), QColor(177, 201, 245));
    cal.clickTitle();
    EXPECT_FALSE(cal.grab().toImage().isNull());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
