#pragma once
// Administrator steps on the server (the program's daily role) and backup and restore of a database
// through pg_dump and pg_restore. The tools run through QProcess with an argument list; connection
// values reach them through their environment, never through a command line.

#include "PgConnection.h"
#include "SqlScripts.h"

#include <QProcessEnvironment>
#include <QString>

// What the program counts as an administrator: a role that is, or is a member of (directly or through
// other roles, inheriting their rights or not), a role that is a superuser, may create roles, may
// replicate or bypass row security, or is one of the server's predefined roles whose rights reach past
// one database: pg_execute_server_program, pg_write_server_files, pg_read_server_files (the server's
// programs and files), pg_read_all_data, pg_write_all_data (every database), pg_signal_backend (other
// sessions), pg_read_all_stats, pg_read_all_settings, pg_stat_scan_tables, pg_monitor (every session's
// statements, the server's settings), pg_checkpoint, and those of later servers (pg_maintain,
// pg_use_reserved_connections, pg_create_subscription, pg_signal_autovacuum_worker). Its SQL can reach
// the server's programs and files, every database or other offices' sessions, so the
// program never works, restores or stores the login with it, and never runs what a database holds in its
// session. This is the program's one test of it; it names only pg_catalog's objects, so nothing of the
// database conn is in runs. An empty role asks about the login of conn's session; a role that does not
// exist is none.
bool IsAdministratorRole(PgConnection& conn, const QString& role = QString());
// The same for login itself, asked on a connection of its own to the maintenance database, before any
// database of the server is opened with it.
bool IsAdministratorLogin(const TServerLogin& login);
// The Portuguese refusal of login when it is an administrator, "" when it is none (asked on the
// maintenance database); it names the owner of database as the login to use when that owner is no
// administrator.
QString AdministratorLoginRefusal(const TServerLogin& login, const QString& database = QString());
// The same about conn's own session and database: the first thing the program's connection does.
// Test suites that work on their cluster as its superuser switch this one refusal off for themselves.
void RefuseAdministratorSession(PgConnection& conn);
void SetAdministratorSessionAllowed(bool allowed);

// True when the login itself may create roles (a superuser, or CREATEROLE): what creating the
// program's role and its database takes. Membership in such a role does not count (its attributes are
// not inherited); such a login is still an administrator, and refused where one is.
bool IsServerAdministrator(const TServerLogin& login);
// Makes sure the daily role exists: a login role that is no administrator and creates no databases.
// A new role gets the password; an existing one must accept it (raises otherwise).
void EnsureDailyRole(const TServerLogin& admin, const QString& role, const QString& password);

// The folder of the PostgreSQL client tools matching the server's major version, "" = the PATH.
QString PgToolsFolder(int serverVersion);

// The environment pg_dump and pg_restore run in: the workstation's, without any of libpq's routing,
// TLS or session variables nor a user, database or client encoding of its own; the login's password
// as PGPASSWORD when it has one.
QProcessEnvironment ToolEnvironment(const PgConnectionParams& params);

// Writes a custom-format dump of the database into fileName, or into fileName numbered
// (name_0001.bak, ...) when that file exists; returns the name written. The folder is created.
QString BackupDatabase(const PgConnectionParams& params, const QString& fileName);

// Restores the dump over the database in one transaction (a failure leaves the old data).
// When conn is given it is closed first (so the database is free) and opened again afterwards,
// also when the restore fails. The archive's SQL runs with the rights of params' login (a statement
// in it can undo a SET ROLE), so an administrator (IsAdministratorRole) is refused.
void RestoreDatabase(PgConnection* conn, const PgConnectionParams& params, const QString& fileName);

// Creates the database as the administrator (owned by owner when given), then restores the dump into
// it logged in as owner itself with ownerPassword, never in the administrator's session. Without owner,
// admin's login restores for itself and must have no administrator rights (refused as above). Returns what
// making its report role returns (CriarUsuarioRelatorios): "" or what the server's superuser must run.
QString RestoreIntoNewDatabase(const TServerLogin& admin, const QString& database, const QString& fileName,
                               const QString& owner = QString(), const QString& ownerPassword = QString());

// The proposed database name of a backup file: its name without folder and extension, with every
// "_data" and "_DATA" removed (other spellings stay).
QString DatabaseNameFromFile(const QString& fileName);
