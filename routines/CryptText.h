#pragma once
// The reversible keyed scrambler for values that must be read back (logins, rights codes,
// connection, SMTP and FTP secrets). It is obfuscation only: anyone holding the program can undo it,
// so these values never appear in logs, messages or grids. Passwords of users are hashed instead.
#include <QString>

// Scrambles with a positive factor (appending the end marker) and unscrambles with its negative.
QString CryptText(const QString& s, int factor);
// Number of a character: its alphabet position + 31 (32..166); 31 for a character outside it.
int AlphabetIndex(QChar ch);
// The character of number n, or the null character when n lies outside 32..166.
QChar AlphabetChar(int n);

namespace crypttext {
constexpr int AlphabetSize = 135;
constexpr int KeyCount = 20;
// The alphabet, the keys and the end marker form a stored format: never change them.
const QString& Alphabet();
const QString& EndMarker();
qint32 Key(int position);  // 1..20
}  // namespace crypttext
