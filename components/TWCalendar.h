#pragma once
// Calendars: one month with a months view and marked annual dates (TWCalendar), a whole year of
// twelve months (TWYear) and a compact month-and-year picker (TWMonthYear).

#include "TWDataControl.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

class TWComboBox;
class TWSpinEdit;

// The calendar's state without painting: the date, the marked days, the view and its cells.
class TCalendarModel {
public:
    enum View { vDays, vMonths };

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    // Each setter lowers the day (at most six times) until the three form a date.
    void setYear(int y);
    void setMonth(int m);
    void setDay(int d);
    // Invalid when the day is 0 or the three form no date.
    QDate dateCalendar() const;
    void setDateCalendar(const QDate& d);

    // "25/12", "1/1", "01/01": day and month of a date marked every year.
    QStringList days() const { return m_days; }
    void setDays(const QStringList& d) { m_days = d; }
    bool isMarked(const QDate& d) const;
    bool showOuterDates() const { return m_showOuter; }
    void setShowOuterDates(bool on) { m_showOuter = on; }
    bool showYear() const { return m_showYear; }
    void setShowYear(bool on) { m_showYear = on; }

    View view() const { return m_view; }
    void setView(View v) { m_view = v; }
    int rows() const { return m_view == vDays ? 7 : 5; }
    int columns() const { return m_view == vDays ? 9 : 5; }

    // Days view: the Sunday on or before the first of the month (row 1, column 1).
    QDate firstCellDate() const;
    // The date of a day cell (rows 1-6, columns 1-7); invalid for any other cell and for days of other
    // months while outer dates are hidden.
    QDate cellDate(int row, int col) const;
    // Five ";"-fields: the date, "S", selected S/N, marked S/N, "N"; empty for an empty cell.
    QString cellText(int row, int col) const;
    QPoint cellOf(const QDate& d) const;  // (col, row); (-1, -1) when not shown
    // Row 0 of the days view: "D", "S", "T", ... (columns 1-7).
    static QString weekdayLetter(int col);
    // Months view: month 1-12 of a cell (columns 1-3, rows 1-4), 0 elsewhere.
    static int cellMonth(int row, int col);
    static QString monthCellText(int month);
    QString title() const;

    // The arrows: months back/forward in the days view, a year in the months view.
    void stepLeft(int deltaMonths);
    void stepRight(int deltaMonths);
    void addMonths(int n);

private:
    void normalize();
    int m_year = QDate::currentDate().year();
    int m_month = QDate::currentDate().month();
    int m_day = QDate::currentDate().day();
    QStringList m_days;
    bool m_showOuter = true;
    bool m_showYear = true;
    View m_view = vDays;
};

class TWCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate DateCalendar READ dateCalendar WRITE setDateCalendar)
    Q_PROPERTY(QStringList Days READ days WRITE setDays)

public:
    explicit TWCalendar(QWidget* parent = nullptr);

    TCalendarModel& model() { return m_model; }
    const TCalendarModel& model() const { return m_model; }
    int year() const { return m_model.year(); }
    void setYear(int y);
    int month() const { return m_model.month(); }
    void setMonth(int m);
    int day() const { return m_model.day(); }
    void setDay(int d);
    QDate dateCalendar() const { return m_model.dateCalendar(); }
    void setDateCalendar(const QDate& d);
    QStringList days() const { return m_model.days(); }
    void setDays(const QStringList& d);

    bool showArrowLeft() const { return m_arrowLeft; }
    void setShowArrowLeft(bool on);
    bool showArrowRight() const { return m_arrowRight; }
    void setShowArrowRight(bool on);
    void setButtonsVisible(bool on);
    void setShowYear(bool on);
    void setShowOuterDates(bool on);
    bool paintSelection() const { return m_paintSelection; }
    void setPaintSelection(bool on)
    {
        m_paintSelection = on;
        update();
    }
    bool paintOver() const { return m_paintOver; }
    void setPaintOver(bool on)
    {
        m_paintOver = on;
        update();
    }
    int deltaMonthLeft() const { return m_deltaLeft; }
    void setDeltaMonthLeft(int n) { m_deltaLeft = n; }
    int deltaMonthRight() const { return m_deltaRight; }
    void setDeltaMonthRight(int n) { m_deltaRight = n; }
    int titleHeight() const { return m_titleHeight; }
    void setTitleHeight(int h)
    {
        m_titleHeight = h;
        update();
    }
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& c)
    {
        m_titleColor = c;
        update();
    }
    QColor colorHolidays() const { return m_colorHolidays; }
    void setColorHolidays(const QColor& c)
    {
        m_colorHolidays = c;
        update();
    }

    // Geometry of the grid below the title band.
    QRect gridRect() const;
    QRect cellRect(int row, int col) const;
    QRect titleRect() const;
    QRect arrowLeftRect() const;
    QRect arrowRightRect() const;
    // (col, row) of a point of the grid; (-1, -1) outside.
    QPoint cellAt(const QPoint& pos) const;
    QPoint hoverCell() const { return m_hover; }

    // The user's actions (what the mouse does on each part).
    void clickTitle();
    void clickArrowLeft();
    void clickArrowRight();
    void clickCell(int row, int col);

signals:
    void OnChangeDate();
    void OnClickDate();
    void OnDblClickDate(const QDate& date);
    void OnMonthDec();
    void OnMonthInc();
    void OnClickMonth();
    void OnDragOver(QObject* source, const QDate& dateOver, bool* accept);
    void OnDragDrop(QObject* source, const QDate& dateDropped, int x, int y);

protected:
    void paintEvent(QPaintEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    void leaveEvent(QEvent* ev) override;
    void dragEnterEvent(QDragEnterEvent* ev) override;
    void dragMoveEvent(QDragMoveEvent* ev) override;
    void dropEvent(QDropEvent* ev) override;

private:
    void changed();
    QDate dateAtCell(const QPoint& cell) const;
    TCalendarModel m_model;
    bool m_arrowLeft = true;
    bool m_arrowRight = true;
    bool m_paintSelection = true;
    bool m_paintOver = true;
    int m_deltaLeft = 1;
    int m_deltaRight = 1;
    int m_titleHeight = 24;
    QColor m_titleColor = QColor(177, 201, 245);
    QColor m_colorHolidays = QColor(255, 0, 0);
    QColor m_colorOuter = QColor(192, 192, 192);
    QColor m_colorWeek = QColor(186, 122, 122);
    QPoint m_hover = {-1, -1};
};

class TWYear : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Year READ year WRITE setYear)
public:
    explicit TWYear(QWidget* parent = nullptr);
    int year() const { return m_year; }
    void setYear(int y);
    QStringList days() const { return m_days; }
    void setDays(const QStringList& d);
    TWCalendar* monthCalendar(int month) const { return m_months.value(month - 1); }
    int monthWidth() const { return (width() - 6) / 3; }

signals:
    void OnDblClickDate(const QDate& date);

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    int m_year;
    QStringList m_days;
    QList<TWCalendar*> m_months;
};

class TWMonthYear : public QWidget, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(QDate DateSelected READ dateSelected WRITE setDateSelected)
    Q_PROPERTY(bool UseAlwaysFirstDayOfMonth READ useAlwaysFirstDayOfMonth WRITE setUseAlwaysFirstDayOfMonth)
public:
    explicit TWMonthYear(QWidget* parent = nullptr);

    // Invalid when no month (or the empty item) is chosen. A kept day the month lacks becomes
    // the month's last day.
    QDate dateSelected() const;
    void setDateSelected(const QDate& d);
    bool useAlwaysFirstDayOfMonth() const { return m_firstDay; }
    void setUseAlwaysFirstDayOfMonth(bool on) { m_firstDay = on; }
    TWComboBox* monthCombo() const { return m_monthCombo; }
    TWSpinEdit* yearSpin() const { return m_yearSpin; }

    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::MonthYear; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override { setDateSelected(v.toDate()); }
    bool isEmptyValue() const override { return !dateSelected().isValid(); }
    void clearValue() override { setDateSelected(QDate()); }
    QString iniValue() const override;
    void setIniValue(const QString& text) override;
    bool dataReadOnly() const override { return !isEnabled(); }
    void setDataReadOnly(bool ro) override { setEnabled(!ro); }

signals:
    void OnChange();
    void OnUserChange();

protected:
    void focusInEvent(QFocusEvent* ev) override;

private:
    void monthChosenByUser();
    void ensureYearInRange(int y);

    TWComboBox* m_monthCombo;
    TWSpinEdit* m_yearSpin;
    int m_day = 1;
    bool m_firstDay = true;
};
