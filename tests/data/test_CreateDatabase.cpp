// Creating a database, and the checks that a database exists and belongs to this system.
#include "ScriptTestSupport.h"

#include <unistd.h>

namespace {

// A minimal set of scripts under the names CreateDatabase asks for, with GO ending each batch.
// HoraEscala is created without IF NOT EXISTS, so a second run must fail there, while ordem
// tolerates repetition. <DATABASE> stands for the name of the new database.
QMap<QString, QString> creationScripts()
{
    return {{"sqlscript_versao", versionFile(2, 3)},
            {"sqlscript_database", "COMMENT ON DATABASE <DATABASE> IS 'Horvane'\nGO\n"},
            {"sqlscript_tables", "PRINT 'HoraEscala'\nCREATE TABLE dbo.HoraEscala (hes_ind integer)\nGO\n"
                                 "CREATE TABLE IF NOT EXISTS dbo.ordem (nome text)\nGO\n"},
            {"sqlscript_storedprocedure", "CREATE OR REPLACE FUNCTION dbo.cd_answer() RETURNS integer "
                                          "LANGUAGE sql AS $$ SELECT 42 $$\nGO\n"},
            {"sqlscript_data", "INSERT INTO dbo.ordem VALUES ('b'), ('A'), ('á'), ('a'), ('B')\nGO\n"}};
}

// Opens in the constructor, so a failed connection throws and no unopened object is left to use.
struct AdminConnection : PgConnection {
    explicit AdminConnection(const QString& database) { open(testdb::adminParams(database)); }
};

// Drops what a test made, whatever happened.
struct Cleanup {
    QStringList databases;
    QStringList roles;
    // Declared first in a test, this is destroyed last, after the connections declared later have
    // closed. Nothing may escape from it: an exception leaving a destructor ends the program.
    ~Cleanup()
    {
        try {
            PgConnection a;
            a.open(testdb::adminParams());
            // Databases go before roles, because a role that still owns a database cannot be
            // dropped. FORCE ends sessions that are still attached.
            for (const QString& d : databases)
                a.exec("DROP DATABASE IF EXISTS " + a.quoteIdentifier(d) + " WITH (FORCE)");
            for (const QString& r : roles)
                a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(r));
        } catch (...) {
        }
    }
};

// In a process with id 4711, "nunca" becomes "t_nunca_4711", so runs going on at the same time do
// not collide.
QString unique(const char* what) { return QStringLiteral("t_%1_%2").arg(QString::fromLatin1(what)).arg(getpid()); }

// PostgreSQL accepts ICU as a database's locale provider from version 15, which serverVersion()
// gives as 150000 or more. The collation must exist too, since a server can be built without ICU.
bool serverHasIcu()
{
    PgConnection a;
    a.open(testdb::adminParams());
    return a.serverVersion() >= 150000 &&
           a.scalar("SELECT EXISTS (SELECT 1 FROM pg_collation WHERE collprovider = 'i' AND collname = 'pt-BR-x-icu')")
               .toBool();
}

}  // namespace

TEST(CreateDatabase, NameIsAQuotedIdentifierAndTheDatabaseGetsItsDefaults)
{
    // Quotes, a semicolon and capitals: the name reaches SQL only bound or quoted.
    const QString name = unique("Novo \"banco\"; DROP DATABASE postgres; --");
    Cleanup cleanup{{name}, {}};
    RecordingProgress p;
    p.log = false;
    p.bar = false;
    // The two empty strings are the owner role and its password; left empty, no separate owner is
    // asked for.
    CreateDatabase(adminLogin(), name, true, &p, QString(), QString(), mapSource(creationScripts()));
    EXPECT_TRUE(p.events.contains("status:Criando banco de dados " + name)) << p.events.join("|").toStdString();
    EXPECT_EQ(p.events.last(), "hideStatus");

    AdminConnection server("postgres");
    PgResult r = server.exec("SELECT pg_encoding_to_char(encoding), datlocprovider::text, coalesce(daticulocale, '') "
                             "FROM pg_database WHERE datname = $1",
                             {name});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), "UTF8");
    const bool icu = serverHasIcu();
    // The catalog marks the provider with one letter: "i" for ICU, "c" for the C library.
    EXPECT_EQ(r.value(0, 1).toString(), icu ? "i" : "c");
    if (icu) {
        EXPECT_EQ(r.value(0, 2).toString(), "pt-BR");
    }
    // setrole = 0 selects the defaults that apply to every role in this database. The joined text
    // also fixes the order in which they were set.
    EXPECT_EQ(server
                  .scalar("SELECT array_to_string(setconfig, '|') FROM pg_db_role_setting s JOIN pg_database d "
                          "ON d.oid = s.setdatabase WHERE d.datname = $1 AND s.setrole = 0",
                          {name})
                  .toString(),
              "DateStyle=ISO, DMY|search_path=dbo, public|client_min_messages=warning|statement_timeout=10000s");

    EXPECT_EQ(server.scalar("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = $1", {name})
                  .toString(),
              "Horvane")
        << "the database script names the new database as a quoted identifier";

    AdminConnection db(name);
    // The two tables are horaescala and ordem; a BD table created too early would make it three.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'dbo'").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT dbo.cd_answer()").toInt(), 42);
    EXPECT_FALSE(db.scalar("SELECT to_regclass('dbo.bd') IS NOT NULL").toBool()) << "BD is the first upgrade's";
    // Ordering and accents as users expect (ICU pt-BR); lower() knows accented letters in any case.
    if (icu) {
        // In pt-BR the letter decides first, then the accent, then case with the small letter
        // ahead. Plain byte order would give A,B,a,b,á instead.
        EXPECT_EQ(db.scalar("SELECT string_agg(nome, ',' ORDER BY nome) FROM dbo.ordem").toString(), "a,A,á,b,B");
    }
    EXPECT_EQ(db.scalar("SELECT lower('ÁÇÃO')").toString(), "áção");

    // Creating it again runs the scripts on the existing database (every statement is guarded or not:
    // the unguarded CREATE TABLE fails as any failed batch).
    EXPECT_THROW(CreateDatabase(adminLogin(), name, false, nullptr, QString(), QString(), mapSource(creationScripts())),
                 PgError);
    // The name is in small letters because PostgreSQL folds unquoted identifiers, so the server
    // reports HoraEscala as horaescala.
    EXPECT_TRUE(LastScriptError().contains("horaescala")) << LastScriptError().toStdString();
}

TEST(CreateDatabase, MissingScriptOrBadNameCreatesNothing)
{
    const QString name = unique("nunca");
    Cleanup cleanup{{name}, {}};
    auto s = creationScripts();
    s.remove("sqlscript_storedprocedure");
    EXPECT_THROW(CreateDatabase(adminLogin(), name, true, nullptr, QString(), QString(), mapSource(s)), WError);
    s = creationScripts();
    // A required script that is present but empty is refused just like a missing one.
    s["sqlscript_tables"] = "";
    EXPECT_THROW(CreateDatabase(adminLogin(), name, true, nullptr, QString(), QString(), mapSource(s)), WError);
    // The code -4 means there is no such database: the scripts are checked before CREATE DATABASE
    // runs, so a refusal leaves nothing behind.
    EXPECT_EQ(CheckDatabase(adminLogin(), name), -4);

    // PostgreSQL's identifiers hold at most 63 bytes in a standard build and longer ones are cut
    // silently, so 64 characters must be refused beforehand.
    for (const QString& bad : {QString(), QStringLiteral("   "), QString(64, QLatin1Char('x'))})
        EXPECT_THROW(
            CreateDatabase(adminLogin(), bad, false, nullptr, QString(), QString(), mapSource(creationScripts())),
            WError);

    // The seed data is optional: an empty one is nothing to run.
    s = creationScripts();
    s["sqlscript_data"] = "";
    CreateDatabase(adminLogin(), name, true, nullptr, QString(), QString(), mapSource(s));
    EXPECT_EQ(CheckDatabase(adminLogin(), name, "HoraEscala"), 0);
}

TEST(CreateDatabase, DailyRoleOwnsTheDatabaseAndUpgradesIt)
{
    const QString name = unique("daily_db");
    const QString role = unique("daily");
    const QString stranger = unique("stranger");
    Cleanup cleanup{{name}, {role, stranger}};
    const QString password = "senha;com'=aspas";
    {
        AdminConnection a("postgres");
        // Without CREATEDB the role cannot make the database itself, so the administrator's login
        // must do that part and hand over the ownership.
        a.exec("CREATE ROLE " + a.quoteIdentifier(role) + " LOGIN NOSUPERUSER NOCREATEDB PASSWORD " +
               a.quoteLiteral(password));
        a.exec("CREATE ROLE " + a.quoteIdentifier(stranger) + " LOGIN PASSWORD 'x'");
    }
    // The scripts run on the owner's own login: without its password nothing is made.
    EXPECT_THROW(CreateDatabase(adminLogin(), name, false, nullptr, role, QString(), mapSource(creationScripts())),
                 WError);
    EXPECT_EQ(CheckDatabase(adminLogin(), name), -4);
    // Two logins take part: the administrator's makes the database and the role's runs the
    // scripts, which is why the schema and the tables checked below belong to the role.
    CreateDatabase(adminLogin(), name, false, nullptr, role, password, mapSource(creationScripts()));

    AdminConnection db(name);
    EXPECT_EQ(
        db.scalar("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()").toString(),
        role);
    EXPECT_EQ(db.scalar("SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = 'dbo'").toString(), role);
    EXPECT_EQ(db.scalar("SELECT tableowner FROM pg_tables WHERE tablename = 'horaescala'").toString(), role);

    // The daily role, not a superuser, brings its database up to date by itself.
    TServerLogin daily = adminLogin();
    daily.user = role;
    daily.password = password;
    PgConnection c;
    c.open(ServerParams(daily, name));
    // Another role of the cluster may not even connect to it.
    TServerLogin other = adminLogin();
    other.user = stranger;
    other.password = "x";
    PgConnection refused;
    EXPECT_THROW(refused.open(ServerParams(other, name)), PgError);
    // The same login works on another database, which proves that the refusal above came from the
    // database's rights and not from a bad password.
    EXPECT_NO_THROW(refused.open(ServerParams(other, "postgres")));
    auto s = creationScripts();
    // The guarded ALTER replaces the unguarded CREATE TABLE, which would fail on the table that
    // already exists.
    s["sqlscript_tables"] = "ALTER TABLE dbo.horaescala ADD COLUMN IF NOT EXISTS hes_nome text\nGO\n";
    UpgradeDatabase(c, nullptr, mapSource(s));
    // Packs both version numbers into one: versionFile(2, 3) gives 2 * 100 + 3 = 203. The table BD
    // read here did not exist after creation; the upgrade made it.
    EXPECT_EQ(c.scalar("SELECT bd_versao_tbl * 100 + bd_versao_stp FROM dbo.bd").toInt(), 203);
    EXPECT_TRUE(DatabaseBelongsToApp(daily, name, mapSource(s)));
}

// A database its owner made by hand gets, when the program's scripts first run there, what a database the
// program makes gets: no rights for PUBLIC (other roles of the cluster may not connect) and the session
// defaults.
TEST(CreateDatabase, ADatabaseMadeByHandGetsTheRightsAndDefaultsOfANewOne)
{
    const QString name = unique("a_mao_db");
    const QString role = unique("a_mao");
    const QString stranger = unique("a_mao_outro");
    Cleanup cleanup{{name}, {role, stranger}};
    {
        AdminConnection a("postgres");
        // CREATEDB lets this role make the database itself, unlike the daily role of the previous
        // test.
        a.exec("CREATE ROLE " + a.quoteIdentifier(role) + " LOGIN CREATEDB PASSWORD 'pw-a-mao'");
        a.exec("CREATE ROLE " + a.quoteIdentifier(stranger) + " LOGIN PASSWORD 'x'");
    }
    TServerLogin owner = adminLogin();
    owner.user = role;
    owner.password = "pw-a-mao";
    TServerLogin other = adminLogin();
    other.user = stranger;
    other.password = "x";
    {
        PgConnection c;
        c.open(ServerParams(owner));
        c.exec("CREATE DATABASE " + c.quoteIdentifier(name));
    }
    {
        // Establishes the starting point: PostgreSQL grants CONNECT and TEMP on a new database to
        // PUBLIC. Without this check the refusal at the end would not prove that anything was
        // revoked.
        PgConnection o;
        EXPECT_NO_THROW(o.open(ServerParams(other, name))) << "made by hand, PUBLIC may connect";
    }
    // The database already exists, so this call makes none: it adjusts the rights and defaults and
    // runs the scripts there as the owner.
    CreateDatabase(adminLogin(), name, false, nullptr, role, owner.password, mapSource(creationScripts()));

    AdminConnection server("postgres");
    // The name 'public' asks about the rights every role has, while $2 asks about the owner, who
    // must keep CONNECT after PUBLIC loses it.
    const PgResult r = server.exec(
        "SELECT has_database_privilege('public', d.oid, 'CONNECT'), has_database_privilege('public', d.oid, 'TEMP'), "
        "has_database_privilege('public', d.oid, 'CREATE'), has_database_privilege($2, d.oid, 'CONNECT'), "
        "(SELECT array_to_string(setconfig, '|') FROM pg_db_role_setting s WHERE s.setdatabase = d.oid "
        "AND s.setrole = 0) FROM pg_database d WHERE d.datname = $1",
        {name, role});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_FALSE(r.value(0, 0).toBool()) << "PUBLIC keeps CONNECT";
    EXPECT_FALSE(r.value(0, 1).toBool()) << "PUBLIC keeps TEMP";
    EXPECT_FALSE(r.value(0, 2).toBool());
    EXPECT_TRUE(r.value(0, 3).toBool()) << "the owner connects";
    EXPECT_EQ(r.value(0, 4).toString(),
              "DateStyle=ISO, DMY|search_path=dbo, public|client_min_messages=warning|statement_timeout=10000s");
    PgConnection refused;
    EXPECT_THROW(refused.open(ServerParams(other, name)), PgError) << "another role of the cluster connects";
    PgConnection c;
    c.open(ServerParams(owner, name));
    EXPECT_EQ(c.scalar("SELECT dbo.cd_answer()").toInt(), 42);
    // Database defaults take effect when a session starts, so this connection, opened after the
    // change, is the one that can show them.
    EXPECT_EQ(c.scalar("SHOW DateStyle").toString(), "ISO, DMY");
}

TEST(CheckDatabase, CodesForMissingEmptyForeignAndOwnDatabases)
{
    const QString name = unique("check");
    Cleanup cleanup{{name}, {}};
    const TServerLogin login = adminLogin();
    EXPECT_EQ(CheckDatabase(login, name), -4);
    // The quote must reach the server as part of the name. Were it pasted into the SQL, the
    // condition would be true for every database and the result would not be -4.
    EXPECT_EQ(CheckDatabase(login, name + "' OR '1'='1"), -4);
    // template0 holds no user tables, whereas template1 may have been given some on this server,
    // which would spoil the check for an empty database.
    testdb::createDatabase(name, "template0");
    // Without a table name only existence counts, so an empty database gives 0 here and -4 as soon
    // as a table is asked for.
    EXPECT_EQ(CheckDatabase(login, name), 0);
    EXPECT_EQ(CheckDatabase(login, name, "HoraEscala"), -4) << "exists without any table";

    AdminConnection db(name);
    db.exec("CREATE TABLE public.outro_programa (x integer)");
    // The code -3 means the database has tables but not the one asked for, so it is taken as
    // another program's.
    EXPECT_EQ(CheckDatabase(login, name, "HoraEscala"), -3);
    db.exec("CREATE SCHEMA dbo; CREATE TABLE dbo.horaescala (hes_ind integer)");
    EXPECT_EQ(CheckDatabase(login, name, "HoraEscala"), 0);
    EXPECT_EQ(CheckDatabase(login, name, "PreAponta"), -3);

    TServerLogin bad = login;
    bad.password += "x";
    // The negative codes describe the database; failing to log in is not among them and throws.
    EXPECT_THROW(CheckDatabase(bad, name), PgError);
}

TEST(DatabaseBelongsToApp, DecidedByTheMarkerInBd)
{
    const QString name = unique("belongs");
    const QString role = unique("belongs_role");
    Cleanup cleanup{{name}, {role}};
    {
        AdminConnection a("postgres");
        a.exec("CREATE ROLE " + a.quoteIdentifier(role) + " LOGIN PASSWORD 'pw-belongs'");
    }
    testdb::createDatabase(name, "template0");
    // Asked with the program's own role, the database's owner.
    TServerLogin login = adminLogin();
    login.user = role;
    login.password = "pw-belongs";
    const TScriptSource src = mapSource({{"sqlscript_versao", versionFile(1, 1, "Horvane")}});

    AdminConnection db(name);
    db.exec("ALTER DATABASE " + db.quoteIdentifier(name) + " OWNER TO " + db.quoteIdentifier(role));
    // From here on the administrator's session creates objects as the role, so dbo and bd belong
    // to it and its own login can read them.
    db.exec("SET ROLE " + db.quoteIdentifier(role));
    EXPECT_FALSE(DatabaseBelongsToApp(login, name, src)) << "no BD table";
    db.exec("CREATE SCHEMA dbo; CREATE TABLE dbo.bd (bd_ind integer, bd_versao_tbl integer, bd_versao_stp integer); "
            "INSERT INTO dbo.bd VALUES (1, 1, 1)");
    EXPECT_TRUE(DatabaseBelongsToApp(login, name, src)) << "no BD_APP column";
    db.exec("ALTER TABLE dbo.bd ADD COLUMN bd_app char(40)");
    // A NULL or blank marker counts as belonging, as does a missing column. Otherwise the text is
    // compared without its outer blanks but with case: "  Horvane" passes and "horvane" does not.
    // The char(40) column pads what it stores with blanks, so even the plain "Horvane" depends on
    // the trimming.
    struct Case {
        const char* app;
        bool belongs;
    } cases[] = {{nullptr, true},      {"", true},          {"   ", true},      {"Horvane", true},
                 {"Horvane   ", true}, {"  Horvane", true}, {"horvane", false}, {"Outro", false}};
    for (const auto& c : cases) {
        // A default QVariant is bound as NULL, which keeps that row distinct from the empty
        // string.
        db.exec("UPDATE dbo.bd SET bd_app = $1", {c.app ? QVariant(QString::fromUtf8(c.app)) : QVariant()});
        EXPECT_EQ(DatabaseBelongsToApp(login, name, src), c.belongs) << (c.app ? c.app : "NULL");
    }

    // An administrator's login looks at nothing of it: refused with a message.
    try {
        DatabaseBelongsToApp(adminLogin(), name, src);
        // Reached only if the call returns; a WError goes to the handler below, and an exception
        // of another type fails the test by itself.
        ADD_FAILURE() << "an administrator read BD";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("é administrador do servidor")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(role)) << "names the database's owner";
    }
    // A BD that is no ordinary table is no database of the program, whatever it holds.
    db.exec("UPDATE dbo.bd SET bd_app = 'Horvane'");
    // The view keeps the name, the columns and the valid marker of the table, so the kind of
    // relation is all that can turn the answer to false.
    db.exec("ALTER TABLE dbo.bd RENAME TO bd_dados; CREATE VIEW dbo.bd AS SELECT * FROM dbo.bd_dados");
    EXPECT_FALSE(DatabaseBelongsToApp(login, name, src)) << "a view";
}
