/*
 * Pins down the text helpers: delimited lists, replacement, placeholders, cutting and padding, and
 * the reading and writing of numbers. Positions and field numbers count from 1, with 0 for "not
 * found". In lists, an empty field reads back as one blank and a final delimiter closes the last
 * field instead of opening another; a blank used as delimiter follows rules of its own. Numbers
 * and dates are expected in Brazilian form, with a decimal comma and day before month. The list
 * functions are also checked against each other, so a change to how one of them sees fields has to
 * be made in all of them.
 */
#include "WErrors.h"
#include "WStrings.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {
// One row for ExtractWord: the text, its delimiter, the field number counted from 1 and the field
// expected. The text is UTF-16 so that it can go straight to QString::fromUtf16.
struct WordCase {
    const char16_t* s;
    char16_t delim;
    int n;
    const char16_t* word;  // ExtractWord(n)
};

// With ';' a doubled delimiter encloses a field, so "a;;b" has three and the second reads " ".
// With a blank as delimiter a whole run separates just once, so "  a   b " has two fields. A
// number below 1 or past the last field gives an empty text, which sets a missing field apart from
// an empty one.
TEST(WStrings, ExtractWord)
{
    const WordCase
        cases
            [] =
                {
                    {u"a;;b", ';', 2, u" "},  // empty field reads as one blank
                    {u"a;;b", ';', 3, u"b"},
                    {u";x", ';', 1, u" "},  // leading delimiter opens a blank field
                    {u";x", ';', 2, u"x"},
                    {u"abc", ';', 1, u"abc"},
                    {u"abc", ';', 2, u""},
                    {u"", ';', 1, u""},
                    {u"a;b;", ';', 2, u"b"},
                    {u"a;b;", ';', 3, u""},    // trailing delimiter closes the last field
                    {u"a;;;b", ';', 3, u" "},  // runs of any length are filled
                    {u"a;;;b", ';', 4, u"b"},
                    {u"  a   b ", ' ', 1, u"a"},  // blank as delimiter: runs separate, leading blanks skipped
                    {u"  a   b ", ' ', 2, u"b"},
                    {u"  a   b ", ' ', 3, u""},
                    {u"x;y", ';', 0, u""},
                    {u"x;y", ';', -1, u""},
                    {u"8:30", ':', 2, u"30"},
                };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractWord(c.n, QString::fromUtf16(c.s), QChar(c.delim)), QString::fromUtf16(c.word))
            << QString::fromUtf16(c.s).toStdString() << " #" << c.n;
}

// Positions refer to the text after empty fields have been filled with a blank. ";x" becomes "
// ;x", so its second field starts at 3 and not at 2. With a blank as delimiter nothing is filled
// in, and "b" in "  a   b " is at 7.
TEST(WStrings, WordCountAndPosition)
{
    struct Case {
        const char* s;
        char delim;
        int count;
        int pos2;  // WordPosition(2) in the normalised text
    } cases[] = {
        {"", ';', 0, 0},    {"abc", ';', 1, 0},      {"a;b;", ';', 2, 3},
        {"a;b", ';', 2, 3}, {"a;;b", ';', 3, 3},     {";x", ';', 2, 3},  // " ;x"
        {";", ';', 1, 0},   {"  a   b ", ' ', 2, 7}, {"a;;;b", ';', 4, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WordCount(c.s, c.delim), c.count) << c.s;
        EXPECT_EQ(WordPosition(2, c.s, c.delim), c.pos2) << c.s;
        // The field after the last one has position 0, also when the text ends with a delimiter.
        EXPECT_EQ(WordPosition(c.count + 1, c.s, c.delim), 0) << c.s;
    }
}

// The result is rebuilt with a delimiter after the last field, even when no field was replaced. An
// empty replacement removes the field together with its delimiter: "a;b;c" without field 2 is
// "a;c;". Empty fields elsewhere come back as a blank, and an empty text stays empty because it
// has no field 1.
TEST(WStrings, ReplaceWord)
{
    struct Case {
        const char* s;
        int n;
        const char* word;
        const char* result;
    } cases[] = {
        {"a;b;c", 2, "x", "a;x;c;"},
        {"a;b;c", 2, "", "a;c;"},
        {"a;b;c", 5, "x", "a;b;c;"},  // beyond the count: only the final delimiter
        {"a;b;c;", 1, "z", "z;b;c;"},
        {"a;;b", 3, "c", "a; ;c;"},
        {"", 1, "x", ""},
        {"a", 1, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceWord(c.s, c.n, c.word, ';'), QString(c.result)) << c.s;
}

// The round trip is not exact: JoinWords writes an empty field as nothing between two delimiters,
// and ExtractWords returns it as " ". Code that tests a field for emptiness after reading a list
// back has to allow for that blank.
TEST(WStrings, ListsRoundTrip)
{
    EXPECT_EQ(JoinWords({"a", "", "b"}, ';'), "a;;b;");
    EXPECT_EQ(ExtractWords("a;;b;", ';'), QStringList({"a", " ", "b"}));
    EXPECT_EQ(JoinWords({}, ';'), "");
    EXPECT_TRUE(ExtractWords("", ';').isEmpty());
}

// Replacement repeats until the old text is gone: three blanks become two, then one, and "aaa"
// becomes "aa", then "a". That would never end where the new text contains the old one, so such
// cases get a single pass. With ignoreCase the containment test has to ignore case too, or "x" to
// "XX" would loop for ever. An empty old text changes nothing.
TEST(WStrings, ReplaceAll)
{
    struct Case {
        const char* s;
        const char* oldText;
        const char* newText;
        bool ignoreCase;
        const char* result;
    } cases[] = {
        {"a--b", "-", "--", false, "a----b"},     // New holds Old: one pass, ends
        {"x  y   z", "  ", " ", false, "x y z"},  // repeats from the start
        {"aaa", "aa", "a", false, "a"},
        {"ABC", "b", "x", true, "AxC"},
        {"ABC", "b", "x", false, "ABC"},
        {"abc", "", "x", false, "abc"},
        {"abc", "b", "b", false, "abc"},
        {"aXa", "x", "XX", true, "aXXa"},  // New holds Old ignoring case: one pass
        {"%1%%1%", "%1%", "7", false, "77"},
        {"", "a", "b", false, ""},
        {"abab", "ab", "", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.s, c.oldText, c.newText, c.ignoreCase), QString(c.result)) << c.s;
}

TEST(WStrings, ReplaceAtAndRemoveChars)
{
    EXPECT_EQ(ReplaceAt("0000000000", "ABC", 3), "00ABC00000");  // count 0: the length of Sub
    // The count is how much of the original goes, independent of the length put in: four
    // characters leave and two enter, so ten become eight.
    EXPECT_EQ(ReplaceAt("0000000000", "AB", 3, 4), "00AB0000");
    EXPECT_EQ(ReplaceAt("abcdef", "", 2, 2), "adef");
    EXPECT_EQ(ReplaceAt("abc", "XY", 3, 5), "abXY");  // never reads past the end
    // A position past the end appends the text without filling the gap.
    EXPECT_EQ(ReplaceAt("abc", "X", 9, 1), "abcX");
    EXPECT_EQ(RemoveChars("12.345-67/8", "./-"), "12345678");
    EXPECT_EQ(RemoveChars("", "a"), "");
}

TEST(WStrings, Placeholders)
{
    // The first argument belongs to %1%, while brace placeholders start at {0}. In both styles a
    // placeholder without an argument stays in the text, and one that is repeated is filled each
    // time.
    EXPECT_EQ(FormatPercentArgs("%1% de %2%", {3, 10}), "3 de 10");
    EXPECT_EQ(FormatPercentArgs("%1% de %2% (%3%)", {3, 10}), "3 de 10 (%3%)");
    EXPECT_EQ(FormatPercentArgs("%1%-%1%", {QString("x")}), "x-x");
    EXPECT_EQ(FormatBraceArgs("{0} / {1} / {0}", {"a", 2.5}), "a / 2,5 / a");
    EXPECT_EQ(FormatBraceArgs("{1}", {"a"}), "{1}");
    const QDate d1(2019, 2, 1), d2(2019, 2, 28);
    EXPECT_EQ(FormatSectionArgs(QString::fromUtf8("de §A§ a §B§"), {d1, d2}), "de 01/02/2019 a 28/02/2019");
    // The names between the section signs are not looked up; the first pair takes the first
    // argument, the second pair the second. A sign without a partner stays as it is, and surplus
    // arguments are ignored.
    EXPECT_EQ(FormatSectionArgs(QString::fromUtf8("§FUNC§ em §DATA§"), {"x", "y"}), "x em y");  // by order only
    EXPECT_EQ(FormatSectionArgs(QString::fromUtf8("a §B§ c §"), {1, 2}), QString::fromUtf8("a 1 c §"));
    EXPECT_EQ(FormatSectionArgs(QString::fromUtf8("§A§"), {}), QString::fromUtf8("§A§"));
    EXPECT_EQ(FormatCount("nenhum", "%d item", "%d itens", 0), "nenhum");
    EXPECT_EQ(FormatCount("nenhum", "%d item", "%d itens", 1), "1 item");
    // The text passes through printf-style formatting, so a literal percent sign must be doubled.
    EXPECT_EQ(FormatCount("nenhum", "%d item", "%d itens (100%%)", 7), "7 itens (100%)");
    EXPECT_EQ(VariantText(QVariant()), "");
    EXPECT_EQ(VariantText(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))), "02/01/2020 03:04:05");
}

// The two delete functions differ when asked for more than there is: DeleteLeft("abc", 5) empties
// the text, DeleteRight("abc", 5) leaves it whole. LimitLength keeps the end of the text, not the
// start. Padding never shortens, and IntToStrZero does not count the minus in the width, so -5
// with width 3 takes four characters.
TEST(WStrings, CuttingAndFilling)
{
    struct Case {
        QString got;
        QString want;
    } cases[] = {
        {LeftStr("abc", 2), "ab"},
        {LeftStr("abc", 5), "abc"},
        {LeftStr("abc", -1), ""},
        {RightStr("abc", 2), "bc"},
        {RightStr("abc", 5), "abc"},
        {DeleteLeft("abc", 1), "bc"},
        {DeleteLeft("abc", 5), ""},
        {DeleteLeft("abc", 3), ""},
        {DeleteRight("abc", 1), "ab"},
        {DeleteRight("abc", 5), "abc"},
        {DeleteRight("abc", 3), ""},
        {LimitLength("abcdef", 4), "cdef"},
        {LimitLength("abc", 4), "abc"},
        {PadLeft("123", 2, '0'), "123"},
        {PadLeft("7", 3, '0'), "007"},
        {PadRight("ab", 4, '.'), "ab.."},
        {PadRight("abcde", 4, '.'), "abcde"},
        {Replicate('-', 3), "---"},
        {Replicate('-', 0), ""},
        {IntToStrZero(-5, 3), "-005"},
        {IntToStrZero(42, 5), "00042"},
        {IntToStrZero(12345, 3), "12345"},
        {IntToStrZero(0, 2), "00"},
        {TrimLeadingChar("000120", '0'), "120"},
        {TrimLeadingChar("000", '0'), ""},
        {ProperCase(QString::fromUtf8("joão DA silva")), QString::fromUtf8("João Da Silva")},
        {ProperCase(QString::fromUtf8("ÉDIO  ÁVILA")), QString::fromUtf8("Édio  Ávila")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(CountChar("a;b;;", ';'), 3);
    EXPECT_EQ(FirstDigitPos("abc4d"), 4);
    EXPECT_EQ(FirstDigitPos("abc"), 0);
}

// Currency signs, words and thousands points are dropped, and parentheses mean a negative amount.
// Text that yields no valid number gives "0", as "1,2,3" with its two commas does, but an empty
// text or a lone minus gives an empty result.
TEST(WStrings, NumberText)
{
    struct Case {
        const char* s;
        const char* result;
    } cases[] = {
        {"R$ 2.345,67", "2345,67"},
        {"(12)", "-12"},
        {"abc", "0"},
        {"-", ""},
        {"", ""},
        {"-1,5", "-1,5"},
        {"1,2,3", "0"},
        {",5", ",5"},
        {"12 horas", "12"},
        {"R$ -0,50", "-0,50"},
        {",", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText(QString::fromUtf8(c.s)), QString(c.result)) << c.s;
}

// FloatText shows at least two and at most four decimals and no thousands points; CurrencyText
// shows exactly two and groups the thousands. An amount that rounds to zero loses its minus in
// CurrencyText: -0.004 is "0,00" there but "-0,004" in FloatText.
TEST(WStrings, FloatAndCurrencyText)
{
    struct Case {
        double v;
        const char* floatText;
        const char* currencyText;
    } cases[] = {
        {12.5, "12,50", "12,50"},    {12.345, "12,345", "12,35"}, {12, "12,00", "12,00"},
        {0, "0,00", "0,00"},         {-3.1, "-3,10", "-3,10"},    {1234567.891, "1234567,891", "1.234.567,89"},
        {0.12345, "0,1235", "0,12"},  // currency keeps four decimal places
        {-0.004, "-0,004", "0,00"},  {999, "999,00", "999,00"},   {1000, "1000,00", "1.000,00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatText(c.v), QString(c.floatText)) << c.v;
        EXPECT_EQ(CurrencyText(c.v), QString(c.currencyText)) << c.v;
    }
    // Values that are not finite have no digits to show and give an empty text.
    EXPECT_EQ(FloatText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(CurrencyText(std::numeric_limits<double>::infinity()), "");
}

TEST(WStrings, QuotedDateAndIntegers)
{
    EXPECT_EQ(QuotedDate(QDate(2019, 3, 5)), "'05/03/2019'");
    EXPECT_EQ(QuotedDate(QDate()), "''");
    // Leading blanks and a sign are accepted, a trailing blank is not, and the value must fit in
    // 32 bits. The lowest value needs the LL suffix because C++ applies the minus to 2147483648,
    // which is already too large for an int.
    struct Case {
        const char* s;
        bool ok;
        int v;
    } cases[] = {
        {"12", true, 12},
        {"  -7", true, -7},
        {"+3", true, 3},
        {"", false, 0},
        {" ", false, 0},
        {"1 ", false, 0},
        {"x1", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, int(-2147483648LL)},
        {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.s, v), c.ok) << c.s;
        // The value is compared only after a success; on a failure the table's 0 merely fills the
        // column.
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.s;
        }
    }
    EXPECT_THROW(StrToInt("x"), WError);
    // Ties go to the even neighbour, so 2.5 goes down and 3.5 goes up; std::round would give 3 and
    // 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(8.333), 8.0);
}
}  // namespace

namespace {
// The one-walk list split agrees with ExtractWord field by field.
TEST(WStrings, ExtractWordsMatchesExtractWord)
{
    const char* texts[] = {"", "a", "a;", ";", ";;", "a;;b;", ";x;;;y;", " ; ", "abc;def", "  a   b ", " ", "a b"};
    for (const char* t : texts)
        for (char d : {';', ' '}) {
            const QStringList words = ExtractWords(t, d);
            // Has to stop the test on a mismatch, since the loop below indexes the list and relies
            // on its size.
            ASSERT_EQ(words.size(), WordCount(t, d)) << t;
            for (int i = 1; i <= words.size(); ++i)
                EXPECT_EQ(words[i - 1], ExtractWord(i, t, d)) << t << " #" << i;
        }
    // A long list with no empty field, so here the round trip must return exactly what went in, in
    // the same order.
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QString::number(i);
    EXPECT_EQ(ExtractWords(JoinWords(many, ';'), ';'), many);
}
}  // namespace
