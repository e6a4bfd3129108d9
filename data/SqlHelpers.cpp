#include "SqlHelpers.h"

#include "CryptText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

#include <cmath>

namespace {

using namespace PgOid;

// The empty date: day zero of the stored date values (30/12/1899).
const QDate ZeroDate(1899, 12, 30);

QString firstValue(PgConnection& conn, const QString& sql, const QVariantList& params)
{
    try {
        const PgResult r = params.isEmpty() ? conn.exec(sql) : conn.exec(sql, params);
        if (r.rowCount() == 0 || r.columnCount() == 0)
            return {};
        return r.value(0, 0).toString().trimmed();
    } catch (const PgError& e) {
        // Callers read "" as "not there"; keep a trace of the real cause.
        qWarning().noquote() << "QueryValue:" << e.sqlState() << e.message();
    } catch (const WError& e) {
        qWarning().noquote() << "QueryValue:" << e.message();
    }
    return {};
}

// Date of a value of a DH_/D_ column; invalid when it cannot be read as a date.
QDateTime readDateTime(const PgValue& v)
{
    if (v.typeOid() == OidDate || v.typeOid() == OidTimestamp || v.typeOid() == OidTimestampTz)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = v.toDateTime();  // ISO text
    if (dt.isValid())
        return dt;
    for (const char* fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QString trimZeros(QString s)
{
    // "1.5000" -> "1.50", "1.2345" stays; at least two decimals.
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return s + QStringLiteral(".00");
    while (s.size() - dot - 1 > 2 && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    while (s.size() - dot - 1 < 2)
        s += QLatin1Char('0');
    return s;
}

QString decimalLiteral(const PgValue& v)
{
    QString raw = v.toString().trimmed();
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d{0,4})?$"));
    if (v.typeOid() == OidNumeric && plain.match(raw).hasMatch())
        return trimZeros(raw);  // exact: no round trip through double
    double d = v.toDouble();
    if (v.typeOid() == OidMoney) {
        raw.remove(QRegularExpression(QStringLiteral("[^0-9.\\-]")));
        d = raw.toDouble();
    }
    QString s = QString::number(d, 'f', 4);
    if (s == QLatin1String("-0.0000"))
        s = QStringLiteral("0.0000");
    return trimZeros(s);
}

// Inner quotes doubled (the server runs with standard_conforming_strings).
QString SqlQuoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString keyWhere(const QString& keyField) { return QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = $1"); }

}  // namespace

QString ReplaceSqlQuotes(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // A literal written by a quoting helper: copy through its closing quote.
            out += c;
            for (++i; i < n; ++i) {
                out += sql.at(i);
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        out += sql.at(++i);
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == QLatin1Char('#') && i + 1 < n && sql.at(i + 1) == QLatin1Char('#')) {
            out += QLatin1Char('\'');
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

QString LikeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString StripSqlComments(QString sql)
{
    for (;;) {
        const qsizetype start = sql.indexOf(QLatin1String("/*"));
        if (start < 0)
            break;
        const qsizetype end = sql.indexOf(QLatin1String("*/"), start + 2);
        if (end < 0) {
            sql.truncate(start);
            break;
        }
        sql.remove(start, end + 2 - start);
    }
    return sql;
}

QString QueryValue(PgConnection& conn, const QString& sql, const QVariantList& params)
{
    return firstValue(conn, ReplaceSqlQuotes(sql), params);
}

QString QueryValueWide(PgConnection& conn, const QString& sql, const QVariantList& params)
{
    return firstValue(conn, sql, params);
}

int LarguraColunaTexto(PgConnection& conn, const QString& tabela, const QString& coluna)
{
    return conn
        .scalar(QStringLiteral("SELECT coalesce(max(character_maximum_length), 0) FROM information_schema.columns "
                               "WHERE table_schema = 'dbo' AND table_name = lower($1) AND column_name = lower($2)"),
                {tabela, coluna})
        .toInt();
}

QString QueryLastValue(PgConnection& conn, const QString& table, const QString& field, const QVariant& keyValue,
                       const QString& keyField)
{
    QString sql = QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table + QLatin1Char(' ');
    QVariantList params;
    if (!keyField.isEmpty()) {
        sql += QStringLiteral("WHERE ") + keyField + QStringLiteral(" = $1 ");
        params << keyValue;
    }
    // NULLs last: one NULL row must not hide the greatest value.
    sql += QStringLiteral("ORDER BY ") + field + QStringLiteral(" DESC NULLS LAST LIMIT 1");
    const PgResult r = params.isEmpty() ? conn.exec(sql) : conn.exec(sql, params);
    if (r.rowCount() == 0)
        return {};
    return r.value(0, 0).toString();
}

QStringList QueryToStringList(PgConnection& conn, const QString& sql, const QVariantList& params,
                              const SqlProgress& progress)
{
    QStringList list;
    PgResult r;
    try {
        r = params.isEmpty() ? conn.exec(sql) : conn.exec(sql, params);
    } catch (...) {
        if (progress)
            progress(-1, 0);
        throw;
    }
    const int rows = r.rowCount();
    if (progress)
        progress(0, rows);
    for (int i = 0; i < rows; ++i) {
        QStringList fields;
        for (int c = 0; c < r.columnCount(); ++c)
            fields << r.value(i, c).toString().trimmed();
        list << fields.join(QLatin1Char(';'));
        if (progress)
            progress(i + 1, rows);
    }
    if (progress)
        progress(-1, rows);
    return list;
}

QString GetDatabaseSize(PgConnection& conn)
{
    return conn.exec(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))"))
        .value(0, 0)
        .toString()
        .trimmed();
}

qint64 InsertReturningKey(PgConnection& conn, const QString& insertReturning, const QVariantList& params)
{
    const PgResult r = params.isEmpty() ? conn.exec(insertReturning) : conn.exec(insertReturning, params);
    if (r.rowCount() == 0 || r.columnCount() == 0)
        throw WError(QStringLiteral("O registro incluído não devolveu sua chave."));
    return r.value(0, 0).toInt64();
}

void DeleteRecord(PgConnection& conn, const QString& table, const QString& keyField, const QVariant& id)
{
    conn.exec(QStringLiteral("DELETE FROM ") + table + keyWhere(keyField), {id});
}

void MarkRecord(PgConnection& conn, const QString& table, const QString& markField, int markValue,
                const QString& keyField, const QVariant& id)
{
    conn.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + markField + QStringLiteral(" = ") +
                  QString::number(markValue) + keyWhere(keyField),
              {id});
}

QString FieldToSqlLiteral(const PgValue& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeOid()) {
    case OidBool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case OidFloat4:
    case OidFloat8:
    case OidNumeric:
    case OidMoney:
        return decimalLiteral(value);
    case OidDate:
        return SqlQuoted(value.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    case OidTimestamp:
    case OidTimestampTz: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return SqlQuoted(dt.toString(QStringLiteral("dd/MM/yyyy")));
        return SqlQuoted(dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
    case OidBytea:
        return SqlQuoted(QStringLiteral("\\x") + QString::fromLatin1(value.toBytes().toHex()));
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
        return value.toString();
    default:
        return SqlQuoted(value.toString().trimmed());
    }
}

QString ListsQueryText(const QString& tableOrSql, const QString& where, const QString& orderBy,
                       const QString& extraField, const QString& valueField, const QString& displayField)
{
    if (tableOrSql.contains(QLatin1String("SELECT")))
        return tableOrSql;
    QString sql = QStringLiteral("SELECT ") + displayField;
    if (!valueField.isEmpty())
        sql += QLatin1Char(',') + valueField;
    sql += QLatin1Char(' ');
    if (!extraField.isEmpty())
        sql += QLatin1Char(',') + extraField;
    sql += QLatin1Char(' ');
    sql += QStringLiteral(" FROM ") + tableOrSql + QLatin1Char(' ');
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + where;
    sql += QLatin1Char(' ');
    // An aliased display expression orders by the expression (an alias is no ORDER BY term with AS).
    QString order = orderBy;
    if (order.isEmpty()) {
        order = displayField;
        const qsizetype as = order.indexOf(QLatin1String(" AS "));
        if (as >= 0)
            order.truncate(as);
    }
    sql += QStringLiteral("ORDER BY ") + order;
    return sql;
}

SqlLists FillListsFromQuery(PgConnection& conn, const QString& tableOrSql, const QString& where, const QString& orderBy,
                            const QString& extraField, const QString& valueField, const QString& displayField,
                            const QVariantList& params)
{
    const QString sql =
        ReplaceSqlQuotes(ListsQueryText(tableOrSql, where, orderBy, extraField, valueField, displayField));
    const PgResult r = params.isEmpty() ? conn.exec(sql) : conn.exec(sql, params);
    QString displayName = displayField;
    const qsizetype as = displayField.indexOf(QLatin1String(" AS "));
    if (as >= 0)
        displayName = displayField.mid(as + 4).trimmed();
    SqlLists lists;
    for (int i = 0; i < r.rowCount(); ++i) {
        lists.items << r.value(i, displayName).toString().trimmed();
        if (!valueField.isEmpty())
            lists.values << r.value(i, valueField).toString().trimmed();
        if (!extraField.isEmpty())
            lists.extra << r.value(i, extraField).toString().trimmed();
    }
    return lists;
}

SqlColumnRule SqlColumnRuleFor(const QString& columnName)
{
    SqlColumnRule rule;
    rule.title = columnName;
    const QString upper = columnName.toUpper();
    if (upper.startsWith(QLatin1String("PASS_"))) {
        rule.kind = SqlColumnKind::Password;
        QString digits = columnName.mid(5, 2);
        const qsizetype hash = digits.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            digits.truncate(hash);
        rule.factor = digits.toInt();
        const qsizetype h = columnName.indexOf(QLatin1Char('#'));
        if (h >= 0)
            rule.title = columnName.mid(h + 1);
    } else if (upper.startsWith(QLatin1String("MM_"))) {
        rule.kind = SqlColumnKind::Memo;
    } else if (upper.startsWith(QLatin1String("DH_"))) {
        rule.kind = SqlColumnKind::DateTime;
    } else if (upper.startsWith(QLatin1String("D_"))) {
        rule.kind = SqlColumnKind::Date;
    }
    return rule;
}

QString SqlDisplayText(const SqlColumnRule& rule, const PgValue& value)
{
    if (value.isNull())
        return {};
    switch (rule.kind) {
    case SqlColumnKind::Memo: {
        const QString s = value.toString();
        const qsizetype cr = s.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        return cr >= 0 ? s.left(cr) : s.trimmed();
    }
    case SqlColumnKind::DateTime:
    case SqlColumnKind::Date: {
        const QDateTime dt = readDateTime(value);
        if (!dt.isValid())
            return value.toString().trimmed();
        if (dt.date() == ZeroDate)
            return {};
        return dt.toString(rule.kind == SqlColumnKind::Date ? QStringLiteral("dd/MM/yyyy")
                                                            : QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    case SqlColumnKind::Password: {
        const QString s = value.toString().trimmed();
        // A password hash is never shown, whatever the column is called.
        if (s.startsWith(QLatin1String("$pbkdf2"), Qt::CaseInsensitive) ||
            s.startsWith(QLatin1String("pbkdf2"), Qt::CaseInsensitive))
            return {};
        return CryptText(s, -rule.factor);
    }
    case SqlColumnKind::Plain:
        break;
    }
    const unsigned t = value.typeOid();
    if (t == PgOid::OidNumeric || t == PgOid::OidFloat4 || t == PgOid::OidFloat8) {
        // Grids show numbers as the desktop's number texts: decimal comma, no trailing zeros, so the
        // display codes that read them back ("M", "F", "E") get the value and not the thousands.
        QString s = value.toString().trimmed();
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0 && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
            else
                s[dot] = QLatin1Char(',');
        }
        return s;
    }
    return value.toString().trimmed();
}

void SaveFileToBlobField(PgConnection& conn, const QString& table, const QString& blobField, const QString& nameField,
                         const QString& fileName, const QVariant& id, const QString& keyField)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw WError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(fileName));
    const QByteArray bytes = f.readAll();
    const QString baseName = QFileInfo(fileName).fileName();

    const bool exists = conn.exec(QStringLiteral("SELECT 1 FROM ") + table + keyWhere(keyField), {id}).rowCount() > 0;
    QVariantList params{id, bytes};
    if (exists) {
        QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + blobField + QStringLiteral(" = $2");
        if (!nameField.isEmpty()) {
            sql += QStringLiteral(", ") + nameField + QStringLiteral(" = $3");
            params << baseName;
        }
        conn.exec(sql + keyWhere(keyField), params);
    } else {
        QString cols = keyField + QStringLiteral(", ") + blobField;
        QString vals = QStringLiteral("$1, $2");
        if (!nameField.isEmpty()) {
            cols += QStringLiteral(", ") + nameField;
            vals += QStringLiteral(", $3");
            params << baseName;
        }
        conn.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols + QStringLiteral(") VALUES (") +
                      vals + QLatin1Char(')'),
                  params);
    }
}

QByteArray LoadBlobField(PgConnection& conn, const QString& table, const QString& blobField, const QVariant& id,
                         const QString& keyField)
{
    const PgResult r =
        conn.exec(QStringLiteral("SELECT ") + blobField + QStringLiteral(" FROM ") + table + keyWhere(keyField), {id});
    if (r.rowCount() == 0)
        return {};
    return r.value(0, 0).toBytes();
}

void SaveBlobFieldToFile(PgConnection& conn, const QString& table, const QString& blobField, const QString& fileName,
                         const QVariant& id, const QString& keyField)
{
    const QByteArray bytes = LoadBlobField(conn, table, blobField, id, keyField);
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw WError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

qsizetype FindJpegStart(const QByteArray& bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xD8)
            return i;
    }
    return -1;
}
