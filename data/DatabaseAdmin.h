#pragma once
// Administrator steps on the server (the program's daily role) and backup and restore of a database
// through pg_dump and pg_restore. The tools run through QProcess with an argument list; connection
// values reach them through their environment, never through a command line.

#include "PgConnection.h"
#include "SqlScripts.h"

#include <QString>

// True when the login may create roles and databases (a superuser or a role with CREATEROLE).
bool IsServerAdministrator(const TServerLogin& login);
// True when the role exists on the server and is a superuser (asked through login).
bool IsSuperuserRole(const TServerLogin& login, const QString& role);
// True when the connection's session role is a superuser.
bool IsSuperuserSession(PgConnection& conn);
// Makes sure the daily role exists: a login role that is not a superuser and creates no databases
// or roles. A new role gets the password; an existing one must accept it (raises otherwise).
void EnsureDailyRole(const TServerLogin& admin, const QString& role, const QString& password);

// The folder of the PostgreSQL client tools matching the server's major version, "" = the PATH.
QString PgToolsFolder(int serverVersion);

// Writes a custom-format dump of the database into fileName, or into fileName numbered
// (name_0001.bak, ...) when that file exists; returns the name written. The folder is created.
QString BackupDatabase(const PgConnectionParams& params, const QString& fileName);

// Restores the dump over the database in one transaction (a failure leaves the old data).
// When conn is given it is closed first (so the database is free) and opened again afterwards,
// also when the restore fails. The archive's SQL runs with the rights of params' login (a statement
// in it can undo a SET ROLE), so a login with administrator rights (superuser, CREATEROLE, or a
// member of the roles that run programs or write files on the server) is refused.
void RestoreDatabase(PgConnection* conn, const PgConnectionParams& params, const QString& fileName);

// Creates the database as the administrator (owned by owner when given), then restores the dump into
// it logged in as owner itself with ownerPassword, never in the administrator's session. Without owner,
// admin's login restores for itself and must have no administrator rights (refused as above).
void RestoreIntoNewDatabase(const TServerLogin& admin, const QString& database, const QString& fileName,
                            const QString& owner = QString(), const QString& ownerPassword = QString());

// The proposed database name of a backup file: its name without folder and extension, with every
// "_data" and "_DATA" removed (other spellings stay).
QString DatabaseNameFromFile(const QString& fileName);
