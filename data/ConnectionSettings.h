#pragma once
// The connection settings of the program (section "Login" of the settings store, scrambled), their
// command-line overrides, and connecting with them.

#include "PgConnection.h"
#include "SqlScripts.h"

#include <QString>
#include <QStringList>

#include <functional>

class TWRegistry;

struct TConnectionSettings {
    QString server;  // "host", "host:port", "[ipv6]:port" or a Unix-socket folder ("/run/postgresql[:port]")
    QString database;
    QString user;
    QString password;
    QString sslMode;               // StoredSslMode for server; empty = DefaultSslMode of the server
    QString sslRootCert;           // "Login"/"SSLRootCert": the CA file of the server's certificate
    bool fromCommandLine = false;  // at least one of the four came from the command line

    bool complete() const { return !server.isEmpty() && !database.isEmpty() && !user.isEmpty() && !password.isEmpty(); }
    TServerLogin login() const { return {server, user, password, sslMode, sslRootCert}; }
};

// Writes "S", "D", "U", "P" of section "Login", each scrambled with its own factor.
void SaveConnectionSettings(const TWRegistry& registry, const QString& server, const QString& database,
                            const QString& password, const QString& user);
// Writes "SSLMode" and "SSLRootCert" of section "Login" in plain text (neither is a secret) and, with a
// mode, the server it was chosen for ("SSLModeServidor", scrambled like "S"); an empty mode stands for
// the server's default.
void SaveConnectionTls(const TWRegistry& registry, const QString& sslMode, const QString& sslRootCert,
                       const QString& server);
// The stored mode where it holds for server: only for the server it was stored with (the same text),
// every other server gets "" (its default). A mode stored without its server (an older file) counts as
// stored with "S", except an unchecked one for a server of the network, which counts as none.
QString StoredSslMode(const TWRegistry& registry, const QString& server);
// Reads them back (trimmed); with useCommandLine, "Servidor", "Database", "User" and "Password"
// given with a non-empty value on the command line replace the stored ones. The mode is the stored
// one as it holds for the server read (StoredSslMode).
TConnectionSettings LoadConnectionSettings(const TWRegistry& registry, bool useCommandLine);

// The program's parameters (the command line without the program's name); tests set their own.
QStringList ProgramParameters();
void SetProgramParameters(const QStringList& params);
// The value of "Name=value" or "Name:value" (an optional leading "/"; the name without regard to
// case; ":" is the separator whenever the parameter holds one); "" when absent. The first match wins.
QString CommandLineParam(const QString& name, const QStringList& params);

// How a failed connection is shown when not silent; the application installs its error box.
using TShowErrorHook = std::function<void(const QString& message)>;
void SetShowErrorHook(TShowErrorHook hook);

// -1 when any of the four settings is empty (nothing tried), 0 connected, -2 the connection failed.
int ConnectFromSettings(PgConnection& conn, const TWRegistry& registry, TScriptProgress* status, bool silent);
// Closes conn when open, then opens it with the settings (its after-connect work included). A failure
// is shown unless silent and gives false; the connection stays closed.
bool ConnectDatabase(PgConnection& conn, const TConnectionSettings& settings, bool silent,
                     TScriptProgress* status = nullptr);
// The message of the last failed ConnectDatabase, for windows that show it themselves.
QString LastConnectError();

// The databases of the server a user may connect to, without templates, in name order.
// A failed connection raises.
void ListDatabases(const TServerLogin& login, QStringList& list);
// The same on an open connection of the server.
void ListDatabases(PgConnection& conn, QStringList& list);
// The tables of the connected database (schema dbo), in name order, without those in exclude
// (compared without regard to case).
void ListTables(PgConnection& conn, QStringList& list, const QStringList& exclude = QStringList());
