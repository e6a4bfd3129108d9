#include "DataScript.h"

#include "SqlHelpers.h"
#include "SqlScripts.h"
#include "UsuarioRelatorios.h"
#include "WErrors.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace {

using namespace PgOid;
constexpr int WrapWidth = 200;

struct TableInfo {
    qint64 oid = 0;
    QString name;       // as the catalog holds it
    QString qualified;  // dbo."name", as the script writes it
    QString filter;
    QStringList columns;    // the columns the INSERTs carry
    QList<unsigned> types;  // their base types
    QStringList sequenced;  // carried columns fed by a sequence (identity or serial)
    QSet<qint64> parents;   // tables of the list this one refers to
};

bool leftOut(const QString& name, unsigned baseType)
{
    if (baseType == OidBytea || baseType == OidText)
        return true;
    if (name.startsWith(QLatin1Char('_')))
        return true;
    static const QStringList names{QStringLiteral("func_automatico"), QStringLiteral("func_automatico_descricao"),
                                   QStringLiteral("reg_foto")};
    return names.contains(name.toLower());
}

// A text value as literals joined by escaped line breaks, so no literal spans two lines of the
// script (the runner trims lines, and a line reading "GO" would end the batch).
QString textLiteral(PgConnection& conn, const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return conn.quoteLiteral(text);
    QStringList parts;
    QString piece;
    auto flush = [&]() {
        if (!piece.isEmpty())
            parts << conn.quoteLiteral(piece);
        piece.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\r')) {
            flush();
            parts << QStringLiteral("E'\\r'");
        } else if (c == QLatin1Char('\n')) {
            flush();
            parts << QStringLiteral("E'\\n'");
        } else {
            piece += c;
        }
    }
    flush();
    // Adjacent escapes are merged: 'a' || E'\r\n' || 'b'.
    QStringList merged;
    for (const QString& p : parts) {
        if (!merged.isEmpty() && p.startsWith(QLatin1String("E'\\")) && merged.last().startsWith(QLatin1String("E'\\")))
            merged.last().insert(merged.last().size() - 1, p.mid(2, p.size() - 3));
        else
            merged << p;
    }
    return QLatin1Char('(') + merged.join(QStringLiteral(" || ")) + QLatin1Char(')');
}

QString valueLiteral(PgConnection& conn, const PgValue& value, unsigned baseType)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (baseType) {
    case OidBool:
        // quoted, so it reads as a boolean as well as a number
        return conn.quoteLiteral(FieldToSqlLiteral(value));
    case OidFloat4:
    case OidFloat8:
    case OidMoney:
    case OidNumeric:
    case OidDate:
    case OidTimestamp:
    case OidTimestampTz:
    case 20:
    case 21:
    case 23:
    case 26:
        return FieldToSqlLiteral(value);
    default:
        // texts as they are stored: padding and inner line breaks belong to the value
        return textLiteral(conn, value.toString());
    }
}

// The secret columns of the tables (ColunasSigilosas) are left out and named in secrets.
QList<TableInfo> readTables(PgConnection& conn, const QStringList& tables, const QStringList& filters,
                            QStringList& secrets)
{
    QList<TableInfo> infos;
    QSet<qint64> seen;
    for (int i = 0; i < tables.size(); ++i) {
        const PgResult t = conn.exec(
            QStringLiteral(
                "SELECT c.oid::bigint, c.relname::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname = 'dbo' AND c.relkind IN ('r', 'p') AND lower(c.relname) = lower($1) "
                "ORDER BY c.relname = $1 DESC LIMIT 1"),
            {tables[i].trimmed()});
        if (t.isEmpty())
            throw WError(QStringLiteral("Tabela não encontrada: ") + tables[i]);
        TableInfo info;
        info.oid = t.value(0, 0).toInt64();
        if (seen.contains(info.oid))
            continue;
        seen.insert(info.oid);
        info.name = t.value(0, 1).toString();
        info.qualified = QStringLiteral("dbo.") + conn.quoteIdentifier(info.name);
        info.filter = i < filters.size() ? filters[i] : QString();

        const PgResult cols = conn.exec(
            QStringLiteral(
                "SELECT a.attname::text, CASE WHEN ty.typtype = 'd' THEN ty.typbasetype ELSE ty.oid END::bigint, "
                "       a.attgenerated <> '', pg_get_serial_sequence($2, a.attname) IS NOT NULL "
                "FROM pg_attribute a JOIN pg_type ty ON ty.oid = a.atttypid "
                "WHERE a.attrelid = $1::bigint::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
            {info.oid, info.qualified});
        for (int r = 0; r < cols.rowCount(); ++r) {
            const QString name = cols.value(r, 0).toString();
            const auto type = static_cast<unsigned>(cols.value(r, 1).toInt64());
            if (cols.value(r, 2).toBool() || leftOut(name, type))
                continue;
            if (ColunasSigilosas().contains(TColunaSigilosa{info.name.toLower(), name.toLower()})) {
                secrets << info.name.toLower() + QLatin1Char('.') + name.toLower();
                continue;
            }
            info.columns << name;
            info.types << type;
            if (cols.value(r, 3).toBool())
                info.sequenced << name;
        }
        infos << info;
    }

    const PgResult fks = conn.exec(QStringLiteral(
        "SELECT conrelid::bigint, confrelid::bigint FROM pg_constraint WHERE contype = 'f' AND conrelid <> confrelid"));
    for (TableInfo& info : infos) {
        for (int r = 0; r < fks.rowCount(); ++r) {
            const qint64 parent = fks.value(r, 1).toInt64();
            if (fks.value(r, 0).toInt64() == info.oid && seen.contains(parent))
                info.parents.insert(parent);
        }
    }
    return infos;
}

// Parents before children, otherwise in the order given; a cycle falls back to the given order.
QList<TableInfo> parentsFirst(QList<TableInfo> pending)
{
    QList<TableInfo> ordered;
    QSet<qint64> placed;
    while (!pending.isEmpty()) {
        int pick = 0;
        for (int i = 0; i < pending.size(); ++i) {
            bool ready = true;
            for (qint64 p : pending[i].parents)
                ready = ready && placed.contains(p);
            if (ready) {
                pick = i;
                break;
            }
        }
        placed.insert(pending[pick].oid);
        ordered << pending.takeAt(pick);
    }
    return ordered;
}

}  // namespace

void GenerateDataScript(PgConnection& conn, const QStringList& tables, QStringList& script, const QStringList& filters)
{
    TBusyCursor busy;
    QStringList secrets;
    const QList<TableInfo> infos = parentsFirst(readTables(conn, tables, filters, secrets));

    QStringList out;
    if (script.isEmpty())
        out << QStringLiteral("--Script gerado em ") +
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!secrets.isEmpty())
        out << QStringLiteral("-- Colunas sigilosas não incluídas (senhas e PIN): ") +
                   secrets.join(QStringLiteral(", "));
    out << QStringLiteral("SET DateStyle = 'ISO, DMY'") << QStringLiteral("GO");

    // Children are emptied before their parents.
    for (auto it = infos.crbegin(); it != infos.crend(); ++it) {
        out << QString() << QStringLiteral("PRINT 'Apagando dados de ") + it->qualified + QLatin1Char('\'')
            << QStringLiteral("DELETE FROM ") + it->qualified + QLatin1Char(';') << QStringLiteral("GO");
    }

    for (const TableInfo& info : infos) {
        out << QString() << QStringLiteral("PRINT 'Gerando dados de ") + info.qualified + QLatin1Char('\'')
            << QString();
        // USER: the foreign-key triggers stay on (only a superuser may turn them off), hence the order.
        out << QStringLiteral("ALTER TABLE ") + info.qualified + QStringLiteral(" DISABLE TRIGGER USER;")
            << QStringLiteral("GO") << QString();

        if (!info.columns.isEmpty()) {
            QStringList quotedCols;
            for (const QString& c : info.columns)
                quotedCols << conn.quoteIdentifier(c);
            const PgResult rows = conn.exec(QStringLiteral("SELECT ") + quotedCols.join(QLatin1Char(',')) +
                                            QStringLiteral(" FROM ") + info.qualified + QLatin1Char(' ') + info.filter);
            const QString head = QStringLiteral("INSERT INTO ") + info.qualified + QStringLiteral(" (") +
                                 quotedCols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (");
            for (int r = 0; r < rows.rowCount(); ++r) {
                // A long statement goes on in the next line, but only between two values.
                QString line = head;
                for (int c = 0; c < info.columns.size(); ++c) {
                    if (line.size() > WrapWidth) {
                        out << line;
                        line.clear();
                    }
                    line += valueLiteral(conn, rows.value(r, c), info.types[c]);
                    line += c + 1 < info.columns.size() ? QStringLiteral(",") : QStringLiteral(");");
                }
                out << line;
            }
            if (rows.rowCount() > 0)
                out << QStringLiteral("GO") << QString();
        }

        // Explicit keys do not move the sequence: the next key follows the greatest one.
        for (const QString& col : info.sequenced) {
            const QString quoted = conn.quoteIdentifier(col);
            out << QStringLiteral("SELECT setval(pg_get_serial_sequence(") + conn.quoteLiteral(info.qualified) +
                       QStringLiteral(", ") + conn.quoteLiteral(col) + QStringLiteral("), COALESCE(MAX(") + quoted +
                       QStringLiteral("), 0) + 1, false) FROM ") + info.qualified + QLatin1Char(';')
                << QStringLiteral("GO");
        }
        out << QStringLiteral("ALTER TABLE ") + info.qualified + QStringLiteral(" ENABLE TRIGGER USER;")
            << QStringLiteral("GO") << QString();
    }
    script << out;
}
