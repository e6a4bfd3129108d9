#pragma once
// Shared pieces of the day-computation suites: the small company of fixture.sql, punches typed
// before a build, the day builder inside a DSR bracket, and a day's totals as text.
#include "TestDatabase.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <ostream>

// Readable texts in gtest's failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace daycalc {

inline constexpr int E1 = 1001;
inline constexpr int E2 = 1002;
inline constexpr int Group = 1000;

inline QString hhmm(int minutes)
{
    const QString sign = minutes < 0 ? QStringLiteral("-") : QString();
    minutes = std::abs(minutes);
    return sign + QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

inline QString dayText(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

class DaySuite : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (db().scalar(QStringLiteral("SELECT count(*) FROM dbo.grupos WHERE gru_ind = 1000")).toInt() == 0) {
            QFile f(QStringLiteral(TK_FIXTURE));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << TK_FIXTURE;
            db().exec(QString::fromUtf8(f.readAll()));
        }
        // every test works inside one transaction that is rolled back: the fixture stays clean
        db().begin();
        openBracket();
    }
    void TearDown() override
    {
        db().rollback();
        DbSuite::TearDown();
    }

    void openBracket() { db().exec(QStringLiteral("SELECT dbo.dsr_criar_tabela()")); }
    void closeBracket()
    {
        db().exec(QStringLiteral("SELECT dbo.dsr_calcular_desconto_lote()"));
        db().exec(QStringLiteral("DROP TABLE pg_temp.dbtdescdsr"));
    }

    // Typed punches of a day, stored before the day is built ("+hh:mm" = the next day).
    void typePunches(int func, const QDate& day, const QString& punches)
    {
        for (const QString& p : punches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool next = p.startsWith(QLatin1Char('+'));
            const QString t = next ? p.mid(1) : p;
            db().exec(QStringLiteral("SELECT * FROM dbo.importar_marcacao(p_func => $1, p_data => $2, p_hora => $3, "
                                     "p_digitado => 1, p_calcular => 0)"),
                      {func, dayText(next ? day.addDays(1) : day), t});
        }
    }

    // Imports one punch as a clock would (badge), calculating its day; returns the status.
    int importBadge(qint64 badge, const QDate& day, const QString& time)
    {
        return db()
            .scalar(QStringLiteral("SELECT ret FROM dbo.importar_marcacao(p_grupo => $1, p_cracha => $2, "
                                   "p_data => $3, p_hora => $4)"),
                    {Group, badge, dayText(day), time})
            .toInt();
    }

    void build(int func, const QDate& d1, const QDate& d2)
    {
        db().exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                  {func, d1, d2});
    }
    void calculate(int func, const QDate& d)
    {
        db().exec(QStringLiteral("SELECT dbo.calcular_apontamento(p_func => $1, p_data1 => $2, p_data2 => $2)"),
                  {func, d});
    }

    // The day's Calculo row: "TEMPO=8:00 ATRB=8:00 ... MARCAS=EEEEAAAA".
    QString totals(int func, const QDate& d)
    {
        const PgResult r = db().exec(
            QStringLiteral("SELECT dbo.sdt_minutes(cal_tempo), dbo.sdt_minutes(cal_atrb), dbo.sdt_minutes(cal_trab), "
                           "dbo.sdt_minutes(cal_trabn), dbo.sdt_minutes(cal_extra), dbo.sdt_minutes(cal_extran), "
                           "dbo.sdt_minutes(cal_extraf), dbo.sdt_minutes(cal_extranf), dbo.sdt_minutes(cal_desconto), "
                           "dbo.sdt_minutes(cal_faltahora), dbo.sdt_minutes(cal_abono), dbo.sdt_minutes(cal_noturno), "
                           "dbo.sdt_minutes(cal_dsr), dbo.sdt_minutes(cal_ddsr), "
                           "concat(cal_marc_extra1, cal_marc_extra2, cal_marc_extra3, cal_marc_extra4, "
                           "       cal_marc_atraso1, cal_marc_atraso2, cal_marc_atraso3, cal_marc_atraso4) "
                           "FROM dbo.calculo WHERE cal_func = $1 AND cal_data = $2"),
            {func, d});
        if (r.isEmpty())
            return QStringLiteral("(no row)");
        static const char* names[] = {"TEMPO",   "ATRB", "TRAB",  "TRABN", "EXTRA", "EXTRAN", "EXTRAF",
                                      "EXTRANF", "DESC", "FALTA", "ABONO", "NOT",   "DSR",    "DDSR"};
        QStringList parts;
        for (int i = 0; i < 14; ++i)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(names[i]), hhmm(r.value(0, i).toInt()));
        parts << QStringLiteral("MARCAS=%1").arg(r.value(0, 14).toString());
        return parts.join(QLatin1Char(' '));
    }

    // The expected row: defaults of a computed workday of 8:00 with the listed values over them.
    static QString expected(const QString& overrides, const QString& hours = QStringLiteral("8:00"))
    {
        QMap<QString, QString> v;
        static const char* names[] = {"TEMPO",   "ATRB", "TRAB",  "TRABN", "EXTRA", "EXTRAN", "EXTRAF",
                                      "EXTRANF", "DESC", "FALTA", "ABONO", "NOT",   "DSR",    "DDSR"};
        for (const char* n : names)
            v[QLatin1String(n)] = QStringLiteral("0:00");
        v[QStringLiteral("TEMPO")] = hours;
        v[QStringLiteral("ATRB")] = hours;
        v[QStringLiteral("MARCAS")] = QStringLiteral("00000000");
        for (const QString& kv : overrides.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int eq = kv.indexOf(QLatin1Char('='));
            v[kv.left(eq)] = kv.mid(eq + 1);
        }
        QStringList parts;
        for (const char* n : names)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(n), v[QLatin1String(n)]);
        parts << QStringLiteral("MARCAS=%1").arg(v[QStringLiteral("MARCAS")]);
        return parts.join(QLatin1Char(' '));
    }

    // Every column of the employee's computed rows, to compare two builds.
    QString snapshot(int func)
    {
        const PgResult r =
            db().exec(QStringLiteral("SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                                     " SELECT (c.*)::text AS t FROM dbo.calculo c WHERE cal_func = $1"
                                     " UNION ALL SELECT (a.*)::text FROM dbo.aponta a WHERE apo_func = $1"
                                     " UNION ALL SELECT (p.*)::text FROM dbo.preaponta p WHERE papo_func = $1"
                                     " UNION ALL SELECT (b.*)::text FROM dbo.bcohoras b WHERE bco_func = $1"
                                     " UNION ALL SELECT (m.*)::text FROM dbo.marcacoes m WHERE mrc_func = $1) s"),
                      {func});
        return r.value(0, 0).toString();
    }
};

}  // namespace daycalc
