// Backup and restore through pg_dump and pg_restore on the test cluster.
#include "DatabaseAdmin.h"
#include "LocalServer.h"
#include "ScopedEnvironment.h"
#include "TestDatabase.h"
#include "SqlScripts.h"
#include "WErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <thread>

#include <unistd.h>
#include <QTemporaryDir>

using testdb::DbSuite;

class Backup : public DbSuite {};

namespace {

TServerLogin adminLogin()
{
    const PgConnectionParams a = testdb::adminParams();
    return {a.host + ":" + QString::number(a.port), a.user, a.password, {}};
}

// The program's own role (no administrator rights) and, when a name is given, an empty database
// it owns with one table of its own; both go at the end.
struct DailyDatabase {
    QString role = "bk_dono_" + QString::number(::getpid());
    QString password = "pw-dono";
    QString name;
    explicit DailyDatabase(const QString& database = QString()) : name(database)
    {
        drop();
        EnsureDailyRole(adminLogin(), role, password);
        if (name.isEmpty())
            return;
        CreateEmptyDatabase(adminLogin(), name, nullptr, role, password);
        PgConnection c;
        c.open(params());
        c.exec("CREATE TABLE dbo.plantio (a integer)");
        c.exec("INSERT INTO dbo.plantio VALUES (1)");
    }
    ~DailyDatabase() { drop(); }
    TServerLogin login() const
    {
        TServerLogin l = adminLogin();
        l.user = role;
        l.password = password;
        return l;
    }
    PgConnectionParams params(const QString& database = QString()) const
    {
        return ServerParams(login(), database.isEmpty() ? name : database);
    }
    void drop()
    {
        if (!name.isEmpty())
            testdb::dropDatabase(name);
        PgConnection c;
        c.open(testdb::adminParams());
        // a failed test may leave a database the role owns
        const PgResult left = c.exec("SELECT datname FROM pg_database WHERE pg_get_userbyid(datdba) = $1", {role});
        for (int i = 0; i < left.rowCount(); ++i)
            testdb::dropDatabase(left.value(i, 0).toString());
        c.exec("DROP ROLE IF EXISTS " + c.quoteIdentifier(role));
    }
};

// A real dump whose table of contents is edited: the text of the entry that holds `marker` (its
// whole statement) is replaced by `planted`, padded with blanks to the same length so that every
// offset of the archive stays right.
QString craftedArchive(const QString& dump, const QString& folder, const QByteArray& marker, const QByteArray& planted)
{
    QFile in(dump);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    const qsizetype start = bytes.indexOf("COMMENT ON TABLE dbo.plantio IS '" + marker);
    const qsizetype end = start < 0 ? -1 : bytes.indexOf("';\n", start);
    if (end < 0 || planted.size() > end + 3 - start)
        return {};
    QByteArray text = planted;
    text.append(QByteArray(end + 3 - start - planted.size(), ' '));
    bytes.replace(start, text.size(), text);
    const QString out = folder + "/alterado.bak";
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return out;
}

}  // namespace

TEST_F(Backup, RowComesBackAndNamesAreNumbered)
{
    QTemporaryDir dir;
    db().exec("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Antes')");
    const QString base = dir.path() + "/sub/" + dbParams().database + ".bak";
    const QString first = BackupDatabase(dbParams(), base);
    EXPECT_EQ(first, base) << "the folder is created";
    const QString second = BackupDatabase(dbParams(), base);
    EXPECT_EQ(second, dir.path() + "/sub/" + dbParams().database + "_0001.bak");
    EXPECT_TRUE(QFileInfo(first).size() > 0);

    // The server's administrator never restores: the archive's SQL would run with its rights.
    db().exec("UPDATE dbo.grupos SET gru_descricao = 'Depois' WHERE gru_descricao = 'Antes'");
    try {
        RestoreDatabase(&db(), dbParams(), first);
        ADD_FAILURE() << "restored by the administrator";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("administrador do servidor"))) << e.message().toStdString();
    }
    EXPECT_TRUE(db().isOpen()) << "the connection is opened again";
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Depois'").toInt(), 1);

    // The database's own role restores, and the row comes back.
    const DailyDatabase daily("bk_numeros_" + QString::number(::getpid()));
    PgConnection conn;
    conn.open(daily.params());
    const QString file = BackupDatabase(conn.params(), dir.path() + "/daily.bak");
    conn.exec("UPDATE dbo.plantio SET a = 2");
    RestoreDatabase(&conn, conn.params(), file);
    EXPECT_TRUE(conn.isOpen()) << "the connection is opened again";
    EXPECT_EQ(conn.scalar("SELECT string_agg(a::text, ',') FROM dbo.plantio").toString(), "1");
}

// The tools' environment holds none of libpq's routing, TLS or session variables (PGTZ would move the
// time zone of the restore's session, and with it every column that defaults to the local time),
// nor a client encoding, user or database of the workstation's own.
TEST(BackupTools, TheirEnvironmentHoldsNoneOfLibpqsSessionVariables)
{
    QStringList nomes = LibpqRoutingVariables() + LibpqSessionVariables();
    nomes << "PGCLIENTENCODING"
          << "PGUSER"
          << "PGDATABASE"
          << "PGAPPNAME";
    QList<QPair<QByteArray, QString>> set;
    for (const QString& n : nomes)
        set.push_back({n.toLatin1(), n == u"PGTZ" ? QStringLiteral("Pacific/Kiritimati") : QStringLiteral("x")});
    const ScopedEnvironment vars(set);
    PgConnectionParams p;
    p.password = QStringLiteral("segredo");
    const QProcessEnvironment env = ToolEnvironment(p);
    for (const QString& n : nomes)
        EXPECT_FALSE(env.contains(n)) << n.toStdString();
    EXPECT_EQ(env.value("PGPASSWORD"), "segredo");
    for (const QString& n : LibpqSessionVariables())
        EXPECT_TRUE(qEnvironmentVariableIsSet(n.toLatin1().constData()))
            << "only the tools' copy loses " << n.toStdString();
}

TEST_F(Backup, TheToolsReadNoneOfLibpqsRoutingVariables)
{
    // pg_dump and pg_restore connect where the program's connection does, under its rules: every
    // routing and TLS variable of libpq set in the workstation's environment, pointing at a stand-in
    // server without TLS that asks for the password in clear, changes nothing.
    const DailyDatabase daily("bk_ambiente_" + QString::number(::getpid()));
    const PgConnectionParams p = daily.params();
    QTemporaryDir dir;
    const QString log = dir.filePath("stub.log");
    TestLocalServer stub(QStringLiteral(PG_STUB_SERVER), {"plain", log, "127.0.0.3", QString::number(p.port)});
    ASSERT_GT(stub.port(), 0);
    QFile service(dir.filePath("pg_service.conf"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write(QStringLiteral("[tavrino]\nhostaddr=127.0.0.3\nport=%1\nsslmode=disable\n").arg(p.port).toUtf8());
    service.close();
    const ScopedEnvironment vars({{"PGHOSTADDR", "127.0.0.3"},
                                  {"PGHOST", "127.0.0.3"},
                                  {"PGPORT", QString::number(p.port)},
                                  {"PGSERVICE", "tavrino"},
                                  {"PGSERVICEFILE", service.fileName()},
                                  {"PGSYSCONFDIR", dir.path()},
                                  {"PGSSLMODE", "disable"},
                                  {"PGSSLROOTCERT", dir.filePath("nao-existe.crt")},
                                  {"PGSSLMINPROTOCOLVERSION", "TLSv1.3"},
                                  {"PGCHANNELBINDING", "disable"},
                                  {"PGGSSENCMODE", "disable"},
                                  {"PGTARGETSESSIONATTRS", "standby"},
                                  {"PGOPTIONS", "-c default_transaction_read_only=on"}});
    PgConnection conn;
    conn.open(p);
    const QString file = BackupDatabase(p, dir.filePath("ambiente.bak"));
    conn.exec("UPDATE dbo.plantio SET a = 2");
    RestoreDatabase(&conn, p, file);
    EXPECT_EQ(conn.scalar("SELECT string_agg(a::text, ',') FROM dbo.plantio").toString(), "1");
    QFile seen(log);
    const QString text = seen.open(QIODevice::ReadOnly) ? QString::fromUtf8(seen.readAll()) : QString();
    EXPECT_FALSE(text.contains("startup")) << "a tool reached the stand-in: " << text.toStdString();

    // A login without a password of its own takes it from PGPASSFILE, the tools too.
    const QString passwords = dir.filePath("senhas");
    QFile pf(passwords);
    ASSERT_TRUE(pf.open(QIODevice::WriteOnly));
    pf.write(QStringLiteral("*:*:*:%1:%2\n").arg(daily.role, daily.password).toUtf8());
    pf.close();
    pf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ScopedEnvironment passfile({{"PGPASSFILE", passwords}});
    PgConnectionParams withoutPassword = p;
    withoutPassword.password.clear();
    const QString second = BackupDatabase(withoutPassword, dir.filePath("arquivo-de-senhas.bak"));
    conn.exec("UPDATE dbo.plantio SET a = 3");
    RestoreDatabase(&conn, withoutPassword, second);
    EXPECT_EQ(conn.scalar("SELECT string_agg(a::text, ',') FROM dbo.plantio").toString(), "1");
}

TEST_F(Backup, FailedRestoreKeepsDataAndReconnects)
{
    QTemporaryDir dir;
    const QString junk = dir.path() + "/junk.bak";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a dump");
    }
    db().exec("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Fica')");
    EXPECT_THROW(RestoreDatabase(&db(), dbParams(), junk), WError);
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Fica'").toInt(), 1);
    EXPECT_THROW(RestoreDatabase(&db(), dbParams(), dir.path() + "/missing.bak"), WError);
    EXPECT_THROW(BackupDatabase(dbParams(), ""), WError);
}

TEST_F(Backup, RestoreIntoANewDatabase)
{
    QTemporaryDir dir;
    db().exec("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Copiado')");
    const QString file = BackupDatabase(dbParams(), dir.path() + "/empresa_data.bak");
    const QString name = DatabaseNameFromFile(file) + "_" + QString::number(::getpid());
    const TServerLogin admin = adminLogin();
    const DailyDatabase daily;
    testdb::dropDatabase(name);
    // Made by the administrator, restored by the program's role.
    EXPECT_THROW(RestoreIntoNewDatabase(admin, name, file), WError) << "no owner: the administrator would restore";
    EXPECT_EQ(CheckDatabase(admin, name), -4);
    EXPECT_THROW(RestoreIntoNewDatabase(admin, name, file, daily.role, "senha-errada"), WError);
    EXPECT_EQ(CheckDatabase(admin, name), -4);
    RestoreIntoNewDatabase(admin, name, file, daily.role, daily.password);
    {
        PgConnection c;
        c.open(daily.params(name));
        EXPECT_EQ(c.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Copiado'").toInt(), 1);
        EXPECT_EQ(c.scalar("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = 'dbo' AND c.relkind = 'r' AND pg_get_userbyid(c.relowner) <> $1",
                           {daily.role})
                      .toInt(),
                  0)
            << "every table is the owner's";
    }
    EXPECT_THROW(RestoreIntoNewDatabase(admin, name, file, daily.role, daily.password), WError)
        << "an existing name is refused";
    testdb::dropDatabase(name);
}

TEST_F(Backup, AnEditedArchiveRunsAsTheOwnerAndNeverAsTheAdministrator)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const DailyDatabase daily("bk_origem_" + QString::number(::getpid()));
    const QByteArray marker(400, 'm');
    {
        PgConnection c;
        c.open(daily.params());
        c.exec("COMMENT ON TABLE dbo.plantio IS '" + QString::fromLatin1(marker) + "'");
    }
    const QString dump = BackupDatabase(daily.params(), dir.path() + "/real.bak");
    const TServerLogin admin = adminLogin();
    const QString name = "bk_alterado_" + QString::number(::getpid());
    testdb::dropDatabase(name);

    // A statement that leaves the owner's role: it finds only the owner's own login to go back to.
    const QString who = craftedArchive(dump, dir.path(), marker,
                                       "RESET ROLE; CREATE TABLE dbo.quem AS SELECT session_user::text AS s, "
                                       "current_user::text AS c;");
    ASSERT_FALSE(who.isEmpty());
    RestoreIntoNewDatabase(admin, name, who, daily.role, daily.password);
    {
        PgConnection c;
        c.open(daily.params(name));
        EXPECT_EQ(c.scalar("SELECT s || '/' || c FROM dbo.quem").toString(), daily.role + "/" + daily.role);
    }
    testdb::dropDatabase(name);

    // A command on the server's machine: refused, the restore undone, the database gone.
    const QString planted = dir.path() + "/plantado";
    const QString program = craftedArchive(dump, dir.path(), marker,
                                           "RESET ROLE; COPY (SELECT 1) TO PROGRAM 'touch " + planted.toUtf8() + "';");
    ASSERT_FALSE(program.isEmpty());
    EXPECT_THROW(RestoreIntoNewDatabase(admin, name, program, daily.role, daily.password), WError);
    EXPECT_FALSE(QFileInfo::exists(planted)) << "the planted command ran";
    EXPECT_EQ(CheckDatabase(admin, name), -4);
    // The same over an existing database, by its own role.
    PgConnection conn;
    conn.open(daily.params());
    try {
        RestoreDatabase(&conn, conn.params(), program);
        ADD_FAILURE() << "the edited archive restored";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains("COPY")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(planted)) << "the planted command ran";
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dbo.plantio").toInt(), 1) << "the old data stays";
}

// An owner that may end other roles' sessions (pg_signal_backend) would run the archive with that right: a
// statement of it ends another office's session on the same server. Such an owner restores nothing.
TEST_F(Backup, AnOwnerThatMayEndOtherSessionsRestoresNothing)
{
    QTemporaryDir dir;
    const QString pid = QString::number(::getpid());
    const DailyDatabase daily("bk_sinal_" + pid);
    const QByteArray marker(400, 'm');
    {
        PgConnection c;
        c.open(daily.params());
        c.exec("COMMENT ON TABLE dbo.plantio IS '" + QString::fromLatin1(marker) + "'");
    }
    const QString dump = BackupDatabase(daily.params(), dir.path() + "/real.bak");
    // Another office's program, connected to its own database of the server.
    const QString victim = "bk_vitima_" + pid;
    struct VictimRole {
        QString name;
        PgConnection a;
        explicit VictimRole(const QString& n) : name(n)
        {
            a.open(testdb::adminParams());
            a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(name));
            a.exec("CREATE ROLE " + a.quoteIdentifier(name) + " LOGIN PASSWORD 'pw-vitima'");
        }
        ~VictimRole()
        {
            try {
                a.exec("DROP ROLE IF EXISTS " + a.quoteIdentifier(name));
            } catch (...) {
            }
        }
    } victimRole(victim);
    TServerLogin other = adminLogin();
    other.user = victim;
    other.password = "pw-vitima";
    const QString crafted =
        craftedArchive(dump, dir.path(), marker,
                       "SELECT pg_catalog.pg_terminate_backend(pid) FROM pg_catalog.pg_stat_activity "
                       "WHERE usename = '" +
                           victim.toUtf8() + "';");
    ASSERT_FALSE(crafted.isEmpty());
    PgConnection victimSession;
    victimSession.open(ServerParams(other));
    const int victimPid = victimSession.scalar("SELECT pg_backend_pid()").toInt();
    // Asked of the server: the data layer may open a lost connection again.
    auto alive = [&] {
        return victimRole.a.scalar("SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid = $1)", {victimPid})
            .toBool();
    };
    victimRole.a.exec("GRANT pg_signal_backend TO " + victimRole.a.quoteIdentifier(daily.role));

    // Over its database, and into a new one.
    PgConnection conn;
    conn.open(daily.params());
    try {
        RestoreDatabase(&conn, conn.params(), crafted);
        ADD_FAILURE() << "restored by a login that may end other sessions";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("administrador do servidor"))) << e.message().toStdString();
    }
    EXPECT_TRUE(alive()) << "the archive ended another office's session";
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dbo.plantio").toInt(), 1) << "the old data stays";
    const QString name = "bk_sinal_novo_" + pid;
    testdb::dropDatabase(name);
    try {
        RestoreIntoNewDatabase(adminLogin(), name, crafted, daily.role, daily.password);
        ADD_FAILURE() << "restored for an owner that may end other sessions";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("administrador do servidor"))) << e.message().toStdString();
    }
    EXPECT_TRUE(alive()) << "the archive ended another office's session";
    EXPECT_EQ(CheckDatabase(adminLogin(), name), -4) << "no database made";
    testdb::dropDatabase(name);

    // Without that membership the same archive reaches its statement, and the server refuses it.
    victimRole.a.exec("REVOKE pg_signal_backend FROM " + victimRole.a.quoteIdentifier(daily.role));
    try {
        RestoreDatabase(&conn, conn.params(), crafted);
        ADD_FAILURE() << "the edited archive restored";
    } catch (const WError& e) {
        EXPECT_TRUE(e.message().contains("terminate")) << e.message().toStdString();
    }
    EXPECT_TRUE(alive());
    victimSession.close();
}

TEST_F(Backup, FilesArePrivateAndACutOffBackupLeavesNothing)
{
    QTemporaryDir dir;
    auto mode = [](const QString& path) {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    const QString file = BackupDatabase(dbParams(), dir.path() + "/novas/pastas/copia.bak");
    EXPECT_EQ(mode(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString& folder : {dir.path() + "/novas", dir.path() + "/novas/pastas"})
        EXPECT_EQ(mode(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            << folder.toStdString();

    // pg_dump waits behind a lock until its connection is terminated.
    PgConnection locker;
    locker.open(dbParams());
    locker.exec("BEGIN; LOCK TABLE dbo.grupos IN ACCESS EXCLUSIVE MODE");
    std::atomic<bool> terminated{false};
    std::thread killer([&] {
        PgConnection c;
        c.open(testdb::adminParams());
        for (int i = 0; i < 300 && !terminated; ++i) {
            terminated = c.scalar("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = $1 "
                                  "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()",
                                  {dbParams().database})
                             .toInt() > 0;
            QThread::msleep(50);
        }
    });
    const QString cut = dir.path() + "/cortado.bak";
    EXPECT_THROW(BackupDatabase(dbParams(), cut), WError);
    killer.join();
    locker.exec("ROLLBACK");
    EXPECT_TRUE(terminated);
    EXPECT_FALSE(QFileInfo::exists(cut)) << "no partial backup stays";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// While pg_dump writes, the backup's name is not there yet: a run killed then leaves nothing that passes for a
// backup, and the next backup still gets the plain name (sweeping the dump that run left behind).
TEST_F(Backup, OnlyAWholeDumpTakesTheBackupsName)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/copia.bak";
    PgConnection locker;
    locker.open(dbParams());
    locker.exec("BEGIN; LOCK TABLE dbo.grupos IN ACCESS EXCLUSIVE MODE");
    std::atomic<bool> seen{false};
    QStringList whileDumping;
    std::thread watcher([&] {
        PgConnection c;
        c.open(testdb::adminParams());
        for (int i = 0; i < 300 && !seen; ++i) {
            seen = c.scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND wait_event_type = 'Lock' "
                            "AND pid <> pg_backend_pid()",
                            {dbParams().database})
                       .toInt() > 0;
            if (!seen)
                QThread::msleep(50);
        }
        whileDumping = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        locker.exec("ROLLBACK");
    });
    const QString made = BackupDatabase(dbParams(), file);
    watcher.join();
    ASSERT_TRUE(seen);
    ASSERT_EQ(whileDumping.size(), 1);
    EXPECT_TRUE(whileDumping[0].startsWith(".copia.bak.")) << whileDumping[0].toStdString();
    EXPECT_EQ(made, file);
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"copia.bak"});

    // What a killed run leaves: its unfinished dump, held by no one.
    const QString left = dir.path() + "/.outra.bak.parcial-Ab12Cd";
    {
        QFile f(left);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'P'));
    }
    EXPECT_EQ(BackupDatabase(dbParams(), dir.path() + "/outra.bak"), dir.path() + "/outra.bak");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"copia.bak", "outra.bak"}));
}

TEST_F(Backup, FailedRestoreIntoANewDatabaseDropsIt)
{
    QTemporaryDir dir;
    const QString junk = dir.path() + "/junk.bak";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a dump");
    }
    const QString name = "restauro_" + QString::number(::getpid());
    const TServerLogin admin = adminLogin();
    const DailyDatabase daily;
    testdb::dropDatabase(name);
    EXPECT_THROW(RestoreIntoNewDatabase(admin, name, junk, daily.role, daily.password), WError);
    EXPECT_EQ(CheckDatabase(admin, name), -4) << "the empty database is gone";
    // The retry under the same name works.
    const QString file = BackupDatabase(dbParams(), dir.path() + "/bom.bak");
    RestoreIntoNewDatabase(admin, name, file, daily.role, daily.password);
    EXPECT_EQ(CheckDatabase(admin, name, "HoraEscala"), 0);
    testdb::dropDatabase(name);
}

// A restore may only drop, or write over, the database it made itself: the empty database it asks
// for says whether this call made it, also when the owner's own database of that name turned up in
// the meantime.
TEST_F(Backup, TheEmptyDatabaseOfARestoreSaysWhetherThisCallMadeIt)
{
    const DailyDatabase existing("restauro_seu_" + QString::number(::getpid()));
    bool made = true;
    CreateEmptyDatabase(adminLogin(), existing.name, nullptr, existing.role, existing.password, {}, &made);
    EXPECT_FALSE(made);
    PgConnection c;
    c.open(existing.params());
    EXPECT_EQ(c.scalar("SELECT count(*) FROM dbo.plantio").toInt(), 1) << "the owner's table is untouched";
    c.close();

    const QString name = "restauro_novo_" + QString::number(::getpid());
    testdb::dropDatabase(name);
    made = false;
    CreateEmptyDatabase(adminLogin(), name, nullptr, existing.role, existing.password, {}, &made);
    EXPECT_TRUE(made);
    testdb::dropDatabase(name);
}

TEST(BackupNames, ProposedDatabaseName)
{
    EXPECT_EQ(DatabaseNameFromFile("/x/empresa_data.bak"), "empresa");
    EXPECT_EQ(DatabaseNameFromFile("/x/empresa_DATA.bak"), "empresa");
    EXPECT_EQ(DatabaseNameFromFile("/x/empresa_Data.bak"), "empresa_Data");
    EXPECT_EQ(DatabaseNameFromFile("emp.2024.bak"), "emp.2024");
}

TEST(BackupDailyRole, TheProgramsOwnRoleBacksUpAndRestores)
{
    // The program works as a role that owns its database and is no superuser.
    const PgConnectionParams a = testdb::adminParams();
    const QString role = "bk_daily_" + QString::number(::getpid());
    const QString name = "bk_daily_db_" + QString::number(::getpid());
    const TServerLogin admin{a.host + ":" + QString::number(a.port), a.user, a.password, {}};
    testdb::dropDatabase(name);
    {
        PgConnection c;
        c.open(a);
        c.exec("DROP ROLE IF EXISTS " + c.quoteIdentifier(role));
    }
    EnsureDailyRole(admin, role, "pw-daily");
    CreateDatabase(admin, name, false, nullptr, role, "pw-daily");
    TServerLogin daily = admin;
    daily.user = role;
    daily.password = "pw-daily";
    PgConnection conn;
    conn.open(ServerParams(daily, name));
    conn.exec("INSERT INTO dbo.grupos (gru_descricao) VALUES ('Diaria')");
    QTemporaryDir dir;
    const QString file = BackupDatabase(conn.params(), dir.path() + "/d.bak");
    conn.exec("DELETE FROM dbo.empresas; DELETE FROM dbo.config; DELETE FROM dbo.grupos");
    RestoreDatabase(&conn, conn.params(), file);
    EXPECT_EQ(conn.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Diaria'").toInt(), 1);
    EXPECT_FALSE(conn.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user").toBool());
    conn.close();
    testdb::dropDatabase(name);
    PgConnection c;
    c.open(a);
    c.exec("DROP ROLE IF EXISTS " + c.quoteIdentifier(role));
}
