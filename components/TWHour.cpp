/*
 * Edits an hour as two digit-only parts and hands it out as text, as a timestamp or as a field
 * value shaped by m_format. User input climbs from a part through stepped or keyReleased to
 * userChange, which runs applyLimits, marks the control as changed and emits both change signals.
 * Values set by the program go through setHour, which emits nothing. The two parts limit each
 * other under m_max, so applyLimits has to run again after either of them changes. The day lives
 * apart in m_date and counts only when a full date and time is asked for.
 */
#include "TWHour.h"

#include "WErrors.h"
#include "WHours.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

THourPart::THourPart(int maxLength, int maximum, QWidget* parent, int digits)
    : QWidget(parent), m_max(maximum), m_digits(digits)
{
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(maxLength);
    // The pattern also matches no digits, so a part can be cleared. It checks no range: 75 typed
    // as minutes stays until the key release, when applyLimits brings it down to 59.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_edit));
    m_edit->setAlignment(Qt::AlignRight);
    // Lets eventFilter see the keys before the line edit handles them.
    m_edit->installEventFilter(this);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_up, m_down}) {
        // A click on an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(13, 10);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_edit);
    lay->addLayout(arrows);
    setFocusProxy(m_edit);
}

// An empty part counts as 0, so a first step up from empty shows 1.
int THourPart::position() const { return m_edit->text().toInt(); }

void THourPart::step(int delta)
{
    if (m_edit->isReadOnly() || !isEnabled())
        return;
    // A step stops at the ends and carries nothing over: minutes at 59 stay at 59 and the hour
    // does not move.
    setPosition(qBound(0, position() + delta, m_max));
    emit stepped();
}

bool THourPart::eventFilter(QObject* watched, QEvent* ev)
{
    if (watched == m_edit) {
        if (ev->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) {
                step(ke->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        } else if (ev->type() == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // The arrow keys already reported their change through stepped on the press, so their
            // release is left out.
            if (ke->key() != Qt::Key_Up && ke->key() != Qt::Key_Down)
                emit keyReleased();
        }
    }
    return QWidget::eventFilter(watched, ev);
}

TWHour::TWHour(QWidget* parent) : QWidget(parent)
{
    setLabelFollows(true, true);
    m_hour = new THourPart(3, 999, this);
    m_minute = new THourPart(2, 59, this, 2);
    m_separator = new QLabel(QStringLiteral(":"), this);
    QFont f = m_separator->font();
    f.setBold(true);
    f.setPointSize(16);
    m_separator->setFont(f);
    m_separator->setAlignment(Qt::AlignCenter);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    lay->addWidget(m_hour);
    lay->addWidget(m_separator);
    lay->addWidget(m_minute);
    setFocusProxy(m_hour);
    for (THourPart* p : {m_hour, m_minute}) {
        connect(p, &THourPart::stepped, this, [this] { userChange(false); });
        connect(p, &THourPart::keyReleased, this, [this] { userChange(true); });
    }
}

QString TWHour::hour() const
{
    // Only two empty parts make an empty hour; with one part filled the other counts as 0, so a
    // lone 7 in the hour part gives "7:00".
    if (m_hour->isEmpty() && m_minute->isEmpty())
        return {};
    const QString h =
        QStringLiteral("%1:%2").arg(m_hour->position()).arg(m_minute->position(), 2, 10, QLatin1Char('0'));
    return h.left(StringHoraCapacity);
}

void TWHour::setHour(const QString& h)
{
    const QString t = h.trimmed();
    if (t.isEmpty()) {
        m_hour->setText(QString());
        m_minute->setText(QString());
        return;
    }
    // A text that cannot be read leaves the parts as far as they were set.
    const int sep = t.indexOf(u':');
    bool ok = false;
    const int hh = (sep < 0 ? t : t.left(sep)).toInt(&ok);
    if (!ok)
        return;
    m_hour->setPosition(std::max(0, hh));
    if (sep < 0)
        return;
    // Only the text up to a second ":" is read, so "7:05:30" sets 7 and 05 and drops the seconds.
    const int mm = t.mid(sep + 1).section(u':', 0, 0).toInt(&ok);
    if (!ok)
        return;
    m_minute->setPosition(std::max(0, mm));
    applyLimits();
}

void TWHour::setMax(const QString& m)
{
    // A Max that is no hour is ignored.
    const int sep = m.indexOf(u':');
    bool okH = false, okM = false;
    m.left(sep).toInt(&okH);
    m.mid(sep + 1).toInt(&okM);
    if (sep < 0 || !okH || !okM)
        return;
    const QString old = m_max;
    // Stored before the comparison because setHour and applyLimits read m_max; a WError from the
    // comparison puts the former one back.
    m_max = m;
    try {
        const QString h = hour();
        if (!h.isEmpty() && HourStringGreater(h, m))
            setHour(m);
        applyLimits();
    } catch (const WError&) {
        m_max = old;
    }
}

void TWHour::applyLimits()
{
    const int sep = m_max.indexOf(u':');
    bool okH = false, okM = false;
    const int maxH = m_max.left(sep).toInt(&okH);
    const int maxM = m_max.mid(sep + 1).toInt(&okM);
    if (sep < 0 || !okH || !okM)
        return;
    // With Max "10:30" and 45 in the minutes, 10 would go past it, so the hour stops at 9. With 10
    // in the hour part, the minutes stop at 30 instead of 59.
    const int hourMax = m_minute->position() > maxM ? maxH - 1 : maxH;
    m_hour->setMaximum(std::max(0, hourMax));
    m_minute->setMaximum(m_hour->position() == maxH ? maxM : 59);
    // The hour part is disabled when 0 is the only hour that fits, as with Max "0:30".
    m_hour->setEnabled(isEnabled() && hourMax > 0);
    if (!m_hour->isEmpty() && m_hour->position() > m_hour->maximum())
        m_hour->setPosition(m_hour->maximum());
    if (!m_minute->isEmpty() && m_minute->position() > m_minute->maximum())
        m_minute->setPosition(m_minute->maximum());
}

void TWHour::userChange(bool byKey)
{
    if (byKey) {
        // After typing, the empty partner is filled so that the display is a whole hour. Both
        // parts empty stay empty, which keeps "no value" possible. Steps by arrow skip this.
        if (m_hour->isEmpty() && !m_minute->isEmpty())
            m_hour->setText(QStringLiteral("0"));
        else if (m_minute->isEmpty() && !m_hour->isEmpty())
            m_minute->setText(QStringLiteral("00"));
    }
    applyLimits();
    markChangedByUser();
    emit OnChange();
    emit OnUserChange();
}

QDateTime TWHour::dateHour() const
{
    if (m_hour->isEmpty() && m_minute->isEmpty())
        return {};
    const int h = m_hour->position();
    const int m = m_minute->position();
    // An hour count such as 125:30 is no time of day and gives an invalid result.
    if (h >= 24 || m >= 60)
        return {};
    return QDateTime(m_date, QTime(h, m));
}

void TWHour::setDateHour(const QDateTime& t)
{
    // An invalid time empties the parts but keeps m_date.
    if (!t.isValid()) {
        setHour(QString());
        return;
    }
    m_date = t.date();
    setHour(t.time().toString(QStringLiteral("hh:mm")));
}

QVariant TWHour::fieldValue() const
{
    // Empty parts give a null value in each format. hfHour and hfDateHour also give null from
    // 24:00 up, while hfHourLong keeps such hours as text.
    switch (m_format) {
    case hfHour: {
        // Times of day travel as base-day timestamps.
        const QDateTime dh = dateHour();
        return dh.isValid() ? QVariant(QDateTime(QDate(1900, 1, 1), dh.time())) : QVariant();
    }
    case hfHourLong: {
        const QString h = hour();
        return h.isEmpty() ? QVariant() : QVariant(h);
    }
    case hfDateHour: {
        const QDateTime dh = dateHour();
        return dh.isValid() ? QVariant(dh) : QVariant();
    }
    }
    return {};
}

void TWHour::setFieldValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        if (m_format == hfDateHour)
            setDateHour({});
        else
            setHour(QString());
        return;
    }
    if (m_format == hfDateHour) {
        setDateHour(v.toDateTime());
        return;
    }
    // Here only the time of day is taken and m_date stays as it was; text goes to setHour, which
    // also takes hours above 23.
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        setHour(v.toDateTime().time().toString(QStringLiteral("h:mm")));
        break;
    case QMetaType::QTime:
        setHour(v.toTime().toString(QStringLiteral("h:mm")));
        break;
    default:
        setHour(v.toString().trimmed());
    }
}

void TWHour::setDataReadOnly(bool ro)
{
    m_hour->edit()->setReadOnly(ro);
    m_minute->edit()->setReadOnly(ro);
}

void TWHour::changeEvent(QEvent* ev)
{
    // applyLimits disables the hour part itself while the whole control is disabled, so it must
    // run again on enabling or that part would stay disabled.
    if (ev->type() == QEvent::EnabledChange)
        applyLimits();
    QWidget::changeEvent(ev);
}

void TWHour::focusInEvent(QFocusEvent* ev)
{
    QWidget::focusInEvent(ev);
    // The minutes take the focus when applyLimits has disabled the hour part.
    if (m_hour->isEnabled())
        m_hour->edit()->setFocus();
    else
        m_minute->edit()->setFocus();
}
