#pragma once
// Date edit with a calendar drop-down and "/" completion while typing.

#include "TWComboEdit.h"

#include <QDate>

#include "TWCalendar.h"

class TWComboDate : public TWComboEdit {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ date WRITE setDate)
    Q_PROPERTY(int DateMonth READ dateMonth WRITE setDateMonth)
    Q_PROPERTY(int DateYear READ dateYear WRITE setDateYear)
    Q_PROPERTY(bool AutoComplete READ autoComplete WRITE setAutoComplete)

public:
    explicit TWComboDate(QWidget* parent = nullptr);

    // The earliest date the control holds (the schema's base day).
    static QDate minimumDate() { return QDate(1900, 1, 1); }
    // A text read as a date ("dd/mm/yyyy"; day and month may have one digit); invalid when it is none
    // or before the earliest date.
    static QDate readDate(const QString& text);

    // Invalid ("no date") when the text is empty or no date.
    QDate date() const { return readDate(text()); }
    void setDate(const QDate& d);
    // The date as "dd/mm/yyyy", empty without one.
    QString GetDateText() const;
    // Whether the text is empty or a date the control holds.
    bool textIsValid() const { return text().trimmed().isEmpty() || date().isValid(); }

    int dateMonth() const { return m_dateMonth; }
    void setDateMonth(int m) { m_dateMonth = m; }
    int dateYear() const { return m_dateYear; }
    void setDateYear(int y) { m_dateYear = y; }
    bool autoComplete() const { return m_autoComplete; }
    void setAutoComplete(bool on) { m_autoComplete = on; }

    TWCalendar* calendar() const { return m_calendar; }
    // The date the drop-down's calendar starts at.
    QDate startDate() const;
    // What a click on a day of the drop-down does.
    void pickDate(const QDate& d);

    void openCombo() override;
    void closeCombo() override;

    // contract
    TWControlClass controlClass() const override { return TWControlClass::ComboDate; }
    // Raises WError for a text that is no date the control can hold, so a mistyped date is never
    // written as NULL.
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override;
    bool isEmptyValue() const override { return !date().isValid(); }
    bool missingRequired() const override { return fieldNotNull() && associateLabel() && !date().isValid(); }
    void clearValue() override { setDate(QDate()); }
    QString iniValue() const override { return GetDateText(); }
    void setIniValue(const QString& t) override { setDate(readDate(t)); }

signals:
    void OnUserChange();

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;

private:
    int m_dateMonth = 0;
    int m_dateYear = 0;
    bool m_autoComplete = true;
    QPointer<TWCalendar> m_calendar;
};
