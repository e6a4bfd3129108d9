#pragma once
// Small conversions shared by the controls: colour numbers of the layouts, virtual-key numbers,
// currency values and the program's fixed number texts.

#include <QColor>
#include <QString>
#include <QVariant>

class QKeyEvent;

// Colour numbers are stored as 0x00BBGGRR.
QColor ColorFromBgr(int bgr);

// The Windows virtual-key number of a Qt key event (0 when it has none). The slash of the main
// keyboard answers 193 (the slash key of Brazilian keyboards), the keypad divide 111.
int VirtualKeyOf(const QKeyEvent* ev);
inline bool IsDigitVk(int vk) { return (vk >= 48 && vk <= 57) || (vk >= 96 && vk <= 105); }

// Currency: a fixed-point number with four decimals, held in ten-thousandths.
using TCurrency = qint64;
constexpr TCurrency kCurrencyScale = 10000;
TCurrency CurrencyFromDouble(double v);  // rounded to the nearest ten-thousandth
inline double CurrencyToDouble(TCurrency c) { return double(c) / kCurrencyScale; }
// A database value (number, numeric text with "." or ",") as currency; NULL/none -> 0.
TCurrency CurrencyFromVariant(const QVariant& v);
// Exact decimal text with "." and four decimals, for bound parameters ("-12.3400").
QString CurrencyToSqlText(TCurrency c);

// Fixed number texts: decimal comma, "." between thousands.
QString FormatNumber(double v, int decimals, bool thousands);
// Reads a number typed with a decimal comma (a "." is read as a separator of thousands
// unless the text has no comma and only one "."); false when it is none.
bool ParseNumber(const QString& text, double* out);
