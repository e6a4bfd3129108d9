// The period start window and the year calendar, driven headless.

#include "TWButtonsDialog.h"
#include "TWCalendar.h"
#include "TWSpinEdit.h"
#include "TestSessao.h"
#include "TfrmApontamentoIniciar.h"
#include "WDialogs.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testui::Controle;

// GoogleTest finds PrintTo through QString's own namespace, so it stands at global scope, outside
// the anonymous namespace below. A failed EXPECT_EQ then shows the text itself instead of a list
// of characters.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// One window is used throughout, so day, month and year carry over from step to step; reordering
// the steps changes the expected texts.
TEST(PeriodWindow, ProposesTheOpenPeriodAndPreviewsTheChoice)
{
    TfrmApontamentoIniciar w(QDate(2019, 1, 21));
    EXPECT_EQ(w.windowTitle(), "Apontamento");
    EXPECT_EQ(Controle<QLabel>(w, "Label2")->text(), "Iniciar Novo Apontamento");
    EXPECT_EQ(Controle<QLabel>(w, "Label1")->text(), "Dia base");
    EXPECT_EQ(Controle<QLabel>(w, "Label4")->text(), "Ano");
    EXPECT_EQ(w.dia(), 21);
    EXPECT_EQ(w.mes(), 1);
    EXPECT_EQ(w.ano(), 2019);
    // The period ends the day before the base day comes round again: 21 January plus a month is 21
    // February, less a day is the 20th.
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(), "21/JAN/2019 - 20/FEV/2019");

    // month names, January top left, row by row
    QStringList names;
    // Cells run three to a row, so the month is row * 3 + column + 1.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            names << Controle<QTableWidget>(w, "sgMeses")->item(r, c)->text();
    EXPECT_EQ(names.join(QLatin1Char(' ')), "Jan Fev Mar Abr Mai Jun Jul Ago Set Out Nov Dez");

    // base day 31 with February: the month's last day
    Controle<TWSpinEdit>(w, "edDia")->setValue(31);
    // The end is counted from the shortened start: 28 February plus a month, less a day, gives 27
    // March, not the 30th that day 31 would suggest.
    w.sgMesesClick(0, 1);
    EXPECT_EQ(w.mes(), 2);
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(), "28/FEV/2019 - 27/MAR/2019");
    // Changing the year alone refreshes the preview. The spin edit still holds 31, so the leap
    // year moves the start on to the 29th.
    Controle<TWSpinEdit>(w, "edAno")->setValue(2020);
    EXPECT_EQ(w.ano(), 2020);
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(), "29/FEV/2020 - 28/MAR/2020");
    // December runs into the next year
    Controle<TWSpinEdit>(w, "edDia")->setValue(15);
    w.sgMesesClick(3, 2);
    EXPECT_EQ(w.mes(), 12);
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(), "15/DEZ/2020 - 14/JAN/2021");
    // a click on the grid itself picks the month under the mouse
    w.show();
    // visualItemRect answers in viewport coordinates, hence the click goes to the viewport and not
    // to the table. Cell (1, 0) is 1 * 3 + 0 + 1 = 4, April.
    const QRect cell =
        Controle<QTableWidget>(w, "sgMeses")->visualItemRect(Controle<QTableWidget>(w, "sgMeses")->item(1, 0));
    QTest::mouseClick(Controle<QTableWidget>(w, "sgMeses")->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.mes(), 4);
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(), "15/ABR/2020 - 14/MAI/2020");
}

TEST(PeriodWindow, WithoutAPeriodDayOneOfTheCurrentMonth)
{
    // Braces are needed: with parentheses, w(QDate()) would declare a function instead of building
    // a window.
    TfrmApontamentoIniciar w{QDate()};
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w.dia(), 1);
    EXPECT_EQ(w.mes(), today.month());
    EXPECT_EQ(w.ano(), today.year());
    // Adding the month before taking off the day gives the last day for months of any length.
    const QDate end = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    EXPECT_EQ(Controle<QLabel>(w, "lbPeriodo")->text(),
              TfrmApontamentoIniciar::dataPeriodo(QDate(today.year(), today.month(), 1)) + " - " +
                  TfrmApontamentoIniciar::dataPeriodo(end));
}

TEST(PeriodWindow, LimitsAndLaterMonthsInSilver)
{
    TfrmApontamentoIniciar w(QDate(2019, 3, 1));
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edDia")->minimum(), 1);
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edDia")->maximum(), 31);
    // the day tables hold dates up to June 2079
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edAno")->minimum(), 1900);
    // The latest start, 31/12/2078, ends on 30/01/2079, still inside the range of the day tables.
    EXPECT_EQ(Controle<TWSpinEdit>(w, "edAno")->maximum(), 2078);
    const QDate today = QDate::currentDate();
    const QColor silver(192, 192, 192);
    Controle<TWSpinEdit>(w, "edAno")->setValue(today.year());
    EXPECT_NE(w.corMes(today.month()), silver);
    // December has no later month in its own year; the check with next year below covers that
    // case.
    if (today.month() < 12) {
        EXPECT_EQ(w.corMes(today.month() + 1), silver);
    }
    // In a future year even January is later than today, so the comparison has to take the year
    // into account and not just the month number.
    Controle<TWSpinEdit>(w, "edAno")->setValue(today.year() + 1);
    EXPECT_EQ(w.corMes(1), silver);
    // still choosable
    w.sgMesesClick(0, 0);
    EXPECT_EQ(w.mes(), 1);
    Controle<TWSpinEdit>(w, "edAno")->setValue(today.year() - 1);
    EXPECT_NE(w.corMes(12), silver);
    // Rendering the window runs its painting code; only the existence of an image is checked, not
    // its colours.
    EXPECT_FALSE(w.grab().toImage().isNull());
}

TEST(PeriodWindow, DoubleClickAcceptsCancelRejects)
{
    {
        TfrmApontamentoIniciar w(QDate(2019, 1, 1));
        // exec() blocks in its own event loop, so the action is queued beforehand and runs once
        // that loop starts.
        QTimer::singleShot(0, [&] { w.sgMesesDblClick(2, 0); });
        EXPECT_EQ(w.exec(), QDialog::Accepted);
        // The double click also chooses the month: 2 * 3 + 0 + 1 = 7.
        EXPECT_EQ(w.mes(), 7);
    }
    {
        TfrmApontamentoIniciar w(QDate(2019, 1, 1));
        QTimer::singleShot(0, [&] { w.buttons()->btCancel()->click(); });
        EXPECT_EQ(w.exec(), QDialog::Rejected);
    }
}

TEST(PeriodWindow, OpeningRunsNoProcessingAndNeedsAConnection)
{
    // Ok on the window starts the period through the routine; without a connection that is an error
    TTestSessao ctx;
    ctx.Ap1 = QDate(2019, 1, 1);
    // The routine creates its window itself, so the queued function has to look for it among the
    // visible top-level widgets.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmApontamentoIniciar*>(w); f && f->isVisible()) {
                EXPECT_EQ(Controle<QLabel>(f, "Label2")->text(), "Abrir Apontamento");
                f->buttons()->btOk()->click();
            }
    });
    EXPECT_THROW(ExecutarApontamentoIniciar(ctx, {}, true), WError);
}

TEST(YearCalendar, TitleAndYear)
{
    // The window deletes itself on closing, so it must live on the heap; QPointer turns null when
    // that happens.
    QPointer<TfrmCalendario> w = new TfrmCalendario;
    const int year = QDate::currentDate().year();
    EXPECT_EQ(w->windowTitle(), "Calendário");
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("Calendário %1").arg(year));
    EXPECT_EQ(Controle<TWYear>(w, "WYear1")->year(), year);
    EXPECT_EQ(Controle<TWYear>(w, "WYear1")->monthCalendar(2)->dateCalendar(), QDate(year, 2, 1));
    w->show();
    w->close();
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "the window frees itself when closed";
}

}  // namespace

// Widgets can only be built while a QApplication exists, so it is created before the tests run and
// outlives them.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
