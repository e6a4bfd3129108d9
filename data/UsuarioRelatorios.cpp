#include "UsuarioRelatorios.h"

#include "CarriedScripts.h"
#include "SqlHelpers.h"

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

// The session-lock and signalling functions of pg_catalog, as a condition on p (pg_proc).
const char* const FuncoesSessoes =
    "p.pronamespace OPERATOR(pg_catalog.=) 'pg_catalog'::pg_catalog.regnamespace "
    "AND (p.proname OPERATOR(pg_catalog.~~) '%advisory%' "
    "OR p.proname OPERATOR(pg_catalog.=) ANY (ARRAY['pg_terminate_backend', 'pg_cancel_backend', "
    "'pg_signal_backend']::pg_catalog.name[]))";

// Those of them that PUBLIC, or any of papeis that exists, may run in conn's database: each as
// "pg_catalog.name(types)", the form GRANT and REVOKE read. Only pg_catalog's names are looked up,
// whatever the session's search path.
QStringList funcoesSessoesAbertas(PgConnection& conn, const QStringList& papeis)
{
    QVariantList nomes;
    for (const QString& p : papeis)
        nomes << p;
    return QueryToStringList(
        conn,
        QStringLiteral("SELECT 'pg_catalog.' OPERATOR(pg_catalog.||) pg_catalog.quote_ident(p.proname) "
                       "OPERATOR(pg_catalog.||) '(' OPERATOR(pg_catalog.||) "
                       "pg_catalog.replace(pg_catalog.oidvectortypes(p.proargtypes), ', ', ',') "
                       "OPERATOR(pg_catalog.||) ')' FROM pg_catalog.pg_proc p WHERE ") +
            QLatin1String(FuncoesSessoes) +
            QStringLiteral(" AND (pg_catalog.has_function_privilege('public'::pg_catalog.name, p.oid, 'EXECUTE') "
                           "OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles g "
                           "WHERE g.rolname OPERATOR(pg_catalog.=) ANY ($1::pg_catalog.name[]) "
                           "AND pg_catalog.has_function_privilege(g.oid, p.oid, 'EXECUTE'))) ORDER BY 1"),
        {PgArray(PgArray::Text, nomes)});
}

// What the server's superuser runs once in conn's database so that those functions leave PUBLIC (and the
// report role and its group, when they exist) and stay with the database's owner, who takes the program's
// own locks with them: one block that finds them as RestringirFuncoesSessoes does, with the search path
// pinned first (the database's own operators are never found). Names reach it only as quoted literals,
// inside a dollar quote that none of them holds.
QString instrucoesFuncoesSessoes(PgConnection& conn, const QString& role)
{
    const PgResult d = conn.exec(QStringLiteral(
        "SELECT pg_catalog.current_database(), pg_catalog.pg_get_userbyid(d.datdba) FROM pg_catalog.pg_database d "
        "WHERE d.datname OPERATOR(pg_catalog.=) pg_catalog.current_database()"));
    const QString database = d.value(0, 0).toString();
    const QString dono = d.value(0, 1).toString();
    QString de = QStringLiteral("PUBLIC"), nomes;
    for (const QString& papel : {QString::fromLatin1(GrupoUsuariosRelatorios), role}) {
        if (!papel.isEmpty() && conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_roles "
                                                           "WHERE rolname OPERATOR(pg_catalog.=) $1::pg_catalog.name)"),
                                            {papel})
                                    .toBool()) {
            de += QStringLiteral(", %I");
            nomes += QStringLiteral(", ") + conn.quoteLiteral(papel);
        }
    }
    const QString corpo =
        QStringLiteral("\nDECLARE f pg_catalog.regprocedure;\n"
                       "BEGIN\n"
                       "  PERFORM pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true);\n"
                       "  FOR f IN SELECT oid FROM pg_proc WHERE pronamespace = 'pg_catalog'::regnamespace\n"
                       "      AND (proname LIKE '%advisory%' OR proname IN ('pg_terminate_backend', "
                       "'pg_cancel_backend')) LOOP\n"
                       "    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM %1', f%2);\n"
                       "    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', f, %3);\n"
                       "  END LOOP;\n"
                       "END\n")
            .arg(de, nomes, conn.quoteLiteral(dono));
    QString marca = QStringLiteral("$f$");
    for (int n = 1; corpo.contains(marca); ++n)
        marca = QStringLiteral("$f%1$").arg(n);
    return QStringLiteral("O superusuário do servidor deve executar uma vez, conectado ao banco de dados %1:\n\n")
               .arg(database) +
           QStringLiteral("DO ") + marca + corpo + marca + QStringLiteral(";");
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
    const PgResult f =
        conn.exec(QStringLiteral("SELECT p.oid::pg_catalog.regprocedure::pg_catalog.text FROM pg_catalog.pg_proc p "
                                 "WHERE ") +
                  QLatin1String(FuncoesSessoes) + QStringLiteral(" ORDER BY 1"));
    for (int i = 0; i < f.rowCount(); ++i) {
        const QString fn = QStringLiteral("pg_catalog.") + f.value(i, 0).toString();
        conn.exec(QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(fn));
        if (!owner.isEmpty())
            conn.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(fn, conn.quoteIdentifier(owner)));
    }
    t.commit();
}

QString CriarUsuarioRelatorios(const TServerLogin& admin, const QString& database, const QString& owner,
                               const QString& ownerPassword)
{
    // The database's part is the owner's work, on its own login: an administrator's session, even behind
    // SET ROLE, would run whatever the database holds (a restored one holds what the archive put there).
    if (!owner.isEmpty() && ownerPassword.isEmpty())
        throw WError(QStringLiteral("Informe a senha do usuário do programa ") + owner);
    const QString role = NomeUsuarioRelatorios(database);
    const QString senha = senhaAleatoria();
    const QString grupoNome = QString::fromLatin1(GrupoUsuariosRelatorios);
    PgConnection server;
    server.open(ServerParams(admin));
    const PgResult direitos = server.exec(
        QStringLiteral("SELECT rolsuper, rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user"));
    if (!direitos.value(0, 1).toBool())
        return {};
    const bool superusuario = direitos.value(0, 0).toBool();
    // Only a superuser's session can take the session functions away from PUBLIC; an administrator that
    // only creates roles has nothing to do inside the database.
    if (superusuario) {
        PgConnection a;
        a.open(ServerParams(admin, database));
        a.exec(QStringLiteral("SET search_path = pg_catalog"));  // an administrator's session: pg_catalog's names only
        RestringirFuncoesSessoes(a, owner);
    }
    TServerLogin own = admin;
    if (!owner.isEmpty()) {
        own.user = owner;
        own.password = ownerPassword;
    }
    PgConnection db;
    db.open(ServerParams(own, database));

    {
        const QString quoted = server.quoteIdentifier(role);
        const QString hash = server.quoteLiteral(server.encryptPassword(senha, role));
        const PgResult r = server.exec(
            QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls "
                           "OR EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                           "           WHERE m.member = r.oid AND g.rolname <> $2) "
                           "FROM pg_roles r WHERE rolname = $1"),
            {role, grupoNome});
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
        const QString grupo = server.quoteIdentifier(grupoNome);
        if (!server.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)"), {grupoNome})
                 .toBool())
            server.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN NOINHERIT").arg(grupo));
        server.exec(QStringLiteral("GRANT %1 TO %2").arg(grupo, quoted));
    }
    server.close();

    // The role may connect only where it can neither take the employees' locks nor end other sessions.
    const QStringList abertas = funcoesSessoesAbertas(db, {role, grupoNome});
    // The owner makes and grants everything, so the program's own role keeps it up to date.
    PgTransaction t(db);
    db.exec(QStringLiteral("SET LOCAL search_path TO pg_catalog, pg_temp"));
    const QString naBase = QStringLiteral("ON DATABASE %1 ").arg(db.quoteIdentifier(database));
    if (abertas.isEmpty())
        db.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ") + naBase + QStringLiteral("TO ") +
                db.quoteIdentifier(role));
    else
        db.exec(QStringLiteral("REVOKE CONNECT, TEMPORARY ") + naBase + QStringLiteral("FROM ") +
                db.quoteIdentifier(role));
    db.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS privado"));
    db.exec(QStringLiteral("REVOKE ALL ON SCHEMA privado FROM PUBLIC"));
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS privado.usuario_relatorios (usuario text NOT NULL, senha text NOT NULL)"));
    db.exec(QStringLiteral("REVOKE ALL ON privado.usuario_relatorios FROM PUBLIC"));
    db.exec(QStringLiteral("DELETE FROM privado.usuario_relatorios"));
    db.exec(QStringLiteral("INSERT INTO privado.usuario_relatorios (usuario, senha) VALUES ($1, $2)"), {role, senha});
    const QString aviso =
        abertas.isEmpty()
            ? QString()
            : QStringLiteral("O usuário de leitura dos relatórios personalizados (%1) foi criado, mas ainda não "
                             "pode entrar no banco de dados %2: o administrador %3 não é superusuário e não pode "
                             "tirar de todos os usuários as funções de bloqueio e de encerramento de sessões, com "
                             "as quais um relatório seguraria os bloqueios do programa ou encerraria outras "
                             "sessões. ")
                      .arg(role, database, admin.user) +
                  instrucoesFuncoesSessoes(db, role) +
                  QStringLiteral("\n\nDepois disso, os relatórios personalizados passam a funcionar.");
    ConcederUsuarioRelatorios(db);
    t.commit();
    return aviso;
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
    const QString role = r.value(0, 0).toString();
    // A report that could take the employees' locks or end other sessions does not run at all.
    const QStringList abertas = funcoesSessoesAbertas(main, {role, QString::fromLatin1(GrupoUsuariosRelatorios)});
    if (!abertas.isEmpty())
        throw WError(QStringLiteral("Os relatórios personalizados não rodam neste banco de dados: o usuário dos "
                                    "relatórios (%1) pode usar as funções de bloqueio e de encerramento de sessões, "
                                    "com as quais um relatório seguraria os bloqueios do programa ou encerraria "
                                    "outras sessões. ")
                         .arg(role) +
                     instrucoesFuncoesSessoes(main, role));
    // A role made while those functions were open was left without CONNECT: given now, by the owner.
    if (main.scalar(QStringLiteral("SELECT NOT pg_catalog.has_database_privilege(r.oid, d.oid, 'CONNECT') "
                                   "AND pg_catalog.pg_has_role(CURRENT_USER, d.datdba, 'USAGE') "
                                   "FROM pg_catalog.pg_roles r, pg_catalog.pg_database d "
                                   "WHERE r.rolname OPERATOR(pg_catalog.=) $1::pg_catalog.name "
                                   "AND d.datname OPERATOR(pg_catalog.=) pg_catalog.current_database()"),
                    {role})
            .toBool())
        main.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2")
                      .arg(main.quoteIdentifier(main.databaseName()), main.quoteIdentifier(role)));
    PgConnectionParams p = main.params();
    if (p.database.isEmpty())
        p.database = main.databaseName();
    p.user = role;
    p.password = r.value(0, 1).toString();
    p.applicationName = QStringLiteral("Tavrino4 relatórios");
    try {
        report.open(p);
    } catch (const PgError& e) {
        throw WError(QStringLiteral("Não foi possível entrar com o usuário dos relatórios personalizados (") + p.user +
                     QStringLiteral("): ") + e.message());
    }
}
