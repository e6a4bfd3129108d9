#include "TWPanel.h"

#include <QEvent>
#include <QPainter>

TWPanel::TWPanel(QWidget* parent) : QWidget(parent) {}

void TWPanel::setColor(const QColor& c)
{
    m_color = c;
    update();
}

void TWPanel::setBevelColor(const QColor& c)
{
    m_bevelColor = c;
    update();
}

void TWPanel::setBevelInner(TBevelCut b)
{
    m_inner = b;
    update();
}

void TWPanel::setBevelOuter(TBevelCut b)
{
    m_outer = b;
    update();
}

void TWPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_color);
    if (hasFrame()) {
        p.setPen(m_bevelColor);
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void TWPanel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        const bool on = isEnabled();
        for (QObject* o : children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
                w->setEnabled(on);
    }
    QWidget::changeEvent(e);
}

TWBevel::TWBevel(QWidget* parent) : QWidget(parent) {}

void TWBevel::setCaption(const QString& c)
{
    m_caption = c;
    update();
}

void TWBevel::setLine(int n)
{
    m_line = n;
    update();
}

void TWBevel::setLineColor(const QColor& c)
{
    m_lineColor = c;
    update();
}

void TWBevel::setShape(TWBevelShape s)
{
    m_shape = s;
    update();
}

void TWBevel::setFramed(bool f)
{
    m_framed = f;
    update();
}

void TWBevel::setStyle(TBevelStyle s)
{
    m_style = s;
    update();
}

QColor TWBevel::colorA() const
{
    if (!m_framed)
        return m_lineColor;
    return m_style == TBevelStyle::bsLowered ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
}

QColor TWBevel::colorB() const
{
    if (!m_framed)
        return m_lineColor;
    return m_style == TBevelStyle::bsLowered ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
}

void TWBevel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

void TWBevel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    int textHeight = 0;
    if (!m_caption.isEmpty()) {
        textHeight = fontMetrics().height();
        const QRect tr(0, 0, width(), textHeight);
        if (isEnabled()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
        } else {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(tr.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
            p.setPen(palette().color(QPalette::Dark));
            p.drawText(tr, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
        }
    }
    const QColor a = colorA();
    const QColor b = colorB();
    // Right and bottom are exclusive; QPainter's line ends are inclusive.
    auto hline = [&p](const QColor& c, int x0, int x1, int y) {
        if (x1 <= x0)
            return;
        p.setPen(c);
        p.drawLine(x0, y, x1 - 1, y);
    };
    auto vline = [&p](const QColor& c, int x, int y0, int y1) {
        if (y1 <= y0)
            return;
        p.setPen(c);
        p.drawLine(x, y0, x, y1 - 1);
    };
    for (int i = 0; i < m_line; ++i) {
        const int l = i, t = textHeight + 2 + i, r = width() - i, bt = height() - i;
        auto top = [&] {
            hline(a, l, r, t);
            if (m_framed)
                hline(b, l, r, t + 1);
        };
        auto left = [&] {
            vline(a, l, t + 1, bt);
            if (m_framed)
                vline(b, l + 1, t + 1, bt);
        };
        auto bottom = [&] {
            hline(b, l, r, bt - 1);
            if (m_framed)
                hline(a, l, r, bt - 2);
        };
        auto right = [&] {
            vline(a, r - 2, t, bt);
            if (m_framed)
                vline(b, r - 1, t, bt);
        };
        switch (m_shape) {
        case TWBevelShape::bsBox:
            vline(a, l, t, bt);
            hline(a, l, r, t);
            if (m_framed) {
                vline(b, r - 1, t, bt);
                hline(b, l, r, bt - 1);
            }
            break;
        case TWBevelShape::bsFrame:
            top();
            left();
            bottom();
            right();
            break;
        case TWBevelShape::bsTopLine:
            top();
            break;
        case TWBevelShape::bsBottomLine:
            bottom();
            break;
        case TWBevelShape::bsLeftLine:
            left();
            break;
        case TWBevelShape::bsRightLine:
            right();
            break;
        case TWBevelShape::bsTopBottom:
            top();
            bottom();
            break;
        case TWBevelShape::bsSpacer:
            break;
        }
    }
}
