/*
 * Draws and drives a month calendar, a sheet of twelve of them for a year, and a compact
 * month-and-year picker. TCalendarModel holds year, month, day, marks and view and turns them into
 * cells; TWCalendar adds geometry, painting, mouse and drag handling, and asks the model what a
 * cell means. A left release goes through cellAt() to clickCell(), which alters the model before
 * changed() repaints and signals, so slots find the new state. Points such as m_hover hold a cell
 * as (column, row), while functions with two arguments take (row, column), so a hand-over swaps x
 * and y. TWMonthYear does not use the model: it builds its date from a combo box, a spin box and a
 * remembered day.
 */
#include "TWCalendar.h"

#include <algorithm>

#include "TWComboBox.h"
#include "TWDateNames.h"
#include "TWSpinEdit.h"
#include "WHours.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

// ------------------------------------------------------------------ model

void TCalendarModel::normalize()
{
    // Going from 31 January to February 2023 takes three steps, 31 to 28. A day of 0 is left
    // alone, and a day too large for six steps, such as 40, stays invalid, so dateCalendar() then
    // returns no date.
    for (int i = 0; i < 6 && m_day > 0 && !QDate::isValid(m_year, m_month, m_day); ++i)
        --m_day;
}

void TCalendarModel::setYear(int y)
{
    m_year = y;
    normalize();
}

void TCalendarModel::setMonth(int m)
{
    m_month = m;
    normalize();
}

void TCalendarModel::setDay(int d)
{
    m_day = d;
    normalize();
}

QDate TCalendarModel::dateCalendar() const
{
    // Day 0 serves as "nothing selected": the month is still laid out, but no cell matches the
    // date.
    if (m_day == 0 || !QDate::isValid(m_year, m_month, m_day))
        return {};
    return QDate(m_year, m_month, m_day);
}

void TCalendarModel::setDateCalendar(const QDate& d)
{
    // An invalid date does not clear the selection; the model keeps what it had.
    if (!d.isValid())
        return;
    m_year = d.year();
    m_month = d.month();
    m_day = d.day();
}

bool TCalendarModel::isMarked(const QDate& d) const
{
    // Compares day and month as numbers, so "1/1" and "01/01" both match 1 January of any year. An
    // entry whose parts are not numbers is skipped.
    for (const QString& e : m_days) {
        bool okD = false, okM = false;
        const int dd = e.section(u'/', 0, 0).trimmed().toInt(&okD);
        const int mm = e.section(u'/', 1, 1).trimmed().toInt(&okM);
        if (okD && okM && dd == d.day() && mm == d.month())
            return true;
    }
    return false;
}

QDate TCalendarModel::firstCellDate() const
{
    const QDate first(m_year, m_month, 1);
    return FindWeekday(1, false, first);
}

QDate TCalendarModel::cellDate(int row, int col) const
{
    if (m_view != vDays || row < 1 || row > 6 || col < 1 || col > 7 || !QDate::isValid(m_year, m_month, 1))
        return {};
    // Cells count on in days from the first one. In June 2024, which begins on a Saturday, cell
    // (1, 1) is 26 May, and row 2, column 3 adds 7 + 2 = 9 days and gives 4 June.
    const QDate d = firstCellDate().addDays((row - 1) * 7 + (col - 1));
    if (!m_showOuter && d.month() != m_month)
        return {};
    return d;
}

QString TCalendarModel::cellText(int row, int col) const
{
    const QDate d = cellDate(row, col);
    if (!d.isValid())
        return {};
    // With 25/12 marked but not selected, 25 December 2024 reads "25/12/2024;S;N;S;N".
    return QStringLiteral("%1;S;%2;%3;N")
        .arg(d.toString(QStringLiteral("dd/MM/yyyy")), d == dateCalendar() ? QStringLiteral("S") : QStringLiteral("N"),
             isMarked(d) ? QStringLiteral("S") : QStringLiteral("N"));
}

QPoint TCalendarModel::cellOf(const QDate& d) const
{
    if (m_view != vDays || !d.isValid())
        return {-1, -1};
    // Inverse of cellDate(): 4 June 2024 lies 9 days after 26 May, so 9 / 7 + 1 is row 2 and 9 % 7
    // + 1 is column 3. The 42 is six weeks of seven days, and the cellDate() call also turns away
    // outer dates while they are hidden.
    const qint64 n = firstCellDate().daysTo(d);
    if (n < 0 || n >= 42 || !cellDate(int(n / 7) + 1, int(n % 7) + 1).isValid())
        return {-1, -1};
    return {int(n % 7) + 1, int(n / 7) + 1};
}

QString TCalendarModel::weekdayLetter(int col)
{
    return col >= 1 && col <= 7 ? WeekdayShortName(col).left(1).toUpper() : QString();
}

int TCalendarModel::cellMonth(int row, int col)
{
    if (row < 1 || row > 4 || col < 1 || col > 3)
        return 0;
    return (row - 1) * 3 + col;
}

QString TCalendarModel::monthCellText(int month) { return MonthShortName(month); }

QString TCalendarModel::title() const
{
    if (m_view == vMonths)
        return QString::number(m_year);
    return m_showYear ? MonthLongName(m_month) + u' ' + QString::number(m_year) : MonthLongName(m_month);
}

void TCalendarModel::addMonths(int n)
{
    // Counting months from zero lets the year carry by division. January 2024 less one is 24288 -
    // 1 = 24287, which gives year 2023 and remainder 11, so December. The total must not go
    // negative, as C++ division and remainder round toward zero.
    int total = m_year * 12 + (m_month - 1) + n;
    m_year = total / 12;
    m_month = total % 12 + 1;
    normalize();
}

void TCalendarModel::stepLeft(int deltaMonths)
{
    // The months view moves one year whatever the delta; in the days view a delta of zero or less
    // does nothing.
    if (m_view == vMonths)
        setYear(m_year - 1);
    else if (deltaMonths > 0)
        addMonths(-deltaMonths);
}

void TCalendarModel::stepRight(int deltaMonths)
{
    if (m_view == vMonths)
        setYear(m_year + 1);
    else if (deltaMonths > 0)
        addMonths(deltaMonths);
}

// ------------------------------------------------------------------ TWCalendar

TWCalendar::TWCalendar(QWidget* parent) : QWidget(parent)
{
    resize(160, 160);
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt no longer erases the background, so paintEvent() has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Runs after each change of date, even when the new value equals the old one. A slot of
// OnChangeDate that calls a date setter on the same calendar therefore comes back here and must
// stop the recursion itself.
void TWCalendar::changed()
{
    update();
    emit OnChangeDate();
}

void TWCalendar::setYear(int y)
{
    m_model.setYear(y);
    changed();
}

void TWCalendar::setMonth(int m)
{
    m_model.setMonth(m);
    changed();
}

void TWCalendar::setDay(int d)
{
    m_model.setDay(d);
    changed();
}

void TWCalendar::setDateCalendar(const QDate& d)
{
    m_model.setDateCalendar(d);
    // Signals even for an invalid date, which the model ignores.
    changed();
}

void TWCalendar::setDays(const QStringList& d)
{
    m_model.setDays(d);
    update();
}

void TWCalendar::setShowArrowLeft(bool on)
{
    m_arrowLeft = on;
    update();
}

void TWCalendar::setShowArrowRight(bool on)
{
    m_arrowRight = on;
    update();
}

void TWCalendar::setButtonsVisible(bool on)
{
    m_arrowLeft = m_arrowRight = on;
    update();
}

void TWCalendar::setShowYear(bool on)
{
    m_model.setShowYear(on);
    update();
}

void TWCalendar::setShowOuterDates(bool on)
{
    m_model.setShowOuterDates(on);
    update();
}

QRect TWCalendar::titleRect() const { return {0, 0, width(), m_titleHeight}; }
QRect TWCalendar::gridRect() const { return {0, m_titleHeight, width(), std::max(0, height() - m_titleHeight)}; }
QRect TWCalendar::arrowLeftRect() const { return {4, (m_titleHeight - 13) / 2, 7, 13}; }
QRect TWCalendar::arrowRightRect() const { return {width() - 4 - 8, (m_titleHeight - 13) / 2, 8, 13}; }

// Row 0 is a header strip of fixed height, and the other rows share the rest equally. At the
// default 160 x 160 with a 24 pixel title, a day row is (136 - 16) / 6 = 20 high and a column 160
// / 9 = 17 wide, so row 2, column 3 starts at (51, 60).
QRect TWCalendar::cellRect(int row, int col) const
{
    const QRect g = gridRect();
    const bool days = m_model.view() == TCalendarModel::vDays;
    const int rows = m_model.rows();
    const int first = days ? 16 : 12;
    const int rowH = rows > 1 ? std::max(1, (g.height() - first) / (rows - 1)) : g.height();
    const int y = g.y() + (row == 0 ? 0 : first + (row - 1) * rowH);
    const int h = row == 0 ? first : rowH;
    if (days) {
        // Nine columns for seven weekdays: columns 0 and 8 are side margins.
        const int colW = g.width() / 9;
        return {col * colW, y, colW, h};
    }
    // Three month columns between two margins of 5 pixels; a width of 160 gives 50 each.
    const int colW = (g.width() - 10) / 3;
    if (col == 0)
        return {0, y, 5, h};
    if (col == 4)
        return {5 + 3 * colW, y, 5, h};
    return {5 + (col - 1) * colW, y, colW, h};
}

QPoint TWCalendar::cellAt(const QPoint& pos) const
{
    if (!gridRect().contains(pos))
        return {-1, -1};
    // Searches with cellRect() so that hit testing and painting share one geometry. Pixels left
    // over by its integer divisions belong to no cell and fall through to (-1, -1).
    for (int r = 0; r < m_model.rows(); ++r)
        for (int c = 0; c < m_model.columns(); ++c)
            if (cellRect(r, c).contains(pos))
                return {c, r};
    return {-1, -1};
}

// The (-1, -1) of cellAt() needs no test by callers, since cellDate() answers it with an invalid
// date.
QDate TWCalendar::dateAtCell(const QPoint& cell) const { return m_model.cellDate(cell.y(), cell.x()); }

void TWCalendar::clickTitle()
{
    // A connected OnClickMonth replaces the built-in switch between days and months, so connecting
    // a slot takes that switch away from the user.
    if (isSignalConnected(QMetaMethod::fromSignal(&TWCalendar::OnClickMonth))) {
        emit OnClickMonth();
        return;
    }
    m_model.setView(m_model.view() == TCalendarModel::vDays ? TCalendarModel::vMonths : TCalendarModel::vDays);
    // The same column and row mean something else in the other view, so the old hover cell must
    // not carry over.
    m_hover = {-1, -1};
    update();
}

void TWCalendar::clickArrowLeft()
{
    // Read before changed(), because a slot of OnChangeDate may switch the view before the test
    // below.
    const bool days = m_model.view() == TCalendarModel::vDays;
    m_model.stepLeft(m_deltaLeft);
    changed();
    if (days && m_deltaLeft > 0)
        emit OnMonthDec();
}

void TWCalendar::clickArrowRight()
{
    const bool days = m_model.view() == TCalendarModel::vDays;
    m_model.stepRight(m_deltaRight);
    changed();
    if (days && m_deltaRight > 0)
        emit OnMonthInc();
}

void TWCalendar::clickCell(int row, int col)
{
    if (m_model.view() == TCalendarModel::vMonths) {
        const int m = TCalendarModel::cellMonth(row, col);
        if (m > 0) {
            // The day is kept where the month has it: from the 31st, choosing April gives the
            // 30th. Picking a month raises OnChangeDate but not OnClickDate.
            m_model.setMonth(m);
            m_model.setView(TCalendarModel::vDays);
            changed();
        }
        return;
    }
    const QDate d = m_model.cellDate(row, col);
    if (!d.isValid())
        return;
    // A click on an outer date also turns the calendar to that date's month, since the model takes
    // over year and month too.
    m_model.setDateCalendar(d);
    changed();
    emit OnClickDate();
}

void TWCalendar::mouseMoveEvent(QMouseEvent* ev)
{
    const QPoint cell = cellAt(ev->position().toPoint());
    const bool nonEmpty = m_model.view() == TCalendarModel::vDays ? dateAtCell(cell).isValid()
                                                                  : TCalendarModel::cellMonth(cell.y(), cell.x()) > 0;
    // Over an empty cell the last highlighted cell stays; it is dropped when the pointer leaves
    // the widget or the title switches the view.
    if (nonEmpty && cell != m_hover) {
        m_hover = cell;
        update();
    }
    QWidget::mouseMoveEvent(ev);
}

void TWCalendar::leaveEvent(QEvent* ev)
{
    m_hover = {-1, -1};
    update();
    QWidget::leaveEvent(ev);
}

void TWCalendar::mouseReleaseEvent(QMouseEvent* ev)
{
    if (ev->button() != Qt::LeftButton)
        return;
    const QPoint p = ev->position().toPoint();
    // The arrows lie inside the title band, so they must be tested before it or their clicks would
    // count as title clicks. The hit area is 4 pixels larger on each side than the drawn arrow.
    if (m_arrowLeft && arrowLeftRect().adjusted(-4, -4, 4, 4).contains(p))
        clickArrowLeft();
    else if (m_arrowRight && arrowRightRect().adjusted(-4, -4, 4, 4).contains(p))
        clickArrowRight();
    else if (titleRect().contains(p))
        clickTitle();
    else {
        const QPoint cell = cellAt(p);
        if (cell.x() >= 0)
            clickCell(cell.y(), cell.x());
    }
}

void TWCalendar::mouseDoubleClickEvent(QMouseEvent* ev)
{
    const QPoint cell = cellAt(ev->position().toPoint());
    // Reports the selected date, not the one under the pointer, because the first release has
    // already selected it and may have turned the month. After a click on 26 May in the June 2024
    // sheet, that same cell shows 28 April.
    if (m_model.view() == TCalendarModel::vDays && dateAtCell(cell).isValid())
        emit OnDblClickDate(m_model.dateCalendar());
}

// Entering must be accepted for move events to follow; the decision for each cell is made in
// dragMoveEvent().
void TWCalendar::dragEnterEvent(QDragEnterEvent* ev) { ev->accept(); }

void TWCalendar::dragMoveEvent(QDragMoveEvent* ev)
{
    const QPoint cell = cellAt(ev->position().toPoint());
    const QDate d = dateAtCell(cell);
    if (!d.isValid()) {  // an empty cell raises nothing
        ev->ignore();
        return;
    }
    bool accept = false;
    m_hover = cell;
    update();
    // The drop is refused unless a slot sets accept to true. The pointer refers to a local
    // variable, so slots must be connected directly; a queued one would write after it is gone.
    // The source is null when the drag comes from another application.
    emit OnDragOver(ev->source(), d, &accept);
    if (accept)
        ev->accept();
    else
        ev->ignore();
}

void TWCalendar::dropEvent(QDropEvent* ev)
{
    const QPoint p = ev->position().toPoint();
    const QDate d = dateAtCell(cellAt(p));
    if (!d.isValid())
        return;
    ev->accept();
    emit OnDragDrop(ev->source(), d, p.x(), p.y());
}

void TWCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Also fills the strips that the rounded-down cell sizes leave uncovered at the right and
    // bottom.
    p.fillRect(rect(), Qt::white);
    // Title band.
    const QRect tr = titleRect();
    p.fillRect(tr, QColor(192, 192, 192));
    p.fillRect(tr.adjusted(1, 1, -1, -1), m_titleColor);
    QFont tf = font();
    tf.setPointSize(m_model.view() == TCalendarModel::vDays ? 10 : 12);
    p.setFont(tf);
    p.setPen(Qt::black);
    p.drawText(tr, Qt::AlignCenter, m_model.title());
    p.setBrush(Qt::black);
    if (m_arrowLeft) {
        const QRect a = arrowLeftRect();
        p.drawPolygon(
            QPolygon({QPoint(a.right(), a.top()), QPoint(a.left(), a.center().y()), QPoint(a.right(), a.bottom())}));
    }
    if (m_arrowRight) {
        const QRect a = arrowRightRect();
        p.drawPolygon(
            QPolygon({QPoint(a.left(), a.top()), QPoint(a.right(), a.center().y()), QPoint(a.left(), a.bottom())}));
    }
    // The black brush of the arrows would otherwise fill the frame that highlight draws with
    // drawRect().
    p.setBrush(Qt::NoBrush);

    // Leaves the painter's pen grey, so callers set their text colour after it. The frame is one
    // pixel smaller because drawRect() with a thin pen extends one pixel past the rectangle's
    // size.
    auto highlight = [&](const QRect& r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(249, 201, 89));
        g.setColorAt(0.5, Qt::white);
        g.setColorAt(1, QColor(249, 201, 89));
        p.fillRect(r, g);
        p.setPen(QColor(192, 192, 192));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };

    const QDate today = QDate::currentDate();
    if (m_model.view() == TCalendarModel::vDays) {
        static const QColor rowBack[] = {QColor(243, 243, 243), QColor(245, 245, 245), QColor(247, 247, 247),
                                         QColor(249, 249, 249), QColor(251, 251, 251), QColor(253, 253, 253),
                                         QColor(255, 255, 255)};
        const QPoint sel = m_paintSelection ? m_model.cellOf(m_model.dateCalendar()) : QPoint(-1, -1);
        // The highlight follows the pointer and returns to the selected date when no cell is
        // hovered. With both options off this is (-1, -1), which equals no cell.
        const QPoint over = m_paintOver && m_hover.x() >= 1 ? m_hover : sel;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 9; ++c) {
                const QRect cr = cellRect(r, c);
                p.fillRect(cr, rowBack[r]);
                if (r == 0) {
                    if (c >= 1 && c <= 7) {
                        p.setFont(font());
                        p.setPen(m_colorWeek);
                        p.drawText(cr, Qt::AlignCenter, TCalendarModel::weekdayLetter(c));
                        p.setPen(QColor(224, 224, 224));
                        p.drawLine(cr.bottomLeft(), cr.bottomRight());
                    }
                    continue;
                }
                const QDate d = m_model.cellDate(r, c);
                if (!d.isValid())
                    continue;
                const bool selected = QPoint(c, r) == over;
                if (selected && m_paintOver)
                    highlight(cr);
                QFont f = font();
                const bool marked = m_model.isMarked(d);
                QColor color = palette().color(QPalette::WindowText);
                // The outer colour wins over the holiday colour, and the highlighted cell shows
                // its number in the normal text colour even on a Sunday or marked day.
                if (d.month() != m_model.month())
                    color = m_colorOuter;
                else if ((WeekdayNumber(d) == 1 || marked) && !selected)
                    color = m_colorHolidays;
                // Marks are bold only within the shown month, while today is bold as an outer date
                // too.
                f.setBold((marked && d.month() == m_model.month()) || d == today);
                p.setFont(f);
                p.setPen(color);
                p.drawText(cr, Qt::AlignCenter, QString::number(d.day()));
            }
    } else {
        static const QColor rowBack[] = {QColor(245, 245, 245), QColor(248, 248, 248), QColor(251, 251, 251),
                                         QColor(253, 253, 253), QColor(255, 255, 255)};
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                const QRect cr = cellRect(r, c);
                p.fillRect(cr, rowBack[r]);
                const int m = TCalendarModel::cellMonth(r, c);
                if (m == 0)
                    continue;
                // Until a month is hovered, the model's current month carries the highlight.
                if (m_paintOver && (QPoint(c, r) == m_hover || (m_hover.x() < 0 && m == m_model.month())))
                    highlight(cr);
                QFont f = font();
                f.setBold(m == today.month() && m_model.year() == today.year());
                p.setFont(f);
                p.setPen(palette().color(QPalette::WindowText));
                p.drawText(cr, Qt::AlignCenter, TCalendarModel::monthCellText(m));
            }
    }
}

// ------------------------------------------------------------------ TWYear

TWYear::TWYear(QWidget* parent) : QWidget(parent), m_year(QDate::currentDate().year())
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    for (int m = 1; m <= 12; ++m) {
        auto* cal = new TWCalendar(this);
        cal->setShowYear(false);
        cal->setButtonsVisible(false);
        cal->setPaintSelection(false);
        cal->setPaintOver(false);
        cal->setTitleHeight(20);
        cal->setShowOuterDates(false);
        connect(cal, &TWCalendar::OnDblClickDate, this, &TWYear::OnDblClickDate);
        m_months << cal;
    }
    // Sizing and setYear() come after the loop because resizeEvent() and setYear() index all
    // twelve calendars.
    resize(390, 484);
    setYear(m_year);
}

void TWYear::setYear(int y)
{
    m_year = y;
    for (int m = 1; m <= 12; ++m) {
        // Sets each calendar to the first of its month, so a date selected in one of them is lost
        // when the year is set again.
        m_months[m - 1]->setDateCalendar(QDate(y, m, 1));
        m_months[m - 1]->setTitleColor(Qt::white);
    }
}

void TWYear::setDays(const QStringList& d)
{
    m_days = d;
    setYear(m_year);
    for (TWCalendar* c : m_months)
        c->setDays(d);
}

void TWYear::resizeEvent(QResizeEvent* ev)
{
    QWidget::resizeEvent(ev);
    const int w = monthWidth();
    const int h = height() / 4;
    for (int i = 0; i < 12; ++i) {
        const int row = i / 3, col = i % 3;
        // Left and right months keep their width; the middle one takes what is left.
        const int x = col == 0 ? 0 : col == 1 ? w : width() - w;
        // The middle column absorbs the rounding and the spare pixels: at width 390 the outer
        // months are 384 / 3 = 128 wide and the middle one 390 - 256 = 134.
        const int cw = col == 1 ? width() - 2 * w : w;
        m_months[i]->setGeometry(x, row * h, cw, h);
    }
}

// ------------------------------------------------------------------ TWMonthYear

TWMonthYear::TWMonthYear(QWidget* parent) : QWidget(parent)
{
    setLabelFollows(true, true);
    resize(140, 22);
    m_yearSpin = new TWSpinEdit(this);
    m_monthCombo = new TWComboBox(this);
    // The blank item with value 0 stands for "no date"; dateSelected() treats any value outside 1
    // to 12 that way.
    m_monthCombo->AddItem(QString(), QStringLiteral("0"));
    int longest = 0;
    for (int m = 1; m <= 12; ++m) {
        m_monthCombo->AddItem(MonthLongName(m), QString::number(m));
        longest = std::max(longest, m_monthCombo->fontMetrics().horizontalAdvance(MonthLongName(m)));
    }
    // 80 pixels fit the longest month in the narrow fonts it was drawn for; wider fonts get room for
    // "fevereiro" and "novembro" beside the arrow.
    m_monthCombo->setFixedWidth(std::max(80, longest + 34));
    // Twelve months and the blank item, so the list opens without scrolling.
    m_monthCombo->setDropDownCount(13);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(3);
    lay->addWidget(m_yearSpin, 1);
    lay->addWidget(m_monthCombo);
    setTabOrder(m_yearSpin, m_monthCombo);
    const int y = QDate::currentDate().year();
    // Only a starting range of five years each way; ensureYearInRange() widens it for other dates
    // and never narrows it.
    m_yearSpin->setMin(y - 5);
    m_yearSpin->setMax(y + 5);
    m_yearSpin->setPosition(y);
    connect(m_monthCombo, &TWComboBox::OnUserChange, this, &TWMonthYear::monthChosenByUser);
    setFocusProxy(m_monthCombo);
    setDateSelected(QDate());
}

void TWMonthYear::ensureYearInRange(int y)
{
    // Any year that is set stays what it is (legal files of earlier years).
    if (y < m_yearSpin->min())
        m_yearSpin->setMin(y);
    if (y > m_yearSpin->max())
        m_yearSpin->setMax(y);
}

QDate TWMonthYear::dateSelected() const
{
    const int m = m_monthCombo->GetValueAsInteger();
    if (m < 1 || m > 12)
        return {};
    const int y = m_yearSpin->position();
    // The remembered day is limited here but not overwritten. With 31 kept, February 2023 gives
    // the 28th, and going on to March gives the 31st again.
    const int day = std::min(std::max(1, m_day), QDate(y, m, 1).daysInMonth());
    return QDate(y, m, day);
}

void TWMonthYear::setDateSelected(const QDate& d)
{
    if (d.isValid()) {
        // The range has to include the year before setPosition() receives it.
        ensureYearInRange(d.year());
        m_monthCombo->setValue(QString::number(d.month()));
        m_yearSpin->setPosition(d.year());
        // The first-day option is applied only here, so switching it leaves the current day as it
        // is until the next date is set.
        m_day = m_firstDay ? 1 : d.day();
    } else {
        m_monthCombo->setValue(QStringLiteral("0"));
        m_yearSpin->setPosition(QDate::currentDate().year());
        m_day = 1;
    }
    // A year alone makes no date, so it can be edited only while a month is chosen.
    m_yearSpin->setEnabled(d.isValid());
}

void TWMonthYear::monthChosenByUser()
{
    const int m = m_monthCombo->GetValueAsInteger();
    // The year box and the changed mark are brought up to date before the signals, so slots see a
    // consistent control.
    m_yearSpin->setEnabled(m >= 1 && m <= 12);
    markChangedByUser();
    emit OnChange();
    emit OnUserChange();
}

QVariant TWMonthYear::fieldValue() const
{
    const QDate d = dateSelected();
    return d.isValid() ? QVariant(d) : QVariant();
}

QString TWMonthYear::iniValue() const
{
    const QDate d = dateSelected();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void TWMonthYear::setIniValue(const QString& text)
{
    // Text that does not parse, including the empty string iniValue() writes for no date, gives an
    // invalid date and so clears the control.
    setDateSelected(QDate::fromString(text, QStringLiteral("dd/MM/yyyy")));
}

void TWMonthYear::focusInEvent(QFocusEvent* ev)
{
    QWidget::focusInEvent(ev);
    m_monthCombo->setFocus();
}
