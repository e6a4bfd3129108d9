// Grid printing on the page model, PDF output, the report file and the preview window driven headless.

#include "TQRStringgridReport.h"
#include "TWPreview.h"
#include "TWStringGrid.h"
#include "WDialogs.h"
#include "WErrors.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A report grid: column 0 the hidden group column, 1 shows the group text, then name and value.
// groups x rows data rows; each group closed by a total row.
void fillReportGrid(TWStringGrid& g, int groups, int rowsPerGroup)
{
    g.setColCount(4);
    g.ColsAlignment = {"L", "L", "L", "M"};
    g.ColGroup = 0;
    g.ColGroupDisplay = 1;
    g.setColWidths(0, 0);
    g.setColWidths(1, 60);
    g.setColWidths(2, 200);
    g.setColWidths(3, 90);
    g.setCells(1, 0, "Cód");
    g.setCells(2, 0, "Nome");
    g.setCells(3, 0, "Valor");
    g.BeginUpdate();
    g.setRowCount(1 + groups * (rowsPerGroup + 2));
    int r = 1;
    for (int k = 0; k < groups; ++k) {
        const QString grp = QStringLiteral("Grupo %1").arg(k + 1);
        g.setCells(0, r, grp);
        g.setRowKind(r, TWRowKind::Group);
        g.setRowHeights(r++, g.RowGroupHeight);
        for (int i = 0; i < rowsPerGroup; ++i, ++r) {
            g.setCells(0, r, grp);
            g.setCells(1, r, QString::number(i + 1));
            g.setCells(2, r, QStringLiteral("Pessoa %1.%2").arg(k + 1).arg(i + 1));
            g.setCells(3, r, "1.234,5");
        }
        g.setCells(0, r, QStringLiteral("_Total %1").arg(rowsPerGroup));
        g.setRowKind(r, TWRowKind::Total);
        g.setRowHeights(r++, g.RowGroupHeight);
    }
    g.EndUpdate();
}

bool onlyTotals(const WReportPage& page, const QStringList& headerTexts)
{
    bool any = false;
    for (const QString& t : page.texts()) {
        if (headerTexts.contains(t) || t.startsWith("Pág") || t.contains('/'))
            continue;
        if (!t.startsWith("Total"))
            return false;
        any = true;
    }
    return any;
}

TEST(GridPrint, LayoutOfHeaderTitlesAndCells)
{
    TWStringGrid g;
    g.setColCount(6);
    g.ColsAlignment = {"L", "R", "F", "G", "-", "E"};
    const int widths[] = {50, 40, 60, 60, 30, 70};
    for (int c = 0; c < 6; ++c) {
        g.setColWidths(c, widths[c]);
        g.setCells(c, 0, QStringLiteral("T%1").arg(c));
    }
    g.setColWidths(0, 0);  // hidden key column
    g.setCells(0, 1, "7");
    g.setCells(1, 1, "12");
    g.setCells(2, 1, "1.234,5");
    g.setCells(3, 1, "x");
    g.setCells(4, 1, "oculto");
    g.setCells(5, 1, "2");

    TQRStringgridReport rep;
    EXPECT_FALSE(rep.BuildReport("sub"));  // no grid
    rep.StringGrid = &g;
    rep.ReportTitle = "Cargos";
    rep.Now = QDateTime(QDate(2024, 3, 5), QTime(8, 7));
    ASSERT_TRUE(rep.BuildReport("Todos"));
    EXPECT_EQ(rep.CalcularLarguraStringGrid(), 40 + 60 + 60 + 70);
    const WReport& r = rep.Report();
    ASSERT_EQ(r.pages.size(), 1);
    const QStringList texts = r.pages[0].texts();
    EXPECT_EQ(texts.mid(0, 4), QStringList({"Cargos", "Todos", "05/03/2024 08:07", "Pág 1"}));
    // titles: R and F right-justified with a blank, G left; hidden columns print nothing
    EXPECT_EQ(texts.mid(4, 4), QStringList({"T1 ", "T2 ", "T3", "T5"}));
    EXPECT_EQ(texts.mid(8), QStringList({"12 ", "1234,5 ", "0 ", "2,00 "}));

    // positions: x from 8, advancing by width + 5
    QList<double> xs;
    for (const WReportItem& it : r.pages[0].items)
        if (it.type == WReportItem::Text && it.text.startsWith('T') && it.text.size() <= 3)
            xs << std::round(it.rect.left() - r.bodyRect().left());
    EXPECT_EQ(xs, QList<double>({8, 53, 118, 183}));
    for (const WReportItem& it : r.pages[0].items) {
        if (it.text == "Cargos") {
            EXPECT_EQ(it.pixelSize, PointsToPixels(14));
        }
        if (it.text == "T1 ") {
            EXPECT_TRUE(it.align & Qt::AlignRight);
        }
        if (it.text == "T3") {
            EXPECT_TRUE(it.align & Qt::AlignLeft);
        }
    }

    // no fixed rows: no title row (row 0 prints as data)
    auto hasTitleBand = [](const WReport& rr) {
        for (const WReportItem& it : rr.pages[0].items)
            if (it.type == WReportItem::Rect)
                return true;
        return false;
    };
    EXPECT_TRUE(hasTitleBand(rep.Report()));
    g.setFixedRows(0);
    ASSERT_TRUE(rep.BuildReport(""));
    EXPECT_FALSE(hasTitleBand(rep.Report()));
    EXPECT_EQ(rep.Report().pages[0].texts().mid(0, 4), QStringList({"Cargos", "05/03/2024 08:07", "Pág 1", "T1 "}));
}

TEST(GridPrint, ColumnTitlesGetTheWidthTheirTextNeeds)
{
    // the page's columns as percentages give narrow ones their share only
    TWStringGrid g;
    g.setColCount(5);
    g.ColsAlignment = {"L", "R", "R", "R", "L"};
    const QStringList titles{"NOME", "FALTAS DIAS", "NOTURNO", "DSR", "OBSERVAÇÃO"};
    const int widths[] = {300, 30, 30, 30, 320};
    for (int c = 0; c < 5; ++c) {
        g.setColWidths(c, widths[c]);
        g.setCells(c, 0, titles[c]);
    }
    g.setCells(0, 1, "Ana");
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    ASSERT_TRUE(rep.BuildReport(""));
    QFont font(ReportFontFamily());
    font.setPixelSize(PointsToPixels(8));
    const QFontMetrics fm(font);
    const WReport& r = rep.Report();
    double right = 0;
    for (const WReportItem& it : r.pages[0].items) {
        if (it.type != WReportItem::Text || !titles.contains(it.text.trimmed()))
            continue;
        EXPECT_GE(it.rect.width(), fm.horizontalAdvance(it.text)) << it.text.toStdString();
        right = std::max(right, it.rect.right());
    }
    EXPECT_LE(right, r.bodyRect().right() + 0.5) << "the row still fits the page";
    // the wide columns gave up what the narrow titles took
    const QVector<int> printed = rep.PrintedWidths();
    EXPECT_LT(printed[4], 320);
    EXPECT_LT(printed[0], 300);
    EXPECT_GE(printed[3], fm.horizontalAdvance("DSR "));
}

// A results report of many columns in portrait: a title wider than what its column keeps wraps
// at its blanks onto lines of its own, each inside its column, the band grows to the tallest title
// and the rows begin below it; no title runs into the next one ("FALTAS DIASABONOS NOTURNOSDSR").
// Only where even the titles' words do not fit the page is a word broken, where it stops fitting.
TEST(GridPrint, TitlesWiderThanTheirColumnWrapInsideIt)
{
    QFont font(ReportFontFamily());
    font.setPixelSize(PointsToPixels(8));
    const QFontMetrics fm(font);
    // the title lines of each column (by their left edge), after checking that every title line
    // and every figure fits its column and that nothing overlaps
    auto build = [&](const QStringList& titles) {
        TWStringGrid g;
        g.setColCount(int(titles.size()));
        QStringList align{"L"};
        for (qsizetype c = 1; c < titles.size(); ++c)
            align << "R";
        g.ColsAlignment = align;
        for (int c = 0; c < g.ColCount(); ++c) {
            g.setColWidths(c, c == 0 ? 220 : 40);
            g.setCells(c, 0, titles[c]);
        }
        g.setRowCount(4);
        for (int r = 1; r < 4; ++r) {
            g.setCells(0, r, QStringLiteral("Garçom %1 da Silva Santos").arg(r));
            for (int c = 1; c < g.ColCount(); ++c)
                g.setCells(c, r, QStringLiteral("%1:%2").arg(100 + r).arg(c % 60, 2, 10, QLatin1Char('0')));
        }
        TQRStringgridReport rep;
        rep.StringGrid = &g;
        rep.ReportTitle = "Resultados";
        EXPECT_TRUE(rep.BuildReport(""));
        const WReport& r = rep.Report();
        EXPECT_EQ(r.orientation, QPageLayout::Portrait);
        double bandBottom = 0;
        for (const WReportItem& it : r.pages[0].items)
            if (it.type == WReportItem::Rect)
                bandBottom = it.rect.bottom();
        EXPECT_GT(bandBottom, 0);
        QMap<int, QStringList> lines;
        double firstRow = 1e9, right = 0;
        QList<QRectF> used;
        for (const WReportItem& it : r.pages[0].items) {
            if (it.type != WReportItem::Text)
                continue;
            right = std::max(right, it.rect.right());
            const bool title = it.rect.top() < bandBottom && it.rect.top() > r.bodyRect().top() + 40;
            if (title || it.text.contains(':')) {  // the names may be cut, a title or a figure never
                EXPECT_LE(fm.horizontalAdvance(it.text) + 2, it.rect.width() + 0.5) << it.text.toStdString();
            }
            if (title) {
                EXPECT_LE(it.rect.bottom(), bandBottom + 2) << it.text.toStdString();
                lines[int(std::round(it.rect.left()))] << it.text.trimmed();
                for (const QRectF& u : used)
                    EXPECT_FALSE(u.intersects(it.rect)) << it.text.toStdString();
                used << it.rect;
            } else if (it.rect.top() >= bandBottom) {
                firstRow = std::min(firstRow, it.rect.top());
            }
        }
        EXPECT_GE(firstRow, bandBottom - 0.5);
        EXPECT_LE(right, r.bodyRect().right() + 0.5) << "the row still fits the page";
        return lines.values();
    };

    const QStringList titles{"NOME",        "HORAS NORMAIS", "HORAS EXTRAS 50%", "HORAS EXTRAS 100%", "ATRASOS",
                             "FALTAS DIAS", "FALTAS HORAS",  "ABONOS NOTURNOS",  "ADICIONAL NOTURNO", "DSR",
                             "DDSR",        "BANCO DE HORAS"};
    const QList<QStringList> lines = build(titles);
    ASSERT_EQ(lines.size(), titles.size());
    int wrapped = 0;
    for (qsizetype c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(lines[c].join(' '), titles[c]) << "at its blanks";
        wrapped += lines[c].size() > 1;
    }
    EXPECT_GT(wrapped, 5) << "the page is too narrow for the titles on one line";

    // fourteen columns titled by one long word each: the words are broken
    QStringList longos{"NOME"};
    for (int c = 1; c < 14; ++c)
        longos << "COMPENSAÇÕES";
    const QList<QStringList> pieces = build(longos);
    ASSERT_EQ(pieces.size(), longos.size());
    for (qsizetype c = 1; c < longos.size(); ++c) {
        EXPECT_GT(pieces[c].size(), 1);
        EXPECT_EQ(pieces[c].join(""), longos[c]);
    }
}

TEST(GridPrint, TwoHundredRowsWithGroupsAndTotals)
{
    TWStringGrid g;
    fillReportGrid(g, 8, 25);  // 200 data rows
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Relatório";
    g.GroupBreakPage = true;
    ASSERT_TRUE(rep.BuildReport("Sub"));
    // one page per group, each with its header and titles
    EXPECT_EQ(rep.Report().pages.size(), 8);
    for (int p = 0; p < rep.Report().pages.size(); ++p) {
        const QStringList t = rep.Report().pages[p].texts();
        EXPECT_EQ(t.value(0), "Relatório");
        EXPECT_TRUE(t.contains(QStringLiteral("Pág %1").arg(p + 1)));
        EXPECT_TRUE(t.contains("Nome"));
        EXPECT_TRUE(t.contains(QStringLiteral("Grupo %1").arg(p + 1)));
        EXPECT_TRUE(t.contains("Total 25"));  // total printed without its marker, on its group's page
        EXPECT_TRUE(t.contains("1.234,50 "));
    }
    // group text at 12 pt, 800 wide, in the display column
    for (const WReportItem& it : rep.Report().pages[0].items)
        if (it.text == "Grupo 1") {
            EXPECT_EQ(it.pixelSize, PointsToPixels(12));
            EXPECT_EQ(it.rect.width(), 800);
            EXPECT_NEAR(it.rect.left() - rep.Report().bodyRect().left(), 8, 1e-9);
        }

    // without page breaks: pages fill up, and no page holds only a total, whatever the page length
    g.GroupBreakPage = false;
    for (int rows : {25, 44, 45, 46, 47, 90}) {
        TWStringGrid h;
        fillReportGrid(h, 200 / rows + 1, rows);
        TQRStringgridReport r2;
        r2.StringGrid = &h;
        r2.ReportTitle = "Relatório";
        ASSERT_TRUE(r2.BuildReport("Sub"));
        const double perPage = r2.Report().bodyRect().height() - r2.HeaderHeight();
        double total = 0;
        for (int row = 1; row < h.RowCount(); ++row)
            total += h.RowKind(row) == TWRowKind::Data ? h.DefaultRowHeight() : h.RowGroupHeight;
        EXPECT_GE(r2.Report().pages.size(), int(std::ceil(total / perPage))) << rows;
        EXPECT_LE(r2.Report().pages.size(), int(std::ceil(total / perPage)) + 1) << rows;
        for (const WReportPage& page : r2.Report().pages)
            EXPECT_FALSE(onlyTotals(page, {"Relatório", "Sub", "Cód", "Nome", "Valor"})) << rows;
    }
}

TEST(GridPrint, LandscapeAndPdf)
{
    TWStringGrid g;
    fillReportGrid(g, 8, 25);
    g.PrinterOrientation = TWPrinterOrientation::Landscape;
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Paisagem";
    ASSERT_TRUE(rep.BuildReport(""));
    const WReport& r = rep.Report();
    EXPECT_GT(r.pageSize().width(), r.pageSize().height());
    // the page label follows the band width
    for (const WReportItem& it : r.pages[0].items)
        if (it.text == "Pág 1") {
            EXPECT_NEAR(it.rect.right(), r.bodyRect().right(), 0.5);
        }

    QTemporaryDir dir;
    const QString pdf = dir.filePath("grade.pdf");
    r.savePdf(pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
              r.pages.size());
    // A4 landscape: 842 x 595 points
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 841") || bytes.contains("/MediaBox [0 0 842"));
}

TEST(GridPrint, DesignColumnAndSubGroup)
{
    TWStringGrid g;
    g.setColCount(3);
    g.setRowCount(5);
    g.ColsAlignment = {"L", "L", "L"};
    g.PrinterColDesignLine = 2;
    g.ColSubGroup = 0;
    g.setColWidths(2, 0);  // the design column itself is not printed
    const char* rows[][3] = {{"A", "um", "L1"}, {"A", "dois", ""}, {"B", "três", "B1 L2"}, {"B", "quatro", ""}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.setCells(c, r + 1, rows[r][c]);
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Design";
    ASSERT_TRUE(rep.BuildReport(""));
    const WReportPage& page = rep.Report().pages[0];
    // a sub-group value prints only when it changes
    EXPECT_EQ(page.texts().mid(5), QStringList({"A", "um", "dois", "B", "três", "quatro"}));
    int lines = 0;
    for (const WReportItem& it : page.items) {
        if (it.type == WReportItem::Line && it.rect.top() == it.rect.bottom() &&
            it.rect.width() > rep.Report().bodyRect().width() - 1)
            ++lines;
        if (it.text == "três" || it.text == "B") {
            EXPECT_TRUE(it.bold);
            EXPECT_EQ(it.pixelSize, PointsToPixels(10));
        }
        if (it.text == "um") {
            EXPECT_FALSE(it.bold);
        }
    }
    EXPECT_EQ(lines, 2 + 1);  // L1 above row 1, L2 below row 3, and the line under the titles
}

TEST(GridPrint, PrinterPageRange)
{
    TWStringGrid g;
    fillReportGrid(g, 4, 10);
    g.GroupBreakPage = true;
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    ASSERT_TRUE(rep.BuildReport(""));
    ASSERT_EQ(rep.Report().pages.size(), 4);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impresso.pdf"));
    rep.Report().print(printer, 2, 3);
    QFile f(dir.filePath("impresso.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
}

TEST(ReportFile, RoundTripAndRefusals)
{
    TWStringGrid g;
    fillReportGrid(g, 2, 5);
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Arquivo";
    ASSERT_TRUE(rep.BuildReport(""));
    QByteArray bytes;
    {
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        rep.Report().save(b);
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const WReport back = WReport::load(in);
    EXPECT_EQ(back.title, "Arquivo");
    ASSERT_EQ(back.pages.size(), rep.Report().pages.size());
    EXPECT_EQ(back.pages[0].items, rep.Report().pages[0].items);

    auto refused = [](QByteArray data) {
        QBuffer b(&data);
        b.open(QIODevice::ReadOnly);
        try {
            WReport::load(b);
        } catch (const WError& e) {
            return e.message() == "O arquivo não é um relatório válido.";
        }
        return false;
    };
    EXPECT_TRUE(refused("not a report"));
    EXPECT_TRUE(refused(bytes.left(bytes.size() - 3)));  // cut short
    EXPECT_TRUE(refused(bytes + "x"));                   // trailing bytes
    QByteArray v2 = bytes;
    v2[7] = 2;  // unknown version
    EXPECT_TRUE(refused(v2));
    QByteArray huge = bytes.left(8);
    huge += QByteArray("\x7f\xff\xff\xff", 4);  // a title claiming 2 GB
    EXPECT_TRUE(refused(huge));
    try {
        WReport::loadFromFile("/nao/existe.hrp");
        FAIL();
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), "O arquivo não existe.");
    }
}

// One report file written field by field, so each field can be set to what no save writes.
struct CraftedReport {
    quint32 pages = 1;
    quint32 items = 1;  // items of the first page
    quint8 landscape = 0;
    quint8 type = WReportItem::Rect;
    qint32 pixelSize = 11;
    quint8 bold = 0;
    qint8 colorSpec = 1;  // QColor::Rgb
    qint8 fillSpec = 0;   // no fill
    double width = 50;
    int itemsWritten = 1;      // items actually present (may be fewer than items)
    quint32 pagesWritten = 1;  // pages actually present (may be fewer than pages)

    QByteArray bytes() const
    {
        QByteArray data;
        QBuffer b(&data);
        b.open(QIODevice::WriteOnly);
        QDataStream out(&b);
        out.setVersion(QDataStream::Qt_6_0);
        out.writeRawData("HRVREL", 6);
        out << quint16(1) << QStringLiteral("Relatório") << landscape << pages;
        for (quint32 p = 0; p < pagesWritten; ++p) {
            const int n = p == 0 ? itemsWritten : 0;
            out << (p == 0 ? items : quint32(0));
            for (int i = 0; i < n; ++i) {
                out << type << QRectF(10, 20, width, 30) << QStringLiteral("texto") << QString() << pixelSize << bold
                    << qint32(Qt::AlignLeft | Qt::AlignTop);
                out << colorSpec << quint16(0xFFFF) << quint16(0x1111) << quint16(0x2222) << quint16(0x3333)
                    << quint16(0);
                out << fillSpec << quint16(0xFFFF) << quint16(0) << quint16(0) << quint16(0) << quint16(0);
            }
        }
        return data;
    }
};

// The message of the refusal, or "" when the file loads (its pages are then painted, which is what
// a bad enum would trip over).
QString loadMessage(QByteArray data)
{
    QBuffer b(&data);
    b.open(QIODevice::ReadOnly);
    try {
        const WReport r = WReport::load(b);
        for (int i = 0; i < r.pages.size(); ++i)
            r.renderPage(i, 0.2);
        return {};
    } catch (const WError& e) {
        return e.message();
    }
}

TEST(ReportFile, CraftedFilesAreRefused)
{
    const QString bad = QStringLiteral("O arquivo não é um relatório válido.");
    // The crafted layout is the saved one: a sound crafted file loads with the values written.
    {
        QByteArray data = CraftedReport{}.bytes();
        QBuffer b(&data);
        b.open(QIODevice::ReadOnly);
        const WReport r = WReport::load(b);
        ASSERT_EQ(r.pages.size(), 1);
        ASSERT_EQ(r.pages[0].items.size(), 1);
        EXPECT_EQ(r.pages[0].items[0].color, QColor::fromRgba64(0x1111, 0x2222, 0x3333, 0xFFFF));
        EXPECT_FALSE(r.pages[0].items[0].fill.isValid());
        EXPECT_EQ(r.pages[0].items[0].type, WReportItem::Rect);
    }
    struct Case {
        const char* what;
        CraftedReport file;
    };
    const auto with = [](auto change) {
        CraftedReport c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"colour spec out of range", with([](CraftedReport& c) { c.colorSpec = 7; })},
        {"negative colour spec", with([](CraftedReport& c) { c.colorSpec = -3; })},
        {"fill spec out of range", with([](CraftedReport& c) { c.fillSpec = 42; })},
        {"colour in a spec never written (HSV)", with([](CraftedReport& c) { c.colorSpec = 2; })},
        {"extended RGB fill", with([](CraftedReport& c) { c.fillSpec = 5; })},
        {"item type out of range", with([](CraftedReport& c) { c.type = 3; })},
        {"bold neither 0 nor 1", with([](CraftedReport& c) { c.bold = 2; })},
        {"orientation out of range", with([](CraftedReport& c) { c.landscape = 2; })},
        {"font size 0", with([](CraftedReport& c) { c.pixelSize = 0; })},
        {"rect not finite", with([](CraftedReport& c) { c.width = std::nan(""); })},
        {"more items than the data holds", with([](CraftedReport& c) { c.items = 150000; })},
        {"one item more than written", with([](CraftedReport& c) { c.items = 2; })},
        {"one page more than written", with([](CraftedReport& c) { c.pages = 2; })},
        {"page count beyond the data", with([](CraftedReport& c) { c.pages = 19000; })},
        {"page count beyond the limit", with([](CraftedReport& c) { c.pages = 0xFFFFFFFF; })},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadMessage(c.file.bytes()), bad) << c.what;
    }
    // Every cut of a sound file is refused.
    const QByteArray whole = CraftedReport{}.bytes();
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_EQ(loadMessage(whole.left(n)), bad) << "cut at " << n;
}

TEST(Preview, NavigationStatusAndKeys)
{
    TWStringGrid g;
    fillReportGrid(g, 3, 25);
    g.GroupBreakPage = true;
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Três páginas";
    ASSERT_TRUE(rep.BuildReport(""));
    TWPreview w;
    w.SetReport(rep.takeReport());
    w.show();
    EXPECT_EQ(w.PageCount(), 3);
    EXPECT_EQ(w.PageText(), "Página 1 de 3");
    EXPECT_EQ(w.TitleText(), "Três páginas");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int page;
    } keys[] = {{Qt::Key_PageDown, {}, 2},
                {Qt::Key_PageDown, {}, 3},
                {Qt::Key_PageDown, {}, 3},
                {Qt::Key_PageUp, {}, 2},
                {Qt::Key_Home, {}, 1},
                {Qt::Key_End, {}, 3},
                {Qt::Key_PageUp, Qt::ControlModifier, 1},
                {Qt::Key_PageDown, Qt::ControlModifier, 3}};
    for (const Key& k : keys) {
        QTest::keyClick(&w, k.key, k.mods);
        EXPECT_EQ(w.CurrentPage(), k.page) << k.key;
    }
    // the page box: 0 or beyond the last page goes to page 1
    w.GoToTypedPage("2");
    EXPECT_EQ(w.CurrentPage(), 2);
    w.GoToTypedPage("0");
    EXPECT_EQ(w.CurrentPage(), 1);
    w.GoToPage(3);
    w.GoToTypedPage("9");
    EXPECT_EQ(w.CurrentPage(), 1);
    QLineEdit* ed = testui::Controle<QLineEdit>(w, "edPagina");
    ed->setText("3");
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(w.CurrentPage(), 3);

    // Down at the bottom of a page goes to the next; 100% shows the page larger than the window
    w.SetZoom(TWPreview::Zoom::Percent, 100);
    w.GoToPage(1);
    for (int i = 0; i < 60 && w.CurrentPage() == 1; ++i)
        QTest::keyClick(&w, Qt::Key_Down);
    EXPECT_EQ(w.CurrentPage(), 2);
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_EQ(w.CurrentPage(), 1);
    w.SetZoom(TWPreview::Zoom::FitWidth);
    EXPECT_TRUE(w.action("ZoomToWidth")->isChecked());
    EXPECT_FALSE(w.action("Zoom100")->isChecked());

    // thumbnails and the page view follow each other
    auto* thumbs = w.findChild<QListWidget*>("ThumbGrid");
    ASSERT_EQ(thumbs->count(), 3);
    thumbs->setCurrentRow(2);
    EXPECT_EQ(w.CurrentPage(), 3);
    w.GoToPage(2);
    EXPECT_EQ(thumbs->currentRow(), 1);

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST(Preview, GenerationRefusesCloseAndProgress)
{
    TWPreview w;
    w.show();
    w.BeginGeneration("Gerando");
    WReportPage page;
    w.AddPage(page);
    w.AddPage(page);
    w.AddPage(page);
    EXPECT_EQ(w.LastPage(), 2);  // the last page is still being written
    EXPECT_FALSE(w.action("Print")->isEnabled());
    w.SetProgress(3);
    EXPECT_EQ(w.ProgressText(), "");
    w.SetProgress(5);
    EXPECT_EQ(w.ProgressText(), "5%");
    w.SetProgress(8);
    EXPECT_EQ(w.ProgressText(), "5%");
    w.SetProgress(10);
    EXPECT_EQ(w.ProgressText(), "10%");
    w.SetProgress(100);
    EXPECT_EQ(w.ProgressText(), "");
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    w.EndGeneration();
    EXPECT_EQ(w.LastPage(), 3);
    EXPECT_TRUE(w.action("Print")->isEnabled());
    EXPECT_TRUE(w.close());
}

TEST(Preview, SaveFormatsAndLoad)
{
    struct Case {
        const char* name;
        int filter;
        TWPreview::SaveFormat format;
        const char* finalName;
    } cases[] = {
        {"a.pdf", 1, TWPreview::SaveFormat::Pdf, "a.pdf"}, {"a.HRP", 0, TWPreview::SaveFormat::Report, "a.HRP"},
        {"a", 0, TWPreview::SaveFormat::Pdf, "a.pdf"},     {"a", 1, TWPreview::SaveFormat::Report, "a.hrp"},
        {"a", -1, TWPreview::SaveFormat::Report, "a.hrp"},
    };
    for (const Case& c : cases) {
        QString n = c.name;
        EXPECT_EQ(TWPreview::SaveFormatFor(n, c.filter), c.format) << c.name;
        EXPECT_EQ(n, c.finalName);
    }

    TWStringGrid g;
    fillReportGrid(g, 2, 10);
    g.GroupBreakPage = true;
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Salvo";
    ASSERT_TRUE(rep.BuildReport(""));
    TWPreview w;
    w.SetReport(rep.takeReport());
    QTemporaryDir dir;
    w.SaveTo(dir.filePath("rel"), 1);
    w.SaveTo(dir.filePath("rel"), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("rel.hrp")));
    EXPECT_TRUE(QFile::exists(dir.filePath("rel.pdf")));

    TWPreview loaded;
    loaded.show();
    loaded.LoadFrom(dir.filePath("rel.hrp"));
    EXPECT_TRUE(loaded.LoadedFromFile());
    EXPECT_EQ(loaded.TitleText(), "rel.hrp");
    EXPECT_EQ(loaded.PageCount(), 2);
    EXPECT_FALSE(loaded.action("SaveReport")->isVisible());
    EXPECT_TRUE(loaded.action("Print")->isEnabled());
    EXPECT_THROW(loaded.LoadFrom(dir.filePath("nada.hrp")), WError);
    EXPECT_EQ(loaded.PageCount(), 2);  // a failed load keeps the pages shown
}

// The preview stays on top: the boxes its commands open belong to it, so they show above it, even
// when another window is the active one as the file dialog closes ("Relatório salvo em ...", the
// error of a file that cannot be opened). Real boxes, answered as they show.
TEST(Preview, BoxesItsCommandsOpenBelongToIt)
{
    TWStringGrid g;
    fillReportGrid(g, 1, 5);
    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Dono";
    ASSERT_TRUE(rep.BuildReport(""));
    TWPreview w;
    w.SetReport(rep.takeReport());
    w.show();
    QWidget other;
    other.show();
    QTemporaryDir dir;
    QFile bad(dir.filePath("ruim.hrp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nada");
    bad.close();
    const struct {
        const char* action;
        QString file;
        const char* text;
    } cases[] = {
        {"SaveReport", dir.filePath("salvo.pdf"), "Relatório salvo em "},
        {"LoadReport", dir.filePath("ruim.hrp"), ""},
    };
    for (const auto& c : cases) {
        other.activateWindow();
        QApplication::processEvents();
        QWidget* dono = nullptr;
        QString texto;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* fd = qobject_cast<QFileDialog*>(modal)) {
                // the file dialog closes with another window active
                fd->selectFile(c.file);
                other.activateWindow();
                static_cast<QDialog*>(fd)->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                dono = box->parentWidget();
                texto = box->text();
                box->accept();
            }
        });
        poll.start();
        w.action(QString::fromLatin1(c.action))->trigger();
        poll.stop();
        EXPECT_EQ(dono, &w) << c.action;
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.text))) << c.action << " " << texto.toStdString();
        EXPECT_FALSE(texto.isEmpty()) << c.action;
    }
    EXPECT_EQ(DonoDasMensagens(), QApplication::activeWindow()) << "the preview owns its commands' boxes only";
}

TEST(Preview, ImprimirGradeOpensThePreviewModally)
{
    TWStringGrid g;
    fillReportGrid(g, 3, 25);
    g.GroupBreakPage = true;
    int pages = -1;
    QString text;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TWPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        pages = w->PageCount();
        w->NextPage();
        text = w->PageText();
        w->close();
    });
    EXPECT_TRUE(ImprimirGrade(&g, "Lista", "Sub"));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(text, "Página 2 de 3");
    EXPECT_FALSE(ImprimirGrade(nullptr, "Lista", ""));
}

// Pictures of a filled grid and of a preview page, for looking at (not compared by pixels).
TEST(Screens, GridAndPreviewPictures)
{
    const QString dir = qEnvironmentVariable("TAVRINO_SCREENSHOT_DIR", QDir::currentPath());
    TWStringGrid g;
    g.resize(500, 300);
    fillReportGrid(g, 3, 6);
    g.setColWidths(0, 0);
    g.SelectRow(3);
    g.AddRowToSelection(4);
    g.show();
    QApplication::processEvents();
    EXPECT_TRUE(g.grab().save(dir + "/grid_filled.png"));

    TQRStringgridReport rep;
    rep.StringGrid = &g;
    rep.ReportTitle = "Lista de exemplo";
    ASSERT_TRUE(rep.BuildReport("Subtítulo"));
    TWPreview w;
    w.SetReport(rep.takeReport());
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + "/preview_page.png"));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
