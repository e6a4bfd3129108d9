#include "PgPipeline.h"
#include "TestDatabase.h"

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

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
