/*
 * Checks the SQL helper functions in two groups: text functions that need no server, and functions
 * that read and write a PostgreSQL table through a fixture. The fixture rebuilds the same
 * three-row table before each database test, so a test may mark, add or delete rows freely.
 * Expected values are exact strings, which fixes the number, date and blank formats as part of the
 * helpers' contract. The display test joins both groups: a column name is turned into a rule, and
 * the rule then formats the fetched value.
 */
#include "CryptText.h"
#include "SqlHelpers.h"
#include "TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outside a quoted literal each ## turns into one single quote, so #### inside a text becomes the
// doubled quote SQL reads as an apostrophe. Inside a literal nothing changes, and a doubled ''
// does not end the literal, which is why the ## after it''s stays. A single # is ordinary text.
TEST(SqlText, QuotesAndComments)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT ##a##", "SELECT 'a'"},
        {"WHERE x = ##it####s##", "WHERE x = 'it''s'"},
        // a literal written by the quoting helper keeps its "##"
        {"WHERE n = 'a##b' AND m = ##c##", "WHERE n = 'a##b' AND m = 'c'"},
        {"WHERE n = 'it''s ##' OR ##x##", "WHERE n = 'it''s ##' OR 'x'"},
        {"#", "#"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceSqlQuotes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    EXPECT_EQ(StripSqlComments("/*TITULO#x*/SELECT 1 /* b */+ 2 -- c"), "SELECT 1 + 2 -- c");
    // An unclosed comment swallows everything up to the end of the text.
    EXPECT_EQ(StripSqlComments("SELECT 1 /* open"), "SELECT 1 ");
    // A closing mark without an opening one is plain text.
    EXPECT_EQ(StripSqlComments("SELECT 1 */ x"), "SELECT 1 */ x");
}

// The prefix decides the kind, whatever its case, and the digits after PASS_ are the factor, so
// PASS_12 gives 12 and not 1. The title is the text after #, or the whole name when there is no #.
TEST(SqlText, ColumnRules)
{
    struct Case {
        const char* name;
        SqlColumnKind kind;
        int factor;
        const char* title;
    } cases[] = {
        {"PASS_1#Login", SqlColumnKind::Password, 1, "Login"},
        {"pass_4", SqlColumnKind::Password, 4, "pass_4"},
        {"PASS_12#Senha", SqlColumnKind::Password, 12, "Senha"},
        {"mm_obs", SqlColumnKind::Memo, 0, "mm_obs"},
        {"DH_Inclusao", SqlColumnKind::DateTime, 0, "DH_Inclusao"},
        {"d_admissao", SqlColumnKind::Date, 0, "d_admissao"},
        {"Nome", SqlColumnKind::Plain, 0, "Nome"},
    };
    for (const Case& c : cases) {
        const SqlColumnRule r = SqlColumnRuleFor(QString::fromUtf8(c.name));
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.factor, c.factor) << c.name;
        EXPECT_EQ(r.title, QString::fromUtf8(c.title)) << c.name;
    }
}

TEST(SqlText, ListsQueryText)
{
    // The selected columns come out as shown text, key, extra. With an empty order argument the
    // list is sorted by the shown text. The odd blanks are part of the compared string.
    EXPECT_EQ(ListsQueryText("Cargos", "CAR_ATIVO = 1", "", "CAR_X", "CAR_IND", "CAR_NOME"),
              "SELECT CAR_NOME,CAR_IND ,CAR_X  FROM Cargos WHERE CAR_ATIVO = 1 ORDER BY CAR_NOME");
    // A first argument that is already a SELECT is returned as it is; the condition "x" and the
    // order "y" are dropped.
    EXPECT_EQ(ListsQueryText("SELECT a FROM b", "x", "y", "", "", "a"), "SELECT a FROM b");
}

TEST(SqlText, JpegStart)
{
    // The search is for the byte pair FF D8. At index 2 FF is followed by another FF, so the match
    // is at 3; a search that skipped both bytes after a failed pair would miss it.
    EXPECT_EQ(FindJpegStart(QByteArray("\x01\x02\xFF\xFF\xD8\xFF", 6)), 3);
    EXPECT_EQ(FindJpegStart(QByteArray("\xFF\xD8", 2)), 0);
    // The same two bytes in reverse order do not count, and neither does empty data: both give -1.
    EXPECT_EQ(FindJpegStart(QByteArray("\xD8\xFF", 2)), -1);
    EXPECT_EQ(FindJpegStart(QByteArray()), -1);
}

class SqlHelpersDb : public testdb::DbSuite {
protected:
    // The tables are dropped before the function because the trigger on tst_main depends on it;
    // dropping the table removes the trigger first. Row 2 has a NULL valor on purpose, for the
    // last-value test.
    void SetUp() override
    {
        DbSuite::SetUp();
        db().exec(
            "DROP TABLE IF EXISTS tst_itens, tst_log, tst_main CASCADE; DROP FUNCTION IF EXISTS tst_trg();"
            "CREATE TABLE tst_itens (ind integer PRIMARY KEY, nome varchar(40), grupo varchar(10), "
            "valor numeric(19,4), marcado integer DEFAULT 0, quando timestamp(0), foto bytea, arquivo varchar(80));"
            "INSERT INTO tst_itens (ind, nome, grupo, valor, quando) VALUES "
            "(1, 'Ana', 'A', 1.5, '2024-03-05 08:07'), (2, 'Bia', 'A', NULL, NULL), (3, 'Caio', 'B', 3, NULL);");
    }
};

TEST_F(SqlHelpersDb, QueryValue)
{
    EXPECT_EQ(QueryValue(db(), "SELECT nome FROM tst_itens WHERE nome = ##Bia##"), "Bia");
    // No row gives an empty string, the same answer as a failed query, so a caller cannot tell the
    // two apart.
    EXPECT_EQ(QueryValue(db(), "SELECT nome FROM tst_itens WHERE ind = 99"), "");
    EXPECT_EQ(QueryValue(db(), "SELECT CAST(1 AS integer)"), "1");
    // A boolean is returned as a digit, not as "t" or "true".
    EXPECT_EQ(QueryValue(db(), "SELECT true"), "1");
    EXPECT_EQ(QueryValue(db(), "SELECT nome FROM tst_itens WHERE ind = $1", {3}), "Caio");
    // errors read as "not there"; the connection stays usable
    EXPECT_EQ(QueryValue(db(), "SELECT * FROM nao_existe"), "");
    // The outer blanks are trimmed, while the ## inside the literal is kept.
    EXPECT_EQ(QueryValueWide(db(), "SELECT ' x##y '"), "x##y");
    EXPECT_EQ(QueryValue(db(), "SELECT 2"), "2");
}

TEST_F(SqlHelpersDb, LastValueIgnoresNulls)
{
    // PostgreSQL puts NULL first in a descending sort, so row 2 would win if NULLs were not left
    // out. In group A that leaves 1.5, written with the four decimals of the column.
    EXPECT_EQ(QueryLastValue(db(), "tst_itens", "valor"), "3.0000");
    EXPECT_EQ(QueryLastValue(db(), "tst_itens", "valor", "A", "grupo"), "1.5000");
    EXPECT_EQ(QueryLastValue(db(), "tst_itens", "valor", "Z", "grupo"), "");
}

TEST_F(SqlHelpersDb, StringListAndProgress)
{
    // Three rows give five calls. The first is (0, 3) and the last (-1, 3), so the total stays the
    // same and position -1 tells the receiver that the work is over.
    QList<std::pair<int, int>> steps;
    const QStringList l =
        QueryToStringList(db(), "SELECT ind, nome FROM tst_itens ORDER BY ind", {}, [&](int p, int m) {
            steps << std::pair{p, m};
        });
    // The fields of a row are joined with a semicolon; a single field stands alone.
    EXPECT_EQ(l, QStringList({"1;Ana", "2;Bia", "3;Caio"}));
    ASSERT_EQ(steps.size(), 5);
    EXPECT_EQ(steps.first(), std::pair(0, 3));
    EXPECT_EQ(steps.last(), std::pair(-1, 3));
    EXPECT_EQ(QueryToStringList(db(), "SELECT nome FROM tst_itens WHERE ind = 1"), QStringList{"Ana"});
    // Unlike QueryValue, this helper passes a server error on to the caller.
    EXPECT_THROW(QueryToStringList(db(), "SELECT x FROM nao_existe"), PgError);
}

TEST_F(SqlHelpersDb, DeleteMarkAndKeys)
{
    MarkRecord(db(), "tst_itens", "marcado", 1, "ind", 2);
    EXPECT_EQ(QueryValue(db(), "SELECT marcado FROM tst_itens WHERE ind = 2"), "1");
    DeleteRecord(db(), "tst_itens", "ind", 2);
    EXPECT_EQ(QueryValue(db(), "SELECT count(*) FROM tst_itens"), "2");

    // The key of the row inserted, not of a row a trigger inserted meanwhile.
    db().exec("CREATE TABLE tst_log (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, x int);"
              "INSERT INTO tst_log (x) VALUES (0), (0), (0);"
              "CREATE TABLE tst_main (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, nome text);"
              "CREATE FUNCTION tst_trg() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "INSERT INTO tst_log (x) VALUES (NEW.id); RETURN NEW; END $$;"
              "CREATE TRIGGER t AFTER INSERT ON tst_main FOR EACH ROW EXECUTE FUNCTION tst_trg();");
    // tst_log already used keys 1 to 3, so the trigger's row there takes 4. Asking the session for
    // its last generated key would return 4; RETURNING gives 1, the key of the tst_main row.
    EXPECT_EQ(InsertReturningKey(db(), "INSERT INTO tst_main (nome) VALUES ($1) RETURNING id", {"x"}), 1);
    EXPECT_TRUE(GetDatabaseSize(db()).endsWith("kB") || GetDatabaseSize(db()).endsWith("MB"));
}

TEST_F(SqlHelpersDb, Literals)
{
    // Numbers get at least two decimals and here at most four: 3 becomes 3.00 and 1.23456 becomes
    // 1.2346. A negative value that rounds to zero loses its sign. Texts are trimmed at the end,
    // and dates are quoted with the day first.
    const PgResult r = db().exec(
        "SELECT NULL::date, 'it''s '::text, true, 1.5::numeric(19,4), 3::float8, 1.2345::numeric, 1.23456::float8, "
        "42, '2024-03-05'::date, '2024-03-05 08:07:09'::timestamp, CAST(1 AS integer), -0.00001::float8");
    const char* expected[] = {"NULL",   "'it''s'", "1",  "1.50",         "3.00",
                              "1.2345", "1.2346",  "42", "'05/03/2024'", "'05/03/2024 08:07:09'",
                              "1",      "0.00"};
    for (int c = 0; c < r.columnCount(); ++c)
        EXPECT_EQ(FieldToSqlLiteral(r.value(0, c)), QString::fromUtf8(expected[c])) << c;
}

TEST_F(SqlHelpersDb, DisplayRules)
{
    // The factor 4 must match the number in the column name pass_4, since the display rule takes
    // its factor from there to get "maria" back.
    const QString login = CryptText("maria", 4);
    const PgResult r = db().exec(
        "SELECT NULL::timestamp AS dh_a, '2024-03-05 08:07'::timestamp AS dh_b, 'texto'::text AS dh_c, "
        "'2024-03-05'::date AS d_x, $1::text AS pass_4, E'linha 1\\r\\nlinha 2' AS mm_obs, '  a  '::text AS nome, "
        "'$pbkdf2-sha256$i=1000$c2Fs$aGFzaA==' AS \"PASS_2#Senha\", '1899-12-30'::date AS d_zero, "
        "1234.5000::numeric(19,4) AS valor, 10.000::numeric AS inteiro, -0.25::float8 AS fl, 7 AS n",
        {login});
    QStringList shown;
    // The name only proposes a format. The text in dh_c keeps its value despite the date-time
    // prefix, a memo shows just its first line, and a PBKDF2 hash or the date 1899-12-30 shows as
    // blank.
    for (int c = 0; c < r.columnCount(); ++c)
        shown << SqlDisplayText(SqlColumnRuleFor(r.columnName(c)), r.value(0, c));
    EXPECT_EQ(shown, QStringList({"", "05/03/2024 08:07", "texto", "05/03/2024", "maria", "linha 1", "a", "", "",
                                  "1234,5", "10", "-0,25", "7"}));
}

TEST_F(SqlHelpersDb, ListsBoundValues)
{
    // The arguments after the order are extra column, key column and shown text; they fill extra,
    // values and items, which run in parallel by index.
    const SqlLists l =
        FillListsFromQuery(db(), "tst_itens", "grupo = $1", "", "grupo", "ind", "upper(nome) AS nm", {"A"});
    EXPECT_EQ(l.items, QStringList({"ANA", "BIA"}));
    EXPECT_EQ(l.values, QStringList({"1", "2"}));
    EXPECT_EQ(l.extra, QStringList({"A", "A"}));
    // A typed value with quotes and "##" goes as a parameter and changes nothing else.
    const SqlLists none =
        FillListsFromQuery(db(), "tst_itens", "nome = $1", "", "", "", "nome", {"x'); DROP TABLE tst_itens; --##"});
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_EQ(QueryValue(db(), "SELECT count(*) FROM tst_itens"), "3");
}

TEST_F(SqlHelpersDb, Blobs)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("foto.jpg");
    // The length is given because the data holds a zero byte, where a plain C string would end.
    // The bytes before FF D8 must also come back, as loading does not cut them off.
    QByteArray bytes("HDR\xFF\xD8\x00\x01\x02", 8);
    {
        // The inner block closes the file, so its content is on disk before the helper reads it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The name column receives "foto.jpg" without its folder. With an empty column name, as in the
    // next call, no name is stored.
    SaveFileToBlobField(db(), "tst_itens", "foto", "arquivo", in, 1, "ind");  // existing row
    SaveFileToBlobField(db(), "tst_itens", "foto", "", in, 9, "ind");         // new row
    EXPECT_EQ(LoadBlobField(db(), "tst_itens", "foto", 1, "ind"), bytes);
    EXPECT_EQ(LoadBlobField(db(), "tst_itens", "foto", 9, "ind"), bytes);
    EXPECT_EQ(QueryValue(db(), "SELECT arquivo FROM tst_itens WHERE ind = 1"), "foto.jpg");
    const QString out = dir.filePath("saida.bin");
    SaveBlobFieldToFile(db(), "tst_itens", "foto", out, 1, "ind");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // A local file that cannot be found raises WError, not the database's PgError.
    EXPECT_THROW(SaveFileToBlobField(db(), "tst_itens", "foto", "", dir.filePath("nao.jpg"), 1, "ind"), WError);
}

}  // namespace
