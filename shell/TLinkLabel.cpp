#include "TLinkLabel.h"

#include <QEnterEvent>

TLinkLabel::TLinkLabel(QWidget* parent) : TLinkLabel(QColor(Qt::white), parent) {}

TLinkLabel::TLinkLabel(const QColor& hover, QWidget* parent) : QLabel(parent), m_hover(hover)
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: %1;").arg(m_normal.name()));
}

void TLinkLabel::setNormalColor(const QColor& normal)
{
    m_normal = normal;
    setStyleSheet(QStringLiteral("color: %1;").arg(m_normal.name()));
}

void TLinkLabel::enterEvent(QEnterEvent*)
{
    setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(m_hover.name()));
}

void TLinkLabel::leaveEvent(QEvent*) { setStyleSheet(QStringLiteral("color: %1;").arg(m_normal.name())); }

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    emit clicked();
}
