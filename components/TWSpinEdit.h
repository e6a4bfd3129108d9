/*
 * Joins QSpinBox to the TWDataControl contract. The field and settings members read and write the
 * spin box's own value through position() and setPosition(), so there is no second copy to keep in
 * step.
 */
#pragma once
// Integer spin edit, 16-bit positions; zero can stand for "no limit" (shown as the infinity sign).

#include "TWDataControl.h"

#include <QLineEdit>
#include <QSpinBox>

class TWSpinEdit : public QSpinBox, public TWDataControl {
    Q_OBJECT
    Q_INTERFACES(TWDataControl)
    Q_PROPERTY(int Position READ position WRITE setPosition)
    Q_PROPERTY(int Min READ min WRITE setMin)
    Q_PROPERTY(int Max READ max WRITE setMax)
    Q_PROPERTY(bool ZeroIsInfinite READ zeroIsInfinite WRITE setZeroIsInfinite)

public:
    explicit TWSpinEdit(QWidget* parent = nullptr);

    int position() const { return value(); }
    void setPosition(int p);
    int min() const { return minimum(); }
    void setMin(int v);
    int max() const { return maximum(); }
    void setMax(int v);
    bool zeroIsInfinite() const { return m_zeroIsInfinite; }
    void setZeroIsInfinite(bool on);
    // Can differ from position(): it may be the infinity sign or a number still being typed.
    QString shownText() const { return lineEdit()->text(); }
    // Opens up lineEdit(), which is protected in the base class.
    QLineEdit* editor() const { return lineEdit(); }

    void stepBy(int steps) override;

    // contract
    QObject* controlObject() override { return this; }
    TWControlClass controlClass() const override { return TWControlClass::SpinEdit; }
    QVariant fieldValue() const override { return position(); }
    void setFieldValue(const QVariant& v) override;
    // Zero counts as empty even when it is shown as infinity.
    bool isEmptyValue() const override { return position() == 0; }
    void clearValue() override { setPosition(0); }
    QString iniValue() const override { return QString::number(position()); }
    void setIniValue(const QString& text) override;
    bool dataReadOnly() const override { return isReadOnly(); }
    void setDataReadOnly(bool ro) override { setReadOnly(ro); }

signals:
    // Raised by stepping and by digit keys. setPosition() does not raise it, though valueChanged
    // of QSpinBox still reports a new value.
    void OnUserChange();

protected:
    // Must stay the inverse of valueFromText, sign included.
    QString textFromValue(int v) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void keyPressEvent(QKeyEvent* ev) override;
    void keyReleaseEvent(QKeyEvent* ev) override;
    void focusInEvent(QFocusEvent* ev) override;

private:
    bool m_zeroIsInfinite = false;
};
