#pragma once
// The generated company of the benchmarks: N employees of group 3000 in four departments under
// the company "800" (fixed, single-period, night, variable and second-shift schedules, a rotation,
// holidays, leaves and vacations, four punches a day with jitter, absences, admissions and
// dismissals inside January 2019), loaded into a fresh database copied from the test template.
// The punches are stored as a clock file leaves them: read, not filed yet.
//
// The same generator as bench_period's, so that figures of different benchmarks speak of the
// same company.

#include "PgConnection.h"
#include "SqlScripts.h"
#include "WDialogs.h"

#include <QDate>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <random>

namespace benchco {

inline constexpr int Grupo = 3000;
inline constexpr int Empresa = 3000;  // the company node: every department below it
inline const QDate Inicio(2019, 1, 1);
inline const QDate Fim(2019, 1, 31);

enum Kind { Comercial, Manha, Noturno, Variavel, Escala, Tarde };

inline PgConnectionParams params(const QString& database)
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    PgConnectionParams p;
    p.host = env.value(QStringLiteral("TAVRINO_TEST_PGHOST"));
    p.port = env.value(QStringLiteral("TAVRINO_TEST_PGPORT")).toInt();
    p.user = env.value(QStringLiteral("TAVRINO_TEST_PGUSER"));
    p.password = env.value(QStringLiteral("TAVRINO_TEST_PGPASSWORD"));
    p.database = database;
    p.applicationName = QStringLiteral("tavrino-bench");
    return p;
}

inline const char* Schema = R"SQL(
INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (3000, 'Bench');
INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES
  (3000, 3000, '800', 'Empresa Bench', '11222333000181'),
  (3001, 3000, '800.001', 'Produção', NULL), (3002, 3000, '800.002', 'Logística', NULL),
  (3003, 3000, '800.003', 'Vendas', NULL), (3004, 3000, '800.004', 'Administração', NULL);
INSERT INTO dbo.config (cfg_grupo) SELECT 3000 WHERE NOT EXISTS (SELECT 1 FROM dbo.config WHERE cfg_grupo = 3000);
INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (3000, 3000, 'Padrão');
INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (3000, 1, 1, 'Confraternização');
INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (3000, '2019-01-25', 'Aniversário da cidade');
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42) VALUES
 (3001, 3000, 1, 'Comercial', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
  '1900-01-01 05:00', '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 12:40',
  '1900-01-01 12:41', '1900-01-01 15:00', '1900-01-01 15:01', '1900-01-01 23:59'),
 (3002, 3000, 2, 'Manhã', 'F', 1, '1900-01-01 06:00', '1900-01-01 14:00', NULL, NULL,
  '1900-01-01 03:00', '1900-01-01 07:00', '1900-01-01 12:00', '1900-01-01 16:00', NULL, NULL, NULL, NULL),
 (3003, 3000, 3, 'Noturno', 'F', 1, '1900-01-01 22:00', '1900-01-01 06:00', NULL, NULL,
  '1900-01-01 20:00', '1900-01-01 23:59', '1900-01-02 04:00', '1900-01-02 09:00', NULL, NULL, NULL, NULL),
 (3005, 3000, 5, 'Tarde', 'F', 1, '1900-01-01 14:00', '1900-01-01 22:00', NULL, NULL,
  '1900-01-01 12:00', '1900-01-01 16:00', '1900-01-01 20:00', '1900-01-01 23:59', NULL, NULL, NULL, NULL);
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, int_hv,
    int_faixa11, int_faixa12) VALUES (3004, 3000, 4, 'Variável', 'V', 0, '8:00', '1900-01-01 05:00', '1900-01-01 23:59');
INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia2, esc_dia3, esc_dia4)
VALUES (3000, 3000, '2x2', '2019-01-01', 4, 3001, 3001, -990, -990);
)SQL";

struct Company {
    int employees = 0;
    int punches = 0;
};

// The schedule of a generated employee's day, as the server will resolve it: 0 = no work.
inline int scheduleOf(Kind k, const QDate& d)
{
    if (k == Escala) {
        int c = (Inicio.daysTo(d) + 1) % 4;
        if (c == 0)
            c = 4;
        return c <= 2 ? 3001 : 0;
    }
    const bool holiday = (d.month() == 1 && d.day() == 1) || d == QDate(2019, 1, 25);
    if (holiday || d.dayOfWeek() >= 6)
        return 0;
    switch (k) {
    case Comercial:
        return 3001;
    case Manha:
        return 3002;
    case Noturno:
        return 3003;
    case Variavel:
        return 3004;
    case Tarde:
        return 3005;
    default:
        return 0;
    }
}

inline Company generate(PgConnection& db, int n)
{
    db.exec(QString::fromUtf8(Schema));
    std::mt19937 rng(20190101);
    std::normal_distribution<double> jitter(0.0, 6.0);
    std::uniform_int_distribution<int> pct(0, 99);
    auto j = [&] { return std::clamp(int(std::lround(jitter(rng))), -25, 25); };

    QVariantList fId, fEmp, fNome, fAdm, fDem, fDesc, fBco;
    QVariantList hFunc, hHor, eFunc;
    QVariantList cFunc, cNum;
    QVariantList aFunc, aD1, aD2;
    QVariantList vFunc, vD1, vD2;
    QVariantList mFunc, mCracha, mHora;
    Company co;
    co.employees = n;
    // The rows go out in chunks as they are made, employees before their punches, so the
    // generator holds one chunk whatever the number of employees; every table still gets its rows
    // in employee order, the same company as one insert per table would make.
    constexpr int chunk = 20000;  // punches
    auto flush = [&] {
        if (fId.isEmpty())
            return;
        db.exec(
            QStringLiteral(
                "INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, "
                "func_tabparam, "
                "func_valordsr, func_descdsr, func_bcohoras) "
                "SELECT i, e, n, a, d, '', 3000, '1900-01-01 07:20', x, b FROM unnest($1::int[], $2::int[], "
                "$3::text[], "
                "$4::timestamp[], $5::timestamp[], $6::int[], $7::int[]) AS t(i, e, n, a, d, x, b)"),
            {PgArray(PgArray::Integer, fId), PgArray(PgArray::Integer, fEmp), PgArray(PgArray::Text, fNome),
             PgArray(PgArray::Date, fAdm), PgArray(PgArray::Date, fDem), PgArray(PgArray::Integer, fDesc),
             PgArray(PgArray::Integer, fBco)});
        db.exec(QStringLiteral("INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) "
                               "SELECT f, c, '2015-03-02' FROM unnest($1::int[], $2::bigint[]) AS t(f, c)"),
                {PgArray(PgArray::Integer, cFunc), PgArray(PgArray::Bigint, cNum)});
        db.exec(QStringLiteral("INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
                               "SELECT f, 0, '2015-03-02', h FROM unnest($1::int[], $2::int[]) AS t(f, h)"),
                {PgArray(PgArray::Integer, hFunc), PgArray(PgArray::Integer, hHor)});
        db.exec(QStringLiteral("INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_escala) "
                               "SELECT f, '2018-12-01', 3000 FROM unnest($1::int[]) AS t(f)"),
                {PgArray(PgArray::Integer, eFunc)});
        db.exec(QStringLiteral("INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, "
                               "afa_descricao_sistema) "
                               "SELECT f, a, b, 'Atestado', 'Atestado' FROM unnest($1::int[], $2::timestamp[], "
                               "$3::timestamp[]) AS t(f, a, b)"),
                {PgArray(PgArray::Integer, aFunc), PgArray(PgArray::Date, aD1), PgArray(PgArray::Date, aD2)});
        db.exec(
            QStringLiteral("INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_tipo, fer_descricao_sistema, "
                           "fer_descricao_espelho) "
                           "SELECT f, a, b, 'C', 'Férias', 'Férias' FROM unnest($1::int[], $2::timestamp[], "
                           "$3::timestamp[]) AS t(f, a, b)"),
            {PgArray(PgArray::Integer, vFunc), PgArray(PgArray::Date, vD1), PgArray(PgArray::Date, vD2)});
        for (QVariantList* l : {&fId, &fEmp, &fNome, &fAdm, &fDem, &fDesc, &fBco, &hFunc, &hHor, &eFunc, &cFunc, &cNum,
                                &aFunc, &aD1, &aD2, &vFunc, &vD1, &vD2})
            l->clear();
        // punches as a clock file leaves them: read, not filed yet
        db.exec(
            QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status) "
                           "SELECT 3000, f, c, h, dbo.tk_mrc_a_arquivar() FROM unnest($1::int[], $2::bigint[], "
                           "$3::timestamp[]) AS t(f, c, h)"),
            {PgArray(PgArray::Integer, mFunc), PgArray(PgArray::Bigint, mCracha), PgArray(PgArray::Timestamp, mHora)});
        co.punches += int(mFunc.size());
        mFunc.clear();
        mCracha.clear();
        mHora.clear();
    };
    for (int i = 0; i < n; ++i) {
        const int id = 100000 + i;
        const Kind kind = Kind(i % 10 < 5 ? Comercial : i % 10 - 4);
        QDate adm(2015, 3, 2), dem;
        if (i % 100 == 1)
            adm = QDate(2019, 1, 10);
        if (i % 100 == 2)
            dem = QDate(2019, 1, 20);
        fId << id;
        fEmp << 3001 + i % 4;
        fNome << QStringLiteral("Funcionário %1").arg(i + 1, 5, 10, QLatin1Char('0'));
        fAdm << adm;
        fDem << (dem.isValid() ? QVariant(dem) : QVariant());
        fDesc << (i % 7 == 0 ? 1 : 0);
        fBco << (i % 6 == 0 ? 1 : 0);
        cFunc << id;
        cNum << qint64(500000 + i);
        if (kind == Escala) {
            eFunc << id;
        } else {
            hFunc << id;
            hHor << (kind == Comercial  ? 3001
                     : kind == Manha    ? 3002
                     : kind == Noturno  ? 3003
                     : kind == Variavel ? 3004
                                        : 3005);
        }
        QDate leaveFrom, leaveTo;
        if (i % 50 == 7) {
            leaveFrom = QDate(2019, 1, 10);
            leaveTo = QDate(2019, 1, 14);
            aFunc << id;
            aD1 << leaveFrom;
            aD2 << leaveTo;
        } else if (i % 80 == 9) {
            leaveFrom = QDate(2019, 1, 15);
            leaveTo = QDate(2019, 1, 25);
            vFunc << id;
            vD1 << leaveFrom;
            vD2 << leaveTo;
        }
        for (QDate d = Inicio; d <= Fim; d = d.addDays(1)) {
            if (d < adm || (dem.isValid() && d > dem) || (leaveFrom.isValid() && d >= leaveFrom && d <= leaveTo))
                continue;
            const int h = scheduleOf(kind, d);
            if (h == 0 || pct(rng) < 3)  // about 3 in 100 workdays are absences
                continue;
            QList<int> times;  // minutes from the day's midnight
            switch (h) {
            case 3001:
                times = {8 * 60, 12 * 60, 13 * 60, 17 * 60};
                break;
            case 3002:
                times = {6 * 60, 14 * 60};
                break;
            case 3003:
                times = {22 * 60, 30 * 60};
                break;
            case 3004:
                times = {9 * 60, 12 * 60, 13 * 60, 18 * 60};
                break;
            case 3005:
                times = {14 * 60, 22 * 60};
                break;
            }
            if (pct(rng) < 10)  // now and then someone stays on an hour
                times.last() += 60;
            const QDateTime base(d, QTime(0, 0));
            for (int t : times) {
                mFunc << id;
                mCracha << qint64(500000 + i);
                mHora << base.addSecs(qint64(t + j()) * 60);
            }
        }
        if (mFunc.size() >= chunk)
            flush();
    }
    flush();
    // Only the registers and the punches: statistics saying the day tables are empty make the
    // day procedures' cached plans scan them whole as they fill (four times slower at 100 employees).
    db.exec(QStringLiteral("ANALYZE dbo.funcionarios, dbo.marcacoes, dbo.hora, dbo.horaescala, dbo.crachas"));
    return co;
}

// A fresh database for the benchmark: a copy of the test template when the cluster has one, else
// an empty database with the carried scripts installed.
inline void createDatabase(PgConnection& admin, const QString& name)
{
    const QString q = admin.quoteIdentifier(name);
    const bool haveTemplate =
        admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'tavrino_template'")).toInt() > 0;
    if (haveTemplate) {
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE tavrino_template").arg(q));
        return;
    }
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(q));
    PgConnection db;
    db.open(params(name));
    UpgradeDatabase(db);
}

// The benchmark's database at the end: kept for profiling (its name printed) or dropped; a failure
// to drop is reported and changes nothing of the run's result.
inline void encerrar(PgConnection& admin, const QString& name, bool keep, const char* bench)
{
    try {
        if (keep)
            std::printf("database kept: %s\n", qPrintable(name));
        else if (admin.isOpen())
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.quoteIdentifier(name)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: cleaning up: %s\n", bench, e.what());
    }
}

// The checks every benchmark starts with: a positive employee count and a running test cluster
// (a message on stderr and false otherwise); then no message box may wait for an answer.
inline bool iniciar(const char* bench, int employees)
{
    if (employees < 1) {
        std::fprintf(stderr, "%s: --employees takes a positive number\n", bench);
        return false;
    }
    if (params(QString()).host.isEmpty()) {
        std::fprintf(stderr, "%s: TAVRINO_TEST_PGHOST is not set (source scripts/pgcluster.sh and run pg_test_start)\n",
                     bench);
        return false;
    }
    SetMessageHook([](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return QMessageBox::Ok;
    });
    return true;
}

}  // namespace benchco
