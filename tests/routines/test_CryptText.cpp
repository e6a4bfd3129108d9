#include "CryptText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
// Every character a user can type into a scrambled field.
QString typedCharacters()
{
    QString s;
    for (char16_t c = 32; c < 127; ++c)
        s += QChar(c);
    s += QString::fromUtf8("áàâãéêíóôõúüçÁÀÂÃÉÊÍÓÔÕÚÜÇªº°§");
    return s;
}

TEST(CryptText, Tables)
{
    const QString& a = crypttext::Alphabet();
    ASSERT_EQ(a.size(), 135);
    EXPECT_EQ(QSet<QChar>(a.begin(), a.end()).size(), 135);
    for (QChar c : a)
        EXPECT_LE(c.unicode(), 0xFF) << "one-byte (Windows-1252) characters only";
    for (int k = 1; k <= crypttext::KeyCount; ++k)
        EXPECT_EQ(quint32(crypttext::Key(k)) & 0xFF, 1u) << k;
    for (QChar c : crypttext::EndMarker())
        EXPECT_LE(AlphabetIndex(c), 166 - 10) << "marker must survive factor 10";
    const QString typed = typedCharacters();
    for (QChar c : typed)
        EXPECT_LE(AlphabetIndex(c), 156) << QString(c).toStdString();
}

TEST(CryptText, AlphabetNumbers)
{
    EXPECT_EQ(AlphabetIndex(crypttext::Alphabet().front()), 32);
    EXPECT_EQ(AlphabetIndex(crypttext::Alphabet().back()), 166);
    EXPECT_EQ(AlphabetIndex(QChar(0x20AC)), 31);  // outside the alphabet
    EXPECT_EQ(AlphabetIndex(QChar(u'\t')), 31);
    EXPECT_TRUE(AlphabetChar(31).isNull());
    EXPECT_TRUE(AlphabetChar(167).isNull());
    for (int n = 32; n <= 166; ++n)
        EXPECT_EQ(AlphabetIndex(AlphabetChar(n)), n);
}

// A stored format: these must never change.
TEST(CryptText, GoldenVectors)
{
    struct Case {
        const char16_t* plain;
        int factor;
        const char16_t* scrambled;
    } cases[] = {
        {u"admin", 1, u"\u00FC\u00C9O# \u00A6\u00EAf*"},
        {u"s3nh@ Forte!", 2, u"AS38\u00FCEGM\u00E9O->\u00B8\u00D5C~"},
        {u"localhost", 2, u"pM\u00C7dp8MAO\u00B8\u00D5C~"},
        {u"tavrino", 2, u"Od\u00A7\u00E9!3M\u00B8\u00D5C~"},
        {u"postgres", 3, u"T'.ZU(p.\u00A4h\u00D3\u00A6"},
        {u"Jo\u00E3o Concei\u00E7\u00E3o", 4, u"$R%RL\u00B0RSF5>\u00BA%R\u00BCk^\u00B8"},
        {u"ADMIN", 5, u";>K ~\u00AF8\\\u00A4"},
        {u"ftp;senha=\"x\"\\y", 6, u":=}')T4Z\u00EDfScSdu\u00B5t\u00B0\u00BC"},
        {u"abcdefghijklmnopqrstuvwxyz", 10,
         u"9$,~Wdcjs\u00B01D\u00A7\u00E9\u00EA#\u00B5-o\u00CA\u00C2@}F.R\u00B7]\u00FC\u00BD"},
    };
    for (const auto& c : cases) {
        const QString plain = QString::fromUtf16(c.plain);
        EXPECT_EQ(CryptText(plain, c.factor), QString::fromUtf16(c.scrambled)) << c.factor;
        EXPECT_EQ(CryptText(QString::fromUtf16(c.scrambled), -c.factor), plain) << c.factor;
    }
}

// Every typed character at every key position and factor 1..10 comes back, and the marker survives.
TEST(CryptText, ExhaustiveRoundTrip)
{
    const QString typed = typedCharacters();
    for (int factor = 1; factor <= 10; ++factor)
        for (int phase = 1; phase <= crypttext::KeyCount; ++phase)
            for (QChar c : typed) {
                const QString plain = QString(phase - 1, QChar(u'a')) + c;
                const QString scrambled = CryptText(plain, factor);
                ASSERT_EQ(scrambled.size(), plain.size() + 4) << factor << ' ' << phase;
                ASSERT_EQ(CryptText(scrambled, -factor), plain) << factor << ' ' << phase;
            }
    // The whole set in one text, so every character meets every key.
    for (int factor = 1; factor <= 10; ++factor) {
        const QString all = typed + typed.left(7);
        EXPECT_EQ(CryptText(CryptText(all, factor), -factor), all) << factor;
    }
}

TEST(CryptText, EdgeCases)
{
    for (int factor : {-6, -1, 1, 6})
        EXPECT_EQ(CryptText(QString(), factor), QString());
    const QString login = QStringLiteral("admin");
    EXPECT_EQ(CryptText(login, 3), CryptText(login, 3));
    QSet<QString> outputs;
    for (int factor = 1; factor <= 6; ++factor)
        outputs.insert(CryptText(login, factor));
    EXPECT_EQ(outputs.size(), 6) << "each factor scrambles differently";
    // A never-scrambled text comes back shifted: no marker is found, nothing is removed.
    const QString shifted = CryptText(login, -2);
    EXPECT_EQ(shifted.size(), login.size());
    EXPECT_NE(shifted, login);
    // Key positions wrap: the 21st character uses the first key again.
    const QString s21 = QString(20, QChar(u'x')) + QChar(u'y');
    EXPECT_EQ(CryptText(s21, 4).at(20), CryptText(QStringLiteral("y"), 4).at(0));
    EXPECT_NE(CryptText(s21, 4).at(19), CryptText(QStringLiteral("y"), 4).at(0));
    // A character outside the alphabet vanishes, and the rest still comes back.
    const QString euro = QString::fromUtf8("10€ de tarifa");
    EXPECT_EQ(CryptText(CryptText(euro, 2), -2), QString::fromUtf8("10 de tarifa"));
}
}  // namespace
