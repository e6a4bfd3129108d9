#pragma once
// String and word routines: replacing, placeholders, cutting and filling, number and currency
// texts, SQL date literals, and the delimited-word routines that pack lists into one text.
// Positions count from 1. Formats are fixed (decimal comma, "dd/mm/yyyy"), never the machine's locale.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The program's fixed number and time format.
constexpr QChar DecimalSeparator() { return QChar(u','); }
constexpr QChar ThousandSeparator() { return QChar(u'.'); }
constexpr QChar TimeSeparator() { return QChar(u':'); }

// Replacement and placeholders
QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText, bool ignoreCase = false);
QString ReplaceAt(const QString& s, const QString& sub, int pos, int count = 0);
QString RemoveChars(const QString& s, const QString& chars);
QString FormatPercentArgs(const QString& msg, const QVariantList& values);
QString FormatBraceArgs(const QString& msg, const QVariantList& values);
QString FormatSectionArgs(const QString& msg, const QVariantList& values);
// Each message holds "%d" for N ("%%" is a literal percent sign).
QString FormatCount(const QString& msgZero, const QString& msgOne, const QString& msgMany, int n);
// The text form a placeholder value takes (dates "dd/mm/yyyy", decimal comma).
QString VariantText(const QVariant& v);

// Cutting and filling
QString LeftStr(const QString& s, int n);
QString RightStr(const QString& s, int n);
QString DeleteLeft(const QString& s, int n);
QString DeleteRight(const QString& s, int n);
QString LimitLength(const QString& s, int n);
QString PadLeft(const QString& s, int width, QChar ch);
QString PadRight(const QString& s, int width, QChar ch);
QString Replicate(QChar ch, int n);
QString IntToStrZero(qint64 n, int width);
QString TrimLeadingChar(const QString& s, QChar ch);
QString ProperCase(const QString& s);

// Searching and counting
int CountChar(const QString& s, QChar ch);
int FirstDigitPos(const QString& s);

// Number, currency and SQL texts
QString NumberText(const QString& s);
QString FloatText(double v);
QString CurrencyText(double v);
// An SQL string literal of the date. Values typed by users go as bound parameters instead.
QString QuotedDate(const QDate& d);
// Text to integer as stored values are read: leading blanks, an optional sign, decimal
// digits and nothing else, within 32 bits.
bool TryStrToInt(const QString& s, int& value);
// The same, raising WError("'x' não é um número inteiro válido") on a bad text.
int StrToInt(const QString& s);
// Round to the nearest integer, halves to even.
double RoundHalfEven(double v);

// Delimited words
int WordCount(const QString& s, QChar delim);
int WordPosition(int n, const QString& s, QChar delim);
QString ExtractWord(int n, const QString& s, QChar delim);
QString ReplaceWord(const QString& s, int n, const QString& newWord, QChar delim);
// Every field in order (WordCount and ExtractWord), and the system's list form (each item followed by delim).
QStringList ExtractWords(const QString& s, QChar delim);
QString JoinWords(const QStringList& items, QChar delim);
