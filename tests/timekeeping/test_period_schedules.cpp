// The builder resolves the schedules of a whole range at once: every day must come out as a
// resolution of that day alone by its own look-ups, with the holiday flag of fn_data_eh_feriado;
// expediente_dia (the one-day form other windows call) gives the same.
#include "DayCalcSupport.h"

using namespace daycalc;

namespace {

// One day's schedule found by a look-up of each assignment of that day, in the order of choice.
const char* OneDay = R"SQL(
CREATE FUNCTION dbo.tk_teste_expediente_dia(p_func integer, p_data timestamp,
    OUT ret integer, OUT r_tipoextra char(1), OUT r_tipo_expediente smallint, OUT r_dsr smallint,
    OUT r_expediente_periodo_tipo char(1))
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_h integer;
    v_found boolean;
    v_esc integer;
    v_tipoextra text := '';
    v_feriado boolean;
    v_weekday integer;
    v_calcextra integer;
    v_calcextrafer integer;
    v_calcdsr integer;
    v_par_dsr_fer integer;
    v_par_extfer integer;
    v_par_ext integer;
    v_dia date := p_data::date;
BEGIN
    r_tipo_expediente := 0;
    r_dsr := 0;

    SELECT p.par_pagar_dsr_em_feriados, p.par_feriado_pagar_extfer, p.par_feriado_pagar_ext
      INTO v_par_dsr_fer, v_par_extfer, v_par_ext
      FROM dbo.funcionarios f LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
     WHERE f.func_ind = p_func;

    -- 1. per-day exception
    SELECT m.hrm_horario, coalesce(trim(m.hrm_tipoextra), ''), coalesce(m.hrm_dsr, 0)
      INTO v_h, v_tipoextra, r_dsr
      FROM dbo.hmovel m WHERE m.hrm_func = p_func AND m.hrm_data = v_dia;
    IF FOUND THEN
        r_tipo_expediente := 2;
    ELSE
        v_h := NULL;
        v_tipoextra := '';
        r_dsr := 0;
    END IF;

    v_feriado := dbo.fn_data_eh_feriado(p_func, v_dia::timestamp) = 1;

    -- 2. leave, vacation, rotation, holiday, weekday and main assignments
    IF coalesce(v_h, 0) = 0 THEN
        v_h := -990;
        IF EXISTS (SELECT 1 FROM dbo.afastamentos a
                    WHERE a.afa_func = p_func AND a.afa_data1 <= v_dia
                      AND (a.afa_data2 IS NULL OR v_dia <= a.afa_data2)) THEN
            v_h := -998;
        ELSIF EXISTS (SELECT 1 FROM dbo.ferias v
                       WHERE v.fer_func = p_func AND v.fer_tipo = 'C'
                         AND v.fer_data1 <= v_dia AND v_dia <= v.fer_data2) THEN
            v_h := -996;
        ELSE
            SELECT h.hre_escala INTO v_esc
              FROM dbo.horaescala h
             WHERE h.hre_func = p_func AND h.hre_datainicial <= v_dia
               AND (h.hre_datafinal IS NULL OR h.hre_datafinal >= v_dia)
             ORDER BY h.hre_datainicial DESC, h.hre_ind DESC
             LIMIT 1;
            IF FOUND THEN
                v_h := dbo.fn_horario_escala_dia(p_func, v_dia::timestamp, v_esc);
                r_tipo_expediente := 3;
            ELSIF v_tipoextra = '' AND v_feriado THEN
                v_h := -994;
                IF v_par_dsr_fer = 1 THEN
                    r_dsr := 1;
                END IF;
            ELSE
                v_weekday := dbo.fn_weekday(v_dia::timestamp);
                SELECT h.hr_horario INTO v_h
                  FROM dbo.hora h
                 WHERE h.hr_func = p_func AND h.hr_tipo = v_weekday AND h.hr_datainicial <= v_dia
                 ORDER BY h.hr_datainicial DESC
                 LIMIT 1;
                v_found := FOUND;
                IF v_found THEN
                    r_tipo_expediente := 1;
                ELSIF v_weekday = 1 THEN
                    v_h := -999;
                ELSIF v_weekday = 7 THEN
                    v_h := -990;
                ELSE
                    SELECT h.hr_horario INTO v_h
                      FROM dbo.hora h
                     WHERE h.hr_func = p_func AND h.hr_tipo = 0 AND h.hr_datainicial <= v_dia
                     ORDER BY h.hr_datainicial DESC
                     LIMIT 1;
                    IF FOUND THEN
                        r_tipo_expediente := 1;
                    ELSE
                        v_h := -990;
                    END IF;
                END IF;
            END IF;
        END IF;
    END IF;

    -- 3. extra type and weekly rest taken from the schedule
    IF (v_tipoextra = 'P' OR r_tipo_expediente <> 2) AND v_h > 0 THEN
        SELECT e.int_calcextra, e.int_calcextrafer, e.int_calcdsr
          INTO v_calcextra, v_calcextrafer, v_calcdsr
          FROM dbo.expedientes e WHERE e.int_ind = v_h;
        IF v_tipoextra IN ('', 'P') THEN
            IF v_calcextra = 1 THEN
                v_tipoextra := 'E';
            ELSIF v_calcextrafer = 1 THEN
                v_tipoextra := 'F';
            ELSIF v_feriado THEN
                IF v_par_extfer = 1 THEN
                    v_tipoextra := 'F';
                END IF;
                IF v_par_ext = 1 THEN
                    v_tipoextra := 'E';
                END IF;
            END IF;
        END IF;
        IF r_dsr = 0 THEN
            r_dsr := coalesce(v_calcdsr, 0);
        END IF;
    END IF;

    -- 4. and 5.
    IF v_tipoextra = 'P' THEN
        v_tipoextra := '';
    END IF;
    IF v_h = -999 THEN
        r_dsr := 1;
    END IF;
    IF v_h > 0 THEN
        r_expediente_periodo_tipo := dbo.fn_get_expediente_periodo_tipo(v_h);
    END IF;
    r_tipoextra := v_tipoextra;
    -- a rotation day before the rotation's start has no schedule: 0, built like a day code
    ret := coalesce(v_h, 0);
END
$$;
)SQL";

struct RangeCase {
    const char* name;
    const char* setup;
};

// Department 1001 under the fixture's company (which has the tax number), a company of its own
// (1002) and the employee moved into the department.
#define DEPARTMENT                                                                                                     \
    "UPDATE dbo.empresas SET emp_cnpj = '11222333000181' WHERE emp_ind = 1000;"                                        \
    "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1001, 1000, '900.1', 'Depto');"          \
    "INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome, emp_cnpj) VALUES (1002, 1000, '901', 'Outra', "  \
    "'99888777000166');"                                                                                               \
    "UPDATE dbo.funcionarios SET func_empresa = 1001 WHERE func_ind = 1001;"
#define ROTATION(ind, start, days, override, list)                                                                     \
    "INSERT INTO dbo.escalas (esc_ind, esc_grupo, esc_descricao, esc_inicio, esc_ndias, "                              \
    "esc_dia1, esc_dia2, esc_dia3, esc_dia4, esc_dia5, esc_dia6, esc_dia7, esc_dia8, esc_dia9, esc_dia10, esc_dia11, " \
    "esc_dia12, "                                                                                                      \
    "esc_dia13, esc_dia14, esc_sobreporfer) VALUES (" #ind ", 1000, 'R', '" start "', " #days ", " list ", " #override \
    ");"

const RangeCase cases[] = {
    {"main_schedule_only", ""},
    {"holidays_by_date_yearly_and_company", DEPARTMENT
     "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-16', 'Data');"
     "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao) VALUES (1000, 1, 25, 'Todo ano');"
     "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao, fer_empresa) VALUES (1000, 2, 4, "
     "'Empresa', 1000);"
     "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao, fer_empresa) VALUES (1000, 2, 5, 'Depto', "
     "1001);"
     "INSERT INTO dbo.feriados (fer_grupo, fer_mes, fer_dia, fer_descricao, fer_empresa) VALUES (1000, 2, 6, 'Outra', "
     "1002);"
     "UPDATE dbo.parametros SET par_pagar_dsr_em_feriados = 1, par_feriado_pagar_extfer = 1;"},
    {"leaves_and_vacations",
     "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
     "VALUES "
     "(1001, '2019-01-07', '2019-01-09', 'A', 'A'), (1001, '2019-02-20', NULL, 'A', 'A');"
     "INSERT INTO dbo.ferias (fer_func, fer_data1, fer_data2, fer_descricao_sistema, fer_descricao_espelho, fer_tipo) "
     "VALUES "
     "(1001, '2019-01-08', '2019-01-18', 'F', 'F', 'C'), (1001, '2019-01-28', '2019-01-30', 'F', 'F', 'A');"},
    {"weekday_rows_and_main_schedule_changes",
     "INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 4, '2019-01-10', 1002), "
     "(1001, 4, '2019-02-01', 1003), (1001, 7, '2019-01-15', 1013), (1001, 1, '2019-01-20', 1008), (1001, 0, "
     "'2019-01-21', 1002);"
     "UPDATE dbo.expedientes SET int_calcdsr = 1 WHERE int_ind = 1003;"},
    {"rotations_in_turn_on_holidays",
     "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, "
     "'2019-01-16', 'F'), (1000, '2019-02-13', 'G');" ROTATION(
         1000, "2019-01-14", 3, 0,
         "1002, -990, 1013, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
         "NULL, NULL") ROTATION(1001, "2019-02-01", 16, 1,
                                "1001, 1002, 1003, 1008, -990, -999, 1013, 1001, "
                                "1002, 1003, 1008, -990, -999, 1001")
         ROTATION(1002, "2019-01-01", 0, 1,
                  "1001, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                  "NULL, NULL") "INSERT INTO dbo.horaescala (hre_func, hre_datainicial, "
                                "hre_datafinal, hre_escala) VALUES "
                                "(1001, '2019-01-05', '2019-01-31', 1000), (1001, "
                                "'2019-01-20', '2019-01-22', 1002), (1001, '2019-02-01', "
                                "NULL, 1001), "
                                "(1001, '2019-02-20', '2019-02-21', 1000);"
                                "UPDATE dbo.parametros SET par_feriado_pagar_ext = 1;"},
    {"exceptions_of_every_kind",
     "INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (1000, '2019-01-16', 'F'), (1000, "
     "'2019-01-17', 'G');"
     "INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra, hrm_dsr) VALUES "
     "(1001, '2019-01-16', 0, 'E', 0), (1001, '2019-01-17', 1003, 'P', 0), (1001, '2019-01-18', 1003, 'F', 1), "
     "(1001, '2019-01-19', NULL, '', 0), (1001, '2019-01-20', 1013, '', 0), (1001, '2019-01-21', 4242, 'P', 0), "
     "(1001, '2019-01-09', 0, '', 1);"
     "INSERT INTO dbo.afastamentos (afa_func, afa_data1, afa_data2, afa_descricao_espelho, afa_descricao_sistema) "
     "VALUES "
     "(1001, '2019-01-09', '2019-01-09', 'A', 'A');"
     "UPDATE dbo.expedientes SET int_calcextrafer = 1, int_calcdsr = 1 WHERE int_ind = 1003;"},
};

}  // namespace

class PeriodSchedules : public DaySuite {};

TEST_F(PeriodSchedules, RangeResolvesEachDayAsTheDayAlone)
{
    const QString differences = QStringLiteral(
        "SELECT count(*) FILTER (WHERE t.dia IS NULL OR x.ret IS NULL "
        "         OR (t.ret, t.r_tipoextra, t.r_tipo_expediente, t.r_dsr, t.r_expediente_periodo_tipo) IS DISTINCT "
        "FROM "
        "            (x.ret, x.r_tipoextra, x.r_tipo_expediente, x.r_dsr, x.r_expediente_periodo_tipo) "
        "         OR t.r_feriado IS DISTINCT FROM (dbo.fn_data_eh_feriado($1, g) = 1) "
        "         OR (y.ret, y.r_tipoextra, y.r_tipo_expediente, y.r_dsr, y.r_expediente_periodo_tipo) IS DISTINCT "
        "FROM "
        "            (x.ret, x.r_tipoextra, x.r_tipo_expediente, x.r_dsr, x.r_expediente_periodo_tipo)), "
        "       count(DISTINCT (x.ret, x.r_tipoextra, x.r_tipo_expediente, x.r_dsr)), count(*) FILTER (WHERE "
        "t.r_feriado) "
        "  FROM generate_series('2019-01-01'::timestamp, '2019-02-28', '1 day') g "
        "  CROSS JOIN LATERAL dbo.tk_teste_expediente_dia($1, g) x CROSS JOIN LATERAL dbo.expediente_dia($1, g) y "
        "  FULL JOIN dbo.tk_expediente_periodo($1, '2019-01-01', '2019-02-28') t ON t.dia = g::date");
    db().exec(QString::fromUtf8(OneDay));
    // a call without a date
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT (x.*)::text = (y.*)::text FROM dbo.tk_teste_expediente_dia($1, NULL) x, "
                                   "dbo.expediente_dia($1, NULL) y"),
                    {E1})
            .toBool(),
        true);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("SAVEPOINT r"));
        try {
            if (*c.setup)
                db().exec(QString::fromUtf8(c.setup));
            for (const int func : {E1, E2, 4242}) {
                SCOPED_TRACE(func);
                const PgResult r = db().exec(differences, {func});
                EXPECT_EQ(r.value(0, 0).toInt(), 0);
                if (func == E1 && *c.setup) {
                    EXPECT_GT(r.value(0, 1).toInt(), 3) << "the case should give the days several resolutions";
                }
            }
        } catch (const PgError& e) {
            ADD_FAILURE() << "raised: " << qPrintable(e.message());
        }
        db().exec(QStringLiteral("ROLLBACK TO SAVEPOINT r"));
    }
}

// A range of one day, and a range that ends before it starts.
TEST_F(PeriodSchedules, RangeBounds)
{
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.tk_expediente_periodo($1, '2019-01-20', '2019-01-20')"),
                    {E1})
            .toInt(),
        1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT ret FROM dbo.tk_expediente_periodo($1, '2019-01-20', '2019-01-20')"), {E1})
            .toInt(),
        -999);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT count(*) FROM dbo.tk_expediente_periodo($1, '2019-01-21', '2019-01-20')"),
                    {E1})
            .toInt(),
        0);
}
