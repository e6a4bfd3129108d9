#include "DatabaseAdmin.h"

#include "UsuarioRelatorios.h"

#include "WErrors.h"
#include "WFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <cstring>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {}  // namespace

// The tools connect with the connection's own text, given as --dbname (it holds no secret); the
// password alone travels in the environment. None of libpq's routing, TLS or session variables
// reaches them, nor a user, database or client encoding of the workstation's own; PGPASSFILE stays,
// for a login without a stored password.
QProcessEnvironment ToolEnvironment(const PgConnectionParams& p)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QStringList* names : {&LibpqRoutingVariables(), &LibpqSessionVariables()})
        for (const QString& k : *names)
            env.remove(k);
    for (const char* k : {"PGUSER", "PGPASSWORD", "PGDATABASE", "PGAPPNAME", "PGCONNECT_TIMEOUT", "PGCLIENTENCODING"})
        env.remove(QString::fromLatin1(k));
    if (!p.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
    return env;
}

namespace {

// The one definition of an administrator (see the header). Every name is pg_catalog's, written in full,
// operators too: a database's own schemas can hold functions and operators of the same names. The
// predefined roles named are every one whose rights reach past the database: the server's files and
// programs, every database's data, other sessions and the server itself. Names a server does not have
// (roles of later versions) match nothing.
const QString AdministratorQuery = QStringLiteral(
    "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_roles u, pg_catalog.pg_roles r "
    "WHERE u.rolname OPERATOR(pg_catalog.=) COALESCE($1::pg_catalog.name, SESSION_USER) "
    "AND pg_catalog.pg_has_role(u.oid, r.oid, 'MEMBER') "
    "AND (r.rolsuper OR r.rolcreaterole OR r.rolreplication OR r.rolbypassrls "
    "OR r.rolname OPERATOR(pg_catalog.=) ANY (ARRAY['pg_execute_server_program', 'pg_write_server_files', "
    "'pg_read_server_files', 'pg_read_all_data', 'pg_write_all_data', 'pg_signal_backend', "
    "'pg_read_all_stats', 'pg_read_all_settings', 'pg_stat_scan_tables', 'pg_monitor', 'pg_checkpoint', "
    "'pg_maintain', 'pg_use_reserved_connections', 'pg_create_subscription', "
    "'pg_signal_autovacuum_worker']::pg_catalog.name[])))");

QString administratorRefusal(const QString& user, const QString& owner)
{
    const QString text = QStringLiteral("O usuário %1 é administrador do servidor de banco de dados, e o programa não "
                                        "trabalha com um administrador: o que o banco de dados contém rodaria com os "
                                        "direitos dele sobre o servidor. ")
                             .arg(user);
    if (!owner.isEmpty())
        return text +
               QStringLiteral("Use o usuário do programa, %1 (o dono do banco de dados), e a senha dele.").arg(owner);
    return text + QStringLiteral("Use o usuário do programa (o dono do banco de dados, sem direitos de administrador) "
                                 "e a senha dele; com o superusuário do servidor, o assistente de configuração cria "
                                 "esse usuário.");
}

// The owner of database, when it is no administrator itself; "" otherwise.
QString ownerToName(PgConnection& conn, const QString& database)
{
    const PgResult r =
        conn.exec(QStringLiteral("SELECT pg_catalog.pg_get_userbyid(d.datdba) FROM pg_catalog.pg_database d "
                                 "WHERE d.datname OPERATOR(pg_catalog.=) $1::pg_catalog.name"),
                  {database});
    const QString owner = r.value(0, 0).toString();
    return owner.isEmpty() || IsAdministratorRole(conn, owner) ? QString() : owner;
}

bool& administratorSessionAllowed()
{
    static bool allowed = false;
    return allowed;
}

int serverVersionOf(const PgConnectionParams& p)
{
    PgConnection c;
    c.open(p);
    return c.serverVersion();
}

// A backup's SQL runs with the rights of the login that restores it (a statement of the archive can
// undo any SET ROLE): that login must be the database's own role, never an administrator.
void checkRestoreLogin(const PgConnectionParams& p)
{
    PgConnection c;
    c.open(p);
    if (IsAdministratorRole(c))
        throw WError(
            QStringLiteral("O backup não pode ser restaurado com o usuário %1, que é administrador do servidor: "
                           "restaure-o com o usuário do programa (o dono do banco de dados) e a senha dele.")
                .arg(p.user));
}

void runTool(const QString& tool, const QStringList& args, const PgConnectionParams& p)
{
    QProcess proc;
    const QString folder = PgToolsFolder(serverVersionOf(p));
    proc.setProgram(folder.isEmpty() ? tool : folder + tool);
    proc.setArguments(QStringList{QStringLiteral("--dbname=") + QString::fromUtf8(PgConnectionText(p))} + args);
    proc.setProcessEnvironment(ToolEnvironment(p));
    proc.setProcessChannelMode(QProcess::SeparateChannels);
    proc.start();
    if (!proc.waitForStarted(30000))
        throw WError(QStringLiteral("Não foi possível executar ") + tool + QStringLiteral(": ") + proc.errorString());
    // waitForFinished answers false for a process already finished, and the events let through may be
    // what records its end: test the state, or a tool that ends there is waited for forever.
    while (proc.state() != QProcess::NotRunning && !proc.waitForFinished(100))
        LetMessagesThrough();
    if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        QString err = QString::fromUtf8(proc.readAllStandardError()).trimmed();
        if (err.isEmpty())
            err = proc.errorString();
        throw WError(tool + QStringLiteral(": ") + err);
    }
}

}  // namespace

bool IsAdministratorRole(PgConnection& conn, const QString& role)
{
    return conn.scalar(AdministratorQuery, {role.isEmpty() ? QVariant() : QVariant(role)}).toBool();
}

bool IsAdministratorLogin(const TServerLogin& login)
{
    PgConnection c;
    c.open(ServerParams(login));
    return IsAdministratorRole(c);
}

QString AdministratorLoginRefusal(const TServerLogin& login, const QString& database)
{
    PgConnection c;
    c.open(ServerParams(login));
    if (!IsAdministratorRole(c))
        return {};
    return administratorRefusal(login.user, database.isEmpty() ? QString() : ownerToName(c, database));
}

void RefuseAdministratorSession(PgConnection& conn)
{
    if (administratorSessionAllowed() || !IsAdministratorRole(conn))
        return;
    const QString user = conn.scalar(QStringLiteral("SELECT SESSION_USER")).toString();
    throw WError(administratorRefusal(user, ownerToName(conn, conn.databaseName())));
}

void SetAdministratorSessionAllowed(bool allowed) { administratorSessionAllowed() = allowed; }

bool IsServerAdministrator(const TServerLogin& login)
{
    PgConnection c;
    c.open(ServerParams(login));
    return c
        .scalar(QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_catalog.pg_roles "
                               "WHERE rolname OPERATOR(pg_catalog.=) SESSION_USER"))
        .toBool();
}

void EnsureDailyRole(const TServerLogin& admin, const QString& role, const QString& password)
{
    if (role.trimmed().isEmpty() || password.isEmpty())
        throw WError(QStringLiteral("Informe o usuário e a senha do programa no servidor"));
    PgConnection c;
    c.open(ServerParams(admin));
    if (!c.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"), {role}).toBool()) {
        c.exec(QStringLiteral("CREATE ROLE ") + c.quoteIdentifier(role) +
               QStringLiteral(" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD ") +
               c.quoteLiteral(c.encryptPassword(password, role)));
        return;
    }
    if (IsAdministratorRole(c, role))
        throw WError(QStringLiteral("O usuário ") + role +
                     QStringLiteral(" é administrador do servidor: informe outro usuário para o programa"));
    // An existing role keeps its password (other workstations use it): the one typed must be right.
    TServerLogin daily = admin;
    daily.user = role;
    daily.password = password;
    PgConnection check;
    try {
        check.open(ServerParams(daily));
    } catch (const PgError& e) {
        if (e.sqlState() == QLatin1String("28P01") || e.sqlState() == QLatin1String("28000"))
            throw WError(QStringLiteral("Senha incorreta para o usuário ") + role);
        throw;
    }
}

QString PgToolsFolder(int serverVersion)
{
    const QString dir = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(serverVersion / 10000);
    return QFileInfo::exists(dir + QStringLiteral("pg_dump")) ? dir : QString();
}

namespace {
// pg_dump writes beside the backup under this hidden name; only a whole dump takes the backup's name.
QString dumpTemplate(const QString& target)
{
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".parcial-XXXXXX");
}

// Dumps left by runs that were killed: a running dump holds a lock on its file, an abandoned one does not.
void removeAbandonedDumps(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral(".*.parcial-??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

QString BackupDatabase(const PgConnectionParams& params, const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        throw WError(QStringLiteral("Caminho de backup não definido"));
    TBusyCursor busy;
    QString target = UniqueFileName(fileName, true);
    const QString folder = QFileInfo(target).absolutePath();
    // A backup holds every PIS and the password hashes: folders made here are 0700, the file 0600.
    if (!MakePrivateFolder(folder))
        throw WError(QStringLiteral("Não foi possível criar a pasta ") + folder);
    removeAbandonedDumps(folder);
    // The dump's file is made here (0600, locked while pg_dump writes it), so pg_dump only truncates it
    // and keeps its mode. A dump that fails, or whose run is killed, never holds the backup's name.
    QByteArray temp = QFile::encodeName(dumpTemplate(target));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throw WError(QStringLiteral("Não foi possível criar o arquivo de backup ") + target + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno)));
    ::flock(fd, LOCK_EX);
    struct Dump {
        int fd;
        QByteArray path;
        bool kept = false;
        ~Dump()
        {
            if (!kept)
                ::unlink(path.constData());
            ::close(fd);
        }
    } dump{fd, temp};
    runTool(QStringLiteral("pg_dump"),
            {QStringLiteral("--format=custom"), QStringLiteral("--file"), QFile::decodeName(temp)}, params);
    if (::fsync(fd) != 0)
        throw WError(QStringLiteral("Não foi possível gravar o arquivo de backup ") + target + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno)));
    // The name is taken without replacing a file that appeared meanwhile.
    for (int attempt = 0;; ++attempt) {
        const QByteArray to = QFile::encodeName(target);
        int rc = ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL && !QFileInfo::exists(target))
            rc = ::rename(temp.constData(), to.constData());  // a file system without the flag
        if (rc == 0)
            break;
        if (errno != EEXIST || attempt >= 100)
            throw WError(QStringLiteral("Não foi possível gravar o arquivo de backup ") + target +
                         QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
        target = UniqueFileName(fileName, true);
    }
    dump.kept = true;
    syncFolder(folder);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

void RestoreDatabase(PgConnection* conn, const PgConnectionParams& params, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw WError(QStringLiteral("Arquivo de backup não encontrado: ") + fileName);
    checkRestoreLogin(params);
    const PgConnectionParams reopen = conn ? conn->params() : PgConnectionParams();
    const bool wasOpen = conn && conn->isOpen();
    if (conn)
        conn->close();
    auto reconnect = [&] {
        if (wasOpen)
            conn->open(reopen);
    };
    try {
        TBusyCursor busy;
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                 QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 fileName},
                params);
    } catch (...) {
        try {
            reconnect();
        } catch (...) {
        }
        throw;
    }
    reconnect();
}

QString RestoreIntoNewDatabase(const TServerLogin& admin, const QString& database, const QString& fileName,
                               const QString& owner, const QString& ownerPassword)
{
    if (!QFileInfo(fileName).isFile())
        throw WError(QStringLiteral("Arquivo de backup não encontrado: ") + fileName);
    // The administrator only makes the empty database; the archive is read by its owner's own login.
    TServerLogin restorer = admin;
    if (!owner.isEmpty()) {
        if (ownerPassword.isEmpty())
            throw WError(QStringLiteral("Informe a senha do usuário do programa ") + owner);
        restorer.user = owner;
        restorer.password = ownerPassword;
    }
    {
        PgConnection c;
        c.open(ServerParams(admin));
        if (c.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"), {database}).toInt() > 0)
            throw WError(QStringLiteral("Já existe um banco de dados com o nome ") + database);
        if (IsAdministratorRole(c, owner))
            throw WError(
                QStringLiteral("O backup não pode ser restaurado com o usuário %1, que é administrador do servidor: "
                               "informe o usuário do programa (que não tem esses direitos) e a senha dele.")
                    .arg(restorer.user));
    }
    {
        // The owner's password is checked before anything is created.
        PgConnection c;
        try {
            c.open(ServerParams(restorer));
        } catch (const PgError& e) {
            if (e.sqlState() == QLatin1String("28P01") || e.sqlState() == QLatin1String("28000"))
                throw WError(QStringLiteral("Senha incorreta para o usuário ") + restorer.user);
            throw;
        }
    }
    bool made = false;
    try {
        CreateEmptyDatabase(admin, database, nullptr, owner, ownerPassword, {}, &made);
        // Another session may have made a database of that name since the check above: it is not ours to
        // restore over, nor to drop.
        if (!made)
            throw WError(QStringLiteral("Já existe um banco de dados com o nome ") + database);
        const PgConnectionParams p = ServerParams(restorer, database);
        checkRestoreLogin(p);
        TBusyCursor busy;
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                 QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 fileName},
                p);
        // The dump carries no grants and maybe another cluster's report role: made anew here, its
        // database part by the owner's login.
        return CriarUsuarioRelatorios(admin, database, owner, ownerPassword);
    } catch (...) {
        // The database was made for this restore only: a failed one leaves nothing behind, so a retry
        // under the same name is possible.
        if (!made)
            throw;
        try {
            PgConnection c;
            c.open(ServerParams(admin));
            c.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + c.quoteIdentifier(database) +
                   QStringLiteral(" WITH (FORCE)"));
        } catch (...) {
        }
        throw;
    }
}

QString DatabaseNameFromFile(const QString& fileName)
{
    QString name = QFileInfo(fileName).completeBaseName();
    name.remove(QStringLiteral("_data"));
    name.remove(QStringLiteral("_DATA"));
    return name;
}
