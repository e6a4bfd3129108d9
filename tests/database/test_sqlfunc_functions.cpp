// The general stored functions against the real server: each case is an SQL expression and the
// text it must give (nullptr = NULL).
#include "TestDatabase.h"

using testdb::DbSuite;

namespace {

// Both pointers refer to string literals, so a case owns nothing. The texts are read as UTF-8,
// which the accented cases depend on.
struct Case {
    // Becomes part of the statement text and is not a bound parameter, so a quote inside an SQL
    // literal must already be doubled, as in 'd''ÁVILA-SOUZA'.
    const char* expr;
    // An empty string is not the same as nullptr: fn_capital('') must give "" while
    // fn_capital(NULL) must give NULL.
    const char* expected;
};

}  // namespace

class SqlFuncFunctions : public DbSuite {
protected:
    // Runs each case as its own statement and reports with non-fatal checks, so one run shows
    // every case that fails and not just the first.
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // All failures come from the same few lines of this loop; the trace is what tells
            // which expression was being evaluated.
            SCOPED_TRACE(c.expr);
            PgValue v;
            try {
                // The server renders the value, so a boolean arrives as "true" and a timestamp in
                // the session's DateStyle; the expected timestamps are in ISO form. The
                // parentheses make the cast cover the whole expression: in 'a' || f(x) it would
                // otherwise bind to the last operand only.
                v = db().scalar(QStringLiteral("SELECT (%1)::text").arg(QString::fromUtf8(c.expr)));
            } catch (const PgError& e) {
                // Caught here because an exception leaving the loop would end the test and hide
                // the remaining cases.
                ADD_FAILURE() << "raised: " << qPrintable(e.message());
                // Nothing was assigned to v, so checking it would say nothing about the
                // expression.
                continue;
            }
            // NULL needs its own branch: a QString made from nullptr compares equal to an empty
            // one, so a text comparison could take '' for NULL.
            if (!c.expected)
                EXPECT_TRUE(v.isNull()) << "got '" << qPrintable(v.toString()) << "'";
            else {
                // For the same reason a case that expects "" checks for NULL first, apart from the
                // text.
                EXPECT_FALSE(v.isNull()) << "got NULL";
                EXPECT_EQ(v.toString(), QString::fromUtf8(c.expected));
            }
        }
    }
};

// Minutes count from 1900-01-01 00:00, so 1900-01-02 03:10 is 1440 + 190 = 1630. Seconds are
// dropped by rounding down, not towards zero: one microsecond before the base day is already -1.
// The large query counts disagreements with a plain floor, hence "0". Its step is a microsecond
// short of 61 minutes, so after the first value each timestamp sits just below a full minute,
// where rounding up would show, and the run crosses the base day from 1890 into 1913.
TEST_F(SqlFuncFunctions, BaseDayHelpersAndWeekday)
{
    check({
        {"dbo.sdt_minutes('1900-01-01 00:00')", "0"},
        {"dbo.sdt_minutes('1900-01-02 03:10')", "1630"},
        {"dbo.sdt_minutes('1900-01-01 07:30:59')", "450"},
        {"dbo.sdt_minutes(NULL)", nullptr},
        // Whole minutes towards the past, on either side of the base day and at any distance.
        {"dbo.sdt_minutes('1899-12-31 23:59:59.999999')", "-1"},
        {"dbo.sdt_minutes('1899-12-31 23:59:00')", "-1"},
        {"dbo.sdt_minutes('1899-12-31 23:58:59.999999')", "-2"},
        {"dbo.sdt_minutes('2019-01-15 08:00:59.999999')", "62608800"},
        {"dbo.sdt_minutes('2199-12-31 23:59:59.999999')", "157785119"},
        {"(SELECT count(*) FROM generate_series(0, 199999) g, LATERAL (SELECT timestamp '1890-01-01' + g * interval "
         "'1 hour 59.999999 seconds' AS t) x WHERE dbo.sdt_minutes(x.t) <> "
         "floor(extract(epoch FROM (x.t - timestamp '1900-01-01')) / 60))",
         "0"},
        {"dbo.sdt_from_minutes(1500)", "1900-01-02 01:00:00"},
        {"dbo.sdt_from_minutes(-30)", "1899-12-31 23:30:00"},
        {"dbo.sdt_from_minutes(NULL)", nullptr},
        {"dbo.sdt_add('1900-01-01 22:00', 480)", "1900-01-02 06:00:00"},
        {"dbo.sdt_add('1900-01-01 22:00', -60)", "1900-01-01 21:00:00"},
        // Integers and bigints both reach the helpers.
        {"dbo.sdt_from_minutes(dbo.fn_hourlongtominute('8:00'))", "1900-01-01 08:00:00"},
        {"dbo.sdt_from_minutes(dbo.sdt_minutes('1900-01-01 08:00') + 1)", "1900-01-01 08:01:00"},
        {"dbo.fn_weekday('2019-03-10')", "1"},        // Sunday
        {"dbo.fn_weekday('2019-03-16 23:59')", "7"},  // Saturday
        {"dbo.fn_weekday(DATE '2019-03-11')", "2"},
    });
    // Whatever the session's date settings, the weekday number stays.
    db().exec("SET DateStyle = 'ISO, MDY'");
    // A year-first literal reads the same under MDY, so a different number here would come from
    // the function and not from how its argument was parsed.
    check({{"dbo.fn_weekday('2019-03-10')", "1"}});
}

// The sign covers hours and minutes together: '-2:05' is -(2 * 60 + 5) = -125, and '-0:30' is -30
// although its hour part is zero. NULL, blank text and text without a colon count as 0. Hours do
// not wrap at 24, so 1500 minutes is 25:00, and '1:30' plus '-2:45' is 90 - 165 = -75, or -1:15.
// Only the conversion to a time of day is limited, to 00:00 below and 23:59 above. The char(7)
// cases carry trailing blanks, which must not change the result.
TEST_F(SqlFuncFunctions, HourTexts)
{
    check({
        {"dbo.fn_hourlongtominute('-2:05')", "-125"},
        {"dbo.fn_hourlongtominute(NULL)", "0"},
        {"dbo.fn_hourlongtominute('800')", "0"},
        {"dbo.fn_hourlongtominute('   ')", "0"},
        {"dbo.fn_hourlongtominute('125:00')", "7500"},
        {"dbo.fn_hourlongtominute(' 8:05  ')", "485"},
        {"dbo.fn_hourlongtominute('-0:30')", "-30"},
        {"dbo.fn_hourlongtominute('8:05'::char(7))", "485"},
        {"dbo.fn_minutetohourlong(1500)", "25:00"},
        {"dbo.fn_minutetohourlong(0)", "0:00"},
        {"dbo.fn_minutetohourlong(61)", "1:01"},
        {"dbo.fn_minutetohourlong(-61)", "-1:01"},
        {"dbo.fn_minutetohourlong(NULL)", nullptr},
        {"dbo.fn_minutetohourlong_null(0)", nullptr},
        {"dbo.fn_minutetohourlong_null(-5)", "-0:05"},
        {"dbo.fn_addhourlong('1:30', '-2:45')", "-1:15"},
        {"dbo.fn_addhourlong('99:59', '0:01')", "100:00"},
        {"dbo.fn_addhourlong(NULL, '0:10')", "0:10"},
        {"dbo.fn_abshourlong('-1:30')", "1:30"},
        {"dbo.fn_abshourlong('1:30')", "1:30"},
        {"dbo.fn_abshourlong(NULL)", nullptr},
        {"dbo.fn_hourlongtrim('-12:00 ')", "12:00"},
        {"dbo.fn_hourlongnullzero('0:00')", nullptr},
        {"dbo.fn_hourlongnullzero('0:00'::char(7))", nullptr},
        {"dbo.fn_hourlongnullzero('0:01')", "0:01"},
        {"dbo.fn_hourlongtosmalldatetime('24:00')", "1900-01-01 23:59:00"},
        {"dbo.fn_hourlongtosmalldatetime('7:30')", "1900-01-01 07:30:00"},
        {"dbo.fn_hourlongtosmalldatetime('23:59')", "1900-01-01 23:59:00"},
        {"dbo.fn_hourlongtosmalldatetime('-1:00')", "1900-01-01 00:00:00"},
        {"dbo.fn_smalldatetimetominute('1900-01-02 03:10')", "1630"},
        {"dbo.fn_smalldatetimetominute(NULL)", "0"},
        // Counted from the base day: a month does not wrap to 0.
        {"dbo.fn_smalldatetimetominute('1900-02-01 00:00')", "44640"},
        {"dbo.fn_smalldatetimetohourlong('1900-01-02 03:10')", "27:10"},
        {"dbo.fn_smalldatetimetohourlong(NULL)", "0:00"},
        {"dbo.fn_format_time('08:30')", "0830"},
        {"dbo.fn_format_time(NULL)", nullptr},
    });
}

TEST_F(SqlFuncFunctions, HourTextWithoutNumbersRaises)
{
    // Called directly because check() would turn the PgError into a failure. The colon matters:
    // '800' has none and gives 0, while letters around a colon must raise.
    EXPECT_THROW(db().scalar("SELECT dbo.fn_hourlongtominute('ab:cd')"), PgError);
}

// fn_gettime leaves the hour unpadded (9:05) and fn_gettimefull pads it (09:05). Seconds are cut,
// never rounded, so 23:59:59.999999 stays 23:59. The nullzero variants give NULL for midnight.
// Infinity has no time of day and gives NULL, as do month and weekday numbers outside their range.
// Dates are written day first, and names are in Portuguese.
TEST_F(SqlFuncFunctions, TimeAndDateTexts)
{
    check({
        {"dbo.fn_gettime('1900-01-01 09:05')", "9:05"},
        {"dbo.fn_gettime('1900-01-01 00:30')", "0:30"},
        {"dbo.fn_gettime('1900-01-01 00:00')", "0:00"},
        {"dbo.fn_gettime(NULL)", nullptr},
        {"dbo.fn_gettimefull('1900-01-01 09:05')", "09:05"},
        {"dbo.fn_gettimefull('1900-01-02 00:00')", "00:00"},
        {"dbo.fn_gettimefull('2019-01-15 23:59:59.999999')", "23:59"},
        {"dbo.fn_gettimefull('1899-12-31 07:30:01')", "07:30"},
        {"dbo.fn_gettimefull('infinity')", nullptr},
        {"dbo.fn_gettimefull(NULL)", nullptr},
        {"dbo.fn_gettime5nullzero('1900-01-01 00:00')", nullptr},
        {"dbo.fn_gettime5nullzero('1900-01-01 09:05')", "09:05"},
        {"dbo.fn_gettimenullzero('1900-01-01 00:00')", nullptr},
        {"dbo.fn_gettimenullzero('1900-01-02 13:40')", "13:40"},
        {"dbo.fn_timetostr('1900-01-01 07:00')", "7:00"},
        {"dbo.fn_getdate('2019-03-05 14:30')", "05/03/2019"},
        {"dbo.fn_getdatetime('2019-03-05 08:07')", "05/03/2019 08:07"},
        {"dbo.fn_format_ddmmyyyy('2019-03-05')", "05032019"},
        {"dbo.fn_getdatespecial('2019-01-05')", "5/Jan"},
        {"dbo.fn_getdatespecial('2019-12-25')", "25/Dez"},
        {"dbo.fn_monthname(1)", "Janeiro"},
        {"dbo.fn_monthname(3)", "Março"},
        {"dbo.fn_monthname(12)", "Dezembro"},
        {"dbo.fn_monthname(0)", nullptr},
        {"dbo.fn_monthname(13)", nullptr},
        {"dbo.fn_monthname(NULL)", nullptr},
        {"dbo.fn_weekname(1)", "Dom"},
        {"dbo.fn_weekname(7)", "Sáb"},
        {"dbo.fn_weekname(8)", nullptr},
    });
}

// The time of day as its own text cut after the minutes gives what building it from the hours
// and minutes gave, for every minute of two days around the base day and of years beyond it (seconds
// and fractions of them included), whatever the session's date style.
TEST_F(SqlFuncFunctions, TimeOfDayTextSameAsFromItsParts)
{
    // These styles place the time differently: ISO writes 1900-01-01 07:30:00, Postgres writes Mon
    // Jan 01 07:30:00 1900. Cutting the whole timestamp's text at a fixed position would pass
    // under one and break under another.
    for (const char* style : {"ISO, DMY", "SQL, DMY", "German", "Postgres, MDY"}) {
        SCOPED_TRACE(style);
        db().exec(QStringLiteral("SET DateStyle = '%1'").arg(QLatin1String(style)));
        // Each query counts mismatches, and IS DISTINCT FROM also counts an unexpected NULL, which
        // <> would let through. The second query's step of a day plus 7 minutes 13.25 seconds
        // shifts the time of day on each row, covering 1890 to 2027 in 50000 rows. The counts are
        // plain numbers, so the style cannot alter the expected text.
        check({
            {"(SELECT count(*) FROM generate_series(timestamp '1899-12-31', timestamp '1900-01-02', interval '1 "
             "minute') t WHERE dbo.fn_gettimefull(t) IS DISTINCT FROM lpad(date_part('hour', t)::integer::text, 2, "
             "'0') || ':' || lpad(date_part('minute', t)::integer::text, 2, '0'))",
             "0"},
            {"(SELECT count(*) FROM generate_series(0, 49999) g, LATERAL (SELECT timestamp '1890-01-01' + g * "
             "interval '1 day 7 minutes 13.25 seconds' AS t) x WHERE dbo.fn_gettimefull(x.t) IS DISTINCT FROM "
             "lpad(date_part('hour', x.t)::integer::text, 2, '0') || ':' || lpad(date_part('minute', "
             "x.t)::integer::text, 2, '0'))",
             "0"},
        });
    }
}

// fn_encode_date pulls a day past the month's end back to its last day. In fn_dia_semana, 1 is
// Sunday and 7 Saturday; a last argument of 0 searches backwards and 1 forwards, and a date
// already on that weekday is returned unchanged. fn_holiday's code 0 is Easter, and the others
// follow from it: for 2019-04-21, code 1 is 2 days before, code 2 is 47 days before and code 3 is
// 60 days after. 1954 and 1981 are the years where the simple Easter formula lands a week late.
TEST_F(SqlFuncFunctions, Dates)
{
    check({
        {"dbo.fn_getdatepart('2018-03-15 14:30')", "2018-03-15 00:00:00"},
        {"dbo.fn_primeiro_dia_mes('2018-03-15 14:30')", "2018-03-01 00:00:00"},
        {"dbo.fn_ultimo_dia_mes('2018-03-15')", "2018-03-31 00:00:00"},
        {"dbo.fn_ultimo_dia_mes('2020-02-10')", "2020-02-29 00:00:00"},
        {"dbo.fn_encode_date(2009, 2, 31)", "2009-02-28 00:00:00"},
        {"dbo.fn_encode_date(2019, 3, 5)", "2019-03-05 00:00:00"},
        {"dbo.fn_encode_date(2019, NULL, 5)", nullptr},
        // 2019-03-06 is a Wednesday.
        {"dbo.fn_dia_semana('2019-03-06', 1, 0)", "2019-03-03 00:00:00"},
        {"dbo.fn_dia_semana('2019-03-06', 1, 1)", "2019-03-10 00:00:00"},
        {"dbo.fn_dia_semana('2019-03-10', 1, 1)", "2019-03-10 00:00:00"},
        {"dbo.fn_dia_semana('2019-03-10', 1, 0)", "2019-03-10 00:00:00"},
        {"dbo.fn_dia_semana('2019-03-06', 7, 0)", "2019-03-02 00:00:00"},
        {"dbo.fn_holiday(0, 2019)", "2019-04-21 00:00:00"},
        {"dbo.fn_holiday(1, 2019)", "2019-04-19 00:00:00"},
        {"dbo.fn_holiday(2, 2019)", "2019-03-05 00:00:00"},
        {"dbo.fn_holiday(3, 2019)", "2019-06-20 00:00:00"},
        {"dbo.fn_holiday(0, 1981)", "1981-04-19 00:00:00"},
        {"dbo.fn_holiday(0, 1954)", "1954-04-18 00:00:00"},
        {"dbo.fn_holiday(0, 2024)", "2024-03-31 00:00:00"},
        {"dbo.fn_holiday(4, 2019)", nullptr},
    });
}

// Mind the padding sides: fn_rpadch fills on the left ('00012') and fn_lpadch on the right
// ('12000'). Both keep the first characters of a text that is too long, and fn_lpadch drops
// trailing blanks before filling. fn_zerodigit pads the number's text, minus sign included, so -7
// becomes 0-7. fn_pis_trim removes punctuation and leading zeros but leaves one zero when there is
// nothing else. fn_nivelcodigo gives the number of dots, so a code without any is level 0.
TEST_F(SqlFuncFunctions, TextsAndNumbers)
{
    // The accepted PIS shows the check digit: weights 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 over its first
    // ten digits sum to 217, 217 mod 11 is 8, and 11 - 8 = 3, its last digit. Ending it in 4 must
    // fail. In the symbol cases the outer blanks go but inner ones stay, so removing × from '12 ×
    // 3' leaves two blanks.
    check({
        {"dbo.fn_zerodigit(7, 3)", "007"},
        {"dbo.fn_zerodigit(9876, 2)", "9876"},  // never cut
        {"dbo.fn_zerodigit(-7, 3)", "0-7"},
        {"dbo.fn_zerodigit(123, 3)", "123"},
        {"dbo.fn_zerodigit(NULL, 3)", nullptr},
        {"dbo.fn_rpadch('12', 5, '0')", "00012"},
        {"dbo.fn_lpadch('12', 5, '0')", "12000"},
        {"dbo.fn_rpadch('9876543', 5, '0')", "98765"},
        {"dbo.fn_lpadch('9876543', 5, '0')", "98765"},
        // A blank fill pads (a one-character fixed text would have become empty).
        {"'[' || dbo.fn_rpadch('12', 5, ' ') || ']'", "[   12]"},
        {"'[' || dbo.fn_lpadch('12', 5, ' ') || ']'", "[12   ]"},
        {"'[' || dbo.fn_lpadch('12  ', 5, '.') || ']'", "[12...]"},
        {"dbo.fn_rpadch(NULL, 5, '0')", nullptr},
        {"dbo.fn_capital('  joão DA silva ')", "João Da Silva"},
        {"dbo.fn_capital('ÁGUA  DE  cheiro')", "Água  De  Cheiro"},
        // Only a blank starts a word.
        {"dbo.fn_capital('d''ÁVILA-SOUZA')", "D'ávila-souza"},
        {"dbo.fn_capital('')", ""},
        {"dbo.fn_capital(NULL)", nullptr},
        {"dbo.fn_pis_trim('000.987.654-3')", "9876543"},  // 13 characters, nothing lost
        {"dbo.fn_pis_trim('0')", "0"},
        {"dbo.fn_pis_trim('000')", "0"},
        {"dbo.fn_pis_trim('00987')", "987"},
        {"dbo.fn_pis_trim('00987'::char(20))", "987"},
        {"dbo.fn_pis_trim('123.45678.90-1')", "12345678901"},
        {"dbo.fn_pis_trim(NULL)", nullptr},
        // the check digit, as the program's PisValido has it, on the PIS as fn_pis_trim leaves it
        {"dbo.fn_pis_valido('12908172633')", "true"},
        {"dbo.fn_pis_valido('012908172633')", "true"},
        {"dbo.fn_pis_valido('129.08172.63-3')", "true"},
        {"dbo.fn_pis_valido('12908172633'::char(12))", "true"},
        {"dbo.fn_pis_valido('12908172634')", "false"},
        {"dbo.fn_pis_valido('12345678901')", "false"},
        {"dbo.fn_pis_valido('11111111111')", "false"},  // every digit the same
        {"dbo.fn_pis_valido('0')", "false"},
        {"dbo.fn_pis_valido('129081726330')", "false"},  // 12 digits
        {"dbo.fn_pis_valido('1290817263X')", "false"},
        {"dbo.fn_pis_valido('')", "false"},
        {"dbo.fn_pis_valido(NULL)", nullptr},
        {"dbo.fn_moneytostring(12.5)", "12,50"},
        {"dbo.fn_moneytostring(-3)", "-3,00"},
        {"dbo.fn_moneytostring(NULL)", nullptr},
        {"dbo.fn_nivelcodigo('001')", "0"},
        {"dbo.fn_nivelcodigo('001.002.003')", "2"},
        // Deeper than the old 30-character width.
        {"dbo.fn_nivelcodigo('001.002.003.004.005.006.007.008.009.010')", "9"},
        {"dbo.fn_singular_plural(1, 'Nenhum funcionário', 'funcionário', 'funcionários')", "1 funcionário"},
        {"dbo.fn_singular_plural(3, 'Nenhum funcionário', 'funcionário', 'funcionários')", "3 funcionários"},
        {"dbo.fn_singular_plural(0, 'Nenhum funcionário', 'funcionário', 'funcionários')", "Nenhum funcionário"},
        {"dbo.fn_singular_plural(-1, 'Nenhum funcionário', 'funcionário', 'funcionários')", nullptr},
        // Digits, ASCII and Latin-1 letters and blanks stay, whatever the collation.
        {"dbo.fn_remove_simbols_except_spaces('  José D''Ávila-Souza, nº 12 × 3!  ')", "José DÁvilaSouza n 12  3"},
        {"dbo.fn_remove_simbols_except_spaces('Ação ÇÑ ßÿ')", "Ação ÇÑ ßÿ"},
        {"dbo.fn_remove_simbols_except_spaces('Ação-ÇÑ' COLLATE \"C\")", "AçãoÇÑ"},
        {"dbo.fn_remove_simbols_except_spaces('€ƒ…')", ""},
        {"dbo.fn_remove_simbols_except_spaces(NULL)", nullptr},
    });
}

TEST_F(SqlFuncFunctions, StringListToTable)
{
    // Blanks around an item are ignored and the empty item between the two commas yields no row,
    // neither a 0 nor a NULL.
    PgResult r = db().exec("SELECT item FROM dbo.fn_stringlist_to_table(' 1, 2,,3 ')");
    // Fatal, unlike the other checks, because the lines below read rows 0 to 2 by position. The
    // query has no ORDER BY, so they also expect the rows in list order.
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(0, 0).toInt(), 1);
    EXPECT_EQ(r.value(1, 0).toInt(), 2);
    EXPECT_EQ(r.value(2, 0).toInt(), 3);
    // An empty list and a NULL list both give zero rows, so a caller joining on the result simply
    // matches nothing.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.fn_stringlist_to_table('')").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.fn_stringlist_to_table(NULL)").toInt(), 0);
    // An item that is not a number must fail the whole statement; the valid 1 before it does not
    // save it.
    EXPECT_THROW(db().exec("SELECT * FROM dbo.fn_stringlist_to_table('1,x')"), PgError);
}

TEST_F(SqlFuncFunctions, TableFreeFunctionsAreImmutable)
{
    // The planner may fold and inline them only when they say so.
    PgResult r =
        db().exec("SELECT proname FROM pg_proc WHERE pronamespace = 'dbo'::regnamespace AND provolatile <> 'i' "
                  "AND proname IN ('sdt_minutes', 'sdt_from_minutes', 'sdt_add', 'fn_weekday', 'fn_hourlongtominute', "
                  "'fn_minutetohourlong', 'fn_gettime', 'fn_capital', 'fn_pis_trim', 'fn_holiday', 'fn_zerodigit')");
    // The query returns only functions whose provolatile is not 'i' (immutable), so zero rows is
    // the pass, and the message names the first offender. A function added to the list must work
    // without reading tables.
    EXPECT_EQ(r.rowCount(), 0) << qPrintable(r.isEmpty() ? QString() : r.value(0, 0).toString());
}
