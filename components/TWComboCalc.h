#pragma once
// Currency edit with a calculator pad.

#include "TWComboEdit.h"
#include "TWControlUtils.h"

class TWComboCalc : public TWComboEdit {
    Q_OBJECT
    Q_PROPERTY(qint64 Value READ value WRITE setValue)
    Q_PROPERTY(TComboCalcFormat DisplayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(bool NullIfZero READ nullIfZero WRITE setNullIfZero)
    Q_PROPERTY(bool HideSignal READ hideSignal WRITE setHideSignal)
    Q_PROPERTY(TSignal DefaultSignal READ defaultSignal WRITE setDefaultSignal)

public:
    enum TComboCalcFormat { dfMoney, dfMoneyEx, dfDecimalTwo, dfDecimalThree, dfDecimalFour, dfGeneral };
    Q_ENUM(TComboCalcFormat)
    enum TSignal { dsPositive, dsNegative };
    Q_ENUM(TSignal)
    // Tags of the pad's buttons: digits 0-9, operators, "," "±" "C" "«" "=".
    enum PadKey {
        padDiv = 100,
        padMul = 101,
        padSub = 102,
        padAdd = 103,
        padComma = 200,
        padSign = 300,
        padClear = 400,
        padBack = 401,
        padEquals = 500
    };

    explicit TWComboCalc(QWidget* parent = nullptr);

    TCurrency value() const { return m_value; }
    void setValue(TCurrency v);
    double valueAsDouble() const { return CurrencyToDouble(m_value); }
    TComboCalcFormat displayFormat() const { return m_format; }
    void setDisplayFormat(TComboCalcFormat f);
    bool nullIfZero() const { return m_nullIfZero; }
    void setNullIfZero(bool on);
    bool hideSignal() const { return m_hideSignal; }
    void setHideSignal(bool on) { m_hideSignal = on; }
    TSignal defaultSignal() const { return m_signal; }
    void setDefaultSignal(TSignal s) { m_signal = s; }

    // The text the display rule gives for a value.
    QString displayText(TCurrency v) const;
    // The typing rule: digits, decimal comma and sign of a text ("-" or "(" anywhere: negative).
    TCurrency readText(const QString& text) const;
    // A button of the pad (also what a click on it does). Raises WError for an operator on a text
    // that is no number (under the grid's rule that text counts as 0).
    void padPress(int tag);

    void openCombo() override;
    void closeCombo() override;

    // contract
    TWControlClass controlClass() const override { return TWControlClass::ComboCalc; }
    QVariant fieldValue() const override;
    void setFieldValue(const QVariant& v) override { setValue(CurrencyFromVariant(v)); }
    bool isEmptyValue() const override { return m_value == 0; }
    bool missingRequired() const override { return fieldNotNull() && associateLabel() && m_value == 0; }
    void clearValue() override { setValue(0); }
    QString iniValue() const override { return CurrencyToSqlText(m_value); }
    void setIniValue(const QString& text) override { setValue(CurrencyFromVariant(text)); }

signals:
    void OnUserChange();

protected:
    // The grid's rule for the pad: a text that is no number counts as 0 (no operator fails),
    // thousands dots are ignored, "=" shows the money mask and the value is set before the text.
    bool m_gridPad = false;

    void keyReleaseEvent(QKeyEvent* ev) override;
    void focusInEvent(QFocusEvent* ev) override;
    void focusOutEvent(QFocusEvent* ev) override;

private:
    void refreshText();
    void readBack();
    // The pad's reading of a text; false when it is no number (never under the grid's rule).
    bool padValue(const QString& text, double* out) const;

    TCurrency m_value = 0;
    TComboCalcFormat m_format = dfMoney;
    bool m_nullIfZero = false;
    bool m_hideSignal = false;
    TSignal m_signal = dsPositive;
    double m_acc = 0;
    int m_pendingOp = 0;
};
