-- Day totals: turns the spans of a day's PreAponta row into its Calculo row, with daily
-- compensation, daily tolerance, night minimum, justification and manual hour-bank entries,
-- then the automatic hour bank and the registration of the day's DSR window.

-- The day's justification applied to the values passed (durations on the base day).
CREATE FUNCTION dbo.calcular_justificativa(p_func integer, p_data timestamp,
    OUT r_abono timestamp, INOUT r_extra timestamp, INOUT r_extran timestamp, INOUT r_desconto timestamp,
    INOUT r_faltahora timestamp, INOUT r_noturno timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    j record;
    v_abono integer;
    v_desc integer := coalesce(dbo.sdt_minutes(r_desconto), 0);
BEGIN
    SELECT * INTO j FROM dbo.justificativas WHERE jus_func = p_func AND jus_data = p_data::date
     ORDER BY jus_ind LIMIT 1;
    IF NOT FOUND THEN
        r_abono := dbo.sdt_from_minutes(0);
        RETURN;
    END IF;
    -- a whole-day justification excuses the day's discount
    v_abono := dbo.fn_justificativa_minutos(j.jus_tudo, dbo.sdt_from_minutes(v_desc), j.jus_valor);
    r_noturno := dbo.sdt_from_minutes(coalesce(dbo.sdt_minutes(r_noturno), 0) + coalesce(dbo.sdt_minutes(j.jus_valornoturno), 0));
    r_extran := dbo.sdt_from_minutes(coalesce(dbo.sdt_minutes(r_extran), 0) + coalesce(dbo.sdt_minutes(j.jus_extran), 0));
    IF v_abono > v_desc THEN
        r_extra := dbo.sdt_from_minutes(coalesce(dbo.sdt_minutes(r_extra), 0) + v_abono - v_desc);
        v_desc := 0;
    ELSE
        v_desc := v_desc - v_abono;
    END IF;
    IF v_abono > 0 THEN
        r_faltahora := dbo.sdt_from_minutes(0);
    END IF;
    r_desconto := dbo.sdt_from_minutes(v_desc);
    r_abono := dbo.sdt_from_minutes(v_abono);
END
$$;
GO

-- Takes a manual hour-bank entry of the day out of a value; ret = 1 when the entry exists.
CREATE FUNCTION dbo.apontamento_descontar_calculo_bcohora_manual(p_func integer, p_data timestamp, p_status integer,
    INOUT pr_valor timestamp, OUT ret integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_txt text;
    v_bco integer;
    v_val integer := coalesce(dbo.sdt_minutes(pr_valor), 0);
BEGIN
    SELECT b.bco_valor INTO v_txt FROM dbo.bcohoras b
     WHERE b.bco_func = p_func AND b.bco_data = p_data::date AND b.bco_status = p_status
     ORDER BY b.bco_divisao, b.bco_ind LIMIT 1;
    IF NOT FOUND THEN
        ret := 0;
        RETURN;
    END IF;
    v_bco := abs(dbo.fn_hourlongtominute(v_txt));
    IF v_val >= v_bco THEN
        pr_valor := dbo.sdt_from_minutes(v_val - v_bco);
    END IF;
    ret := 1;
END
$$;
GO

-- A day's totals from the spans of its pre-calculation row (sections 5 and 7 of the day
-- calculation; 8 when the day has none): hours due (p_atrb) less what is missing, the overtime
-- and lateness, night hours, and the marks of slots 1 to 4; a day of whole-day overtime
-- (p_tipoextra 'E' or 'F') pays what was worked as overtime.
CREATE FUNCTION dbo.tk_totais_spans(pa dbo.tk_pre, p_tipoextra text, p_atrb integer)
RETURNS dbo.tk_totais
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t dbo.tk_totais;
    ex integer[]; en integer[]; at integer[];
    k integer;
BEGIN
    t.atrb := coalesce(p_atrb, 0);
    t.marc_extra := ARRAY[0, 0, 0, 0];
    t.marc_atraso := t.marc_extra;
    t.extraf := 0;
    t.extranf := 0;
    IF pa.papo_func IS NULL THEN
        -- 8. no punch was ever filed
        t.trab := 0; t.trabn := 0; t.extra := 0; t.extran := 0; t.noturno := 0;
        IF p_tipoextra IN ('E', 'F') THEN
            t.desconto := 0; t.faltahora := 0; t.atrb := 0;
        ELSE
            t.desconto := t.atrb;
            t.faltahora := t.atrb;
        END IF;
        RETURN t;
    END IF;
    ex := ARRAY[nullif(pa.extra_fim[1] - pa.extra_inicio[1], 0), nullif(pa.extra_fim[2] - pa.extra_inicio[2], 0),
                nullif(pa.extra_fim[3] - pa.extra_inicio[3], 0), nullif(pa.extra_fim[4] - pa.extra_inicio[4], 0)];
    en := ARRAY[pa.extran_fim[1] - pa.extran_inicio[1], pa.extran_fim[2] - pa.extran_inicio[2],
                pa.extran_fim[3] - pa.extran_inicio[3], pa.extran_fim[4] - pa.extran_inicio[4]];
    at := ARRAY[pa.atraso_fim[1] - pa.atraso_inicio[1], pa.atraso_fim[2] - pa.atraso_inicio[2],
                pa.atraso_fim[3] - pa.atraso_inicio[3], pa.atraso_fim[4] - pa.atraso_inicio[4]];

    -- 5. marks
    IF p_tipoextra NOT IN ('E', 'F') THEN
        FOR k IN 1..4 LOOP
            t.marc_extra[k] := CASE WHEN ex[k] IS NOT NULL OR en[k] IS NOT NULL THEN 1 ELSE 0 END;
            t.marc_atraso[k] := CASE WHEN at[k] IS NOT NULL THEN 1 ELSE 0 END;
        END LOOP;
    END IF;

    -- 7.1 an absent period replaces its spans (its lateness is the absence); 7.2, 7.3
    t.extra := CASE WHEN coalesce(pa.periodo1_ausente, 0) = 0 THEN coalesce(ex[1], 0) + coalesce(ex[2], 0) ELSE 0 END
             + CASE WHEN coalesce(pa.periodo2_ausente, 0) = 0 THEN coalesce(ex[3], 0) + coalesce(ex[4], 0) ELSE 0 END
             + coalesce(pa.intervalo_extra, 0);
    t.extran := CASE WHEN coalesce(pa.periodo1_ausente, 0) = 0 THEN coalesce(en[1], 0) + coalesce(en[2], 0) ELSE 0 END
              + CASE WHEN coalesce(pa.periodo2_ausente, 0) = 0 THEN coalesce(en[3], 0) + coalesce(en[4], 0) ELSE 0 END
              + coalesce(pa.intervalo_extran, 0);
    t.desconto := CASE WHEN coalesce(pa.periodo1_ausente, 0) = 0 THEN coalesce(at[1], 0) + coalesce(at[2], 0)
                       ELSE pa.periodo1_ausente END
                + CASE WHEN coalesce(pa.periodo2_ausente, 0) = 0 THEN coalesce(at[3], 0) + coalesce(at[4], 0)
                       ELSE pa.periodo2_ausente END
                + coalesce(pa.intervalo_atraso, 0);
    t.noturno := dbo.sdt_minutes(dbo.fn_horanoturna(dbo.sdt_from_minutes(
                     coalesce(pa.periodo_noturno[1], 0) + coalesce(pa.periodo_noturno[2], 0)
                   + coalesce(pa.periodo_noturno[3], 0) + coalesce(pa.periodo_noturno[4], 0)
                   + coalesce(pa.intervalo_noturno, 0))));
    t.trabn := coalesce(pa.periodo_noturnotrab[1], 0) + coalesce(pa.periodo_noturnotrab[2], 0)
             + coalesce(pa.periodo_noturnotrab[3], 0) + coalesce(pa.periodo_noturnotrab[4], 0);

    -- 7.4 worked is fixed here, before compensation and tolerance
    IF t.desconto < t.atrb THEN
        t.faltahora := 0;
        t.trab := t.atrb - t.desconto;
    ELSE
        t.faltahora := t.atrb;
        t.trab := 0;
    END IF;

    IF p_tipoextra = 'E' THEN
        t.extra := t.extra + t.trab - t.trabn;
        t.extran := t.extran + t.trabn;
        t.atrb := 0; t.trab := 0; t.desconto := 0; t.faltahora := 0; t.trabn := 0;
    ELSIF p_tipoextra = 'F' THEN
        t.extraf := t.extra + t.trab - t.trabn;
        t.extranf := t.trabn + t.extran;
        t.extra := 0; t.extran := 0; t.atrb := 0; t.trab := 0; t.desconto := 0; t.faltahora := 0; t.trabn := 0;
    END IF;
    RETURN t;
END
$$;
GO

-- The day's manual hour-bank entries (statuses 71 to 81) taken out of its totals.
CREATE FUNCTION dbo.tk_totais_banco_manual(p_func integer, p_dia date, INOUT t dbo.tk_totais)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    b record;
BEGIN
    b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_extd_manual(),
                                                            dbo.sdt_from_minutes(t.extra));
    t.extra := dbo.sdt_minutes(b.pr_valor);
    b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_extn_manual(),
                                                            dbo.sdt_from_minutes(t.extran));
    t.extran := dbo.sdt_minutes(b.pr_valor);
    b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_extf_manual(),
                                                            dbo.sdt_from_minutes(t.extraf));
    t.extraf := dbo.sdt_minutes(b.pr_valor);
    b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_extnf_manual(),
                                                            dbo.sdt_from_minutes(t.extranf));
    t.extranf := dbo.sdt_minutes(b.pr_valor);
    IF t.faltahora > 0 THEN
        b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_falta_manual(),
                                                                dbo.sdt_from_minutes(t.faltahora));
        t.faltahora := dbo.sdt_minutes(b.pr_valor);
        IF b.ret = 1 AND t.faltahora = 0 THEN
            t.desconto := 0;
        ELSIF b.ret = 1 AND t.faltahora > 0 THEN
            b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_desc_manual(),
                                                                    dbo.sdt_from_minutes(t.desconto));
            t.desconto := dbo.sdt_minutes(b.pr_valor);
            IF b.ret = 1 AND t.desconto > 0 THEN
                t.faltahora := 0;
            END IF;
        END IF;
    ELSE
        b := dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, dbo.tk_bco_desc_manual(),
                                                                dbo.sdt_from_minutes(t.desconto));
        t.desconto := dbo.sdt_minutes(b.pr_valor);
    END IF;
END
$$;
GO

-- The totals of one open day from its pre-calculation row pa and its hours due p_tempo, with the
-- employee's settings f, whether the day has a justification and manual or automatic hour-bank
-- entries, its overtime type and its schedule's daily tolerance (on, lateness, overtime); then the
-- automatic hour bank is posted (p_par: the employee's parameter table, read here when not given)
-- and the DSR window registered. Returns the totals the bank left (sem_extras: the daily tolerance
-- took the day's overtime spans away). p_cal_ind given: they are written into that Calculo row,
-- and the spans taken away from the PreAponta row; else the day builder writes them (its rows of
-- the range at once) and takes the spans away from the row it keeps.
CREATE FUNCTION dbo.tk_totais_dia(p_func integer, p_dia date, p_tempdsr integer, p_cal_ind integer, p_tempo integer,
                                  f dbo.tk_funcionario_calculo, p_justif boolean, p_bco_manual boolean,
                                  p_bco_auto boolean, p_tipoextra text, p_tolerancia_diaria boolean,
                                  p_minatr_diaria integer, p_minext_diaria integer, pa dbo.tk_pre,
                                  p_par dbo.parametros DEFAULT NULL)
RETURNS dbo.tk_totais
LANGUAGE plpgsql AS $$
DECLARE
    t dbo.tk_totais;
    v_tipo text := coalesce(p_tipoextra, '');
    x integer;
    v_extra_antes integer;
    v_compensado boolean := false;
    j record;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    t := dbo.tk_totais_spans(pa, v_tipo, p_tempo);
    t.cal_data := p_dia;
    t.sem_extras := false;
    -- 9. daily compensation
    IF f.compensacao_diaria AND t.desconto > 0 AND (t.extra > 0 OR t.extran > 0) THEN
        v_compensado := true;
        x := (t.extra + t.extran) % dbo.tk_dia_minutos();
        IF t.desconto > x THEN
            t.desconto := t.desconto - x;
            t.extra := 0;
            t.extran := 0;
        ELSE
            IF t.extra > 0 AND t.extran > 0 THEN
                x := x - t.desconto;
                IF x < t.extra THEN
                    t.extra := x;
                    t.extran := 0;
                ELSE
                    t.extran := x - t.extra;
                END IF;
            ELSIF t.extra > 0 THEN
                t.extra := t.extra - t.desconto;
            ELSE
                t.extran := t.extran - t.desconto;
            END IF;
            t.desconto := 0;
        END IF;
    END IF;

    -- 10. daily tolerance
    IF p_tolerancia_diaria AND t.faltahora = 0 THEN
        IF t.desconto <= coalesce(p_minatr_diaria, 0) THEN
            t.desconto := 0;
        END IF;
        v_extra_antes := t.extra;
        IF t.extra > 0 AND t.extran > 0 THEN
            IF t.extra + t.extran <= coalesce(p_minext_diaria, 0) THEN
                t.extra := 0;
                t.extran := 0;
            END IF;
        ELSIF t.extra > 0 THEN
            IF t.extra <= coalesce(p_minext_diaria, 0) THEN
                t.extra := 0;
            END IF;
        ELSIF t.extran > 0 THEN
            IF t.extran <= coalesce(p_minext_diaria, 0) THEN
                t.extran := 0;
            END IF;
        END IF;
        -- the spans go only when the tolerance itself dropped the overtime; overtime used up by
        -- compensation must stay visible to the next calculation of the day
        IF pa.papo_func IS NOT NULL AND v_extra_antes > 0 AND t.extra = 0 AND NOT v_compensado THEN
            t.sem_extras := true;
            IF p_cal_ind IS NOT NULL THEN
                UPDATE dbo.preaponta SET
                    papo_extra1_inicio = NULL, papo_extra1_fim = NULL, papo_extra2_inicio = NULL, papo_extra2_fim = NULL,
                    papo_extra3_inicio = NULL, papo_extra3_fim = NULL, papo_extra4_inicio = NULL, papo_extra4_fim = NULL,
                    papo_extrareal1_inicio = NULL, papo_extrareal1_fim = NULL, papo_extrareal2_inicio = NULL,
                    papo_extrareal2_fim = NULL, papo_extrareal3_inicio = NULL, papo_extrareal3_fim = NULL,
                    papo_extrareal4_inicio = NULL, papo_extrareal4_fim = NULL
                 WHERE papo_func = p_func AND papo_data = p_dia;
            END IF;
            -- the marks follow the spans that are left, as the next calculation will see them
            t.marc_extra := ARRAY[CASE WHEN pa.extran_fim[1] - pa.extran_inicio[1] IS NOT NULL THEN 1 ELSE 0 END,
                                  CASE WHEN pa.extran_fim[2] - pa.extran_inicio[2] IS NOT NULL THEN 1 ELSE 0 END,
                                  CASE WHEN pa.extran_fim[3] - pa.extran_inicio[3] IS NOT NULL THEN 1 ELSE 0 END,
                                  CASE WHEN pa.extran_fim[4] - pa.extran_inicio[4] IS NOT NULL THEN 1 ELSE 0 END];
            IF v_tipo IN ('E', 'F') THEN
                t.marc_extra := ARRAY[0, 0, 0, 0];
            END IF;
        END IF;
    END IF;

    -- 11. night minimum, on the converted night hours
    IF coalesce(f.minnot, 0) > 0 AND t.noturno < f.minnot THEN
        t.noturno := 0;
    END IF;

    -- 12.
    t.extran := dbo.sdt_minutes(dbo.fn_horanoturna(dbo.sdt_from_minutes(t.extran)));
    t.extranf := dbo.sdt_minutes(dbo.fn_horanoturna(dbo.sdt_from_minutes(t.extranf)));

    -- 13. justification (a day without one changes nothing but the allowance)
    t.abono := 0;
    IF p_justif THEN
        j := dbo.calcular_justificativa(p_func, p_dia::timestamp, dbo.sdt_from_minutes(t.extra),
            dbo.sdt_from_minutes(t.extran), dbo.sdt_from_minutes(t.desconto), dbo.sdt_from_minutes(t.faltahora),
            dbo.sdt_from_minutes(t.noturno));
        t.abono := coalesce(dbo.sdt_minutes(j.r_abono), 0);
        t.extra := dbo.sdt_minutes(j.r_extra);
        t.extran := dbo.sdt_minutes(j.r_extran);
        t.desconto := dbo.sdt_minutes(j.r_desconto);
        t.faltahora := dbo.sdt_minutes(j.r_faltahora);
        t.noturno := dbo.sdt_minutes(j.r_noturno);
    END IF;

    -- 14. manual hour-bank entries (most days have none: one look instead of one per kind)
    IF p_bco_manual THEN
        t := dbo.tk_totais_banco_manual(p_func, p_dia, t);
    END IF;

    -- 16. hour bank, on the totals before they are written
    IF f.bcohoras THEN
        IF NOT EXISTS (SELECT 1 FROM dbo.bcohorasdesconsiderados x WHERE x.bcod_func = p_func AND x.bcod_data = p_dia) THEN
            IF p_par.par_ind IS NULL THEN
                SELECT pr.* INTO p_par FROM dbo.funcionarios fu JOIN dbo.parametros pr ON pr.par_ind = fu.func_tabparam
                 WHERE fu.func_ind = p_func;
            END IF;
            t := dbo.tk_bancohoras_dia(p_func, p_dia, p_par, false, t);
        END IF;
    ELSIF p_bco_auto THEN
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = p_dia AND dbo.tk_bco_automatico(bco_status);
    END IF;

    -- 15.
    IF p_cal_ind IS NOT NULL THEN
        UPDATE dbo.calculo SET
            cal_atrb = dbo.sdt_from_minutes(t.atrb), cal_trab = dbo.sdt_from_minutes(t.trab),
            cal_trabn = dbo.sdt_from_minutes(t.trabn), cal_extra = dbo.sdt_from_minutes(t.extra),
            cal_extran = dbo.sdt_from_minutes(t.extran), cal_extraf = dbo.sdt_from_minutes(t.extraf),
            cal_extranf = dbo.sdt_from_minutes(t.extranf), cal_desconto = dbo.sdt_from_minutes(t.desconto),
            cal_abono = dbo.sdt_from_minutes(t.abono), cal_faltahora = dbo.sdt_from_minutes(t.faltahora),
            cal_noturno = dbo.sdt_from_minutes(t.noturno),
            cal_marc_extra1 = t.marc_extra[1], cal_marc_extra2 = t.marc_extra[2], cal_marc_extra3 = t.marc_extra[3],
            cal_marc_extra4 = t.marc_extra[4], cal_marc_atraso1 = t.marc_atraso[1], cal_marc_atraso2 = t.marc_atraso[2],
            cal_marc_atraso3 = t.marc_atraso[3], cal_marc_atraso4 = t.marc_atraso[4]
         WHERE cal_ind = p_cal_ind;
    END IF;

    -- 17.
    IF p_tempdsr = 1 AND f.descdsr THEN
        PERFORM dbo.dsr_adicionar_data(p_func, p_dia::timestamp);
    END IF;
    RETURN t;
END
$$;
GO

CREATE FUNCTION dbo.calcular_apontamento(p_func integer, p_data1 timestamp, p_data2 timestamp DEFAULT NULL,
                                         p_tempdsr integer DEFAULT 1)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date;
    v_k integer;
    c record;
    f dbo.tk_funcionario_calculo;
    pa dbo.tk_pre;
    v_tol boolean;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_data1 IS NULL THEN
        RETURN 0;
    END IF;

    FOR v_k IN 0 .. coalesce(p_data2, p_data1)::date - p_data1::date LOOP
        v_dia := p_data1::date + v_k;
        -- the day's result row with, beside it, the employee's row and his parameter table's,
        -- whether the day has a justification and manual or automatic hour-bank entries, the day
        -- row's overtime type with its schedule's daily tolerance, and the pre-calculation row: one
        -- statement of lookups by key (nothing below writes any of them before they are used). The
        -- rows come whole and are converted in variables, where their fields are read cheaply.
        SELECT c0.cal_ind, c0.cal_apontado, c0.cal_tempo,
               (SELECT f0 FROM dbo.funcionarios f0 WHERE f0.func_ind = p_func) AS fu,
               (SELECT pr FROM dbo.parametros pr
                 WHERE pr.par_ind = (SELECT f1.func_tabparam FROM dbo.funcionarios f1 WHERE f1.func_ind = p_func)) AS pr,
               EXISTS (SELECT 1 FROM dbo.justificativas jx WHERE jx.jus_func = p_func AND jx.jus_data = v_dia) AS justif,
               (SELECT ARRAY[coalesce(bool_or(dbo.tk_bco_manual(bm.bco_status)), false),
                             coalesce(bool_or(dbo.tk_bco_automatico(bm.bco_status)), false)]
                  FROM dbo.bcohoras bm WHERE bm.bco_func = p_func AND bm.bco_data = v_dia) AS bco,
               (SELECT ARRAY[coalesce(trim(a.apo_tipoextra), '')]
                       || (SELECT ARRAY[x.int_tolerancia_diaria::text, x.int_minatr_diaria::text, x.int_minext_diaria::text]
                             FROM dbo.expedientes x WHERE x.int_ind = a.apo_h)
                  FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = v_dia) AS ap,
               (SELECT p0 FROM dbo.preaponta p0 WHERE p0.papo_func = p_func AND p0.papo_data = v_dia) AS pa
          INTO c
          FROM dbo.calculo c0
         WHERE c0.cal_func = p_func AND c0.cal_data = v_dia;
        IF NOT FOUND THEN
            CONTINUE;
        END IF;
        IF (c.fu).func_ind IS NULL THEN
            RETURN 0;
        END IF;
        f := dbo.tk_funcionario_calculo_linha(c.fu, c.pr);
        IF c.cal_apontado = 1 THEN
            -- a closed day keeps its totals; only its DSR window is registered (a weekly rest that is
            -- not discounted has none)
            IF p_tempdsr = 1 AND f.descdsr THEN
                PERFORM dbo.dsr_adicionar_data(p_func, v_dia::timestamp);
            END IF;
            CONTINUE;
        END IF;
        -- converted in a variable: PERFORM passes its arguments flattened, and reading fifty fields out of a
        -- flat row costs ten times more
        pa := dbo.tk_pre_de(c.pa);
        v_tol := coalesce(c.ap[2] = '1', false);
        PERFORM dbo.tk_totais_dia(p_func, v_dia, p_tempdsr, c.cal_ind, dbo.sdt_minutes(c.cal_tempo), f, c.justif,
                                  c.bco[1], c.bco[2], c.ap[1], v_tol,
                                  CASE WHEN v_tol THEN dbo.fn_hourlongtominute(c.ap[3])::integer END,
                                  CASE WHEN v_tol THEN dbo.fn_hourlongtominute(c.ap[4])::integer END, pa);
    END LOOP;
    RETURN 0;
END
$$;
GO
