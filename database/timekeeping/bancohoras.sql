-- Automatic hour bank: each computed day of an employee in the bank posts its overtime as
-- credits and its absence or discount as debits (statuses 1 to 4, 10 and 11) and takes the
-- posted amounts out of the day's totals.

-- Splits a credit into two bands and applies the bands' increases.
CREATE FUNCTION dbo.extra_aplicar_porcento(p_status integer, p_parametro integer, INOUT pr_valor char(7),
    OUT r_valor2 char(7), OUT r_valorsemacrescimo char(7), OUT r_valorsemacrescimo2 char(7),
    OUT r_porcento smallint, OUT r_porcento2 smallint)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    p record;
    v_faixa text;
    v_p1 integer;
    v_p2 integer;
    m1 bigint := dbo.fn_hourlongtominute(pr_valor);
    m2 bigint;
BEGIN
    SELECT * INTO p FROM dbo.parametros WHERE par_ind = p_parametro;
    IF p_status = dbo.tk_bco_extd() THEN
        v_faixa := p.par_bco_pcento_ext_faixa; v_p1 := p.par_bco_pcento_ext; v_p2 := p.par_bco_pcento_ext2;
    ELSIF p_status = dbo.tk_bco_extn() THEN
        v_faixa := p.par_bco_pcento_extn_faixa; v_p1 := p.par_bco_pcento_extn; v_p2 := p.par_bco_pcento_extn2;
    ELSIF p_status = dbo.tk_bco_extf() THEN
        v_faixa := p.par_bco_pcento_extf_faixa; v_p1 := p.par_bco_pcento_extf; v_p2 := p.par_bco_pcento_extf2;
    ELSIF p_status = dbo.tk_bco_extnf() THEN
        v_faixa := p.par_bco_pcento_extnf_faixa; v_p1 := p.par_bco_pcento_extnf; v_p2 := p.par_bco_pcento_extnf2;
    END IF;
    v_p1 := coalesce(v_p1, 0);
    v_p2 := coalesce(v_p2, 0);
    IF v_faixa IS NOT NULL AND trim(v_faixa) <> '' AND m1 > dbo.fn_hourlongtominute(v_faixa) THEN
        m2 := m1 - dbo.fn_hourlongtominute(v_faixa);
        m1 := dbo.fn_hourlongtominute(v_faixa);
    END IF;
    IF v_p1 > 0 THEN
        r_valorsemacrescimo := dbo.fn_minutetohourlong(m1);
        m1 := m1 + m1 * v_p1 / 100;
    END IF;
    IF m2 IS NOT NULL AND v_p2 > 0 THEN
        r_valorsemacrescimo2 := dbo.fn_minutetohourlong(m2);
        m2 := m2 + m2 * v_p2 / 100;
    END IF;
    pr_valor := dbo.fn_minutetohourlong(m1);
    IF m2 IS NOT NULL THEN
        r_valor2 := dbo.fn_minutetohourlong(m2);
    END IF;
    r_porcento := v_p1;
    r_porcento2 := v_p2;
END
$$;
GO

-- Posts one kind of automatic entry of a day (see bancohoras_automatico_update) with what the caller
-- read: the employee's parameter table, the edit flag of the day's first entry of that status, and
-- whether the day holds entries this status replaces (its own; for a discount also the absence).
-- Returns the minutes posted; p_calculo: they also leave the day's Calculo row here (else the
-- caller takes them out of the totals it is about to write).
CREATE FUNCTION dbo.tk_bancohoras_lancar(p_func integer, p_dia date, p_valor timestamp, p_status integer,
    p_par integer, p dbo.parametros, p_edit integer, p_existe boolean, p_calculo boolean)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_dia;
    v_par integer := p_par;
    v_edit integer := coalesce(p_edit, 0);
    v integer := coalesce(dbo.sdt_minutes(p_valor), 0);
    v_lim text;
    v_pct integer;
    v_txt text;
    v_desc text;
    x record;
    v_band_val text;
    v_band_sem text;
    v_band_pct integer;
    v_band_desc text;
    b integer;
    v_found boolean;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    -- 2. how much of it goes to the bank
    IF v > 0 AND p_status IN (dbo.tk_bco_extd(), dbo.tk_bco_extn(), dbo.tk_bco_desc()) THEN
        IF p.par_bco_tipo = 'M' THEN
            v_lim := CASE p_status WHEN dbo.tk_bco_extd() THEN p.par_bco_limite_ext WHEN dbo.tk_bco_extn() THEN p.par_bco_limite_extn
                                   ELSE p.par_bco_limite_atr END;
            IF v_lim IS NOT NULL AND trim(v_lim) <> '' THEN
                v := least(v, dbo.fn_hourlongtominute(v_lim)::integer);
            END IF;
        ELSIF p.par_bco_tipo = 'P' THEN
            v_lim := CASE p_status WHEN dbo.tk_bco_extd() THEN p.par_bco_max_ext WHEN dbo.tk_bco_extn() THEN p.par_bco_max_extn
                                   ELSE p.par_bco_max_atr END;
            IF v_lim IS NOT NULL AND trim(v_lim) <> '' AND v > dbo.fn_hourlongtominute(v_lim) THEN
                v := v - dbo.fn_hourlongtominute(v_lim)::integer;
            ELSE
                v := 0;
            END IF;
        ELSIF p.par_bco_tipo = 'X' THEN
            v_pct := CASE p_status WHEN dbo.tk_bco_extd() THEN p.par_bco_lanc_porcento_ext
                                   WHEN dbo.tk_bco_extn() THEN p.par_bco_lanc_porcento_extn
                                   ELSE p.par_bco_lanc_porcento_atr END;
            IF coalesce(v_pct, 0) > 0 THEN
                v := v * v_pct / 100;
            END IF;
        END IF;
    END IF;

    IF v <= 0 THEN
        -- 4. nothing to post
        IF p_existe THEN
            DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia
               AND (bco_status = p_status OR (p_status = dbo.tk_bco_desc() AND bco_status = dbo.tk_bco_falta()));
        END IF;
        RETURN 0;
    END IF;

    -- 3.1 a discount replaces the absence entry; credits leave the day's absence debit alone
    IF p_status = dbo.tk_bco_desc() AND p_existe THEN
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = dbo.tk_bco_falta();
    END IF;

    -- 3.2, 3.3
    v_txt := dbo.fn_minutetohourlong(CASE WHEN p_status IN (dbo.tk_bco_falta(), dbo.tk_bco_desc()) THEN -v ELSE v END);
    v_desc := CASE p_status
        WHEN dbo.tk_bco_extd() THEN coalesce(p.par_bco_desc_auto_extd, 'Extra Diurna Automática')
        WHEN dbo.tk_bco_extn() THEN coalesce(p.par_bco_desc_auto_extn, 'Extra Noturna Automática')
        WHEN dbo.tk_bco_extf() THEN coalesce(p.par_bco_desc_auto_extf, 'Extra em Feriado/Folga Automática')
        WHEN dbo.tk_bco_extnf() THEN coalesce(p.par_bco_desc_auto_extnf, 'Extra Noturna em Feriado/Folga Automática')
        WHEN dbo.tk_bco_falta() THEN coalesce(p.par_bco_desc_auto_falta, 'Falta Automática')
        WHEN dbo.tk_bco_desc() THEN coalesce(p.par_bco_desc_auto_desconto, 'Desconto Automático')
    END;

    -- 3.4 the posted amount leaves the day's totals
    IF p_calculo THEN
    UPDATE dbo.calculo SET
        cal_extra = CASE WHEN p_status = dbo.tk_bco_extd()
                         THEN dbo.sdt_from_minutes(greatest(dbo.sdt_minutes(cal_extra) - v, 0)) ELSE cal_extra END,
        cal_extran = CASE WHEN p_status = dbo.tk_bco_extn()
                          THEN dbo.sdt_from_minutes(greatest(dbo.sdt_minutes(cal_extran) - v, 0)) ELSE cal_extran END,
        cal_extraf = CASE WHEN p_status = dbo.tk_bco_extf()
                          THEN dbo.sdt_from_minutes(greatest(dbo.sdt_minutes(cal_extraf) - v, 0)) ELSE cal_extraf END,
        cal_extranf = CASE WHEN p_status = dbo.tk_bco_extnf()
                           THEN dbo.sdt_from_minutes(greatest(dbo.sdt_minutes(cal_extranf) - v, 0)) ELSE cal_extranf END,
        cal_faltahora = CASE WHEN p_status = dbo.tk_bco_falta()
                             THEN dbo.sdt_from_minutes(greatest(dbo.sdt_minutes(cal_faltahora) - v, 0))
                             WHEN p_status = dbo.tk_bco_desc() THEN dbo.sdt_from_minutes(0) ELSE cal_faltahora END,
        cal_desconto = CASE WHEN p_status IN (dbo.tk_bco_falta(), dbo.tk_bco_desc())
                            THEN dbo.sdt_from_minutes(greatest(dbo.sdt_minutes(cal_desconto) - v, 0)) ELSE cal_desconto END
     WHERE cal_func = p_func AND cal_data = v_dia;
    END IF;

    IF dbo.tk_bco_extra_automatica(p_status) THEN
        -- 3.5 credits, in two bands
        SELECT * INTO x FROM dbo.extra_aplicar_porcento(p_status, v_par, v_txt::char(7));
        FOR b IN 0..1 LOOP
            IF b = 0 THEN
                v_band_val := x.pr_valor; v_band_sem := x.r_valorsemacrescimo; v_band_pct := x.r_porcento;
            ELSE
                v_band_val := x.r_valor2; v_band_sem := x.r_valorsemacrescimo2; v_band_pct := x.r_porcento2;
            END IF;
            v_band_desc := left(v_desc || CASE WHEN v_band_pct > 0 THEN ' ' || v_band_pct || '%' ELSE '' END, 80);
            IF v_band_val IS NULL OR dbo.fn_hourlongtominute(v_band_val) <= 0 THEN
                IF p_existe THEN
                    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = p_status AND bco_divisao = b;
                END IF;
            ELSE
                v_found := false;
                IF p_existe THEN
                    UPDATE dbo.bcohoras SET bco_valor = v_band_val, bco_valorsemacrescimo = v_band_sem, bco_porcento = v_band_pct,
                           bco_descricao = CASE WHEN v_edit = 1 THEN bco_descricao ELSE v_band_desc END
                     WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = p_status AND bco_divisao = b;
                    v_found := FOUND;
                END IF;
                IF NOT v_found THEN
                    INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_valorsemacrescimo, bco_status,
                                              bco_descricao, bco_descricao_edit, bco_divisao, bco_porcento)
                    VALUES (p_func, v_dia, v_band_val, v_band_sem, p_status, v_band_desc, 0, b, v_band_pct);
                END IF;
            END IF;
        END LOOP;
    ELSE
        -- 3.6 debits
        v_found := false;
        IF p_existe THEN
            UPDATE dbo.bcohoras SET bco_valor = v_txt,
                   bco_descricao = CASE WHEN v_edit = 1 THEN bco_descricao ELSE left(v_desc, 80) END
             WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = p_status AND bco_divisao = 0;
            v_found := FOUND;
        END IF;
        IF NOT v_found THEN
            INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao, bco_descricao_edit, bco_divisao)
            VALUES (p_func, v_dia, v_txt, p_status, left(v_desc, 80), 0, 0);
        END IF;
    END IF;
    RETURN v;
END
$$;
GO

CREATE FUNCTION dbo.bancohoras_automatico_update(p_func integer, p_data timestamp, p_valor timestamp, p_status integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_par integer;
    p dbo.parametros;
    v_edit integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    SELECT f.func_tabparam INTO v_par FROM dbo.funcionarios f WHERE f.func_ind = p_func;
    SELECT * INTO p FROM dbo.parametros WHERE par_ind = v_par;

    SELECT coalesce(bh.bco_descricao_edit, 0) INTO v_edit FROM dbo.bcohoras bh
     WHERE bh.bco_func = p_func AND bh.bco_data = v_dia AND bh.bco_status = p_status
     ORDER BY bh.bco_divisao LIMIT 1;
    PERFORM dbo.tk_bancohoras_lancar(p_func, v_dia, p_valor, p_status, v_par, p, coalesce(v_edit, 0), true, true);
    RETURN 0;
END
$$;
GO

-- The automatic entries of one computed day from its totals p_tot (absence, discount, overtime,
-- night overtime, holiday overtime, holiday night overtime) and the employee's parameter table:
-- each kind is posted, replaced or removed, and p_tot comes back without what was posted.
-- p_calculo: the day's Calculo row holds p_tot and the posted amounts leave it too.
CREATE FUNCTION dbo.tk_bancohoras_dia(p_func integer, p_dia date, p dbo.parametros, p_calculo boolean,
                                      INOUT p_tot dbo.tk_totais)
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_dia;
    v integer;
    -- the day's entries as they stand, by status (the automatic ones): each status below is written by one
    -- step only
    v_bco dbo.tk_bco_lancamento[];
    b record;
    v_extras integer[];
    v_naolancarextraf boolean;
    k integer;
    s integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    v_bco := array_fill(dbo.tk_bco_lancamento(), ARRAY[dbo.tk_bco_desc()]);
    FOR b IN SELECT DISTINCT ON (bh.bco_status) bh.bco_status, coalesce(bh.bco_descricao_edit, 0) AS edit
               FROM dbo.bcohoras bh
              WHERE bh.bco_func = p_func AND bh.bco_data = v_dia AND dbo.tk_bco_automatico(bh.bco_status)
              ORDER BY bh.bco_status, bh.bco_divisao LOOP
        v_bco[b.bco_status] := dbo.tk_bco_lancamento(existe => true, descricao_edit => b.edit);
    END LOOP;

    -- a kind with nothing to post and no entry to replace is left alone; each kind is worked out
    -- from the totals as they came (each moves columns of its own)
    IF p_tot.faltahora > 0 THEN
        IF coalesce(p.par_bco_naolancarfaltas, 0) = 1 THEN
            IF v_bco[dbo.tk_bco_falta()].existe THEN
                DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = dbo.tk_bco_falta();
            END IF;
        ELSE
            v := dbo.tk_bancohoras_lancar(p_func, v_dia, dbo.sdt_from_minutes(p_tot.faltahora), dbo.tk_bco_falta(),
                                          p.par_ind, p, v_bco[dbo.tk_bco_falta()].descricao_edit,
                                          v_bco[dbo.tk_bco_falta()].existe, p_calculo);
            IF v > 0 THEN
                p_tot.faltahora := greatest(p_tot.faltahora - v, 0);
                p_tot.desconto := greatest(p_tot.desconto - v, 0);
            END IF;
        END IF;
        IF v_bco[dbo.tk_bco_desc()].existe
           AND NOT EXISTS (SELECT 1 FROM dbo.justificativas j WHERE j.jus_func = p_func AND j.jus_data = v_dia) THEN
            DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = dbo.tk_bco_desc();
        END IF;
    ELSIF coalesce(p_tot.desconto, 0) > 0 OR v_bco[dbo.tk_bco_falta()].existe OR v_bco[dbo.tk_bco_desc()].existe THEN
        v := dbo.tk_bancohoras_lancar(p_func, v_dia, dbo.sdt_from_minutes(p_tot.desconto), dbo.tk_bco_desc(),
                                      p.par_ind, p, v_bco[dbo.tk_bco_desc()].descricao_edit,
                                      v_bco[dbo.tk_bco_falta()].existe OR v_bco[dbo.tk_bco_desc()].existe, p_calculo);
        IF v > 0 THEN
            p_tot.faltahora := 0;
            p_tot.desconto := greatest(p_tot.desconto - v, 0);
        END IF;
    END IF;
    -- the overtime kinds in the order they are posted, each by the status of its kind (day, night,
    -- holiday or day off, and its night), holiday kinds only when the table posts them
    v_extras := ARRAY[p_tot.extra, p_tot.extran, p_tot.extraf, p_tot.extranf];
    v_naolancarextraf := coalesce(p.par_bco_naolancarextraf, 0) = 1;
    FOR k IN 1..CASE WHEN v_naolancarextraf THEN 2 ELSE 4 END LOOP
        s := (ARRAY[dbo.tk_bco_extd(), dbo.tk_bco_extn(), dbo.tk_bco_extf(), dbo.tk_bco_extnf()])[k];
        IF coalesce(v_extras[k], 0) > 0 OR v_bco[s].existe THEN
            v := dbo.tk_bancohoras_lancar(p_func, v_dia, dbo.sdt_from_minutes(v_extras[k]), s, p.par_ind, p,
                                          v_bco[s].descricao_edit, v_bco[s].existe, p_calculo);
            IF v > 0 THEN
                v_extras[k] := greatest(v_extras[k] - v, 0);
            END IF;
        END IF;
    END LOOP;
    p_tot.extra := v_extras[1];
    p_tot.extran := v_extras[2];
    p_tot.extraf := v_extras[3];
    p_tot.extranf := v_extras[4];
    IF v_naolancarextraf AND (v_bco[dbo.tk_bco_extf()].existe OR v_bco[dbo.tk_bco_extnf()].existe) THEN
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia
           AND bco_status IN (dbo.tk_bco_extf(), dbo.tk_bco_extnf());
    END IF;
END
$$;
GO

-- The automatic entries of a day whose Calculo row is written.
CREATE FUNCTION dbo.bancohoras_calcular_automatico(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    c record;
    p dbo.parametros;
    t dbo.tk_totais;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    SELECT * INTO c FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    SELECT pr.* INTO p FROM dbo.funcionarios f JOIN dbo.parametros pr ON pr.par_ind = f.func_tabparam
     WHERE f.func_ind = p_func;
    t.faltahora := dbo.sdt_minutes(c.cal_faltahora);
    t.desconto := dbo.sdt_minutes(c.cal_desconto);
    t.extra := dbo.sdt_minutes(c.cal_extra);
    t.extran := dbo.sdt_minutes(c.cal_extran);
    t.extraf := dbo.sdt_minutes(c.cal_extraf);
    t.extranf := dbo.sdt_minutes(c.cal_extranf);
    PERFORM dbo.tk_bancohoras_dia(p_func, v_dia, p, true, t);
    RETURN 0;
END
$$;
GO

-- Default description of an hour-bank entry posted by hand or to payroll, by status.
CREATE FUNCTION dbo.bancohoras_descricao_padrao(p_status integer)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE p_status
        WHEN dbo.tk_bco_avulso() THEN 'Valor Avulso Lançado no Banco'
        WHEN dbo.tk_bco_extd_manual() THEN 'Extra Diurna Lançada no Banco'
        WHEN dbo.tk_bco_extn_manual() THEN 'Extra Noturna Lançada no Banco'
        WHEN dbo.tk_bco_extf_manual() THEN 'Extra em Feriado Lançada no Banco'
        WHEN dbo.tk_bco_extnf_manual() THEN 'Extra Noturna em Folga Lançada no Banco'
        WHEN dbo.tk_bco_falta_manual() THEN 'Falta Lançada no Banco'
        WHEN dbo.tk_bco_desc_manual() THEN 'Desconto Lançado no Banco'
        WHEN dbo.tk_bco_avulso_credito() THEN 'Crédito Avulso Lançado no Banco'
        WHEN dbo.tk_bco_avulso_debito() THEN 'Débito Avulso Lançado no Banco'
    END
$$;
GO

-- A manual hour-bank entry of one employee's day (one per status and day: an earlier one of the
-- same status is replaced). Statuses 71 to 74 are credits, 80 and 81 debits; 81 becomes 80 when
-- the value is the whole missed day. Entries that move a day's results (all but 0, 100 and 101)
-- recalculate the day, and are refused on a closed day, whose results never change. Returns the key.
CREATE FUNCTION dbo.bancohoras_manual(p_func integer, p_data timestamp, p_valor text DEFAULT NULL,
    p_valordatetime timestamp DEFAULT NULL, p_status integer DEFAULT 0, p_descricao text DEFAULT NULL,
    p_obs text DEFAULT NULL, p_usuario integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_valor text := btrim(p_valor);
    v_status integer := coalesce(p_status, dbo.tk_bco_avulso());
    v_desc text := nullif(btrim(p_descricao), '');
    v_dia_conta boolean := NOT dbo.tk_bco_sem_dia(coalesce(p_status, dbo.tk_bco_avulso()));
    v_min bigint;
    c record;
    v_ind integer;
BEGIN
    IF v_valor IS NULL OR v_valor = '' THEN
        v_valor := dbo.fn_minutetohourlong(dbo.sdt_minutes(p_valordatetime));
    END IF;
    v_min := dbo.fn_hourlongtominute(v_valor);
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    SELECT * INTO c FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia;
    IF v_dia_conta AND FOUND AND c.cal_apontado = 1 THEN
        RAISE EXCEPTION 'O dia % está marcado como apontado: seus lançamentos no banco de horas não podem ser alterados.',
            to_char(v_dia, 'DD/MM/YYYY') USING ERRCODE = '55000';
    END IF;
    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data::date = v_dia AND bco_status = v_status;
    IF v_status = dbo.tk_bco_desc_manual() AND c.cal_ind IS NOT NULL AND dbo.sdt_minutes(c.cal_desconto) > 0
       AND dbo.sdt_minutes(c.cal_desconto) = dbo.sdt_minutes(c.cal_atrb) AND dbo.sdt_minutes(c.cal_desconto) = abs(v_min) THEN
        v_status := dbo.tk_bco_falta_manual();
    END IF;
    IF v_status IN (dbo.tk_bco_falta_manual(), dbo.tk_bco_desc_manual()) THEN
        v_min := -abs(v_min);
    ELSIF dbo.tk_bco_extra_manual(v_status) THEN
        v_min := abs(v_min);
    END IF;
    IF NOT dbo.tk_bco_sem_dia(v_status) OR position(':' IN v_valor) > 0 THEN
        v_valor := dbo.fn_minutetohourlong(v_min);
    END IF;
    INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao, bco_obs, bco_usuario, bco_obs_data)
    VALUES (p_func, v_dia::timestamp, v_valor, v_status, left(coalesce(v_desc, dbo.bancohoras_descricao_padrao(v_status)), 80),
            p_obs, p_usuario, date_trunc('minute', localtimestamp))
    RETURNING bco_ind INTO v_ind;
    IF v_dia_conta THEN
        PERFORM dbo.calcular_apontamento(p_func, v_dia::timestamp, v_dia::timestamp,
                                         CASE WHEN to_regclass('pg_temp.dbtdescdsr') IS NULL THEN 0 ELSE 1 END);
    END IF;
    RETURN v_ind;
END
$$;
GO

-- Posts the day's overtime (71 to 74, with p_extras) and its discount (80 for the whole missed
-- day, else 81, with p_descontos) to the hour bank. A closed day is left as it is. Returns the
-- number of entries posted.
CREATE FUNCTION dbo.bancohoras_manual_lancar_tudo(p_func integer, p_data timestamp, p_extras integer DEFAULT 0,
    p_descontos integer DEFAULT 0, p_usuario integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    c record;
    v_n integer := 0;
    v_k integer;
    v_vals integer[];
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    SELECT * INTO c FROM dbo.calculo WHERE cal_func = p_func AND cal_data = p_data::date;
    IF NOT FOUND OR c.cal_apontado = 1 THEN
        RETURN 0;
    END IF;
    IF p_extras = 1 THEN
        v_vals := ARRAY[dbo.sdt_minutes(c.cal_extra), dbo.sdt_minutes(c.cal_extran), dbo.sdt_minutes(c.cal_extraf),
                        dbo.sdt_minutes(c.cal_extranf)];
        FOR v_k IN 1..4 LOOP
            IF coalesce(v_vals[v_k], 0) > 0 THEN
                PERFORM dbo.bancohoras_manual(p_func => p_func, p_data => p_data, p_valor => dbo.fn_minutetohourlong(v_vals[v_k]),
                                              p_status => (ARRAY[dbo.tk_bco_extd_manual(), dbo.tk_bco_extn_manual(),
                                                                 dbo.tk_bco_extf_manual(), dbo.tk_bco_extnf_manual()])[v_k],
                                              p_usuario => p_usuario);
                v_n := v_n + 1;
            END IF;
        END LOOP;
    END IF;
    IF p_descontos = 1 AND dbo.sdt_minutes(c.cal_desconto) > 0 THEN
        PERFORM dbo.bancohoras_manual(p_func => p_func, p_data => p_data,
                                      p_valor => dbo.fn_minutetohourlong(dbo.sdt_minutes(c.cal_desconto)),
                                      p_status => CASE WHEN dbo.sdt_minutes(c.cal_desconto) = dbo.sdt_minutes(c.cal_atrb)
                                                       THEN dbo.tk_bco_falta_manual() ELSE dbo.tk_bco_desc_manual() END,
                                      p_usuario => p_usuario);
        v_n := v_n + 1;
    END IF;
    RETURN v_n;
END
$$;
GO

-- Switches the automatic hour bank of one employee's day off (its automatic entries go) or, run
-- again, on; the day is recalculated either way. A closed day is left as it is. Returns 1 when the
-- automatic bank is now off for the day, 0 when it applies again, -1 for a closed day.
CREATE FUNCTION dbo.bancohoras_desconsiderar_automatico(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_ret integer;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    IF EXISTS (SELECT 1 FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia AND cal_apontado = 1) THEN
        RETURN -1;
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.bcohorasdesconsiderados WHERE bcod_func = p_func AND bcod_data::date = v_dia) THEN
        DELETE FROM dbo.bcohorasdesconsiderados WHERE bcod_func = p_func AND bcod_data::date = v_dia;
        v_ret := 0;
    ELSE
        INSERT INTO dbo.bcohorasdesconsiderados (bcod_func, bcod_data) VALUES (p_func, v_dia::timestamp);
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data::date = v_dia AND dbo.tk_bco_automatico(bco_status);
        v_ret := 1;
    END IF;
    PERFORM dbo.calcular_apontamento(p_func, v_dia::timestamp, v_dia::timestamp,
                                     CASE WHEN to_regclass('pg_temp.dbtdescdsr') IS NULL THEN 0 ELSE 1 END);
    RETURN v_ret;
END
$$;
GO
