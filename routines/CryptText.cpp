#include "CryptText.h"

#include <array>
#include <cstdint>

namespace {
// Positions 1..125 hold every character users type (printable ASCII, the Portuguese accented
// letters, "ª", "º", "°", "§"); the last ten hold rarely typed symbols. Every key's low byte is 1,
// so factor f shifts a number by exactly f (1..10): typed characters never leave the alphabet and
// survive a round trip at any key position.
const char16_t kAlphabet[] =
    u"H\u00CDP/\u00F4\u00F5Bbg\u00C1`UxJ6\u00E3\u00FA$c%\u00C7&F?GI\u00D4\",n 3ESL4Yr\u00E7\u00E9(\u00C0"
    u"\u00BA\u00E1wel-p5VTX_}WDi#!y><2\u00F3\u00C3us+A.z\u00DA);\u00AA\u00C2o|M'R0\u00DCK[Q\u00EA\u00D5hk8"
    u"tmOZ]7=j1v\u00CA\u00A7fC\u00D3^\\\u00B0:@a\u00FCd\u00C9{\u00E2\u00EDNq\u00E09*~"
    u"\u00A6\u00B8\u00A4\u00BC\u00AF\u00B5\u00BE\u00BD\u00B6\u00B7";
static_assert(sizeof(kAlphabet) / sizeof(char16_t) - 1 == crypttext::AlphabetSize);

constexpr std::array<int32_t, crypttext::KeyCount> kKeys = {
    1714990593, -211594751,  1425067009, -783225343,  660495617,   653108481,   1191230721,
    335753217,  -218242815,  -984724991, -197380863,  -1441420799, -2005224191, -2030958335,
    879438081,  -2097832703, 1071152385, -1567604991, 861564929,   770884097};

const char16_t kMarker[] = u"~Q\u00A79";
}  // namespace

namespace crypttext {
const QString& Alphabet()
{
    static const QString a = QString::fromUtf16(kAlphabet, AlphabetSize);
    return a;
}
const QString& EndMarker()
{
    static const QString m = QString::fromUtf16(kMarker, 4);
    return m;
}
qint32 Key(int position) { return kKeys.at(position - 1); }
}  // namespace crypttext

int AlphabetIndex(QChar ch)
{
    const qsizetype at = crypttext::Alphabet().indexOf(ch);
    return at < 0 ? 31 : int(at) + 32;
}

QChar AlphabetChar(int n)
{
    const int position = n - 31;
    if (position < 1 || position > crypttext::AlphabetSize)
        return QChar();
    return crypttext::Alphabet().at(position - 1);
}

QString CryptText(const QString& s, int factor)
{
    if (s.isEmpty())
        return QString();
    const QString input = factor > 0 ? s + crypttext::EndMarker() : s;
    QString result;
    result.reserve(input.size());
    int k = 0;
    for (QChar ch : input) {
        // Key x Factor + n wraps in 32 bits; only the low 8 bits count.
        const uint32_t v = uint32_t(kKeys[k]) * uint32_t(factor) + uint32_t(AlphabetIndex(ch));
        const QChar out = AlphabetChar(int(v & 0xFFu));
        if (!out.isNull())
            result += out;
        k = (k + 1) % crypttext::KeyCount;
    }
    if (factor < 0 && result.endsWith(crypttext::EndMarker()))
        result.chop(crypttext::EndMarker().size());
    return result;
}
