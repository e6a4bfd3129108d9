// The Windows-1252 codec of the settings, exchange, legal and punch files, byte by byte against the
// code page as the files have always been read and written.
#include "WCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Bytes 0x80..0x9F; the five unassigned ones read as the control character of the same code.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t character(int byte) { return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t(byte); }

}  // namespace

TEST(Codec1252, EveryByteReadsAsTheCodePage)
{
    QByteArray all;
    QString expected;
    for (int b = 0; b < 256; ++b) {
        const QString s = Decode1252(QByteArray(1, char(b)));
        ASSERT_EQ(s.size(), 1) << b;
        EXPECT_EQ(s[0].unicode(), character(b)) << b;
        all += char(b);
        expected += QChar(character(b));
    }
    // a whole line at once, and again (the decoder keeps no state between calls)
    EXPECT_EQ(Decode1252(all), expected);
    EXPECT_EQ(Decode1252(all), expected);
    EXPECT_EQ(Decode1252(QByteArray()), QString());
}

TEST(Codec1252, EveryCharacterWritesItsByteOrAQuestionMark)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(Encode1252(QString(1, QChar(character(b)))), QByteArray(1, char(b))) << b;
    for (int u = 0; u < 0x10000; ++u) {
        const bool inCodePage =
            u < 0x80 || (u >= 0xA0 && u <= 0xFF) || std::find(std::begin(kHigh), std::end(kHigh), u) != std::end(kHigh);
        const QString s(1, QChar(char16_t(u)));
        const QByteArray e = Encode1252(s);
        ASSERT_EQ(e.size(), 1) << u;
        if (inCodePage) {
            EXPECT_EQ(Decode1252(e), s) << u;
        } else {
            EXPECT_EQ(e, QByteArray("?")) << u;
        }
    }
    // a character beyond the BMP is two units, so two question marks; SUB stays SUB
    const QString text = QStringLiteral("Jo\u00e3o \u20ac \u4e2d ") + QString::fromUtf8("\xF0\x9F\x98\x80") +
                         QStringLiteral(" \u0080\u001a.");
    EXPECT_EQ(Encode1252(text), QByteArray("Jo\xE3o \x80 ? ?? ?\x1A."));
    EXPECT_EQ(Decode1252(Encode1252(QStringLiteral("Ação ‘x’ – ™"))), QStringLiteral("Ação ‘x’ – ™"));
}
