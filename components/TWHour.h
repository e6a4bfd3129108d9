#pragma once
// The hour editor: an hour part (up to 999) and a minute part (up to 59), each with an up-down,
// and a ":" between them; Max limits what can be entered.

#include "TWDataControl.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QWidget>

class QLabel;
class QToolButton;

// One part of the hour editor: digits only, an up-down beside it; the text may be empty.
class THourPart : public QWidget {
    Q_OBJECT
public:
    // digits > 0: a value set by the program is shown zero-padded to that many digits ("05").
    THourPart(int maxLength, int maximum, QWidget* parent, int digits = 0);
    QLineEdit* edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString& t) { m_edit->setText(t); }
    bool isEmpty() const { return m_edit->text().isEmpty(); }
    int position() const;
    void setPosition(int p) { m_edit->setText(QStringLiteral("%1").arg(p, m_digits, 10, QLatin1Char('0'))); }
    int maximum() const { return m_max; }
    void setMaximum(int m) { m_max = m; }
    void step(int delta);

signals:
    void stepped();
    void keyReleased();

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_max;
    int m_digits;
};

class TWHour : public QWidget, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(QString Hour READ hour WRITE setHour)
    Q_PROPERTY(QString Max READ max WRITE setMax)
    Q_PROPERTY(THourFormat HourFormat READ hourFormat WRITE setHourFormat)

public:
    enum THourFormat { hfHour, hfHourLong, hfDateHour };
    Q_ENUM(THourFormat)

    explicit TWHour(QWidget* parent = nullptr);

    // "7:05", "125:30"; empty when both parts are empty.
    QString hour() const;
    void setHour(const QString& h);
    QString max() const { return m_max; }
    void setMax(const QString& m);
    QDate date() const { return m_date; }
    void setDate(const QDate& d) { m_date = d; }
    // The date plus the hour as a time of day; invalid when the hour is no time of day (24:00 or more).
    QDateTime dateHour() const;
    void setDateHour(const QDateTime& t);
    THourFormat hourFormat() const { return m_format; }
    void setHourFormat(THourFormat f) { m_format = f; }

    THourPart* hourPart() const { return m_hour; }
    THourPart* minutePart() const { return m_minute; }
    QLineEdit* hourEdit() const { return m_hour->edit(); }
    QLineEdit* minuteEdit() const { return m_minute->edit(); }
    int hourMaximum() const { return m_hour->maximum(); }
    int minuteMaximum() const { return m_minute->maximum(); }

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::Hour; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override;
    bool isEmptyValue() const override { return m_hour->isEmpty() && m_minute->isEmpty(); }
    void clearValue() override { setHour(QStringLiteral("0:00")); }
    QString iniValue() const override { return hour(); }
    void setIniValue(const QString& text) override { setHour(text); }
    // Hour editors are not kept between runs.
    bool iniPersistable() const override { return false; }
    bool resetWithGroup() const override { return false; }
    bool dataReadOnly() const override { return m_hour->edit()->isReadOnly(); }
    void setDataReadOnly(bool ro) override;

signals:
    void OnChange();
    void OnUserChange();

protected:
    void changeEvent(QEvent* ev) override;
    void focusInEvent(QFocusEvent* ev) override;

private:
    void applyLimits();
    void userChange(bool byKey);

    THourPart* m_hour;
    THourPart* m_minute;
    QLabel* m_separator;
    QString m_max = QStringLiteral("999:59");
    QDate m_date = QDate(1900, 1, 1);
    THourFormat m_format = hfHour;
};
