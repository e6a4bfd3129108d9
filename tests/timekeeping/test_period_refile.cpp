// The day builder files a day's punches itself and pre-calculates a day once when its punches
// arrive in slot order; these cases compare its rows with those of a builder that hands every
// punch to importar_marcacao, which pre-calculates after each one. Orders that leave the slot
// order (a missing first punch, strays, kept slots, an assumed lunch break, night shifts over
// two day rows, a rebuild over rows that hold punches) are among them.
#include "DayCalcSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace daycalc;

// The refiling as importar_marcacao does it, one call per punch.
const char* PerPunch = R"SQL(
CREATE OR REPLACE FUNCTION dbo.tk_reimportar_marcacoes(p_func integer, p_data timestamp, INOUT pr_pendentes integer[],
                                                       OUT r_temmarcacao integer)
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_inds integer[];
    v_ind integer;
    r record;
    v_st integer;
BEGIN
    r_temmarcacao := 0;
    SELECT array_agg(m.mrc_ind ORDER BY m.mrc_datahora, m.mrc_ind) INTO v_inds
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func
       AND ((m.mrc_datahora BETWEEN (v_dia - 1)::timestamp AND (v_dia + 2)::timestamp AND m.mrc_status IN (0, 3))
            OR (m.mrc_dataap = v_dia AND m.mrc_status <> 5));
    IF v_inds IS NULL THEN
        RETURN;
    END IF;
    FOREACH v_ind IN ARRAY v_inds LOOP
        SELECT m.mrc_cracha, m.mrc_pis, m.mrc_marc_index, m.mrc_dataap INTO r FROM dbo.marcacoes m WHERE m.mrc_ind = v_ind;
        SELECT x.ret INTO v_st FROM dbo.importar_marcacao(
            p_func => p_func, p_mrc_ind => v_ind, p_calcular => 0, p_reimportando => 1,
            p_digitado => CASE WHEN r.mrc_cracha IS NULL AND r.mrc_pis IS NULL THEN 1 ELSE 0 END,
            p_mrc_index => coalesce(r.mrc_marc_index, 0), p_dataap => r.mrc_dataap) x;
        IF v_st IN (1, 2) THEN
            r_temmarcacao := 1;
        END IF;
    END LOOP;
END
$$;
)SQL";

struct Case {
    const char* name;
    const char* setup;    // schedule changes of the case
    const char* punches;  // "dd hh:mm" on January 2019; "t" typed (no badge); "kN" kept in slot N of its day
};

class RefileSuite : public DaySuite {
protected:
    void punches(const QString& list)
    {
        for (const QString& p : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList f = p.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString when = QStringLiteral("2019-01-%1 %2").arg(f[0], f[1]);
            const bool typed = f.contains(QStringLiteral("t"));
            int kept = 0;
            for (const QString& x : f)
                if (x.startsWith(QLatin1Char('k')))
                    kept = x.mid(1).toInt();
            db().exec(QStringLiteral("INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_status, "
                                     "mrc_marc_index, mrc_dataap) VALUES (1000, 1001, $1, $2::timestamp, 0, $3::integer, "
                                     "CASE WHEN $3::integer > 0 THEN $2::timestamp::date END)"),
                      {typed ? QVariant() : QVariant(501), when, kept});
        }
    }
    // The employee's rows without the keys they get when written.
    QString rows()
    {
        return db().scalar(QStringLiteral(
            "SELECT string_agg(t, E'\\n' ORDER BY t) FROM ("
            " SELECT (to_jsonb(c) - 'cal_ind')::text AS t FROM dbo.calculo c WHERE cal_func = 1001"
            " UNION ALL SELECT (to_jsonb(a) - 'apo_ind')::text FROM dbo.aponta a WHERE apo_func = 1001"
            " UNION ALL SELECT (to_jsonb(p) - 'papo_ind')::text FROM dbo.preaponta p WHERE papo_func = 1001"
            " UNION ALL SELECT (to_jsonb(b) - 'bco_ind')::text FROM dbo.bcohoras b WHERE bco_func = 1001"
            " UNION ALL SELECT (to_jsonb(m) - 'mrc_ind')::text FROM dbo.marcacoes m WHERE mrc_func = 1001) s")).toString();
    }
    // Two builds of 02..04/01 (the second over the rows of the first, with a punch typed in between).
    QString twoBuilds()
    {
        build(E1, QDate(2019, 1, 2), QDate(2019, 1, 4));
        const QString first = rows();
        punches(QStringLiteral("03 10:30 t"));
        build(E1, QDate(2019, 1, 2), QDate(2019, 1, 4));
        return first + QStringLiteral("\n--\n") + rows();
    }
};

TEST_F(RefileSuite, RefilingADayGivesWhatFilingEachPunchGives)
{
    const Case cases[] = {
        {"in order", "", "02 08:00, 02 12:00, 02 13:00, 02 17:00, 03 08:10, 03 11:50, 03 13:10, 03 17:45"},
        {"first punch missing", "", "02 11:00, 02 13:05, 02 17:10, 03 12:30, 03 16:00"},
        {"strays and doubles", "", "02 07:50, 02 08:05, 02 08:05, 02 12:00, 02 13:00, 02 17:00, 02 17:20, 02 23:30, 03 04:00"},
        {"typed, odd count", "", "02 08:00 t, 02 12:00 t, 02 13:00 t, 03 08:00 t"},
        {"kept slots", "", "02 08:00 k3, 02 12:00, 02 13:00 k1, 02 17:00, 03 08:00 k4, 03 17:00 k2"},
        {"typed kept slots", "", "02 08:00 t k3, 02 12:00, 02 13:00 t k1, 02 17:00, 03 08:00 t k4, 03 17:00 t k2"},
        {"tolerances", "UPDATE dbo.expedientes SET int_minext1 = '0:10', int_minatr1 = '0:05', int_minext4 = '0:10', "
                       "int_minatr4 = '0:05', int_minext2 = '0:03', int_minatr3 = '0:03' WHERE int_ind = 1001",
         "02 07:52, 02 12:04, 02 12:58, 02 17:15, 03 08:20, 03 11:40, 03 13:30, 03 16:30"},
        {"compensated interval", "UPDATE dbo.expedientes SET int_compensarintervalo = 1 WHERE int_ind = 1001",
         "02 08:00, 02 17:00, 03 07:40, 03 11:30, 03 12:10, 03 17:20, 04 08:00, 04 12:00, 04 17:00"},
        {"daily tolerance", "UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minatr_diaria = '0:10', "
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
        const QString byDay = twoBuilds();
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT built"));
        db().exec(QString::fromUtf8(PerPunch));
        const QString byPunch = twoBuilds();
        EXPECT_EQ(byDay, byPunch);
        EXPECT_TRUE(byDay.contains(QStringLiteral("\"mrc_status\": 1"))) << "some punch was filed";
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT c"));
    }
}

}  // namespace
