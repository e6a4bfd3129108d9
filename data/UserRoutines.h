#pragma once
// Counting, checking and creating the program's users, on the program's connection or on one of
// the routine's own. Logins are stored upper-cased and scrambled (factor 1), passwords hashed.

#include "PgConnection.h"
#include "SqlScripts.h"

#include <QString>

#include <functional>

int CountUsers(PgConnection& conn);
// Whether the database holds a user; unless onlyReport, asks for the first user (firstUserDialog,
// true when one was created) when there is none.
bool EnsureUserExists(PgConnection& conn, bool onlyReport, const std::function<bool()>& firstUserDialog = {});
// Inserts an unrestricted user and returns its key. An empty login or password is refused.
int InsertUser(PgConnection& conn, const QString& newLogin, const QString& newPassword, const QString& newName);
// The same two on a connection of their own to the database.
bool CheckUsersOnServer(const TServerLogin& login, const QString& database, bool onlyReport,
                        const std::function<bool()>& firstUserDialog = {});
int CreateUserOnServer(const TServerLogin& login, const QString& database, const QString& newLogin,
                       const QString& newPassword, const QString& newName);
void SetUserPassword(PgConnection& conn, int userId, const QString& newPassword);
// Logins written by older builds as typed become upper-cased (with their unrestricted marker);
// returns how many rows changed. Run after every upgrade: cheap when nothing is left to do.
int NormalizeUserLogins(PgConnection& conn);
// The company batch of the first access: a group and its first department named after the company,
// only when the database has no group. Returns the group's key (the existing first one otherwise).
// A name longer than the group's and the company's columns hold is refused (WError, nothing
// created): it is never cut.
int CreateFirstCompany(PgConnection& conn, const QString& company);
// What the first company's name may take: it names the group too, whose column (GRU_DESCRICAO)
// is the narrower; the fields that take it are held to this.
constexpr int LimiteNomePrimeiraEmpresa = 40;
// Beside those fields: what the limit is for.
inline const QString NotaNomePrimeiraEmpresa = QStringLiteral(
    "O nome do grupo e da primeira empresa; a razão social completa, se for mais longa, é digitada depois em "
    "Empresa > Propriedades.");
