#include "TWCheckBox.h"

#include "WErrors.h"

#include <QKeyEvent>
#include <QMouseEvent>

TWCheckBox::TWCheckBox(QWidget* parent) : QCheckBox(parent) {}
TWCheckBox::TWCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

QString TWCheckBox::value() const
{
    switch (checkState()) {
    case Qt::Checked: return m_checked;
    case Qt::Unchecked: return m_unchecked;
    default: return {};
    }
}

void TWCheckBox::setValue(const QString& v)
{
    if (v == m_checked)
        setCheckState(Qt::Checked);
    else if (v == m_unchecked || (v.isEmpty() && m_nullIsFalse))
        setCheckState(Qt::Unchecked);
    else
        setCheckState(Qt::PartiallyChecked);
}

bool TWCheckBox::textToBool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("t"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("f"))
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return d != 0;
    throw WError(QStringLiteral("\"%1\" não é um valor lógico válido.").arg(text));
}

QVariant TWCheckBox::fieldValue() const
{
    if (isGrayed())
        return {};
    return textToBool(isChecked() ? m_checked : m_unchecked) ? 1 : 0;
}

void TWCheckBox::setFieldValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // A flag column.
        setValue(v.toLongLong() != 0 ? m_checked : m_unchecked);
        return;
    default:
        setValue(v.isValid() ? v.toString().trimmed() : QString());
    }
}

void TWCheckBox::compareFieldValue(const QVariant& v)
{
    const Qt::CheckState mine = checkState();
    setFieldValue(v);
    if (checkState() != mine)
        setCheckState(Qt::PartiallyChecked);
}

// The user toggles between checked and unchecked; grayed is set only by code.
void TWCheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

void TWCheckBox::mouseReleaseEvent(QMouseEvent* ev)
{
    QCheckBox::mouseReleaseEvent(ev);
    markChangedByUser();
    emit OnUserChange();
}

void TWCheckBox::keyReleaseEvent(QKeyEvent* ev)
{
    QCheckBox::keyReleaseEvent(ev);
    if (!ev->text().isEmpty() && ev->text()[0].unicode() >= 32) {
        markChangedByUser();
        emit OnUserChange();
    }
}

TWRadioButton::TWRadioButton(QWidget* parent) : QRadioButton(parent) { setLabelFollows(false, false); }
TWRadioButton::TWRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    setLabelFollows(false, false);
}

void TWRadioButton::setCheckedState(bool on)
{
    if (on == isChecked())
        return;
    const bool exclusive = autoExclusive();
    if (!on)
        setAutoExclusive(false);
    setChecked(on);
    setAutoExclusive(exclusive);
}

QVariant TWRadioButton::fieldValue() const { return isChecked() ? QVariant(m_checked) : QVariant(); }

namespace {
bool isFlagVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: return true;
    default: return false;
    }
}
bool checkedTruth(const QString& valueChecked)
{
    bool ok = false;
    const int n = valueChecked.trimmed().toInt(&ok);
    return ok && n != 0;
}
}  // namespace

void TWRadioButton::setFieldValue(const QVariant& v)
{
    if (isFlagVariant(v))
        setCheckedState((v.toLongLong() != 0) == checkedTruth(m_checked));
    else
        setCheckedState(v.isValid() && v.toString().trimmed() == m_checked);
}

void TWRadioButton::compareFieldValue(const QVariant& v)
{
    // A text column keeps the first row's state.
    if (isFlagVariant(v) && ((v.toLongLong() != 0) == checkedTruth(m_checked)) != isChecked())
        setCheckedState(false);
}

bool TWRadioButton::missingRequired() const
{
    if (!fieldNotNull() || !associateLabel())
        return false;
    if (isChecked())
        return false;
    if (QObject* p = parent())
        for (QObject* o : p->children())
            if (auto* rb = qobject_cast<TWRadioButton*>(o); rb && rb->isChecked())
                return false;
    return true;
}

void TWRadioButton::mouseReleaseEvent(QMouseEvent* ev)
{
    QRadioButton::mouseReleaseEvent(ev);
    markChangedByUser();
    emit OnUserChange();
}

void TWRadioButton::keyReleaseEvent(QKeyEvent* ev)
{
    QRadioButton::keyReleaseEvent(ev);
    if (!ev->text().isEmpty() && ev->text()[0].unicode() >= 32) {
        markChangedByUser();
        emit OnUserChange();
    }
}
