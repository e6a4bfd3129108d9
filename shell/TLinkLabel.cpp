#include "TLinkLabel.h"

#include <QEnterEvent>

TLinkLabel::TLinkLabel(QWidget* parent) : TLinkLabel(QColor(Qt::white), parent) {}

TLinkLabel::TLinkLabel(const QColor& hover, QWidget* parent) : QLabel(parent), m_hover(hover)
{
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("color: rgb(220,220,220);"));
}

void TLinkLabel::enterEvent(QEnterEvent*)
{
    setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;").arg(m_hover.name()));
}

void TLinkLabel::leaveEvent(QEvent*) { setStyleSheet(QStringLiteral("color: rgb(220,220,220);")); }

void TLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    emit clicked();
}
