/*
 * Reads one sheet of an .xlsx or .xls file into a table of texts, and writes a string grid as
 * .xlsx. LerPlanilha picks the reader by the first bytes: zip files are streamed as XML by Xlsx,
 * OLE2 files go to lerXls, whose child process sends the cells back through a pipe. Both readers
 * collect cells in a Coletor, which enforces the size limits before the table is built. For
 * writing, colunasPlanilha settles a type per column from all its data rows, then each cell is
 * written in that type or falls back to text. Bad input is reported as a WError carrying a message
 * for the user.
 */
#include "WPlanilha.h"

#include "TWRegistry.h"
#include "TWStringGrid.h"
#include "WErrors.h"
#include "WGraphics.h"
#include "WFileDialogs.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDataStream>
#include <QElapsedTimer>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

// Weak, so the program links without a sanitizer too; the address is then null and has to be
// tested before a call.
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace {

QString msgNaoPlanilha(const QString& file)
{
    return QStringLiteral("O arquivo \"%1\" não é uma planilha do Excel (.xlsx ou .xls) ou está danificado.")
        .arg(QFileInfo(file).fileName());
}

// [[noreturn]] on these helpers lets a function with a result end in such a call, as LerPlanilha
// does.
[[noreturn]] void corrompido(const QString& file) { throw WError(msgNaoPlanilha(file)); }

[[noreturn]] void protegido(const QString& file)
{
    throw WError(QStringLiteral("A planilha \"%1\" está protegida por senha. Abra-a no Excel, retire a senha, "
                                "salve-a e selecione-a novamente.")
                     .arg(QFileInfo(file).fileName()));
}

[[noreturn]] void linhasDemais()
{
    throw WError(QStringLiteral("A planilha tem mais de 100.000 linhas e não pode ser importada."));
}

[[noreturn]] void celulasDemais()
{
    throw WError(QStringLiteral("A planilha tem células demais (mais de 4.000.000 entre linhas e colunas) "
                                "e não pode ser importada."));
}

// The reference is put into the message as it comes: a cell address from .xlsx, a row and column
// such as L3C2 from .xls, or the number of a shared text.
[[noreturn]] void textoDemais(const QString& ref)
{
    throw WError(
        QStringLiteral("A célula %1 tem mais de 32 KB de texto e a planilha não pode ser importada.").arg(ref));
}

[[noreturn]] void planilhaInexistente(const QString& sheet)
{
    throw WError(QStringLiteral("A planilha \"%1\" não existe no arquivo.").arg(sheet));
}

// Sparse cells while reading; the grid is built once the used range is known.
struct Coletor {
    // B12 (row 11, column 1) has the key 11 * 16384 + 1 = 180225; dividing gives the row back, the
    // remainder the column. This holds only while columns stay below 16384.
    QMap<qint64, QString> cells;  // key row * 16384 + col
    // Same keys as cells. Only types other than Texto are stored, so a missing key means text.
    QHash<qint64, TTipoCelula> tipos;
    // Counts, one past the highest used index, not the indexes themselves.
    int rows = 0, cols = 0;
    void put(int row, int col, const QString& text, TTipoCelula tipo = TTipoCelula::Texto)
    {
        // Blank cells are ignored before any limit is tested, so formatted but empty cells neither
        // enlarge the sheet nor get it refused.
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        if (row >= PlanilhaMaxLinhas)
            linhasDemais();
        rows = std::max(rows, row + 1);
        cols = std::max(cols, col + 1);
        // The limit is on the whole rectangle, because planilha() allocates it all: two lone cells
        // in row 50,000 and column 100 already make 5,000,000 and are refused.
        if (qint64(rows) * cols > PlanilhaMaxCelulas)
            celulasDemais();
        // If a file gives the same cell twice, the last text wins; the type is replaced or removed
        // along with it, so no old type stays on a new text.
        cells.insert(qint64(row) * 16384 + col, t);
        if (tipo != TTipoCelula::Texto)
            tipos.insert(qint64(row) * 16384 + col, tipo);
        else
            tipos.remove(qint64(row) * 16384 + col);
    }
    TPlanilha planilha() const
    {
        // All rows get the full width, so any index inside Linhas and Colunas can be read; cells
        // not in the file are empty strings.
        TPlanilha p;
        p.Linhas = rows;
        p.Colunas = cols;
        p.Celulas.fill(QStringList(), rows);
        for (QStringList& l : p.Celulas)
            l.resize(cols);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            p.Celulas[int(it.key() / 16384)][int(it.key() % 16384)] = it.value();
        p.Tipos = tipos;
        return p;
    }
};

QDate dataSerial(double serial, bool date1904)
{
    // The fraction is the time of day and is dropped here. In the 1904 system serial 0 is the
    // first of January 1904.
    const qint64 days = qint64(std::floor(serial));
    if (date1904)
        return QDate(1904, 1, 1).addDays(days);
    // The 1900 system counts a 29 February 1900 that never was: serials up to 59 are one day later.
    if (days >= 61 || days < 1)
        return QDate(1899, 12, 30).addDays(days);
    // 60 is the day that did not exist, shown as 28 February. Its neighbours: 59 gives 28/02/1900
    // by the later base, 61 gives 01/03/1900 by the earlier one.
    if (days == 60)
        return QDate(1900, 2, 28);
    return QDate(1899, 12, 31).addDays(days);
}

// What a number format shows: a date, a time of day, elapsed hours, both or neither.
enum class Formato { Numero, Data, Hora, HoraDecorrida, DataHora };

Formato classificarFormato(int id, const QString& code)
{
    // Files name built-in formats by number alone, so the id decides only when there is no code.
    // Id 46 is the built-in one with elapsed hours, which may pass 24.
    if (code.isEmpty()) {
        if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
            return Formato::Data;
        if (id == 22)
            return Formato::DataHora;
        if ((id >= 18 && id <= 21) || id == 45 || id == 47 || id == 32 || id == 33)
            return Formato::Hora;
        if (id == 46)
            return Formato::HoraDecorrida;
        return Formato::Numero;
    }
    // Only the first section counts; quoted texts, escaped characters and [colour] tags say nothing.
    QString plain;
    // `plain` gathers the letters that mean something; `elapsed` remembers a bracketed hour,
    // minute or second part.
    bool quoted = false, elapsed = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // These three signs take the following character with them, so the "d" in "0\d" is not
            // read as a day.
            ++i;
        } else if (c == QLatin1Char('[')) {
            // "[h]:mm" sets elapsed and leaves ":mm"; a locale tag such as "[$-416]" is skipped
            // whole. With no closing bracket the rest of the code counts as the tag and the scan
            // ends.
            const int end = code.indexOf(QLatin1Char(']'), i);
            const QString tag = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!tag.isEmpty() &&
                (tag[0] == QLatin1Char('h') || tag[0] == QLatin1Char('m') || tag[0] == QLatin1Char('s')))
                elapsed = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            plain += c.toLower();
        }
    }
    // The letter m is not tested, since it stands for months and for minutes; y and d settle the
    // date, h and s the time.
    const bool date = plain.contains(QLatin1Char('y')) || plain.contains(QLatin1Char('d'));
    const bool time = elapsed || plain.contains(QLatin1Char('h')) || plain.contains(QLatin1Char('s'));
    if (date && time)
        return Formato::DataHora;
    if (date)
        return Formato::Data;
    if (time)
        return elapsed ? Formato::HoraDecorrida : Formato::Hora;
    return Formato::Numero;
}

// Hours are not wrapped at 24: 1510 minutes give "25:10". Callers that want a time of day reduce
// the minutes first. Minutes must not be negative.
QString hhnn(qint64 minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString textoFormatado(double v, Formato f, bool date1904)
{
    switch (f) {
    case Formato::Numero:
        return PlanilhaTextoNumero(v);
    case Formato::Data:
        return PlanilhaTextoData(v, date1904);
    case Formato::Hora:
        return PlanilhaTextoHora(v);
    case Formato::HoraDecorrida:
        // Negative or huge values have no sensible hour text and stay numbers. Otherwise 1.5 days
        // are 2160 minutes, shown as "36:00".
        if (v < 0 || v > 1e7)
            return PlanilhaTextoNumero(v);
        return hhnn(std::llround(v * 1440.0));
    case Formato::DataHora: {
        if (v < 0 || v > 3e6)
            return PlanilhaTextoNumero(v);
        // Rounding to the minute may carry into the next day.
        const qint64 minutes = std::llround(v * 1440.0);
        // Day and time are both taken from the rounded minutes, so they agree: 45000.99999 becomes
        // 64,801,440 minutes, which is day 45001 at 00:00, not day 45000 at 24:00.
        const qint64 days = minutes / 1440;
        return PlanilhaTextoData(double(days), date1904) + QLatin1Char(' ') + hhnn(minutes % 1440);
    }
    }
    return PlanilhaTextoNumero(v);
}

// "B12" -> row 11, col 1; false when it is not a cell reference.
bool referencia(QStringView ref, int& row, int& col)
{
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, so column index 27.
        // Stopping above 16384 also keeps the column inside Coletor's key.
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    // Letters alone or digits alone are not a reference.
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        r = r * 10 + ref[i].digitValue();
        // Stopping here keeps a long run of digits from overflowing. The row is clamped, not
        // refused, so that it still fails later as a sheet with too many rows.
        if (r > 2000000)
            break;
    }
    if (r < 1)
        return false;
    row = int(std::min<qint64>(r, 2000000)) - 1;
    col = int(c) - 1;
    return true;
}

// ---------------------------------------------------------------- xlsx

class Xlsx {
public:
    // Opens for reading only. A file that libzip cannot open is reported as damaged, and the
    // object then does not come into being.
    explicit Xlsx(const QString& file) : m_file(file)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
        if (!m_zip)
            corrompido(file);
    }
    // Discard closes the archive without writing anything back.
    ~Xlsx() { zip_discard(m_zip); }
    // The destructor owns the zip handle; a copy would close it twice.
    Xlsx(const Xlsx&) = delete;
    Xlsx& operator=(const Xlsx&) = delete;

    // For the entries a workbook may lack; parse treats a missing entry as damage, so optional
    // ones are asked for here first.
    bool has(const QString& name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }

    // Streams one entry through an XML reader; the handler sees every token. Refuses entries that
    // unpack to more than the limit, whatever their header claims.
    void parse(const QString& name, const std::function<void(QXmlStreamReader&)>& handler) const
    {
        zip_file_t* f = zip_fopen(m_zip, name.toUtf8().constData(), 0);
        if (!f)
            corrompido(m_file);
        // Closes the entry also when the handler or a limit throws.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(f, zip_fclose);
        QXmlStreamReader xml;
        QByteArray buf(256 * 1024, Qt::Uninitialized);
        qint64 total = 0;
        auto feed = [&]() -> bool {
            const zip_int64_t n = zip_fread(f, buf.data(), zip_uint64_t(buf.size()));
            if (n < 0)
                corrompido(m_file);
            if (n == 0)
                return false;
            // Counts bytes really unpacked, so the limit works while streaming and nothing larger
            // is ever held.
            total += n;
            if (total > PlanilhaMaxEntrada)
                throw WError(QStringLiteral("O conteúdo da planilha \"%1\" passa de 200 MB quando descompactado e "
                                            "não pode ser importado.")
                                 .arg(QFileInfo(m_file).fileName()));
            // Passes a copy, because buf is overwritten by the next chunk.
            xml.addData(QByteArray(buf.constData(), int(n)));
            return true;
        };
        feed();
        for (;;) {
            const auto token = xml.readNext();
            if (xml.hasError()) {
                // Running out of data in mid-document is the one error that can be mended: another
                // chunk is added and reading goes on. If the entry has no more, the XML is cut
                // short and the file counts as damaged.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
                    continue;
                corrompido(m_file);
            }
            if (token == QXmlStreamReader::EndDocument)
                break;
            handler(xml);
        }
    }

    TPlanilha read(const QString& sheet)
    {
        // Order matters: the workbook gives the sheet's entry and the date system, and cells refer
        // to shared texts and styles by index, so those lists must be complete before the sheet.
        // The lists are only appended to, so one object serves one read.
        readWorkbook(sheet);
        if (has(QStringLiteral("xl/sharedStrings.xml")))
            readSharedStrings();
        if (has(QStringLiteral("xl/styles.xml")))
            readStyles();
        return readSheet();
    }

private:
    // Targets are relative to "xl/": "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". A
    // leading slash or "../" means the archive's root instead.
    static QString resolve(const QString& target)
    {
        if (target.startsWith(QLatin1Char('/')))
            return target.mid(1);
        QString t = target;
        QString base = QStringLiteral("xl/");
        while (t.startsWith(QLatin1String("../"))) {
            t = t.mid(3);
            base.clear();
        }
        return base + t;
    }

    void readWorkbook(const QString& sheet)
    {
        struct Folha {
            QString name, rid;
        };
        QList<Folha> sheets;
        parse(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& x) {
            if (!x.isStartElement())
                return;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = x.attributes().value(QLatin1String("date1904")).toString().toLower();
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet")) {
                QString rid;
                // The id attribute carries a namespace prefix; comparing the local name finds it
                // whatever the prefix is, and does not confuse it with sheetId.
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                sheets << Folha{x.attributes().value(QLatin1String("name")).toString(), rid};
            }
        });
        if (sheets.isEmpty())
            corrompido(m_file);
        int index = -1;
        if (sheet.trimmed().isEmpty()) {
            index = 0;
        } else {
            // Names are tried before numbers, so a sheet called "2" wins over the second sheet.
            // Numbers count from 1, names ignore case, and an empty request takes the first sheet.
            for (int i = 0; i < sheets.size() && index < 0; ++i)
                if (sheets[i].name.compare(sheet.trimmed(), Qt::CaseInsensitive) == 0)
                    index = i;
            bool ok = false;
            const int n = sheet.trimmed().toInt(&ok);
            if (index < 0 && ok && n >= 1 && n <= sheets.size())
                index = n - 1;
        }
        if (index < 0)
            planilhaInexistente(sheet);
        QHash<QString, QString> targets;
        const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        if (has(rels))
            parse(rels, [&](QXmlStreamReader& x) {
                if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                    targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                                   x.attributes().value(QLatin1String("Target")).toString());
            });
        const QString target = targets.value(sheets[index].rid);
        // Without a usable relationship the customary entry name is tried: the first sheet is
        // sheet1.xml.
        m_sheetEntry = target.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1) : resolve(target);
        if (!has(m_sheetEntry))
            corrompido(m_file);
    }

    void readSharedStrings()
    {
        QString current;
        // Text counts only inside t and outside rPh, which holds a reading aid for the text and
        // would otherwise be mixed into it.
        int depthT = 0, depthPhonetic = 0;
        parse(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& x) {
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("si"))
                    current.clear();
                else if (x.name() == QLatin1String("t"))
                    ++depthT;
                else if (x.name() == QLatin1String("rPh"))
                    ++depthPhonetic;
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("si")) {
                    // Each text costs memory even when empty: no more texts than a sheet may have cells.
                    if (m_shared.size() >= PlanilhaMaxCelulas)
                        celulasDemais();
                    // Empty texts are stored too: cells refer to a text by its position, and
                    // skipping one would shift all the later ones.
                    m_shared << current;
                    current.clear();
                } else if (x.name() == QLatin1String("t")) {
                    --depthT;
                } else if (x.name() == QLatin1String("rPh")) {
                    --depthPhonetic;
                }
            } else if (x.isCharacters() && depthT > 0 && depthPhonetic == 0) {
                // Appends, because one text may be split into formatted runs: "Ab" and "c" join to
                // "Abc". The size is tested at each piece, so a huge text stops early.
                current += x.text();
                if (current.size() > PlanilhaMaxTextoCelula)
                    textoDemais(QStringLiteral("de texto %1").arg(m_shared.size() + 1));
            }
        });
    }

    void readStyles()
    {
        QHash<int, QString> codes;
        // Style files also hold xf elements outside cellXfs; only those inside it are numbered by
        // a cell's s attribute.
        bool inXfs = false;
        parse(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader& x) {
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 x.attributes().value(QLatin1String("formatCode")).toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    // Appended in file order, so the position is the style number of the cells.
                    // The codes are already known because numFmts stands before cellXfs in the
                    // format. A built-in id finds no code and is classified by its number.
                    m_formats << classificarFormato(id, codes.value(id));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            }
        });
    }

    TPlanilha readSheet()
    {
        Coletor out;
        // These variables carry the reading position from one token to the next; they belong to
        // the current cell until its end tag.
        int row = -1, col = -1;
        QString ref, type, value;
        int style = 0;
        bool inValue = false, inInline = false, inText = false, inPhonetic = false;
        parse(m_sheetEntry, [&](QXmlStreamReader& x) {
            if (x.isStartElement()) {
                const auto n = x.name();
                if (n == QLatin1String("row")) {
                    bool ok = false;
                    const qint64 r = x.attributes().value(QLatin1String("r")).toLongLong(&ok);
                    // The row number is optional: without it the row follows the last one. It is
                    // clamped before the narrowing to int, so a huge number does not wrap.
                    row = ok ? int(std::min<qint64>(r, 2000000)) - 1 : row + 1;
                    col = -1;
                } else if (n == QLatin1String("c")) {
                    ref = x.attributes().value(QLatin1String("r")).toString();
                    int rr = 0, cc = 0;
                    // A cell's own reference overrides the row element. Without a readable one,
                    // the cell goes right of the previous one, starting from column 0 after a row
                    // tag.
                    if (referencia(ref, rr, cc)) {
                        row = rr;
                        col = cc;
                    } else {
                        ++col;
                    }
                    type = x.attributes().value(QLatin1String("t")).toString();
                    style = x.attributes().value(QLatin1String("s")).toInt();
                    value.clear();
                } else if (n == QLatin1String("v")) {
                    inValue = true;
                } else if (n == QLatin1String("is")) {
                    inInline = true;
                } else if (n == QLatin1String("t")) {
                    inText = true;
                } else if (n == QLatin1String("rPh")) {
                    inPhonetic = true;
                }
            } else if (x.isEndElement()) {
                const auto n = x.name();
                if (n == QLatin1String("v"))
                    inValue = false;
                else if (n == QLatin1String("is"))
                    inInline = false;
                else if (n == QLatin1String("t"))
                    inText = false;
                else if (n == QLatin1String("rPh"))
                    inPhonetic = false;
                else if (n == QLatin1String("c")) {
                    // Reached by a cell outside a row, or in a row numbered 0, which would give
                    // index -1.
                    if (row < 0 || col < 0)
                        corrompido(m_file);
                    // Tested before the conversion, so a far row is reported as too many rows and
                    // not by whatever is wrong with its value.
                    if (row >= PlanilhaMaxLinhas && !value.trimmed().isEmpty())
                        linhasDemais();
                    TTipoCelula tipo = TTipoCelula::Texto;
                    const QString texto = cellText(type, style, value, &tipo);
                    out.put(row, col, texto, tipo);
                }
            } else if (x.isCharacters() && (inValue || (inInline && inText && !inPhonetic))) {
                value += x.text();
                if (value.size() > PlanilhaMaxTextoCelula)
                    textoDemais(ref);
            }
        });
        return out.planilha();
    }

    QString cellText(const QString& type, int style, const QString& v, TTipoCelula* tipo) const
    {
        *tipo = TTipoCelula::Texto;
        // The value is an index into the shared texts; one outside the list means a damaged file.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= m_shared.size())
                corrompido(m_file);
            return m_shared[i];
        }
        // Inline texts, texts computed by formulas and error values such as "#DIV/0!" are taken as
        // they stand.
        if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e"))
            return v;
        if (type == QLatin1String("b")) {
            *tipo = TTipoCelula::Logico;
            return v.trimmed() == QLatin1String("1") ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
        }
        if (type == QLatin1String("d")) {
            // An ISO date; at midnight it counts as a plain date and is shown without its time. An
            // unreadable one stays as the text in the file.
            const QDateTime dt = QDateTime::fromString(v.trimmed(), Qt::ISODate);
            if (!dt.isValid())
                return v;
            *tipo = dt.time() == QTime(0, 0) ? TTipoCelula::Data : TTipoCelula::DataHora;
            return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                            : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        }
        if (v.trimmed().isEmpty())
            return QString();
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        if (!ok)
            return v;
        // A style number beyond the list gives a plain number. The same serial 0.5 is "0,5" as a
        // number and "12:00" as a time, so the style alone decides.
        const Formato f = m_formats.value(style, Formato::Numero);
        switch (f) {
        case Formato::Numero:
            *tipo = TTipoCelula::Numero;
            break;
        case Formato::Data:
            *tipo = TTipoCelula::Data;
            break;
        case Formato::Hora:
            *tipo = TTipoCelula::Hora;
            break;
        case Formato::HoraDecorrida:
            *tipo = TTipoCelula::HoraDecorrida;
            break;
        case Formato::DataHora:
            *tipo = TTipoCelula::DataHora;
            break;
        }
        return textoFormatado(d, f, m_date1904);
    }

    QString m_file;
    zip_t* m_zip = nullptr;
    bool m_date1904 = false;
    QString m_sheetEntry;
    QStringList m_shared;
    QVector<Formato> m_formats;
};

// ---------------------------------------------------------------- xls

// An Office file encrypted with a password is an OLE2 container with an "EncryptionInfo" stream.
bool conteinerCriptografado(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The name in UTF-16, two bytes a letter: 14 letters make 28 bytes. The length is given
    // because the zero bytes would end a plain C string.
    const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    QByteArray tail;
    while (!f.atEnd()) {
        const QByteArray chunk = tail + f.read(1024 * 1024);
        if (chunk.contains(name))
            return true;
        // Keeps the end of this chunk in front of the next one, so a name lying across the 1 MB
        // border is still found.
        tail = chunk.right(name.size());
    }
    return false;
}

QString isoParaTexto(const QString& iso, int type)
{
    if (type == FREEXL_CELL_DATE) {
        const QDate d = QDate::fromString(iso, QStringLiteral("yyyy-MM-dd"));
        // A text that does not parse is handed on unchanged; the other kinds below do the same.
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
    }
    if (type == FREEXL_CELL_TIME) {
        const QTime t = QTime::fromString(iso, QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            return iso;
        // 23:59:45 rounds to 1440 minutes, and the remainder brings it back to "00:00".
        return hhnn(std::llround(t.msecsSinceStartOfDay() / 60000.0) % 1440);
    }
    const QDateTime dt = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return iso;
    // Rounds to the minute: 07:58:40 gains 20 seconds and becomes 07:59, 07:58:20 loses 20. Near
    // midnight the date moves on with it.
    const QDateTime r = dt.addSecs(dt.time().second() >= 30 ? 60 - dt.time().second() : -dt.time().second());
    return r.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

TPlanilha lerXlsAqui(const QString& file, const QString& sheet)
{
    const void* h = nullptr;
    const int rc = freexl_open(QFile::encodeName(file).constData(), &h);
    if (rc != FREEXL_OK) {
        // A failed open may still have left a handle, which is closed before the error is raised.
        if (h)
            freexl_close(h);
        if (conteinerCriptografado(file))
            protegido(file);
        corrompido(file);
    }
    std::unique_ptr<const void, int (*)(const void*)> guard(h, freexl_close);
    unsigned int info = 0;
    // The file opens, but its contents are scrambled by a password, so the cells would be rubbish.
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        protegido(file);
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
        corrompido(file);
    int index = -1;
    if (sheet.trimmed().isEmpty()) {
        index = 0;
    } else {
        // The same choice as for .xlsx: a name first, then a number counted from 1.
        for (unsigned int i = 0; i < count && index < 0; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(h, unsigned(i), &name) == FREEXL_OK && name &&
                QString::fromUtf8(name).compare(sheet.trimmed(), Qt::CaseInsensitive) == 0)
                index = int(i);
        }
        bool ok = false;
        const int n = sheet.trimmed().toInt(&ok);
        if (index < 0 && ok && n >= 1 && unsigned(n) <= count)
            index = n - 1;
    }
    if (index < 0)
        planilhaInexistente(sheet);
    // Dimensions and cells are read from the active worksheet, so this must come before them.
    if (freexl_select_active_worksheet(h, unsigned(index)) != FREEXL_OK)
        corrompido(file);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        corrompido(file);
    if (rows > unsigned(PlanilhaMaxLinhas) * 2)  // trailing empty rows are allowed, but not without end
        linhasDemais();
    Coletor out;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                corrompido(file);
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = PlanilhaTextoNumero(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(v.value.text_value);
                // Texts are measured one at a time, so the message can name the row and column,
                // both counted from 1.
                if (text.size() > PlanilhaMaxTextoCelula)
                    textoDemais(QStringLiteral("L%1C%2").arg(r + 1).arg(c + 1));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = isoParaTexto(QString::fromUtf8(v.value.text_value), v.type);
                break;
            default:
                break;
            }
            // No type is passed: cells of .xls files all count as text in Tipos, dates and numbers
            // included. Empty cells and unlisted kinds leave the text empty and are ignored by
            // put.
            out.put(int(r), int(c), text);
        }
    return out.planilha();
}

// The .xls library is old C that a crafted file can make write outside its buffers, so it runs in a
// child process: whatever it does to its own memory, this process only reads back cells or an error.
std::function<void()> g_antesDeLerXls;
// Time allowed for the whole reading by the child, in milliseconds.
int g_limiteXlsMs = 60000;

bool escreverTudo(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A pipe may accept only part of the data, so the rest is sent in further rounds; a call
        // interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Runs in the child and does not return. It leaves by _exit, so the exit handlers and buffers
// inherited from the parent are not run a second time. Code 0 means the whole answer was written,
// be it cells or a message; 3 is an unexpected exception, 4 a failed write.
[[noreturn]] void filhoXls(int fd, const QString& file, const QString& sheet)
{
    // A sanitizer build's death hooks (a fuzzer's crash report among them) belong to the parent.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nullptr);
    // Nothing of the parent's is reachable from here but the file and the pipe.
    ::close_range(3, unsigned(fd) - 1, 0);
    ::close_range(unsigned(fd) + 1, ~0U, 0);
    // The answer is put together in memory and sent at the end, so an error found late cannot
    // follow cells already sent.
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    try {
        if (g_antesDeLerXls)
            g_antesDeLerXls();
        const TPlanilha p = lerXlsAqui(file, sheet);
        // The answer with cells: the letter P, rows, columns, then row, column and text of each
        // non-empty cell. The closing -1 tells the parent that nothing was cut off.
        ds << quint8('P') << qint32(p.Linhas) << qint32(p.Colunas);
        for (int r = 0; r < p.Linhas; ++r)
            for (int c = 0; c < p.Colunas; ++c)
                if (!p.Celulas[r][c].isEmpty())
                    ds << qint32(r) << qint32(c) << p.Celulas[r][c];
        ds << qint32(-1);
    } catch (const WError& e) {
        // Throws away the cells gathered so far; the parent expects either P or E as the first
        // byte.
        out.clear();
        QDataStream err(&out, QIODevice::WriteOnly);
        err << quint8('E') << e.message();
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(escreverTudo(fd, out) ? 0 : 4);
}

TPlanilha lerXls(const QString& file, const QString& sheet)
{
    int fds[2];
    // Close-on-exec keeps the pipe out of programs that the process may start meanwhile.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw WError(QStringLiteral("Não foi possível ler a planilha \"%1\": %2")
                         .arg(QFileInfo(file).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw WError(QStringLiteral("Não foi possível ler a planilha \"%1\": %2")
                         .arg(QFileInfo(file).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The child keeps only the writing end and the parent only the reading end. If the parent held
    // the writing end open, its read would not see the end of the data once the child is gone.
    if (pid == 0) {
        ::close(fds[0]);
        filhoXls(fds[1], file, sheet);
    }
    ::close(fds[1]);
    // Reads until the pipe closes and only then waits for the child: a pipe holds little, and a
    // child with a large sheet would block in write while the parent waited for its exit.
    QByteArray in;
    QElapsedTimer clock;
    clock.start();
    bool cut = false;
    for (;;) {
        // Measured from the start and not per read, so a child that trickles out data does not
        // extend its time.
        const qint64 left = g_limiteXlsMs - clock.elapsed();
        if (left <= 0) {
            cut = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        // Waits at most a second at a time, then looks at the clock again.
        const int r = ::poll(&pfd, 1, int(std::min<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            cut = true;
            break;
        }
        if (r == 0)
            continue;
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the child closed its end; a read error ends the loop as well, and the checks
        // below decide whether the data will do.
        if (n <= 0)
            break;
        in.append(buf, qsizetype(n));
    }
    ::close(fds[0]);
    if (cut)
        ::kill(pid, SIGKILL);
    // Collects the child in all cases, after a kill too; otherwise it would stay behind as a
    // zombie process.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A timeout, a death by signal or a non-zero code all count as a damaged file, whatever data
    // had arrived.
    if (cut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        corrompido(file);
    QDataStream ds(in);
    quint8 kind = 0;
    ds >> kind;
    if (kind == 'E') {
        QString message;
        ds >> message;
        // The child's own message, such as the one about a password, is raised again here, so the
        // caller sees the same error as if it had read the file itself.
        if (ds.status() != QDataStream::Ok || message.isEmpty())
            corrompido(file);
        throw WError(message);
    }
    if (kind != 'P')
        corrompido(file);
    qint32 rows = 0, cols = 0;
    ds >> rows >> cols;
    // The child's memory may have been damaged, so the sizes are checked against the limits before
    // anything is allocated by them. The product is taken in 64 bits.
    if (ds.status() != QDataStream::Ok || rows < 0 || cols < 0 || rows > PlanilhaMaxLinhas ||
        qint64(rows) * cols > PlanilhaMaxCelulas)
        corrompido(file);
    TPlanilha p;
    p.Linhas = rows;
    p.Colunas = cols;
    p.Celulas.fill(QStringList(), rows);
    for (QStringList& l : p.Celulas)
        l.resize(cols);
    for (;;) {
        qint32 r = -1, c = -1;
        ds >> r;
        if (ds.status() != QDataStream::Ok)
            corrompido(file);
        // Only the end mark finishes the loop properly; data that stops earlier fails the stream's
        // status.
        if (r < 0)
            break;
        QString text;
        ds >> c >> text;
        // Row and column are checked before they are used as indexes, for the same reason as the
        // sizes.
        if (ds.status() != QDataStream::Ok || r >= rows || c < 0 || c >= cols)
            corrompido(file);
        p.Celulas[r][c] = text;
    }
    return p;
}

}  // namespace

// The hook is stored in the parent, but it runs in the child after the fork, so what it changes in
// memory does not come back.
void PlanilhaXlsAntesDeLer(std::function<void()> hook) { g_antesDeLerXls = std::move(hook); }

// Zero or a negative value brings back the default of one minute.
void PlanilhaXlsLimite(int ms) { g_limiteXlsMs = ms > 0 ? ms : 60000; }

QString PlanilhaTextoNumero(double v)
{
    if (!std::isfinite(v))
        return QString();
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0,3".
    // There are no thousands separators, and very large values take an exponent.
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString PlanilhaTextoHora(double fractionOfDay)
{
    if (!std::isfinite(fractionOfDay))
        return QString();
    // Only the part after the whole days counts: 45000.25 gives "06:00", and because floor goes
    // downwards -0.25 gives "18:00". A fraction that rounds up to 1440 minutes wraps to "00:00".
    const double frac = fractionOfDay - std::floor(fractionOfDay);
    return hhnn(std::llround(frac * 1440.0) % 1440);
}

QString PlanilhaTextoData(double serial, bool date1904)
{
    // Outside this range the number itself is shown, not a date; 45000 in the 1900 system gives
    // "15/03/2023".
    if (!std::isfinite(serial) || serial < 0 || serial > 3e6)
        return PlanilhaTextoNumero(serial);
    return dataSerial(serial, date1904).toString(QStringLiteral("dd/MM/yyyy"));
}

TPlanilha LerPlanilha(const QString& fileName, const QString& sheet)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(fileName));
    // The contents decide, not the extension, so an .xlsx renamed to .xls is still read. A file
    // shorter than a signature matches neither and is reported as no spreadsheet.
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith(QByteArray("PK\x03\x04", 4)))
        return Xlsx(fileName).read(sheet);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // A password-protected .xlsx is wrapped in an OLE2 container and so arrives here; testing
        // first gives the message about the password without starting a child.
        if (conteinerCriptografado(fileName))
            protegido(fileName);
        return lerXls(fileName, sheet);
    }
    corrompido(fileName);
}

bool LerPlanilhaExcel(TWStringGrid& grid, const QString& fileName, const QString& sheet)
{
    // Cleared before the file is read, so a failed import does not leave the previous sheet's
    // cells looking like the new ones.
    GridClearRows(&grid, 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TPlanilha p;
    try {
        p = LerPlanilha(fileName, sheet);
    } catch (...) {
        // The cursor comes back before the error travels on, since the caller will probably show a
        // message.
        QApplication::restoreOverrideCursor();
        throw;
    }
    grid.BeginUpdate();
    // An empty sheet has no columns, but the grid keeps at least one. Two rows are left free below
    // the data.
    grid.setColCount(std::max(p.Colunas, 1));
    grid.setRowCount(p.Linhas + 2);
    // The sheet's first row goes to grid row 0, fixed or not, so a title line in the file lands in
    // the title row.
    for (int r = 0; r < p.Linhas; ++r)
        for (int c = 0; c < p.Colunas; ++c)
            grid.setCells(c, r, p.Celulas[r][c]);
    grid.EndUpdate();
    QApplication::restoreOverrideCursor();
    // Measured after the update is closed and the cells are in place. The result is true whenever
    // the function returns; failures leave as exceptions.
    AjustarLarguraColunas(grid);
    return true;
}

void AjustarLarguraColunas(TWStringGrid& grid)
{
    // A grid without a parent is left with its widths.
    if (!grid.parentWidget())
        return;
    const QFontMetrics fm(grid.font());
    for (int c = 0; c < grid.ColCount(); ++c) {
        // At least 60 pixels for the text plus 20 of margin: a longest text of 150 pixels gives a
        // column of 170, an empty column 80.
        int w = 60;
        for (int r = 0; r < grid.RowCount(); ++r)
            w = std::max(w, fm.horizontalAdvance(grid.Cells(c, r)));
        grid.setColWidths(c, w + 20);
    }
}

namespace {

// How one column of a grid with column kinds goes into the sheet.
enum class Escrita { Texto, Numero, Data, DataHora, HoraDia, Horas };

struct ColunaPlanilha {
    Escrita escrita = Escrita::Texto;
    bool duasCasas = false;  // hours written "[hh]:mm": every hour text had two digits or more
};

const QRegularExpression& textoHoras()
{
    // Groups: sign, hours with any number of digits, minutes 00 to 59. "125:07" matches, "8:75"
    // does not; "-1:30" matches with its sign, which the callers then turn away.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d+):([0-5]\\d)$"));
    return re;
}

// A date and a wall-clock time, no time zone.
struct DataHora {
    QDate data;
    QTime hora;
    // A default-built value has neither date nor time and is invalid; lerDataHora returns that for
    // texts it cannot read.
    bool isValid() const { return data.isValid() && hora.isValid(); }
    QDate date() const { return data; }
    QTime time() const { return hora; }
};

// The server's ISO texts ("2026-11-15", "2026-11-15 07:58:00", with fractions or a zone after them)
// or the grid's own "dd/mm/yyyy [hh:mm]".
DataHora lerDataHora(const QString& texto)
{
    const QString t = texto.trimmed();
    // Both date forms are 10 characters long, so the first 10 are tried as one and then as the
    // other.
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return {};
    QTime h(0, 0);
    // Skips the character after the date, a blank or a "T", and tries seconds before plain
    // minutes; fractions and zones fall outside the cut. A time that cannot be read makes the
    // whole value invalid, so the cell later stays text instead of losing its time.
    if (t.size() > 10) {
        h = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!h.isValid())
            h = QTime::fromString(t.mid(11, 5), QStringLiteral("HH:mm"));
        if (!h.isValid())
            return {};
    }
    return {d, h};
}

bool diaBase(const QDate& d) { return d == QDate(1900, 1, 1) || d == QDate(1900, 1, 2); }

// Which rows hold values of their columns (not the title, group or total rows).
bool linhaDeDados(const TWStringGrid& grid, int row)
{
    // Row 0 is left out even in a grid without fixed rows, because the export treats it as the
    // title.
    return row >= std::max(1, grid.FixedRows()) && grid.RowKind(row) == TWRowKind::Data;
}

QVector<ColunaPlanilha> colunasPlanilha(const TWStringGrid& grid)
{
    QVector<ColunaPlanilha> out(grid.ColCount());
    // Columns beyond the end of ColsKind keep the default and are written as text.
    for (int c = 0; c < grid.ColCount() && c < grid.ColsKind.size(); ++c) {
        const TWColumnKind kind = grid.ColsKind[c];
        ColunaPlanilha& col = out[c];
        switch (kind) {
        case TWColumnKind::Integer:
        case TWColumnKind::Number:
            col.escrita = Escrita::Numero;
            break;
        case TWColumnKind::Date:
            col.escrita = Escrita::Data;
            break;
        case TWColumnKind::DateTime: {
            // times of day on the base day, dates at midnight, or moments
            bool base = true, meiaNoite = true, algum = false;
            for (int r = 0; r < grid.RowCount(); ++r) {
                if (!linhaDeDados(grid, r) || grid.Cells(c, r).trimmed().isEmpty())
                    continue;
                const DataHora dt = lerDataHora(grid.Cells(c, r));
                algum = true;
                // One value off the base days, or one that cannot be read, settles this for the
                // whole column; the same goes for midnight on the next line.
                base = base && dt.isValid() && diaBase(dt.date());
                meiaNoite = meiaNoite && dt.isValid() && dt.time() == QTime(0, 0);
            }
            // The base day is tested before midnight, so times that are all 00:00 stay times and
            // do not become dates in 1900. A column without values is text; an unreadable value
            // leads to DataHora, and that cell is then written as text.
            col.escrita = !algum      ? Escrita::Texto
                          : base      ? Escrita::HoraDia
                          : meiaNoite ? Escrita::Data
                                      : Escrita::DataHora;
            break;
        }
        case TWColumnKind::Text: {
            // A column of hour texts is written as hours a sheet can add ("[h]:mm"), unless one of
            // them is negative: a sheet cannot show a negative time, and a column of hours and
            // texts would be summed without the texts.
            bool horas = false, duas = true;
            for (int r = 0; r < grid.RowCount(); ++r) {
                const QString t = grid.Cells(c, r).trimmed();
                if (!linhaDeDados(grid, r) || t.isEmpty())
                    continue;
                const QRegularExpressionMatch m = textoHoras().match(t);
                // One unfit value turns the whole column back to text, whatever came before it.
                if (!m.hasMatch() || !m.captured(1).isEmpty()) {
                    horas = false;
                    break;
                }
                horas = true;
                // "08:00" and "125:30" keep the two-digit form, while a single "8:00" switches the
                // column to "[h]:mm", so the sheet shows the hours as the grid does.
                duas = duas && m.captured(2).size() >= 2;
            }
            if (horas) {
                col.escrita = Escrita::Horas;
                col.duasCasas = duas;
            }
            break;
        }
        }
    }
    return out;
}

}  // namespace

void GravarGradeExcel(const TWStringGrid& grid, const QString& fileName)
{
    // Written beside the target and renamed at the end, so an error while writing does not leave a
    // half-written file under the chosen name. A leftover of an earlier attempt is removed first.
    const QString temp = fileName + QStringLiteral(".tmp");
    QFile::remove(temp);
    lxw_workbook* wb = workbook_new(QFile::encodeName(temp).constData());
    if (!wb)
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // Formats belong to the workbook and are freed when it closes, so they are made once here and
    // shared by the cells.
    auto formato = [wb](const char* numero = nullptr, bool negrito = false) {
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, 8);
        if (negrito)
            format_set_bold(f);
        if (numero)
            format_set_num_format(f, numero);
        return f;
    };
    lxw_format* regular = formato();
    lxw_format* bold = formato(nullptr, true);
    lxw_format* fData = formato("dd/mm/yyyy");
    lxw_format* fDataHora = formato("dd/mm/yyyy hh:mm");
    lxw_format* fHoraDia = formato("hh:mm");
    // The brackets let hours pass 24: 36 hours show as 36:00, where plain "hh:mm" would show
    // 12:00.
    lxw_format* fHoras = formato("[h]:mm");
    lxw_format* fHoras2 = formato("[hh]:mm");

    // A width of "0" before the first semicolon marks a column hidden in the grid; an empty
    // ColsWidth hides none.
    auto hidden = [&](int col) {
        return !grid.ColsWidth.isEmpty() &&
               grid.ColsWidth.value(col).section(QLatin1Char(';'), 0, 0).trimmed() == QLatin1String("0");
    };
    auto write = [&](int row, int col, const QString& text, lxw_format* f) {
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), f);
    };
    const QVector<ColunaPlanilha> colunas = colunasPlanilha(grid);
    // A value in its column's kind; false when the text does not read as one (it is then written as text).
    auto writeTyped = [&](int row, int col, const QString& text) {
        const ColunaPlanilha& k = colunas[col];
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(col);
        const QString t = text.trimmed();
        switch (k.escrita) {
        case Escrita::Texto:
            return false;
        case Escrita::Numero: {
            bool ok = false;
            // Takes the decimal comma: "12,5" becomes 12.5. "1.234,5" turns into "1.234.5", which
            // is no number, and stays text.
            const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            // past 15 digits a sheet's number loses the last ones: those stay as they are
            if (!ok || !std::isfinite(v) || std::fabs(v) >= 1e15)
                return false;
            worksheet_write_number(ws, r, c, v, regular);
            return true;
        }
        case Escrita::Data:
        case Escrita::DataHora: {
            const DataHora dt = lerDataHora(t);
            // Years outside the range a sheet can hold as dates are written as text.
            if (!dt.isValid() || dt.date().year() < 1900 || dt.date().year() > 9999)
                return false;
            lxw_datetime x{dt.date().year(), dt.date().month(),  dt.date().day(),
                           dt.time().hour(), dt.time().minute(), double(dt.time().second())};
            worksheet_write_datetime(ws, r, c, &x, k.escrita == Escrita::Data ? fData : fDataHora);
            return true;
        }
        case Escrita::HoraDia: {
            const DataHora dt = lerDataHora(t);
            if (!dt.isValid() || !diaBase(dt.date()))
                return false;
            // the next day's times (a night exit) one day on, shown as their time
            const double v = (dt.date() == QDate(1900, 1, 2) ? 1.0 : 0.0) +
                             (dt.time().hour() * 3600 + dt.time().minute() * 60 + dt.time().second()) / 86400.0;
            // A night shift from 22:00 to 01:30 becomes 0.9167 and 1.0625, so subtracting them in
            // the sheet gives 3.5 hours although the second cell shows "01:30".
            worksheet_write_number(ws, r, c, v, fHoraDia);
            return true;
        }
        case Escrita::Horas: {
            const QRegularExpressionMatch m = textoHoras().match(t);
            if (!m.hasMatch() || !m.captured(1).isEmpty())
                return false;
            // A sheet counts time in days: "125:30" is 7530 minutes, or about 5.229. The hours are
            // read as a double, so a long run of digits does not overflow.
            const double minutos = m.captured(2).toDouble() * 60 + m.captured(3).toInt();
            worksheet_write_number(ws, r, c, minutos / 1440.0, k.duasCasas ? fHoras2 : fHoras);
            return true;
        }
        }
        return false;
    };
    // The bounds here and on the columns are the largest sheet an .xlsx can hold; what lies beyond
    // is left out.
    for (int r = 0; r < grid.RowCount() && r < 1048576; ++r) {
        lxw_format* f = r == 0 ? bold : regular;
        const bool dados = linhaDeDados(grid, r);
        for (int c = 0; c < grid.ColCount() && c < 16384; ++c) {
            // Where the group value differs from the row above, it is written into the display
            // column in place of that cell; the following rows of the group show their own cell
            // there.
            if (r > 0 && grid.ColGroup >= 0 && c == grid.ColGroupDisplay &&
                grid.Cells(grid.ColGroup, r) != grid.Cells(grid.ColGroup, r - 1) &&
                !grid.Cells(grid.ColGroup, r).isEmpty()) {
                write(r, grid.ColGroupDisplay, grid.Cells(grid.ColGroup, r), f);
                continue;
            }
            const QString text = grid.Cells(c, r);
            // Hidden columns keep their place and stay blank, so the columns in the sheet have the
            // same numbers as in the grid.
            if (text.isEmpty() || hidden(c))
                continue;
            // Titles, group and total rows go in as text even in a numeric column; data cells that
            // do not read as their column's kind follow them.
            if (!dados || !writeTyped(r, c, text))
                write(r, c, text, f);
        }
    }
    // Widths are in characters here, not pixels, taken from the longest text and at least 1.
    for (int c = 0; c < grid.ColCount() && c < 16384; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), GridMaxCellLength(&grid, c, 1), nullptr);
    // The file is really written here, and the workbook is freed with its sheet and formats; none
    // of those pointers may be used afterwards.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(temp);
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    }
    // QFile::rename does not overwrite, so the old file has to go first. If it is held open
    // elsewhere the rename fails, the temporary file is removed and the message says what to look
    // for.
    QFile::remove(fileName);
    if (!QFile::rename(temp, fileName)) {
        QFile::remove(temp);
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\". Verifique se ele não está aberto "
                                    "em outro programa.")
                         .arg(fileName));
    }
}

bool ExportarGradeExcel(TWStringGrid& grid, TWRegistry* registry, const QString& section, const QString& value)
{
    QFileDialog dlg(&grid, QStringLiteral("Exportar Como"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("Arquivos Excel (*.xlsx *.XLSX)"), QStringLiteral("Todos os Arquivos (*)")});
    dlg.setDefaultSuffix(QStringLiteral("xlsx"));
    // The folder is kept only when registry, section and value name are all given; otherwise the
    // dialog gets an empty folder to start from.
    const bool remember = registry && !section.isEmpty() && !value.isEmpty();
    dlg.setDirectory(FileDialogFolder(remember ? registry->ReadValue(section, value) : QString()));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString fileName = dlg.selectedFiles().first();
    RememberFileDialogFolder(fileName);
    // Stored before the export, with a closing slash, so the folder is remembered even if the
    // writing then fails.
    if (remember)
        registry->WriteValue(section, value, QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
    GravarGradeExcel(grid, fileName);
    // Reached only when the file is complete, since GravarGradeExcel throws on failure. False is
    // returned for a cancelled dialog alone.
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    return true;
}
