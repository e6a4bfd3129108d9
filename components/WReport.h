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

#include <memory>

class QIODevice;
class QPainter;
class QPdfWriter;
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

// Takes the pages of a report one at a time, in order; a writer keeps none of them.
class WReportSink {
public:
    virtual ~WReportSink() = default;
    virtual void addPage(WReportPage&& page) = 0;
};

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
    static void paintPage(const WReportPage& page, QPainter& p, double scale);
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

// A report whose pages are laid out when asked for instead of being held: the preview lays out the
// page it shows; printing and PDF take every page in order, each written as it is laid out.
class WReportSource {
public:
    virtual ~WReportSource() = default;
    virtual QString title() const = 0;
    virtual QPageLayout::Orientation orientation() const { return QPageLayout::Portrait; }
    virtual int pageCount() const = 0;
    virtual WReportPage page(int index) = 0;  // 0-based
    virtual void write(WReportSink& sink) = 0;
};

// Collects the pages into a report (preview, report file).
class WReportCollector : public WReportSink {
public:
    explicit WReportCollector(WReport& report) : m_report(report) {}
    void addPage(WReportPage&& page) override { m_report.pages.append(std::move(page)); }

private:
    WReport& m_report;
};

// Writes each page to a PDF as it comes (the pages of WReport::savePdf). finish closes the file;
// a writer destroyed unfinished closes it as well.
class WReportPdfWriter : public WReportSink {
public:
    WReportPdfWriter(const QString& fileName, const QString& title, QPageLayout::Orientation orientation);
    ~WReportPdfWriter() override;
    void addPage(WReportPage&& page) override;
    void finish();
    int pageCount() const { return m_pages; }

private:
    std::unique_ptr<QPdfWriter> m_pdf;
    std::unique_ptr<QPainter> m_painter;
    double m_scale = 1;
    int m_pages = 0;
};

// Paints pages from..to (1-based, inclusive; 0 = all) on a printer as they come (WReport::print).
class WReportPrinterWriter : public WReportSink {
public:
    WReportPrinterWriter(QPrinter& printer, QPageLayout::Orientation orientation, int from = 0, int to = 0);
    ~WReportPrinterWriter() override;
    void addPage(WReportPage&& page) override;
    void finish();

private:
    QPrinter& m_printer;
    QPageLayout::Orientation m_orientation;
    std::unique_ptr<QPainter> m_painter;
    int m_from, m_to;
    int m_seen = 0, m_printed = 0;
};
