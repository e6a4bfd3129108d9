#include "WReport.h"

#include "WErrors.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

namespace {

const QByteArray Magic("HRVREL");
constexpr quint16 FormatVersion = 1;
constexpr quint32 MaxPages = 20000;
constexpr quint32 MaxItems = 200000;
constexpr int MaxText = 20000;
// Fewest bytes a page and an item take in the file: a page its item count; an item its type, rect,
// two empty texts, size, bold, alignment and two colours.
constexpr quint64 MinPageBytes = 4;
constexpr quint64 MinItemBytes = 1 + 4 * 8 + 4 + 4 + 4 + 1 + 4 + 11 + 11;

[[noreturn]] void badFile() { throw WError(QStringLiteral("O arquivo não é um relatório válido.")); }

QFont itemFont(const WReportItem& it)
{
    QFont f(it.family.isEmpty() ? ReportFontFamily() : it.family);
    f.setPixelSize(std::max(1, it.pixelSize));
    f.setBold(it.bold);
    return f;
}

// A text of at most maxChars, read with its length checked before anything is allocated
// (the layout is QDataStream's own for QString: byte length, then UTF-16 big-endian).
QString readText(QDataStream& in, int maxChars)
{
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok)
        badFile();
    if (bytes == 0xFFFFFFFFu)
        return {};
    if (bytes % 2 != 0 || bytes > quint32(maxChars) * 2)
        badFile();
    QByteArray raw(qsizetype(bytes), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(bytes)) != int(bytes))
        badFile();
    QString s(qsizetype(bytes / 2), Qt::Uninitialized);
    for (quint32 i = 0; i < bytes / 2; ++i)
        s[qsizetype(i)] = QChar(ushort((uchar(raw[2 * i]) << 8) | uchar(raw[2 * i + 1])));
    return s;
}

bool sane(double v) { return std::isfinite(v) && v > -5000 && v < 5000; }

// A colour as QDataStream lays it out (spec byte, alpha, red, green, blue, padding), read field by
// field: QColor's own reader takes any spec byte as its enum. Only "no colour" and 16-bit RGB are
// written, so nothing else is accepted.
QColor readColor(QDataStream& in)
{
    qint8 spec = 0;
    quint16 a = 0, r = 0, g = 0, b = 0, pad = 0;
    in >> spec >> a >> r >> g >> b >> pad;
    if (in.status() != QDataStream::Ok)
        badFile();
    if (spec == qint8(QColor::Invalid))
        return {};
    if (spec != qint8(QColor::Rgb))
        badFile();
    return QColor::fromRgba64(r, g, b, a);
}

void writeColor(QDataStream& out, const QColor& c) { out << (c.isValid() ? c.toRgb() : QColor()); }

// A count is refused when the bytes left could not hold that many records.
void checkCount(const QIODevice& device, quint64 count, quint64 minBytes)
{
    if (!device.isSequential() && count * minBytes > quint64(std::max<qint64>(0, device.bytesAvailable())))
        badFile();
}

}  // namespace

QStringList WReportPage::texts() const
{
    QStringList out;
    for (const WReportItem& it : items)
        if (it.type == WReportItem::Text)
            out << it.text;
    return out;
}

QString ReportFontFamily() { return QStringLiteral("DejaVu Sans"); }

int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QSizeF WReport::pageSize() const
{
    const QSizeF a4(793.7, 1122.5);
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

QRectF WReport::bodyRect() const
{
    const QSizeF s = pageSize();
    return QRectF(Margin, Margin, s.width() - 2 * Margin, s.height() - 2 * Margin);
}

void WReport::paintPage(int index, QPainter& p, double scale) const
{
    if (index < 0 || index >= pages.size())
        return;
    paintPage(pages[index], p, scale);
}

void WReport::paintPage(const WReportPage& page, QPainter& p, double scale)
{
    p.save();
    p.scale(scale, scale);
    // a page's texts mostly share one font: it is set only when it changes
    const WReportItem* font = nullptr;
    for (const WReportItem& it : page.items) {
        switch (it.type) {
        case WReportItem::Text:
            if (!font || font->family != it.family || font->pixelSize != it.pixelSize || font->bold != it.bold) {
                p.setFont(itemFont(it));
                font = &it;
            }
            p.setPen(it.color);
            p.drawText(it.rect, it.align | Qt::TextSingleLine, it.text);
            break;
        case WReportItem::Line:
            p.setPen(QPen(it.color, 1));
            p.drawLine(it.rect.topLeft(), it.rect.bottomRight());
            break;
        case WReportItem::Rect:
            if (it.fill.isValid())
                p.fillRect(it.rect, it.fill);
            if (it.color.isValid() && it.color != it.fill) {
                p.setPen(QPen(it.color, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(it.rect);
            }
            break;
        }
    }
    p.restore();
}

QImage WReport::renderPage(int index, double scale) const
{
    const QSizeF s = pageSize() * scale;
    QImage img(QSize(std::max(1, int(std::ceil(s.width()))), std::max(1, int(std::ceil(s.height())))),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(index, p, scale);
    return img;
}

void WReport::print(QPrinter& printer, int from, int to) const
{
    WReportPrinterWriter w(printer, orientation, from, to);
    for (const WReportPage& page : pages)
        w.addPage(WReportPage(page));
    w.finish();
}

void WReport::savePdf(const QString& fileName) const
{
    WReportPdfWriter w(fileName, title, orientation);
    for (const WReportPage& page : pages)
        w.addPage(WReportPage(page));
    w.finish();
}

WReportPdfWriter::WReportPdfWriter(const QString& fileName, const QString& title, QPageLayout::Orientation orientation)
    : m_pdf(std::make_unique<QPdfWriter>(fileName)), m_painter(std::make_unique<QPainter>())
{
    m_pdf->setPageSize(QPageSize(QPageSize::A4));
    m_pdf->setPageOrientation(orientation);
    m_pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_pdf->setResolution(300);
    m_pdf->setTitle(title);
    if (!m_painter->begin(m_pdf.get()))
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    m_scale = m_pdf->resolution() / 96.0;
}

WReportPdfWriter::~WReportPdfWriter()
{
    if (m_painter->isActive())
        m_painter->end();
}

void WReportPdfWriter::addPage(WReportPage&& page)
{
    if (m_pages > 0)
        m_pdf->newPage();
    WReport::paintPage(page, *m_painter, m_scale);
    ++m_pages;
}

void WReportPdfWriter::finish()
{
    if (m_painter->isActive())
        m_painter->end();
}

WReportPrinterWriter::WReportPrinterWriter(QPrinter& printer, QPageLayout::Orientation orientation, int from, int to)
    : m_printer(printer), m_orientation(orientation), m_painter(std::make_unique<QPainter>()),
      m_from(from <= 0 ? 1 : from), m_to(to)
{}

WReportPrinterWriter::~WReportPrinterWriter()
{
    if (m_painter->isActive())
        m_painter->end();
}

void WReportPrinterWriter::addPage(WReportPage&& page)
{
    ++m_seen;
    // the printer is set up and opened with the first page, so an empty report prints nothing
    if (m_seen == 1) {
        m_printer.setPageOrientation(m_orientation);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_printer.setFullPage(true);
        m_painter->begin(&m_printer);
    }
    if (m_seen < m_from || (m_to > 0 && m_seen > m_to) || !m_painter->isActive())
        return;
    if (m_printed > 0)
        m_printer.newPage();
    WReport::paintPage(page, *m_painter, m_printer.resolution() / 96.0);
    ++m_printed;
}

void WReportPrinterWriter::finish()
{
    if (m_painter->isActive())
        m_painter->end();
}

void WReport::save(QIODevice& device) const
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(Magic.constData(), Magic.size());
    out << FormatVersion << title << quint8(orientation == QPageLayout::Landscape ? 1 : 0) << quint32(pages.size());
    for (const WReportPage& page : pages) {
        out << quint32(page.items.size());
        for (const WReportItem& it : page.items) {
            out << quint8(it.type) << it.rect << it.text << it.family << qint32(it.pixelSize) << it.bold
                << qint32(it.align);
            writeColor(out, it.color);
            writeColor(out, it.fill);
        }
    }
}

void WReport::saveToFile(const QString& fileName) const
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    save(f);
}

WReport WReport::load(QIODevice& device)
{
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray magic(Magic.size(), '\0');
    if (in.readRawData(magic.data(), magic.size()) != magic.size() || magic != Magic)
        badFile();
    quint16 version = 0;
    quint8 landscape = 0;
    quint32 pageCount = 0;
    WReport r;
    in >> version;
    if (in.status() != QDataStream::Ok || version != FormatVersion)
        badFile();
    r.title = readText(in, MaxText);
    in >> landscape >> pageCount;
    if (in.status() != QDataStream::Ok || landscape > 1 || pageCount > MaxPages)
        badFile();
    checkCount(device, pageCount, MinPageBytes);
    r.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    for (quint32 p = 0; p < pageCount; ++p) {
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || count > MaxItems)
            badFile();
        checkCount(device, count, MinItemBytes);
        WReportPage page;
        for (quint32 i = 0; i < count; ++i) {
            WReportItem it;
            quint8 type = 0, bold = 0;
            qint32 pixelSize = 0, align = 0;
            in >> type >> it.rect;
            it.text = readText(in, MaxText);
            it.family = readText(in, 100);
            in >> pixelSize >> bold >> align;
            it.color = readColor(in);
            it.fill = readColor(in);
            if (in.status() != QDataStream::Ok || type > WReportItem::Rect || bold > 1 || pixelSize < 1 ||
                pixelSize > 500 || !sane(it.rect.x()) || !sane(it.rect.y()) || !sane(it.rect.width()) ||
                !sane(it.rect.height()))
                badFile();
            it.type = static_cast<WReportItem::Type>(type);
            it.pixelSize = pixelSize;
            it.bold = bold != 0;
            it.align = align & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask);
            page.items << it;
        }
        r.pages << page;
    }
    if (!in.atEnd())
        badFile();
    return r;
}

WReport WReport::loadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.exists())
        throw WError(QStringLiteral("O arquivo não existe."));
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(fileName));
    return load(f);
}
