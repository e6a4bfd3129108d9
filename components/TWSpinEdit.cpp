/*
 * Keeps an integer spin box within 16-bit positions and can show zero as an infinity sign.
 * Stepping, or releasing a digit key, marks the control as changed and emits OnUserChange; the
 * setters called by the program do neither.
 */
#include "TWSpinEdit.h"

#include "TWControlUtils.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
const QString kInfinity = QStringLiteral("\u221e");
}

TWSpinEdit::TWSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(-32768, 32767);
    setValue(0);
}

void TWSpinEdit::setPosition(int p)
{
    setValue(p);
    lineEdit()->setText(textFromValue(value()));
}

void TWSpinEdit::setMin(int v)
{
    setMinimum(qBound(-32768, v, 32767));
    lineEdit()->setText(textFromValue(value()));
}

void TWSpinEdit::setMax(int v)
{
    setMaximum(qBound(-32768, v, 32767));
    lineEdit()->setText(textFromValue(value()));
}

// The value stays the same here, so the text has to be rebuilt to switch between "0" and the sign.
void TWSpinEdit::setZeroIsInfinite(bool on)
{
    m_zeroIsInfinite = on;
    lineEdit()->setText(textFromValue(value()));
}

QString TWSpinEdit::textFromValue(int v) const
{
    if (m_zeroIsInfinite && v == 0)
        return kInfinity;
    return QString::number(v);
}

int TWSpinEdit::valueFromText(const QString& text) const
{
    if (text == kInfinity)
        return 0;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The base class accepts numbers, so the sign must be let through first.
QValidator::State TWSpinEdit::validate(QString& input, int& pos) const
{
    if (input == kInfinity)
        return QValidator::Acceptable;
    return QSpinBox::validate(input, pos);
}

void TWSpinEdit::stepBy(int steps)
{
    if (isReadOnly())
        return;
    // The signal follows even when the value was already at its limit.
    QSpinBox::stepBy(steps);
    markChangedByUser();
    emit OnUserChange();
}

void TWSpinEdit::keyPressEvent(QKeyEvent* ev)
{
    // Only digits, editing and movement keys reach the edit.
    const int vk = VirtualKeyOf(ev);
    if (vk > 57 && !(vk >= 96 && vk <= 105)) {
        ev->accept();
        return;
    }
    if (vk == 0 && !ev->text().isEmpty() && ev->text()[0].unicode() >= 32) {
        ev->accept();
        return;
    }
    QSpinBox::keyPressEvent(ev);
}

void TWSpinEdit::keyReleaseEvent(QKeyEvent* ev)
{
    QSpinBox::keyReleaseEvent(ev);
    if (IsDigitVk(VirtualKeyOf(ev))) {
        bool ok = false;
        const int v = lineEdit()->text().trimmed().toInt(&ok);
        // setValue bounds the typed number and may rewrite the text, hence the cursor is put back
        // at the end.
        setValue(ok ? v : 0);
        lineEdit()->end(false);
        markChangedByUser();
        emit OnUserChange();
    }
}

void TWSpinEdit::focusInEvent(QFocusEvent* ev)
{
    QSpinBox::focusInEvent(ev);
    // Delayed, because the mouse press that gives the focus places the cursor afterwards and would
    // undo the selection.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void TWSpinEdit::setFieldValue(const QVariant& v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    setPosition(ok ? n : v.toInt());
}

void TWSpinEdit::setIniValue(const QString& text)
{
    bool ok = false;
    int n = text.trimmed().toInt(&ok);
    // Unreadable text falls back to iniDefault(), then to 0.
    if (!ok)
        n = iniDefault().trimmed().toInt(&ok);
    setPosition(ok ? n : 0);
}
