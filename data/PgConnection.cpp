#include "PgConnection.h"
#include "PgPipeline.h"
#include "PgSqlText.h"

#include <libpq-fe.h>

#include <poll.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <exception>
#include <cstring>

namespace {

using namespace PgOid;

// Statements every connection runs first (dates are read day first, weekday numbers never depend on the session).
const char* const SessionSettings = "SET DateStyle = 'ISO, DMY';"
                                    "SET search_path = dbo, public;"
                                    "SET client_min_messages = warning;"
                                    "SET statement_timeout = '10000s';";

QString fieldText(const PGresult* res, int code)
{
    const char* s = PQresultErrorField(res, code);
    return s ? QString::fromUtf8(s) : QString();
}

PgError errorOf(const PGresult* res, PGconn* conn, const QString& statement)
{
    QString primary = res ? fieldText(res, PG_DIAG_MESSAGE_PRIMARY) : QString();
    if (primary.isEmpty())
        primary = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    return PgError(primary, res ? fieldText(res, PG_DIAG_SQLSTATE) : QString(),
                   res ? fieldText(res, PG_DIAG_MESSAGE_DETAIL) : QString(), statement);
}

void noticeReceiver(void* arg, const PGresult* res)
{
    auto* list = static_cast<QStringList*>(arg);
    list->append(fieldText(res, PG_DIAG_MESSAGE_PRIMARY));
}

// Texts sent for bound parameters: fixed formats, never the machine's locale.
QByteArray paramText(const QVariant& v, bool* binary)
{
    *binary = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";  // flags are integer domains
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case QMetaType::QTime:
        // Times of day travel as base-day timestamps.
        return ("1900-01-01 " + v.toTime().toString(QStringLiteral("HH:mm:ss"))).toLatin1();
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        *binary = true;
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

// Bytes of a number in network order.
template <typename T> void appendBigEndian(QByteArray& out, T value)
{
    const T be = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&be), sizeof(be));
}

const QString ConnectionLost =
    QStringLiteral("A conexão com o servidor de banco de dados foi perdida durante a operação.");
const QString PipelineBusy = QStringLiteral("A conexão ainda aguarda resultados de consultas enviadas antes.");
const QString CopyRefused = QStringLiteral(
    "O comando COPY que lê ou escreve dados pela conexão (COPY ... FROM STDIN ou TO STDOUT) não é aceito pelo "
    "programa: use SELECT para ler dados e INSERT para gravá-los.");
const QString CommitUndone = QStringLiteral(
    "A transação foi desfeita pelo servidor em vez de gravada, porque um comando dela falhou antes: nada do que ela "
    "fez foi gravado. Repita a operação.");
// libpq reads text parameters and statements up to their first NUL: a value holding one would be cut silently.
void refuseNul(const QByteArray& text)
{
    if (text.contains('\0'))
        throw WError(
            QStringLiteral("O texto informado contém um caractere nulo (código 0), que não pode ser gravado no "
                           "banco de dados. Remova esse caractere e tente de novo."));
}

// A service named in the environment is looked up whatever the keywords say: its entries would fill
// what a connection leaves to libpq (the password, a client certificate), and a missing one fails the
// connection; the session variables would set the session's time zone, date style and planner
// against the program's own. They leave the process's environment before a connection opens: the
// first one opens on the main thread before any other thread connects, and later ones find them gone
// unless something put them back.
void forgetLibpqEnvironment()
{
    for (const QStringList* names : {&LibpqServiceVariables(), &LibpqSessionVariables()})
        for (const QString& name : *names) {
            const QByteArray n = name.toLatin1();
            if (qEnvironmentVariableIsSet(n.constData()))
                qunsetenv(n.constData());  // Qt's environment functions lock on their own
        }
}

// What the person at the workstation must fix when the TLS link to the server failed; "" for any other
// failure. libpq's own text stays below it as the detail.
QString tlsFailure(const QString& msg, const PgConnectionParams& p)
{
    const QString server = p.port > 0 ? p.host + QLatin1Char(':') + QString::number(p.port) : p.host;
    const QString ca = p.sslRootCert.isEmpty() ? QStringLiteral("padrão (~/.postgresql/root.crt)")
                                               : QStringLiteral("\"%1\"").arg(p.sslRootCert);
    static const QRegularExpression missingCa(QStringLiteral("root certificate file \"([^\"]*)\" does not exist"));
    static const QRegularExpression unreadableCa(
        QStringLiteral("could not (?:read|load) root certificate file \"([^\"]*)\": ([^\n]*)"));
    static const QRegularExpression mismatch(QStringLiteral("server certificate for \"([^\"]*)\"(?: \\(and (\\d+) "
                                                            "other names?\\))? does not match host name \"([^\"]*)\""));
    if (const auto m = missingCa.match(msg); m.hasMatch() && p.sslRootCert.isEmpty())
        return QStringLiteral("A segurança da conexão (%1) confere o certificado do servidor, mas nenhum arquivo do "
                              "certificado da autoridade certificadora (CA) foi informado (nem existe \"%2\"). "
                              "Informe no campo \"Certificado da CA\" da configuração do banco de dados o arquivo "
                              ".crt da CA que emitiu o certificado do servidor (peça-o a quem cuida do servidor).")
            .arg(p.sslMode, m.captured(1));
    if (const auto m = missingCa.match(msg); m.hasMatch())
        return QStringLiteral("O arquivo do certificado da autoridade certificadora (CA) \"%1\" não existe. Informe no "
                              "campo \"Certificado da CA\" da configuração do banco de dados o arquivo .crt da CA que "
                              "emitiu o certificado do servidor (peça-o a quem cuida do servidor).")
            .arg(m.captured(1));
    if (const auto m = unreadableCa.match(msg); m.hasMatch())
        return QStringLiteral("O arquivo do certificado da autoridade certificadora (CA) \"%1\" não pôde ser lido: "
                              "%2. Informe no campo \"Certificado da CA\" um arquivo .crt legível, no formato PEM, da "
                              "CA que emitiu o certificado do servidor.")
            .arg(m.captured(1), m.captured(2).trimmed());
    if (const auto m = mismatch.match(msg); m.hasMatch()) {
        QString names = QStringLiteral("\"%1\"").arg(m.captured(1));
        if (!m.captured(2).isEmpty())
            names += QStringLiteral(" e mais %1 nome(s)").arg(m.captured(2));
        return QStringLiteral("O certificado do servidor não vale para o nome \"%1\" (foi emitido para %2). No campo "
                              "\"Servidor\", use o nome ou o endereço que consta no certificado do servidor, ou peça a "
                              "quem cuida do servidor um certificado que inclua \"%1\".")
            .arg(m.captured(3), names);
    }
    if (msg.contains(QLatin1String("does not match host name")) ||
        msg.contains(QLatin1String("could not get server's host name from server certificate")))
        return QStringLiteral(
                   "O certificado do servidor não vale para o nome \"%1\". No campo \"Servidor\", use o nome "
                   "ou o endereço que consta no certificado do servidor, ou peça a quem cuida do servidor um "
                   "certificado que inclua \"%1\".")
            .arg(p.host);
    if (msg.contains(QLatin1String("certificate verify failed")))
        return QStringLiteral("O certificado do servidor %1 não foi emitido pela autoridade certificadora (CA) do "
                              "arquivo %2: este computador não pode ter certeza de que fala com o servidor do "
                              "escritório. Confira no campo \"Certificado da CA\" se o arquivo é o da CA que emitiu o "
                              "certificado do servidor (peça-o a quem cuida do servidor) e se o campo \"Servidor\" "
                              "aponta para o servidor certo.")
            .arg(server, ca);
    if (msg.contains(QLatin1String("server does not support SSL, but SSL was required")))
        return QStringLiteral("O servidor %1 não aceita conexões criptografadas (TLS), e a segurança escolhida para "
                              "esta conexão as exige. No servidor, ative ssl = on no postgresql.conf, com o "
                              "certificado e a chave dele (ssl_cert_file, ssl_key_file), e reinicie o PostgreSQL; "
                              "confira também se o campo \"Servidor\" aponta para o servidor certo.")
            .arg(server);
    if (msg.contains(QLatin1String("channel binding")))
        return QStringLiteral("O servidor %1 não autenticou a conexão com SCRAM (scram-sha-256) ligado ao canal "
                              "criptografado, e a senha não é enviada de outra forma. No pg_hba.conf do servidor, use "
                              "o método scram-sha-256 na linha hostssl deste computador e grave de novo a senha do "
                              "usuário com password_encryption = scram-sha-256.")
            .arg(server);
    return {};
}

// Sends one statement with its bound parameters (the results are read by the caller). A typed array
// goes in binary with its array type; every other parameter's type the server infers.
int sendParams(PGconn* conn, const QByteArray& text, const QVariantList& params)
{
    const int n = static_cast<int>(params.size());
    QVector<QByteArray> store(n);
    QVector<const char*> values(n);
    QVector<int> lengths(n), formats(n);
    QVector<Oid> types(n, 0);
    for (int i = 0; i < n; ++i) {
        const QVariant& p = params.at(i);
        bool binary = false;
        if (p.metaType() == QMetaType::fromType<PgArray>()) {
            const PgArray a = p.value<PgArray>();
            store[i] = a.encode();
            types[i] = a.arrayType();
            binary = true;
            values[i] = store[i].constData();
        } else if (p.isNull() || !p.isValid()) {
            values[i] = nullptr;
        } else {
            store[i] = paramText(p, &binary);
            if (!binary)
                refuseNul(store[i]);
            values[i] = store[i].constData();
        }
        lengths[i] = static_cast<int>(store[i].size());
        formats[i] = binary ? 1 : 0;
    }
    return PQsendQueryParams(conn, text.constData(), n, types.constData(), values.constData(), lengths.constData(),
                             formats.constData(), 0);
}

// The ISO date "yyyy-mm-dd" at the start of a text, read digit by digit; an invalid date when the
// text does not start so. QDate::fromString with a format goes through the date-time parser,
// which asks for the local time zone on every call (a status of the zone file each time), and a
// grid reads a date in every row.
QDate isoDate(const char* p, qsizetype n)
{
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return {};
    int v[8];
    const int at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i) {
        const char c = p[at[i]];
        if (c < '0' || c > '9')
            return {};
        v[i] = c - '0';
    }
    return QDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

}  // namespace

// ---------------------------------------------------------------- PgArray

unsigned PgArray::arrayType() const
{
    switch (m_element) {
    case Integer:
        return 1007;
    case Bigint:
        return 1016;
    case Date:
        return 1182;
    case Timestamp:
        return 1115;
    case Text:
        return 1009;
    }
    return 0;
}

namespace {

// An element as the refusal names it; dates in full, since ISO text stops at year 9999.
QString shownElement(const QVariant& v)
{
    auto date = [](const QDate& d) {
        return QStringLiteral("%1-%2-%3")
            .arg(d.year())
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    };
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? date(v.toDate()) : QStringLiteral("data inválida");
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? date(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"))
                           : QStringLiteral("data e hora inválidas");
    }
    return v.toString();
}

[[noreturn]] void refuseElement(const QVariant& v, const QString& what, const char* state)
{
    throw PgError(QStringLiteral("O valor \"%1\" de uma lista enviada ao banco de dados não é %2: a lista não foi "
                                 "enviada.")
                      .arg(shownElement(v), what),
                  QString::fromLatin1(state));
}

// The element as a whole number within [low, high], or refused: never a number wrapped, a fraction cut
// or a text that is no number read as 0.
qint64 wholeElement(const QVariant& v, qint64 low, qint64 high)
{
    bool ok = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Bool:
        n = v.toLongLong(&ok);
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong(&ok);
        ok = ok && u <= qulonglong(std::numeric_limits<qint64>::max());
        n = qint64(u);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // 2^63 itself is past a bigint
        ok = std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        n = ok ? qint64(d) : 0;
        break;
    }
    default:
        n = v.toString().trimmed().toLongLong(&ok);
        break;
    }
    if (!ok || n < low || n > high)
        refuseElement(v, QStringLiteral("um número inteiro entre %1 e %2").arg(low).arg(high), ok ? "22003" : "22P02");
    return n;
}

// Julian day of the element's date, within the server's range for the type (the first day of 4713 BC up
// to its last date), or refused.
qint64 julianElement(const QVariant& v, const QDate& d, qint64 endJulian, const QString& what)
{
    if (!d.isValid())
        refuseElement(v, what, "22007");
    const qint64 jd = d.toJulianDay();
    if (jd < 0 || jd >= endJulian)
        refuseElement(v, what, "22008");
    return jd;
}

}  // namespace

QByteArray PgArray::encode() const
{
    // dates and timestamps count from 2000-01-01 (days; microseconds, whole seconds here)
    constexpr qint64 Epoch = 2451545;           // Julian day of 2000-01-01
    constexpr qint64 DateEnd = 2147483494;      // Julian day past the server's last date (5874897-12-31)
    constexpr qint64 TimestampEnd = 109203528;  // Julian day past its last timestamp (294276-12-31)
    const bool nulls =
        std::any_of(m_values.begin(), m_values.end(), [](const QVariant& v) { return v.isNull() || !v.isValid(); });
    QByteArray out;
    appendBigEndian<qint32>(out, m_values.isEmpty() ? 0 : 1);  // dimensions
    appendBigEndian<qint32>(out, nulls ? 1 : 0);
    appendBigEndian<quint32>(out, m_element);
    if (!m_values.isEmpty()) {
        appendBigEndian<qint32>(out, qint32(m_values.size()));
        appendBigEndian<qint32>(out, 1);  // lower bound
    }
    for (const QVariant& v : m_values) {
        if (v.isNull() || !v.isValid()) {
            appendBigEndian<qint32>(out, -1);
            continue;
        }
        switch (m_element) {
        case Integer:
            appendBigEndian<qint32>(out, 4);
            appendBigEndian<qint32>(
                out, qint32(wholeElement(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())));
            break;
        case Bigint:
            appendBigEndian<qint32>(out, 8);
            appendBigEndian<qint64>(
                out, wholeElement(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
            break;
        case Date: {
            const qint64 jd = julianElement(v, v.toDate(), DateEnd, QStringLiteral("uma data válida"));
            appendBigEndian<qint32>(out, 4);
            appendBigEndian<qint32>(out, qint32(jd - Epoch));
            break;
        }
        case Timestamp: {
            const QDateTime t = v.toDateTime();
            const QString what = QStringLiteral("uma data e hora válida");
            if (!t.isValid())
                refuseElement(v, what, "22007");
            const qint64 jd = julianElement(v, t.date(), TimestampEnd, what);
            const qint64 seconds = (jd - Epoch) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
            appendBigEndian<qint32>(out, 8);
            appendBigEndian<qint64>(out, seconds * 1000000);
            break;
        }
        case Text: {
            const QByteArray text = v.toString().toUtf8();
            refuseNul(text);
            appendBigEndian<qint32>(out, qint32(text.size()));
            out.append(text);
            break;
        }
        }
    }
    return out;
}

PgError::PgError(QString message, QString sqlState, QString detail, QString statement)
    : WError(std::move(message)), m_sqlState(std::move(sqlState)), m_detail(std::move(detail)),
      m_statement(std::move(statement))
{}

// ---------------------------------------------------------------- PgValue

QString PgValue::toString() const
{
    if (m_null)
        return {};
    if (m_type == OidBool)
        return m_raw == "t" ? QStringLiteral("1") : QStringLiteral("0");
    return QString::fromUtf8(m_raw);
}

int PgValue::toInt(int ifNull) const
{
    if (m_null)
        return ifNull;
    if (m_type == OidBool)
        return m_raw == "t" ? 1 : 0;
    bool ok = false;
    int v = m_raw.trimmed().toInt(&ok);
    if (!ok)
        v = static_cast<int>(m_raw.trimmed().toDouble(&ok));
    return ok ? v : ifNull;
}

qint64 PgValue::toInt64(qint64 ifNull) const
{
    if (m_null)
        return ifNull;
    if (m_type == OidBool)
        return m_raw == "t" ? 1 : 0;
    bool ok = false;
    qint64 v = m_raw.trimmed().toLongLong(&ok);
    if (!ok)
        v = static_cast<qint64>(m_raw.trimmed().toDouble(&ok));
    return ok ? v : ifNull;
}

double PgValue::toDouble(double ifNull) const
{
    if (m_null)
        return ifNull;
    bool ok = false;
    double v = m_raw.trimmed().toDouble(&ok);
    return ok ? v : ifNull;
}

bool PgValue::toBool() const
{
    if (m_null)
        return false;
    const QByteArray t = m_raw.trimmed().toLower();
    return t == "1" || t == "t" || t == "true";
}

QDate PgValue::toDate() const
{
    if (m_null)
        return {};
    // what the parser gives for a date in the server's own form, without the parser; anything else
    // still goes to it
    const QDate d = isoDate(m_raw.constData(), m_raw.size());
    if (d.isValid())
        return d;
    return QDate::fromString(QString::fromLatin1(m_raw.left(10)), QStringLiteral("yyyy-MM-dd"));
}

QDateTime PgValue::toDateTime() const
{
    if (m_null)
        return {};
    // ISO output: "yyyy-mm-dd hh:mm:ss[.frac][+tz]"; a date alone reads as midnight.
    const QString s = QString::fromLatin1(m_raw);
    const QDate d = toDate();
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (s.size() >= 19)
        t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

QByteArray PgValue::toBytes() const
{
    if (m_null)
        return {};
    if (m_type != OidBytea)
        return m_raw;
    size_t len = 0;
    unsigned char* out = PQunescapeBytea(reinterpret_cast<const unsigned char*>(m_raw.constData()), &len);
    if (!out)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(len));
    PQfreemem(out);
    return bytes;
}

QVariant PgValue::toVariant() const
{
    if (m_null)
        return {};
    switch (m_type) {
    case OidBool:
        return toBool() ? 1 : 0;
    case OidInt2:
    case OidInt4:
        return toInt();
    case OidInt8:
        return toInt64();
    case OidFloat4:
    case OidFloat8:
    case OidNumeric:
        return toDouble();
    case OidDate:
        return toDate();
    case OidTimestamp:
    case OidTimestampTz:
        return toDateTime();
    case OidBytea:
        return toBytes();
    default:
        return toString();
    }
}

// ---------------------------------------------------------------- PgResult

PgResult::PgResult(pg_result* res) : m_res(res, [](pg_result* r) { PQclear(r); }) {}

int PgResult::rowCount() const { return m_res ? PQntuples(m_res.get()) : 0; }
int PgResult::columnCount() const { return m_res ? PQnfields(m_res.get()) : 0; }

QString PgResult::columnName(int col) const
{
    if (!m_res || col < 0 || col >= columnCount())
        return {};
    return QString::fromUtf8(PQfname(m_res.get(), col));
}

int PgResult::columnDeclaredSize(int col) const
{
    if (!m_res || col < 0 || col >= columnCount())
        return 0;
    const unsigned type = PQftype(m_res.get(), col);
    const int mod = PQfmod(m_res.get(), col);
    constexpr unsigned OidBpchar = 1042, OidVarchar = 1043;
    return (type == OidBpchar || type == OidVarchar) && mod > 4 ? mod - 4 : 0;
}

unsigned PgResult::columnType(int col) const
{
    if (!m_res || col < 0 || col >= columnCount())
        return 0;
    return PQftype(m_res.get(), col);
}

int PgResult::columnIndex(const QString& name) const
{
    if (!m_res)
        return -1;
    if (m_index.isEmpty()) {
        // The first column of a name wins.
        for (int c = columnCount() - 1; c >= 0; --c)
            m_index.insert(columnName(c).toLower(), c);
    }
    return m_index.value(name.toLower(), -1);
}

QString PgResult::commandTag() const { return m_res ? QString::fromLatin1(PQcmdStatus(m_res.get())) : QString(); }

qint64 PgResult::affectedRows() const
{
    if (!m_res)
        return 0;
    return QByteArray(PQcmdTuples(m_res.get())).toLongLong();
}

PgValue PgResult::value(int row, int col) const
{
    if (!m_res || row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return {};
    pg_result* r = m_res.get();
    if (PQgetisnull(r, row, col))
        return PgValue({}, true, PQftype(r, col));
    return PgValue(QByteArray(PQgetvalue(r, row, col), PQgetlength(r, row, col)), false, PQftype(r, col));
}

qsizetype PgResult::valueLength(int row, int col) const
{
    if (!m_res || row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return 0;
    return PQgetlength(m_res.get(), row, col);
}

bool PgResult::isNull(int row, int col) const
{
    if (!m_res || row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return true;
    return PQgetisnull(m_res.get(), row, col) != 0;
}

QString PgResult::text(int row, int col) const
{
    if (isNull(row, col))
        return {};
    pg_result* r = m_res.get();
    const char* v = PQgetvalue(r, row, col);
    if (PQftype(r, col) == OidBool)
        return std::strcmp(v, "t") == 0 ? QStringLiteral("1") : QStringLiteral("0");
    return QString::fromUtf8(v, PQgetlength(r, row, col));
}

PgValue PgResult::value(int row, const QString& column) const
{
    const int col = columnIndex(column);
    if (col < 0)
        throw PgError(QStringLiteral("Coluna não encontrada no resultado: %1").arg(column));
    return value(row, col);
}

// ---------------------------------------------------------------- PgConnection

PgConnection::PgConnection() = default;

PgConnection::~PgConnection() { close(); }

const QStringList& LibpqRoutingVariables()
{
    static const QStringList names{
        QStringLiteral("PGHOST"),           QStringLiteral("PGHOSTADDR"),    QStringLiteral("PGPORT"),
        QStringLiteral("PGSERVICE"),        QStringLiteral("PGSERVICEFILE"), QStringLiteral("PGSYSCONFDIR"),
        QStringLiteral("PGSSLMODE"),        QStringLiteral("PGSSLROOTCERT"), QStringLiteral("PGSSLMINPROTOCOLVERSION"),
        QStringLiteral("PGCHANNELBINDING"), QStringLiteral("PGGSSENCMODE"),  QStringLiteral("PGTARGETSESSIONATTRS"),
        QStringLiteral("PGOPTIONS"),        QStringLiteral("PGREQUIRESSL")};
    return names;
}

const QStringList& LibpqServiceVariables()
{
    static const QStringList names{QStringLiteral("PGSERVICE"), QStringLiteral("PGSERVICEFILE"),
                                   QStringLiteral("PGSYSCONFDIR")};
    return names;
}

const QStringList& LibpqSessionVariables()
{
    static const QStringList names{QStringLiteral("PGDATESTYLE"), QStringLiteral("PGTZ"), QStringLiteral("PGGEQO")};
    return names;
}

QByteArray PgConnectionText(const PgConnectionParams& params)
{
    if (params.host.trimmed().isEmpty())
        throw PgError(QStringLiteral("Servidor do banco de dados não informado: informe o nome ou o endereço do "
                                     "servidor, ou a pasta do soquete deste computador."),
                      QStringLiteral("08001"));
    QByteArray text;
    // Every value quoted as libpq reads it inside single quotes; an empty one stands as given.
    auto add = [&](const char* key, const QString& value) {
        QByteArray v = value.toUtf8();
        refuseNul(v);
        v.replace('\\', "\\\\").replace('\'', "\\'");
        if (!text.isEmpty())
            text += ' ';
        text += key;
        text += "='";
        text += v;
        text += '\'';
    };
    add("dbname", params.database);
    if (!params.user.isEmpty())
        add("user", params.user);
    add("host", params.host);
    add("hostaddr", QString());  // the host's own address, never one of the environment's
    add("port", QString::number(params.port > 0 ? params.port : 5432));
    add("sslmode", params.sslMode.isEmpty() ? QStringLiteral("prefer") : params.sslMode);
    add("sslrootcert", params.sslRootCert);  // empty: libpq's ~/.postgresql/root.crt
    add("channel_binding", params.channelBinding.isEmpty() ? QStringLiteral("prefer") : params.channelBinding);
    add("ssl_min_protocol_version", QStringLiteral("TLSv1.2"));
    // With a Kerberos ticket at hand libpq would encrypt with GSS instead of TLS, whatever sslmode asks.
    add("gssencmode", QStringLiteral("disable"));
    add("target_session_attrs", QStringLiteral("any"));
    add("options", QString());
    add("connect_timeout", QString::number(params.connectTimeout > 0 ? params.connectTimeout : 15));
    add("application_name", params.applicationName.isEmpty() ? QStringLiteral("tavrino4") : params.applicationName);
    add("client_encoding", QStringLiteral("UTF8"));
    return text;
}

void PgConnection::open(const PgConnectionParams& params)
{
    close();
    m_params = params;

    // The connection text goes as dbname, which libpq reads as a whole text of keywords (the password
    // apart): no environment variable or service entry takes the place of any routing keyword.
    forgetLibpqEnvironment();
    const QByteArray text = PgConnectionText(params);
    const QByteArray password = params.password.toUtf8();
    refuseNul(password);
    const char* const keys[] = {"dbname", password.isEmpty() ? nullptr : "password", nullptr};
    const char* const values[] = {text.constData(), password.constData(), nullptr};

    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn)
        throw PgError(QStringLiteral("Sem memória para abrir a conexão"));
    if (PQstatus(conn) != CONNECTION_OK) {
        QString msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        const QString tls = tlsFailure(msg, params);
        if (!tls.isEmpty()) {
            PQfinish(conn);
            throw PgError(tls, QStringLiteral("08001"), msg);
        }
        // libpq prefixes its messages with the address it tried; keep the reason.
        static const QRegularExpression fatal(QStringLiteral("FATAL:\\s*(.*)$"),
                                              QRegularExpression::DotMatchesEverythingOption);
        auto m = fatal.match(msg);
        QString state;
        if (m.hasMatch()) {
            msg = m.captured(1).trimmed();
            if (msg.contains(QLatin1String("password authentication failed")))
                state = QStringLiteral("28P01");
            else if (msg.contains(QLatin1String("does not exist")) && msg.contains(QLatin1String("database")))
                state = QStringLiteral("3D000");
            else if (msg.contains(QLatin1String("the database system is")))
                state = QStringLiteral("57P03");  // starting up, shutting down, in recovery
            else if (msg.contains(QLatin1String("too many clients")) ||
                     msg.contains(QLatin1String("remaining connection slots")))
                state = QStringLiteral("53300");
            else
                state = QStringLiteral("28000");
        } else {
            state = QStringLiteral("08001");
        }
        PQfinish(conn);
        throw PgError(msg, state);
    }
    m_conn = conn;
    ++m_sessionSerial;
    PQsetNoticeReceiver(m_conn, noticeReceiver, &m_notices);
    try {
        exec(QString::fromLatin1(SessionSettings));
        for (const auto& [name, value] : params.sessionSettings)
            exec(QStringLiteral("SELECT set_config($1, $2, false)"), {name, value});
        if (m_afterConnect)
            m_afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
}

void PgConnection::setSessionSetting(const QString& name, const QString& value)
{
    if (m_conn && inTransaction())
        throw WError(QStringLiteral("A configuração %1 da sessão não pode mudar dentro de uma transação.").arg(name));
    auto& settings = m_params.sessionSettings;
    const auto it = std::find_if(settings.begin(), settings.end(), [&](const auto& s) { return s.first == name; });
    if (it != settings.end())
        it->second = value;
    else
        settings.push_back({name, value});
    if (m_conn)
        exec(QStringLiteral("SELECT set_config($1, $2, false)"), {name, value});
}

void PgConnection::close()
{
    m_inTransaction = false;
    m_transactionLost = false;
    m_reopenPending = false;
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

bool PgConnection::isOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

QString PgConnection::databaseName() const { return m_conn ? QString::fromUtf8(PQdb(m_conn)) : QString(); }

int PgConnection::serverVersion() const { return m_conn ? PQserverVersion(m_conn) : 0; }

void PgConnection::ensureOpen() const
{
    if (!m_conn)
        throw PgError(QStringLiteral("Conexão com o banco de dados não está aberta"), QStringLiteral("08003"));
}

const QString& PgConnection::ReconnectedNotice()
{
    static const QString text =
        QStringLiteral("A conexão com o servidor de banco de dados foi perdida e restabelecida.");
    return text;
}

bool PgConnection::lostBeforeSending()
{
    if (PQstatus(m_conn) != CONNECTION_OK || PQsocket(m_conn) < 0)
        return true;
    // An idle connection has nothing to read but the server's farewell (a FATAL message, then end of
    // file) or a notification; a few reads tell them apart without waiting.
    const qsizetype notices = m_notices.size();
    for (int i = 0; i < 8; ++i) {
        pollfd pfd{PQsocket(m_conn), POLLIN, 0};
        if (poll(&pfd, 1, 0) <= 0)
            return false;
        if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
            while (m_notices.size() > notices)  // the farewell is no notice of the caller's
                m_notices.removeLast();
            return true;
        }
    }
    return false;
}

bool PgConnection::prepareStatement(const QString& sql)
{
    if (m_conn ? lostBeforeSending() : m_reopenPending) {
        const bool transactionLost = m_transactionLost || m_inTransaction;
        const PgConnectionParams params = m_params;
        try {
            open(params);
        } catch (const WError& e) {
            // The next statement tries again: the server may be back by then.
            m_reopenPending = true;
            m_transactionLost = transactionLost;
            const auto* pg = dynamic_cast<const PgError*>(&e);
            throw PgError(
                QStringLiteral("A conexão com o servidor de banco de dados foi perdida e não pôde ser restabelecida."),
                pg && !pg->sqlState().isEmpty() ? pg->sqlState() : QStringLiteral("08006"), e.message(), sql);
        }
        m_transactionLost = transactionLost;
        if (m_onReconnect)
            m_onReconnect(ReconnectedNotice());
    }
    if (!m_transactionLost)
        return false;
    static const QRegularExpression firstWord(QStringLiteral("^\\s*([A-Za-z]+)"));
    const QString verb = firstWord.match(sql).captured(1).toUpper();
    if (verb == QLatin1String("ROLLBACK") || verb == QLatin1String("ABORT")) {
        m_transactionLost = false;  // the server undid it when the connection dropped
        return true;
    }
    if (verb == QLatin1String("BEGIN") || verb == QLatin1String("START")) {
        m_transactionLost = false;
        return false;
    }
    if (verb == QLatin1String("COMMIT") || verb == QLatin1String("END"))
        m_transactionLost = false;
    throw PgError(QStringLiteral("A conexão com o servidor de banco de dados caiu no meio de uma operação e foi "
                                 "restabelecida; nada do que a operação fez foi gravado. Repita a operação."),
                  QStringLiteral("08007"), {}, sql);
}

PgResult PgConnection::exec(const QString& sql) { return run(sql, nullptr, nullptr); }

PgResult PgConnection::exec(const QString& sql, const QVariantList& params) { return run(sql, &params, nullptr); }

PgResult PgConnection::execAsync(const QString& sql, const QVariantList& params, const WaitHook& hook)
{
    return run(sql, &params, &hook);
}

PgResult PgConnection::run(const QString& sql, const QVariantList* params, const WaitHook* hook,
                           const RowHandler* onRow)
{
    if (m_conn && PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF)  // a PgPipeline's statements hold it
        throw PgError(PipelineBusy, QStringLiteral("55000"), {}, sql);
    // A text of several statements runs as one transaction, but a COPY TO STDOUT that ends before it is
    // stopped lets the statements after it run and commit: such a text is refused before anything is sent.
    if (!params && sql.contains(QLatin1String("copy"), Qt::CaseInsensitive) && PgSqlText::CopiesThroughConnection(sql))
        throw PgError(CopyRefused, QStringLiteral("0A000"), {}, sql);
    if (prepareStatement(sql))
        return PgResult();
    ensureOpen();
    const QByteArray text = sql.toUtf8();
    refuseNul(text);
    const int sent = params ? sendParams(m_conn, text, *params) : PQsendQuery(m_conn, text.constData());
    if (!sent) {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            m_transactionLost = m_transactionLost || m_inTransaction;
            throw PgError(ConnectionLost, QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(),
                          sql);
        }
        throw errorOf(nullptr, m_conn, sql);
    }

    if (onRow)
        PQsetSingleRowMode(m_conn);

    // Before each result: wait until it can be read, letting the hook run (and cancel) while the server works.
    QElapsedTimer sinceHook;
    sinceHook.start();
    bool cancelSent = false;
    auto waitReady = [&] {
        while (PQisBusy(m_conn)) {
            pollfd pfd{PQsocket(m_conn), POLLIN, 0};
            const int timeout = hook ? 50 : -1;
            int rc = poll(&pfd, 1, timeout);
            if (rc < 0 && errno != EINTR)
                return;
            if (!PQconsumeInput(m_conn))
                return;
            if (hook && *hook && !cancelSent && sinceHook.elapsed() >= 40) {
                sinceHook.restart();
                if ((*hook)()) {
                    cancel();
                    cancelSent = true;
                }
            }
        }
    };

    // Every statement of the text gives its own result: the first error wins, the last result is returned.
    PGresult* last = nullptr;
    PGresult* failure = nullptr;
    bool copyRefused = false;
    bool stopped = false;
    std::exception_ptr rowError;
    for (;;) {
        waitReady();
        PGresult* r = PQgetResult(m_conn);
        if (!r)
            break;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) {
            // libpq answers a COPY state again and again until it is ended: ended here, as an error.
            PQclear(r);
            copyRefused = true;
            endCopy(st);
        } else if (st == PGRES_SINGLE_TUPLE) {
            const PgResult row(r);
            if (!stopped && !failure) {
                // The caller's error too ends the statement here, so the connection is left ready.
                try {
                    stopped = !(*onRow)(row);
                } catch (...) {
                    rowError = std::current_exception();
                    stopped = true;
                }
                if (stopped)
                    cancel();
            }
        } else if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
            if (!failure)
                failure = r;
            else
                PQclear(r);
        } else {
            if (last)
                PQclear(last);
            last = r;
        }
    }
    // A statement cut off by a dropped connection is never sent again: the caller hears of it, and
    // when it ran inside a transaction, what follows is refused until the caller rolls back.
    const bool dropped = PQstatus(m_conn) != CONNECTION_OK;
    if (dropped)
        m_transactionLost = m_transactionLost || m_inTransaction;
    else
        m_inTransaction = inTransaction();
    // The cancel that stopped the rows is no error of the caller's.
    if (failure && stopped && fieldText(failure, PG_DIAG_SQLSTATE) == u"57014") {
        PQclear(failure);
        failure = nullptr;
    }
    if (rowError) {
        if (failure)
            PQclear(failure);
        if (last)
            PQclear(last);
        std::rethrow_exception(rowError);
    }
    if (copyRefused && !dropped) {
        const QString detail = failure ? fieldText(failure, PG_DIAG_MESSAGE_PRIMARY) : QString();
        if (failure)
            PQclear(failure);
        if (last)
            PQclear(last);
        throw PgError(CopyRefused, QStringLiteral("0A000"), detail, sql);
    }
    if (failure) {
        PgError err = errorOf(failure, m_conn, sql);
        PQclear(failure);
        if (last)
            PQclear(last);
        if (dropped)
            throw PgError(ConnectionLost, err.sqlState().isEmpty() ? QStringLiteral("08006") : err.sqlState(),
                          err.message(), sql);
        throw err;
    }
    if (dropped) {
        if (last)
            PQclear(last);
        throw PgError(ConnectionLost, QStringLiteral("08006"), QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(),
                      sql);
    }
    // The server answers the COMMIT of a transaction that failed earlier (an error caught and let go)
    // with ROLLBACK: nothing of it was kept, and the caller must not go on as if it had been.
    if (last && std::strcmp(PQcmdStatus(last), "ROLLBACK") == 0) {
        const QStringView verb = PgSqlText::FirstWord(sql);
        if (verb.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0 ||
            verb.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) {
            PQclear(last);
            throw PgError(CommitUndone, QStringLiteral("25P02"), {}, sql);
        }
    }
    return PgResult(last);
}

void PgConnection::endCopy(int state)
{
    const auto st = static_cast<ExecStatusType>(state);
    // COPY FROM STDIN: ended with a failure, so the server undoes the statement and says so.
    if (st == PGRES_COPY_IN || st == PGRES_COPY_BOTH)
        PQputCopyEnd(m_conn, "COPY pela conexão não é aceito pelo programa");
    if (st != PGRES_COPY_OUT && st != PGRES_COPY_BOTH)
        return;
    // COPY TO STDOUT: the server is stopped and what it already sent is read and dropped.
    cancel();
    for (;;) {
        char* buffer = nullptr;
        const int n = PQgetCopyData(m_conn, &buffer, 1);
        if (buffer)
            PQfreemem(buffer);
        if (n > 0)
            continue;
        if (n < 0)
            return;  // the copy ended (-1) or the connection failed (-2)
        pollfd pfd{PQsocket(m_conn), POLLIN, 0};
        if (poll(&pfd, 1, 1000) < 0 && errno != EINTR)
            return;
        if (!PQconsumeInput(m_conn))
            return;
    }
}

PgResult PgConnection::describe(const QString& sql)
{
    if (m_conn && PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF)
        throw PgError(PipelineBusy, QStringLiteral("55000"), {}, sql);
    if (prepareStatement(sql))
        return PgResult();
    ensureOpen();
    const QByteArray text = sql.toUtf8();
    refuseNul(text);
    // the unnamed statement: the next statement sent replaces it
    auto checked = [&](PGresult* r) {
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            return PgResult(r);
        const bool dropped = PQstatus(m_conn) != CONNECTION_OK;
        PgError err = errorOf(r, m_conn, sql);
        PQclear(r);
        if (dropped) {
            m_transactionLost = m_transactionLost || m_inTransaction;
            throw PgError(ConnectionLost, err.sqlState().isEmpty() ? QStringLiteral("08006") : err.sqlState(),
                          err.message(), sql);
        }
        m_inTransaction = inTransaction();
        throw err;
    };
    checked(PQprepare(m_conn, "", text.constData(), 0, nullptr));
    return checked(PQdescribePrepared(m_conn, ""));
}

PgResult PgConnection::execRows(const QString& sql, const QVariantList& params, const RowHandler& onRow)
{
    return run(sql, &params, nullptr, &onRow);
}

QString PgConnection::procCallText(const QString& name, const PgNamedParams& params, QVariantList* values)
{
    QString sql = QStringLiteral("SELECT * FROM dbo.") + name.toLower() + QLatin1Char('(');
    for (int i = 0; i < params.size(); ++i) {
        QString p = params[i].first;
        if (p.startsWith(QLatin1Char('@')))
            p.remove(0, 1);
        if (i)
            sql += QStringLiteral(", ");
        sql += p.toLower() + QStringLiteral(" => $") + QString::number(i + 1);
        values->append(params[i].second);
    }
    sql += QLatin1Char(')');
    return sql;
}

PgResult PgConnection::callProc(const QString& name, const PgNamedParams& params)
{
    QVariantList values;
    const QString sql = procCallText(name, params, &values);
    return run(sql, &values, nullptr);
}

PgResult PgConnection::callProcAsync(const QString& name, const PgNamedParams& params, const WaitHook& hook)
{
    QVariantList values;
    const QString sql = procCallText(name, params, &values);
    return run(sql, &values, &hook);
}

PgValue PgConnection::scalar(const QString& sql, const QVariantList& params)
{
    PgResult r = params.isEmpty() ? exec(sql) : exec(sql, params);
    return r.value(0, 0);
}

void PgConnection::begin() { exec(QStringLiteral("BEGIN")); }
void PgConnection::commit() { exec(QStringLiteral("COMMIT")); }
void PgConnection::rollback()
{
    if (m_transactionLost) {  // nothing left on the server to undo
        m_transactionLost = false;
        return;
    }
    if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        exec(QStringLiteral("ROLLBACK"));
}

bool PgConnection::inTransaction() const
{
    if (m_transactionLost)
        return true;
    if (!m_conn)
        return false;
    const auto st = PQtransactionStatus(m_conn);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

void PgConnection::cancel()
{
    if (!m_conn)
        return;
    PGcancel* c = PQgetCancel(m_conn);
    if (!c)
        return;
    char err[256];
    PQcancel(c, err, sizeof err);
    PQfreeCancel(c);
}

QString PgConnection::quoteIdentifier(const QString& name) const
{
    ensureOpen();
    const QByteArray u = name.toUtf8();
    char* q = PQescapeIdentifier(m_conn, u.constData(), static_cast<size_t>(u.size()));
    if (!q)
        throw errorOf(nullptr, m_conn, QString());
    QString out = QString::fromUtf8(q);
    PQfreemem(q);
    return out;
}

QString PgConnection::quoteLiteral(const QString& text) const
{
    ensureOpen();
    const QByteArray u = text.toUtf8();
    refuseNul(u);
    char* q = PQescapeLiteral(m_conn, u.constData(), static_cast<size_t>(u.size()));
    if (!q)
        throw errorOf(nullptr, m_conn, QString());
    QString out = QString::fromUtf8(q);
    PQfreemem(q);
    return out;
}

QString PgConnection::encryptPassword(const QString& password, const QString& role) const
{
    ensureOpen();
    char* h = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), role.toUtf8().constData(), nullptr);
    if (!h)
        throw errorOf(nullptr, m_conn, QString());
    QString out = QString::fromUtf8(h);
    PQfreemem(h);
    return out;
}

QStringList PgConnection::takeNotices()
{
    QStringList out;
    out.swap(m_notices);
    return out;
}

// ---------------------------------------------------------------- PgTransaction

// ---- PgPipeline ----------------------------------------------------------------------------

PgPipeline::PgPipeline(PgConnection& conn) : m_conn(conn) {}

PgPipeline::~PgPipeline() { finish(); }

void PgPipeline::add(const QString& sql, const QVariantList& params)
{
    if (m_synced)  // one batch of statements per object: add them all before send()
        throw PgError(QStringLiteral("Consultas já enviadas: aguarde os resultados antes de enviar outras."),
                      QStringLiteral("55000"), {}, sql);
    PGconn* c = m_conn.handle();
    if (!m_active) {
        if (!m_conn.isOpen())
            throw PgError(ConnectionLost, QStringLiteral("08006"), {}, sql);
        if (PQpipelineStatus(c) != PQ_PIPELINE_OFF)
            throw PgError(PipelineBusy, QStringLiteral("55000"), {}, sql);
        if (!PQenterPipelineMode(c))
            throw errorOf(nullptr, c, sql);
        m_active = true;
    }
    const QByteArray text = sql.toUtf8();
    try {
        refuseNul(text);
        if (!sendParams(c, text, params))
            throw errorOf(nullptr, c, sql);
    } catch (...) {
        finish();
        throw;
    }
    m_statements.append(sql);
}

void PgPipeline::send()
{
    if (!m_active || m_synced)
        return;
    m_synced = true;
    if (!PQpipelineSync(m_conn.handle())) {
        const PgError err = errorOf(nullptr, m_conn.handle(), m_statements.value(0));
        finish();
        throw err;
    }
}

void PgPipeline::poll()
{
    if (m_active && m_synced)
        PQconsumeInput(m_conn.handle());
}

PgResult PgPipeline::take()
{
    if (m_statements.isEmpty())
        throw PgError(QStringLiteral("Nenhuma consulta aguarda resultado."), QStringLiteral("55000"));
    send();
    PGconn* c = m_conn.handle();
    const QString sql = m_statements.takeFirst();
    PGresult* r = PQgetResult(c);
    // the statement's results end with a null one
    while (PGresult* extra = r ? PQgetResult(c) : nullptr)
        PQclear(extra);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (PQstatus(c) != CONNECTION_OK || !r || st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE ||
        st == PGRES_NONFATAL_ERROR || st == PGRES_PIPELINE_ABORTED) {
        const bool dropped = PQstatus(c) != CONNECTION_OK;
        PgError err =
            st == PGRES_PIPELINE_ABORTED
                ? PgError(QStringLiteral("Consulta não executada: uma consulta anterior do mesmo envio falhou."),
                          QStringLiteral("25P02"), {}, sql)
                : errorOf(r, c, sql);
        if (r)
            PQclear(r);
        if (dropped)
            err = PgError(ConnectionLost, QStringLiteral("08006"), err.message(), sql);
        finish();
        throw err;
    }
    if (m_statements.isEmpty())
        finish();
    return PgResult(r);
}

void PgPipeline::finish() noexcept
{
    if (!m_active)
        return;
    m_active = false;
    PGconn* c = m_conn.handle();
    if (c && PQstatus(c) == CONNECTION_OK) {
        if (!m_synced)
            PQpipelineSync(c);
        // what was not taken is read and dropped up to the sync point
        int nulls = 0;
        while (PQstatus(c) == CONNECTION_OK) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                if (++nulls > m_statements.size() + 2)
                    break;
                continue;
            }
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync)
                break;
        }
        PQexitPipelineMode(c);
    }
    m_statements.clear();
    m_synced = false;
}

PgTransaction::PgTransaction(PgConnection& conn) : m_conn(conn)
{
    if (!m_conn.inTransaction()) {
        m_conn.begin();
        return;
    }
    static std::atomic<quint64> serial{0};  // the period run's threads each open their own brackets
    m_savepoint = QStringLiteral("tavrino_sp_%1").arg(++serial);
    m_conn.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
}

PgTransaction::~PgTransaction()
{
    if (m_done)
        return;
    try {
        if (m_savepoint.isEmpty())
            m_conn.rollback();
        else if (m_conn.inTransaction()) {
            m_conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            m_conn.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        }
    } catch (...) {
        // the connection may be gone; nothing left to undo
    }
}

void PgTransaction::commit()
{
    if (m_savepoint.isEmpty())
        m_conn.commit();
    else
        m_conn.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    m_done = true;
}
