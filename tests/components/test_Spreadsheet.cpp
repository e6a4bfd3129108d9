// Spreadsheet reading and grid export: workbooks written here with libxlsxwriter, a tiny BIFF8 .xls
// built byte by byte, damaged, encrypted and oversized files; the grid export read back.

#include "TWStringGrid.h"
#include "WErrors.h"
#include "WPlanilha.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <xlsxwriter.h>
#include <zip.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <vector>

// Stands in the global namespace, where QString is declared, because GoogleTest finds PrintTo by
// argument-dependent lookup. Moved into the unnamed namespace below it would no longer be found,
// and a failed EXPECT_EQ would not show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Runs f and hands back the message of the WError it raised, or a null string when f returns
// normally. A reader that wrongly accepts a bad file therefore shows up as an empty text compared
// with the expected message. Exceptions of other types are not caught here and end the test as
// failed.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const WError& e) {
        return e.message();
    }
    return QString();
}

class Spreadsheet : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one gets its own folder, and
    // the folder goes with its files when the fixture is destroyed. Tests can reuse file names
    // without meeting each other's files.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // A workbook with typed cells, formulas, shared strings and blanks; its last cell is F8.
    QString typedWorkbook(const QString& name = QStringLiteral("tipos.bin"))
    {
        // The default name ends in .bin, so a test that reads this workbook also shows that the
        // extension takes no part in recognising it.
        const QString file = path(name);
        lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Funcionarios");
        lxw_worksheet* second = workbook_add_worksheet(wb, "Outra");
        worksheet_write_string(second, 0, 0, "segunda", nullptr);
        // In an .xlsx file a date or a time is a plain number, and the cell's number format alone
        // tells it apart. These formats therefore decide which of the numbers below must read as
        // dates, times or figures.
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_format* time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm");
        lxw_format* builtinTime = workbook_add_format(wb);
        // A built-in format is stored as its id alone, with no format code in the styles, so a
        // reader that looks at format codes alone would take this cell for a number.
        format_set_num_format_index(builtinTime, 20);  // h:mm
        lxw_format* dateTime = workbook_add_format(wb);
        format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
        lxw_format* elapsed = workbook_add_format(wb);
        format_set_num_format(elapsed, "[h]:mm");
        lxw_format* quoted = workbook_add_format(wb);
        // The quoted word contains d, a and s, letters that also occur in date and time codes.
        // Text within quotes has to be skipped when a format is judged, or the 3 written with it
        // would turn into a date.
        format_set_num_format(quoted, "0 \"dias\"");
        lxw_format* bordered = workbook_add_format(wb);
        format_set_border(bordered, LXW_BORDER_THIN);

        worksheet_write_string(ws, 0, 0, "Registro", nullptr);
        worksheet_write_string(ws, 0, 1, "  Nome  ", nullptr);
        worksheet_write_string(ws, 0, 2, "Entrada", nullptr);
        worksheet_write_string(ws, 1, 0, "Nome", nullptr);  // shared string used twice
        worksheet_write_string(ws, 1, 1, "Nome", nullptr);
        // Eleven digits: more than a 32-bit integer holds, and to be shown without an exponent or
        // a decimal part.
        worksheet_write_number(ws, 2, 0, 12345678901.0, nullptr);
        worksheet_write_number(ws, 2, 1, 1.5, nullptr);
        // In doubles this sum is -0.30000000000000004; the expected text "-0,3" needs the noise of
        // the last digits rounded away.
        worksheet_write_number(ws, 2, 2, -0.1 - 0.2, nullptr);
        worksheet_write_number(ws, 3, 0, 43831, date);             // 01/01/2020
        // 0.35416666666 * 1440 = 509.99999999 minutes. Rounded that is 510, or 08:30; cut off it
        // would be 509, or 08:29.
        worksheet_write_number(ws, 3, 1, 0.35416666666, time);     // 08:30, not 08:29
        // 0.7493 * 1440 = 1078.992 minutes, and the nearest whole minute, 1079, is 17:59.
        worksheet_write_number(ws, 3, 2, 0.7493, builtinTime);     // 17:59,04 -> 17:59
        // The fraction is less than a tenth of a second short of midnight. Once the time rounds up
        // to 24:00 the day must move too, so the expected text is 02/01/2020 00:00 and not
        // 01/01/2020 00:00.
        worksheet_write_number(ws, 3, 3, 43831.999999, dateTime);  // rounds into the next day
        worksheet_write_number(ws, 3, 4, 1.5, elapsed);            // 36:00
        worksheet_write_number(ws, 3, 5, 3, quoted);               // a number, not a date
        // libxlsxwriter does not calculate formulas: the last argument is stored as the cached
        // result, and that is what a reader gets. It is given here as 12345678901 * 2, the value a
        // spreadsheet program would show.
        worksheet_write_formula_num(ws, 4, 0, "=A3*2", nullptr, 24691357802.0);
        worksheet_write_formula_str(ws, 4, 1, "=B2&\"x\"", nullptr, "Nomex");
        worksheet_write_number(ws, 5, 0, 59, date);  // before the false 29/02/1900
        // Serial 61 is 01/03/1900 when counted from 30/12/1899. Serial 59 counted the same way
        // would give 27/02/1900, so the early serials need one day more to reach the 28/02/1900
        // that is expected.
        worksheet_write_number(ws, 5, 1, 61, date);
        worksheet_write_boolean(ws, 5, 2, 1, nullptr);
        worksheet_write_string(ws, 6, 0, "   ", nullptr);  // blanks only: empty
        worksheet_write_blank(ws, 6, 1, bordered);         // formatted, no value
        // The last value of the sheet, in F8: it sets the used range to 8 rows and 6 columns. Its
        // surrounding blanks must be trimmed.
        worksheet_write_string(ws, 7, 5, " fim ", nullptr);
        worksheet_write_blank(ws, 20, 9, bordered);  // formatting beyond the values
        // The file is written at this point, and wb is freed with it, so neither wb nor its sheets
        // and formats may be used afterwards. EXPECT is used because the ASSERT macros return
        // without a value and do not compile in a function that returns a QString.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }

    // Adds date1904 to a written workbook's workbookPr.
    void setDate1904(const QString& file)
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(file).constData(), 0, &err);
        // A failed ASSERT leaves this helper alone; the calling test goes on and then fails on its
        // 1904 dates.
        ASSERT_TRUE(z);
        zip_file_t* f = zip_fopen(z, "xl/workbook.xml", 0);
        ASSERT_TRUE(f);
        QByteArray xml;
        char buf[4096];
        // zip_fread gives 0 at the end of the entry and -1 on an error; both end the loop, so a
        // failed read leaves xml short and the check for workbookPr is what notices it.
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;)
            xml.append(buf, int(n));
        zip_fclose(f);
        // Checked first because replace() does nothing when the text is absent: the file would
        // stay in the 1900 system and the test would fail later with a puzzling date.
        ASSERT_TRUE(xml.contains("<workbookPr "));
        xml.replace("<workbookPr ", "<workbookPr date1904=\"1\" ");
        // With a last argument of 0, zip_source_buffer neither copies nor frees the bytes, and
        // libzip reads them when the archive is closed, so they must still exist then. The value
        // is assigned in a separate statement because a static's initializer runs just once, and a
        // second call would write the first workbook's XML.
        static QByteArray keep;
        keep = xml;
        zip_source_t* s = zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0);
        // The overwrite flag replaces the entry of the same name; without it libzip refuses to add
        // a second xl/workbook.xml.
        ASSERT_GE(zip_file_add(z, "xl/workbook.xml", s, ZIP_FL_OVERWRITE), 0);
        ASSERT_EQ(zip_close(z), 0);
    }

    // A zip holding the given entries, stored or deflated.
    QString zipWith(const QString& name, const QList<QPair<QByteArray, QByteArray>>& entries)
    {
        // The sources added below point straight into the caller's byte arrays. The list is taken
        // by reference and outlives the call, so the bytes are still there when zip_close reads
        // and compresses them.
        const QString file = path(name);
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_TRUE(z);
        for (const auto& e : entries) {
            zip_source_t* s = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
            const zip_int64_t i = zip_file_add(z, e.first.constData(), s, ZIP_FL_OVERWRITE);
            EXPECT_GE(i, 0);
            // Level 1 is the quickest deflate setting. It matters for the entry of 201 MB of
            // blanks, which still shrinks to a small file.
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
        }
        EXPECT_EQ(zip_close(z), 0);
        return file;
    }
};

TEST_F(Spreadsheet, TypedCellsBecomeTheTextsTheImportsRead)
{
    const TPlanilha p = LerPlanilha(typedWorkbook());
    // The used range ends at the last cell holding a value (F8), not at formatted empty cells.
    EXPECT_EQ(p.Linhas, 8);
    EXPECT_EQ(p.Colunas, 6);
    // The pairs are column first, as in Celula(col, row), while libxlsxwriter takes the row first:
    // the date written at (3, 0) above is the case {0, 3} here.
    struct {
        int col, row;
        const char* text;
    } cases[] = {
        {0, 0, "Registro"},   {1, 0, "Nome"},       {2, 0, "Entrada"},
        {0, 1, "Nome"},       {1, 1, "Nome"},       {0, 2, "12345678901"},
        {1, 2, "1,5"},        {2, 2, "-0,3"},       {0, 3, "01/01/2020"},
        {1, 3, "08:30"},      {2, 3, "17:59"},      {3, 3, "02/01/2020 00:00"},
        {4, 3, "36:00"},      {5, 3, "3"},          {0, 4, "24691357802"},
        {1, 4, "Nomex"},      {0, 5, "28/02/1900"}, {1, 5, "01/03/1900"},
        {2, 5, "Verdadeiro"}, {0, 6, ""},           {1, 6, ""},
        {5, 7, "fim"},        {0, 7, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.Celula(c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;
}

TEST_F(Spreadsheet, SheetsByNameOrNumberAndThe1904DateSystem)
{
    const QString file = typedWorkbook();
    // The name is matched without regard to case: the sheet is called "Outra". The next two lines
    // show that a number counts the sheets from 1; "Plan9" is neither a name nor a number in this
    // file and must raise an error.
    EXPECT_EQ(LerPlanilha(file, QStringLiteral("outra")).Celula(0, 0), "segunda");
    EXPECT_EQ(LerPlanilha(file, QStringLiteral("2")).Celula(0, 0), "segunda");
    EXPECT_EQ(LerPlanilha(file, QStringLiteral("1")).Celula(0, 0), "Registro");
    EXPECT_EQ(errorOf([&] { LerPlanilha(file, QStringLiteral("Plan9")); }),
              QString::fromUtf8("A planilha \"Plan9\" não existe no arquivo."));

    setDate1904(file);
    const TPlanilha p = LerPlanilha(file);
    // The 1904 system starts 1462 days later than the 1900 one, so the cell that read 01/01/2020
    // moves by four years and one day. The time in the next check has no day part and must stay
    // the same.
    EXPECT_EQ(p.Celula(0, 3), "02/01/2024");  // 43831 days after 01/01/1904
    EXPECT_EQ(p.Celula(1, 3), "08:30");
}

TEST_F(Spreadsheet, GridGetsTheUsedRangeAndTwoEmptyRows)
{
    const QString file = path("c10.xlsx");
    lxw_workbook* wb = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "Titulo", nullptr);
    worksheet_write_number(ws, 9, 2, 7, nullptr);  // C10
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    // Declared before the grid on purpose: locals are destroyed in reverse order, so the grid goes
    // first and takes itself off its parent. The other way round, the parent would delete a grid
    // that lives on the stack.
    QWidget parent;
    TWStringGrid grid(&parent);
    // Starts larger than the sheet and holding old texts, so the checks prove that the grid
    // shrinks and that no old content stays. The sheet ends at C10: 3 columns, and 10 rows plus 2
    // empty ones make 12.
    grid.setColCount(8);
    grid.setRowCount(30);
    grid.setCells(7, 29, QStringLiteral("antigo"));
    grid.setCells(0, 0, QStringLiteral("antigo"));
    ASSERT_TRUE(LerPlanilhaExcel(grid, file));
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 12);
    EXPECT_EQ(grid.Cells(0, 0), "Titulo");
    EXPECT_EQ(grid.Cells(2, 9), "7");
    EXPECT_EQ(grid.Cells(2, 10), "");
    EXPECT_EQ(grid.Cells(2, 11), "");
    // Widths fit the texts: at least 60 + 20.
    EXPECT_GE(grid.ColWidths(1), 80);
}

// A BIFF8 workbook in an OLE2 container, as the old Excel wrote it: a shared-string table, a date,
// a time and a plain number.
QByteArray tinyXls()
{
    // Frames a BIFF record: a 16-bit type, a 16-bit length of the body and the body itself, low
    // byte first. The length leaves out these four header bytes, which the offsets computed
    // further down have to add.
    auto rec = [](quint16 type, const QByteArray& body) {
        QByteArray r;
        QDataStream s(&r, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s << type << quint16(body.size());
        r += body;
        return r;
    };
    // Writes its arguments one after another with no gaps. The width of a field comes from the
    // type of the argument, so the casts at the calls are part of the format: a bare 0 would be
    // written as four bytes.
    auto le = [](auto... v) {
        QByteArray r;
        QDataStream s(&r, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s.setFloatingPointPrecision(QDataStream::DoublePrecision);
        (s << ... << v);
        return r;
    };
    auto bof = [&](quint16 kind) {
        return rec(0x0809, le(quint16(0x0600), kind, quint16(0x0DBB), quint16(0x07CC), quint32(0), quint32(6)));
    };
    auto xf = [&](quint16 fmt) {
        return rec(0x00E0, le(quint16(0), fmt, quint16(0x0001), quint16(0x20), quint16(0), quint32(0), quint32(0),
                              quint16(0x20C0)));
    };
    // A string as the shared table holds it: a 16-bit character count, then a flag byte whose 0
    // means one byte per character. That is why "Admiss\xe3o" goes in as Latin-1, 0xE3 being the
    // letter ã.
    auto str8 = [](const QByteArray& latin1) {
        QByteArray r;
        QDataStream s(&r, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s << quint16(latin1.size()) << quint8(0);
        return r + latin1;
    };

    QByteArray globals = bof(0x0005) + rec(0x0042, le(quint16(1252)));
    // Fifteen plain formats fill the indexes 0 to 14, so that the three added next land on 15, 16
    // and 17, the numbers the cells refer to. Adding or removing one here would shift the meaning
    // of those cells.
    for (int i = 0; i < 15; ++i)
        globals += xf(0);
    globals += xf(0) + xf(14) + xf(20);  // cell formats 15, 16 (date) and 17 (time)
    const QByteArray strings[] = {"Nome", "Hora", "Admiss\xe3o", "Ana"};
    QByteArray sst = le(quint32(4), quint32(4));
    for (const auto& s : strings)
        sst += str8(s);
    const QByteArray sstRec = rec(0x00FC, sst);
    const QByteArray sheetName = "Plan1";
    // Size of the sheet's directory record, known before it is written because the position stored
    // in it depends on it: 4 bytes of record header, 4 of position, 2 of flags, 2 of length and
    // encoding, and the 5 letters of the name, 17 in all.
    const int boundSheetSize = 4 + 4 + 2 + 2 + sheetName.size();
    // A padding record keeps the stream above the mini-stream cut-off of 4096 bytes.
    const QByteArray padding = rec(0x005C, QByteArray(4200 - globals.size(), ' ').left(8000));
    // The sheet starts right after the workbook's records, and that offset has to be stored inside
    // one of them. It is summed up while globals still lacks the padding; the closing 4 is the end
    // record, a header without a body. The check after the sheet is built confirms the sum.
    const quint32 sheetPos = quint32(globals.size() + padding.size() + boundSheetSize + sstRec.size() + 4);
    globals += padding;
    globals += rec(0x0085, le(sheetPos, quint16(0), quint8(sheetName.size()), quint8(0)) + sheetName);
    globals += sstRec + rec(0x000A, {});

    auto labelSst = [&](quint16 row, quint16 col, quint32 i) { return rec(0x00FD, le(row, col, quint16(15), i)); };
    auto number = [&](quint16 row, quint16 col, quint16 xfi, double v) { return rec(0x0203, le(row, col, xfi, v)); };
    // The range record gives first row and one past the last, then the same for columns: rows 0 to
    // 1 and columns 0 to 3.
    QByteArray sheet = bof(0x0010) + rec(0x0200, le(quint32(0), quint32(2), quint16(0), quint16(4), quint16(0)));
    sheet += labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2);
    // The numbers carry formats 17, 16 and 15, so the same record type must come out as a time, a
    // date and a plain number. The values repeat those of typedWorkbook to show that both file
    // kinds give the same texts.
    sheet += labelSst(1, 0, 3) + number(1, 1, 17, 0.35416666666) + number(1, 2, 16, 43831) + number(1, 3, 15, 1.5);
    sheet += rec(0x000A, {});
    QByteArray stream = globals + sheet;
    EXPECT_EQ(quint32(globals.size()), sheetPos);

    // OLE2: sector 0 the FAT, sector 1 the directory, then the stream.
    const int sectors = (stream.size() + 511) / 512;
    // OLE2 allots whole sectors of 512 bytes, so the stream is filled up with zeros. A length of
    // 4500 bytes, for example, takes (4500 + 511) / 512 = 9 sectors, or 4608 bytes.
    stream.append(QByteArray(sectors * 512 - stream.size(), '\0'));
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0');
    header += le(quint16(0x3E), quint16(3), quint16(0xFFFE), quint16(9), quint16(6)) + QByteArray(6, '\0');
    header += le(quint32(0), quint32(1), quint32(1), quint32(0), quint32(4096), quint32(0xFFFFFFFE), quint32(0),
                 quint32(0xFFFFFFFE), quint32(0), quint32(0));
    // The last number written above is already the first of the header's 109 FAT slots and names
    // sector 0. The other 108 are marked free, which brings the header to 80 + 108 * 4 = 512
    // bytes, where sector 0 must begin.
    for (int i = 1; i < 109; ++i)
        header += le(quint32(0xFFFFFFFF));
    QByteArray fat = le(quint32(0xFFFFFFFD), quint32(0xFFFFFFFE));
    // Stream sector i is sector 2 + i of the file, and its entry names the one that follows, 3 +
    // i; the last holds the end mark. One FAT sector has room for 128 entries, the first two
    // already taken, so the stream may not exceed 126 sectors.
    for (int i = 0; i < sectors; ++i)
        fat += le(quint32(i + 1 < sectors ? 2 + i + 1 : 0xFFFFFFFE));
    while (fat.size() < 512)
        fat += le(quint32(0xFFFFFFFF));
    // Builds a directory entry of exactly 128 bytes: 64 for the UTF-16 name, 16 for its length,
    // type and links, 36 zeros, and 12 for start and size. The name length is in bytes and counts
    // the closing zero, 18 for "Workbook", and is 0 for an unused entry.
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            e += le(quint16(c.unicode()));
        e += le(quint16(0));
        e = e.leftJustified(64, '\0');
        e += le(quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2), type, quint8(1), quint32(0xFFFFFFFF),
                quint32(0xFFFFFFFF), child);
        e += QByteArray(16 + 4 + 16, '\0');
        e += le(start, size, quint32(0));
        return e;
    };
    // The root entry points to its child by index, 1, the Workbook entry that follows. The size
    // given there is globals plus sheet, since stream has already been padded and its own length
    // would be too large.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0) +
                           entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(globals.size() + sheet.size()));
    // Two unused entries complete the four that fill a 512-byte sector. The parts are then joined
    // in the order of their sector numbers, which the FAT and the header rely on.
    directory += entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    return header + fat + directory + stream;
}

TEST_F(Spreadsheet, LegacyXlsCellsTakeTheSameTexts)
{
    const QString file = path("antiga.xlsx");  // the name misleads: the content decides
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tinyXls());
    // Closing writes out what QFile still holds in its buffer; LerPlanilha opens the file by name
    // and would otherwise find it short.
    f.close();
    const TPlanilha p = LerPlanilha(file);
    ASSERT_EQ(p.Linhas, 2);
    ASSERT_EQ(p.Colunas, 4);
    EXPECT_EQ(p.Celula(2, 0), QString::fromUtf8("Admissão"));
    EXPECT_EQ(p.Celula(0, 1), "Ana");
    EXPECT_EQ(p.Celula(1, 1), "08:30");
    EXPECT_EQ(p.Celula(2, 1), "01/01/2020");
    EXPECT_EQ(p.Celula(3, 1), "1,5");
}

// The .xls library runs in a child: a reader that crashes or hangs there costs this process nothing.
TEST_F(Spreadsheet, LegacyXlsReaderThatDiesOrHangsReadsAsDamaged)
{
    const QString file = path("antiga.xls");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tinyXls());
    f.close();
    const QString damaged =
        QString::fromUtf8("O arquivo \"antiga.xls\" não é uma planilha do Excel (.xlsx ou .xls) ou está danificado.");
    // Clears the hook and the limit on any way out of the test, a failed assertion or an exception
    // included. Both outlive a single call, so a hook left behind would reach later reads in this
    // process.
    struct Reset {
        ~Reset()
        {
            PlanilhaXlsAntesDeLer({});
            PlanilhaXlsLimite(0);
        }
    } reset;
    // Three ways for the reader to fail: abort, a write through a null pointer, volatile so that
    // the compiler keeps it, and a sleep far beyond the time allowed. All must end in the same
    // message as a damaged file.
    const std::vector<std::function<void()>> hooks = {
        [] { std::abort(); },
        [] { *static_cast<volatile int*>(nullptr) = 1; },
        [] { ::sleep(30); },
    };
    PlanilhaXlsLimite(1500);
    for (const auto& hook : hooks) {
        PlanilhaXlsAntesDeLer(hook);
        QElapsedTimer t;
        t.start();
        try {
            LerPlanilha(file);
            ADD_FAILURE() << "read";
        } catch (const WError& e) {
            EXPECT_EQ(e.message(), damaged);
        }
        // Ten seconds lie well under the 30 of the sleeping hook, so the check fails if the child
        // is waited for to its end, yet they leave room for a slow machine.
        EXPECT_LT(t.elapsed(), 10000);
    }
    // An error raised in the child comes back with its own message.
    PlanilhaXlsAntesDeLer([] { throw WError(QStringLiteral("A planilha \"X\" não existe no arquivo.")); });
    // No sheet name is passed here, so a message about a sheet "X" can have come from the hook
    // alone.
    try {
        LerPlanilha(file);
        ADD_FAILURE() << "read";
    } catch (const WError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("A planilha \"X\" não existe no arquivo."));
    }
    // With the hook removed the same file reads normally, which shows that the failed attempts
    // left nothing behind that disturbs a later read.
    PlanilhaXlsAntesDeLer({});
    EXPECT_EQ(LerPlanilha(file).Celula(0, 1), "Ana");
}

TEST_F(Spreadsheet, DamagedEncryptedAndOversizedFilesAreRefusedWithAMessage)
{
    const QString damaged =
        QString::fromUtf8("O arquivo \"%1\" não é uma planilha do Excel (.xlsx ou .xls) ou está danificado.");
    // The QFile is destroyed when the lambda returns, which closes it, so the data is on disk
    // before the returned path reaches LerPlanilha.
    auto write = [&](const QString& name, const QByteArray& data) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path(name);
    };
    EXPECT_EQ(errorOf([&] { LerPlanilha(write("texto.xlsx", "Registro;Nome\n1;Ana\n")); }), damaged.arg("texto.xlsx"));
    // Begins with the signature of a zip entry but holds no archive behind it, so a look at the
    // first bytes alone would accept it.
    EXPECT_EQ(errorOf([&] { LerPlanilha(write("cortado.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, 'x'))); }),
              damaged.arg("cortado.xlsx"));
    // A workbook whose sheet XML breaks off, and one pointing at a shared string that is not there.
    const QByteArray workbook = "<workbook><sheets><sheet name=\"P\" sheetId=\"1\"/></sheets></workbook>";
    // The sheet ends inside the opening of a cell tag. These small zips carry no relationships or
    // styles, and "limite.xlsx" below reads although it is built the same way, so the refusal here
    // comes from the broken XML.
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(
                      zipWith("quebrado.xlsx", {{"xl/workbook.xml", workbook},
                                                {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c"}}));
              }),
              damaged.arg("quebrado.xlsx"));
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(zipWith("semtexto.xlsx",
                                      {{"xl/workbook.xml", workbook},
                                       {"xl/worksheets/sheet1.xml",
                                        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>"
                                        "</sheetData></worksheet>"}}));
              }),
              damaged.arg("semtexto.xlsx"));
    // The OLE2 signature followed by zeros: the first bytes announce an old workbook, but there is
    // no directory to find one in.
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(
                      write("xls.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0')));
              }),
              damaged.arg("xls.xls"));
    // A password-protected workbook is an OLE2 file with an encryption stream.
    QByteArray encrypted = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0');
    // The 14 letters of the stream's name in UTF-16, two bytes each, make the 28 given. The length
    // has to be passed because the text has a zero after each letter and would otherwise end at
    // the first one.
    encrypted += QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28) + QByteArray(512, '\0');
    EXPECT_EQ(errorOf([&] { LerPlanilha(write("senha.xlsx", encrypted)); }),
              QString::fromUtf8("A planilha \"senha.xlsx\" está protegida por senha. Abra-a no Excel, retire a senha, "
                                "salve-a e selecione-a novamente."));
    // A file that does not open is reported with its full path, while the messages about content
    // name just the file.
    EXPECT_EQ(errorOf([&] { LerPlanilha(path("nao-existe.xlsx")); }),
              QString::fromUtf8("Não foi possível abrir o arquivo \"%1\".").arg(path("nao-existe.xlsx")));

    // Limits: a value past row 100,000, a cell over 32 KB, an entry unpacking past 200 MB.
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(zipWith("linhas.xlsx", {{"xl/workbook.xml", workbook},
                                                      {"xl/worksheets/sheet1.xml",
                                                       "<worksheet><sheetData><row r=\"100001\"><c r=\"A100001\">"
                                                       "<v>1</v></c></row></sheetData></worksheet>"}}));
              }),
              QString::fromUtf8("A planilha tem mais de 100.000 linhas e não pode ser importada."));
    // The last row allowed, one before the refused 100001, so the pair pins the limit exactly. A
    // single value in the last row is enough to make the count 100000.
    EXPECT_EQ(LerPlanilha(zipWith("limite.xlsx", {{"xl/workbook.xml", workbook},
                                                  {"xl/worksheets/sheet1.xml",
                                                   "<worksheet><sheetData><row r=\"100000\"><c r=\"B100000\">"
                                                   "<v>1</v></c></row></sheetData></worksheet>"}}))
                  .Linhas,
              100000);
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(zipWith("celula.xlsx",
                                      {{"xl/workbook.xml", workbook},
                                       {"xl/worksheets/sheet1.xml",
                                        "<worksheet><sheetData><row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>" +
                                            QByteArray(40000, 'a') + "</t></is></c></row></sheetData></worksheet>"}}));
              }),
              QString::fromUtf8("A célula B1 tem mais de 32 KB de texto e a planilha não pode ser importada."));
    // Empty shared texts cost memory too: no more of them than a sheet may have cells.
    QByteArray texts = "<sst>";
    // The loop runs to 4000000 inclusive and so adds one text more than allowed. At 5 bytes each
    // that is about 20 MB, far below the 200 MB limit, so the count must be what refuses the file.
    for (int i = 0; i <= 4000000; ++i)
        texts += "<si/>";
    texts += "</sst>";
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(zipWith("textos.xlsx", {{"xl/workbook.xml", workbook},
                                                      {"xl/sharedStrings.xml", texts},
                                                      {"xl/worksheets/sheet1.xml", "<worksheet/>"}}));
              }),
              QString::fromUtf8("A planilha tem células demais (mais de 4.000.000 entre linhas e colunas) e não pode "
                                "ser importada."));
    // Blanks compress to very little, so the file on disk is small: the limit has to be applied to
    // what comes out of the unpacking and not to the size of the file.
    EXPECT_EQ(errorOf([&] {
                  LerPlanilha(zipWith("bomba.xlsx", {{"xl/workbook.xml", workbook},
                                                     {"xl/worksheets/sheet1.xml",
                                                      "<worksheet>" + QByteArray(201 * 1024 * 1024, ' ')}}));
              }),
              QString::fromUtf8("O conteúdo da planilha \"bomba.xlsx\" passa de 200 MB quando descompactado e não "
                                "pode ser importado."));
}

TEST_F(Spreadsheet, ExportWritesTitlesBoldLeavesHiddenColumnsEmptyAndEachGroupOnce)
{
    TWStringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(5);
    // A width of 0 hides the group column, so its cells stay empty in the export. ColGroupDisplay
    // names column 1 as the place for the group's text, which is expected in the first row of a
    // group and not repeated below it.
    grid.ColsWidth = {"0;L", "80", "120", "40"};
    grid.ColGroup = 0;
    grid.ColGroupDisplay = 1;
    const char* rows[][4] = {
        {"Grupo", "", "Nome", "Horas"},   {"Vendas", "", "Ana", "8:00"},   {"Vendas", "", "Bia", "7:30"},
        {"Fábrica", "", "Caio", "44:00"}, {"Fábrica", "", "Duda", "1:00"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setCells(c, r, QString::fromUtf8(rows[r][c]));
    const QString file = path("grade.xlsx");
    GravarGradeExcel(grid, file);
    const TPlanilha p = LerPlanilha(file);
    ASSERT_EQ(p.Linhas, 5);
    ASSERT_EQ(p.Colunas, 4);
    const char* expected[][4] = {
        {"", "", "Nome", "Horas"},        {"", "Vendas", "Ana", "8:00"}, {"", "", "Bia", "7:30"},
        {"", "Fábrica", "Caio", "44:00"}, {"", "", "Duda", "1:00"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(p.Celula(c, r), QString::fromUtf8(expected[r][c])) << c << "," << r;

    // Row 0 bold; widths from the longest text.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    ASSERT_TRUE(z);
    // Returns an empty array for an entry that does not exist, so a missing part fails the checks
    // below instead of crashing the test.
    auto entry = [&](const char* name) {
        QByteArray xml;
        zip_file_t* f = zip_fopen(z, name, 0);
        char buf[4096];
        for (zip_int64_t n; f && (n = zip_fread(f, buf, sizeof buf)) > 0;)
            xml.append(buf, int(n));
        if (f)
            zip_fclose(f);
        return xml;
    };
    const QByteArray styles = entry("xl/styles.xml");
    const QByteArray sheet = entry("xl/worksheets/sheet1.xml");
    // The archive was opened just to look inside; this releases it without writing anything.
    zip_discard(z);
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("Tahoma"));
    EXPECT_TRUE(sheet.contains("<c r=\"C1\" s=\"1\"")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<c r=\"C2\" s=\"2\"")) << sheet.constData();
    // The sheet counts columns from 1, so 4 is the grid's column 3. Five characters at 7 pixels
    // plus 5 of padding give 40 / 7, stored in steps of 1/256 as 5.7109375; the check compares the
    // beginning of that number.
    EXPECT_TRUE(sheet.contains("<col min=\"4\" max=\"4\" width=\"5.7")) << sheet.constData();  // "Horas", "44:00"

    // A file that cannot be written is reported and nothing is left behind.
    EXPECT_EQ(errorOf([&] { GravarGradeExcel(grid, path("nao/existe.xlsx")); }),
              QString::fromUtf8("Não foi possível gravar o arquivo \"%1\".").arg(path("nao/existe.xlsx")));
}

// A grid with column kinds: what reads as its kind is written typed, anything else as the text it
// shows; a column of hours with a negative one, or with a text among them, stays text whole; group
// and total rows are texts.
TEST_F(Spreadsheet, ExportWritesTypedCellsOnlyWhereTheTextReadsAsItsKind)
{
    TWStringGrid grid;
    grid.setColCount(6);
    grid.setRowCount(5);
    grid.setFixedRows(1);
    grid.ColsKind = {TWColumnKind::Integer,  TWColumnKind::Number, TWColumnKind::Date,
                     TWColumnKind::DateTime, TWColumnKind::Text,   TWColumnKind::Text};
    const char* rows[][6] = {
        {"Registro", "Valor", "Data", "Momento", "Horas", "Misto"},
        {"1234567890123456", "12,5", "1899-12-31", "2019-01-15 08:00:00", "8:00", "1:00"},
        {"42", "abc", "2019-01-15", "2019-01-15 17:30:00", "-0:30", "Folga"},
        {"_Total 2", "", "", "", "", ""},
        {"7", "-0,75", "15/01/2019", "", "12:00", "2:00"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            grid.setCells(c, r, QString::fromUtf8(rows[r][c]));
    // The kind set on the row, and not its text, marks it as a total. Its "_Total 2" stands in an
    // integer column and must come out as text, with the underscore that the grid itself leaves
    // out when drawing.
    grid.setRowKind(3, TWRowKind::Total);
    const QString file = path("tipos.xlsx");
    GravarGradeExcel(grid, file);
    const TPlanilha p = LerPlanilha(file);
    using T = TTipoCelula;
    // Numbers and dates are judged cell by cell: "abc" does not stop "-0,75" in the same column
    // from being a number. Hours are judged for the column as a whole: "12:00" stays text because
    // of the "-0:30" two rows above it, and "1:00" because of "Folga".
    const struct {
        int col, row;
        const char* text;
        T tipo;
    } cells[] = {
        {0, 0, "Registro", T::Texto},
        {0, 1, "1234567890123456", T::Texto},  // past 15 digits: the digits as they are
        {0, 2, "42", T::Numero},
        {0, 3, "_Total 2", T::Texto},
        {0, 4, "7", T::Numero},
        {1, 1, "12,5", T::Numero},
        {1, 2, "abc", T::Texto},
        {1, 4, "-0,75", T::Numero},
        {2, 1, "1899-12-31", T::Texto},  // before the sheets' first day
        {2, 2, "15/01/2019", T::Data},
        {2, 4, "15/01/2019", T::Data},
        {3, 1, "15/01/2019 08:00", T::DataHora},
        {3, 2, "15/01/2019 17:30", T::DataHora},
        {4, 1, "8:00", T::Texto},  // a negative hour in the column
        {4, 2, "-0:30", T::Texto},
        {4, 4, "12:00", T::Texto},
        {5, 1, "1:00", T::Texto},  // hours and a text
        {5, 2, "Folga", T::Texto},
    };
    for (const auto& c : cells) {
        EXPECT_EQ(p.Celula(c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;
        EXPECT_EQ(int(p.Tipo(c.col, c.row)), int(c.tipo)) << c.col << "," << c.row;
    }
}

TEST(SpreadsheetTexts, NumbersTimesAndDates)
{
    // Each value goes through the three text functions. 0.999999 rounds up to midnight as a time,
    // but the date alone ignores the fraction and stays on the same day. Serial 60 gives
    // 28/02/1900, the same as 59. 1e20 lies beyond any calendar date, so the date falls back to
    // the number's text and the time to 00:00.
    struct {
        double v;
        const char* number;
        const char* time;
        const char* date;
    } cases[] = {
        {0, "0", "00:00", "30/12/1899"},
        {0.5, "0,5", "12:00", "30/12/1899"},
        {0.999999, "0,999999", "00:00", "30/12/1899"},
        {1, "1", "00:00", "01/01/1900"},  // the 1900 system shifts serials below 61
        {60, "60", "00:00", "28/02/1900"},
        {45000.75, "45000,75", "18:00", "15/03/2023"},
        {1e20, "1e+20", "00:00", "1e+20"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlanilhaTextoNumero(c.v), QString::fromUtf8(c.number)) << c.v;
        EXPECT_EQ(PlanilhaTextoHora(c.v), QString::fromUtf8(c.time)) << c.v;
        EXPECT_EQ(PlanilhaTextoData(c.v, false), QString::fromUtf8(c.date)) << c.v;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before the first widget is created, and several tests build
    // grids, so it is set up ahead of the test run and outlives it.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
