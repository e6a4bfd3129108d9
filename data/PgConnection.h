#pragma once
// The program's data-access layer over libpq: one connection, SQL texts, result sets,
// bound parameters and procedure calls.

#include "WErrors.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <utility>

struct pg_conn;
struct pg_result;

// Type OIDs of pg_type that readers of results treat specially.
namespace PgOid {
constexpr unsigned OidBool = 16;
constexpr unsigned OidBytea = 17;
constexpr unsigned OidInt8 = 20;
constexpr unsigned OidInt2 = 21;
constexpr unsigned OidInt4 = 23;
constexpr unsigned OidText = 25;
constexpr unsigned OidFloat4 = 700;
constexpr unsigned OidFloat8 = 701;
constexpr unsigned OidMoney = 790;
constexpr unsigned OidDate = 1082;
constexpr unsigned OidTimestamp = 1114;
constexpr unsigned OidTimestampTz = 1184;
constexpr unsigned OidNumeric = 1700;
}  // namespace PgOid

// An array bound as one typed parameter: its elements (a null QVariant is NULL) of one element type,
// sent in the server's binary array format, so no element is quoted, escaped or parsed from text.
// Integers and bigints come from numbers, dates from QDate, timestamps from QDateTime (the wall
// time, to the second, as single timestamp parameters travel), texts from QString (refused with a
// NUL, as text parameters are).
class PgArray {
public:
    enum Element : unsigned {
        Integer = PgOid::OidInt4,
        Bigint = PgOid::OidInt8,
        Date = PgOid::OidDate,
        Timestamp = PgOid::OidTimestamp,
        Text = PgOid::OidText
    };
    PgArray() = default;
    PgArray(Element element, QVariantList values) : m_element(element), m_values(std::move(values)) {}

    Element element() const { return m_element; }
    const QVariantList& values() const { return m_values; }
    // The array type's OID (int4[], int8[], date[], timestamp[], text[]).
    unsigned arrayType() const;
    // The binary wire form the server's array_recv reads.
    QByteArray encode() const;
    // A QVariant holding the array, for a parameter list.
    operator QVariant() const { return QVariant::fromValue(*this); }

private:
    Element m_element = Integer;
    QVariantList m_values;
};
Q_DECLARE_METATYPE(PgArray)

// A server or client error: libpq's primary message, with its SQLSTATE.
class PgError : public WError {
public:
    PgError(QString message, QString sqlState = {}, QString detail = {}, QString statement = {});
    const QString& sqlState() const noexcept { return m_sqlState; }
    const QString& detail() const noexcept { return m_detail; }
    const QString& statement() const noexcept { return m_statement; }
    bool isCancel() const noexcept { return m_sqlState == QLatin1String("57014"); }

private:
    QString m_sqlState;
    QString m_detail;
    QString m_statement;
};

struct PgConnectionParams {
    QString host;  // host name, address or Unix-socket folder; required
    int port = 0;  // 0 = 5432
    QString database;
    QString user;
    QString password;
    QString sslMode;          // empty = "prefer"
    QString sslRootCert;      // the CA file the server's certificate must chain to; empty = ~/.postgresql/root.crt
    QString channelBinding;   // "require": only SCRAM bound to the TLS channel logs in; empty = "prefer"
    QString applicationName;  // shown in pg_stat_activity
    int connectTimeout = 15;  // seconds
    // Settings of the session made on every connection opened with these parameters, each with
    // set_config(name, value, false) once the connection is up (PgConnection::setSessionSetting).
    QVector<std::pair<QString, QString>> sessionSettings;
};

// libpq fills every keyword a connection does not give from its environment (PGHOST, PGHOSTADDR,
// PGSSLMODE...) or from a service entry (PGSERVICE), which would take the connection elsewhere, or
// under other rules, than the ones chosen for the server. The connection text of params sets every
// keyword that routes or secures a connection, an empty one ("no address", "no options") as an
// explicit empty value, which libpq takes as given only inside such a text; the password is not in
// it. Raises when no host is given. PgConnection::open and the database tools connect with it.
QByteArray PgConnectionText(const PgConnectionParams& params);
// The variables of libpq that route or secure a connection, none of which the program's connections
// or its tools read (PGPASSFILE, PGPASSWORD and PGUSER are not among them).
const QStringList& LibpqRoutingVariables();
// The service variables: a service named in the environment is looked up whatever the keywords say
// (a missing one fails the connection), so PgConnection::open takes them out of the process's
// environment before it connects.
const QStringList& LibpqServiceVariables();
// libpq's session variables (the session's date style, time zone and planner, sent with every
// connection's start): PgConnection::open takes them out of the process's environment too, and the
// tools run without them, so the session is the one the program sets up.
const QStringList& LibpqSessionVariables();

// One field of a result row. Text values are decoded as UTF-8.
class PgValue {
public:
    PgValue() = default;
    PgValue(QByteArray raw, bool null, unsigned type) : m_raw(std::move(raw)), m_null(null), m_type(type) {}

    bool isNull() const { return m_null; }
    unsigned typeOid() const { return m_type; }
    const QByteArray& raw() const { return m_raw; }

    QString toString() const;         // NULL -> ""
    int toInt(int ifNull = 0) const;  // booleans read as 1/0
    qint64 toInt64(qint64 ifNull = 0) const;
    double toDouble(double ifNull = 0) const;
    bool toBool() const;           // 1, t, true -> true
    QDate toDate() const;          // invalid when NULL
    QDateTime toDateTime() const;  // invalid when NULL
    QByteArray toBytes() const;    // bytea decoded
    QVariant toVariant() const;    // typed by the column's type; NULL -> invalid QVariant

private:
    QByteArray m_raw;
    bool m_null = true;
    unsigned m_type = 0;
};

// A result set, readable by position and by column name (without regard to case).
// Also offers a forward cursor read row by row (eof/next/field).
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* res);

    bool isEmpty() const { return rowCount() == 0; }
    int rowCount() const;
    int columnCount() const;
    QString columnName(int col) const;
    unsigned columnType(int col) const;
    // The declared length of a char(n) or varchar(n) column; 0 for any other column.
    int columnDeclaredSize(int col) const;
    int columnIndex(const QString& name) const;  // -1 when missing
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    QString commandTag() const;
    qint64 affectedRows() const;

    PgValue value(int row, int col) const;
    qsizetype valueLength(int row, int col) const;        // bytes of the value as received; 0 for NULL
    PgValue value(int row, const QString& column) const;  // raises when the column is missing
    // value(row, col).isNull() and value(row, col).toString() without copying the value first: a
    // grid filled from thousands of rows reads every cell so.
    bool isNull(int row, int col) const;
    QString text(int row, int col) const;

    // Cursor
    bool eof() const { return m_row >= rowCount(); }
    void next() { ++m_row; }
    void first() { m_row = 0; }
    int row() const { return m_row; }
    PgValue field(const QString& column) const { return value(m_row, column); }
    PgValue field(int col) const { return value(m_row, col); }

private:
    std::shared_ptr<pg_result> m_res;
    mutable QHash<QString, int> m_index;  // lower-cased name -> column
    int m_row = 0;
};

// Named parameters of a procedure call, in the caller's order ("P_FUNC" -> p_func).
using PgNamedParams = QVector<std::pair<QString, QVariant>>;

class PgConnection {
public:
    // Called about every 50 ms while a long call waits; return true to cancel it.
    using WaitHook = std::function<bool()>;

    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects and runs the session settings every connection of the program needs, then the
    // after-connect work; when that fails the connection is closed again and the error raised.
    void open(const PgConnectionParams& params);
    using AfterConnect = std::function<void(PgConnection&)>;
    void setAfterConnect(AfterConnect hook) { m_afterConnect = std::move(hook); }
    // A setting of the session, made now on this connection and kept in its parameters, so every
    // connection opened again with them (a reconnection, the further connections of a run that open
    // with params()) has it too; an empty value clears it. Raises inside a transaction, whose end
    // would undo it.
    void setSessionSetting(const QString& name, const QString& value);
    void close();
    bool isOpen() const;
    const PgConnectionParams& params() const { return m_params; }
    pg_conn* handle() const { return m_conn; }
    QString databaseName() const;
    int serverVersion() const;

    // Runs a text of one or more statements; raises the error of whichever statement fails.
    // Returns the last statement's result. Here and in every call below, a COPY that reads or writes
    // through the connection (FROM STDIN, TO STDOUT) is ended as an error: libpq would otherwise keep
    // answering its state and the call never return. A text holding such a COPY is refused before it is
    // sent, so nothing of it is kept.
    PgResult exec(const QString& sql);
    // One statement with bound parameters ($1, $2, ...). NULL QVariants are sent as NULL.
    PgResult exec(const QString& sql, const QVariantList& params);
    // The same, waiting through the hook so the user can cancel (sends PQcancel).
    PgResult execAsync(const QString& sql, const QVariantList& params, const WaitHook& hook);
    // One statement with bound parameters whose rows reach onRow one at a time as they arrive (libpq's
    // single-row mode: nothing piles up here); onRow answers false to stop the statement (it is
    // cancelled and the rows still on the way are dropped). Returns the statement's closing result,
    // which has the columns but no rows.
    using RowHandler = std::function<bool(const PgResult& row)>;
    PgResult execRows(const QString& sql, const QVariantList& params, const RowHandler& onRow);

    // The columns one statement would give (names, types, declared sizes), as the server parses it,
    // without running it; raises the server's error for a text that is no single valid statement.
    PgResult describe(const QString& sql);

    // SELECT * FROM dbo.<name>(p_a => $1, ...). Parameter names lose a leading "@" and fold to lower case.
    PgResult callProc(const QString& name, const PgNamedParams& params = {});
    PgResult callProcAsync(const QString& name, const PgNamedParams& params, const WaitHook& hook);
    static QString procCallText(const QString& name, const PgNamedParams& params, QVariantList* values);

    // Single value of the first row and column; invalid QVariant-like PgValue when no row.
    PgValue scalar(const QString& sql, const QVariantList& params = {});

    void begin();
    // Raises (25P02) when the server answers ROLLBACK: the transaction had failed and nothing of it was
    // kept. The same holds for a COMMIT or END sent as a text.
    void commit();
    void rollback();
    bool inTransaction() const;

    // Asks the server to stop the statement running now; safe to call from the wait hook.
    void cancel();

    QString quoteIdentifier(const QString& name) const;
    QString quoteLiteral(const QString& text) const;
    // The server's own hash of a role's password (SCRAM), so CREATE/ALTER ROLE never carries it in the clear.
    QString encryptPassword(const QString& password, const QString& role) const;

    // Notices raised by the server since the last call (RAISE NOTICE).
    QStringList takeNotices();

    // A connection the server dropped (restart, terminated backend) is opened again once, with the
    // same settings, before the next statement goes out; the hook then gets a Portuguese notice.
    // When the loss came inside a transaction, its work is gone: every statement but ROLLBACK (or a
    // new BEGIN) raises until the caller rolls back, so nothing of it runs outside the transaction.
    using ReconnectHook = std::function<void(const QString& notice)>;
    void setOnReconnect(ReconnectHook hook) { m_onReconnect = std::move(hook); }
    static const QString& ReconnectedNotice();
    // Grows with every server session this object opens (open or reconnect): state kept in a
    // session, such as a temporary table, belongs to the number it was made under.
    quint64 sessionSerial() const { return m_sessionSerial; }

private:
    PgResult run(const QString& sql, const QVariantList* params, const WaitHook* hook,
                 const RowHandler* onRow = nullptr);
    void endCopy(int state);
    void ensureOpen() const;
    // Before a statement: reopens a dropped connection and refuses statements of a lost transaction.
    // True when the statement is a ROLLBACK with nothing left to undo.
    bool prepareStatement(const QString& sql);
    bool lostBeforeSending();

    pg_conn* m_conn = nullptr;
    bool m_inTransaction = false;    // as last seen, for a connection that drops while idle
    bool m_transactionLost = false;  // the connection dropped inside a transaction
    bool m_reopenPending = false;    // a reopening failed; the next statement tries again
    ReconnectHook m_onReconnect;
    quint64 m_sessionSerial = 0;
    PgConnectionParams m_params;
    QStringList m_notices;
    AfterConnect m_afterConnect;
};

// Rolls back unless committed; for the few places where rows must change together. Opened inside
// a transaction already running, it is a savepoint of it: its commit keeps its rows for the caller to
// commit or roll back, and without a commit only its own rows go.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& conn);
    ~PgTransaction();
    void commit();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

private:
    PgConnection& m_conn;
    QString m_savepoint;  // empty for the outermost bracket
    bool m_done = false;
};
