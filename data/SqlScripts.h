#pragma once
// The SQL scripts the program carries: loading, running batch by batch at "GO" lines, the version
// record in table BD, the upgrade every connection runs, database creation and the existence checks.

#include "PgConnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What a window shows while a script runs: a status label, a log memo and a progress bar. data/ knows
// no widgets; the windows implement this. A display the window lacks answers false to its has...().
class TScriptProgress {
public:
    virtual ~TScriptProgress() = default;

    virtual bool hasStatus() const { return false; }
    virtual bool hasLog() const { return false; }
    virtual bool hasBar() const { return false; }

    virtual void showStatus(const QString& text) { (void)text; }  // sets the label's text and shows it
    // A script's own step (the text of its PRINT line); by default shown as the status.
    virtual void showStep(const QString& text) { showStatus(text); }
    virtual void hideStatus() {}
    virtual void clearLog() {}                                   // shows the memo and empties it
    virtual void appendLog(const QString& line) { (void)line; }  // adds a line and scrolls to the end
    virtual void startBar(int maximum) { (void)maximum; }        // shows the bar at position 1
    virtual void stepBar() {}
    virtual void hideBar() {}
};

// Hourglass cursor while a script or a connection runs; the application installs the hook
// (data/ has no widgets). Calls nest.
using TBusyCursorHook = std::function<void(bool busy)>;
void SetBusyCursorHook(TBusyCursorHook hook);
// The hourglass for the lifetime of the object.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Lets the user interface repaint during long work (only on the application's own thread).
void LetMessagesThrough();

// Where scripts are found by name; std::nullopt when there is no such script. The default source is the
// scripts embedded in the program; tests hand in their own.
using TScriptSource = std::function<std::optional<QString>(const QString& name)>;
TScriptSource CarriedScriptSource();

// The server's message of the last failed batch; never cleared by a success.
QString LastScriptError();

// The lines of a script. A missing script is an error; so is an empty one unless optional (the
// database and seed-data scripts may legitimately hold nothing). Every "<DATABASE>" outside quoted
// values, quoted identifiers and comments (and in PRINT lines) is replaced by databaseName when given:
// callers pass a quoted identifier.
QStringList LoadScript(const QString& name, const QString& databaseName = QString(), bool optional = false,
                       const TScriptSource& source = {});

struct TScriptRun {
    TScriptProgress* progress = nullptr;
    QString placeholders;  // "name=value;name=value", replaced case-sensitively in every batch, outside quoted values
    bool silent = false;   // a failure returns false instead of raising
    bool useTransaction = false;
};

// Runs the script batch by batch. PRINT lines go to the status label, else to the log memo, and are
// never sent. On failure: LastScriptError is set, the script's own transaction rolled back, and (unless
// silent) a PgError raised whose text is the server's message, CR CR, "Comando: ", CR and the batch.
bool RunSqlScript(PgConnection& conn, const QStringList& script, const TScriptRun& run = {});
bool RunSqlStatements(PgConnection& conn, const QStringList& statements, const QString& placeholders = QString(),
                      bool silent = false, bool useTransaction = false);

// Advisory-lock key of the upgrade ("Horvane4"); advisory locks are per database already. Taken
// before the stored code exists, so it is spelled here too; the stored code names it
// dbo.trava_atualizacao() (database/schema/travas.sql), which holds the same number.
constexpr qint64 UpgradeLockKey = 5219516345912026420LL;

// Administrator or daily-role settings of a server, as the user gives them.
struct TServerLogin {
    QString server;  // "host", "host:port", "[ipv6]:port" or a Unix-socket folder ("/run/postgresql[:port]")
    QString user;
    QString password;
    QString sslMode{};      // empty = DefaultSslMode of the server
    QString sslRootCert{};  // the CA file of the server's certificate; empty = libpq's ~/.postgresql/root.crt
};
// Connection parameters for a database of that server ("" = the maintenance database "postgres"): the
// one place where a server field becomes libpq's parameters. Whenever TLS is required over TCP, only
// SCRAM bound to the TLS channel may log in (channel_binding). Raises with ServerFieldRefusal's message,
// or on a TLS mode that is not valid.
PgConnectionParams ServerParams(const TServerLogin& login, const QString& database = QString());
// Why a server field cannot be used (empty, a list of servers, a bad port or bracket), "" when it can.
QString ServerFieldRefusal(const QString& server);

// Where the server field points: a Unix-socket folder, this machine over TCP (the name localhost, a
// loopback address) or another machine of the network (anything else, a field that cannot be used too).
enum class TServerPlace { Socket, ThisMachine, Network };
TServerPlace ServerPlace(const QString& server);
// The TLS mode when none is stored: a network server's certificate is checked ("verify-full"); on this
// machine the traffic never leaves it ("prefer").
QString DefaultSslMode(const QString& server);
// libpq's TLS modes, the checked ones first.
const QStringList& SslModes();
// The modes that check the server's certificate against the CA file.
bool SslModeChecksServer(const QString& mode);

// Opens a connection of its own to the server (and database, when given) and runs the script on it.
bool RunScriptOnServer(const TServerLogin& login, const QString& database, const QStringList& script,
                       const TScriptRun& run = {});

struct TScriptVersions {
    int tables = 0;
    int procedures = 0;
    QString appMarker;
};
// The version file: line 1 from character 15, line 2 from 24, line 3 from 5 (fixed positions).
TScriptVersions ReadScriptVersions(const TScriptSource& source = {});
TScriptVersions ParseScriptVersions(const QString& text);

struct TDatabaseVersions {
    int tables = 0;
    int procedures = 0;
};
// Creates BD with its first row (0, 0) when missing; returns the versions it holds (0 for no row).
TDatabaseVersions EnsureVersionTable(PgConnection& conn);
void EnsureBdAppColumn(PgConnection& conn);

// Brings the database up to the carried versions: the tables script, then the stored-code script, each
// when the database holds a lower version; each in one transaction behind an advisory lock, the
// versions read again once the lock is held. Raises on a failed batch (that script is rolled back).
void UpgradeDatabase(PgConnection& conn, TScriptProgress* progress = nullptr, const TScriptSource& source = {});

// Creates the database (UTF8; ICU pt-BR ordering when the server has ICU), its schema dbo and its
// session defaults, then runs the database, tables and stored-code scripts in it (and the seed data
// when withData), and makes its report role (CriarUsuarioRelatorios). With owner given (and its password,
// required then), the database and every object in it belong to that role: the scripts run on the owner's
// own login, and the administrator's session in the database (a superuser's only) runs only
// RestringirFuncoesSessoes. A database of that name that exists already is used only when it belongs to the
// owner (to admin's login without owner); otherwise a WError says whose it is. One that is used gets the
// rights and session defaults of a new one. Returns what CriarUsuarioRelatorios returns: "" or the
// statements the server's superuser must run for the report role.
QString CreateDatabase(const TServerLogin& admin, const QString& database, bool withData,
                       TScriptProgress* progress = nullptr, const QString& owner = QString(),
                       const QString& ownerPassword = QString(), const TScriptSource& source = {});

// True unless the database has no BD table, its BD is no ordinary table or its BD_APP names another
// product. An administrator's login (IsAdministratorRole) is refused with a message: it reads nothing.
bool DatabaseBelongsToApp(const TServerLogin& login, const QString& database, const TScriptSource& source = {});

// 0 exists (with the marker table when given); -2 the list of databases could not be read;
// -3 tables but not the marker table; -4 no such database, or one without tables.
// Raises when the server cannot be reached.
int CheckDatabase(const TServerLogin& login, const QString& database, const QString& markerTable = QString());

// The database, its session defaults, schema dbo and the database script, without tables or stored
// code (the upgrade of the first connection brings those); owner as for CreateDatabase. made, when given,
// tells whether the database was created by this call (true as soon as CREATE DATABASE succeeded).
void CreateEmptyDatabase(const TServerLogin& admin, const QString& database, TScriptProgress* progress = nullptr,
                         const QString& owner = QString(), const QString& ownerPassword = QString(),
                         const TScriptSource& source = {}, bool* made = nullptr);
