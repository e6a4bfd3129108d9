// Golden days: one row per scenario (schedule, parameters, punches -> the day's Calculo row),
// built by the day builder inside a DSR bracket on Wednesday 16/01/2019 unless the row says
// otherwise. Each row is also built a second time and calculated again: nothing may change.
#include "DayCalcSupport.h"

using namespace daycalc;

namespace {

// Assign a schedule to E1 from 01/01/2019 (it then replaces S1, assigned from 2018).
#define ON(key)                                                                                                        \
    "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2019-01-01', " #key ");"

struct DayCase {
    const char* name;
    const char* setup;     // SQL run before the punches
    const char* punches;   // typed punches, "+hh:mm" on the next day
    const char* expected;  // overrides of the defaults (TEMPO = ATRB = hours, the rest 0:00)
    const char* hours = "8:00";
    QDate day = QDate(2019, 1, 16);
    QDate to = QDate();     // last day built (the day itself when empty)
    const char* late = "";  // punches of the clock (badge 501) imported after the build, "+hh:mm" on the next day
};

// Thursday 17/01 on S4 22:00-06:00, Friday 18/01 on S1: the exit at 06:00 lies in Thursday's exit
// window and in Friday's entry window.
#define NIGHT_THEN_DAY                                                                                                 \
    "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES "                                      \
    "(1001, 0, '2019-01-17', 1004), (1001, 0, '2019-01-18', 1001);"

// Derivations: minutes of the spans of the pre-calculation, then the day's rules. Night
// minutes are converted m * 3600 / 3150, truncated (60 -> 68 = 1:08, 90 -> 102 = 1:42, 420 -> 480).
const DayCase cases[] = {
    // S1 08-12/13-17, punched exactly: 8:00 worked.
    {"normal_day", "", "08:00 12:00 13:00 17:00", "TRAB=8:00"},
    // No punch: the whole day is absence and discount.
    {"no_punch", "", "", "DESC=8:00 FALTA=8:00"},
    // Early entry 07:40 for 08:00: 20 min > tolerance 10 -> EXTRA1 07:40-08:00.
    {"early_entry_over_tolerance", "UPDATE dbo.expedientes SET int_minext1 = '0:10' WHERE int_ind = 1001;",
     "07:40 12:00 13:00 17:00", "TRAB=8:00 EXTRA=0:20 MARCAS=10000000"},
    // Tolerance 20: 20 is not greater than 20 -> no span.
    {"early_entry_within_tolerance", "UPDATE dbo.expedientes SET int_minext1 = '0:20' WHERE int_ind = 1001;",
     "07:40 12:00 13:00 17:00", "TRAB=8:00"},
    // Late 15 min (> 10) at entry and 10 min early (> 5) at exit: discount 0:25, worked 7:35.
    {"lateness_over_tolerance",
     "UPDATE dbo.expedientes SET int_minatr1 = '0:10', int_minatr4 = '0:05' WHERE int_ind = 1001;",
     "08:15 12:00 13:00 16:50", "TRAB=7:35 DESC=0:25 MARCAS=00001001"},
    // 10 min late with tolerance 10: ignored ("greater than").
    {"lateness_within_tolerance", "UPDATE dbo.expedientes SET int_minatr1 = '0:10' WHERE int_ind = 1001;",
     "08:10 12:00 13:00 17:00", "TRAB=8:00"},
    // Afternoon not punched: period 2 absent 4:00 is discounted; the day is no absence.
    {"one_period_unpunched", "", "08:00 12:00", "TRAB=4:00 DESC=4:00"},
    // Entry only: both periods absent, 8:00 discount equals the hours: absence.
    {"entry_only", "", "08:00", "DESC=8:00 FALTA=8:00"},
    // Variable 8:00: pair 1 leaves R 4:00, pair 2 (5:00) gives 17:00-18:00 overtime, no lateness.
    {"variable_overtime", ON(1008), "08:00 12:00 13:00 18:00", "TRAB=8:00 EXTRA=1:00 MARCAS=10000000"},
    // Variable 8:00, one pair of 7:00, lateness tolerance 10: lateness 15:00-16:00.
    {"variable_lateness", ON(1008) "UPDATE dbo.expedientes SET int_minatr1 = '0:10' WHERE int_ind = 1008;",
     "08:00 15:00", "TRAB=7:00 DESC=1:00 MARCAS=00001000"},
    // S2 14-22, exit 23:30: night overtime 22:00-23:30 = 90 -> 1:42; night hours 1:30 -> 1:42.
    {"night_overtime_after_22", ON(1002), "14:00 23:30", "TRAB=8:00 EXTRAN=1:42 NOT=1:42 MARCAS=01000000"},
    // S3 06-14, entry 04:00: night 04:00-05:00 (1:08) and day 05:00-06:00.
    {"early_entry_before_night_end", ON(1003), "04:00 14:00",
     "TRAB=8:00 EXTRA=1:00 EXTRAN=1:08 NOT=1:08 MARCAS=10000000"},
    // S4 22:00-06:00: 7:00 of night work (clock), night bonus 8:00.
    {"night_shift_22_to_06", ON(1004), "22:00 +06:00", "TRAB=8:00 TRABN=7:00 NOT=8:00"},
    // Night end 6:00: the whole shift is night, 480 -> 548 = 9:08.
    {"night_end_parameter",
     ON(1004) "UPDATE dbo.parametros SET par_noturno_termino = '1900-01-01 06:00' WHERE par_ind = 1000;",
     "22:00 +06:00", "TRAB=8:00 TRABN=8:00 NOT=9:08"},
    // The same shift on the period's last day ends on the first day after the period.
    {"night_shift_ending_after_period", ON(1004), "22:00 +06:00", "TRAB=8:00 TRABN=7:00 NOT=8:00", "8:00",
     QDate(2019, 1, 31)},
    // S6 16:00-00:00, exit exactly at midnight: 2:00 night work, 120 -> 2:17, no overtime.
    {"exit_at_midnight", ON(1006), "16:00 +00:00", "TRAB=8:00 TRABN=2:00 NOT=2:17"},
    // S4 paid as holiday overtime ('F'): worked 8:00 - night 7:00 = 1:00 day, 7:00 -> 8:00 night.
    {"holiday_overtime_day", ON(1004) "UPDATE dbo.expedientes SET int_calcextrafer = 1 WHERE int_ind = 1004;",
     "22:00 +06:00", "ATRB=0:00 EXTRAF=1:00 EXTRANF=8:00 NOT=8:00"},
    // 4:00 schedule paid as overtime ('E'): 4:00 overtime, nothing to work.
    {"overtime_day", ON(1013), "08:00 12:00", "ATRB=0:00 EXTRA=4:00", "4:00"},
    // Compensated interval not punched: 1:00 interval overtime, no absence.
    {"compensated_interval", "UPDATE dbo.expedientes SET int_compensarintervalo = 1 WHERE int_ind = 1001;",
     "08:00 17:00", "TRAB=8:00 EXTRA=1:00"},
    // Daily compensation: lateness 0:20, overtime 0:50 -> 0:30; worked is taken before (7:40).
    {"daily_compensation", "UPDATE dbo.parametros SET par_tipocompensacao = 'D' WHERE par_ind = 1000;",
     "08:20 12:00 13:00 17:50", "TRAB=7:40 EXTRA=0:30 MARCAS=00011000"},
    // Daily tolerance 0:10 (inclusive): 10 min late -> no discount.
    {"daily_tolerance_within",
     "UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minatr_diaria = '0:10' WHERE int_ind = 1001;",
     "08:10 12:00 13:00 17:00", "TRAB=7:50 MARCAS=00001000"},
    // 11 min: the discount stays.
    {"daily_tolerance_over",
     "UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minatr_diaria = '0:10' WHERE int_ind = 1001;",
     "08:11 12:00 13:00 17:00", "TRAB=7:49 DESC=0:11 MARCAS=00001000"},
    // Daily overtime tolerance 0:05: 4 min of overtime are dropped with their spans and marks.
    {"daily_tolerance_overtime",
     "UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minext_diaria = '0:05' WHERE int_ind = 1001;",
     "08:00 12:00 13:00 17:04", "TRAB=8:00"},
    // Daily tolerance 0:05 after compensation 0:20/0:20: both end at 0 and stay so on recalculation.
    {"tolerance_after_compensation",
     "UPDATE dbo.parametros SET par_tipocompensacao = 'D' WHERE par_ind = 1000;"
     "UPDATE dbo.expedientes SET int_tolerancia_diaria = 1, int_minatr_diaria = '0:05', int_minext_diaria = '0:05' "
     "WHERE int_ind = 1001;",
     "08:20 12:00 13:00 17:20", "TRAB=7:40 MARCAS=00011000"},
    // Night minimum 1:00: 0:44 of night is 0:50 converted, below the minimum -> no night bonus.
    {"night_minimum", ON(1002) "UPDATE dbo.parametros SET par_minnot = '1900-01-01 01:00' WHERE par_ind = 1000;",
     "14:00 22:44", "TRAB=8:00 EXTRAN=0:50 MARCAS=01000000"},
    // Justification of the whole discount: 2:00 late -> allowance 2:00, no discount.
    {"justified_whole_discount",
     "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_tudo) VALUES (1001, '2019-01-16', 1);",
     "10:00 12:00 13:00 17:00", "TRAB=6:00 ABONO=2:00 MARCAS=00001000"},
    // Justification of 3:00 on a 2:00 discount: the hour more becomes overtime.
    {"justified_more_than_discount",
     "INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor) VALUES (1001, '2019-01-16', '1900-01-01 03:00');",
     "10:00 12:00 13:00 17:00", "TRAB=6:00 ABONO=3:00 EXTRA=1:00 MARCAS=00001000"},
    // Manual bank entry (71) of 3:00 on 2:00 overtime: larger than the day, nothing changes.
    {"manual_bank_entry_larger",
     "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES (1001, '2019-01-16', '3:00', 71);",
     "08:00 12:00 13:00 19:00", "TRAB=8:00 EXTRA=2:00 MARCAS=00010000"},
    // ... of 1:00: taken out of the overtime.
    {"manual_bank_entry_smaller",
     "INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status) VALUES (1001, '2019-01-16', '1:00', 71);",
     "08:00 12:00 13:00 19:00", "TRAB=8:00 EXTRA=1:00 MARCAS=00010000"},
    // S5 12-20, exit 06:00 next day: overtime 20:00-06:00 = 2:00 before 22:00 + 7:00 night +
    // 1:00 after 05:00; the 2:00 before the night stay day overtime (3:00 in all).
    {"overtime_through_the_night", ON(1005), "12:00 +06:00",
     "TRAB=8:00 EXTRA=3:00 EXTRAN=8:00 NOT=8:00 MARCAS=01000000"},
    // S7 23:00-07:00, entry 21:00: the early entry is split against the night ending on the
    // morning of the date only, so 21:00-23:00 stays day overtime; night work 23:00-05:00.
    {"early_entry_before_late_schedule", ON(1007), "21:00 +07:00",
     "TRAB=8:00 TRABN=6:00 EXTRA=2:00 NOT=8:00 MARCAS=10000000"},
    // An 'E' exception makes every tolerance 0: 5 min late counts, 7:55 of overtime.
    {"exception_overtime_day_zeroes_tolerances",
     "UPDATE dbo.expedientes SET int_minatr1 = '0:10' WHERE int_ind = 1001;"
     "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) VALUES (1001, '2019-01-16', 1001, 'E');",
     "08:05 12:00 13:00 17:00", "ATRB=0:00 EXTRA=7:55"},
    // Variable 8:00 worked 13:00-21:00, then 22:00-23:00: overtime starting exactly at 22:00 is
    // filed whole as day overtime; its hour still counts as night hours (60 -> 1:08).
    {"variable_overtime_from_22_stays_day", ON(1008), "13:00 21:00 22:00 23:00",
     "TRAB=8:00 EXTRA=1:00 NOT=1:08 MARCAS=10000000"},
    // Day off (Saturday with no Saturday row): a day code, nothing to work.
    {"day_off", "", "", "", "0:00", QDate(2019, 1, 19)},
    // Sunday: DSR, paid 7:20.
    {"sunday_dsr", "", "", "DSR=7:20", "0:00", QDate(2019, 1, 20)},
    // Holiday on a workday: -994, nothing to work; punches that day are not filed.
    {"holiday", "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-16', 'Feriado');",
     "08:00 12:00", "", "0:00"},
    // Night shift followed by a day shift, both days built (and built again): the exit stays on
    // the night it closes, Friday keeps its empty entry.
    {"night_shift_before_day_shift", NIGHT_THEN_DAY, "22:00 +06:00", "TRAB=8:00 TRABN=7:00 NOT=8:00", "8:00",
     QDate(2019, 1, 17), QDate(2019, 1, 18)},
    // ... with the exit imported after both days were built: it closes Thursday's open period.
    {"night_shift_exit_imported_late", NIGHT_THEN_DAY, "22:00", "TRAB=8:00 TRABN=7:00 NOT=8:00", "8:00",
     QDate(2019, 1, 17), QDate(2019, 1, 18), "+06:00"},
};

}  // namespace

class DayCalcDays : public DaySuite {};

TEST_F(DayCalcDays, GoldenDays)
{
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT golden"));
        try {
            if (*c.setup)
                db().exec(QString::fromUtf8(c.setup));
            typePunches(E1, c.day, QString::fromUtf8(c.punches));
            const QDate to = c.to.isValid() ? c.to : c.day;
            build(E1, c.day, to);
            for (const QString& p : QString::fromUtf8(c.late).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const bool next = p.startsWith(QLatin1Char('+'));
                const int status = importBadge(501, next ? c.day.addDays(1) : c.day, next ? p.mid(1) : p);
                EXPECT_TRUE(status == 1 || status == 2) << qPrintable(p) << " status " << status;
            }
            EXPECT_EQ(totals(E1, c.day), expected(QString::fromUtf8(c.expected), QString::fromUtf8(c.hours)));
            // every filed punch has its slot stored (0 on a variable day), so a rebuild finds it there
            EXPECT_EQ(
                db().scalar(QStringLiteral("SELECT count(*) FROM dbo.marcacoes m JOIN dbo.aponta a ON a.apo_func = "
                                           "m.mrc_func AND a.apo_data = m.mrc_dataap "
                                           "WHERE m.mrc_func = 1001 AND m.mrc_status IN (1, 2) AND CASE WHEN a.apo_hv "
                                           "IS NOT NULL THEN m.mrc_marc_index <> 0 "
                                           "ELSE (ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, "
                                           "a.apo_marcacao4, a.apo_marcacao5, "
                                           "a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8])[m.mrc_marc_index] IS "
                                           "DISTINCT FROM m.mrc_datahora END"))
                    .toInt(),
                0)
                << "a filed punch without its slot";
            const QString first = snapshot(E1);
            build(E1, c.day, to);
            EXPECT_EQ(snapshot(E1), first) << "a second build changed the day";
            calculate(E1, c.day);
            EXPECT_EQ(snapshot(E1), first) << "a second calculation changed the day";
        } catch (const PgError& e) {
            ADD_FAILURE() << "raised: " << qPrintable(e.message());
        }
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT golden"));
    }
}

// Exit overtime from 20:00 to 06:00 of the next day, the night ending at 05:00 (S5 12:00-20:00 with
// the exit punched at 06:00). Split as the rule is written, the night part is 22:00-05:00 and the
// day part only 05:00-06:00: the two hours worked from 20:00 to 22:00 would be lost. They are kept:
// the day part keeps the span's whole day length (3:00) and ends at the exit.
TEST_F(DayCalcDays, ExitOvertimeThroughTheNightKeepsTheHoursBefore22)
{
    db().exec(QStringLiteral(ON(1005)));
    const QDate d(2019, 1, 16);
    typePunches(E1, d, QStringLiteral("12:00 +06:00"));
    build(E1, d, d);
    const PgResult r = db().exec(QStringLiteral(
        "SELECT to_char(papo_extrareal2_inicio, 'DD HH24:MI') || '-' || to_char(papo_extrareal2_fim, 'DD HH24:MI'), "
        "       to_char(papo_extran2_inicio, 'DD HH24:MI') || '-' || to_char(papo_extran2_fim, 'DD HH24:MI'), "
        "       dbo.sdt_minutes(papo_extra2_fim) - dbo.sdt_minutes(papo_extra2_inicio), "
        "       to_char(papo_extra2_fim, 'DD HH24:MI') "
        "FROM dbo.preaponta WHERE papo_func = 1001 AND papo_data = '2019-01-16'"));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).toString(), "16 20:00-17 06:00");  // the whole overtime span
    EXPECT_EQ(r.value(0, 1).toString(), "16 22:00-17 05:00");  // its night part
    EXPECT_EQ(r.value(0, 2).toInt(), 180) << "the day part keeps 20:00-22:00 and 05:00-06:00 (3:00), not 1:00";
    EXPECT_EQ(r.value(0, 3).toString(), "17 06:00");
    // the day: 3:00 of day overtime and the night's 7:00 as 8:00 of night hours
    EXPECT_EQ(totals(E1, d), expected(QStringLiteral("TRAB=8:00 EXTRA=3:00 EXTRAN=8:00 NOT=8:00 MARCAS=01000000")));
}
