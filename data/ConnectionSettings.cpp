#include "ConnectionSettings.h"

#include "CryptText.h"
#include "TWRegistry.h"

#include <QCoreApplication>
#include <QMutex>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

const QString LoginSection = QStringLiteral("Login");
// The server the stored TLS mode was chosen for, scrambled like "S".
const QString ModeServerValue = QStringLiteral("SSLModeServidor");

// Scrambler factors of the four values.
constexpr int ServerFactor = 2;
constexpr int DatabaseFactor = 2;
constexpr int UserFactor = 3;
constexpr int PasswordFactor = 4;

QMutex g_mutex;
std::optional<QStringList> g_params;
QString g_lastConnectError;

TShowErrorHook& showErrorHook()
{
    static TShowErrorHook hook;
    return hook;
}

void writeScrambled(const TWRegistry& reg, const QString& name, const QString& value, int factor)
{
    reg.WriteValue(LoginSection, name, CryptText(value + QStringLiteral("  "), factor));
}

QString readScrambled(const TWRegistry& reg, const QString& name, int factor)
{
    return CryptText(reg.ReadValue(LoginSection, name), -factor).trimmed();
}

}  // namespace

void SaveConnectionSettings(const TWRegistry& registry, const QString& server, const QString& database,
                            const QString& password, const QString& user)
{
    writeScrambled(registry, QStringLiteral("S"), server, ServerFactor);
    writeScrambled(registry, QStringLiteral("D"), database, DatabaseFactor);
    writeScrambled(registry, QStringLiteral("U"), user, UserFactor);
    writeScrambled(registry, QStringLiteral("P"), password, PasswordFactor);
}

void SaveConnectionTls(const TWRegistry& registry, const QString& sslMode, const QString& sslRootCert,
                       const QString& server)
{
    const QString mode = sslMode.trimmed();
    registry.WriteValue(LoginSection, QStringLiteral("SSLMode"), mode);
    if (mode.isEmpty())
        registry.WriteValue(LoginSection, ModeServerValue, QString());
    else
        writeScrambled(registry, ModeServerValue, server.trimmed(), ServerFactor);
    registry.WriteValue(LoginSection, QStringLiteral("SSLRootCert"), sslRootCert.trimmed());
}

QString StoredSslMode(const TWRegistry& registry, const QString& server)
{
    const QString mode = registry.ReadValue(LoginSection, QStringLiteral("SSLMode")).trimmed();
    if (mode.isEmpty())
        return {};
    QString boundTo = readScrambled(registry, ModeServerValue, ServerFactor);
    if (boundTo.isEmpty()) {
        // Written before the mode was stored with its server: it was stored with the server of the
        // settings. An unchecked mode for a server of the network cannot be told confirmed, and gives way
        // to the default; any other is kept for that server.
        boundTo = readScrambled(registry, QStringLiteral("S"), ServerFactor);
        const QString known = mode.toLower();
        if (SslModes().contains(known) && !SslModeChecksServer(known) && ServerPlace(boundTo) == TServerPlace::Network)
            return {};
    }
    return boundTo == server.trimmed() ? mode : QString();
}

TConnectionSettings LoadConnectionSettings(const TWRegistry& registry, bool useCommandLine)
{
    TConnectionSettings s;
    s.server = readScrambled(registry, QStringLiteral("S"), ServerFactor);
    s.database = readScrambled(registry, QStringLiteral("D"), DatabaseFactor);
    s.user = readScrambled(registry, QStringLiteral("U"), UserFactor);
    s.password = readScrambled(registry, QStringLiteral("P"), PasswordFactor);
    s.sslRootCert = registry.ReadValue(LoginSection, QStringLiteral("SSLRootCert")).trimmed();
    if (useCommandLine) {
        const QStringList params = ProgramParameters();
        auto take = [&](const char* name, QString& value) {
            const QString v = CommandLineParam(QString::fromLatin1(name), params);
            if (!v.isEmpty()) {
                value = v;
                s.fromCommandLine = true;
            }
        };
        take("Servidor", s.server);
        take("Database", s.database);
        take("User", s.user);
        take("Password", s.password);
    }
    s.sslMode = StoredSslMode(registry, s.server);
    return s;
}

QStringList ProgramParameters()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_params)
            return *g_params;
    }
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::arguments().mid(1);
}

void SetProgramParameters(const QStringList& params)
{
    QMutexLocker lock(&g_mutex);
    g_params = params;
}

QString CommandLineParam(const QString& name, const QStringList& params)
{
    for (QString p : params) {
        if (p.startsWith(QLatin1Char('/')))
            p.remove(0, 1);
        const QChar sep = p.contains(QLatin1Char(':')) ? QLatin1Char(':') : QLatin1Char('=');
        const int at = p.indexOf(sep);
        if (at < 0)
            continue;
        if (p.left(at).compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(at + 1, 255);
    }
    return {};
}

void SetShowErrorHook(TShowErrorHook hook) { showErrorHook() = std::move(hook); }

int ConnectFromSettings(PgConnection& conn, const TWRegistry& registry, TScriptProgress* status, bool silent)
{
    const TConnectionSettings s = LoadConnectionSettings(registry, true);
    if (!s.complete())
        return -1;
    return ConnectDatabase(conn, s, silent, status) ? 0 : -2;
}

bool ConnectDatabase(PgConnection& conn, const TConnectionSettings& settings, bool silent, TScriptProgress* status)
{
    // Nothing stays attached to the old database: the connection is closed before it opens again.
    if (conn.isOpen())
        conn.close();
    const bool label = status && status->hasStatus();
    struct HideLabel {
        TScriptProgress* p;
        ~HideLabel()
        {
            if (p)
                p->hideStatus();
        }
    } hide{label ? status : nullptr};
    if (label) {
        status->showStatus(QStringLiteral("Conectando com ") + settings.server + QStringLiteral(", ") +
                           settings.database + QStringLiteral(", ") + settings.user + QStringLiteral("..."));
        LetMessagesThrough();
    }
    TBusyCursor busy;
    try {
        conn.open(ServerParams(settings.login(), settings.database));
        return true;
    } catch (const WError& e) {
        {
            QMutexLocker lock(&g_mutex);
            g_lastConnectError = e.message();
        }
        if (!silent) {
            if (showErrorHook())
                showErrorHook()(e.message());
            else
                std::fprintf(stderr, "%s\n", e.what());
        }
        return false;
    }
}

QString LastConnectError()
{
    QMutexLocker lock(&g_mutex);
    return g_lastConnectError;
}

void ListDatabases(const TServerLogin& login, QStringList& list)
{
    list.clear();
    TBusyCursor busy;
    PgConnection conn;
    conn.open(ServerParams(login));
    ListDatabases(conn, list);
}

void ListDatabases(PgConnection& conn, QStringList& list)
{
    list.clear();
    // By oid, not by name: a database dropped by someone else while the catalog is read gives NULL (left
    // out) instead of the name look-up's "does not exist" error.
    PgResult r = conn.exec(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate "
                                          "AND has_database_privilege(oid, 'CONNECT') ORDER BY datname"));
    for (int i = 0; i < r.rowCount(); ++i)
        list << r.value(i, 0).toString();
}

void ListTables(PgConnection& conn, QStringList& list, const QStringList& exclude)
{
    list.clear();
    PgResult r =
        conn.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'dbo' ORDER BY tablename"));
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString name = r.value(i, 0).toString().trimmed();
        if (!exclude.contains(name, Qt::CaseInsensitive))
            list << name;
    }
}
