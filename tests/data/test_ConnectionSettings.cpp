// Connection settings in the settings store, their command-line overrides, and connecting.
#include "ConnectionSettings.h"
#include "ScriptTestSupport.h"
#include "TWRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using testdb::DbSuite;

namespace {

// Each test gets its own settings file.
class SettingsFolder {
public:
    // Must be constructed before the TWRegistry of a test, so that the registry's file lands in
    // the temporary directory. Clearing the program parameters keeps overrides set by an earlier
    // test from leaking into this one.
    SettingsFolder()
    {
        m_old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        SetProgramParameters({});
    }
    // The body runs before m_dir is destroyed, so the variable has stopped naming the directory by
    // the time it is deleted.
    ~SettingsFolder() { qputenv("XDG_CONFIG_HOME", m_old); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

const QString Root = QStringLiteral("Tervalis\\Horvane4");

}  // namespace

TEST(ConnectionSettings, StoredScrambledAndReadBackTrimmed)
{
    SettingsFolder folder;
    TWRegistry reg(Root);
    // The password mixes a semicolon, a quote and an equals sign, which have a meaning in
    // connection strings or SQL, and ends in a blank to show the trimming.
    SaveConnectionSettings(reg, "srv01:5433", "Tavrino", "p;a'ss=w ", "operador");

    QFile f(reg.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << reg.FileName().toStdString();
    const QByteArray raw = f.readAll();
    for (const char* plain : {"srv01", "Tavrino", "p;a'ss", "operador"})
        EXPECT_FALSE(raw.contains(plain)) << plain << " stored in the clear";
    // Qt's permission flags use one hex digit per class, not octal: 0x0077 covers read, write and
    // execute for group and others. A file of mode 0600 gives 0x6600, and 0x6600 & 0x0077 is 0.
    EXPECT_EQ(QFileInfo(reg.FileName()).permissions() & 0x0077, 0) << "settings file readable by others";

    const TConnectionSettings s = LoadConnectionSettings(reg, false);
    EXPECT_EQ(s.server, "srv01:5433");
    EXPECT_EQ(s.database, "Tavrino");
    EXPECT_EQ(s.user, "operador");
    EXPECT_EQ(s.password, "p;a'ss=w") << "a trailing blank is dropped";
    EXPECT_EQ(s.sslMode, "") << "no mode stored: the server's default";
    // The empty mode is resolved only when the server parameters are built, so the stored value
    // can stay empty while a network server still gets the strict check.
    EXPECT_EQ(ServerParams(s.login()).sslMode, "verify-full") << "srv01 is a server of the network";
    EXPECT_FALSE(s.fromCommandLine);

    // Written straight to the store, without SaveConnectionTls, so no server is recorded with the
    // mode; it then counts for the stored server.
    reg.WriteValue("Login", "SSLMode", "verify-full");
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslMode, "verify-full");
    EXPECT_EQ(LoadConnectionSettings(reg, false).login().sslMode, "verify-full");

    // The TLS values are no secret: stored as typed, read back with the rest.
    SaveConnectionTls(reg, "verify-ca", " /srv/certificados/ca do escritório.crt ", "srv01:5433");
    const TConnectionSettings t = LoadConnectionSettings(reg, true);
    EXPECT_EQ(t.sslMode, "verify-ca");
    // Only the outer blanks go; the blanks and the accent inside the path must survive the round
    // trip.
    EXPECT_EQ(t.sslRootCert, QString::fromUtf8("/srv/certificados/ca do escritório.crt"));
    EXPECT_EQ(t.login().sslRootCert, t.sslRootCert);
    EXPECT_EQ(t.server, "srv01:5433") << "the four values are left as they were";
    EXPECT_EQ(t.password, "p;a'ss=w");
    SaveConnectionTls(reg, "", "", "srv01:5433");
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslMode, "");
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslRootCert, "");
}

TEST(ConnectionSettings, CommandLineOverridesOneByOne)
{
    SettingsFolder folder;
    TWRegistry reg(Root);
    SaveConnectionSettings(reg, "srv01", "Tavrino", "segredo", "operador");
    // Each row lists parameters and the values expected over the same stored settings. The leading
    // slash is optional, ':' and '=' both separate, names ignore case and the first of two equal
    // names wins (PC01 over PC02). A name without a value, such as "Password:" or "user",
    // overrides nothing. Only the first separator splits, so "Password:a;b'c=d" keeps its equals
    // sign.
    struct Case {
        QStringList params;
        const char* server;
        const char* database;
        const char* user;
        const char* password;
        // True as soon as one parameter supplies a value; "Password:" alone leaves it false.
        bool fromCommandLine;
    } cases[] = {
        {{"/Servidor:outro:5440"}, "outro:5440", "Tavrino", "operador", "segredo", true},
        {{"Password:"}, "srv01", "Tavrino", "operador", "segredo", false},
        {{"servidor=PC01", "SERVIDOR=PC02", "/database=Outra"}, "PC01", "Outra", "operador", "segredo", true},
        {{"user", "Usuario=x", "/User:admin", "Password:a;b'c=d"}, "srv01", "Tavrino", "admin", "a;b'c=d", true},
        {{"Servidor:/run/postgresql"}, "/run/postgresql", "Tavrino", "operador", "segredo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.join(' ').toStdString());
        SetProgramParameters(c.params);
        const TConnectionSettings s = LoadConnectionSettings(reg, true);
        EXPECT_EQ(s.server, c.server);
        EXPECT_EQ(s.database, c.database);
        EXPECT_EQ(s.user, c.user);
        EXPECT_EQ(s.password, c.password);
        EXPECT_EQ(s.fromCommandLine, c.fromCommandLine);
        // The settings window shows what is stored, never the command line.
        const TConnectionSettings stored = LoadConnectionSettings(reg, false);
        EXPECT_EQ(stored.server, "srv01");
        EXPECT_FALSE(stored.fromCommandLine);
    }
    // The list is passed in directly here, bypassing the program parameters. A value of 300
    // characters is cut to 255.
    EXPECT_EQ(CommandLineParam("Servidor", {"x=1", "Servidor=" + QString(300, 'a')}).size(), 255);
}

TEST(ConnectionSettings, AStoredModeHoldsOnlyForTheServerItWasStoredWith)
{
    // Files written before a mode was stored with its server hold only "SSLMode": it was written with the
    // server of "S", and is kept for that server unless it leaves a server of the network unchecked.
    struct Case {
        const char* stored;       // "S"
        const char* mode;         // "SSLMode"
        const char* commandLine;  // "Servidor" of the command line
        const char* applies;      // the mode the connection takes, "" the server's default
    } cases[] = {
        {"srv01", "verify-full", "", "verify-full"},
        {"srv01", "verify-ca", "", "verify-ca"},
        {"srv01", "require", "", ""},
        {"srv01", "prefer", "", ""},
        {"srv01", "allow", "", ""},
        {"srv01", "disable", "", ""},
        {"srv01", "verify-ca", "srv02", ""},
        {"srv01", "verify-ca", "srv01", "verify-ca"},
        {"/run/postgresql", "disable", "", "disable"},
        {"/run/postgresql", "disable", "srv02", ""},
        {"/run/postgresql", "prefer", "/tmp", ""},
        {"localhost:5433", "require", "", "require"},
        {"localhost:5433", "allow", "localhost", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.mode + " " + c.commandLine);
        // A new folder for each row, so no mode or server of the previous row can decide this one.
        SettingsFolder folder;
        TWRegistry reg(Root);
        SaveConnectionSettings(reg, c.stored, "Tavrino", "segredo", "operador");
        // Bypasses SaveConnectionTls to imitate an older file: a mode with no server recorded
        // beside it.
        reg.WriteValue("Login", "SSLMode", QString::fromLatin1(c.mode));
        // With an empty commandLine this becomes "/Servidor:", which has no value and therefore
        // leaves the stored server in force.
        SetProgramParameters({QStringLiteral("/Servidor:") + c.commandLine});
        // For srv01 only verify-ca and verify-full survive, while a socket path or localhost keeps
        // even "disable". The server in use must also equal the stored one, port included:
        // "localhost:5433" stored and "localhost" given drops the mode.
        EXPECT_EQ(LoadConnectionSettings(reg, true).sslMode, c.applies);
    }

    // Stored now: the mode with the server it was chosen for, scrambled like the server itself.
    SettingsFolder folder;
    TWRegistry reg(Root);
    SaveConnectionSettings(reg, "srv01.escritorio", "Tavrino", "segredo", "operador");
    // Unlike the "srv01", "disable" row above, a weak mode is honoured for a network server here,
    // because it is stored together with the server it was chosen for.
    SaveConnectionTls(reg, "disable", "/etc/tavrino/ca.crt", "srv01.escritorio");
    QFile f(reg.FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("srv01")) << "the server stored in the clear";
    SetProgramParameters({});
    EXPECT_EQ(LoadConnectionSettings(reg, true).sslMode, "disable") << "chosen for srv01.escritorio";
    // The server passed in is trimmed before it is compared with the recorded one.
    EXPECT_EQ(StoredSslMode(reg, " srv01.escritorio "), "disable");
    // Apart from outer blanks the comparison is exact: other capitals or an added ":5432" make it
    // a different server, even though 5432 is PostgreSQL's default port.
    for (const char* other : {"srv02", "SRV01.escritorio", "srv01.escritorio:5432", "/run/postgresql"}) {
        SetProgramParameters({QStringLiteral("Servidor:") + other});
        EXPECT_EQ(LoadConnectionSettings(reg, true).sslMode, "") << other;
        // The root certificate is not tied to a server, so it is still returned where the mode is
        // dropped.
        EXPECT_EQ(LoadConnectionSettings(reg, true).sslRootCert, "/etc/tavrino/ca.crt") << other;
        EXPECT_EQ(StoredSslMode(reg, other), "") << other;
    }
    SetProgramParameters({});
    // another server stored without new TLS values does not take the mode over
    SaveConnectionSettings(reg, "srv02", "Tavrino", "segredo", "operador");
    // The stored server is now srv02 while the mode remains recorded for srv01.escritorio, so the
    // two no longer match and the default applies.
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslMode, "");
    // nor does a mode written by hand afterwards: it stays the mode chosen for srv01.escritorio
    reg.WriteValue("Login", "SSLMode", "prefer");
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslMode, "");
    // the default stored clears the binding, and a mode then written by hand is an older file's
    SaveConnectionTls(reg, "", "", "srv02");
    reg.WriteValue("Login", "SSLMode", "prefer");
    // With no server recorded, the older-file rule decides again: "prefer" would leave srv02
    // unchecked and is dropped, whereas "verify-ca" below is kept.
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslMode, "");
    reg.WriteValue("Login", "SSLMode", "verify-ca");
    EXPECT_EQ(LoadConnectionSettings(reg, false).sslMode, "verify-ca");
}

// Adds to the suite's database a login role with an awkward password, and collects in "shown" each
// error message the code would display, so tests can check both the text and how often it appears.
class ConnectionTest : public DbSuite {
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // The process id keeps test runs going on at the same time on one server apart; the DROP
        // below removes a role left behind by an earlier process with the same id.
        role() = QStringLiteral("t_conn_%1").arg(getpid());
        PgConnection a;
        a.open(testdb::adminParams());
        a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role()));
        a.exec("CREATE ROLE " + a.quoteIdentifier(role()) + " LOGIN PASSWORD " + a.quoteLiteral(Password));
    }
    static void TearDownTestSuite()
    {
        // PostgreSQL refuses to drop a role while an object or a grant still refers to it, so
        // whatever a test gave the role must be gone before the DROP below.
        DbSuite::TearDownTestSuite();
        PgConnection a;
        a.open(testdb::adminParams());
        a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(role()));
    }
    // Returns a reference to a function-local static, so SetUpTestSuite can assign the name and
    // the other static functions read the same one.
    static QString& role()
    {
        static QString r;
        return r;
    }
    // Uses the administrator's server but the test role's own credentials, and leaves the TLS
    // fields empty so the server's default mode applies.
    static TConnectionSettings settings()
    {
        TConnectionSettings s;
        s.server = adminLogin().server;
        s.database = dbParams().database;
        s.user = role();
        s.password = Password;
        return s;
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        shown.clear();
        // The hook captures this fixture, so TearDown has to remove it before the object is
        // destroyed; otherwise a later message would be written into a dead list.
        SetShowErrorHook([this](const QString& m) { shown << m; });
    }
    void TearDown() override
    {
        SetShowErrorHook({});
        DbSuite::TearDown();
    }

    // Has a blank inside but none at the end: stored values are trimmed, so a trailing blank would
    // make the stored password differ from the role's.
    static inline const QString Password = QStringLiteral("p;a'ss=w rd");
    QStringList shown;
};

TEST_F(ConnectionTest, StoredSettingsConnectWithAPasswordHoldingQuotesAndSeparators)
{
    SettingsFolder folder;
    TWRegistry reg(Root);
    const TConnectionSettings s = settings();
    // The password comes before the user here. Both are strings, so swapping them would still
    // compile.
    SaveConnectionSettings(reg, s.server, s.database, s.password, s.user);

    PgConnection conn;
    RecordingProgress label;
    // The result is 0 when connected, -1 when settings are missing and nothing is tried, and -2
    // when the attempt is refused or fails with a message.
    EXPECT_EQ(ConnectFromSettings(conn, reg, &label, false), 0) << shown.join('|').toStdString();
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(conn.databaseName(), s.database);
    EXPECT_EQ(conn.scalar("SELECT current_user").toString(), role());
    EXPECT_EQ(
        label.events,
        QStringList({"status:Conectando com " + s.server + ", " + s.database + ", " + s.user + "...", "hideStatus"}));

    // An empty password is missing settings: nothing is tried.
    SaveConnectionSettings(reg, s.server, s.database, "", s.user);
    PgConnection other;
    EXPECT_EQ(ConnectFromSettings(other, reg, nullptr, false), -1);
    EXPECT_FALSE(other.isOpen());
    EXPECT_TRUE(shown.isEmpty());

    // The command line completes what is stored.
    SetProgramParameters({"Password:" + Password});
    // The stored password is still the empty one saved above; the parameter alone turns the
    // earlier -1 into a connection.
    EXPECT_EQ(ConnectFromSettings(other, reg, nullptr, false), 0);

    // A blank server given there is no server: refused with its message, nothing tried.
    SetProgramParameters({"Password:" + Password, "/Servidor: "});
    PgConnection blank;
    // The single blank after "/Servidor:" counts as a value, so it replaces the stored server and
    // is then refused; an empty value would have left the stored one in place.
    EXPECT_EQ(ConnectFromSettings(blank, reg, nullptr, false), -2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8("Servidor não informado."))) << shown[0].toStdString();
    SetProgramParameters({});
}

TEST_F(ConnectionTest, WrongPasswordFailsWithTheServersMessageShownOnce)
{
    SettingsFolder folder;
    TWRegistry reg(Root);
    TConnectionSettings s = settings();
    // Only the stored copy gets the wrong password; s keeps the right one for the ConnectDatabase
    // call at the end.
    SaveConnectionSettings(reg, s.server, s.database, "errada", s.user);
    PgConnection conn;
    EXPECT_EQ(ConnectFromSettings(conn, reg, nullptr, false), -2);
    EXPECT_FALSE(conn.isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("password authentication failed")) << shown[0].toStdString();
    EXPECT_EQ(LastConnectError(), shown[0]);

    shown.clear();
    EXPECT_EQ(ConnectFromSettings(conn, reg, nullptr, true), -2);
    EXPECT_TRUE(shown.isEmpty()) << "silent shows nothing";

    // Goes around the settings store with the correct password, so the failure comes from the
    // database name. The message is still available from LastConnectError when nothing is shown.
    s.database = "t_no_such_database";
    EXPECT_FALSE(ConnectDatabase(conn, s, true));
    EXPECT_TRUE(LastConnectError().contains("t_no_such_database")) << LastConnectError().toStdString();
}

TEST_F(ConnectionTest, ReconnectingClosesFirstAndTheAfterConnectWorkBelongsToTheOpening)
{
    PgConnection conn;
    TConnectionSettings s = settings();
    // Starting in another database makes the later switch visible in databaseName().
    s.database = "postgres";
    ASSERT_TRUE(ConnectDatabase(conn, s, false));
    EXPECT_EQ(conn.databaseName(), "postgres");
    // The backend's process id identifies the session; a different one afterwards proves that a
    // new session was opened.
    const int firstPid = conn.scalar("SELECT pg_backend_pid()").toInt();

    int runs = 0;
    // Set while the connection is already open, so it does not run now; the count of 1 below comes
    // from the next opening.
    conn.setAfterConnect([&](PgConnection& c) {
        ++runs;
        c.exec("SET search_path = dbo, public");
    });
    ASSERT_TRUE(ConnectDatabase(conn, settings(), false));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(conn.databaseName(), dbParams().database);
    EXPECT_NE(conn.scalar("SELECT pg_backend_pid()").toInt(), firstPid);
    // The old session is gone: nothing stays attached to the first database.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {firstPid}).toInt(), 0);

    // A failure of the after-connect work (a failed upgrade batch) is a failed connection.
    conn.setAfterConnect([](PgConnection& c) { c.exec("SELECT * FROM public.no_such_table"); });
    EXPECT_FALSE(ConnectDatabase(conn, settings(), false));
    // The exception thrown by the after-connect work also closes the session, so callers never see
    // an open connection whose preparation failed.
    EXPECT_FALSE(conn.isOpen());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("no_such_table")) << shown[0].toStdString();
}

TEST_F(ConnectionTest, ListsDatabasesWithoutTemplatesAndTablesWithoutExcluded)
{
    // The leftover entry shows that the list is replaced, not appended to.
    QStringList list{"stale"};
    ListDatabases(settings().login(), list);
    EXPECT_TRUE(list.contains(dbParams().database));
    EXPECT_TRUE(list.contains("postgres"));
    EXPECT_FALSE(list.contains("template0"));
    EXPECT_FALSE(list.contains("template1"));
    EXPECT_FALSE(list.contains("stale"));
    QStringList sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(list, sorted);

    TServerLogin bad = settings().login();
    bad.password = "errada";
    // Unlike ConnectFromSettings, which returns a code, listing reports a failed login by
    // throwing, and the caller must catch it.
    EXPECT_THROW(ListDatabases(bad, list), PgError);

    // A database another session drops while the catalog is read is left out, not an error: the list's
    // snapshot is taken first, the drop commits, then the list is read in that snapshot.
    const QString gone = "sumida_" + QString::number(::getpid());
    testdb::dropDatabase(gone);
    testdb::createDatabase(gone);
    PgConnection reader;
    reader.open(testdb::adminParams());
    reader.exec("BEGIN ISOLATION LEVEL REPEATABLE READ");
    // Under REPEATABLE READ the snapshot is taken by the first query, not by BEGIN. Without this
    // SELECT the drop would come first and the vanished database would not be in the snapshot at
    // all.
    reader.exec("SELECT 1");
    testdb::dropDatabase(gone);
    ASSERT_NO_THROW(ListDatabases(reader, list));
    EXPECT_FALSE(list.contains(gone));
    EXPECT_TRUE(list.contains(dbParams().database));
    reader.exec("ROLLBACK");

    // The names are chosen to sort first and last among the tables of dbo, and the third table
    // sits in public to show that other schemas are not listed.
    db().exec("CREATE TABLE dbo.zz_ultima (x integer); CREATE TABLE dbo.aa_primeira (x integer); "
              "CREATE TABLE public.fora_do_dbo (x integer)");
    QStringList tables;
    // Exclusions match regardless of case: "BD" removes the table PostgreSQL stores as "bd".
    ListTables(db(), tables, {"BD"});
    EXPECT_FALSE(tables.contains("bd"));
    EXPECT_FALSE(tables.contains("fora_do_dbo"));
    ASSERT_GE(tables.size(), 2);
    EXPECT_EQ(tables.first(), "aa_primeira");
    EXPECT_EQ(tables.last(), "zz_ultima");
    ListTables(db(), tables);
    EXPECT_TRUE(tables.contains("bd"));
}
