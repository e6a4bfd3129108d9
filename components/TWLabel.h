#pragma once
// Labels: the bindable caption with its own enabled colours and link look, the money caption,
// the file selection link and the date label.

#include "TWControlUtils.h"
#include "TWDataControl.h"

#include <QDate>
#include <QFont>
#include <QLabel>
#include <QPointer>

class TWRegistry;

class TWLabel : public QLabel, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(TLabelFormat LabelFormat READ labelFormat WRITE setLabelFormat)
    Q_PROPERTY(bool LabelEnabled READ labelEnabled WRITE setLabelEnabled)
    Q_PROPERTY(QColor ColorEnabled READ colorEnabled WRITE setColorEnabled)
    Q_PROPERTY(QColor ColorDisabled READ colorDisabled WRITE setColorDisabled)
    Q_PROPERTY(bool ProcessMouseOver READ processMouseOver WRITE setProcessMouseOver)
    Q_PROPERTY(bool DrawBorder READ drawBorder WRITE setDrawBorder)
    Q_PROPERTY(bool DrawLineBottom READ drawLineBottom WRITE setDrawLineBottom)
    Q_PROPERTY(bool DrawLineRight READ drawLineRight WRITE setDrawLineRight)

public:
    enum TLabelFormat { lfNone, lfMoney };
    Q_ENUM(TLabelFormat)

    explicit TWLabel(QWidget* parent = nullptr);
    explicit TWLabel(const QString& text, QWidget* parent = nullptr);

    TLabelFormat labelFormat() const { return m_format; }
    void setLabelFormat(TLabelFormat f) { m_format = f; }
    // The label's own enabled state: the widget stays enabled, so clicks still arrive.
    bool labelEnabled() const { return m_enabled; }
    void setLabelEnabled(bool on);
    QColor colorEnabled() const { return m_colorEnabled; }
    void setColorEnabled(const QColor& c);
    QColor colorDisabled() const { return m_colorDisabled; }
    void setColorDisabled(const QColor& c);
    bool processMouseOver() const { return m_mouseOver; }
    void setProcessMouseOver(bool on) { m_mouseOver = on; }
    QFont fontOver() const { return m_fontOver; }
    void setFontOver(const QFont& f) { m_fontOver = f; }
    bool isMouseOver() const { return m_hovering; }
    bool drawBorder() const { return m_border; }
    void setDrawBorder(bool on);
    bool drawLineBottom() const { return m_lineBottom; }
    void setDrawLineBottom(bool on);
    bool drawLineRight() const { return m_lineRight; }
    void setDrawLineRight(bool on);
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor& c);
    QColor textColor() const { return palette().color(QPalette::WindowText); }

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::Label; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override;
    bool isEmptyValue() const override { return text().isEmpty(); }
    bool missingRequired() const override { return fieldNotNull() && associateLabel() && text().isEmpty(); }
    void clearValue() override { setText(QString()); }
    QString iniValue() const override { return text(); }
    void setIniValue(const QString& t) override { setText(t); }
    bool iniPersistable() const override { return false; }
    bool dataReadOnly() const override { return true; }
    void setDataReadOnly(bool) override {}

signals:
    void OnClick();

protected:
    void enterEvent(QEnterEvent* ev) override;
    void leaveEvent(QEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

    void setTextColor(const QColor& c);
    void leaveMouseOver();

private:
    TLabelFormat m_format = lfNone;
    bool m_enabled = true;
    QColor m_colorEnabled;
    QColor m_colorDisabled;
    bool m_mouseOver = false;
    bool m_hovering = false;
    QFont m_fontOver;
    QFont m_normalFont;
    bool m_border = false;
    bool m_lineBottom = false;
    bool m_lineRight = false;
    QColor m_colorBorder;
};

// Money text of the captions: "R$ 1.234,56".
QString MoneyText(double v);

class TWLabelMoney : public QLabel, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(qint64 Value READ value WRITE setValue)
    Q_PROPERTY(bool IsNull READ isNull WRITE setIsNull)
    Q_PROPERTY(bool ShowSignal READ showSignal WRITE setShowSignal)
    Q_PROPERTY(bool Formated READ formated WRITE setFormated)
    Q_PROPERTY(QString Text READ prefix WRITE setPrefix)

public:
    explicit TWLabelMoney(QWidget* parent = nullptr);

    TCurrency value() const { return m_value; }
    // Cut to whole cents (toward zero).
    void setValue(TCurrency v);
    bool isNull() const { return m_isNull; }
    void setIsNull(bool on);
    bool showSignal() const { return m_showSignal; }
    void setShowSignal(bool on);
    bool formated() const { return m_formated; }
    void setFormated(bool on);
    QString prefix() const { return m_prefix; }
    void setPrefix(const QString& t);
    QColor colorPositive() const { return m_colorPositive; }
    void setColorPositive(const QColor& c);
    QColor colorNegative() const { return m_colorNegative; }
    void setColorNegative(const QColor& c);
    QColor colorZero() const { return m_colorZero; }
    void setColorZero(const QColor& c);
    QColor textColor() const { return palette().color(QPalette::WindowText); }

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::LabelMoney; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override { setValue(CurrencyFromVariant(v)); }
    bool isEmptyValue() const override { return m_isNull; }
    void clearValue() override { setValue(0); }
    QString iniValue() const override { return CurrencyToSqlText(m_value); }
    void setIniValue(const QString& t) override { setValue(CurrencyFromVariant(t)); }
    bool iniPersistable() const override { return false; }
    bool dataReadOnly() const override { return true; }
    void setDataReadOnly(bool) override {}

private:
    void recompute();

    TCurrency m_value = 0;
    bool m_isNull = false;
    bool m_showSignal = false;
    bool m_formated = true;
    QString m_prefix;
    QColor m_colorPositive;
    QColor m_colorNegative;
    QColor m_colorZero;
};

class TWFileSelection : public TWLabel {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ fileName WRITE setFileName)

public:
    enum TDialogType { dtFile, dtDir };
    Q_ENUM(TDialogType)

    explicit TWFileSelection(QWidget* parent = nullptr);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& n);
    TDialogType dialogType() const { return m_type; }
    void setDialogType(TDialogType t) { m_type = t; }
    QString filter() const { return m_filter; }
    void setFilter(const QString& f) { m_filter = f; }
    QString defaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString& e) { m_defaultExt = e; }
    // The settings store that keeps the last folder (with IniSection and IniKey).
    TWRegistry* registry() const { return m_registry; }
    void setRegistry(TWRegistry* r) { m_registry = r; }
    // The kept folder: only with store, section and key all set; empty otherwise.
    QString initialDir() const;
    void setInitialDir(const QString& dir);
    // What a click does: the dialog, then the new name.
    void selectFile();

    TWControlClass controlClass() const override { return TWControlClass::FileSelection; }

signals:
    void OnBeforeSelectFile();
    void OnAfterSelectFile();

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    void showName();

    QString m_fileName;
    TDialogType m_type = dtFile;
    QString m_filter;
    QString m_defaultExt;
    TWRegistry* m_registry = nullptr;
};

// A date as a large day number with the month and year beside it.
class TWLabelDate : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate Date READ date WRITE setDate)
public:
    explicit TWLabelDate(QWidget* parent = nullptr);
    QDate date() const { return m_date; }
    void setDate(const QDate& d);
    QString dayText() const;
    QString monthText() const;
    QString yearText() const;

private:
    QDate m_date;
    QLabel* m_day;
    QLabel* m_month;
    QLabel* m_year;
};
