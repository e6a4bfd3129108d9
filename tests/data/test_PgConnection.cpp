#include "PgPipeline.h"
#include "PgSqlText.h"
#include "TestDatabase.h"

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <unistd.h>

using testdb::DbSuite;

class PgConnectionTest : public DbSuite {};

TEST_F(PgConnectionTest, SessionSettingsReadDatesDayFirst)
{
    EXPECT_EQ(db().scalar("SELECT '05/03/2019'::date").toDate(), QDate(2019, 3, 5));
    EXPECT_EQ(db().scalar("SELECT '05/03/2019 14:30'::timestamp").toDateTime(),
              QDateTime(QDate(2019, 3, 5), QTime(14, 30)));
    EXPECT_EQ(db().scalar("SHOW search_path").toString(), "dbo, public");
    EXPECT_EQ(db().scalar("SHOW statement_timeout").toString(), "10000s");
}

TEST_F(PgConnectionTest, SecondStatementOfTextFailsRaisesAndLeavesNothing)
{
    db().exec("CREATE TABLE multi (a integer)");
    try {
        db().exec("INSERT INTO multi VALUES (1); INSERT INTO nowhere VALUES (2); INSERT INTO multi VALUES (3)");
        FAIL() << "the failing second statement must raise";
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlState(), "42P01");
        EXPECT_TRUE(e.message().contains("nowhere")) << qPrintable(e.message());
    }
    // One text is one implicit transaction: the first insert went with it.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM multi").toInt(), 0);
    // The connection is usable afterwards.
    EXPECT_EQ(db().scalar("SELECT 1").toInt(), 1);
}

TEST_F(PgConnectionTest, ErrorsCarrySqlStateAndPrimaryMessage)
{
    struct Case {
        const char* sql;
        const char* state;
    } cases[] = {
        {"SELECT * FROM missing_table", "42P01"},
        {"SELECT no_such_column FROM pg_class", "42703"},
        {"SELECT 1/0", "22012"},
        {"SELEC 1", "42601"},
    };
    for (const auto& c : cases) {
        try {
            db().exec(QString::fromLatin1(c.sql));
            ADD_FAILURE() << c.sql << " did not raise";
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), QString::fromLatin1(c.state)) << c.sql;
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_FALSE(e.message().contains("ERROR:")) << "primary message only: " << qPrintable(e.message());
        }
    }
}

TEST_F(PgConnectionTest, ResultsByNameWithoutCaseAndByPosition)
{
    PgResult r = db().exec("SELECT 7 AS func_ind, 'Ana' AS \"Nome\", NULL::integer AS vazio, 2.5::numeric AS valor");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "FUNC_IND").toInt(), 7);
    EXPECT_EQ(r.value(0, "nome").toString(), "Ana");
    EXPECT_EQ(r.value(0, 1).toString(), "Ana");
    EXPECT_TRUE(r.value(0, "VAZIO").isNull());
    EXPECT_EQ(r.value(0, "vazio").toInt(-1), -1);
    EXPECT_EQ(r.value(0, "vazio").toString(), "");
    EXPECT_FALSE(r.value(0, "vazio").toVariant().isValid());
    EXPECT_DOUBLE_EQ(r.value(0, "valor").toDouble(), 2.5);
    EXPECT_EQ(r.columnName(1), "Nome");
    EXPECT_EQ(r.columnIndex("missing"), -1);
    EXPECT_THROW(r.value(0, "missing"), PgError);
}

TEST_F(PgConnectionTest, BoundParametersKeepOutsideTextInert)
{
    db().exec("CREATE TABLE pessoas (nome text, nasc date, quando timestamp(0), ativo integer, foto bytea)");
    const QString evil = "O'Brien'); DROP TABLE pessoas; --";
    const QByteArray bytes("\x00\x01\xff'", 4);
    db().exec("INSERT INTO pessoas VALUES ($1, $2, $3, $4, $5)",
              {evil, QDate(2019, 3, 5), QDateTime(QDate(2020, 12, 31), QTime(23, 59)), true, bytes});
    db().exec("INSERT INTO pessoas VALUES ($1, $2, $3, $4, $5)", {QVariant(), QVariant(), QVariant(), 0, QVariant()});
    PgResult r = db().exec("SELECT * FROM pessoas ORDER BY nome NULLS LAST");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.value(0, "nome").toString(), evil);
    EXPECT_EQ(r.value(0, "nasc").toDate(), QDate(2019, 3, 5));
    EXPECT_EQ(r.value(0, "quando").toDateTime(), QDateTime(QDate(2020, 12, 31), QTime(23, 59)));
    EXPECT_EQ(r.value(0, "ativo").toInt(), 1);
    EXPECT_EQ(r.value(0, "foto").toBytes(), bytes);
    EXPECT_TRUE(r.value(1, "nome").isNull());
    EXPECT_TRUE(r.value(1, "nasc").isNull());
    EXPECT_FALSE(r.value(1, "nasc").toDate().isValid());
}

// Dates are read by hand when the server writes them in its own form: the same dates the
// date-time parser gives for them (and for anything else the parser is still asked), and a cell's
// text and NULL read without copying the value are what the value gives.
TEST_F(PgConnectionTest, DatesAndCellTextsReadAsTheValueReadsThem)
{
    const PgResult r =
        db().exec("SELECT v FROM unnest(ARRAY['2019-01-15', '2020-02-29', '0001-01-01', '9999-12-31', '1899-12-30', "
                  "'0044-03-15 BC', 'infinity', '-infinity', '2019-01-15 08:07:09', '2019-13-01', '2019-02-30', "
                  "'20190115', NULL]::text[]) v");
    ASSERT_EQ(r.rowCount(), 13);
    for (int i = 0; i < r.rowCount(); ++i) {
        const PgValue v = r.value(i, 0);
        SCOPED_TRACE(v.raw().constData());
        EXPECT_EQ(v.toDate(),
                  v.isNull() ? QDate()
                             : QDate::fromString(QString::fromLatin1(v.raw().left(10)), QStringLiteral("yyyy-MM-dd")));
    }
    EXPECT_EQ(r.value(0, 0).toDate(), QDate(2019, 1, 15));
    EXPECT_EQ(r.value(5, 0).toDate(), QDate(44, 3, 15));
    EXPECT_FALSE(r.value(6, 0).toDate().isValid());
    EXPECT_FALSE(r.value(10, 0).toDate().isValid());
    EXPECT_EQ(r.value(8, 0).toDateTime(), QDateTime(QDate(2019, 1, 15), QTime(8, 7, 9)));

    const PgResult c = db().exec("SELECT 'Ação'::text, NULL::text, true, false, 42, ''::text, NULL::boolean, "
                                 "'2019-01-15'::date, 1.5::numeric");
    for (int k = 0; k < c.columnCount(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(c.isNull(0, k), c.value(0, k).isNull());
        EXPECT_EQ(c.text(0, k), c.value(0, k).toString());
    }
    EXPECT_EQ(c.text(0, 0), QString::fromUtf8("Ação"));
    EXPECT_EQ(c.text(0, 2), QStringLiteral("1"));
    EXPECT_TRUE(c.isNull(0, 1));
    EXPECT_TRUE(c.isNull(1, 0));
    EXPECT_TRUE(c.text(0, 99).isNull());
}

TEST_F(PgConnectionTest, TextWithANulIsRefusedNotCut)
{
    db().exec("CREATE TABLE nomes (nome text)");
    const QString withNul = QString("antes") + QChar(0) + QString("depois");
    const std::function<void()> cases[] = {
        [&] { db().exec("INSERT INTO nomes VALUES ($1)", {withNul}); },
        [&] { db().exec("INSERT INTO nomes VALUES (" + db().quoteLiteral(withNul) + ")"); },
        [&] { db().exec("INSERT INTO nomes VALUES ('" + withNul + "')"); },
    };
    for (const auto& run : cases) {
        try {
            run();
            ADD_FAILURE() << "a NUL must be refused";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("caractere nulo"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nomes").toInt(), 0) << "nothing stored cut";
    // Binary values keep their zero bytes.
    const QByteArray bytes("a\0b", 3);
    EXPECT_EQ(db().exec("SELECT $1::bytea", {bytes}).value(0, 0).toBytes(), bytes);
}

TEST_F(PgConnectionTest, ProcedureCallBuilderUsesNamedBoundParameters)
{
    QVariantList values;
    EXPECT_EQ(PgConnection::procCallText("criar_apontamento", {{"P_FUNC", 3}, {"@P_DATA", QDate(2020, 1, 2)}}, &values),
              "SELECT * FROM dbo.criar_apontamento(p_func => $1, p_data => $2)");
    EXPECT_EQ(values.size(), 2);

    db().exec("CREATE FUNCTION dbo.somar(p_a integer, p_b integer, OUT r_total integer, OUT r_texto text) "
              "LANGUAGE plpgsql AS $$ BEGIN r_total := p_a + p_b; r_texto := 'ok'; END $$");
    PgResult r = db().callProc("somar", {{"P_B", 2}, {"P_A", 40}});
    EXPECT_EQ(r.value(0, "R_TOTAL").toInt(), 42);
    EXPECT_EQ(r.value(0, "r_texto").toString(), "ok");
}

// Integer, bigint, date, timestamp and text arrays travel as one typed binary parameter each, through
// exec and the procedure call builder: NULL elements, quotes, backslashes, braces, commas, blanks and
// empty arrays arrive element by element as they were; a text element with a NUL is refused.
TEST_F(PgConnectionTest, TypedArraysArriveElementByElement)
{
    const QDateTime t1(QDate(2019, 1, 2), QTime(8, 30, 15, 700));
    struct Case {
        const char* name;
        PgArray array;
        const char* expected;  // type, elements as JSON, count
    } cases[] = {
        {"integers", PgArray(PgArray::Integer, {1, QVariant(), -2147483647 - 1, 2147483647}),
         "integer[] [1,null,-2147483648,2147483647] 4"},
        {"bigints", PgArray(PgArray::Bigint, {qint64(500001), QVariant(), qint64(9007199254740993)}),
         "bigint[] [500001,null,9007199254740993] 3"},
        {"dates", PgArray(PgArray::Date, {QDate(2019, 1, 31), QVariant(), QDate(1900, 1, 1), QDate(2079, 6, 6)}),
         "date[] [\"2019-01-31\",null,\"1900-01-01\",\"2079-06-06\"] 4"},
        {"timestamps", PgArray(PgArray::Timestamp, {t1, QVariant(), QDateTime(QDate(1900, 1, 1), QTime(23, 59))}),
         "timestamp without time zone[] [\"2019-01-02T08:30:15\",null,\"1900-01-01T23:59:00\"] 3"},
        {"texts",
         PgArray(PgArray::Text, {QString("a\"b"), QString("c\\d"), QVariant(), QString("{x,y}"), QString(""),
                                 QString(" NULL "), QString::fromUtf8("Joã'o")}),
         "text[] [\"a\\\"b\",\"c\\\\d\",null,\"{x,y}\",\"\",\" NULL \",\"Joã'o\"] 7"},
        {"empty", PgArray(PgArray::Bigint, {}), "bigint[] [] 0"},
        {"only NULLs", PgArray(PgArray::Text, {QVariant(), QVariant()}), "text[] [null,null] 2"},
    };
    db().exec("CREATE FUNCTION dbo.eco(p_a anyarray, OUT r_texto text) LANGUAGE sql AS "
              "$$ SELECT pg_typeof(p_a)::text || ' ' || coalesce(array_to_json(p_a)::text, 'NULL') || ' ' || "
              "cardinality(p_a) $$");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db().scalar("SELECT r_texto FROM dbo.eco($1)", {c.array}).toString().toStdString(),
                  std::string(c.expected));
        EXPECT_EQ(db().callProc("eco", {{"P_A", QVariant(c.array)}}).value(0, 0).toString().toStdString(),
                  std::string(c.expected));
    }
    // the elements by position, as unnest gives them
    const PgResult r = db().exec("SELECT u.n, u.x IS NULL FROM unnest($1) WITH ORDINALITY u(x, n) ORDER BY n",
                                 {PgArray(PgArray::Text, {QString("a"), QVariant(), QString("")})});
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_FALSE(r.value(0, 1).toBool());
    EXPECT_TRUE(r.value(1, 1).toBool());
    EXPECT_FALSE(r.value(2, 1).toBool()) << "an empty text is not NULL";
    try {
        db().exec("SELECT $1", {PgArray(PgArray::Text, {QString("antes") + QChar(0) + QString("depois")})});
        ADD_FAILURE() << "a NUL must be refused";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("caractere nulo"))) << e.message().toStdString();
    }
}

// The encoder refuses an element its type cannot hold, naming it, where it would otherwise send another
// value (a wrapped number, a text read as 0, an invalid date as the first day of the Julian calendar).
TEST(PgArrayEncode, AValueTheElementTypeCannotHoldIsRefusedByName)
{
    struct Case {
        const char* name;
        PgArray::Element element;
        QVariant value;
        const char* shown;  // a part of the message naming the value
    } cases[] = {
        {"integer past 2^31", PgArray::Integer, qint64(2147483648), "2147483648"},
        {"integer below -2^31", PgArray::Integer, qint64(-2147483649), "-2147483649"},
        {"integer past 2^32", PgArray::Integer, qulonglong(4294967297ULL), "4294967297"},
        {"integer of a text with letters", PgArray::Integer, QString("12abc"), "12abc"},
        {"integer of an empty text", PgArray::Integer, QString(""), "\"\""},
        {"integer with a fraction", PgArray::Integer, 1.5, "1.5"},
        {"bigint past 2^63", PgArray::Bigint, qulonglong(9223372036854775808ULL), "9223372036854775808"},
        {"bigint of a text with letters", PgArray::Bigint, QString("7x"), "7x"},
        {"bigint of a double past 2^63", PgArray::Bigint, 1e19, "1e+19"},
        {"invalid date", PgArray::Date, QDate(), "data"},
        {"date of a text", PgArray::Date, QString("31/02/2020"), "31/02/2020"},
        {"date before 4713 BC", PgArray::Date, QDate(-5000, 1, 1), "-5000"},
        {"date of a number", PgArray::Date, 20200101, "20200101"},
        {"invalid timestamp", PgArray::Timestamp, QDateTime(), "data"},
        {"timestamp past the server's range", PgArray::Timestamp, QDateTime(QDate(300000, 1, 1), QTime(0, 0)),
         "300000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // after an element that goes, so the refusal is of the one named
            const QVariant bom = c.element == PgArray::Date        ? QVariant(QDate(2020, 1, 1))
                                 : c.element == PgArray::Timestamp ? QVariant(QDateTime(QDate(2020, 1, 1), QTime(8, 0)))
                                                                   : QVariant(1);
            PgArray(c.element, {bom, c.value}).encode();
            ADD_FAILURE() << "encoded";
        } catch (const WError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.shown))) << e.message().toStdString();
        }
    }
    // what the types hold still goes
    EXPECT_NO_THROW(PgArray(PgArray::Integer, {qint64(-2147483648), QString("42"), 3.0, true}).encode());
    EXPECT_NO_THROW(PgArray(PgArray::Bigint, {qint64(9223372036854775807LL), QString("-9")}).encode());
    EXPECT_NO_THROW(PgArray(PgArray::Date, {QDate(-4713, 11, 24), QDate(2019, 1, 31)}).encode());
    EXPECT_NO_THROW(PgArray(PgArray::Timestamp, {QDateTime(QDate(2019, 1, 2), QTime(8, 30))}).encode());
}

// A text of several statements is one transaction: one that meets a COPY through the connection keeps
// nothing, before or after the COPY, whichever way the COPY goes and however soon it would end.
TEST_F(PgConnectionTest, ATextThatMeetsACopyKeepsNothing)
{
    db().exec("CREATE TABLE copia_texto (a integer)");
    const char* cases[] = {
        "INSERT INTO copia_texto VALUES (1); COPY (SELECT 1) TO STDOUT; INSERT INTO copia_texto VALUES (2)",
        "INSERT INTO copia_texto VALUES (1); COPY copia_texto TO STDOUT; INSERT INTO copia_texto VALUES (2)",
        "INSERT INTO copia_texto VALUES (1); COPY copia_texto FROM STDIN; INSERT INTO copia_texto VALUES (2)",
        "INSERT INTO copia_texto VALUES (1);\n-- the rows\ncopy copia_texto (a) from stdin with (format csv);\n"
        "INSERT INTO copia_texto VALUES (2)",
        "INSERT INTO copia_texto VALUES (1); COPY (SELECT ';') TO STDOUT",
        "COPY (SELECT 1) TO STDOUT; INSERT INTO copia_texto VALUES (2)",
    };
    for (const char* sql : cases) {
        SCOPED_TRACE(sql);
        try {
            db().exec(QString::fromUtf8(sql));
            ADD_FAILURE() << "a COPY through the connection must raise";
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), "0A000");
            EXPECT_TRUE(e.message().contains("COPY")) << e.message().toStdString();
        }
        EXPECT_EQ(db().scalar("SELECT count(*) FROM copia_texto").toInt(), 0) << "nothing of the text is kept";
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(db().scalar("SELECT 2").toInt(), 2);
}

TEST(PgSqlText, ACopyThroughTheConnectionIsToldFromTheSameWordsElsewhere)
{
    const QList<std::pair<const char*, bool>> cases{
        {"COPY t FROM STDIN", true},
        {"copy (select a from b) to stdout", true},
        {"SELECT 1; COPY t TO STDOUT", true},
        {"COPY t (a, b) FROM stdin WITH (FORMAT csv)", true},
        {"COPY BINARY t FROM STDIN", true},
        {"/* a note */ COPY t TO STDOUT;", true},
        {"SELECT 'COPY t TO STDOUT'", false},
        {"SELECT 1 -- ; COPY t TO STDOUT", false},
        {"/* COPY t FROM STDIN; /* nested */ still */ SELECT 1", false},
        {"SELECT $$; COPY t TO STDOUT; $$", false},
        {"SELECT $x$; COPY t TO STDOUT; $x$", false},
        {"SELECT E'\\'; COPY t TO STDOUT; '", false},
        {"SELECT 'a''; COPY t TO STDOUT; '", false},
        {"SELECT \"; COPY t TO STDOUT; \"", false},
        {"COPY t TO '/tmp/stdout'", false},
        {"COPY stdin FROM '/tmp/f'", false},
        {"COPY t TO PROGRAM 'cat'", false},
        {"COPY (SELECT a FROM stdin) TO '/tmp/f'", false},
        {"SELECT a FROM stdin", false},
        {"", false},
    };
    for (const auto& [sql, copies] : cases)
        EXPECT_EQ(PgSqlText::CopiesThroughConnection(QString::fromUtf8(sql)), copies) << sql;
    // the end of a statement before the semicolons and comments that close it
    const QList<std::pair<const char*, const char*>> ends{
        {"SELECT 1", "SELECT 1"},
        {"SELECT 1;  -- fim\n/* nota */ ;", "SELECT 1"},
        {"SELECT ';' -- x", "SELECT ';'"},
        {"SELECT $$a;$$;", "SELECT $$a;$$"},
        {"-- only a note", ""},
    };
    for (const auto& [sql, head] : ends) {
        const QString text = QString::fromUtf8(sql);
        EXPECT_EQ(text.left(PgSqlText::StatementEnd(text)), QString::fromUtf8(head)) << sql;
    }
}

// A COMMIT the server answers with ROLLBACK (an error earlier in the transaction, caught and let go) raises:
// the caller never takes it for a saved transaction. Nothing is kept and the connection is out of the
// transaction afterwards.
TEST_F(PgConnectionTest, ACommitOfAFailedTransactionRaises)
{
    db().exec("CREATE TABLE desfeita (a integer)");
    auto engolido = [&](const char* sql) {
        try {
            db().exec(QString::fromUtf8(sql));
        } catch (const PgError&) {
        }
    };
    struct Case {
        const char* name;
        std::function<void()> run;  // ends with the commit that must raise
    };
    const Case cases[] = {
        {"begin and commit",
         [&] {
             db().begin();
             db().exec("INSERT INTO desfeita VALUES (1)");
             engolido("INSERT INTO nowhere VALUES (1)");
             db().commit();
         }},
        {"a transaction bracket",
         [&] {
             PgTransaction tx(db());
             db().exec("INSERT INTO desfeita VALUES (1)");
             engolido("SELECT 1/0");
             tx.commit();
         }},
        {"a failed pipeline inside BEGIN",
         [&] {
             db().begin();
             db().exec("INSERT INTO desfeita VALUES (1)");
             try {
                 PgPipeline p(db());
                 p.add("INSERT INTO desfeita VALUES (2)", {});
                 p.add("SELECT * FROM nowhere", {});
                 p.send();
                 p.take();
                 p.take();
             } catch (const PgError&) {
             }
             db().commit();
         }},
        {"COMMIT as a text",
         [&] {
             db().exec("BEGIN");
             db().exec("INSERT INTO desfeita VALUES (1)");
             engolido("INSERT INTO desfeita VALUES ('x')");
             db().exec("  commit;");
         }},
        {"END as a text",
         [&] {
             db().exec("BEGIN; INSERT INTO desfeita VALUES (1)");
             engolido("INSERT INTO desfeita VALUES ('x')");
             db().exec("END");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "the commit of a failed transaction returned";
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), "25P02");
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("nada do que ela fez foi gravado")))
                << e.message().toStdString();
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(db().scalar("SELECT count(*) FROM desfeita").toInt(), 0);
    }
    // a transaction without a failure commits as before
    db().begin();
    db().exec("INSERT INTO desfeita VALUES (7)");
    EXPECT_NO_THROW(db().commit());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM desfeita").toInt(), 1);
    EXPECT_NO_THROW(db().exec("COMMIT")) << "a COMMIT outside a transaction only warns";
}

TEST_F(PgConnectionTest, TransactionsCommitAndRollBack)
{
    db().exec("CREATE TABLE t (a integer)");
    {
        PgTransaction tx(db());
        db().exec("INSERT INTO t VALUES (1)");
        EXPECT_TRUE(db().inTransaction());
    }  // no commit: rolled back
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 0);
    {
        PgTransaction tx(db());
        db().exec("INSERT INTO t VALUES (1)");
        tx.commit();
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM t").toInt(), 1);
    EXPECT_FALSE(db().inTransaction());
}

// A routine that brackets its own rows, called inside a caller's transaction, must neither commit
// the caller's work early nor leave its own rows when the caller rolls back.
TEST_F(PgConnectionTest, ANestedTransactionIsPartOfItsCaller)
{
    db().exec("CREATE TABLE nested (a integer)");
    {
        PgTransaction outer(db());
        db().exec("INSERT INTO nested VALUES (1)");
        {
            PgTransaction inner(db());
            db().exec("INSERT INTO nested VALUES (2)");
            inner.commit();
        }
        EXPECT_TRUE(db().inTransaction());
        {
            PgTransaction inner(db());
            db().exec("INSERT INTO nested VALUES (3)");
        }  // no commit: only its own row goes
        EXPECT_EQ(db().scalar("SELECT string_agg(a::text, ',' ORDER BY a) FROM nested").toString(), "1,2");
        {
            PgTransaction inner(db());
            EXPECT_ANY_THROW(db().exec("INSERT INTO nested VALUES ('x')"));
        }  // a failed inner bracket leaves the caller usable
        db().exec("INSERT INTO nested VALUES (4)");
    }  // the caller rolls back: nothing stays
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nested").toInt(), 0);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PgConnectionTest, TemporaryTablesAndSettingsLiveWithTheConnection)
{
    db().exec("CREATE TEMP TABLE dbtfuncionarios (func integer)");
    db().exec("INSERT INTO dbtfuncionarios VALUES (1), (2)");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbtfuncionarios").toInt(), 2);
    PgConnection other;
    other.open(dbParams());
    EXPECT_THROW(other.exec("SELECT count(*) FROM dbtfuncionarios"), PgError);
    db().exec("DROP TABLE dbtfuncionarios");
}

TEST_F(PgConnectionTest, LongCallIsCancelledFromTheWaitHook)
{
    QElapsedTimer timer;
    timer.start();
    int calls = 0;
    try {
        db().execAsync("SELECT pg_sleep(30)", {}, [&] { return ++calls >= 3; });
        FAIL() << "a cancelled call must raise";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.isCancel()) << qPrintable(e.sqlState());
    }
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_GE(calls, 3);
    EXPECT_EQ(db().scalar("SELECT 2").toInt(), 2);
}

// libpq answers a COPY through the connection again and again until it is ended: every way of running a
// statement ends it as an error, soon, and the connection goes on.
TEST_F(PgConnectionTest, CopyThroughTheConnectionEndsAsAnErrorAndTheConnectionGoesOn)
{
    db().exec("CREATE TABLE copiados (a integer)");
    struct Case {
        const char* sql;
        bool bound;   // sent with (no) bound parameters
        bool undone;  // the server refuses the COPY itself, so the whole text is undone
    };
    const Case cases[] = {
        {"COPY (SELECT g FROM generate_series(1, 300000) g) TO STDOUT", false, true},
        {"COPY (SELECT pg_sleep(1)) TO STDOUT", false, true},
        {"COPY (SELECT g FROM generate_series(1, 1000) g) TO STDOUT", true, true},
        {"COPY copiados FROM STDIN", false, true},
        {"COPY copiados FROM STDIN", true, true},
        {"INSERT INTO copiados VALUES (3); COPY copiados FROM STDIN; INSERT INTO copiados VALUES (4)", false, true},
        // a COPY TO STDOUT that ends before it is stopped lets the rest of its text run
        {"SELECT 1; COPY (SELECT 1) TO STDOUT; SELECT 2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QElapsedTimer timer;
        timer.start();
        testdb::mustFinishWithin(60, c.sql, [&] {
            try {
                if (c.bound)
                    db().exec(c.sql, QVariantList{});
                else
                    db().exec(c.sql);
                ADD_FAILURE() << "a COPY through the connection must raise";
            } catch (const PgError& e) {
                EXPECT_EQ(e.sqlState(), "0A000");
                EXPECT_TRUE(e.message().contains("COPY")) << e.message().toStdString();
            }
        });
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(db().scalar("SELECT 2").toInt(), 2) << "the connection goes on";
        if (c.undone) {
            EXPECT_EQ(db().scalar("SELECT count(*) FROM copiados").toInt(), 0) << "the text is undone as a whole";
        }
    }
}

TEST_F(PgConnectionTest, RowsArriveOneAtATimeAndTheReadCanStop)
{
    QList<int> seen;
    const PgResult end = db().execRows("SELECT g AS numero FROM generate_series(1, 5) g", {}, [&](const PgResult& r) {
        EXPECT_EQ(r.rowCount(), 1);
        seen << r.value(0, "numero").toInt();
        return true;
    });
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(end.rowCount(), 0);
    EXPECT_EQ(end.columnName(0), "numero") << "the closing result describes the columns";

    // A stop ends a long statement at once; so does the caller's own error.
    QElapsedTimer timer;
    timer.start();
    seen.clear();
    testdb::mustFinishWithin(60, "a stopped read", [&] {
        db().execRows("SELECT g, pg_sleep(CASE WHEN g > 3 THEN 0.01 ELSE 0 END) FROM generate_series(1, 100000) g", {},
                      [&](const PgResult& r) {
                          seen << r.value(0, 0).toInt();
                          return seen.size() < 3;
                      });
    });
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(db().scalar("SELECT 3").toInt(), 3);
    EXPECT_THROW(db().execRows("SELECT g FROM generate_series(1, 100000) g", {},
                               [](const PgResult&) -> bool { throw WError(QStringLiteral("parou")); }),
                 WError);
    EXPECT_EQ(db().scalar("SELECT 4").toInt(), 4);
    EXPECT_THROW(db().execRows("SELECT 1/0", {}, [](const PgResult&) { return true; }), PgError);
}

TEST_F(PgConnectionTest, QuotingAndNotices)
{
    EXPECT_EQ(db().quoteIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(db().quoteLiteral("it's"), "'it''s'");
    db().exec("SET client_min_messages = notice");
    db().exec("DO $$ BEGIN RAISE NOTICE 'Criando %', 'x'; END $$");
    EXPECT_EQ(db().takeNotices(), QStringList{"Criando x"});
}

namespace {
// Ends a connection's backend from the suite's own connection, as a server restart would, and waits until it is gone.
void terminate(PgConnection& admin, PgConnection& c)
{
    const int pid = c.scalar("SELECT pg_backend_pid()").toInt();
    ASSERT_TRUE(admin.scalar("SELECT pg_terminate_backend($1, 5000)", {pid}).toBool());
}
}  // namespace

TEST_F(PgConnectionTest, DroppedConnectionOpensAgainOnceAndALostTransactionNeverGoesOnOutsideIt)
{
    db().exec("CREATE TABLE lost (a integer)");
    PgConnection c;
    QStringList said;
    c.setOnReconnect([&](const QString& notice) { said << notice; });
    c.open(dbParams());
    int afterConnect = 0;
    c.setAfterConnect([&](PgConnection&) { ++afterConnect; });
    auto count = [&] { return db().scalar("SELECT count(*) FROM lost").toInt(); };
    auto expectState = [&](const char* sql, const QString& state) {
        try {
            c.exec(QString::fromLatin1(sql));
            ADD_FAILURE() << sql << " must raise";
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), state) << sql << ": " << qPrintable(e.message());
        }
    };

    // Dropped while idle: the next statement runs on a new connection, with the after-connect work again.
    const int pid = c.scalar("SELECT pg_backend_pid()").toInt();
    terminate(db(), c);
    EXPECT_EQ(c.scalar("SELECT 41 + 1").toInt(), 42);
    EXPECT_NE(c.scalar("SELECT pg_backend_pid()").toInt(), pid);
    EXPECT_EQ(said, QStringList{PgConnection::ReconnectedNotice()});
    EXPECT_EQ(afterConnect, 1);
    EXPECT_TRUE(c.takeNotices().isEmpty()) << "the server's farewell is no notice";
    EXPECT_EQ(c.scalar("SHOW search_path").toString(), "dbo, public");

    // Dropped inside a transaction: later statements are refused until the caller rolls back,
    // so the second insert never lands on its own.
    c.begin();
    c.exec("INSERT INTO lost VALUES (1)");
    terminate(db(), c);
    expectState("INSERT INTO lost VALUES (2)", "08007");
    expectState("INSERT INTO lost VALUES (3)", "08007");
    EXPECT_TRUE(c.inTransaction());
    c.rollback();
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(count(), 0);
    c.exec("INSERT INTO lost VALUES (4)");
    EXPECT_EQ(count(), 1);

    // The guard's rollback ends the refusal; a COMMIT of the lost transaction raises.
    {
        PgTransaction tx(c);
        c.exec("INSERT INTO lost VALUES (5)");
        terminate(db(), c);
        EXPECT_THROW(c.exec("INSERT INTO lost VALUES (6)"), PgError);
    }
    c.begin();
    c.exec("INSERT INTO lost VALUES (7)");
    terminate(db(), c);
    expectState("COMMIT", "08007");
    EXPECT_EQ(count(), 1);

    // A statement cut off while it runs raises and is not sent again; inside a transaction the
    // next statements are refused as above.
    c.begin();
    c.exec("INSERT INTO lost VALUES (8)");
    bool ended = false;
    try {
        c.execAsync("INSERT INTO lost SELECT 9 FROM pg_sleep(30)", {}, [&] {
            if (!ended) {
                ended = true;
                db().exec("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE query LIKE 'INSERT INTO "
                          "lost SELECT 9%'");
            }
            return false;
        });
        ADD_FAILURE() << "the cut-off statement must raise";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.sqlState().startsWith("08") || e.sqlState().startsWith("57P")) << qPrintable(e.sqlState());
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("A conexão com o servidor"))) << qPrintable(e.message());
    }
    expectState("INSERT INTO lost VALUES (10)", "08007");
    c.rollback();
    EXPECT_EQ(count(), 1);

    // A server that refuses the new connection: the statement raises in Portuguese, and the next one tries again.
    said.clear();
    PgConnection admin;
    admin.open(testdb::adminParams());
    const QString name = admin.quoteIdentifier(dbParams().database);
    admin.exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
    terminate(admin, c);
    try {
        c.exec("SELECT 1");
        ADD_FAILURE() << "no connection can be made";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("não pôde ser restabelecida"))) << qPrintable(e.message());
        EXPECT_FALSE(e.detail().isEmpty());
    }
    admin.exec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
    EXPECT_EQ(c.scalar("SELECT 3").toInt(), 3);
    EXPECT_EQ(said.size(), 1);
}

// A setting of the session (the login's department) holds on the connection, on every further
// connection opened with its parameters and on the one a drop reopens; an empty value clears it
// on all of them, and inside a transaction, whose rollback would undo it, it is refused.
TEST_F(PgConnectionTest, ASessionSettingHoldsOnEveryConnectionOpenedWithItsParameters)
{
    const QString ler = QStringLiteral("SELECT coalesce(current_setting('tavrino.departamento', true), '')");
    PgConnection c;
    c.open(dbParams());
    c.setSessionSetting("tavrino.departamento", "1010");
    EXPECT_EQ(c.scalar(ler).toString(), "1010");
    PgConnection outra;
    outra.open(c.params());
    EXPECT_EQ(outra.scalar(ler).toString(), "1010");
    terminate(db(), c);
    EXPECT_EQ(c.scalar(ler).toString(), "1010") << "the reopened connection";

    c.begin();
    EXPECT_THROW(c.setSessionSetting("tavrino.departamento", "1020"), WError);
    c.rollback();
    EXPECT_EQ(c.scalar(ler).toString(), "1010");

    c.setSessionSetting("tavrino.departamento", QString());
    EXPECT_EQ(c.scalar(ler).toString(), "");
    PgConnection terceira;
    terceira.open(c.params());
    EXPECT_EQ(terceira.scalar(ler).toString(), "");
    EXPECT_EQ(db().scalar(ler).toString(), "") << "another connection's parameters are not touched";
}

TEST(PgConnectionOpen, WrongPasswordFailsWithLoginState)
{
    PgConnectionParams p = testdb::adminParams();
    p.password = "wrong";
    PgConnection c;
    try {
        c.open(p);
        FAIL() << "must not connect";
    } catch (const PgError& e) {
        EXPECT_EQ(e.sqlState(), "28P01");
    }
    EXPECT_FALSE(c.isOpen());
    EXPECT_THROW(c.exec("SELECT 1"), PgError);
}

TEST(PgConnectionOpen, EveryValueReachesLibpqAsTyped)
{
    // The connection's text quotes each value: a database named with quotes, a backslash, blanks and
    // "=" is the database it names, and a password with the same is the password.
    const QString name = QStringLiteral("tavrino o'x\\ dbname=postgres %1").arg(::getpid());
    const PgConnectionParams made = testdb::createDatabase(name, "template0");
    PgConnectionParams p = made;
    const QString role = QStringLiteral("tavrino_aspas_%1").arg(::getpid());
    const QString password = QStringLiteral("a' b\\ c=d");
    {
        PgConnection admin;
        admin.open(testdb::adminParams());
        admin.exec("DROP ROLE IF EXISTS " + admin.quoteIdentifier(role));
        admin.exec("CREATE ROLE " + admin.quoteIdentifier(role) + " LOGIN PASSWORD " + admin.quoteLiteral(password));
    }
    p.user = role;
    p.password = password;
    {
        PgConnection c;
        c.open(p);
        EXPECT_EQ(c.scalar("SELECT current_database()").toString(), name);
        EXPECT_EQ(c.databaseName(), name);
        EXPECT_EQ(c.scalar("SELECT current_user").toString(), role);
    }
    // No host is no server: nothing is tried.
    p.host.clear();
    PgConnection c;
    try {
        c.open(p);
        ADD_FAILURE() << "connected without a host";
    } catch (const PgError& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Servidor do banco de dados não informado")))
            << e.message().toStdString();
    }
    testdb::dropDatabase(name);
    PgConnection admin;
    admin.open(testdb::adminParams());
    admin.exec("DROP ROLE IF EXISTS " + admin.quoteIdentifier(role));
}

TEST_F(PgConnectionTest, RolePasswordTravelsOnlyAsServerHash)
{
    const QString role = testdb::uniqueName("role");
    const QString password = "s;e'c=r et";
    const QString hash = db().encryptPassword(password, role);
    EXPECT_TRUE(hash.startsWith("SCRAM-SHA-256$")) << qPrintable(hash);
    EXPECT_FALSE(hash.contains(password));
    db().exec("DROP ROLE IF EXISTS " + db().quoteIdentifier(role));
    db().exec("CREATE ROLE " + db().quoteIdentifier(role) + " LOGIN PASSWORD " + db().quoteLiteral(hash));
    PgConnectionParams p = dbParams();
    p.user = role;
    p.password = password;
    PgConnection c;
    c.open(p);
    EXPECT_EQ(c.scalar("SELECT current_user").toString(), role);
    c.close();
    db().exec("DROP ROLE " + db().quoteIdentifier(role));
}

// Statements sent together come back in their order; the connection refuses other statements
// while they are out and is usable again afterwards.
TEST_F(PgConnectionTest, PipelineResultsInOrderAndConnectionHeldMeanwhile)
{
    {
        PgPipeline p(db());
        p.add("SELECT $1::integer * 2", {21});
        p.add("SELECT g FROM generate_series(1, $1::integer) g", {50000});
        p.add("SELECT $1::text || '!'", {QStringLiteral("fim")});
        p.send();
        EXPECT_EQ(p.pending(), 3);
        try {
            db().scalar("SELECT 1");
            FAIL() << "a statement while a pipeline holds the connection must be refused";
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), "55000");
        }
        p.poll();
        EXPECT_EQ(p.take().value(0, 0).toInt(), 42);
        EXPECT_EQ(p.take().rowCount(), 50000);
        EXPECT_EQ(p.take().value(0, 0).toString(), "fim!");
        EXPECT_EQ(p.pending(), 0);
    }
    EXPECT_EQ(db().scalar("SELECT 1").toInt(), 1);

    // results not taken are read and dropped when the pipeline ends
    {
        PgPipeline p(db());
        p.add("SELECT g FROM generate_series(1, 100000) g", {});
        p.add("SELECT 2", {});
        p.send();
        EXPECT_EQ(p.take().rowCount(), 100000);
    }
    EXPECT_EQ(db().scalar("SELECT 3").toInt(), 3);
}

// A failed statement raises its error when its result is taken; those after it do not run.
TEST_F(PgConnectionTest, PipelineFailedStatementStopsTheRest)
{
    db().exec("CREATE TABLE pipe (a integer)");
    {
        PgPipeline p(db());
        p.add("INSERT INTO pipe VALUES (1)", {});
        p.add("SELECT * FROM nowhere", {});
        p.add("INSERT INTO pipe VALUES (2)", {});
        p.send();
        EXPECT_NO_THROW(p.take());
        try {
            p.take();
            FAIL() << "the failing statement must raise";
        } catch (const PgError& e) {
            EXPECT_EQ(e.sqlState(), "42P01");
        }
    }
    // the statements of one send are one transaction: the first insert went with the failure
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pipe").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT 1").toInt(), 1);
}
