// The day builder files a day's punches itself, in memory, and pre-calculates a day once when its
// punches arrive in slot order; these cases compare its rows with those of the same builder
// filing every punch through reimportar_marcacoes, which hands each one to importar_marcacao on
// the tables and pre-calculates after each one. Orders that leave the slot order (a missing first
// punch, strays, kept slots, an assumed lunch break, night shifts over two day rows, a rebuild
// over rows that hold punches) are among them.
#include "BenchCompany.h"
#include "DayCalcSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace daycalc;

struct Case {
    const char* name;
    const char* setup;  // schedule changes of the case
    // "dd hh:mm" on January 2019; "t" typed (no badge); "kN" kept in slot N of its day ("kN@dd": of day dd);
    // "f" that slot a person's (typed into it or moved there)
    const char* punches;
    // stored between the two builds
    const char* between = "03 10:30 t";
};

class RefileSuite : public DaySuite {
protected:
    void punches(const QString& list)
    {
        for (const QString& p : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList f = p.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString when = QStringLiteral("2019-01-%1 %2").arg(f[0], f[1]);
            const bool typed = f.contains(QStringLiteral("t"));
            const bool forced = f.contains(QStringLiteral("f"));
            int kept = 0;
            QString day = f[0];
            for (const QString& x : f)
                if (x.startsWith(QLatin1Char('k'))) {
                    const QStringList k = x.mid(1).split(QLatin1Char('@'));
                    kept = k[0].toInt();
                    if (k.size() > 1)
                        day = k[1];
                }
            db().exec(QStringLiteral(
                          "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status, "
                          "mrc_marc_index, mrc_dataap, mrc_index_forcado) VALUES (1000, 1001, $1, $2::timestamp, 0, "
                          "$3::integer, CASE WHEN $3::integer > 0 THEN $4::date END, $5::integer)"),
                      {typed ? QVariant() : QVariant(501), when, kept, QStringLiteral("2019-01-%1").arg(day),
                       forced ? 1 : 0});
        }
    }
    // The employee's rows without the keys they get when written.
    QString rows()
    {
        return db()
            .scalar(QStringLiteral(
                "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
                " SELECT (to_jsonb(c) - 'cal_ind')::text AS t FROM dbo.calculo c WHERE cal_func = 1001"
                " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a WHERE apo_func = 1001"
                " UNION ALL SELECT (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p WHERE papo_func = 1001"
                " UNION ALL SELECT (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b WHERE bco_func = 1001"
                " UNION ALL SELECT (to_jsonb(m) - 'mrc_ind')::text FROM dbo.marcacoes m WHERE mrc_func = 1001) s"))
            .toString();
    }
    // The builder, its punches filed in memory or one by one on the tables.
    void buildDays(bool byPunch)
    {
        db().exec(QStringLiteral("SELECT dbo.tk_construir_dias($1, '2019-01-02', '2019-01-04', 1, $2)"), {E1, byPunch});
    }
    // Two builds of 02..04/01 (the second over the rows of the first, with punches stored in between).
    QString twoBuilds(bool byPunch, const char* between)
    {
        buildDays(byPunch);
        const QString first = rows();
        punches(QString::fromUtf8(between));
        buildDays(byPunch);
        return first + QStringLiteral("\n--\n") + rows();
    }
};

TEST_F(RefileSuite, RefilingADayGivesWhatFilingEachPunchGives)
{
    const Case cases[] = {
        {"in order", "", "02 08:00, 02 12:00, 02 13:00, 02 17:00, 03 08:10, 03 11:50, 03 13:10, 03 17:45"},
        {"first punch missing", "", "02 11:00, 02 13:05, 02 17:10, 03 12:30, 03 16:00"},
        {"strays and doubles", "",
         "02 07:50, 02 08:05, 02 08:05, 02 12:00, 02 13:00, 02 17:00, 02 17:20, 02 23:30, 03 04:00"},
        {"typed, odd count", "", "02 08:00 t, 02 12:00 t, 02 13:00 t, 03 08:00 t"},
        {"kept slots", "", "02 08:00 k3, 02 12:00, 02 13:00 k1, 02 17:00, 03 08:00 k4, 03 17:00 k2"},
        {"typed kept slots", "", "02 08:00 t k3, 02 12:00, 02 13:00 t k1, 02 17:00, 03 08:00 t k4, 03 17:00 t k2"},
        {"slots a person gave", "",
         "02 08:00 t k3 f, 02 12:00, 02 13:00 k1 f, 02 17:00, 03 08:00 t k4 f, 03 17:00 k2 f"},
        // out of time order around a free slot, which the punch between them takes
        {"slots a person gave around a free one", "", "02 08:00, 02 13:30, 02 14:00 t k2 f, 02 13:00 k4 f"},
        // not filed yet, on the next day's row standing from the first build
        {"kept slots on built rows", "", "02 08:00, 02 12:00, 02 13:00, 02 17:00, 03 12:00, 03 13:00",
         "03 07:40 t k4, 03 17:30 k1, 04 08:00 k1"},
        // typed punches kept on days away from their moments, where a person put them
        {"kept away from their moments", "", "02 08:00, 02 12:00, 03 08:00, 06 09:00 t k2@03 f, 28 12:00 t k3@02 f"},
        {"tolerances",
         "UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minatr1 = '0:05', int_minext4 = '0:10', "
         "int_minatr4 = '0:05', int_minext2 = '0:03', int_minatr3 = '0:03' WHERE int_ind = 1001",
         "02 07:52, 02 12:04, 02 12:58, 02 17:15, 03 08:20, 03 11:40, 03 13:30, 03 16:30"},
        {"compensated interval", "UPDATE dbo.expedientes SET int_compensarintervalo = 1 WHERE int_ind = 1001",
         "02 08:00, 02 17:00, 03 07:40, 03 11:30, 03 12:10, 03 17:20, 04 08:00, 04 12:00, 04 17:00"},
        {"daily tolerance",
         "UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minatr_diaria = '0:10', "
         "int_minext_diaria = '0:10' WHERE int_ind = 1001",
         "02 08:05, 02 12:00, 02 13:00, 02 17:08, 03 07:30, 03 12:00, 03 13:00, 03 17:00"},
        {"assumed lunch break", "UPDATE dbo.expedientes SET int_intervalo_auto = 1 WHERE int_ind = 1001",
         "02 08:00, 02 17:00, 03 08:10, 03 12:00, 03 13:00, 03 17:30"},
        {"night shift", "UPDATE dbo.hora SET hr_horario = 1004 WHERE hr_func = 1001",
         "01 22:00, 02 06:00, 02 21:50, 03 06:20, 03 22:30, 04 05:00, 04 06:10"},
        {"night shift before a day shift",
         "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2019-01-02', 1004), "
         "(1001, 0, '2019-01-03', 1001)",
         "02 22:00, 03 06:00, 03 13:00, 03 17:00"},
        {"evening shift over midnight", "UPDATE dbo.hora SET hr_horario = 1006 WHERE hr_func = 1001",
         "02 16:00, 03 00:10, 03 15:30, 04 00:30, 04 16:00"},
        {"variable day", "UPDATE dbo.hora SET hr_horario = 1008 WHERE hr_func = 1001",
         "02 09:00, 02 12:00, 02 13:00, 02 18:30, 03 09:00, 03 12:00, 03 13:00, 04 07:00, 04 19:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT c"));
        if (*c.setup)
            db().exec(QString::fromUtf8(c.setup));
        punches(QString::fromUtf8(c.punches));
        db().exec(QStringLiteral("SAVEPOINT built"));
        const QString byDay = twoBuilds(false, c.between);
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT built"));
        const QString byPunch = twoBuilds(true, c.between);
        EXPECT_EQ(byDay, byPunch);
        EXPECT_TRUE(byDay.contains(QStringLiteral("\"mrc_status\": 1"))) << "some punch was filed";
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }
}

// A company of 200 employees beside the two of the fixture: day, night and evening shifts over
// midnight, compensated, assumed and tolerated intervals, a variable day, strays and typed
// punches, absences, discounted weekly rests and hour banks.
const char* Company = R"SQL(
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42)
SELECT 1000 + k, int_grupo, k, 'S' || k, int_tipotempo, int_periodo_unico, int_hora1, int_hora2, int_hora3, int_hora4,
       int_faixa11, int_faixa12, int_faixa21, int_faixa22, int_faixa31, int_faixa32, int_faixa41, int_faixa42
  FROM dbo.expedientes CROSS JOIN generate_series(21, 23) k WHERE int_ind = 1001;
UPDATE dbo.expedientes SET int_compensarintervalo = 1 WHERE int_ind = 1021;
UPDATE dbo.expedientes SET int_intervalo_auto = 1 WHERE int_ind = 1022;
UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minatr1 = '0:05', int_minext4 = '0:10', int_minatr4 = '0:05',
                           int_minext2 = '0:03', int_minatr3 = '0:03' WHERE int_ind = 1023;
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, func_valordsr,
                              func_descdsr, func_bcohoras)
SELECT 1100 + i, 1000, 'F' || i, '2018-01-01', '', 1000, '1900-01-01 07:20',
       CASE WHEN i % 10 = 3 THEN 1 ELSE 0 END, CASE WHEN i % 10 = 7 THEN 1 ELSE 0 END
  FROM generate_series(1, 200) i;
INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario)
SELECT 1100 + i, 0, '2018-01-01', (ARRAY[1001, 1004, 1021, 1022, 1023, 1008, 1006, 1001])[i % 8 + 1]
  FROM generate_series(1, 200) i;
INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status)
SELECT 1000, 1100 + i, CASE WHEN (i + d) % 13 = 0 THEN NULL ELSE 600000 + i END,
       timestamp '2019-01-01' + (d - 1) * interval '1 day' + (t + (i * 7 + d * 13 + t) % 11 - 5) * interval '1 minute', 0
  FROM generate_series(1, 200) i CROSS JOIN generate_series(1, 11) d
 CROSS JOIN LATERAL unnest(CASE i % 8
        WHEN 1 THEN ARRAY[1320, 1800]
        WHEN 2 THEN CASE WHEN d % 2 = 0 THEN ARRAY[480, 1020] ELSE ARRAY[470, 700, 790, 1030] END
        WHEN 3 THEN ARRAY[480, 1030]
        WHEN 5 THEN ARRAY[540, 720, 780, 1110]
        WHEN 6 THEN ARRAY[960, 1450]
        WHEN 7 THEN ARRAY[470, 482, 720, 780, 1020, 1380]
        ELSE ARRAY[480, 720, 780, 1020 + (d % 3) * 30] END) t
 WHERE extract(isodow FROM timestamp '2019-01-01' + (d - 1) * interval '1 day') < 6 AND (i + d) % 9 <> 0;
INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status)
SELECT 1000, f, 500 + f - 1000, timestamp '2019-01-01' + (d - 1) * interval '1 day' + t * interval '1 minute', 0
  FROM unnest(ARRAY[1001, 1002]) f CROSS JOIN generate_series(2, 10) d CROSS JOIN unnest(ARRAY[478, 722, 779, 1025]) t
 WHERE extract(isodow FROM timestamp '2019-01-01' + (d - 1) * interval '1 day') < 6 AND (f + d) % 7 <> 0;
)SQL";

// The period of every employee of the group, one after the other, inside the weekly-rest bracket.
const char* PeriodRun = R"SQL(
DO $$
DECLARE
    f integer;
BEGIN
    FOR f IN SELECT func_ind FROM dbo.funcionarios WHERE func_empresa = 1000 ORDER BY func_ind LOOP
        PERFORM dbo.criar_apontamento(f, '2019-01-02', '2019-01-09');
    END LOOP;
    PERFORM dbo.dsr_calcular_desconto_lote();
    DELETE FROM pg_temp.dbtdescdsr;
END
$$
)SQL";

class FingerprintSuite : public DaySuite {
protected:
    void run() { db().exec(QString::fromUtf8(PeriodRun)); }
    // a run that builds every day, as one without fingerprints
    void fullRun()
    {
        db().exec(QStringLiteral("DELETE FROM dbo.apontaimpressao"));
        run();
    }
    // Every row of the group's employees without the keys rows get when written.
    QString rows()
    {
        return db()
            .scalar(QStringLiteral(
                "WITH f AS (SELECT func_ind FROM dbo.funcionarios WHERE func_empresa = 1000) "
                "SELECT md5(string_agg(t, E'\\n' ORDER BY t)) || ' ' || count(*) FROM ("
                " SELECT (to_jsonb(c) - 'cal_ind')::text AS t FROM dbo.calculo c WHERE cal_func IN (SELECT * FROM f)"
                " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a WHERE apo_func IN (SELECT * FROM "
                "f)"
                " UNION ALL SELECT (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p WHERE papo_func IN (SELECT * "
                "FROM f)"
                " UNION ALL SELECT (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b WHERE bco_func IN (SELECT * "
                "FROM f)"
                " UNION ALL SELECT (to_jsonb(m) - 'mrc_ind')::text FROM dbo.marcacoes m WHERE mrc_func IN (SELECT * "
                "FROM f)) s"))
            .toString();
    }
    // The day rows the last statements rewrote, by the row versions they leave.
    void markRows()
    {
        db().exec(QStringLiteral(
            "CREATE TEMP TABLE versoes ON COMMIT DROP AS SELECT apo_ind, ctid::text AS v FROM dbo.aponta"));
    }
    int rewritten()
    {
        const int n = db().scalar(QStringLiteral("SELECT count(*) FROM dbo.aponta a JOIN versoes v USING (apo_ind) "
                                                 "WHERE a.ctid::text <> v.v"))
                          .toInt();
        db().exec(QStringLiteral("DROP TABLE versoes"));
        return n;
    }
};

// A run that leaves alone the days of employees whose fingerprint is unchanged gives the rows of a
// run that builds every day; a punch edit, a schedule change (an assignment and a schedule's tolerances), a
// justification and a parameter change are each taken up by the next run.
TEST_F(FingerprintSuite, SkippingUnchangedDaysGivesTheRowsOfAFullRun)
{
    db().exec(QString::fromUtf8(Company));
    const int days = 202 * 8;
    run();
    // closed days stay as they are in either run
    db().exec(QStringLiteral(
        "UPDATE dbo.calculo SET cal_apontado = 1 WHERE (cal_func + extract(day FROM cal_data)::integer) % 17 = 0"));
    run();
    const int kept = db().scalar(QStringLiteral("SELECT count(*) FROM dbo.apontaimpressao")).toInt();
    EXPECT_GT(kept, 202 / 2) << "most employees keep a fingerprint after a build that changed nothing";
    db().exec(QStringLiteral("SAVEPOINT s"));
    markRows();
    run();
    EXPECT_LT(rewritten(), days / 3) << "the days of unchanged employees are left alone";
    const QString skipped = rows();
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
    // other stored code (an upgrade of the program) rebuilds every day that kept a fingerprint
    db().exec(QStringLiteral("SAVEPOINT u"));
    db().exec(QStringLiteral("CREATE FUNCTION dbo.tk_teste_versao() RETURNS integer LANGUAGE sql AS 'SELECT 1'"));
    db().exec(QStringLiteral("SELECT set_config('tavrino.impressao_codigo', '', false)"));  // as a new connection
    markRows();
    run();
    EXPECT_GT(rewritten(), days / 2) << "days built by other stored code are built again";
    db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT u"));
    db().exec(QStringLiteral("SELECT set_config('tavrino.impressao_codigo', '', false)"));
    fullRun();
    EXPECT_EQ(rows(), skipped);

    struct Change {
        const char* name;
        const char* sql;
    } changes[] = {
        {"punch edit",
         "UPDATE dbo.marcacoes SET mrc_datahora = mrc_datahora + interval '40 minutes' "
         "WHERE mrc_func IN (1001, 1105, 1114) AND mrc_datahora::date = '2019-01-08' AND mrc_datahora::time > '16:00'; "
         "INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status) "
         "VALUES (1000, 1120, 600020, '2019-01-04 10:30', 0), (1000, 1116, 600016, '2019-01-09 21:00', 0)"},
        {"schedule change",
         "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) "
         "VALUES (1108, 0, '2019-01-07', 1004), (1002, 0, '2019-01-08', 1021); "
         "UPDATE dbo.expedientes SET int_minatr1 = '0:20', int_minext4 = '0:40' WHERE int_ind = 1023"},
        {"justification", "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_abonadoem) "
                          "VALUES (1101, '2019-01-08', '1900-01-01 01:00', '2019-01-20'), (1001, '2019-01-03', "
                          "'1900-01-01 00:30', '2019-01-20')"},
        {"parameter change", "UPDATE dbo.parametros SET par_tipocompensacao = 'D' WHERE par_ind = 1000"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const QString before = rows();
        db().exec(QStringLiteral("SAVEPOINT c"));
        db().exec(QString::fromUtf8(c.sql));
        run();
        const QString next = rows();
        EXPECT_NE(next, before) << "the change moves some result";
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
        db().exec(QString::fromUtf8(c.sql));
        fullRun();
        EXPECT_EQ(next, rows());
    }
}

// The rows a period run leaves, table by table: a digest of every row without the keys rows get
// when written, and the count. A punch's mark of a slot a person gave it is left out of the
// digest: no punch of these companies has one (the test checks it). So is the number of the clock
// a punch came from, which the import writes and the day builder never reads.
QString digests(PgConnection& db, const QString& funcs)
{
    const char* tables[][3] = {{"aponta", "apo_func", "apo_ind"},
                               {"calculo", "cal_func", "cal_ind"},
                               {"preaponta", "papo_func", "papo_ind"},
                               {"bcohoras", "bco_func", "bco_ind"},
                               {"bcohorasdesconsiderados", "bcod_func", "bcod_ind"},
                               {"marcacoes", "mrc_func", "mrc_ind"}};
    QStringList out;
    for (const auto& t : tables)
        out << db.scalar(QStringLiteral(
                             "SELECT '%1 ' || coalesce(md5(string_agg(x, E'\\n' ORDER BY x)), '-') || ' ' || count(*) "
                             "FROM (SELECT (to_jsonb(r) - '%3' - 'mrc_index_forcado' - "
                             "'mrc_numero_fabricacao_rep')::text AS x FROM dbo.%1 r "
                             "WHERE r.%2 IN (%4)) s")
                             .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2]), funcs))
                   .toString();
    return out.join(QLatin1Char('\n'));
}

// The stored results of two companies, as the day builder gives them today: the 202 employees
// above over a week (with closed days rebuilt around) and 200 employees of the benchmark company
// over January. Any change of the builder that moves a single value shows here; a change meant to
// move results updates the digests below with the reason in its commit.
TEST_F(FingerprintSuite, StoredResultsOfBothCompaniesStayAsTheyAre)
{
    db().exec(QString::fromUtf8(Company));
    run();
    db().exec(QStringLiteral(
        "UPDATE dbo.calculo SET cal_apontado = 1 WHERE (cal_func + extract(day FROM cal_data)::integer) % 17 = 0"));
    db().exec(QStringLiteral("UPDATE dbo.marcacoes SET mrc_datahora = mrc_datahora + interval '7 minutes' "
                             "WHERE mrc_func % 5 = 0 AND mrc_datahora::date = '2019-01-07'"));
    fullRun();
    EXPECT_EQ(
        digests(db(), QStringLiteral("SELECT func_ind FROM dbo.funcionarios WHERE func_empresa = 1000")).toStdString(),
        "aponta 74b3e649b0abb1bc5787e7887642ae4f 1616\n"
        "calculo eeec7cdaf8c8809ef188e64d7a351fc6 1616\n"
        "preaponta babb6b551d6ced1f7f3a22e8d3c2e0d8 1077\n"
        "bcohoras 54d375780fc302343abda5e975607f65 158\n"
        "bcohorasdesconsiderados - 0\n"
        "marcacoes 7bc4cccf324c1e4b8d26770d6b414a67 5478");

    benchco::generate(db(), 200);
    db().exec(QStringLiteral(
        "DO $$ DECLARE f integer; BEGIN "
        "FOR f IN SELECT fu.func_ind FROM dbo.funcionarios fu JOIN dbo.empresas e ON e.emp_ind = fu.func_empresa "
        "WHERE e.emp_grupo = 3000 ORDER BY fu.func_ind LOOP "
        "PERFORM dbo.criar_apontamento(f, '2019-01-01', '2019-01-31'); END LOOP; "
        "PERFORM dbo.dsr_calcular_desconto_lote(); DELETE FROM pg_temp.dbtdescdsr; END $$"));
    EXPECT_EQ(digests(db(), QStringLiteral("SELECT fu.func_ind FROM dbo.funcionarios fu JOIN dbo.empresas e "
                                           "ON e.emp_ind = fu.func_empresa WHERE e.emp_grupo = 3000"))
                  .toStdString(),
              "aponta 20bbd2945c13a90f53bb37ac79735cf5 6160\n"
              "calculo c0f020b6d378bf5dd1cddd94ef1eca1f 6160\n"
              "preaponta d88c28e5d6f363cfed4652579304d38b 3903\n"
              "bcohoras 01688b13451ff9b645921f248004ced2 1163\n"
              "bcohorasdesconsiderados - 0\n"
              "marcacoes b59570df072fd9ba1535903f64c7cd29 13222");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes WHERE mrc_index_forcado <> 0")).toInt(),
              0);
}

}  // namespace
