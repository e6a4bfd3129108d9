#pragma once
// A white panel with a thin frame, and the captioned bevel used as a section heading.

#include <QColor>
#include <QWidget>

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TWPanel : public QWidget {
    Q_OBJECT
public:
    explicit TWPanel(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    void setColor(const QColor& c);
    QColor BevelColor() const { return m_bevelColor; }
    void setBevelColor(const QColor& c);
    TBevelCut BevelInner() const { return m_inner; }
    void setBevelInner(TBevelCut b);
    TBevelCut BevelOuter() const { return m_outer; }
    void setBevelOuter(TBevelCut b);
    bool hasFrame() const { return m_inner != TBevelCut::bvNone || m_outer != TBevelCut::bvNone; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // The panel hands its enabled state to each child, so enabling it enables them all again.
    void changeEvent(QEvent* e) override;

private:
    QColor m_color{Qt::white};
    QColor m_bevelColor{192, 192, 192};
    TBevelCut m_inner = TBevelCut::bvNone;
    TBevelCut m_outer = TBevelCut::bvRaised;
};

enum class TWBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer, bsTopBottom };
enum class TBevelStyle { bsLowered, bsRaised };

class TWBevel : public QWidget {
    Q_OBJECT
public:
    explicit TWBevel(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString& c);
    int Line() const { return m_line; }
    void setLine(int n);
    QColor LineColor() const { return m_lineColor; }
    void setLineColor(const QColor& c);
    TWBevelShape Shape() const { return m_shape; }
    void setShape(TWBevelShape s);
    bool Framed() const { return m_framed; }
    void setFramed(bool f);
    TBevelStyle Style() const { return m_style; }
    void setStyle(TBevelStyle s);

    // Colours of the two strokes of each edge (lowered: shadow then highlight).
    QColor colorA() const;
    QColor colorB() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QString m_caption;
    int m_line = 1;
    QColor m_lineColor{Qt::black};
    TWBevelShape m_shape = TWBevelShape::bsBox;
    bool m_framed = true;
    TBevelStyle m_style = TBevelStyle::bsLowered;
};
