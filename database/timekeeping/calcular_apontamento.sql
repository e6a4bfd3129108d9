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

-- The totals of one open day from its pre-calculation row and what the day builder starts it
-- with (p_tempo, the hours due), the employee's settings p_fu (hour bank, discounted weekly rest,
-- daily compensation, night minimum), whether the day has a justification, its manual and
-- automatic hour-bank entries (p_bco) and its overtime type with its schedule's daily tolerance
-- (p_ap); then the automatic hour bank is posted (p_par: the employee's parameter table, read
-- here when not given) and the DSR window registered. Returns the totals the bank left: hours due,
-- worked, night worked, allowance, absence, discount, overtime, night overtime, holiday overtime,
-- holiday night overtime, night hours (minutes), then the overtime and lateness marks of slots 1
-- to 4, and last 1 when the daily tolerance took the day's overtime spans away. p_inicio NULL:
-- they are written into the row p_cal_ind, and the spans taken away from the PreAponta row; else
-- the day builder writes them (its rows of the range at once, with what it started them with:
-- p_inicio) and takes the spans away from the row it keeps.
CREATE FUNCTION dbo.tk_totais_dia(p_func integer, p_dia date, p_tempdsr integer, p_cal_ind integer, p_inicio integer[],
                                  p_tempo integer, p_fu integer[], p_justif boolean, p_bco boolean[], p_ap text[],
                                  pa dbo.preaponta, p_par dbo.parametros DEFAULT NULL)
RETURNS integer[]
LANGUAGE plpgsql AS $$
DECLARE
    v_has_pa boolean;
    v_tipo text;
    ex integer[]; en integer[]; at integer[];
    v_abs1 integer; v_abs2 integer;
    v_atrb integer; v_falta integer; v_desc integer; v_trab integer; v_trabn integer;
    v_extra integer; v_extran integer; v_extraf integer; v_extranf integer; v_not integer; v_abono integer;
    mk_e integer[]; mk_a integer[]; mk_n integer[];
    t integer;
    v_tol_atr integer; v_tol_ext integer;
    v_extra_before integer;
    v_compensated boolean;
    v_minnot integer;
    j record;
    b record;
    v_ret integer;
    v_tot integer[];
    v_sem_extras integer := 0;
BEGIN
    -- a row the day builder keeps in memory has no key yet
    v_has_pa := pa.papo_func IS NOT NULL;
    v_tipo := coalesce(p_ap[1], '');
    v_atrb := coalesce(p_tempo, 0);
    v_compensated := false;

    IF v_has_pa THEN
        ex := ARRAY[nullif(dbo.sdt_minutes(pa.papo_extra1_fim) - dbo.sdt_minutes(pa.papo_extra1_inicio), 0),
                    nullif(dbo.sdt_minutes(pa.papo_extra2_fim) - dbo.sdt_minutes(pa.papo_extra2_inicio), 0),
                    nullif(dbo.sdt_minutes(pa.papo_extra3_fim) - dbo.sdt_minutes(pa.papo_extra3_inicio), 0),
                    nullif(dbo.sdt_minutes(pa.papo_extra4_fim) - dbo.sdt_minutes(pa.papo_extra4_inicio), 0)];
        en := ARRAY[dbo.sdt_minutes(pa.papo_extran1_fim) - dbo.sdt_minutes(pa.papo_extran1_inicio),
                    dbo.sdt_minutes(pa.papo_extran2_fim) - dbo.sdt_minutes(pa.papo_extran2_inicio),
                    dbo.sdt_minutes(pa.papo_extran3_fim) - dbo.sdt_minutes(pa.papo_extran3_inicio),
                    dbo.sdt_minutes(pa.papo_extran4_fim) - dbo.sdt_minutes(pa.papo_extran4_inicio)];
        at := ARRAY[dbo.sdt_minutes(pa.papo_atraso1_fim) - dbo.sdt_minutes(pa.papo_atraso1_inicio),
                    dbo.sdt_minutes(pa.papo_atraso2_fim) - dbo.sdt_minutes(pa.papo_atraso2_inicio),
                    dbo.sdt_minutes(pa.papo_atraso3_fim) - dbo.sdt_minutes(pa.papo_atraso3_inicio),
                    dbo.sdt_minutes(pa.papo_atraso4_fim) - dbo.sdt_minutes(pa.papo_atraso4_inicio)];
        v_abs1 := coalesce(dbo.sdt_minutes(pa.papo_periodo1_ausente), 0);
        v_abs2 := coalesce(dbo.sdt_minutes(pa.papo_periodo2_ausente), 0);

        -- 5. marks
        IF v_tipo NOT IN ('E', 'F') THEN
            mk_e := ARRAY[CASE WHEN ex[1] IS NOT NULL OR en[1] IS NOT NULL THEN 1 ELSE 0 END,
                          CASE WHEN ex[2] IS NOT NULL OR en[2] IS NOT NULL THEN 1 ELSE 0 END,
                          CASE WHEN ex[3] IS NOT NULL OR en[3] IS NOT NULL THEN 1 ELSE 0 END,
                          CASE WHEN ex[4] IS NOT NULL OR en[4] IS NOT NULL THEN 1 ELSE 0 END];
            mk_n := ARRAY[CASE WHEN en[1] IS NOT NULL THEN 1 ELSE 0 END, CASE WHEN en[2] IS NOT NULL THEN 1 ELSE 0 END,
                          CASE WHEN en[3] IS NOT NULL THEN 1 ELSE 0 END, CASE WHEN en[4] IS NOT NULL THEN 1 ELSE 0 END];
            mk_a := ARRAY[CASE WHEN at[1] IS NOT NULL THEN 1 ELSE 0 END, CASE WHEN at[2] IS NOT NULL THEN 1 ELSE 0 END,
                          CASE WHEN at[3] IS NOT NULL THEN 1 ELSE 0 END, CASE WHEN at[4] IS NOT NULL THEN 1 ELSE 0 END];
        ELSE
            mk_e := ARRAY[0, 0, 0, 0];
            mk_a := mk_e;
            mk_n := mk_e;
        END IF;

        -- 7.1 an absent period replaces its spans (its lateness is the absence); 7.2, 7.3
        v_extra := CASE WHEN v_abs1 = 0 THEN coalesce(ex[1], 0) + coalesce(ex[2], 0) ELSE 0 END
                 + CASE WHEN v_abs2 = 0 THEN coalesce(ex[3], 0) + coalesce(ex[4], 0) ELSE 0 END
                 + coalesce(dbo.sdt_minutes(pa.papo_intervalo_extra), 0);
        v_extran := CASE WHEN v_abs1 = 0 THEN coalesce(en[1], 0) + coalesce(en[2], 0) ELSE 0 END
                  + CASE WHEN v_abs2 = 0 THEN coalesce(en[3], 0) + coalesce(en[4], 0) ELSE 0 END
                  + coalesce(dbo.sdt_minutes(pa.papo_intervalo_extran), 0);
        v_desc := CASE WHEN v_abs1 = 0 THEN coalesce(at[1], 0) + coalesce(at[2], 0) ELSE v_abs1 END
                + CASE WHEN v_abs2 = 0 THEN coalesce(at[3], 0) + coalesce(at[4], 0) ELSE v_abs2 END
                + coalesce(dbo.sdt_minutes(pa.papo_intervalo_atraso), 0);
        v_not := dbo.sdt_minutes(dbo.fn_horanoturna(dbo.sdt_from_minutes(
                    coalesce(dbo.sdt_minutes(pa.papo_periodo1_noturno), 0) + coalesce(dbo.sdt_minutes(pa.papo_periodo2_noturno), 0)
                  + coalesce(dbo.sdt_minutes(pa.papo_periodo3_noturno), 0) + coalesce(dbo.sdt_minutes(pa.papo_periodo4_noturno), 0)
                  + coalesce(dbo.sdt_minutes(pa.papo_intervalo_noturno), 0))));
        v_trabn := coalesce(dbo.sdt_minutes(pa.papo_periodo1_noturnotrab), 0) + coalesce(dbo.sdt_minutes(pa.papo_periodo2_noturnotrab), 0)
                 + coalesce(dbo.sdt_minutes(pa.papo_periodo3_noturnotrab), 0) + coalesce(dbo.sdt_minutes(pa.papo_periodo4_noturnotrab), 0);

        -- 7.4 worked is fixed here, before compensation and tolerance
        IF v_desc < v_atrb THEN
            v_falta := 0;
            v_trab := v_atrb - v_desc;
        ELSE
            v_falta := v_atrb;
            v_trab := 0;
        END IF;
        v_extraf := 0;
        v_extranf := 0;

        IF v_tipo = 'E' THEN
            v_extra := v_extra + v_trab - v_trabn;
            v_extran := v_extran + v_trabn;
            v_atrb := 0; v_trab := 0; v_desc := 0; v_falta := 0; v_trabn := 0;
        ELSIF v_tipo = 'F' THEN
            v_extraf := v_extra + v_trab - v_trabn;
            v_extranf := v_trabn + v_extran;
            v_extra := 0; v_extran := 0; v_atrb := 0; v_trab := 0; v_desc := 0; v_falta := 0; v_trabn := 0;
        END IF;
    ELSE
        -- 8. no punch was ever filed
        mk_e := ARRAY[0, 0, 0, 0];
        mk_a := mk_e;
        mk_n := mk_e;
        v_trab := 0; v_trabn := 0; v_extra := 0; v_extran := 0; v_extraf := 0; v_extranf := 0; v_not := 0;
        IF v_tipo IN ('E', 'F') THEN
            v_desc := 0; v_falta := 0; v_atrb := 0;
        ELSE
            v_desc := v_atrb;
            v_falta := v_atrb;
        END IF;
    END IF;
    -- 9. daily compensation
    IF p_fu[3] = 1 AND v_desc > 0 AND (v_extra > 0 OR v_extran > 0) THEN
        v_compensated := true;
        t := (v_extra + v_extran) % 1440;
        IF v_desc > t THEN
            v_desc := v_desc - t;
            v_extra := 0;
            v_extran := 0;
        ELSE
            IF v_extra > 0 AND v_extran > 0 THEN
                t := t - v_desc;
                IF t < v_extra THEN
                    v_extra := t;
                    v_extran := 0;
                ELSE
                    v_extran := t - v_extra;
                END IF;
            ELSIF v_extra > 0 THEN
                v_extra := v_extra - v_desc;
            ELSE
                v_extran := v_extran - v_desc;
            END IF;
            v_desc := 0;
        END IF;
    END IF;

    -- 10. daily tolerance
    IF coalesce(p_ap[2]::integer, 0) = 1 AND v_falta = 0 THEN
        v_tol_atr := coalesce(dbo.fn_hourlongtominute(p_ap[3]), 0);
        v_tol_ext := coalesce(dbo.fn_hourlongtominute(p_ap[4]), 0);
        IF v_desc <= v_tol_atr THEN
            v_desc := 0;
        END IF;
        v_extra_before := v_extra;
        IF v_extra > 0 AND v_extran > 0 THEN
            IF v_extra + v_extran <= v_tol_ext THEN
                v_extra := 0;
                v_extran := 0;
            END IF;
        ELSIF v_extra > 0 THEN
            IF v_extra <= v_tol_ext THEN
                v_extra := 0;
            END IF;
        ELSIF v_extran > 0 THEN
            IF v_extran <= v_tol_ext THEN
                v_extran := 0;
            END IF;
        END IF;
        -- the spans go only when the tolerance itself dropped the overtime; overtime used up by
        -- compensation must stay visible to the next calculation of the day
        IF v_has_pa AND v_extra_before > 0 AND v_extra = 0 AND NOT v_compensated THEN
            v_sem_extras := 1;
            IF p_inicio IS NULL THEN
                UPDATE dbo.preaponta SET
                    papo_extra1_inicio = NULL, papo_extra1_fim = NULL, papo_extra2_inicio = NULL, papo_extra2_fim = NULL,
                    papo_extra3_inicio = NULL, papo_extra3_fim = NULL, papo_extra4_inicio = NULL, papo_extra4_fim = NULL,
                    papo_extrareal1_inicio = NULL, papo_extrareal1_fim = NULL, papo_extrareal2_inicio = NULL,
                    papo_extrareal2_fim = NULL, papo_extrareal3_inicio = NULL, papo_extrareal3_fim = NULL,
                    papo_extrareal4_inicio = NULL, papo_extrareal4_fim = NULL
                 WHERE papo_func = p_func AND papo_data = p_dia;
            END IF;
            -- the marks follow the spans that are left, as the next calculation will see them
            mk_e := mk_n;
        END IF;
    END IF;

    -- 11. night minimum, on the converted night hours
    v_minnot := coalesce(p_fu[4], 0);
    IF v_minnot > 0 AND v_not < v_minnot THEN
        v_not := 0;
    END IF;

    -- 12.
    v_extran := dbo.sdt_minutes(dbo.fn_horanoturna(dbo.sdt_from_minutes(v_extran)));
    v_extranf := dbo.sdt_minutes(dbo.fn_horanoturna(dbo.sdt_from_minutes(v_extranf)));

    -- 13. justification (a day without one changes nothing but the allowance)
    IF p_justif THEN
        SELECT * INTO j FROM dbo.calcular_justificativa(p_func, p_dia::timestamp,
            dbo.sdt_from_minutes(v_extra), dbo.sdt_from_minutes(v_extran), dbo.sdt_from_minutes(v_desc),
            dbo.sdt_from_minutes(v_falta), dbo.sdt_from_minutes(v_not));
        v_abono := coalesce(dbo.sdt_minutes(j.r_abono), 0);
        v_extra := dbo.sdt_minutes(j.r_extra);
        v_extran := dbo.sdt_minutes(j.r_extran);
        v_desc := dbo.sdt_minutes(j.r_desconto);
        v_falta := dbo.sdt_minutes(j.r_faltahora);
        v_not := dbo.sdt_minutes(j.r_noturno);
    ELSE
        v_abono := 0;
    END IF;

    -- 14. manual hour-bank entries (most days have none: one look instead of one per kind)
    IF p_bco[1] THEN
        SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 71, dbo.sdt_from_minutes(v_extra));
        v_extra := dbo.sdt_minutes(b.pr_valor);
        SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 72, dbo.sdt_from_minutes(v_extran));
        v_extran := dbo.sdt_minutes(b.pr_valor);
        SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 73, dbo.sdt_from_minutes(v_extraf));
        v_extraf := dbo.sdt_minutes(b.pr_valor);
        SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 74, dbo.sdt_from_minutes(v_extranf));
        v_extranf := dbo.sdt_minutes(b.pr_valor);
        IF v_falta > 0 THEN
            SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 80, dbo.sdt_from_minutes(v_falta));
            v_falta := dbo.sdt_minutes(b.pr_valor);
            v_ret := b.ret;
            IF v_ret = 1 AND v_falta = 0 THEN
                v_desc := 0;
            ELSIF v_ret = 1 AND v_falta > 0 THEN
                SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 81, dbo.sdt_from_minutes(v_desc));
                v_desc := dbo.sdt_minutes(b.pr_valor);
                IF b.ret = 1 AND v_desc > 0 THEN
                    v_falta := 0;
                END IF;
            END IF;
        ELSE
            SELECT * INTO b FROM dbo.apontamento_descontar_calculo_bcohora_manual(p_func, p_dia::timestamp, 81, dbo.sdt_from_minutes(v_desc));
            v_desc := dbo.sdt_minutes(b.pr_valor);
        END IF;
    END IF;

    -- 16. hour bank, on the totals before they are written
    IF p_fu[1] = 1 THEN
        IF NOT EXISTS (SELECT 1 FROM dbo.bcohorasdesconsiderados x WHERE x.bcod_func = p_func AND x.bcod_data = p_dia) THEN
            IF p_par.par_ind IS NULL THEN
                SELECT pr.* INTO p_par FROM dbo.funcionarios f JOIN dbo.parametros pr ON pr.par_ind = f.func_tabparam
                 WHERE f.func_ind = p_func;
            END IF;
            v_tot := dbo.tk_bancohoras_dia(p_func, p_dia, p_par, false,
                                           ARRAY[v_falta, v_desc, v_extra, v_extran, v_extraf, v_extranf]);
            v_falta := v_tot[1]; v_desc := v_tot[2]; v_extra := v_tot[3]; v_extran := v_tot[4];
            v_extraf := v_tot[5]; v_extranf := v_tot[6];
        END IF;
    ELSIF p_bco[2] THEN
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = p_dia AND bco_status BETWEEN 1 AND 11;
    END IF;

    -- 15.
    IF p_inicio IS NULL THEN
        UPDATE dbo.calculo SET
            cal_atrb = dbo.sdt_from_minutes(v_atrb), cal_trab = dbo.sdt_from_minutes(v_trab),
            cal_trabn = dbo.sdt_from_minutes(v_trabn), cal_extra = dbo.sdt_from_minutes(v_extra),
            cal_extran = dbo.sdt_from_minutes(v_extran), cal_extraf = dbo.sdt_from_minutes(v_extraf),
            cal_extranf = dbo.sdt_from_minutes(v_extranf), cal_desconto = dbo.sdt_from_minutes(v_desc),
            cal_abono = dbo.sdt_from_minutes(v_abono), cal_faltahora = dbo.sdt_from_minutes(v_falta),
            cal_noturno = dbo.sdt_from_minutes(v_not),
            cal_marc_extra1 = mk_e[1], cal_marc_extra2 = mk_e[2], cal_marc_extra3 = mk_e[3], cal_marc_extra4 = mk_e[4],
            cal_marc_atraso1 = mk_a[1], cal_marc_atraso2 = mk_a[2], cal_marc_atraso3 = mk_a[3], cal_marc_atraso4 = mk_a[4]
         WHERE cal_ind = p_cal_ind;
    END IF;

    -- 17.
    IF p_tempdsr = 1 AND p_fu[2] = 1 THEN
        PERFORM dbo.dsr_adicionar_data(p_func, p_dia::timestamp);
    END IF;
    RETURN ARRAY[v_atrb, v_trab, v_trabn, v_abono, v_falta, v_desc, v_extra, v_extran, v_extraf, v_extranf, v_not]
           || mk_e || mk_a || v_sem_extras;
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
BEGIN
    IF p_data1 IS NULL THEN
        RETURN 0;
    END IF;

    FOR v_k IN 0 .. coalesce(p_data2, p_data1)::date - p_data1::date LOOP
        v_dia := p_data1::date + v_k;
        -- the day's result row with, beside it, the employee's settings (hour bank, weekly rest,
        -- daily compensation, night minimum), whether the day has a justification and manual or
        -- automatic hour-bank entries, the day row's overtime type with its schedule's daily
        -- tolerance, and the pre-calculation row: one statement of lookups by key (nothing below
        -- writes any of them before they are used)
        SELECT c0.cal_ind, c0.cal_apontado, c0.cal_tempo,
               (SELECT ARRAY[f0.func_bcohoras, f0.func_descdsr]
                       || (SELECT ARRAY[(pr.par_tipocompensacao = 'D')::integer, dbo.sdt_minutes(pr.par_minnot)]
                             FROM dbo.parametros pr WHERE pr.par_ind = f0.func_tabparam)
                  FROM dbo.funcionarios f0 WHERE f0.func_ind = p_func) AS fu,
               EXISTS (SELECT 1 FROM dbo.justificativas jx WHERE jx.jus_func = p_func AND jx.jus_data = v_dia) AS justif,
               (SELECT ARRAY[coalesce(bool_or(bm.bco_status BETWEEN 71 AND 81), false),
                             coalesce(bool_or(bm.bco_status BETWEEN 1 AND 11), false)]
                  FROM dbo.bcohoras bm WHERE bm.bco_func = p_func AND bm.bco_data = v_dia) AS bco,
               (SELECT ARRAY[coalesce(trim(ap.apo_tipoextra), '')]
                       || (SELECT ARRAY[x.int_tolerancia_diaria::text, x.int_minatr_diaria::text, x.int_minext_diaria::text]
                             FROM dbo.expedientes x WHERE x.int_ind = ap.apo_h)
                  FROM dbo.aponta ap WHERE ap.apo_func = p_func AND ap.apo_data = v_dia) AS ap,
               (SELECT p0 FROM dbo.preaponta p0 WHERE p0.papo_func = p_func AND p0.papo_data = v_dia) AS pa
          INTO c
          FROM dbo.calculo c0 WHERE c0.cal_func = p_func AND c0.cal_data = v_dia;
        IF NOT FOUND THEN
            CONTINUE;
        END IF;
        IF c.fu IS NULL THEN
            RETURN 0;
        END IF;
        IF c.cal_apontado = 1 THEN
            -- a closed day keeps its totals; only its DSR window is registered (a weekly rest that is
            -- not discounted has none)
            IF p_tempdsr = 1 AND c.fu[2] = 1 THEN
                PERFORM dbo.dsr_adicionar_data(p_func, v_dia::timestamp);
            END IF;
            CONTINUE;
        END IF;
        PERFORM dbo.tk_totais_dia(p_func, v_dia, p_tempdsr, c.cal_ind, NULL, dbo.sdt_minutes(c.cal_tempo), c.fu,
                                  c.justif, c.bco, c.ap, c.pa);
    END LOOP;
    RETURN 0;
END
$$;
GO
