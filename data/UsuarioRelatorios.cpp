#include "UsuarioRelatorios.h"

#include "CarriedScripts.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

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

const QRegularExpression& nomeSimples()
{
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return re;
}

}  // namespace

const QList<TColunaSigilosa>& ColunasSigilosas()
{
    // Read once; a program without its list (or with a line it cannot read) refuses rather than grant.
    static const QList<TColunaSigilosa> lista = [] {
        QList<TColunaSigilosa> out;
        const QString texto = CarriedScriptText(QStringLiteral("colunas_sigilosas"));
        for (const QString& bruta : texto.split(QLatin1Char('\n'))) {
            const QString linha = bruta.trimmed();
            if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')))
                continue;
            const QStringList partes = linha.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (partes.size() != 2 || !nomeSimples().match(partes[0]).hasMatch() ||
                !nomeSimples().match(partes[1]).hasMatch())
                throw WError(QStringLiteral("Linha inválida na lista de colunas sigilosas do programa: ") + linha);
            out.append({partes[0], partes[1]});
        }
        if (out.isEmpty())
            throw WError(QStringLiteral("A lista de colunas sigilosas do programa está vazia ou não foi encontrada."));
        return out;
    }();
    return lista;
}

QString NomeUsuarioRelatorios(const QString& database)
{
    const QString name = QStringLiteral("rel_") + database;
    if (name.toUtf8().size() <= 63)
        return name;
    return QStringLiteral("rel_") +
           QString::fromLatin1(
               QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

bool TemUsuarioRelatorios(PgConnection& conn) { return temTabela(conn); }

QList<TColunaLegivel> ColunasLegiveisRelatorios(PgConnection& conn)
{
    QList<TColunaLegivel> out;
    if (!temTabela(conn))
        return out;
    const QString role =
        conn.scalar(QStringLiteral("SELECT usuario FROM privado.usuario_relatorios LIMIT 1")).toString();
    if (role.isEmpty() ||
        !conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1)"), {role})
             .toBool())
        return out;
    QSet<QString> sigilosas;
    for (const TColunaSigilosa& c : ColunasSigilosas())
        sigilosas.insert(c.Tabela + QLatin1Char('.') + c.Coluna);
    const PgResult r = conn.exec(
        QStringLiteral("SELECT c.relname::text, a.attname::text, pg_catalog.format_type(a.atttypid, a.atttypmod) "
                       "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                       "WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                       "AND pg_catalog.has_schema_privilege($1, n.oid, 'USAGE') "
                       "AND pg_catalog.has_column_privilege($1, c.oid, a.attnum, 'SELECT') "
                       "ORDER BY c.relname, a.attnum"),
        {role});
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString tabela = r.value(i, 0).toString(), coluna = r.value(i, 1).toString();
        if (!sigilosas.contains(tabela + QLatin1Char('.') + coluna))
            out.append({tabela, coluna, r.value(i, 2).toString()});
    }
    return out;
}

void RestringirFuncoesSessoes(PgConnection& conn, const QString& owner)
{
    // Only a superuser owns these grants; the catalog is named in full and nothing of the database runs.
    PgTransaction t(conn);
    conn.exec(QStringLiteral("SET LOCAL search_path TO pg_catalog, pg_temp"));
    if (!conn.scalar(QStringLiteral("SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = session_user")).toBool())
        return;
    const PgResult f = conn.exec(
        QStringLiteral("SELECT p.oid::pg_catalog.regprocedure::pg_catalog.text FROM pg_catalog.pg_proc p "
                       "WHERE p.pronamespace = 'pg_catalog'::pg_catalog.regnamespace "
                       "AND (p.proname OPERATOR(pg_catalog.~~) '%advisory%' "
                       "OR p.proname OPERATOR(pg_catalog.=) ANY (ARRAY['pg_terminate_backend', 'pg_cancel_backend', "
                       "'pg_signal_backend']::pg_catalog.name[])) ORDER BY 1"));
    for (int i = 0; i < f.rowCount(); ++i) {
        const QString fn = QStringLiteral("pg_catalog.") + f.value(i, 0).toString();
        conn.exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(fn));
        if (!owner.isEmpty())
            conn.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(fn, conn.quoteIdentifier(owner)));
    }
    t.commit();
}

void CriarUsuarioRelatorios(const TServerLogin& admin, const QString& database, const QString& owner,
                            const QString& ownerPassword)
{
    // The database's part is the owner's work, on its own login: an administrator's session, even behind
    // SET ROLE, would run whatever the database holds (a restored one holds what the archive put there).
    if (!owner.isEmpty() && ownerPassword.isEmpty())
        throw WError(QStringLiteral("Informe a senha do usuário do programa ") + owner);
    const QString role = NomeUsuarioRelatorios(database);
    const QString senha = senhaAleatoria();
    {
        PgConnection server;
        server.open(ServerParams(admin));
        if (!server
                 .scalar(QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"))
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
        if (!server
                 .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"),
                         {QString::fromLatin1(GrupoUsuariosRelatorios)})
                 .toBool())
            server.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN NOINHERIT").arg(grupo));
        server.exec(QStringLiteral("GRANT %1 TO %2").arg(grupo, quoted));
    }

    PgConnection db;
    db.open(ServerParams(admin, database));
    db.exec(QStringLiteral("SET search_path = pg_catalog"));  // an administrator's session: pg_catalog's names only
    RestringirFuncoesSessoes(db, owner);
    if (!owner.isEmpty()) {
        TServerLogin own = admin;
        own.user = owner;
        own.password = ownerPassword;
        db.close();
        db.open(ServerParams(own, database));
    }
    // CONNECT on the database is granted from the server's side.
    {
        PgConnection server;
        server.open(ServerParams(admin));
        server.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2")
                        .arg(server.quoteIdentifier(database), server.quoteIdentifier(role)));
    }
    // The owner makes and grants everything, so the program's own role keeps it up to date.
    PgTransaction t(db);
    db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS privado"));
    db.exec(QStringLiteral("REVOKE ALL ON SCHEMA privado FROM PUBLIC"));
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS privado.usuario_relatorios (usuario text NOT NULL, senha text NOT NULL)"));
    db.exec(QStringLiteral("REVOKE ALL ON privado.usuario_relatorios FROM PUBLIC"));
    db.exec(QStringLiteral("DELETE FROM privado.usuario_relatorios"));
    db.exec(QStringLiteral("INSERT INTO privado.usuario_relatorios (usuario, senha) VALUES ($1, $2)"), {role, senha});
    ConcederUsuarioRelatorios(db);
    t.commit();
}

void ConcederUsuarioRelatorios(PgConnection& conn)
{
    // The list is the program's; the database only answers what its tables and grants are, through
    // pg_catalog alone (its own schemas can hold functions and operators of the same names).
    QVariantList tabelas, colunas;
    for (const TColunaSigilosa& c : ColunasSigilosas()) {
        tabelas << c.Tabela;
        colunas << c.Coluna;
    }
    const PgArray listaTabelas(PgArray::Text, tabelas);
    const PgArray listaColunas(PgArray::Text, colunas);
    PgTransaction t(conn);
    conn.exec(QStringLiteral("SET LOCAL search_path TO pg_catalog, pg_temp"));
    if (!temTabela(conn)) {
        t.commit();
        return;
    }
    const QString role =
        conn.scalar(QStringLiteral("SELECT usuario FROM privado.usuario_relatorios LIMIT 1")).toString();
    if (role.isEmpty() ||
        !conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"), {role}).toBool()) {
        t.commit();
        return;
    }
    // The secrets of the list: s(tabela, coluna). Tables without a secret: SELECT on the table. Tables with
    // one: no table-wide SELECT for the report role, for PUBLIC or for the report roles' group (the report
    // role may act as either), and SELECT for the report role on exactly their other columns.
    const QString sigilos = QStringLiteral("unnest($1::text[], $2::text[]) AS s(tabela, coluna)");
    const QString tabelasDbo =
        QStringLiteral(
            "SELECT c.oid, c.relname, EXISTS (SELECT 1 FROM %1 WHERE s.tabela = c.relname::text) AS sigilosa "
            "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')")
            .arg(sigilos);
    const bool temGrupo = conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"),
                                      {QString::fromLatin1(GrupoUsuariosRelatorios)})
                              .toBool();
    // The roles whose grants the report role has or can take: itself, PUBLIC and the group.
    const QString papeis = QStringLiteral("(SELECT $3::text UNION ALL SELECT 'public' UNION ALL SELECT rolname::text "
                                          "FROM pg_roles WHERE rolname = $4) AS g(papel)");
    const bool refazer =
        conn.scalar(QStringLiteral("WITH t AS (") + tabelasDbo +
                        QStringLiteral(
                            ") SELECT NOT has_schema_privilege($3, 'dbo', 'USAGE') OR EXISTS ("
                            "SELECT 1 FROM t WHERE NOT t.sigilosa AND NOT has_table_privilege($3, t.oid, 'SELECT')) "
                            "OR EXISTS (SELECT 1 FROM t, %2 WHERE t.sigilosa AND has_table_privilege(g.papel, t.oid, "
                            "'SELECT')) "
                            "OR EXISTS (SELECT 1 FROM t JOIN pg_attribute a ON a.attrelid = t.oid "
                            "WHERE t.sigilosa AND a.attnum > 0 AND NOT a.attisdropped "
                            "AND NOT has_column_privilege($3, t.oid, a.attnum, 'SELECT') AND NOT EXISTS ("
                            "SELECT 1 FROM %1 WHERE s.tabela = t.relname::text AND s.coluna = a.attname::text)) "
                            "OR EXISTS (SELECT 1 FROM t JOIN pg_attribute a ON a.attrelid = t.oid, %2 "
                            "WHERE t.sigilosa AND a.attnum > 0 AND NOT a.attisdropped "
                            "AND has_column_privilege(g.papel, t.oid, a.attnum, 'SELECT') AND EXISTS ("
                            "SELECT 1 FROM %1 WHERE s.tabela = t.relname::text AND s.coluna = a.attname::text))")
                            .arg(sigilos, papeis),
                    {listaTabelas, listaColunas, role, QString::fromLatin1(GrupoUsuariosRelatorios)})
            .toBool();
    if (!refazer) {
        t.commit();
        return;
    }
    const QString quoted = conn.quoteIdentifier(role);
    QString revogar = quoted + QStringLiteral(", PUBLIC");
    if (temGrupo)
        revogar += QStringLiteral(", ") + conn.quoteIdentifier(QString::fromLatin1(GrupoUsuariosRelatorios));
    conn.exec(QStringLiteral("GRANT USAGE ON SCHEMA dbo TO ") + quoted);
    conn.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO ") + quoted);
    const PgResult s = conn.exec(
        QStringLiteral("WITH t AS (") + tabelasDbo +
            QStringLiteral(") SELECT t.relname, string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) "
                           "FROM t LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum > 0 "
                           "AND NOT a.attisdropped AND NOT EXISTS (SELECT 1 FROM %1 WHERE s.tabela = t.relname::text "
                           "AND s.coluna = a.attname::text) "
                           "WHERE t.sigilosa GROUP BY t.relname ORDER BY 1")
                .arg(sigilos),
        {listaTabelas, listaColunas});
    for (int i = 0; i < s.rowCount(); ++i) {
        const QString tabela = QStringLiteral("dbo.") + conn.quoteIdentifier(s.value(i, 0).toString());
        // Revoking the table's SELECT also takes every column grant of it; the others are given again.
        conn.exec(QStringLiteral("REVOKE SELECT ON %1 FROM %2").arg(tabela, revogar));
        if (!s.value(i, 1).isNull())
            conn.exec(QStringLiteral("GRANT SELECT (%1) ON %2 TO %3").arg(s.value(i, 1).toString(), tabela, quoted));
    }
    // regprocedure gives each signature quoted as the server reads it back.
    const PgResult f = conn.exec(
        QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE n.nspname = 'dbo' AND p.prokind = 'f' AND p.proname LIKE 'rst\\_%' ORDER BY 1"));
    for (int i = 0; i < f.rowCount(); ++i)
        conn.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(f.value(i, 0).toString(), quoted));
    t.commit();
}

void AbrirConexaoRelatorios(PgConnection& main, PgConnection& report)
{
    if (!temTabela(main))
        throw WError(QStringLiteral("Este banco de dados não tem o usuário de leitura dos relatórios personalizados. "
                                    "Configure a conexão com o banco de dados informando o administrador do servidor "
                                    "para criá-lo."));
    const PgResult r = main.exec(QStringLiteral("SELECT usuario, senha FROM privado.usuario_relatorios LIMIT 1"));
    if (r.isEmpty())
        throw WError(QStringLiteral(
            "O usuário de leitura dos relatórios personalizados não está definido neste banco de dados."));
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
