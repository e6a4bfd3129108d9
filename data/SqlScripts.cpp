#include "SqlScripts.h"

#include "DatabaseAdmin.h"
#include "UsuarioRelatorios.h"

#include "CarriedScripts.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

QMutex g_errorMutex;
QString g_lastScriptError;

TBusyCursorHook& busyHook()
{
    static TBusyCursorHook hook;
    return hook;
}

// Hides the status label when the work ends, however it ends.
struct HideStatus {
    TScriptProgress* p;
    ~HideStatus()
    {
        if (p && p->hasStatus())
            p->hideStatus();
    }
};

void setLastScriptError(const QString& message)
{
    QMutexLocker lock(&g_errorMutex);
    g_lastScriptError = message;
}

const TScriptSource& sourceOr(const TScriptSource& source)
{
    static const TScriptSource carried = CarriedScriptSource();
    return source ? source : carried;
}

using Placeholders = QList<QPair<QString, QString>>;

bool identifierChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Replaces placeholders only in the SQL itself: never inside a quoted value ('...', E'...', $tag$...$tag$),
// a quoted identifier or a comment, so stored data that happens to hold a placeholder's name stays as it
// is. One pass: an inserted value is never searched again. The state carries over between the pieces
// given (a script fed line by line).
class PlaceholderScanner {
public:
    explicit PlaceholderScanner(Placeholders pairs) : m_pairs(std::move(pairs)) {}

    QString replace(const QString& text)
    {
        QString out;
        out.reserve(text.size());
        const qsizetype n = text.size();
        qsizetype i = 0;
        auto at = [&](qsizetype k) { return k < n ? text.at(k) : QChar(); };
        while (i < n) {
            const QChar c = text.at(i);
            switch (m_state) {
            case State::Code: {
                bool replaced = false;
                for (const auto& [name, value] : m_pairs) {
                    if (QStringView(text).sliced(i).startsWith(name)) {
                        out += value;
                        i += name.size();
                        replaced = true;
                        break;
                    }
                }
                if (replaced)
                    continue;
                const QChar prev = i > 0 ? text.at(i - 1) : m_lastCode;
                if (c == QLatin1Char('\'')) {
                    const bool escaped = (prev == QLatin1Char('E') || prev == QLatin1Char('e')) &&
                                         !identifierChar(i > 1 ? text.at(i - 2) : m_beforeLast);
                    m_state = escaped ? State::EscapedString : State::String;
                } else if (c == QLatin1Char('"')) {
                    m_state = State::Identifier;
                } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
                    m_state = State::LineComment;
                } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                    m_state = State::BlockComment;
                    m_depth = 1;
                    out += c;
                    out += at(i + 1);
                    i += 2;
                    continue;
                } else if (c == QLatin1Char('$') && !identifierChar(prev)) {
                    // $tag$ or $$; "$1" is a parameter, not a quote.
                    qsizetype k = i + 1;
                    while (k < n && (text.at(k).isLetterOrNumber() || text.at(k) == QLatin1Char('_')))
                        ++k;
                    if (k < n && text.at(k) == QLatin1Char('$') && !at(i + 1).isDigit()) {
                        m_tag = text.mid(i, k + 1 - i);
                        m_state = State::Dollar;
                        out += m_tag;
                        i = k + 1;
                        continue;
                    }
                }
                break;
            }
            case State::String:
            case State::Identifier: {
                const QChar quote = m_state == State::String ? QLatin1Char('\'') : QLatin1Char('"');
                if (c == quote) {
                    if (at(i + 1) == quote) {
                        out += c;
                        out += at(i + 1);
                        i += 2;
                        continue;
                    }
                    m_state = State::Code;
                }
                break;
            }
            case State::EscapedString:
                if (c == QLatin1Char('\\') && i + 1 < n) {
                    out += c;
                    out += text.at(i + 1);
                    i += 2;
                    continue;
                }
                if (c == QLatin1Char('\'')) {
                    if (at(i + 1) == QLatin1Char('\'')) {
                        out += c;
                        out += at(i + 1);
                        i += 2;
                        continue;
                    }
                    m_state = State::Code;
                }
                break;
            case State::Dollar:
                if (c == QLatin1Char('$') && QStringView(text).sliced(i).startsWith(m_tag)) {
                    out += m_tag;
                    i += m_tag.size();
                    m_state = State::Code;
                    continue;
                }
                break;
            case State::LineComment:
                if (c == QLatin1Char('\n'))
                    m_state = State::Code;
                break;
            case State::BlockComment:
                if (c == QLatin1Char('*') && at(i + 1) == QLatin1Char('/')) {
                    if (--m_depth == 0)
                        m_state = State::Code;
                    out += c;
                    out += at(i + 1);
                    i += 2;
                    continue;
                }
                if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
                    ++m_depth;
                    out += c;
                    out += at(i + 1);
                    i += 2;
                    continue;
                }
                break;
            }
            out += c;
            ++i;
        }
        if (n > 0) {
            m_beforeLast = n > 1 ? text.at(n - 2) : m_lastCode;
            m_lastCode = text.at(n - 1);
        }
        return out;
    }

private:
    enum class State { Code, String, EscapedString, Identifier, Dollar, LineComment, BlockComment };
    Placeholders m_pairs;
    State m_state = State::Code;
    QString m_tag;
    int m_depth = 0;
    QChar m_lastCode;
    QChar m_beforeLast;
};

// "name=value;name=value": each name replaced by its value, case-sensitive, outside quoted values.
// Empty fields are skipped (a blank name would otherwise wipe every blank of the batch).
Placeholders parsePlaceholders(const QString& placeholders)
{
    Placeholders pairs;
    for (const QString& field : placeholders.split(QLatin1Char(';'))) {
        if (field.trimmed().isEmpty())
            continue;
        const QStringList parts = field.split(QLatin1Char('='));
        const QString& name = parts.at(0);
        if (name.isEmpty())
            continue;
        pairs.append({name, parts.value(1)});
    }
    return pairs;
}

QString replacePlaceholders(const QString& text, const QString& placeholders)
{
    if (placeholders.isEmpty())
        return text;
    return PlaceholderScanner(parsePlaceholders(placeholders)).replace(text);
}

bool isGoLine(const QString& trimmed) { return trimmed.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0; }

bool isPrintLine(const QString& trimmed)
{
    return trimmed.left(5).compare(QLatin1String("PRINT"), Qt::CaseInsensitive) == 0;
}

// The text a PRINT line shows: characters 6 to 55, trimmed, without quotes.
QString printText(const QString& trimmed)
{
    QString t = trimmed.mid(5, 50).trimmed();
    t.remove(QLatin1Char('\''));
    return t;
}

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

bool blankBatch(const QStringList& batch)
{
    for (const QString& l : batch) {
        if (!l.trimmed().isEmpty())
            return false;
    }
    return true;
}

int toVersion(const PgValue& v)
{
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

TDatabaseVersions selectVersions(PgConnection& conn)
{
    PgResult r = conn.exec(
        QStringLiteral("SELECT bd_versao_tbl::text, bd_versao_stp::text FROM dbo.bd ORDER BY bd_ind LIMIT 1"));
    return {toVersion(r.value(0, 0)), toVersion(r.value(0, 1))};
}

// Catalog look-ups read pg_class and pg_namespace with the statement's own snapshot: to_regclass and
// friends may answer from a cache that a lock taken meanwhile (the upgrade's) did not refresh.
bool hasVersionTable(PgConnection& conn)
{
    return conn
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = 'dbo' AND c.relname = 'bd')"))
        .toBool();
}

bool hasDboSchema(PgConnection& conn)
{
    return conn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = 'dbo')")).toBool();
}

bool hasBdAppColumn(PgConnection& conn)
{
    return conn
        .scalar(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                           "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'dbo' "
                           "AND c.relname = 'bd' AND a.attname = 'bd_app' AND a.attnum > 0 AND NOT a.attisdropped)"))
        .toBool();
}

enum class Part { Tables, Procedures };

// One script of the upgrade: one transaction, the lock first, then the versions again (another
// workstation may have run it meanwhile), the script, and the version row.
void upgradeOne(PgConnection& conn, Part part, const QStringList& script, const TScriptVersions& carried,
                TScriptProgress* progress)
{
    PgTransaction tx(conn);
    conn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(UpgradeLockKey));
    const TDatabaseVersions held = EnsureVersionTable(conn);
    const bool behind = part == Part::Tables ? held.tables < carried.tables : held.procedures < carried.procedures;
    if (behind) {
        TScriptRun run;
        run.progress = progress;
        RunSqlScript(conn, script, run);
        EnsureBdAppColumn(conn);
        conn.exec(QStringLiteral("INSERT INTO dbo.bd (bd_versao_tbl, bd_versao_stp, bd_app) "
                                 "SELECT 0, 0, $1 WHERE NOT EXISTS (SELECT 1 FROM dbo.bd)"),
                  {carried.appMarker});
        if (part == Part::Tables)
            conn.exec(QStringLiteral("UPDATE dbo.bd SET bd_app = $1, bd_versao_tbl = $2"),
                      {carried.appMarker, carried.tables});
        else
            conn.exec(QStringLiteral("UPDATE dbo.bd SET bd_app = $1, bd_versao_stp = $2"),
                      {carried.appMarker, carried.procedures});
    }
    tx.commit();
}

// The libc locale of a new database: one the server knows, in UTF-8.
QString pickLocale(PgConnection& admin, bool preferPortuguese)
{
    PgResult r = admin.exec(
        QStringLiteral("SELECT collcollate FROM pg_collation WHERE collprovider = 'c' AND collencoding IN (-1, 6) "
                       "AND collcollate = collctype AND collcollate ~* '^(c|pt_br)\\.utf-?8$'"));
    QString c, pt;
    for (int i = 0; i < r.rowCount(); ++i) {
        const QString name = r.value(i, 0).toString();
        if (name.startsWith(QLatin1String("pt"), Qt::CaseInsensitive))
            pt = name;
        else
            c = name;
    }
    if (preferPortuguese)
        return pt.isEmpty() ? c : pt;
    return c.isEmpty() ? pt : c;
}

QString localeClause(PgConnection& admin)
{
    const bool icu = admin.serverVersion() >= 150000 &&
                     admin
                         .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_collation "
                                                "WHERE collprovider = 'i' AND collname = 'pt-BR-x-icu')"))
                         .toBool();
    // With ICU the ordering comes from ICU and the libc part only needs to be UTF-8; without it the
    // Portuguese libc locale gives the ordering users expect. Nothing found: the server's default.
    const QString libc = pickLocale(admin, !icu);
    QString clause;
    if (icu)
        clause += QStringLiteral(" LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR'");
    if (!libc.isEmpty())
        clause += QStringLiteral(" LOCALE ") + admin.quoteLiteral(libc);
    return clause;
}

void checkDatabaseName(const QString& database)
{
    if (database.trimmed().isEmpty())
        throw WError(QStringLiteral("Informe o nome do banco de dados."));
    // PostgreSQL cuts longer names silently; the name would then not be found again.
    if (database.toUtf8().size() > 63)
        throw WError(QStringLiteral("O nome do banco de dados deve ter no máximo 63 caracteres."));
}

}  // namespace

void SetBusyCursorHook(TBusyCursorHook hook) { busyHook() = std::move(hook); }

TBusyCursor::TBusyCursor()
{
    if (busyHook())
        busyHook()(true);
}

TBusyCursor::~TBusyCursor()
{
    if (busyHook())
        busyHook()(false);
}

void LetMessagesThrough()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

TScriptSource CarriedScriptSource()
{
    return [](const QString& name) -> std::optional<QString> {
        EnsureCarriedScriptsLoaded();
        if (name.isEmpty() || !QFile::exists(QStringLiteral(":/database/") + name))
            return std::nullopt;
        return CarriedScriptText(name);
    };
}

QString LastScriptError()
{
    QMutexLocker lock(&g_errorMutex);
    return g_lastScriptError;
}

QStringList LoadScript(const QString& name, const QString& databaseName, bool optional, const TScriptSource& source)
{
    const std::optional<QString> text = sourceOr(source)(name);
    if (!text)
        throw WError(QStringLiteral("O script \"%1\" não foi encontrado no programa.").arg(name));
    if (text->trimmed().isEmpty()) {
        if (!optional)
            throw WError(QStringLiteral("O script \"%1\" está vazio.").arg(name));
        return {};
    }
    QStringList lines = splitLines(*text);
    if (!databaseName.isEmpty()) {
        // PRINT lines are messages, never sent: the name goes into them as it is.
        PlaceholderScanner scanner({{QStringLiteral("<DATABASE>"), databaseName}});
        for (QString& l : lines) {
            if (isPrintLine(l.trimmed()))
                l.replace(QLatin1String("<DATABASE>"), databaseName, Qt::CaseSensitive);
            else
                l = scanner.replace(l + QLatin1Char('\n')).chopped(1);
        }
    }
    return lines;
}

bool RunSqlScript(PgConnection& conn, const QStringList& script, const TScriptRun& run)
{
    TBusyCursor busy;
    TScriptProgress* p = run.progress;
    const bool status = p && p->hasStatus();
    const bool log = p && p->hasLog();
    const bool bar = p && p->hasBar();

    // The bar and the label are hidden at the end in every case; the memo stays.
    struct Cleanup {
        TScriptProgress* p;
        bool bar, status;
        ~Cleanup()
        {
            if (bar)
                p->hideBar();
            if (status)
                p->hideStatus();
        }
    } cleanup{p, bar, status};

    if (status)
        p->showStatus(QString());
    if (bar) {
        int gos = 0;
        for (const QString& l : script) {
            if (isGoLine(l.trimmed()))
                ++gos;
        }
        p->startBar(gos);
    }
    if (log)
        p->clearLog();

    // Inside a transaction the caller already holds, the script's own one is a savepoint.
    const bool savepoint = run.useTransaction && conn.inTransaction();
    if (run.useTransaction)
        conn.exec(savepoint ? QStringLiteral("SAVEPOINT tavrino_script") : QStringLiteral("BEGIN"));

    QStringList batch;
    auto execute = [&]() -> bool {
        if (blankBatch(batch)) {
            batch.clear();
            return true;
        }
        const QString sql = replacePlaceholders(batch.join(QLatin1Char('\n')), run.placeholders);
        try {
            conn.exec(sql);
        } catch (const PgError& e) {
            setLastScriptError(e.message());
            if (run.useTransaction) {
                try {
                    if (savepoint)
                        conn.exec(
                            QStringLiteral("ROLLBACK TO SAVEPOINT tavrino_script; RELEASE SAVEPOINT tavrino_script"));
                    else
                        conn.rollback();
                } catch (const PgError&) {
                    // the connection is gone: nothing left to undo
                }
            }
            if (run.silent)
                return false;
            const QString shown = replacePlaceholders(batch.join(QStringLiteral("\r\n")), run.placeholders);
            throw PgError(e.message() + QStringLiteral("\r\rComando: \r") + shown, e.sqlState(), e.detail(), sql);
        }
        batch.clear();
        return true;
    };

    for (const QString& line : script) {
        const QString t = line.trimmed();
        if (isPrintLine(t)) {
            // Never sent: PostgreSQL has no PRINT.
            if (status) {
                p->showStep(printText(t));
                LetMessagesThrough();
            } else if (log) {
                p->appendLog(printText(t));
                LetMessagesThrough();
            }
        } else if (isGoLine(t)) {
            if (bar) {
                p->stepBar();
                LetMessagesThrough();
            }
            if (!execute())
                return false;
        } else {
            batch << line;
        }
    }
    if (!execute())
        return false;

    if (run.useTransaction)
        conn.exec(savepoint ? QStringLiteral("RELEASE SAVEPOINT tavrino_script") : QStringLiteral("COMMIT"));
    return true;
}

bool RunSqlStatements(PgConnection& conn, const QStringList& statements, const QString& placeholders, bool silent,
                      bool useTransaction)
{
    QStringList script;
    for (const QString& s : statements)
        script << splitLines(s);
    TScriptRun run;
    run.placeholders = placeholders;
    run.silent = silent;
    run.useTransaction = useTransaction;
    return RunSqlScript(conn, script, run);
}

namespace {

// "host", "host:port", "[ipv6]:port" or "/socket/folder:port" into host and port ("" for none).
void splitServer(const QString& field, QString& host, QString& port)
{
    const QString server = field.trimmed();
    host = server;
    port.clear();
    if (server.startsWith(QLatin1Char('['))) {
        // [ipv6] or [ipv6]:port
        const int close = server.indexOf(QLatin1Char(']'));
        if (close > 0) {
            host = server.mid(1, close - 1);
            const QString rest = server.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                port = rest.mid(1);
            else if (!rest.isEmpty())
                throw WError(QStringLiteral("Servidor inválido: %1").arg(server));
        }
    } else {
        // host:port or /socket/folder:port; an address holding more colons is IPv6 without a port.
        static const QRegularExpression withPort(QStringLiteral("^([^:]+):([0-9]*)$"));
        const auto m = withPort.match(server);
        if (m.hasMatch()) {
            host = m.captured(1);
            port = m.captured(2);
        }
    }
}

TServerPlace placeOfHost(const QString& host)
{
    // libpq takes an absolute path and an abstract name ("@...") as a Unix socket (an empty host, which
    // it would take for its own socket folder, is refused before).
    if (host.startsWith(QLatin1Char('/')) || host.startsWith(QLatin1Char('@')))
        return TServerPlace::Socket;
    // Only the name "localhost" itself: any other name (one under ".localhost" too) is whatever the
    // resolver or the hosts file makes of it.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return TServerPlace::ThisMachine;
    // A loopback address as libpq reads it: 127.0.0.0/8, ::1, or 127.x mapped into IPv6.
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127 ? TServerPlace::ThisMachine : TServerPlace::Network;
    if (inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127))
            return TServerPlace::ThisMachine;
    }
    return TServerPlace::Network;
}

}  // namespace

QString ServerFieldRefusal(const QString& server)
{
    const QString field = server.trimmed();
    // libpq would take an empty host for its own socket folder, or for PGHOST: the server is always named.
    const QString missing =
        QStringLiteral("Servidor não informado. Informe em \"Servidor\" o nome ou o endereço do servidor de "
                       "banco de dados, ou a pasta do soquete deste computador (por exemplo "
                       "/var/run/postgresql), com a porta depois de \":\" quando não for a padrão.");
    if (field.isEmpty())
        return missing;
    // libpq reads a comma as a list of servers tried in turn, all under the rules chosen for the text as
    // a whole: a socket folder or this machine first would lend them to a server of the network after it.
    if (field.contains(QLatin1Char(',')))
        return QStringLiteral("Servidor inválido: \"%1\". Informe um só servidor: o nome ou o endereço dele, ou a "
                              "pasta do soquete deste computador, com a porta depois de \":\" quando não for a "
                              "padrão (uma lista de servidores separados por vírgula não é aceita).")
            .arg(field);
    QString host, port;
    try {
        splitServer(field, host, port);
    } catch (const WError& e) {
        return e.message();
    }
    if (host.isEmpty())
        return missing;
    if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok);
        if (!ok || n < 1 || n > 65535)
            return QStringLiteral("Porta inválida no servidor: %1").arg(field);
    }
    return {};
}

TServerPlace ServerPlace(const QString& server)
{
    // A text that cannot be used is taken at its strictest.
    if (!ServerFieldRefusal(server).isEmpty())
        return TServerPlace::Network;
    QString host, port;
    splitServer(server, host, port);
    return placeOfHost(host);
}

QString DefaultSslMode(const QString& server)
{
    return ServerPlace(server) == TServerPlace::Network ? QStringLiteral("verify-full") : QStringLiteral("prefer");
}

const QStringList& SslModes()
{
    static const QStringList modes{QStringLiteral("verify-full"), QStringLiteral("verify-ca"),
                                   QStringLiteral("require"),     QStringLiteral("prefer"),
                                   QStringLiteral("allow"),       QStringLiteral("disable")};
    return modes;
}

bool SslModeChecksServer(const QString& mode)
{
    return mode == QLatin1String("verify-full") || mode == QLatin1String("verify-ca");
}

PgConnectionParams ServerParams(const TServerLogin& login, const QString& database)
{
    PgConnectionParams p;
    const QString server = login.server.trimmed();
    const QString refusal = ServerFieldRefusal(server);
    if (!refusal.isEmpty())
        throw WError(refusal);
    QString host, port;
    splitServer(server, host, port);
    if (!port.isEmpty())
        p.port = port.toInt();
    p.host = host;
    p.database = database.isEmpty() ? QStringLiteral("postgres") : database;
    p.user = login.user;
    p.password = login.password;
    const QString mode = login.sslMode.trimmed().toLower();
    p.sslMode = mode.isEmpty() ? DefaultSslMode(server) : mode;
    if (!SslModes().contains(p.sslMode))
        throw WError(QStringLiteral("Segurança da conexão inválida: \"%1\" (valor SSLMode da seção Login). Use um "
                                    "destes: %2.")
                         .arg(login.sslMode.trimmed(), SslModes().join(QStringLiteral(", "))));
    const bool tlsRequired = p.sslMode == QLatin1String("require") || SslModeChecksServer(p.sslMode);
    // The CA file counts only where TLS is required (libpq checks the chain under "require" too then).
    if (tlsRequired)
        p.sslRootCert = login.sslRootCert.trimmed();
    // With TLS required the password never leaves this machine: SCRAM proves it without sending it,
    // and the binding to the TLS channel stops a server in the middle from relaying the login. A
    // server asking for md5, a password in clear or no password at all is refused before anything
    // is sent. A Unix socket has no TLS to bind to.
    if (tlsRequired && placeOfHost(host) != TServerPlace::Socket)
        p.channelBinding = QStringLiteral("require");
    p.applicationName = QStringLiteral("tavrino4");
    return p;
}

bool RunScriptOnServer(const TServerLogin& login, const QString& database, const QStringList& script,
                       const TScriptRun& run)
{
    TBusyCursor busy;
    HideStatus hide{run.progress};
    PgConnection conn;
    conn.open(ServerParams(login, database));
    return RunSqlScript(conn, script, run);
}

TScriptVersions ParseScriptVersions(const QString& text)
{
    const QStringList lines = splitLines(text);
    auto number = [&](int line, int from) {
        const QString field = lines.value(line).mid(from - 1, 20).trimmed();
        bool ok = false;
        const int n = field.toInt(&ok, 10);
        if (!ok)
            throw WError(
                QStringLiteral("'%1' não é um número de versão válido (linha %2 do arquivo de versões dos scripts).")
                    .arg(field)
                    .arg(line + 1));
        return n;
    };
    TScriptVersions v;
    v.tables = number(0, 15);
    v.procedures = number(1, 24);
    v.appMarker = lines.value(2).mid(4, 20).trimmed();
    return v;
}

TScriptVersions ReadScriptVersions(const TScriptSource& source)
{
    const std::optional<QString> text = sourceOr(source)(QStringLiteral("sqlscript_versao"));
    if (!text)
        throw WError(QStringLiteral("O script \"sqlscript_versao\" não foi encontrado no programa."));
    return ParseScriptVersions(*text);
}

TDatabaseVersions EnsureVersionTable(PgConnection& conn)
{
    if (!hasVersionTable(conn)) {
        QString sql;
        if (!hasDboSchema(conn))
            sql += QStringLiteral("CREATE SCHEMA dbo;\n");
        sql += QStringLiteral("CREATE TABLE dbo.bd (\n"
                              "  bd_ind integer GENERATED BY DEFAULT AS IDENTITY NOT NULL,\n"
                              "  bd_versao_tbl integer NOT NULL,\n"
                              "  bd_versao_stp integer NOT NULL,\n"
                              "  bd_app char(40),\n"
                              "  CONSTRAINT pk_bd PRIMARY KEY (bd_ind));\n"
                              "INSERT INTO dbo.bd (bd_versao_tbl, bd_versao_stp) VALUES (0, 0);");
        conn.exec(sql);
    }
    return selectVersions(conn);
}

void EnsureBdAppColumn(PgConnection& conn)
{
    if (!hasBdAppColumn(conn))
        conn.exec(QStringLiteral("ALTER TABLE dbo.bd ADD COLUMN bd_app char(40)"));
}

void UpgradeDatabase(PgConnection& conn, TScriptProgress* progress, const TScriptSource& source)
{
    const TScriptSource& src = sourceOr(source);
    const TScriptVersions carried = ReadScriptVersions(src);
    // A cheap look first; the locked transaction looks again before it runs anything.
    const TDatabaseVersions held = hasVersionTable(conn) ? selectVersions(conn) : TDatabaseVersions{};

    if (held.tables < carried.tables) {
        LetMessagesThrough();
        const QStringList script = LoadScript(QStringLiteral("sqlscript_tables"), QString(), false, src);
        upgradeOne(conn, Part::Tables, script, carried, progress);
    }
    if (held.procedures < carried.procedures) {
        LetMessagesThrough();
        const QStringList script = LoadScript(QStringLiteral("sqlscript_storedprocedure"), QString(), false, src);
        upgradeOne(conn, Part::Procedures, script, carried, progress);
    }
}

namespace {

// The login that runs everything inside the database: the owner's own (an administrator's session behind
// SET ROLE is still the administrator's: code of the database can RESET ROLE), or the caller's when no
// owner is given (the caller is then the owner).
TServerLogin ownerLogin(const TServerLogin& admin, const QString& owner, const QString& ownerPassword)
{
    if (owner.isEmpty())
        return admin;
    if (ownerPassword.isEmpty())
        throw WError(QStringLiteral("Informe a senha do usuário do programa ") + owner);
    TServerLogin own = admin;
    own.user = owner;
    own.password = ownerPassword;
    return own;
}

// What every database of the program gets, whether made now or made by hand before the scripts first run
// there: no right for PUBLIC (other roles of the cluster may not connect or make temporary tables) and the
// session settings every connection makes, as the database's defaults. Run on the owner's own login,
// which may do all of it on its database.
void applyDatabaseDefaults(PgConnection& conn, const QString& quoted)
{
    conn.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(quoted));
    conn.exec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO CURRENT_USER").arg(quoted));
    conn.exec(QStringLiteral("ALTER DATABASE %1 SET DateStyle = 'ISO, DMY'").arg(quoted));
    conn.exec(QStringLiteral("ALTER DATABASE %1 SET search_path = dbo, public").arg(quoted));
    conn.exec(QStringLiteral("ALTER DATABASE %1 SET client_min_messages = warning").arg(quoted));
    conn.exec(QStringLiteral("ALTER DATABASE %1 SET statement_timeout = '10000s'").arg(quoted));
}

// The database itself (made now from template0, or one that exists and belongs to the role that will own
// it), its defaults and schema dbo; returns a connection to it on the owner's login.
std::unique_ptr<PgConnection> createDatabaseShell(const TServerLogin& admin, const QString& database,
                                                  TScriptProgress* progress, const QString& owner,
                                                  const QString& ownerPassword, const TScriptSource& src,
                                                  bool* made = nullptr)
{
    checkDatabaseName(database);
    const TServerLogin own = ownerLogin(admin, owner, ownerPassword);
    QString quoted;
    bool superuser = false;
    {
        PgConnection server;
        server.open(ServerParams(admin));
        quoted = server.quoteIdentifier(database);
        const PgResult found = server.exec(
            QStringLiteral("SELECT pg_get_userbyid(datdba), session_user FROM pg_database WHERE datname = $1"),
            {database});
        if (!found.isEmpty()) {
            // A database of unknown origin may hold functions and operators that the scripts' names find
            // first; they run only as its owner, and only when that is the role the scripts are for.
            const QString dono = found.value(0, 0).toString();
            const QString programa = owner.isEmpty() ? found.value(0, 1).toString() : owner;
            if (dono != programa)
                throw WError(QStringLiteral("O banco de dados %1 já existe e pertence ao usuário %2 do servidor, não "
                                            "ao usuário do programa (%3): nada foi feito nele. Informe outro nome de "
                                            "banco de dados, e o programa cria um novo para %3.")
                                 .arg(database, dono, programa));
        } else {
            if (progress && progress->hasStatus()) {
                progress->showStatus(QStringLiteral("Criando banco de dados ") + database);
                LetMessagesThrough();
            }
            QString sql = QStringLiteral("CREATE DATABASE ") + quoted +
                          QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8'") + localeClause(server);
            if (!owner.isEmpty())
                sql += QStringLiteral(" OWNER ") + server.quoteIdentifier(owner);
            // Alone: CREATE DATABASE cannot run inside a transaction.
            server.exec(sql);
            if (made)
                *made = true;
        }
        superuser = server
                        .scalar(QStringLiteral("SELECT rolsuper FROM pg_catalog.pg_roles "
                                               "WHERE rolname OPERATOR(pg_catalog.=) SESSION_USER"))
                        .toBool();
    }

    const QStringList creation = LoadScript(QStringLiteral("sqlscript_database"), quoted, true, src);

    // The administrator's only statements inside the database: pg_catalog's, the search path pinned. Only
    // a superuser's session has anything to do there.
    if (superuser) {
        PgConnection a;
        a.open(ServerParams(admin, database));
        a.exec(QStringLiteral("SET search_path = pg_catalog"));
        RestringirFuncoesSessoes(a, owner);
    }
    auto conn = std::make_unique<PgConnection>();
    conn->open(ServerParams(own, database));
    applyDatabaseDefaults(*conn, quoted);
    if (!hasDboSchema(*conn))
        conn->exec(QStringLiteral("CREATE SCHEMA dbo"));
    if (!creation.isEmpty()) {
        TScriptRun run;
        run.progress = progress;
        RunSqlScript(*conn, creation, run);
    }
    return conn;
}

}  // namespace

void CreateEmptyDatabase(const TServerLogin& admin, const QString& database, TScriptProgress* progress,
                         const QString& owner, const QString& ownerPassword, const TScriptSource& source, bool* made)
{
    LetMessagesThrough();
    TBusyCursor busy;
    HideStatus hide{progress};
    if (made)
        *made = false;
    createDatabaseShell(admin, database, progress, owner, ownerPassword, sourceOr(source), made);
}

QString CreateDatabase(const TServerLogin& admin, const QString& database, bool withData, TScriptProgress* progress,
                       const QString& owner, const QString& ownerPassword, const TScriptSource& source)
{
    LetMessagesThrough();
    checkDatabaseName(database);
    const TScriptSource& src = sourceOr(source);
    // Every script is found before anything is created.
    const QStringList tables = LoadScript(QStringLiteral("sqlscript_tables"), QString(), false, src);
    const QStringList procedures = LoadScript(QStringLiteral("sqlscript_storedprocedure"), QString(), false, src);
    const QStringList data =
        withData ? LoadScript(QStringLiteral("sqlscript_data"), QString(), true, src) : QStringList();

    TBusyCursor busy;
    HideStatus hide{progress};
    std::unique_ptr<PgConnection> conn = createDatabaseShell(admin, database, progress, owner, ownerPassword, src);
    TScriptRun run;
    run.progress = progress;
    for (const QStringList* script : {&tables, &procedures, &data}) {
        if (!script->isEmpty())
            RunSqlScript(*conn, *script, run);
    }
    conn->close();
    return CriarUsuarioRelatorios(admin, database, owner, ownerPassword);
}

bool DatabaseBelongsToApp(const TServerLogin& login, const QString& database, const TScriptSource& source)
{
    TBusyCursor busy;
    // An administrator's session reads no table of a database: the policies of a table, the function
    // behind a view or an operator the database defines would run with the administrator's rights.
    const QString refusal = AdministratorLoginRefusal(login, database);
    if (!refusal.isEmpty())
        throw WError(refusal);
    PgConnection conn;
    conn.open(ServerParams(login, database));
    conn.exec(QStringLiteral("SET search_path = pg_catalog"));
    // BD must be an ordinary table; a view or anything else of that name is no database of the program.
    const PgResult bd = conn.exec(
        QStringLiteral("SELECT c.relkind = 'r', EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid "
                       "AND a.attname = 'bd_app' AND a.attnum > 0 AND NOT a.attisdropped) "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = 'dbo' AND c.relname = 'bd'"));
    if (bd.isEmpty() || !bd.value(0, 0).toBool())
        return false;
    if (!bd.value(0, 1).toBool())
        return true;
    const QString app =
        conn.scalar(QStringLiteral("SELECT bd_app::text FROM dbo.bd ORDER BY bd_ind LIMIT 1")).toString().trimmed();
    if (app.isEmpty())
        return true;
    return app == ReadScriptVersions(source).appMarker;
}

int CheckDatabase(const TServerLogin& login, const QString& database, const QString& markerTable)
{
    TBusyCursor busy;
    {
        PgConnection server;
        server.open(ServerParams(login));
        int count = 0;
        try {
            count = server.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"), {database})
                        .toInt();
        } catch (const PgError&) {
            return -2;
        }
        if (count == 0)
            return -4;
    }
    if (markerTable.isEmpty())
        return 0;

    // No USE on PostgreSQL: the database's own catalog through a connection to it. The login may be the
    // administrator's: only pg_catalog's names are looked up, so nothing the database defines runs.
    PgConnection conn;
    conn.open(ServerParams(login, database));
    conn.exec(QStringLiteral("SET search_path = pg_catalog"));
    const int tables =
        conn.scalar(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE c.relkind IN ('r', 'p') AND n.nspname <> 'information_schema' "
                                   "AND n.nspname NOT LIKE 'pg\\_%'"))
            .toInt();
    if (tables == 0)
        return -4;
    const int marker =
        conn.scalar(QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = 'dbo' AND c.relname = lower($1)"),
                    {markerTable})
            .toInt();
    return marker == 0 ? -3 : 0;
}
