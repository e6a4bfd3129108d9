#include "UsuarioRelatorios.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

QString senhaAleatoria()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool temTabela(PgConnection& conn)
{
    return conn
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = 'privado' AND c.relname = 'usuario_relatorios')"))
        .toBool();
}

}  // namespace

QString NomeUsuarioRelatorios(const QString& database)
{
    const QString name = QStringLiteral("rel_") + database;
    if (name.toUtf8().size() <= 63)
        return name;
    return QStringLiteral("rel_") +
           QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool TemUsuarioRelatorios(PgConnection& conn) { return temTabela(conn); }

void CriarUsuarioRelatorios(const TServerLogin& admin, const QString& database, const QString& owner)
{
    const QString role = NomeUsuarioRelatorios(database);
    const QString senha = senhaAleatoria();
    {
        PgConnection server;
        server.open(ServerParams(admin));
        if (!server.scalar(QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"))
                 .toBool())
            return;
        const QString quoted = server.quoteIdentifier(role);
        const QString hash = server.quoteLiteral(server.encryptPassword(senha, role));
        const PgResult r = server.exec(
            QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls "
                           "OR EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                           "           WHERE m.member = r.oid AND g.rolname <> $2) "
                           "FROM pg_roles r WHERE rolname = $1"),
            {role, QString::fromLatin1(GrupoUsuariosRelatorios)});
        if (r.isEmpty())
            server.exec(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT "
                                       "NOREPLICATION NOBYPASSRLS PASSWORD %2")
                            .arg(quoted, hash));
        else if (r.value(0, 0).toBool())
            throw WError(QStringLiteral("O usuário ") + role +
                         QStringLiteral(" do servidor tem direitos além da leitura: os relatórios personalizados não "
                                        "podem usá-lo"));
        else
            server.exec(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(quoted, hash));
        // A group with no rights of its own, only so that the server's sign-in rules can name every
        // report login at once (a password line for "+tavrino_relatorios").
        const QString grupo = server.quoteIdentifier(QString::fromLatin1(GrupoUsuariosRelatorios));
        if (!server.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"),
                           {QString::fromLatin1(GrupoUsuariosRelatorios)})
                 .toBool())
            server.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN NOINHERIT").arg(grupo));
        server.exec(QStringLiteral("GRANT %1 TO %2").arg(grupo, quoted));
    }

    PgConnection db;
    db.open(ServerParams(admin, database));
    PgTransaction t(db);
    // The owner makes and grants everything, so the program's own role keeps it up to date.
    if (!owner.isEmpty())
        db.exec(QStringLiteral("SET LOCAL ROLE ") + db.quoteIdentifier(owner));
    const QString quoted = db.quoteIdentifier(role);
    db.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(db.quoteIdentifier(database), quoted));
    db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS privado"));
    db.exec(QStringLiteral("REVOKE ALL ON SCHEMA privado FROM PUBLIC"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS privado.usuario_relatorios (usuario text NOT NULL, senha text NOT NULL)"));
    db.exec(QStringLiteral("REVOKE ALL ON privado.usuario_relatorios FROM PUBLIC"));
    db.exec(QStringLiteral("DELETE FROM privado.usuario_relatorios"));
    db.exec(QStringLiteral("INSERT INTO privado.usuario_relatorios (usuario, senha) VALUES ($1, $2)"), {role, senha});
    ConcederUsuarioRelatorios(db);
    t.commit();
}

void ConcederUsuarioRelatorios(PgConnection& conn)
{
    if (!temTabela(conn))
        return;
    const QString role = conn.scalar(QStringLiteral("SELECT usuario FROM privado.usuario_relatorios LIMIT 1")).toString();
    if (role.isEmpty() ||
        !conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"), {role}).toBool())
        return;
    const bool missing =
        conn.scalar(QStringLiteral("SELECT NOT has_schema_privilege($1, 'dbo', 'USAGE') OR EXISTS ("
                                   "SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                                   "AND NOT has_table_privilege($1, c.oid, 'SELECT'))"),
                    {role})
            .toBool();
    if (!missing)
        return;
    const QString quoted = conn.quoteIdentifier(role);
    conn.exec(QStringLiteral("GRANT USAGE ON SCHEMA dbo TO ") + quoted);
    conn.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO ") + quoted);
    // regprocedure gives each signature quoted as the server reads it back.
    const PgResult f = conn.exec(QStringLiteral(
        "SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'dbo' AND p.prokind = 'f' AND p.proname LIKE 'rst\\_%' ORDER BY 1"));
    for (int i = 0; i < f.rowCount(); ++i)
        conn.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(f.value(i, 0).toString(), quoted));
}

void AbrirConexaoRelatorios(PgConnection& main, PgConnection& report)
{
    if (!temTabela(main))
        throw WError(QStringLiteral("Este banco de dados não tem o usuário de leitura dos relatórios personalizados. "
                                    "Configure a conexão com o banco de dados informando o administrador do servidor "
                                    "para criá-lo."));
    const PgResult r = main.exec(QStringLiteral("SELECT usuario, senha FROM privado.usuario_relatorios LIMIT 1"));
    if (r.isEmpty())
        throw WError(QStringLiteral("O usuário de leitura dos relatórios personalizados não está definido neste banco de dados."));
    PgConnectionParams p = main.params();
    if (p.database.isEmpty())
        p.database = main.databaseName();
    p.user = r.value(0, 0).toString();
    p.password = r.value(0, 1).toString();
    p.applicationName = QStringLiteral("Tavrino4 relatórios");
    try {
        report.open(p);
    } catch (const PgError& e) {
        throw WError(QStringLiteral("Não foi possível entrar com o usuário dos relatórios personalizados (") + p.user +
                     QStringLiteral("): ") + e.message());
    }
}
