#pragma once
// A printed report as pages of simple items (texts, lines, rectangles) positioned in 96-dpi pixels on
// an A4 page. The same pages feed the preview, the printer and PDF, and are saved in the program's own
// report file, which is checked item by item when loaded.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QVector>

class QIODevice;
class QPainter;
class QPrinter;

struct WReportItem {
    enum Type : quint8 { Text = 0, Line = 1, Rect = 2 };
    Type type = Text;
    QRectF rect;  // Line: from topLeft to bottomRight
    QString text;
    QString family;
    int pixelSize = 11;  // at 96 dpi: 8 pt = 11 px
    bool bold = false;
    int align = Qt::AlignLeft | Qt::AlignTop;
    QColor color = Qt::black;
    QColor fill;  // Rect: invalid = no fill
    bool operator==(const WReportItem&) const = default;
};

struct WReportPage {
    QVector<WReportItem> items;
    // Texts of the page in order (for searching and tests).
    QStringList texts() const;
};

// Font family used where a report asks for Tahoma or Trebuchet MS.
QString ReportFontFamily();
// Pixel size at 96 dpi of a point size.
int PointsToPixels(int points);

class WReport {
public:
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QVector<WReportPage> pages;

    static constexpr double Margin = 37.8;  // 10 mm at 96 dpi
    // A4 in 96-dpi pixels, turned by the orientation.
    QSizeF pageSize() const;
    QRectF bodyRect() const;  // the page inside the margins

    void paintPage(int index, QPainter& p, double scale) const;
    QImage renderPage(int index, double scale) const;
    // Pages from..to (1-based, inclusive; 0 = all) on the printer.
    void print(QPrinter& printer, int from = 0, int to = 0) const;
    void savePdf(const QString& fileName) const;

    // The program's own report file. load raises WError on anything that is not a sound report file.
    void save(QIODevice& device) const;
    void saveToFile(const QString& fileName) const;
    static WReport load(QIODevice& device);
    static WReport loadFromFile(const QString& fileName);
};
