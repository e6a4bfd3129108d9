#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TWStringGrid;
class TWRegistry;

// Spreadsheet files: reading one sheet of an .xlsx or .xls workbook as text, and writing a grid as .xlsx.
// The format is told by the file's first bytes, never by its extension.

// Limits of what is read: bigger sheets are refused with a message before they fill the memory.
inline constexpr int PlanilhaMaxLinhas = 100000;
inline constexpr int PlanilhaMaxTextoCelula = 32 * 1024;           // characters of one cell
inline constexpr qint64 PlanilhaMaxEntrada = 200LL * 1024 * 1024;  // bytes of one unpacked zip entry
inline constexpr qint64 PlanilhaMaxCelulas = 4000000;              // rows x columns of the used range

// What a cell of an .xlsx holds: a text (also every cell of an .xls), a number, or a number shown as a
// date, a time of day, elapsed hours or a date and time; a true/false value.
enum class TTipoCelula : quint8 { Texto, Numero, Data, Hora, HoraDecorrida, DataHora, Logico };

// The used range of a sheet, from A1 to the last row and column holding a value; every cell trimmed.
struct TPlanilha {
    int Linhas = 0;
    int Colunas = 0;
    QVector<QStringList> Celulas;      // Linhas lists of Colunas texts
    QHash<qint64, TTipoCelula> Tipos;  // the cells that are no text, by row * 16384 + col
    QString Celula(int col, int row) const { return row < Celulas.size() ? Celulas[row].value(col) : QString(); }
    TTipoCelula Tipo(int col, int row) const { return Tipos.value(qint64(row) * 16384 + col, TTipoCelula::Texto); }
};

// Reads sheet Sheet (its name, or its 1-based number; empty = the first sheet). Throws WError with a
// Portuguese message for an unreadable, encrypted or oversized file or a sheet that does not exist.
TPlanilha LerPlanilha(const QString& fileName, const QString& sheet = QString());

// The grid gets the used range (row 0 = the sheet's first row) followed by two empty rows, and column
// widths fitted to their texts. True when the sheet was read; errors go on to the caller.
// A legacy .xls file is read by a child process (the .xls library is not trusted with crafted files);
// a child that dies, or takes longer than the limit (60 s), makes the file read as damaged. For tests:
// a hook run in the child before the file is opened, and the limit in milliseconds (0 = the default).
void PlanilhaXlsAntesDeLer(std::function<void()> hook);
void PlanilhaXlsLimite(int ms);

bool LerPlanilhaExcel(TWStringGrid& grid, const QString& fileName, const QString& sheet = QString());

// Each column as wide as its widest text (at least 60 pixels) plus 20; nothing without a parent window.
void AjustarLarguraColunas(TWStringGrid& grid);

// Cell texts as the imports read them.
QString PlanilhaTextoNumero(double v);                    // up to 15 significant digits, "," decimal separator
QString PlanilhaTextoHora(double fractionOfDay);          // "hh:nn", rounded to the minute
QString PlanilhaTextoData(double serial, bool date1904);  // "dd/mm/yyyy"

// Writes the grid as an .xlsx workbook: row 0 bold, hidden columns left empty, each group's text once,
// column widths from the longest text. Throws WError when the file cannot be written.
void GravarGradeExcel(const TWStringGrid& grid, const QString& fileName);
// Asks for the file ("Exportar Como"), writes it and opens it; Section/Value remember the folder.
// False when the user cancels.
bool ExportarGradeExcel(TWStringGrid& grid, TWRegistry* registry, const QString& section, const QString& value);
