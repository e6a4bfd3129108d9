// Which schedule governs a day, and the table-free night functions.
#include "DayCalcSupport.h"

using namespace daycalc;

namespace {

// Checks the SQL functions that pick the schedule for a day and those that measure night time, by
// running them in the database and comparing their results as text. The tests are table-driven:
// each loop takes a case, runs its query and names the case in any failure. Only the schedule test
// changes data, so it alone wraps each case in a savepoint; the label and night tests just
// evaluate expressions. Those label tests still read the fixture's existing schedules, so they
// depend on rows such as 1001 and 1002.
struct ResolutionCase {
    const char* name;
    // SQL run before the lookup, or an empty string for the data as it stands. The macros below
    // are string literals, so writing them side by side joins them at compile time into one
    // script, executed from left to right.
    const char* setup;
    const char* day;       // yyyy-mm-dd
    // The double space in values such as "1001  0 1" is significant: a blank extra type still
    // takes its place between two separators, whereas concat_ws would skip a NULL and leave a
    // single space.
    const char* expected;  // "schedule extra-type dsr source-kind"
};

// Covers 14 to 18 January and so encloses the vacation below; on the 16th both apply, which is
// what lets a case show that leave (-998) wins over vacation (-996). The closing semicolon is
// needed because other statements may follow.
#define LEAVE                                                                                                          \
    "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "     \
    "VALUES (1001, '2019-01-14', '2019-01-18', 'A', 'A');"
// Inserted with kind 'C', the kind that counts as vacation here. The case that switches the row to
// 'A' gets the ordinary schedule 1001 back.
#define VACATION                                                                                                       \
    "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_sistema, fer_descricao_espelho, fer_tipo) " \
    "VALUES (1001, '2019-01-15', '2019-01-17', 'F', 'F', 'C');"
// Group 1000 is also the group of the rotation, so both can apply to the same employee on the
// 16th.
#define HOLIDAY "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-16', 'Feriado');"
// Two-day rotation from Monday 14/01: day 1 S2, day 2 day off.
#define ROTATION(override)                                                                                             \
    "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, esc_dia1, esc_dia2, "          \
    "esc_sobreporfer) "                                                                                                \
    "VALUES (1000, 1000, 'R', '2019-01-14', 2, 1002, -990, " #override ");"                                            \
    "INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_escala) VALUES (1001, '2019-01-01', 1000);"

// Wednesday 16/01/2019; Saturday 19, Sunday 20. Source kinds: 1 assignment, 2 exception, 3 rotation.
const ResolutionCase cases[] = {
    {"main_schedule", "", "2019-01-16", "1001  0 1"},
    {"saturday_without_row_is_day_off", "", "2019-01-19", "-990  0 0"},
    {"sunday_without_row_is_dsr", "", "2019-01-20", "-999  1 0"},
    {"leave_beats_vacation", LEAVE VACATION, "2019-01-16", "-998  0 0"},
    {"vacation", VACATION, "2019-01-16", "-996  0 0"},
    {"vacation_of_other_kind_ignored",
     "UPDATE dbo.ferias SET fer_tipo = 'A';" VACATION "UPDATE dbo.ferias SET fer_tipo = 'A';", "2019-01-16",
     "1001  0 1"},
    {"weekday_row_from_its_date",
     "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 4, '2019-01-10', 1002);",
     "2019-01-16", "1002  0 1"},
    {"main_schedule_before_weekday_row",
     "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 4, '2019-01-10', 1002);",
     "2019-01-09", "1001  0 1"},
    {"holiday_beats_overtime_schedule", HOLIDAY "UPDATE dbo.expedientes SET int_calcextra = 1 WHERE int_ind = 1001;",
     "2019-01-16", "-994  0 0"},
    {"holiday_with_dsr", HOLIDAY "UPDATE dbo.parametros SET par_pagar_dsr_em_feriados = 1;", "2019-01-16", "-994  1 0"},
    {"rotation_day_1", ROTATION(1), "2019-01-14", "1002  0 3"},
    {"rotation_day_2", ROTATION(1), "2019-01-15", "-990  0 3"},
    {"rotation_day_1_again", ROTATION(1), "2019-01-16", "1002  0 3"},
    {"rotation_before_start", ROTATION(1), "2019-01-13", "0  0 3"},
    {"rotation_on_holiday", HOLIDAY ROTATION(0), "2019-01-16", "-994  0 3"},
    {"rotation_overriding_holiday", HOLIDAY ROTATION(1), "2019-01-16", "1002  0 3"},
    {"holiday_overtime_parameter", HOLIDAY ROTATION(1) "UPDATE dbo.parametros SET par_feriado_pagar_extfer = 1;",
     "2019-01-16", "1002 F 0 3"},
    {"both_holiday_parameters",
     HOLIDAY ROTATION(1) "UPDATE dbo.parametros SET par_feriado_pagar_extfer = 1, par_feriado_pagar_ext = 1;",
     "2019-01-16", "1002 E 0 3"},
    {"exception_without_schedule_on_holiday",
     HOLIDAY
     "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) VALUES (1001, '2019-01-16', 0, 'E');",
     "2019-01-16", "1001 E 0 1"},
    {"exception_with_schedule",
     "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra, hrm_dsr) VALUES (1001, '2019-01-16', "
     "1003, 'F', 1);",
     "2019-01-16", "1003 F 1 2"},
    {"exception_standard_takes_schedule_rules",
     "UPDATE dbo.expedientes SET int_calcextra = 1, int_calcdsr = 1 WHERE int_ind = 1003;"
     "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra) VALUES (1001, '2019-01-16', 1003, 'P');",
     "2019-01-16", "1003 E 1 2"},
    {"schedule_dsr_flag", "UPDATE dbo.expedientes SET int_calcdsr = 1 WHERE int_ind = 1001;", "2019-01-16",
     "1001  1 1"},
};

}  // namespace

class DayCalcResolution : public DaySuite {};

// Rotation days repeat from the start date: 16/01 is 2 days after 14/01, and 2 modulo 2 is 0, so
// it is day 1 again and yields 1002. The day before the start yields 0 but still reports kind 3. A
// holiday replaces the rotation's schedule with -994 unless the override is 1; then 1002 stays,
// with extra type F or E if the parameters ask for it, E winning when both are set.
TEST_F(DayCalcResolution, SourcesInOrder)
{
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Savepoints need an open transaction. Without one per case, inserted holidays, rotations
        // and changed parameters would carry over and alter the cases that follow.
        db().exec(QStringLiteral("SAVEPOINT r"));
        try {
            // Kept apart from the query because PostgreSQL accepts several statements in one
            // string only when no parameters are bound.
            if (*c.setup)
                db().exec(QString::fromUtf8(c.setup));
            // The setups insert rows for employee 1001, so they affect this lookup only while E1
            // stands for that same employee.
            const PgResult r = db().exec(QStringLiteral("SELECT concat_ws(' ', ret, rtrim(r_tipoextra), r_dsr, "
                                                        "r_tipo_expediente) FROM dbo.expediente_dia($1, $2)"),
                                         {E1, QDate::fromString(QString::fromLatin1(c.day), Qt::ISODate)});
            // A non-fatal check, so a mismatch still reaches the rollback below; an ASSERT would
            // return from the test first.
            EXPECT_EQ(r.value(0, 0).toString(), QString::fromUtf8(c.expected));
        } catch (const PgError& e) {
            ADD_FAILURE() << "raised: " << qPrintable(e.message());
        }
        // Runs after success and failure alike. After an SQL error PostgreSQL rejects further
        // commands in the transaction until this rollback, so it must stay outside the try block.
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT r"));
    }
}

TEST_F(DayCalcResolution, LabelsAndKinds)
{
    // Negative codes are special days and have fixed labels, while an unknown schedule such as
    // 4242 gives an empty label. expediente_dia_codigo turns schedule 1001 into 1 but returns -999
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"dbo.fn_get_codigo_expediente(-990)", "Folga"},
        {"dbo.fn_get_codigo_expediente(-994)", "Feriado"},
        {"dbo.fn_get_codigo_expediente(-996)", "Férias"},
        {"dbo.fn_get_codigo_expediente(-997)", "DDSR"},
        {"dbo.fn_get_codigo_expediente(-998)", "Afastado"},
        {"dbo.fn_get_codigo_expediente(-999)", "DSR"},
        {"dbo.fn_get_codigo_expediente(1001)", "001"},
        {"dbo.fn_get_codigo_expediente(1013)", "013"},
        {"dbo.fn_get_codigo_expediente(4242)", ""},
        {"dbo.fn_get_expediente_periodo_tipo(1001)", "F"},
        {"dbo.fn_get_expediente_periodo_tipo(1002)", "U"},
        {"dbo.fn_get_expediente_periodo_tipo(1008)", "V"},
        {"(SELECT ret FROM dbo.expediente_dia_codigo(1001, '2019-01-16'))", "1"},
        {"(SELECT ret FROM dbo.expediente_dia_codigo(1001, '2019-01-20'))", "-999"},
        {"dbo.fn_marcacao_status_descricao(1)", "Entrada"},
        {"dbo.fn_marcacao_status_descricao(2)", "Saída"},
        {"dbo.fn_marcacao_status_descricao(3)", "Fora do intervalo"},
        {"dbo.fn_marcacao_status_descricao(4)", "Crachá inválido"},
        {"dbo.fn_marcacao_status_descricao(5)", "Desconsiderada"},
        {"dbo.fn_marcacao_status_descricao(6)", "Pré-assinalada"},
        {"dbo.fn_marcacao_status_descricao(7)", "Já importada"},
        {"dbo.fn_marcacao_status_descricao(8)", "Pis inválido"},
        {"dbo.fn_marcacao_status_descricao(9)", "Marcação em folga"},
        {"dbo.fn_marcacao_status_descricao(20)", "Erro"},
    };
    for (const auto& [expr, want] : cases) {
        SCOPED_TRACE(expr);
        // The cast to text lets numbers and strings share one comparison. Expected labels are
        // decoded as UTF-8 because some have accents; the expressions are read as Latin-1 and
        // should stay ASCII.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT (%1)::text").arg(QLatin1String(expr))).toString(),
                  QString::fromUtf8(want));
    }
}

// Night hours of 52 min 30 s; night from 22:00 to the night end (5:00 unless given).
TEST_F(DayCalcResolution, NightFunctions)
{
    // Durations are written as times on 1900-01-01. fn_horanoturna converts clock time to night
    // hours and drops the seconds: 60 / 52.5 * 60 is about 68.57 minutes, hence 01:08. fn_noturno
    // returns plain clock time: 20:00 to 06:00 overlaps 22:00 to 05:00 for 7 hours.
    // fn_noturno_trab counts only night common to both spans: 23:00 to 05:00 gives 6 hours. In the
    // extended case the end moves from 05:00 to 11:00 and then 17:00, so the span's own end at
    // 13:00 limits it to 15 hours.
    const std::pair<const char*, const char*> cases[] = {
        {"dbo.fn_horanoturna('1900-01-01 01:00')", "1900-01-01 01:08:00"},
        {"dbo.fn_horanoturna('1900-01-01 07:00')", "1900-01-01 08:00:00"},
        {"dbo.fn_horanoturna('1900-01-01 00:44')", "1900-01-01 00:50:00"},
        {"dbo.fn_horanoturna('1900-01-01 01:30')", "1900-01-01 01:42:00"},
        {"dbo.fn_horanoturna('1900-01-02 00:00')", "1900-01-01 00:00:00"},  // whole days dropped
        {"dbo.fn_horanoturna(NULL)", nullptr},
        // the night of the date, the night that ends on its morning, and neither
        {"dbo.fn_noturno('2019-01-16', '2019-01-16 20:00', '2019-01-17 06:00')", "1900-01-01 07:00:00"},
        {"dbo.fn_noturno('2019-01-16', '2019-01-16 03:00', '2019-01-16 08:00')", "1900-01-01 02:00:00"},
        {"dbo.fn_noturno('2019-01-16', '2019-01-16 08:00', '2019-01-16 17:00')", "1900-01-01 00:00:00"},
        {"dbo.fn_noturno('2019-01-16', '2019-01-16 23:00', '2019-01-17 01:00')", "1900-01-01 02:00:00"},
        {"dbo.fn_noturno('2019-01-16', '2019-01-16 22:00', '2019-01-17 07:00', 0, '1900-01-01 06:00')",
         "1900-01-01 08:00:00"},
        {"dbo.fn_noturno('2019-01-16', NULL, '2019-01-17 07:00')", "1900-01-01 00:00:00"},
        // extended night: the end moves 6 hours, then 6 more once night was found
        {"dbo.fn_noturno('2019-01-16', '2019-01-16 22:00', '2019-01-17 13:00', 1)", "1900-01-01 15:00:00"},
        {"dbo.fn_noturno_trab('2019-01-16', '2019-01-16 21:00', '2019-01-17 06:00', '2019-01-16 23:00', '2019-01-17 "
         "07:00')",
         "1900-01-01 06:00:00"},
        {"dbo.fn_noturno_trab('2019-01-16', '2019-01-16 22:00', '2019-01-17 08:00', '2019-01-16 22:00', '2019-01-17 "
         "08:00', 1)",
         "1900-01-01 10:00:00"},
        {"(SELECT concat_ws('|', r_dia_inicio, r_dia_fim, r_noturno_inicio, r_noturno_fim) FROM "
         "dbo.noturno_inicio_fim('2019-01-16 20:00', '2019-01-16 23:00', '2019-01-16 22:00'))",
         "2019-01-16 20:00:00|2019-01-16 22:00:00|2019-01-16 22:00:00|2019-01-16 23:00:00"},
        // a span that starts exactly at 22:00 stays day
        {"(SELECT concat_ws('|', r_dia_inicio, r_dia_fim, r_noturno_inicio, r_noturno_fim) FROM "
         "dbo.noturno_inicio_fim('2019-01-16 22:00', '2019-01-16 23:00', '2019-01-16 22:00'))",
         "2019-01-16 22:00:00|2019-01-16 23:00:00"},
    };
    for (const auto& [expr, want] : cases) {
        SCOPED_TRACE(expr);
        const PgValue v = db().scalar(QStringLiteral("SELECT (%1)::text").arg(QLatin1String(expr)));
        // A null expectation means SQL NULL and is tested separately, so that NULL cannot pass for
        // an empty string. In the noturno_inicio_fim cases NULL shows differently: concat_ws
        // leaves it out, so a result with two fields has no night part.
        if (!want)
            EXPECT_TRUE(v.isNull());
        else
            EXPECT_EQ(v.toString(), QString::fromUtf8(want));
    }
}
