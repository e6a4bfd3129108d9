// The version record BD and the upgrade every connection runs.
#include "ScriptTestSupport.h"

#include <QElapsedTimer>

#include <thread>

namespace {

// The tables script counts its runs in its own table; the stored-code script (re)creates a function.
const char* const TablesScript = "PRINT 'Tabelas'\n"
                                 "CREATE TABLE IF NOT EXISTS dbo.upg_runs (script text, at timestamp DEFAULT now())\n"
                                 "GO\n"
                                 "INSERT INTO dbo.upg_runs (script) VALUES ('tables')\n"
                                 "GO\n";
// The DROP lets the script run over its own result. Its last batch writes to the table made by the
// tables script, so it works only after that one. The batch holding nothing but PRINT is not sent
// and not counted, which is why the bar expects 3 steps here and not 4.
const char* const ProceduresScript =
    "DROP FUNCTION IF EXISTS dbo.upg_answer()\n"
    "GO\n"
    "PRINT 'upg_answer'\n"
    "GO\n"
    "CREATE FUNCTION dbo.upg_answer() RETURNS integer LANGUAGE sql AS $$ SELECT 42 $$\n"
    "GO\n"
    "INSERT INTO dbo.upg_runs (script) VALUES ('procedures')\n";

// The defaults 2 and 3 are the carried versions in most cases below. The two numbers differ so
// that a mix-up between them is noticed. Tests alter single entries of the returned map to break
// one script at a time.
QMap<QString, QString> scripts(int tables = 2, int procedures = 3)
{
    return {{"sqlscript_versao", versionFile(tables, procedures)},
            {"sqlscript_tables", TablesScript},
            {"sqlscript_storedprocedure", ProceduresScript}};
}

struct Bd {
    int rows = 0;
    // The -1 tells a missing row from a row that holds version 0.
    int tables = -1;
    int procedures = -1;
    QString app;
    QString xmin;  // changes whenever the row is written
};

// Expects dbo.bd to exist. The row count is read separately, so a second row would be noticed even
// though only the first one is copied.
Bd readBd(PgConnection& c)
{
    Bd b;
    b.rows = c.scalar("SELECT count(*) FROM dbo.bd").toInt();
    PgResult r = c.exec("SELECT bd_versao_tbl, bd_versao_stp, bd_app, xmin::text FROM dbo.bd");
    if (r.rowCount()) {
        b.tables = r.value(0, 0).toInt();
        b.procedures = r.value(0, 1).toInt();
        b.app = r.value(0, 2).toString().trimmed();
        b.xmin = r.value(0, 3).toString();
    }
    return b;
}

// A dash means the table does not exist, an empty string that it has no rows. now() is fixed when
// a transaction starts, so the order is meaningful because each script runs in a transaction of
// its own; with equal times the name would decide, giving "procedures,tables".
QString runs(PgConnection& c)
{
    if (!c.scalar("SELECT to_regclass('dbo.upg_runs') IS NOT NULL").toBool())
        return "-";
    return c.scalar("SELECT coalesce(string_agg(script, ',' ORDER BY at, script), '') FROM dbo.upg_runs").toString();
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a database named after itself, because these tests create and drop the
        // dbo schema's version table.
        m_db = std::make_unique<ScratchDatabase>(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_conn.open(m_db->params());
    }
    PgConnection& db() { return m_conn; }
    std::unique_ptr<ScratchDatabase> m_db;
    // Declared after m_db, so it is destroyed first and the connection is closed before the
    // database object goes away.
    PgConnection m_conn;
};

}  // namespace

TEST_F(UpgradeTest, DatabaseWithoutBdGetsBothScriptsAndTheCarriedVersions)
{
    RecordingProgress p;
    p.log = false;
    UpgradeDatabase(db(), &p, mapSource(scripts()));
    const Bd b = readBd(db());
    // The row has to be inserted here, not just updated, and there must be exactly one.
    EXPECT_EQ(b.rows, 1);
    EXPECT_EQ(b.tables, 2);
    EXPECT_EQ(b.procedures, 3);
    EXPECT_EQ(b.app, "Horvane");
    EXPECT_EQ(runs(db()), "tables,procedures");
    EXPECT_EQ(db().scalar("SELECT dbo.upg_answer()").toInt(), 42);
    // Tables first, then stored code, each with its label and bar.
    EXPECT_EQ(p.events,
              QStringList({"status:", "bar:2", "status:Tabelas", "step", "step", "hideBar", "hideStatus",
                           "status:", "bar:3", "step", "status:upg_answer", "step", "step", "hideBar", "hideStatus"}));

    // Current now: nothing runs and BD is not written.
    UpgradeDatabase(db(), nullptr, mapSource(scripts()));
    // An unchanged xmin shows that the row was not written at all; comparing the versions alone
    // would miss an update with equal values.
    EXPECT_EQ(readBd(db()).xmin, b.xmin);
    EXPECT_EQ(runs(db()), "tables,procedures");
}

TEST_F(UpgradeTest, BdWithoutRowCountsAsVersionZero)
{
    // The first call creates the table itself and reports version 0.
    EXPECT_EQ(EnsureVersionTable(db()).tables, 0);
    // Emptying the table leaves the state where it exists but holds no version, which must read as
    // 0 for both numbers.
    db().exec("DELETE FROM dbo.bd");
    const TDatabaseVersions v = EnsureVersionTable(db());
    EXPECT_EQ(v.tables, 0);
    EXPECT_EQ(v.procedures, 0);
    UpgradeDatabase(db(), nullptr, mapSource(scripts()));
    const Bd b = readBd(db());
    // An UPDATE alone would touch nothing in an empty table, and the scripts would run again at
    // each connection. The count shows that a row was added.
    EXPECT_EQ(b.rows, 1);
    EXPECT_EQ(b.tables, 2);
    EXPECT_EQ(b.procedures, 3);
    EXPECT_EQ(b.app, "Horvane");
}

TEST_F(UpgradeTest, OnlyTheScriptsBehindRun)
{
    struct Case {
        // Held versions are compared one by one with the carried 2 and 3. For 2 and 1 only the
        // stored code is behind, so only that script runs; 9 and 7 are ahead and stay.
        int heldTables, heldProcedures;
        const char* runs;
        int tables, procedures;
    } cases[] = {
        {2, 1, "procedures", 2, 3},  // stored code behind
        {1, 3, "tables", 2, 3},      // tables behind
        {2, 3, "", 2, 3},            // equal
        {9, 7, "", 9, 7},            // newer than carried: never downgraded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs);
        db().exec("DROP TABLE IF EXISTS dbo.bd; DROP FUNCTION IF EXISTS dbo.upg_answer()");
        // The run table is made in advance because the first case skips the tables script, while
        // the procedures script still inserts into it. TRUNCATE removes the runs of the case
        // before.
        db().exec("CREATE SCHEMA IF NOT EXISTS dbo; CREATE TABLE IF NOT EXISTS dbo.upg_runs (script text, at timestamp "
                  "DEFAULT now()); "
                  "TRUNCATE dbo.upg_runs");
        // Creates BD again after the DROP, so that the UPDATE below has a row to change.
        EnsureVersionTable(db());
        db().exec("UPDATE dbo.bd SET bd_versao_tbl = $1, bd_versao_stp = $2, bd_app = 'Horvane'",
                  {c.heldTables, c.heldProcedures});
        const QString before = readBd(db()).xmin;
        UpgradeDatabase(db(), nullptr, mapSource(scripts()));
        const Bd b = readBd(db());
        EXPECT_EQ(runs(db()), QString::fromLatin1(c.runs));
        EXPECT_EQ(b.tables, c.tables);
        EXPECT_EQ(b.procedures, c.procedures);
        if (!*c.runs) {
            EXPECT_EQ(b.xmin, before) << "BD must not be written";
        }
    }
}

TEST_F(UpgradeTest, FailedBatchRollsTheWholeScriptBackAndKeepsTheVersion)
{
    UpgradeDatabase(db(), nullptr, mapSource(scripts()));
    // Version 5 against the held 2 makes the tables script due, while the stored code at 3 is
    // current and stays out of the way.
    auto s = scripts(5, 3);
    s["sqlscript_tables"] = "CREATE TABLE dbo.upg_new1 (v integer)\n"
                            "GO\n"
                            "ALTER TABLE dbo.upg_runs ADD COLUMN extra integer\n"
                            "GO\n"
                            "ALTER TABLE dbo.upg_missing ADD COLUMN x integer\n"
                            "GO\n"
                            "CREATE TABLE dbo.upg_new4 (v integer)\n";
    try {
        UpgradeDatabase(db(), nullptr, mapSource(s));
        FAIL() << "the third batch must fail";
    } catch (const PgError& e) {
        EXPECT_EQ(e.message(), LastScriptError() + "\r\rComando: \rALTER TABLE dbo.upg_missing ADD COLUMN x integer");
    }
    // upg_new1 was created and then undone with the rest; upg_new4 comes after the failing batch
    // and was never reached.
    EXPECT_FALSE(db().scalar("SELECT to_regclass('dbo.upg_new1') IS NOT NULL").toBool());
    EXPECT_FALSE(db().scalar("SELECT to_regclass('dbo.upg_new4') IS NOT NULL").toBool());
    // PostgreSQL undoes ALTER TABLE together with its transaction, so the column added by the
    // second batch has to be gone as well.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'upg_runs' "
                          "AND column_name = 'extra'")
                  .toInt(),
              0);
    // The version stays at 2, so the next connection tries the script again instead of taking it
    // as done.
    EXPECT_EQ(readBd(db()).tables, 2);
    EXPECT_FALSE(db().inTransaction());

    // A failure in the stored-code script leaves the old objects in place.
    s = scripts(2, 4);
    // The failing call is appended after the whole normal script. By then the function has been
    // dropped and created again, and all of that must be undone.
    s["sqlscript_storedprocedure"] = QString::fromLatin1(ProceduresScript) + "\nGO\nSELECT dbo.upg_nothing()\n";
    EXPECT_THROW(UpgradeDatabase(db(), nullptr, mapSource(s)), PgError);
    // The function still answers, so a failed upgrade does not leave the database without its
    // stored code.
    EXPECT_EQ(db().scalar("SELECT dbo.upg_answer()").toInt(), 42);
    EXPECT_EQ(readBd(db()).procedures, 3);
}

TEST_F(UpgradeTest, MissingEmptyOrBadScriptsRaiseAndWriteNoVersion)
{
    struct Case {
        const char* what;
        const char* name;
        const char* text;  // nullptr = the script is missing
    } cases[] = {
        {"tables missing", "sqlscript_tables", nullptr},
        {"tables empty", "sqlscript_tables", ""},
        {"stored code blank", "sqlscript_storedprocedure", "\n  \n"},
        {"version file unreadable", "sqlscript_versao", "VERSAOTABELAS=abc\n"},
        {"version file missing", "sqlscript_versao", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = scripts();
        // A null text removes the entry, which makes the source report the script as missing; an
        // empty text keeps it as a blank script.
        if (c.text)
            s[c.name] = QString::fromLatin1(c.text);
        else
            s.remove(c.name);
        EXPECT_THROW(UpgradeDatabase(db(), nullptr, mapSource(s)), WError);
        // The tables script comes first and commits with its own version, so a blank stored-code
        // script leaves BD at 2 and 0. Both tables are dropped afterwards, since the next case
        // expects to start from nothing.
        if (QString::fromLatin1(c.name) == "sqlscript_storedprocedure") {
            EXPECT_EQ(readBd(db()).procedures, 0);  // the tables ran; the stored code did not
            EXPECT_EQ(readBd(db()).tables, 2);
            db().exec("DROP TABLE dbo.bd; DROP TABLE dbo.upg_runs");
        } else {
            // Whether BD exists yet depends on how far the upgrade got before the error. If it
            // does, it must not claim a tables version.
            if (db().scalar("SELECT to_regclass('dbo.bd') IS NOT NULL").toBool()) {
                EXPECT_EQ(readBd(db()).tables, 0);
            }
        }
    }
}

TEST_F(UpgradeTest, BdAppColumnIsAddedToAnOlderBd)
{
    // This BD has no bd_app column. Held versions 1 and 3 make just the tables script due, and the
    // upgrade must add the column before it can store the marker.
    db().exec("CREATE SCHEMA dbo; CREATE TABLE dbo.bd (bd_ind integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
              "bd_versao_tbl integer NOT NULL, bd_versao_stp integer NOT NULL); "
              "INSERT INTO dbo.bd (bd_versao_tbl, bd_versao_stp) VALUES (1, 3)");
    UpgradeDatabase(db(), nullptr, mapSource(scripts()));
    const Bd b = readBd(db());
    EXPECT_EQ(b.tables, 2);
    EXPECT_EQ(b.procedures, 3);
    EXPECT_EQ(b.app, "Horvane");
    EnsureBdAppColumn(db());  // a second time is harmless
}

TEST_F(UpgradeTest, TwoProgramsUpgradingAtOnceBothSucceedAndTheScriptsRunOnce)
{
    // The pause is appended to the tables script, so it falls inside the work that the second
    // program has to wait for.
    auto s = scripts();
    // Slow enough that the second program arrives while the first still works.
    s["sqlscript_tables"] = QString::fromLatin1(TablesScript) + "SELECT pg_sleep(0.5)\nGO\n";
    const TScriptSource src = mapSource(s);
    const PgConnectionParams params = m_db->params();

    // Each thread writes only its own entry, and both are read after the joins, so no lock is
    // needed.
    QString errors[2];
    auto upgrade = [&](int i) {
        // An exception leaving a std::thread would end the whole test program, so it is caught and
        // kept as text for the checks below.
        try {
            // Each thread opens a connection of its own, as two separate programs would; one
            // PostgreSQL connection cannot serve two threads at once.
            PgConnection c;
            c.open(params);
            UpgradeDatabase(c, nullptr, src);
        } catch (const std::exception& e) {
            errors[i] = QString::fromUtf8(e.what());
        }
    };
    QElapsedTimer t;
    t.start();
    std::thread a(upgrade, 0), b(upgrade, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    // The second upgrade has to look at the version again once the first is finished. Acting on a
    // version read before the wait would run the scripts twice and list them twice here.
    EXPECT_EQ(runs(db()), "tables,procedures");
    EXPECT_EQ(readBd(db()).rows, 1);
    EXPECT_EQ(readBd(db()).tables, 2);
}

// Uses the shared suite database, which already holds the carried objects, instead of a scratch
// one.
class CarriedUpgradeTest : public testdb::DbSuite {};

TEST_F(CarriedUpgradeTest, CarriedScriptsRunAgainOverACurrentDatabase)
{
    // An older database runs both carried scripts again over what it holds: every statement is guarded.
    db().exec("UPDATE dbo.bd SET bd_versao_tbl = 0, bd_versao_stp = 0");
    // Without a source argument the carried scripts are used. Setting both versions to 0 first
    // makes each of them due.
    UpgradeDatabase(db());
    const TScriptVersions carried = ReadScriptVersions();
    const Bd b = readBd(db());
    EXPECT_EQ(b.rows, 1);
    // Compared with the version file and not with fixed numbers, so this test needs no change when
    // the carried versions rise.
    EXPECT_EQ(b.tables, carried.tables);
    EXPECT_EQ(b.procedures, carried.procedures);
    EXPECT_EQ(b.app, carried.appMarker);
}
