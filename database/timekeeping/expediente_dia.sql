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

CREATE FUNCTION dbo.expediente_dia(p_func integer, p_data timestamp,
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
