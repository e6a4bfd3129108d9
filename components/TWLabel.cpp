#include "TWLabel.h"

#include "TWDateNames.h"
#include "TWFileDialogs.h"
#include "TWRegistry.h"
#include "WDialogs.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

// ------------------------------------------------------------------ TWLabel

TWLabel::TWLabel(QWidget* parent) : TWLabel(QString(), parent) {}

TWLabel::TWLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);  // shows stored values
    setLabelFollows(true, false);
    m_colorEnabled = palette().color(QPalette::WindowText);
    m_colorDisabled = palette().color(QPalette::Disabled, QPalette::WindowText);
    m_fontOver = font();
    m_fontOver.setUnderline(true);
    m_colorBorder = ColorFromBgr(12632256);
}

void TWLabel::setTextColor(const QColor& c)
{
    QPalette p = palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, c);
    setPalette(p);
}

void TWLabel::leaveMouseOver()
{
    if (!m_hovering)
        return;
    m_hovering = false;
    setFont(m_normalFont);
    unsetCursor();
}

void TWLabel::setLabelEnabled(bool on)
{
    m_enabled = on;
    leaveMouseOver();
    setTextColor(on ? m_colorEnabled : m_colorDisabled);
    update();
}

void TWLabel::setColorEnabled(const QColor& c)
{
    m_colorEnabled = c;
    if (m_enabled)
        setTextColor(c);
}

void TWLabel::setColorDisabled(const QColor& c)
{
    m_colorDisabled = c;
    if (!m_enabled)
        setTextColor(c);
}

void TWLabel::setDrawBorder(bool on)
{
    m_border = on;
    update();
}

void TWLabel::setDrawLineBottom(bool on)
{
    m_lineBottom = on;
    update();
}

void TWLabel::setDrawLineRight(bool on)
{
    m_lineRight = on;
    update();
}

void TWLabel::setColorBorder(const QColor& c)
{
    m_colorBorder = c;
    update();
}

void TWLabel::enterEvent(QEnterEvent* ev)
{
    QLabel::enterEvent(ev);
    if (!m_mouseOver || !m_enabled || m_hovering)
        return;
    m_normalFont = font();
    m_hovering = true;
    QFont f = m_fontOver;
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(Qt::blue));
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
}

void TWLabel::leaveEvent(QEvent* ev)
{
    QLabel::leaveEvent(ev);
    if (m_hovering) {
        leaveMouseOver();
        setTextColor(m_enabled ? m_colorEnabled : m_colorDisabled);
    }
}

void TWLabel::mouseReleaseEvent(QMouseEvent* ev)
{
    QLabel::mouseReleaseEvent(ev);
    if (ev->button() == Qt::LeftButton && rect().contains(ev->position().toPoint()))
        emit OnClick();
}

void TWLabel::paintEvent(QPaintEvent* ev)
{
    if (!m_border && !m_lineBottom && !m_lineRight) {
        QLabel::paintEvent(ev);
        return;
    }
    QPainter p(this);
    const QColor c = m_enabled ? palette().color(QPalette::WindowText) : m_colorDisabled;
    if (autoFillBackground())
        p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(c);
    p.setFont(font());
    const QRect r = rect();
    if (m_border) {
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (m_lineBottom) {
        p.drawLine(0, r.height() - 1, r.width(), r.height() - 1);
    } else {
        const int x = fontMetrics().horizontalAdvance(text()) + 3;
        p.drawLine(x, r.height() / 2, r.width(), r.height() / 2);
    }
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0) | Qt::TextExpandTabs;
    p.drawText(contentsRect(), flags, text());
}

QVariant TWLabel::fieldValue() const { return text().isEmpty() ? QVariant() : QVariant(text()); }

void TWLabel::setFieldValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        setText(QString());
        return;
    }
    if (m_format == lfMoney) {
        setText(MoneyText(CurrencyToDouble(CurrencyFromVariant(v))));
        return;
    }
    setText(v.toString().trimmed());
}

// ------------------------------------------------------------------ money

QString MoneyText(double v)
{
    const QString n = FormatNumber(v < 0 ? -v : v, 2, true);
    return (v < 0 && n != QLatin1String("0,00") ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + n;
}

TWLabelMoney::TWLabelMoney(QWidget* parent) : QLabel(parent)
{
    m_colorPositive = ColorFromBgr(0);
    m_colorNegative = ColorFromBgr(128);
    m_colorZero = ColorFromBgr(8421504);
    recompute();
}

void TWLabelMoney::setValue(TCurrency v)
{
    m_value = v - v % 100;  // whole cents; the C++ remainder keeps the sign, so this cuts toward zero
    m_isNull = false;
    recompute();
}

void TWLabelMoney::setIsNull(bool on)
{
    m_isNull = on;
    m_value = 0;
    recompute();
}

void TWLabelMoney::setShowSignal(bool on)
{
    m_showSignal = on;
    recompute();
}

void TWLabelMoney::setFormated(bool on)
{
    m_formated = on;
    recompute();
}

void TWLabelMoney::setPrefix(const QString& t)
{
    m_prefix = t;
    recompute();
}

void TWLabelMoney::setColorPositive(const QColor& c)
{
    m_colorPositive = c;
    recompute();
}

void TWLabelMoney::setColorNegative(const QColor& c)
{
    m_colorNegative = c;
    recompute();
}

void TWLabelMoney::setColorZero(const QColor& c)
{
    m_colorZero = c;
    recompute();
}

void TWLabelMoney::recompute()
{
    QString caption;
    QColor color;
    if (m_isNull) {
        caption = QStringLiteral("-");
        color = m_colorPositive;
    } else {
        const double mag = CurrencyToDouble(m_value < 0 ? -m_value : m_value);
        const QString amount = m_formated ? MoneyText(mag) : FormatNumber(mag, 2, true);
        if (m_value > 0) {
            color = m_colorPositive;
            caption = amount;
        } else if (m_value < 0) {
            color = m_colorNegative;
            caption = m_showSignal ? amount : QStringLiteral("(") + amount + u')';
        } else {
            color = m_colorZero;
            caption = amount;
        }
        if (m_showSignal && m_value > 0)
            caption += QStringLiteral(" +");
        else if (m_showSignal && m_value < 0)
            caption += QStringLiteral(" -");
    }
    if (!m_prefix.isEmpty())
        caption = m_prefix + u' ' + caption;
    QPalette p = palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, color);
    setPalette(p);
    setText(caption.trimmed());
}

QVariant TWLabelMoney::fieldValue() const { return m_isNull ? QVariant() : QVariant(CurrencyToSqlText(m_value)); }

// ------------------------------------------------------------------ file selection

TWFileSelection::TWFileSelection(QWidget* parent) : TWLabel(parent)
{
    setProcessMouseOver(true);
    setColorEnabled(QColor(Qt::blue));
    setTextFormat(Qt::PlainText);
    setMinimumWidth(40);
    connect(this, &TWLabel::OnClick, this, &TWFileSelection::selectFile);
    showName();
}

void TWFileSelection::setFileName(const QString& n)
{
    m_fileName = n;
    showName();
}

void TWFileSelection::showName()
{
    const QString caption = m_fileName.isEmpty() ? QStringLiteral("Selecione o Arquivo") : m_fileName;
    setToolTip(PlainToolTip(m_fileName));
    const int w = width() > 20 ? width() : 100000;
    setText(fontMetrics().elidedText(caption, Qt::ElideMiddle, w));
}

void TWFileSelection::resizeEvent(QResizeEvent* ev)
{
    TWLabel::resizeEvent(ev);
    showName();
}

QString TWFileSelection::initialDir() const
{
    if (!m_registry || iniSection().isEmpty() || iniKey().isEmpty())
        return {};
    return m_registry->ReadValue(iniSection(), iniKey());
}

void TWFileSelection::setInitialDir(const QString& dir)
{
    if (m_registry && !iniSection().isEmpty() && !iniKey().isEmpty())
        m_registry->WriteValue(iniSection(), iniKey(), dir);
}

void TWFileSelection::selectFile()
{
    emit OnBeforeSelectFile();
    TWFileDialogRequest req;
    req.folder = m_type == dtDir;
    req.title = QStringLiteral("Selecione o Arquivo");
    req.initialDir = req.folder ? QString() : initialDir();
    req.fileName = m_fileName;
    req.filter = m_filter;
    req.defaultExt = m_defaultExt;
    const QString choice = TWRunFileDialog(this, req);
    if (choice.isEmpty())
        return;
    if (!req.folder)
        setInitialDir(QFileInfo(choice).absolutePath());
    setFileName(choice);
    emit OnAfterSelectFile();
}

// ------------------------------------------------------------------ date label

TWLabelDate::TWLabelDate(QWidget* parent) : QWidget(parent)
{
    setFixedSize(60, 28);
    m_day = new QLabel(this);
    QFont f = m_day->font();
    f.setPointSize(14);
    f.setBold(true);
    m_day->setFont(f);
    m_day->move(0, 0);
    m_month = new QLabel(this);
    m_month->move(30, 0);
    m_year = new QLabel(this);
    m_year->move(30, 12);
    setDate(QDate::currentDate());
}

void TWLabelDate::setDate(const QDate& d)
{
    m_date = d;
    m_day->setText(dayText());
    m_month->setText(monthText());
    m_year->setText(yearText());
    for (QLabel* l : {m_day, m_month, m_year})
        l->adjustSize();
}

QString TWLabelDate::dayText() const { return m_date.isValid() ? m_date.toString(QStringLiteral("dd")) : QString(); }
QString TWLabelDate::monthText() const { return m_date.isValid() ? MonthShortName(m_date.month()) : QString(); }
QString TWLabelDate::yearText() const { return m_date.isValid() ? m_date.toString(QStringLiteral("yyyy")) : QString(); }
