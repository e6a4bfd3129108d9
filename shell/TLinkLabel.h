#pragma once
#include <QColor>
#include <QLabel>

// A label that underlines itself (in its hover colour) under the mouse and acts on a click.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);
    TLinkLabel(const QColor& hover, QWidget* parent = nullptr);

    void setHoverColor(const QColor& hover) { m_hover = hover; }
    // The colour away from the mouse (light grey for the dark bands by default).
    void setNormalColor(const QColor& normal);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor m_hover;
    QColor m_normal{220, 220, 220};
};
