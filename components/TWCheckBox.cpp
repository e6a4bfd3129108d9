/*
 * Draws check boxes and radio buttons with caption layouts Qt lacks, and maps their state to
 * column values. With a plain look the Qt base class paints; otherwise TButtonLook::paint draws
 * everything and hitButton accepts clicks over the whole widget. In the check box, field values
 * pass through setValue, which matches them against two texts; a third, grayed state stands for no
 * value. Each radio button stands for one code and reports it only while checked. To merge several
 * rows, setFieldValue loads the first and compareFieldValue takes the later ones, graying the box
 * or unchecking the radio button where flags disagree.
 */
#include "TWCheckBox.h"

#include "WErrors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

int indicatorSize(const QAbstractButton* b, bool radio)
{
    return b->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b);
}

int captionFlags(const TButtonLook& look)
{
    int f = Qt::TextShowMnemonic;
    f |= look.hor == TButtonLook::haLeft     ? Qt::AlignLeft
         : look.hor == TButtonLook::haCenter ? Qt::AlignHCenter
                                             : Qt::AlignRight;
    f |= look.ver == TButtonLook::vaTop      ? Qt::AlignTop
         : look.ver == TButtonLook::vaCenter ? Qt::AlignVCenter
                                             : Qt::AlignBottom;
    if (look.wordWrap)
        f |= Qt::TextWordWrap;
    return f;
}

}  // namespace

// The caption starts 4 pixels after the indicator, whose width comes from the style: a 13-pixel
// indicator puts the text at x = 17. A push-button look has no indicator, so only a small margin
// is taken off for the bevel. The focus rectangle uses the same area.
QRect TButtonLook::textRect(const QAbstractButton* b, bool radio) const
{
    if (likeButton)
        return b->rect().adjusted(4, 2, -4, -2);
    const int ind = indicatorSize(b, radio);
    return b->rect().adjusted(ind + 4, 0, 0, 0);
}

void TButtonLook::paint(QAbstractButton* b, bool radio) const
{
    QPainter p(b);
    QStyleOptionButton opt;
    opt.initFrom(b);
    if (b->isDown())
        opt.state |= QStyle::State_Sunken;
    // The cast gives null for a radio button, which has no partial state, so isChecked decides
    // there.
    const auto* cb = qobject_cast<const QCheckBox*>(b);
    const Qt::CheckState st = cb ? cb->checkState() : (b->isChecked() ? Qt::Checked : Qt::Unchecked);
    opt.state |= st == Qt::Checked            ? QStyle::State_On
                 : st == Qt::PartiallyChecked ? QStyle::State_NoChange
                                              : QStyle::State_Off;
    if (likeButton) {
        // With no indicator to show it, a checked button is drawn pressed in.
        if (st == Qt::Checked)
            opt.state |= QStyle::State_Sunken;
        b->style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, b);
    } else {
        const int ind = indicatorSize(b, radio);
        // Centred unless told otherwise. For a height of 30 and an indicator of 13, y is 8 when
        // centred, 1 at the top and 16 at the bottom.
        int y = (b->height() - ind) / 2;
        if (ver == vaTop)
            y = 1;
        else if (ver == vaBottom)
            y = b->height() - ind - 1;
        // The copy keeps the state flags and narrows only the rectangle.
        QStyleOptionButton io = opt;
        io.rect = QRect(0, y, ind, ind);
        b->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &io, &p, b);
    }
    p.setPen(b->palette().color(b->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(textRect(b, radio), captionFlags(*this), b->text());
    if (b->hasFocus()) {
        QStyleOptionFocusRect fr;
        fr.initFrom(b);
        fr.rect = textRect(b, radio);
        b->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, b);
    }
}

void TWCheckBox::paintEvent(QPaintEvent* ev)
{
    if (m_look.isPlain())
        QCheckBox::paintEvent(ev);
    else
        m_look.paint(this, false);
}

// A custom look no longer follows Qt's own layout, so its hit test would not match what is drawn;
// the whole widget is clickable instead.
bool TWCheckBox::hitButton(const QPoint& pos) const
{
    return m_look.isPlain() ? QCheckBox::hitButton(pos) : rect().contains(pos);
}

void TWRadioButton::paintEvent(QPaintEvent* ev)
{
    if (m_look.isPlain())
        QRadioButton::paintEvent(ev);
    else
        m_look.paint(this, true);
}

bool TWRadioButton::hitButton(const QPoint& pos) const
{
    return m_look.isPlain() ? QRadioButton::hitButton(pos) : rect().contains(pos);
}

TWCheckBox::TWCheckBox(QWidget* parent) : QCheckBox(parent) {}
TWCheckBox::TWCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

QString TWCheckBox::value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return m_checked;
    case Qt::Unchecked:
        return m_unchecked;
    default:
        return {};
    }
}

// With the default texts "True" checks the box, while "true" matches neither text and grays it. An
// empty text unchecks the box under m_nullIsFalse, otherwise it grays it, unless one of the two
// texts is itself empty.
void TWCheckBox::setValue(const QString& v)
{
    if (v == m_checked)
        setCheckState(Qt::Checked);
    else if (v == m_unchecked || (v.isEmpty() && m_nullIsFalse))
        setCheckState(Qt::Unchecked);
    else
        setCheckState(Qt::PartiallyChecked);
}

// Ignores case and outer blanks. Any number other than zero is true, so "2.5" and "-1" are true
// and "0" is false; an empty text is not a number and raises the error.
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
    // Grayed has to be tested first, because Qt reports a partially checked box as checked.
    if (isGrayed())
        return {};
    // What is written is the truth of the text, not the state: with ValueChecked "0" and
    // ValueUnchecked "1", a checked box writes 0. A text that textToBool cannot read raises WError
    // here.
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

// Loads the value through setFieldValue and compares the resulting state with the saved one. A box
// that is already grayed stays grayed whatever later rows hold.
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
    // The base handler does the toggling, so it runs before listeners are told and they read the
    // new state.
    QCheckBox::mouseReleaseEvent(ev);
    markChangedByUser();
    emit OnUserChange();
}

void TWCheckBox::keyReleaseEvent(QKeyEvent* ev)
{
    QCheckBox::keyReleaseEvent(ev);
    // Only keys that produce a printable character count: Space (32) passes, while Tab (9), Enter
    // (13) and the arrows, which have no text, do not.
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
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the change and then restored. When checking it stays on, so that the sibling buttons are
    // unchecked.
    const bool exclusive = autoExclusive();
    if (!on)
        setAutoExclusive(false);
    setChecked(on);
    setAutoExclusive(exclusive);
}

QVariant TWRadioButton::fieldValue() const { return isChecked() ? QVariant(m_checked) : QVariant(); }

namespace {
bool isIntegerVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}
bool isFlagText(const QString& valueChecked)
{
    const QString t = valueChecked.trimmed();
    return t == QLatin1String("0") || t == QLatin1String("1") || t == QLatin1String("-1");
}
// A bit column reaches the client as an integer, like any integer column. It is read as a flag
// (truth against truth, so "-1" matches 1) only when both the value and the button's text are
// flag values; a column of codes (1, 2, 3) is matched by value, one button per code.
bool readsAsFlag(const QVariant& v, const QString& valueChecked)
{
    if (!isIntegerVariant(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return true;
    const qlonglong n = v.toLongLong();
    return (n == 0 || n == 1 || n == -1) && isFlagText(valueChecked);
}
bool checkedTruth(const QString& valueChecked)
{
    bool ok = false;
    const int n = valueChecked.trimmed().toInt(&ok);
    return ok && n != 0;
}
bool sameCode(const QVariant& v, const QString& valueChecked)
{
    bool ok = false;
    const qlonglong n = valueChecked.trimmed().toLongLong(&ok);
    // A failed conversion yields 0, so without the ok test a text such as "A" would match the code
    // 0.
    return ok && n == v.toLongLong();
}
}  // namespace

// The value 1 checks a button whose text is "-1", since both are true, and 0 checks a button whose
// text is "0". The code 3 leaves a button with the text "2" unchecked.
void TWRadioButton::setFieldValue(const QVariant& v)
{
    if (readsAsFlag(v, m_checked))
        setCheckedState((v.toLongLong() != 0) == checkedTruth(m_checked));
    else if (isIntegerVariant(v))
        setCheckedState(sameCode(v, m_checked));
    else
        setCheckedState(v.isValid() && v.toString().trimmed() == m_checked);
}

// If the first row holds 1 and a later one 0, the "1" button is unchecked here and the "0" button
// was never checked, so neither claims the value.
void TWRadioButton::compareFieldValue(const QVariant& v)
{
    // Only a flag column can disagree between rows; a text or code column keeps the first row's state.
    if (readsAsFlag(v, m_checked) && ((v.toLongLong() != 0) == checkedTruth(m_checked)) != isChecked())
        setCheckedState(false);
}

bool TWRadioButton::missingRequired() const
{
    if (!fieldNotNull() || !associateLabel())
        return false;
    if (isChecked())
        return false;
    // Only direct children of the same parent are looked at; a radio button inside a nested
    // container does not satisfy this one.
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
