#pragma once
// Shared pieces of the punch-import suites: the small company of fixture.sql with its days of
// January 2019 built, AFD lines and files made here, and the invariants every import must keep.
#include "ImportarMarcacoes.h"
#include "TDescDsrBracket.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace importtest {

inline constexpr int Group = 1000;
inline constexpr int E1 = 1001;  // PIS 12345678901, badge 501
inline constexpr int E2 = 1002;  // PIS 98765432100, badge 502
inline const QDate Period1{2019, 1, 1};
inline const QDate Period2{2019, 1, 31};
inline const QString P1 = QStringLiteral("12345678901");  // PIS of E1
inline const QString P2 = QStringLiteral("98765432100");  // PIS of E2

// The application of the wizard tests, made on first use.
inline QApplication& app()
{
    static int argc = 1;
    static char arg0[] = "timekeeping_import";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                 : new QApplication(argc, argv);
    return *a;
}

// A punch record of the AFD: NSR, "3", ddmmyyyy, hhnn, "0" + the 11-digit PIS.
inline QByteArray afdPunch(int nsr, const QString& pis, const QDateTime& t)
{
    return (QStringLiteral("%1").arg(nsr, 9, 10, QLatin1Char('0')) + QLatin1Char('3') +
            t.toString(QStringLiteral("ddMMyyyyhhmm")) + QLatin1Char('0') + pis)
        .toLatin1();
}
inline QByteArray afdHeader()
{
    return QByteArray("0000000001") + "1" + QByteArray(14, '1') + QByteArray(12, '0') +
           QByteArray("EMPRESA TESTE").leftJustified(150, ' ') + QByteArray("00004003650000001") + "01012019" +
           "31012019" + "010220191200";
}

class ImportSuite : public testdb::DbSuite {
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        if (db().scalar(QStringLiteral("SELECT count(*) FROM dbo.grupos WHERE gru_ind = 1000")).toInt() == 0) {
            QFile f(QStringLiteral(TK_FIXTURE));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << TK_FIXTURE;
            db().exec(QString::fromUtf8(f.readAll()));
        }
        db().exec(QStringLiteral("DELETE FROM dbo.marcacoes"));
        buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios"));
    }

    void buildDays(const QString& employeesSql)
    {
        TDescDsrBracket b(db());
        const PgResult r = db().exec(employeesSql);
        for (int i = 0; i < r.rowCount(); ++i)
            db().exec(QStringLiteral("SELECT dbo.criar_apontamento(p_func => $1, p_data1 => $2, p_data2 => $3)"),
                      {r.value(i, 0).toInt(), Period1, Period2});
        b.close();
    }

    // Extra employees 2001.. with PIS 200000000nn and badge 2000+n on schedule S1; returns their PIS.
    QStringList addEmployees(int n)
    {
        db().exec(
            QStringLiteral("INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, "
                           "func_tabparam, "
                           "func_valordsr, func_pis) SELECT 2000 + g, 1000, 'Extra ' || g, '2018-01-01', '', 1000, "
                           "'1900-01-01 07:20', '200000000' || lpad(g::text, 2, '0') FROM generate_series(1, $1) g "
                           "ON CONFLICT DO NOTHING"),
            {n});
        db().exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                                 "SELECT 2000 + g, 0, '2018-01-01', 1001 FROM generate_series(1, $1) g "
                                 "WHERE NOT EXISTS (SELECT 1 FROM dbo.hora WHERE hr_func = 2000 + g)"),
                  {n});
        buildDays(QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE func_ind > 2000"));
        QStringList pis;
        for (int g = 1; g <= n; ++g)
            pis << QStringLiteral("200000000%1").arg(g, 2, 10, QLatin1Char('0'));
        return pis;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    TParametrosImportacao params(const QString& file, bool afd = true)
    {
        TParametrosImportacao p;
        p.Conn = &db();
        p.Grupo = Group;
        p.Afd = afd;
        p.Arquivo = file;
        p.Inicio = Period1;
        p.Termino = Period2;
        return p;
    }

    TResultadoImportacao import(const TParametrosImportacao& p, QStringList* log = nullptr)
    {
        return ImportarArquivo(p, [log](const QString& l) {
            if (log)
                *log << l;
        });
    }

    // Everything an import may change, to compare two states.
    QString state()
    {
        return db()
            .scalar(QStringLiteral("SELECT md5(string_agg(t, E'\\n' ORDER BY t)) FROM ("
                                   " SELECT (m.*)::text AS t FROM dbo.marcacoes m"
                                   " UNION ALL SELECT (a.*)::text FROM dbo.aponta a"
                                   " UNION ALL SELECT (c.*)::text FROM dbo.calculo c"
                                   " UNION ALL SELECT (p.*)::text FROM dbo.preaponta p) s"))
            .toString();
    }

    // The invariants of every import: no punch stored twice by one source, no minute of an employee
    // filed twice, every filed punch in exactly one slot
    // of exactly its day row, every clock slot backed by exactly one filed punch, no bracket left.
    void expectInvariants()
    {
        EXPECT_FALSE(TDescDsrBracket::tableExists(db())) << "the weekly-rest table was left on the connection";
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_cracha IS NOT NULL "
                                       "GROUP BY mrc_grupo, mrc_cracha, mrc_datahora HAVING count(*) > 1) d"))
                .toInt(),
            0);
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_pis IS NOT NULL "
                                       "GROUP BY mrc_grupo, mrc_pis, mrc_datahora HAVING count(*) > 1) d"))
                .toInt(),
            0);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_func IS NOT "
                                             "NULL AND mrc_cracha IS NULL AND mrc_pis IS NULL "
                                             "GROUP BY mrc_func, mrc_datahora HAVING count(*) > 1) d"))
                      .toInt(),
                  0)
            << "a typed punch stored twice";
        // two sources may bring one minute; only one of them counts
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dbo.marcacoes WHERE mrc_status IN "
                                             "(1, 2) GROUP BY mrc_func, mrc_datahora HAVING count(*) > 1) d"))
                      .toInt(),
                  0)
            << "one employee's minute filed twice";
        EXPECT_EQ(
            db().scalar(QStringLiteral(
                            "SELECT count(*) FROM dbo.marcacoes m WHERE m.mrc_status IN (1, 2) AND ("
                            " SELECT count(*) FROM dbo.aponta a CROSS JOIN LATERAL unnest(ARRAY[a.apo_marcacao1, "
                            " a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5, a.apo_marcacao6, "
                            " a.apo_marcacao7, a.apo_marcacao8], ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, "
                            " a.apo_ocorrencia3, a.apo_ocorrencia4, a.apo_ocorrencia5, a.apo_ocorrencia6, "
                            " a.apo_ocorrencia7, a.apo_ocorrencia8]) s(t, o)"
                            " WHERE a.apo_func = m.mrc_func AND s.t = m.mrc_datahora AND s.o IN ('O', 'I')"
                            "   AND a.apo_data = m.mrc_dataap) <> 1"))
                .toInt(),
            0)
            << "a filed punch is not in exactly one slot of its day";
        EXPECT_EQ(
            db().scalar(QStringLiteral(
                            "SELECT count(*) FROM dbo.aponta a CROSS JOIN LATERAL unnest(ARRAY[a.apo_marcacao1, "
                            " a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5, a.apo_marcacao6, "
                            " a.apo_marcacao7, a.apo_marcacao8], ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, "
                            " a.apo_ocorrencia3, a.apo_ocorrencia4, a.apo_ocorrencia5, a.apo_ocorrencia6, "
                            " a.apo_ocorrencia7, a.apo_ocorrencia8]) s(t, o)"
                            " WHERE s.o IN ('O', 'I') AND (SELECT count(*) FROM dbo.marcacoes m WHERE m.mrc_func = "
                            " a.apo_func AND m.mrc_datahora = s.t AND m.mrc_status IN (1, 2) AND m.mrc_dataap = "
                            "a.apo_data) <> 1"))
                .toInt(),
            0)
            << "a slot holds a punch that is not filed there";
    }

    int count(const QString& where)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE ") + where).toInt();
    }

    QTemporaryDir m_dir;
};

// Four punches a workday (8:00, 12:00, 13:00, 17:00 with a few minutes of spread) for each PIS;
// weekends have no schedule in the fixture and are left out.
inline QByteArray afdFile(const QStringList& pis, const QDate& from, const QDate& to, int* punches = nullptr)
{
    QByteArray out = afdHeader() + "\r\n";
    int nsr = 2;
    int n = 0;
    const int times[4] = {8 * 60, 12 * 60, 13 * 60, 17 * 60};
    for (QDate d = from; d <= to; d = d.addDays(1))
        for (int e = d.dayOfWeek() >= 6 ? int(pis.size()) : 0; e < pis.size(); ++e)
            for (int k = 0; k < 4; ++k) {
                const int m = times[k] + (e * 7 + d.day() * 3 + k) % 9 - 4;
                out += afdPunch(nsr++, pis[e], QDateTime(d, QTime(m / 60, m % 60))) + "\r\n";
                ++n;
            }
    // the trailer counts the records of types 2 to 5
    out += QByteArray("999999999") + QByteArray("000000000") + QByteArray::number(n).rightJustified(9, '0') +
           QByteArray("000000000").repeated(2) + "9\r\n";
    if (punches)
        *punches = n;
    return out;
}

}  // namespace importtest
