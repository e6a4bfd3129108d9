#pragma once
// The login role custom reports run under. User-written SQL never runs on the program's own
// connection: it runs on a second connection under a role of its database that may read every table
// of dbo, call the report functions and make temporary tables, and nothing else. The role is made
// with the database (it takes an administrator: the program's own role cannot create roles); its
// name and random password sit in table privado.usuario_relatorios, in a schema no other role may use.

#include "PgConnection.h"
#include "SqlScripts.h"

#include <QList>
#include <QString>

// Every report role belongs to this group, which holds no rights: the server's sign-in rules name it
// ("+tavrino_relatorios") to let report roles in by password.
inline constexpr char GrupoUsuariosRelatorios[] = "tavrino_relatorios";

// A column of dbo that holds a secret (names in lower case).
struct TColunaSigilosa {
    QString Tabela;
    QString Coluna;
    bool operator==(const TColunaSigilosa&) const = default;
};
// The secret columns: the list database/schema/colunas_sigilosas.txt built into the program. No database
// decides it (a restored one holds whatever its archive put there).
const QList<TColunaSigilosa>& ColunasSigilosas();

// The role's name for a database: "rel_" + the name, or "rel_" + a hash of it when that would pass the
// server's 63 bytes.
QString NomeUsuarioRelatorios(const QString& database);

// Makes (or renews) the report role of the database through the administrator's login: a login role
// without any attribute, with a new random password, its name and password stored for the owner, then the
// grants of ConcederUsuarioRelatorios. An existing role of that name that is a superuser, may create roles
// or databases, replicate, skip row security or belongs to another role than the group is refused. owner:
// the program's role that owns the database ("" = the administrator owns it), with its password (required
// with an owner): the database's part runs on the owner's own login, so no administrator's session runs
// what the database holds; the administrator's session there (a superuser's only) runs only
// RestringirFuncoesSessoes. The role gets CONNECT and TEMP on the database only where neither PUBLIC, nor
// the role, nor its group may run the session-lock and signalling functions there (an administrator that
// is no superuser cannot take them away): otherwise it is left without CONNECT and the answer is the
// Portuguese text that says so, with the statements the server's superuser must run once in the database
// ("" when the role may connect). Nothing happens when the administrator may not create roles.
QString CriarUsuarioRelatorios(const TServerLogin& admin, const QString& database, const QString& owner = QString(),
                               const QString& ownerPassword = QString());

// Run by a superuser on a connection to the database (nothing when the session is none), with the search
// path pinned to pg_catalog whatever the session's: the
// advisory-lock functions and those that signal other sessions (pg_terminate_backend,
// pg_cancel_backend) lose their EXECUTE for PUBLIC and keep it for owner only, so a custom report
// can neither hold the employees' locks nor end another session.
void RestringirFuncoesSessoes(PgConnection& conn, const QString& owner);

// Run by the database's owner (each connection, after the upgrade): SELECT on every table and view of
// dbo, except the columns of ColunasSigilosas() (their tables get SELECT on their other columns only,
// for the report role and for PUBLIC no table-wide SELECT at all), and EXECUTE on the rst_ functions
// for the report role, when some grant is missing or too wide. Only pg_catalog's names are looked up.
// Nothing when the database has no report role.
void ConcederUsuarioRelatorios(PgConnection& conn);

// A column the report role may read, with its type as the server writes it ("integer",
// "character varying(50)").
struct TColunaLegivel {
    QString Tabela;
    QString Coluna;
    QString Tipo;
};
// The columns of dbo's tables and views the report role may read, as the server grants them, by
// table name and column order; never a column of ColunasSigilosas(), whatever the grants say. Empty
// when the database has no report role.
QList<TColunaLegivel> ColunasLegiveisRelatorios(PgConnection& conn);

// True when the database holds a report role.
bool TemUsuarioRelatorios(PgConnection& conn);

// Opens report on the server of main, under the report role of main's database (whose owner reads its
// password). Raises in Portuguese when the database has no report role, and when that role (through
// PUBLIC, itself or its group) may run the session-lock or signalling functions there, naming the
// statements that the server's superuser must run once; a role left without CONNECT for that reason gets
// it then from main, when main's login owns the database.
void AbrirConexaoRelatorios(PgConnection& main, PgConnection& report);
