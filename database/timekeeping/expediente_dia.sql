-- Which schedule (or day code) governs an employee's day, with the day's extra-hours type and
-- weekly-rest flag. Day codes: -990 day off, -994 holiday, -996 vacation, -997 discounted DSR,
-- -998 leave, -999 DSR.

CREATE FUNCTION dbo.fn_get_codigo_expediente(p_horario integer)
RETURNS varchar(20)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN CASE p_horario
        WHEN -990 THEN 'Folga'
        WHEN -994 THEN 'Feriado'
        WHEN -996 THEN 'Férias'
        WHEN -997 THEN 'DDSR'
        WHEN -998 THEN 'Afastado'
        WHEN -999 THEN 'DSR'
        ELSE coalesce((SELECT lpad(e.int_cod::text, 3, '0') FROM dbo.expedientes e WHERE e.int_ind = p_horario), '')
    END;
END
$$;
GO

CREATE FUNCTION dbo.fn_get_expediente_periodo_tipo(p_expediente integer)
RETURNS char(1)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_hv text;
    v_unico integer;
BEGIN
    SELECT e.int_hv, e.int_periodo_unico INTO v_hv, v_unico FROM dbo.expedientes e WHERE e.int_ind = p_expediente;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF v_hv IS NOT NULL THEN
        RETURN 'V';
    ELSIF v_unico = 1 THEN
        RETURN 'U';
    END IF;
    RETURN 'F';
END
$$;
GO

-- The rotation's schedule on a date; NULL before the rotation's first day.
CREATE FUNCTION dbo.fn_horario_escala_dia(p_func integer, p_data timestamp, p_escala integer)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    e record;
    d integer;
    c integer;
BEGIN
    SELECT * INTO e FROM dbo.escalas WHERE esc_ind = p_escala;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF coalesce(e.esc_sobreporfer, 0) = 0 AND dbo.fn_data_eh_feriado(p_func, p_data) = 1 THEN
        RETURN -994;
    END IF;
    d := p_data::date - e.esc_inicio::date;
    IF d < 0 OR coalesce(e.esc_ndias, 0) <= 0 THEN
        RETURN NULL;
    END IF;
    c := (d + 1) % e.esc_ndias;
    IF c = 0 THEN
        c := e.esc_ndias;
    END IF;
    RETURN (ARRAY[e.esc_dia1, e.esc_dia2, e.esc_dia3, e.esc_dia4, e.esc_dia5, e.esc_dia6, e.esc_dia7,
                  e.esc_dia8, e.esc_dia9, e.esc_dia10, e.esc_dia11, e.esc_dia12, e.esc_dia13, e.esc_dia14])[c];
END
$$;
GO

CREATE FUNCTION dbo.fn_codhorario_escala_dia(p_func integer, p_data timestamp, p_escala integer)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    h integer := dbo.fn_horario_escala_dia(p_func, p_data, p_escala);
BEGIN
    IF h > 0 THEN
        RETURN (SELECT e.int_cod FROM dbo.expedientes e WHERE e.int_ind = h);
    END IF;
    RETURN h;
END
$$;
GO

-- The schedule of one day: the range resolution below over that single day.
CREATE FUNCTION dbo.expediente_dia(p_func integer, p_data timestamp,
    OUT ret integer, OUT r_tipoextra char(1), OUT r_tipo_expediente smallint, OUT r_dsr smallint,
    OUT r_expediente_periodo_tipo char(1))
LANGUAGE plpgsql STABLE AS $$
BEGIN
    SELECT t.ret, t.r_tipoextra, t.r_tipo_expediente, t.r_dsr, t.r_expediente_periodo_tipo
      INTO ret, r_tipoextra, r_tipo_expediente, r_dsr, r_expediente_periodo_tipo
      FROM dbo.tk_expediente_periodo(p_func, p_data::date, p_data::date) t;
    IF NOT FOUND THEN
        -- no date: nothing is assigned to it, an ordinary day off
        ret := -990;
        r_tipoextra := '';
        r_tipo_expediente := 0;
        r_dsr := 0;
    END IF;
END
$$;
GO

-- What tk_expediente_periodo resolves each day of a range from, read with one query: the day's
-- per-day exception, whether it is a holiday of the employee, a leave or a vacation day, the
-- rotation in force with its days, the weekday's and the main schedule assignments.
CREATE FUNCTION dbo.tk_expediente_periodo_dias(p_func integer, p_d1 date, p_d2 date)
RETURNS TABLE (dia date, m_achou boolean, hrm_horario integer, m_tipoextra text, m_dsr integer, feriado boolean,
               afastado boolean, em_ferias boolean, he_achou boolean, esc_ind integer, esc_sobreporfer integer,
               esc_inicio timestamp, esc_ndias integer, esc_dias integer[], weekday integer, hw_achou boolean,
               hw_horario integer, h0_achou boolean, h0_horario integer)
LANGUAGE sql STABLE AS $$
    WITH fe AS MATERIALIZED (
        SELECT h.fer_mes, h.fer_dia, h.fer_data
          FROM dbo.funcionarios f
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
          JOIN dbo.feriados h ON h.fer_grupo = e.emp_grupo
         WHERE f.func_ind = p_func
           AND (h.fer_empresa IS NULL OR h.fer_empresa = f.func_empresa
                OR h.fer_empresa = dbo.fn_getempresa(f.func_empresa))),
    hre AS MATERIALIZED (
        SELECT h.hre_datainicial, h.hre_datafinal, h.hre_ind, h.hre_escala
          FROM dbo.horaescala h WHERE h.hre_func = p_func),
    hr AS MATERIALIZED (
        SELECT h.hr_tipo, h.hr_datainicial, h.hr_horario FROM dbo.hora h WHERE h.hr_func = p_func)
    SELECT g::date AS dia, m.achou AS m_achou, m.hrm_horario, m.tipoextra AS m_tipoextra, m.dsr::integer AS m_dsr,
           EXISTS (SELECT 1 FROM fe
                    WHERE (fe.fer_mes = extract(month FROM g) AND fe.fer_dia = extract(day FROM g))
                          OR fe.fer_data::date = g::date) AS feriado,
           EXISTS (SELECT 1 FROM dbo.afastamentos a
                    WHERE a.afa_func = p_func AND a.afa_data1 <= g::date
                      AND (a.afa_data2 IS NULL OR g::date <= a.afa_data2)) AS afastado,
           EXISTS (SELECT 1 FROM dbo.ferias v
                    WHERE v.fer_func = p_func AND v.fer_tipo = 'C'
                      AND v.fer_data1 <= g::date AND g::date <= v.fer_data2) AS em_ferias,
           he.achou AS he_achou, es.esc_ind, es.esc_sobreporfer::integer, es.esc_inicio::timestamp, es.esc_ndias,
           ARRAY[es.esc_dia1, es.esc_dia2, es.esc_dia3, es.esc_dia4, es.esc_dia5, es.esc_dia6, es.esc_dia7,
                 es.esc_dia8, es.esc_dia9, es.esc_dia10, es.esc_dia11, es.esc_dia12, es.esc_dia13, es.esc_dia14] AS esc_dias,
           extract(dow FROM g)::integer + 1 AS weekday,
           hw.achou AS hw_achou, hw.hr_horario AS hw_horario, h0.achou AS h0_achou, h0.hr_horario AS h0_horario
      FROM generate_series(p_d1::timestamp, p_d2::timestamp, interval '1 day') g
      LEFT JOIN LATERAL (SELECT true AS achou, mm.hrm_horario, coalesce(trim(mm.hrm_tipoextra), '') AS tipoextra,
                                coalesce(mm.hrm_dsr, 0) AS dsr
                           FROM dbo.hmovel mm WHERE mm.hrm_func = p_func AND mm.hrm_data = g::date LIMIT 1) m ON true
      LEFT JOIN LATERAL (SELECT true AS achou, h.hre_escala
                           FROM hre h
                          WHERE h.hre_datainicial <= g::date
                            AND (h.hre_datafinal IS NULL OR h.hre_datafinal >= g::date)
                          ORDER BY h.hre_datainicial DESC, h.hre_ind DESC
                          LIMIT 1) he ON true
      LEFT JOIN dbo.escalas es ON es.esc_ind = he.hre_escala
      LEFT JOIN LATERAL (SELECT true AS achou, h.hr_horario FROM hr h
                          WHERE h.hr_tipo = extract(dow FROM g)::integer + 1 AND h.hr_datainicial <= g::date
                          ORDER BY h.hr_datainicial DESC
                          LIMIT 1) hw ON true
      LEFT JOIN LATERAL (SELECT true AS achou, h.hr_horario FROM hr h
                          WHERE h.hr_tipo = 0 AND h.hr_datainicial <= g::date
                          ORDER BY h.hr_datainicial DESC
                          LIMIT 1) h0 ON true
     ORDER BY g
$$;
GO

-- The schedule of every day of a range, read with one query (the builder's days), plus whether
-- the day is a holiday of the employee. Per day, in this order: a per-day exception; else a leave,
-- a vacation, a rotation, a holiday, the weekday's assignment, the main assignment (Sunday and
-- Saturday without a weekday row are weekly rest and day off); then the extra type and weekly
-- rest the schedule gives where the exception leaves them open.
CREATE FUNCTION dbo.tk_expediente_periodo(p_func integer, p_d1 date, p_d2 date)
RETURNS TABLE (dia date, ret integer, r_tipoextra char(1), r_tipo_expediente smallint, r_dsr smallint,
               r_expediente_periodo_tipo char(1), r_feriado boolean)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    q record;
    v_h integer;
    v_tipoextra text;
    v_feriado boolean;
    v_calcextra integer;
    v_calcextrafer integer;
    v_calcdsr integer;
    v_tipo char(1);
    v_par_dsr_fer integer;
    v_par_extfer integer;
    v_par_ext integer;
    d integer;
    c integer;
    k integer;
    -- schedules met so far: their extra type flags, weekly rest and period kind
    ce_h integer[] := '{}';
    ce_calcextra integer[] := '{}';
    ce_calcextrafer integer[] := '{}';
    ce_calcdsr integer[] := '{}';
    ce_tipo char(1)[] := '{}';
BEGIN
    SELECT p.par_pagar_dsr_em_feriados, p.par_feriado_pagar_extfer, p.par_feriado_pagar_ext
      INTO v_par_dsr_fer, v_par_extfer, v_par_ext
      FROM dbo.funcionarios f LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
     WHERE f.func_ind = p_func;

    FOR q IN
        SELECT * FROM dbo.tk_expediente_periodo_dias(p_func, p_d1, p_d2) x ORDER BY x.dia
    LOOP
        dia := q.dia;
        r_tipo_expediente := 0;
        r_dsr := 0;
        r_expediente_periodo_tipo := NULL;

        -- 1. per-day exception
        IF q.m_achou THEN
            v_h := q.hrm_horario;
            v_tipoextra := q.m_tipoextra;
            r_dsr := q.m_dsr;
            r_tipo_expediente := 2;
        ELSE
            v_h := NULL;
            v_tipoextra := '';
            r_dsr := 0;
        END IF;

        v_feriado := q.feriado;

        -- 2. leave, vacation, rotation, holiday, weekday and main assignments
        IF coalesce(v_h, 0) = 0 THEN
            v_h := -990;
            IF q.afastado THEN
                v_h := -998;
            ELSIF q.em_ferias THEN
                v_h := -996;
            ELSIF q.he_achou THEN
                -- the rotation's schedule on the day
                IF q.esc_ind IS NULL THEN
                    v_h := NULL;
                ELSIF coalesce(q.esc_sobreporfer, 0) = 0 AND v_feriado THEN
                    v_h := -994;
                ELSE
                    d := q.dia - q.esc_inicio::date;
                    IF d < 0 OR coalesce(q.esc_ndias, 0) <= 0 THEN
                        v_h := NULL;
                    ELSE
                        c := (d + 1) % q.esc_ndias;
                        IF c = 0 THEN
                            c := q.esc_ndias;
                        END IF;
                        v_h := q.esc_dias[c];
                    END IF;
                END IF;
                r_tipo_expediente := 3;
            ELSIF v_tipoextra = '' AND v_feriado THEN
                v_h := -994;
                IF v_par_dsr_fer = 1 THEN
                    r_dsr := 1;
                END IF;
            ELSE
                v_h := q.hw_horario;
                IF q.hw_achou THEN
                    r_tipo_expediente := 1;
                ELSIF q.weekday = 1 THEN
                    v_h := -999;
                ELSIF q.weekday = 7 THEN
                    v_h := -990;
                ELSE
                    v_h := q.h0_horario;
                    IF q.h0_achou THEN
                        r_tipo_expediente := 1;
                    ELSE
                        v_h := -990;
                    END IF;
                END IF;
            END IF;
        END IF;

        IF v_h > 0 THEN
            k := array_position(ce_h, v_h);
            IF k IS NULL THEN
                v_calcextra := NULL; v_calcextrafer := NULL; v_calcdsr := NULL; v_tipo := NULL;
                SELECT e.int_calcextra, e.int_calcextrafer, e.int_calcdsr,
                       CASE WHEN e.int_hv IS NOT NULL THEN 'V' WHEN e.int_periodo_unico = 1 THEN 'U' ELSE 'F' END
                  INTO v_calcextra, v_calcextrafer, v_calcdsr, v_tipo
                  FROM dbo.expedientes e WHERE e.int_ind = v_h;
                ce_h := ce_h || v_h;
                ce_calcextra := ce_calcextra || v_calcextra;
                ce_calcextrafer := ce_calcextrafer || v_calcextrafer;
                ce_calcdsr := ce_calcdsr || v_calcdsr;
                ce_tipo := ce_tipo || v_tipo;
                k := array_length(ce_h, 1);
            END IF;
            v_calcextra := ce_calcextra[k];
            v_calcextrafer := ce_calcextrafer[k];
            v_calcdsr := ce_calcdsr[k];
            r_expediente_periodo_tipo := ce_tipo[k];
        END IF;

        -- 3. extra type and weekly rest taken from the schedule
        IF (v_tipoextra = 'P' OR r_tipo_expediente <> 2) AND v_h > 0 THEN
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
        r_tipoextra := v_tipoextra;
        ret := coalesce(v_h, 0);
        r_feriado := v_feriado;
        RETURN NEXT;
    END LOOP;
END
$$;
GO

CREATE FUNCTION dbo.expediente_dia_codigo(p_func integer, p_data timestamp,
    OUT ret integer, OUT r_tipoextra char(1), OUT r_tipo_expediente smallint, OUT r_dsr smallint)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_h integer;
BEGIN
    SELECT x.ret, x.r_tipoextra, x.r_tipo_expediente, x.r_dsr
      INTO v_h, r_tipoextra, r_tipo_expediente, r_dsr
      FROM dbo.expediente_dia(p_func, p_data) x;
    IF v_h > 0 THEN
        ret := (SELECT e.int_cod FROM dbo.expedientes e WHERE e.int_ind = v_h);
    ELSE
        ret := v_h;
    END IF;
END
$$;
GO
