// Backup and restore through pg_dump and pg_restore on the test cluster.
#include "DatabaseAdmin.h"
#include "TestDatabase.h"
#include "SqlScripts.h"
#include "WErrors.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <QTemporaryDir>

using testdb::DbSuite;

class Backup : public DbSuite {};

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

    db().exec("UPDATE dbo.grupos SET gru_descricao = 'Depois' WHERE gru_descricao = 'Antes'");
    RestoreDatabase(&db(), dbParams(), first);
    EXPECT_TRUE(db().isOpen()) << "the connection is opened again";
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Antes'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Depois'").toInt(), 0);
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
    TServerLogin admin{dbParams().host + (dbParams().port ? ":" + QString::number(dbParams().port) : QString()),
                       dbParams().user, dbParams().password, {}};
    testdb::dropDatabase(name);
    RestoreIntoNewDatabase(admin, name, file);
    {
        PgConnection c;
        c.open(ServerParams(admin, name));
        EXPECT_EQ(c.scalar("SELECT count(*) FROM dbo.grupos WHERE gru_descricao = 'Copiado'").toInt(), 1);
    }
    EXPECT_THROW(RestoreIntoNewDatabase(admin, name, file), WError) << "an existing name is refused";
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
    CreateDatabase(admin, name, false, nullptr, role);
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
