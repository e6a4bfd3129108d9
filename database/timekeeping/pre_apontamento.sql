-- Pre-calculation of a day: turns the filed punches and the day's schedule into the spans of
-- its PreAponta row (overtime by punch, split into day and night; lateness; absent periods;
-- interval overtime and lateness; night hours). Spans are computed in whole minutes counted
-- from 1900-01-01 00:00 and stored as timestamps again.

CREATE FUNCTION dbo.inverter_marcacoes(INOUT r_marcacao1 timestamp, INOUT r_marcacao2 timestamp)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t timestamp := r_marcacao1;
BEGIN
    r_marcacao1 := r_marcacao2;
    r_marcacao2 := t;
END
$$;
GO

-- Swaps two punches of a day and the slot indexes of their Marcacoes rows.
CREATE FUNCTION dbo.inverter_marcacoes_funcionario_data(p_func integer, p_data timestamp,
    INOUT r_marcacao1 timestamp, INOUT r_marcacao2 timestamp)
LANGUAGE plpgsql AS $$
DECLARE
    k1 integer;
    k2 integer;
    i1 integer;
    i2 integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    SELECT m.mrc_ind, m.mrc_marc_index INTO k1, i1 FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func AND m.mrc_dataap = p_data::date AND m.mrc_datahora = r_marcacao1
     ORDER BY m.mrc_ind LIMIT 1;
    SELECT m.mrc_ind, m.mrc_marc_index INTO k2, i2 FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func AND m.mrc_dataap = p_data::date AND m.mrc_datahora = r_marcacao2
     ORDER BY m.mrc_ind LIMIT 1;
    IF k1 IS NOT NULL AND k2 IS NOT NULL AND NOT (coalesce(i1, 0) = 0 AND coalesce(i2, 0) = 0) THEN
        UPDATE dbo.marcacoes SET mrc_marc_index = i2 WHERE mrc_ind = k1;
        UPDATE dbo.marcacoes SET mrc_marc_index = i1 WHERE mrc_ind = k2;
    END IF;
    SELECT x.r_marcacao1, x.r_marcacao2 INTO r_marcacao1, r_marcacao2
      FROM dbo.inverter_marcacoes(r_marcacao1, r_marcacao2) x;
END
$$;
GO

-- Punches 1 to 4 (a fixed day) or 1 to 8 (a variable day) in ascending order: the pairs (1,2),
-- (1,3), ... (i < j, i ascending, then j) swap when the first is later (an empty slot never takes
-- part). p_o, r_o: the slots' occurrence letters, which go with their punches (a typed punch stays
-- typed wherever the order puts it, an assumed one assumed). r_de: for each slot, the slot its
-- punch came from (its own when it stayed).
CREATE FUNCTION dbo.tk_ordem_marcacoes(p_m timestamp[], p_o character(1)[], p_fixo boolean,
                                       OUT r_m timestamp[], OUT r_o character(1)[], OUT r_de integer[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n integer := CASE WHEN p_fixo THEN 4 ELSE 8 END;
    i integer;
    j integer;
    t timestamp;
    c character(1);
    w integer;
BEGIN
    r_m := p_m;
    r_o := p_o;
    r_de := ARRAY[1, 2, 3, 4, 5, 6, 7, 8];
    FOR i IN 1..n - 1 LOOP
        FOR j IN i + 1..n LOOP
            IF r_m[i] > r_m[j] THEN
                t := r_m[i];
                r_m[i] := r_m[j];
                r_m[j] := t;
                c := r_o[i];
                r_o[i] := r_o[j];
                r_o[j] := c;
                w := r_de[i];
                r_de[i] := r_de[j];
                r_de[j] := w;
            END IF;
        END LOOP;
    END LOOP;
END
$$;
GO

-- Whether punches 1 to 4 (a fixed day) or 1 to 8 (a variable day) are out of order: some punch
-- earlier than one in a slot before it (an empty slot takes no part). The usual day is in order
-- and is not sorted at all.
CREATE FUNCTION dbo.tk_marcacoes_fora_de_ordem(m timestamp[], p_fixo boolean)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(m[2] < m[1] OR m[3] < greatest(m[1], m[2]) OR m[4] < greatest(m[1], m[2], m[3])
        OR (NOT p_fixo AND (m[5] < greatest(m[1], m[2], m[3], m[4]) OR m[6] < greatest(m[1], m[2], m[3], m[4], m[5])
                            OR m[7] < greatest(m[1], m[2], m[3], m[4], m[5], m[6])
                            OR m[8] < greatest(m[1], m[2], m[3], m[4], m[5], m[6], m[7]))), false)
$$;
GO

-- Whether punch t put into the free slot k of a day's punches m (slots 1 to 4 of a fixed day, 1
-- to 8 of a variable one) leaves them out of time order: a punch in a slot before k later than t,
-- or one in a slot after k earlier than t.
CREATE FUNCTION dbo.tk_slot_fora_de_ordem(m timestamp[], k integer, t timestamp, p_fixo boolean)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce((k > 1 AND m[1] > t) OR (k > 2 AND m[2] > t) OR (k > 3 AND m[3] > t) OR (k > 4 AND m[4] > t)
        OR (k < 2 AND m[2] < t) OR (k < 3 AND m[3] < t) OR (k < 4 AND m[4] < t)
        OR (NOT p_fixo AND ((k > 5 AND m[5] > t) OR (k > 6 AND m[6] > t) OR (k > 7 AND m[7] > t)
                            OR (k < 5 AND m[5] < t) OR (k < 6 AND m[6] < t) OR (k < 7 AND m[7] < t)
                            OR (k < 8 AND m[8] < t))), false)
$$;
GO

-- Puts the stored day's punches in order (slots 1 to 4 of a fixed day, 1 to 8 of a variable one),
-- each with its occurrence letter, and each punch row filed on the day that moved (of each moment
-- the row of lowest key) in its new slot (0 on a variable day, which stores none) with that slot's
-- status, entry or exit; its mark goes with it. An assumed punch ('P') has no row.
CREATE FUNCTION dbo.tk_ajustar_ordem(p_func integer, p_data timestamp, p_fixo boolean)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    m timestamp[];
    oc character(1)[];
    o record;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    SELECT ARRAY[apo_marcacao1, apo_marcacao2, apo_marcacao3, apo_marcacao4,
                 apo_marcacao5, apo_marcacao6, apo_marcacao7, apo_marcacao8],
           ARRAY[apo_ocorrencia1, apo_ocorrencia2, apo_ocorrencia3, apo_ocorrencia4,
                 apo_ocorrencia5, apo_ocorrencia6, apo_ocorrencia7, apo_ocorrencia8]::character(1)[] INTO m, oc
      FROM dbo.aponta WHERE apo_func = p_func AND apo_data = p_data::date;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    o := dbo.tk_ordem_marcacoes(m, oc, p_fixo);
    IF o.r_m IS NOT DISTINCT FROM m THEN
        RETURN 0;
    END IF;
    UPDATE dbo.aponta SET apo_marcacao1 = o.r_m[1], apo_marcacao2 = o.r_m[2], apo_marcacao3 = o.r_m[3],
                          apo_marcacao4 = o.r_m[4], apo_marcacao5 = o.r_m[5], apo_marcacao6 = o.r_m[6],
                          apo_marcacao7 = o.r_m[7], apo_marcacao8 = o.r_m[8],
                          apo_ocorrencia1 = o.r_o[1], apo_ocorrencia2 = o.r_o[2], apo_ocorrencia3 = o.r_o[3],
                          apo_ocorrencia4 = o.r_o[4], apo_ocorrencia5 = o.r_o[5], apo_ocorrencia6 = o.r_o[6],
                          apo_ocorrencia7 = o.r_o[7], apo_ocorrencia8 = o.r_o[8]
     WHERE apo_func = p_func AND apo_data = p_data::date;
    UPDATE dbo.marcacoes mm
       SET mrc_marc_index = CASE WHEN p_fixo THEN x.k ELSE 0 END,
           mrc_index_forcado = CASE WHEN p_fixo THEN mm.mrc_index_forcado ELSE 0 END,
           mrc_status = CASE WHEN x.k % 2 = 1 THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END
      FROM (SELECT DISTINCT ON (u.k) u.k::integer AS k, r.mrc_ind
              FROM unnest(o.r_m, o.r_o, o.r_de) WITH ORDINALITY AS u(t, l, de, k)
              JOIN dbo.marcacoes r ON r.mrc_func = p_func AND r.mrc_dataap = p_data::date AND r.mrc_datahora = u.t
                                  AND dbo.tk_mrc_no_dia(r.mrc_status)
             WHERE u.de <> u.k AND coalesce(u.l, '') <> 'P'
             ORDER BY u.k, r.mrc_ind) x
     WHERE mm.mrc_ind = x.mrc_ind;
    RETURN 0;
END
$$;
GO

-- Puts punches 1 to 4 of a fixed day in ascending order (tk_ajustar_ordem).
CREATE FUNCTION dbo.ajustar_ordem_marcacoes_fixas(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    RETURN dbo.tk_ajustar_ordem(p_func, p_data, true);
END
$$;
GO

-- Puts punches 1 to 8 of a variable day in ascending order (tk_ajustar_ordem).
CREATE FUNCTION dbo.ajustar_ordem_marcacoes_variaveis(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    RETURN dbo.tk_ajustar_ordem(p_func, p_data, false);
END
$$;
GO

-- One punched pair of a variable day; p_tempo (hours still to work) goes down.
CREATE FUNCTION dbo.calcular_horario_variavel(p_data timestamp, p_marcacao1 timestamp, p_marcacao2 timestamp,
    p_extra_min integer, p_atraso_min integer, p_noturno_termino timestamp,
    OUT r_extra_inicio timestamp, OUT r_extra_fim timestamp,
    OUT r_atraso_inicio timestamp, OUT r_atraso_fim timestamp,
    INOUT r_tempo timestamp, OUT r_noturno timestamp, OUT r_noturnotrab timestamp)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    d integer := dbo.sdt_minutes(date_trunc('day', p_data)::timestamp);
    m1 integer := dbo.sdt_minutes(p_marcacao1);
    m2 integer := dbo.sdt_minutes(p_marcacao2);
    fim integer := dbo.tk_noturno_fim(p_noturno_termino);
    r integer := coalesce(dbo.sdt_minutes(r_tempo), 0);
    span integer;
BEGIN
    IF m1 IS NULL OR m2 IS NULL THEN
        RETURN;
    END IF;
    r_noturno := dbo.sdt_from_minutes(dbo.tk_noturno_min(d, m1, m2, 0, fim));
    span := m2 - m1;
    IF span > r THEN
        IF span - r > coalesce(p_extra_min, 0) THEN
            r_extra_inicio := dbo.sdt_from_minutes(m1 + r);
            r_extra_fim := p_marcacao2;
        END IF;
        r_noturnotrab := dbo.sdt_from_minutes(dbo.tk_noturno_min(d, m1, m1 + r, 0, fim));
        r := 0;
    ELSIF span = r THEN
        r_noturnotrab := dbo.sdt_from_minutes(dbo.tk_noturno_min(d, m1, m1 + r, 0, fim));
        r := 0;
    ELSE
        IF r - span > coalesce(p_atraso_min, 0) THEN
            r_atraso_inicio := p_marcacao2;
            r_atraso_fim := dbo.sdt_from_minutes(m2 + (r - span));
        END IF;
        r := r - span;
        r_noturnotrab := dbo.sdt_from_minutes(dbo.tk_noturno_min(d, m1, m2, 0, fim));
    END IF;
    r_tempo := dbo.sdt_from_minutes(r);
END
$$;
GO

-- Files one overtime span of a variable day into the first free day and night spans.
CREATE FUNCTION dbo.calcular_horario_variavel_inicio_fim(p_inicio timestamp, p_fim timestamp,
    p_noturno_inicio timestamp,
    INOUT r_extra_inicio timestamp[], INOUT r_extra_fim timestamp[],
    INOUT r_extran_inicio timestamp[], INOUT r_extran_fim timestamp[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s record;
    k integer;
BEGIN
    IF p_inicio IS NULL OR p_fim IS NULL THEN
        RETURN;
    END IF;
    IF NOT (r_extra_inicio[1] IS NULL OR r_extra_inicio[2] IS NULL
            OR r_extra_inicio[3] IS NULL OR r_extra_inicio[4] IS NULL) THEN
        RETURN;
    END IF;
    SELECT * INTO s FROM dbo.noturno_inicio_fim(p_inicio, p_fim, p_noturno_inicio);
    IF s.r_dia_inicio IS NOT NULL THEN
        FOR k IN 1..4 LOOP
            IF r_extra_inicio[k] IS NULL THEN
                r_extra_inicio[k] := s.r_dia_inicio;
                r_extra_fim[k] := s.r_dia_fim;
                EXIT;
            END IF;
        END LOOP;
    END IF;
    IF s.r_noturno_inicio IS NOT NULL THEN
        FOR k IN 1..4 LOOP
            IF r_extran_inicio[k] IS NULL THEN
                r_extran_inicio[k] := s.r_noturno_inicio;
                r_extran_fim[k] := s.r_noturno_fim;
                EXIT;
            END IF;
        END LOOP;
    END IF;
END
$$;
GO

-- Day/night split of a fixed overtime span [p_a, p_b] against the night (p_ni, p_nf), then
-- against the night one day earlier. Entries and exits use their own rule chains.
CREATE FUNCTION dbo.tk_dividir_extra(p_a integer, p_b integer, p_ni integer, p_nf integer, p_entrada boolean,
    OUT da integer, OUT db integer, OUT na integer, OUT nb integer)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    pass integer;
    ni integer;
    nf integer;
    antes integer;
BEGIN
    da := p_a;
    db := p_b;
    FOR pass IN 0..1 LOOP
        ni := p_ni - pass * dbo.tk_dia_minutos();
        nf := p_nf - pass * dbo.tk_dia_minutos();
        IF p_entrada THEN
            IF da < nf AND ((pass = 0 AND db <= nf) OR (pass = 1 AND db < nf)) AND da > ni THEN
                na := da; nb := db; da := NULL; db := NULL;
            ELSIF da < nf AND db > nf THEN
                na := da; nb := nf; da := nf;
            END IF;
            IF da > ni AND db > ni AND db < nf THEN
                na := da; nb := db; da := NULL; db := NULL;
            ELSIF da < ni AND db > ni THEN
                na := ni; nb := db; db := ni;
            END IF;
        ELSE
            IF da < nf AND db < nf AND da > ni THEN
                na := da; nb := db; da := NULL; db := NULL;
            ELSIF da < nf AND db > nf THEN
                -- the part worked before 22:00 stays day overtime: the day span keeps its
                -- length and ends at the exit
                antes := greatest(ni - da, 0);
                na := greatest(da, ni); nb := nf;
                da := nf - antes;
            ELSIF da > nf AND db < ni + dbo.tk_dia_minutos() THEN
                NULL;
            ELSIF da >= ni AND db > ni AND db < nf THEN
                na := da; nb := db; da := NULL; db := NULL;
            ELSIF da < ni AND db > ni THEN
                na := ni; nb := db; db := ni;
            END IF;
        END IF;
    END LOOP;
END
$$;
GO

-- The night hours of a day's two fixed periods and what a compensated interval gives, worked out
-- once for the whole day (every slot's computation reads them alike): d the day's start, m its
-- punches and h its hours (minutes from 1900-01-01), e its schedule, p_diurno: nothing of the day
-- touches a night (every night share is 0), p_fim the night's end (minutes of the day).
CREATE FUNCTION dbo.tk_pre_noturno_dia(d integer, m integer[], h integer[], e dbo.tk_expediente, p_diurno boolean,
    p_exc boolean, p_fim integer, p_pagar_intervalo integer,
    OUT q1n integer, OUT q1nt integer, OUT q2n integer, OUT q2nt integer, OUT q1n_c integer,
    OUT k_iex integer, OUT k_iexn integer, OUT k_iatr integer, OUT k_abs1 integer, OUT k_abs2 integer,
    OUT q_inot integer)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_comp boolean := e.compensarintervalo;
    v_ext_flag integer := e.noturno_extendido;
    v_ext2 integer;
    v_atr2 integer;
    i_len integer;
    taken integer;
BEGIN
    -- 8. night hours of the two periods
    q1nt := 0; q2nt := 0;
    IF m[1] IS NOT NULL AND m[2] IS NOT NULL THEN
        IF p_diurno THEN
            q1n := 0;
        ELSE
            q1nt := dbo.tk_noturno_trab_min(d, m[1], m[2], h[1], CASE WHEN v_comp THEN m[2] ELSE h[2] END, v_ext_flag, p_fim);
            q1n := dbo.tk_noturno_min(d, m[1], m[2], v_ext_flag, p_fim);
        END IF;
    END IF;
    IF m[3] IS NOT NULL AND m[4] IS NOT NULL THEN
        IF p_diurno THEN
            q2n := 0;
        ELSE
            q2nt := dbo.tk_noturno_trab_min(d, m[3], m[4], CASE WHEN v_comp THEN m[3] ELSE h[3] END, h[4], v_ext_flag, p_fim);
            q2n := dbo.tk_noturno_min(d, m[3], m[4], v_ext_flag, p_fim);
        END IF;
    END IF;

    -- 9.1
    IF m[1] IS NOT NULL AND m[4] IS NOT NULL AND (m[2] IS NULL OR m[3] IS NULL) AND v_comp THEN
        IF p_diurno THEN
            q1nt := 0;
            q2nt := 0;
        ELSE
            q1nt := dbo.tk_noturno_trab_min(d, m[1], h[2], h[1], h[2], v_ext_flag, p_fim);
            q2nt := dbo.tk_noturno_trab_min(d, h[3], m[4], h[3], h[4], v_ext_flag, p_fim);
        END IF;
    END IF;

    IF v_comp THEN
        -- 9.4 compensated interval
        q1n_c := q1n;
        i_len := e.intervalo;
        v_ext2 := coalesce(e.minext[2], 0);
        v_atr2 := coalesce(e.minatr[2], 0);
        IF p_exc THEN
            v_ext2 := 0;
            v_atr2 := 0;
        END IF;
        k_iex := 0; k_iexn := 0; k_iatr := 0;
        IF m[1] IS NOT NULL AND m[4] IS NOT NULL THEN
            IF m[2] IS NULL AND m[3] IS NULL THEN
                k_iex := i_len;
                IF p_diurno THEN
                    k_iexn := 0;
                    q1n_c := 0;
                ELSE
                    k_iexn := dbo.tk_noturno_min(d, h[2], h[3], 0, p_fim);
                    q1n_c := dbo.tk_noturno_min(d, m[1], m[4], v_ext_flag, p_fim);
                END IF;
                k_iex := k_iex - k_iexn;
            ELSIF m[2] IS NOT NULL AND m[3] IS NOT NULL THEN
                taken := m[3] - m[2];
                IF taken > i_len AND taken - i_len > v_atr2 THEN
                    k_iatr := taken - i_len;
                ELSIF taken < i_len AND i_len - taken > v_ext2 THEN
                    k_iex := i_len - taken;
                END IF;
            END IF;
        END IF;
        IF k_iex > 0 OR k_iexn > 0 THEN
            k_abs1 := 0;
            k_abs2 := 0;
        ELSE
            k_abs1 := CASE WHEN m[1] IS NOT NULL AND m[2] IS NOT NULL THEN 0 ELSE h[2] - h[1] END;
            k_abs2 := CASE WHEN m[3] IS NOT NULL AND m[4] IS NOT NULL THEN 0 ELSE h[4] - h[3] END;
        END IF;
    END IF;

    -- 9.6
    IF p_pagar_intervalo = 1 AND m[2] IS NOT NULL AND m[3] IS NOT NULL AND NOT p_diurno THEN
        q_inot := dbo.tk_noturno_min(d, m[2], m[3], 0, p_fim);
    ELSE
        q_inot := 0;
    END IF;
END
$$;
GO

-- The spans of a variable day (slot 0): its punched pairs in order use up the hours due p_horas,
-- with the overtime and lateness tolerances p_ext and p_atr. r_par: some pair is punched.
CREATE FUNCTION dbo.tk_pre_variavel(d integer, m integer[], p_horas integer, p_ext integer, p_atr integer,
    p_fim integer, OUT r_par boolean, OUT er_a integer[], OUT er_b integer[], OUT ex_a integer[], OUT ex_b integer[],
    OUT en_a integer[], OUT en_b integer[], OUT at_a integer[], OUT at_b integer[], OUT pn integer[], OUT pnt integer[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    r integer := p_horas;
    k integer;
    hv record;
    fx record;
    vx_a timestamp[]; vx_b timestamp[]; vn_a timestamp[]; vn_b timestamp[];
    lat_a integer; lat_b integer;
BEGIN
    r_par := false;
    er_a := ARRAY[NULL, NULL, NULL, NULL]::integer[]; er_b := er_a;
    vx_a := ARRAY[NULL, NULL, NULL, NULL]::timestamp[]; vx_b := vx_a; vn_a := vx_a; vn_b := vx_a;
    pn := ARRAY[NULL, NULL, NULL, NULL]::integer[];
    pnt := ARRAY[0, 0, 0, 0];
    FOR k IN 1..4 LOOP
        IF m[2 * k - 1] IS NOT NULL AND m[2 * k] IS NOT NULL THEN
            r_par := true;
            hv := dbo.calcular_horario_variavel(dbo.sdt_from_minutes(d), dbo.sdt_from_minutes(m[2 * k - 1]),
                dbo.sdt_from_minutes(m[2 * k]), p_ext, p_atr, dbo.sdt_from_minutes(p_fim), dbo.sdt_from_minutes(r));
            r := dbo.sdt_minutes(hv.r_tempo);
            er_a[k] := dbo.sdt_minutes(hv.r_extra_inicio);
            er_b[k] := dbo.sdt_minutes(hv.r_extra_fim);
            lat_a := dbo.sdt_minutes(hv.r_atraso_inicio);
            lat_b := dbo.sdt_minutes(hv.r_atraso_fim);
            pn[k] := dbo.sdt_minutes(hv.r_noturno);
            pnt[k] := coalesce(dbo.sdt_minutes(hv.r_noturnotrab), 0);
            fx := dbo.calcular_horario_variavel_inicio_fim(hv.r_extra_inicio, hv.r_extra_fim,
                dbo.sdt_from_minutes(d + dbo.tk_noturno_inicio()), vx_a, vx_b, vn_a, vn_b);
            vx_a := fx.r_extra_inicio; vx_b := fx.r_extra_fim; vn_a := fx.r_extran_inicio; vn_b := fx.r_extran_fim;
        END IF;
    END LOOP;
    IF r = 0 THEN
        lat_a := NULL;
        lat_b := NULL;
    END IF;
    ex_a := ARRAY[dbo.sdt_minutes(vx_a[1]), dbo.sdt_minutes(vx_a[2]), dbo.sdt_minutes(vx_a[3]), dbo.sdt_minutes(vx_a[4])];
    ex_b := ARRAY[dbo.sdt_minutes(vx_b[1]), dbo.sdt_minutes(vx_b[2]), dbo.sdt_minutes(vx_b[3]), dbo.sdt_minutes(vx_b[4])];
    en_a := ARRAY[dbo.sdt_minutes(vn_a[1]), dbo.sdt_minutes(vn_a[2]), dbo.sdt_minutes(vn_a[3]), dbo.sdt_minutes(vn_a[4])];
    en_b := ARRAY[dbo.sdt_minutes(vn_b[1]), dbo.sdt_minutes(vn_b[2]), dbo.sdt_minutes(vn_b[3]), dbo.sdt_minutes(vn_b[4])];
    at_a := ARRAY[lat_a, NULL, NULL, NULL];
    at_b := ARRAY[lat_b, NULL, NULL, NULL];
END
$$;
GO

-- The pre-calculation of a day for a list of punch slots in one pass, worked out from the values
-- given: the same as one pre_apontamento call per slot in that order over the same punches. Slot 0
-- (a variable day) comes alone. e: the day's schedule; m: its punches 1 to 8 in order and h: its
-- hours 1 to 4 (minutes from 1900-01-01); p_exc: the day has a day-off or extra-day exception;
-- f: the employee's settings (the night's end and the interval payment); pa: the day's row as it
-- stands (none: a day computed for the first time). Returns the row to keep (its key kept), or
-- nothing when the day has nothing to write.
CREATE FUNCTION dbo.tk_pre_calculo(p_func integer, p_dia date, p_ns integer[], e dbo.tk_expediente, m integer[],
                                   h integer[], p_exc boolean, f dbo.tk_funcionario_calculo, pa dbo.tk_pre)
RETURNS dbo.tk_pre
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    d integer := dbo.sdt_minutes(p_dia::timestamp);
    v_fim integer := coalesce(f.noturno_termino, dbo.tk_noturno_fim_padrao());
    v_comp boolean := e.compensarintervalo;
    v_ext_flag integer := e.noturno_extendido;
    p_n integer;
    v_ext integer;
    v_atr integer;
    v_diurno boolean;
    p integer;
    s integer;
    w dbo.tk_pre;
    -- spans of the row, slots 1 to 4, and its other values
    er_a integer[]; er_b integer[]; ex_a integer[]; ex_b integer[];
    en_a integer[]; en_b integer[]; at_a integer[]; at_b integer[];
    pn integer[]; pnt integer[];
    v_abs1 integer; v_abs2 integer; w_abs2 integer;
    v_iex integer; v_iexn integer; v_iatr integer; v_inot integer;
    -- the punch under study
    c_er_a integer; c_er_b integer; c_ex_a integer; c_ex_b integer;
    c_en_a integer; c_en_b integer; c_at_a integer; c_at_b integer;
    sp record;
    -- what the punches and the schedule give every slot alike (tk_pre_noturno_dia), and a variable day
    q record;
    v_dia_feito boolean := false;
    vd record;
    v_nulos integer[] := ARRAY[NULL, NULL, NULL, NULL]::integer[];
BEGIN
    -- punches and schedule of periods 1 and 2 all strictly between the night's end and 22:00 of the
    -- day: no span of theirs touches a night, so every night share is 0 and no span is split
    v_diurno := v_ext_flag = 0 AND v_fim >= 0
        AND coalesce(least(m[1], m[2], m[3], m[4], h[1], h[2], h[3], h[4]) > d + v_fim
                     AND greatest(m[1], m[2], m[3], m[4], h[1], h[2], h[3], h[4]) < d + dbo.tk_noturno_inicio(), true);

    -- the row as it stands: what this filing does not write is kept (a day computed for the first
    -- time has none, and starts as the day builder starts one: every scheduled period absent)
    IF pa.papo_func IS NOT NULL THEN
        w := pa;
    ELSE
        w := dbo.tk_pre(papo_func => p_func, papo_data => p_dia,
            periodo1_ausente => CASE WHEN e.tipotempo = 'V' THEN e.hv ELSE coalesce(h[2] - h[1], 0) END,
            periodo2_ausente => CASE WHEN e.tipotempo = 'V' THEN NULL ELSE h[4] - h[3] END);
    END IF;
    er_a := coalesce(w.extrareal_inicio, v_nulos); er_b := coalesce(w.extrareal_fim, v_nulos);
    ex_a := coalesce(w.extra_inicio, v_nulos); ex_b := coalesce(w.extra_fim, v_nulos);
    en_a := coalesce(w.extran_inicio, v_nulos); en_b := coalesce(w.extran_fim, v_nulos);
    at_a := coalesce(w.atraso_inicio, v_nulos); at_b := coalesce(w.atraso_fim, v_nulos);
    pn := coalesce(w.periodo_noturno, v_nulos); pnt := coalesce(w.periodo_noturnotrab, v_nulos);
    v_abs1 := w.periodo1_ausente; v_abs2 := w.periodo2_ausente;
    v_iex := w.intervalo_extra; v_iexn := w.intervalo_extran; v_iatr := w.intervalo_atraso; v_inot := w.intervalo_noturno;

    FOREACH p_n IN ARRAY p_ns LOOP
        p := NULL; s := NULL;
        c_er_a := NULL; c_er_b := NULL; c_ex_a := NULL; c_ex_b := NULL;
        c_en_a := NULL; c_en_b := NULL; c_at_a := NULL; c_at_b := NULL;
        -- 4. tolerances of the slot (none on an exception day, nor on a fixed one of a daily tolerance)
        v_ext := 0; v_atr := 0;
        IF p_n = 0 THEN
            v_ext := e.minext[1];
            v_atr := e.minatr[1];
        ELSIF p_n BETWEEN 1 AND 4 THEN
            v_ext := e.minext[p_n];
            v_atr := e.minatr[p_n];
            p := m[p_n];
            s := h[p_n];
        END IF;
        IF p_exc OR (p_n > 0 AND e.tolerancia_diaria) THEN
            v_ext := 0;
            v_atr := 0;
        ELSE
            v_ext := coalesce(v_ext, 0);
            v_atr := coalesce(v_atr, 0);
        END IF;

        IF p_n = 0 THEN
            -- 5. variable day
            vd := dbo.tk_pre_variavel(d, m, coalesce(e.hv, 0), v_ext, v_atr, v_fim);
            IF NOT vd.r_par THEN
                RETURN NULL;
            END IF;
            er_a := vd.er_a; er_b := vd.er_b; ex_a := vd.ex_a; ex_b := vd.ex_b; en_a := vd.en_a; en_b := vd.en_b;
            at_a := vd.at_a; at_b := vd.at_b; pn := vd.pn; pnt := vd.pnt;
            v_abs1 := 0;
            v_iex := 0; v_iexn := 0; v_iatr := 0;
            CONTINUE;
        END IF;

        -- 6. the punch under study: entries and exits of a fixed day
        IF p_n BETWEEN 1 AND 4 AND p IS NOT NULL AND s IS NOT NULL THEN
            IF (p_n = 1 AND m[2] IS NOT NULL) OR (p_n = 3 AND NOT v_comp AND m[4] IS NOT NULL)
               OR (p_n = 1 AND v_comp AND m[4] IS NOT NULL) THEN
                IF p < s AND s - p > v_ext THEN
                    c_er_a := p; c_er_b := s;
                    IF v_diurno THEN
                        c_ex_a := p; c_ex_b := s;
                    ELSE
                        sp := dbo.tk_dividir_extra(p, s, d - dbo.tk_dia_minutos() + dbo.tk_noturno_inicio(), d + v_fim, true);
                        c_ex_a := sp.da; c_ex_b := sp.db; c_en_a := sp.na; c_en_b := sp.nb;
                    END IF;
                ELSIF p > s AND p - s > v_atr THEN
                    c_at_a := s; c_at_b := p;
                END IF;
            ELSIF (p_n = 4 AND m[3] IS NOT NULL) OR (p_n = 2 AND NOT v_comp AND m[1] IS NOT NULL)
                  OR (p_n = 4 AND v_comp AND m[1] IS NOT NULL) THEN
                IF p > s AND p - s > v_ext THEN
                    c_er_a := s; c_er_b := p;
                    IF v_diurno THEN
                        c_ex_a := s; c_ex_b := p;
                    ELSE
                        sp := dbo.tk_dividir_extra(s, p, d + dbo.tk_noturno_inicio(),
                            d + dbo.tk_dia_minutos() + v_fim + CASE WHEN v_ext_flag = 1 THEN dbo.tk_dia_minutos() ELSE 0 END,
                            false);
                        c_ex_a := sp.da; c_ex_b := sp.db; c_en_a := sp.na; c_en_b := sp.nb;
                    END IF;
                ELSIF p < s AND s - p > v_atr THEN
                    c_at_a := p; c_at_b := s;
                END IF;
            END IF;
        END IF;

        IF e.tipotempo <> 'F' THEN
            RETURN NULL;
        END IF;
        IF NOT v_dia_feito THEN
            v_dia_feito := true;
            q := dbo.tk_pre_noturno_dia(d, m, h, e, v_diurno, p_exc, v_fim, coalesce(f.pagar_noturno_intervalo, 0));
        END IF;

        -- 9.2
        IF p_n = 1 THEN
            v_abs1 := CASE WHEN m[2] IS NOT NULL THEN 0 ELSE h[2] - h[1] END;
            -- a period already punched in full is not absent
            v_abs2 := CASE WHEN m[3] IS NOT NULL AND m[4] IS NOT NULL THEN 0 ELSE h[4] - h[3] END;
            v_iex := 0; v_iexn := 0; v_iatr := 0;
            er_a[1] := c_er_a; er_b[1] := c_er_b; ex_a[1] := c_ex_a; ex_b[1] := c_ex_b;
            en_a[1] := c_en_a; en_b[1] := c_en_b; at_a[1] := c_at_a; at_b[1] := c_at_b;
            pn[1] := q.q1n; pnt[1] := q.q1nt; pn[2] := q.q2n; pnt[2] := q.q2nt;
        END IF;

        IF NOT v_comp THEN
            -- 9.3
            IF p_n = 2 THEN
                v_abs1 := CASE WHEN m[1] IS NOT NULL THEN 0 ELSE h[2] - h[1] END;
                v_iex := 0; v_iexn := 0; v_iatr := 0;
                er_a[2] := c_er_a; er_b[2] := c_er_b; ex_a[2] := c_ex_a; ex_b[2] := c_ex_b;
                en_a[2] := c_en_a; en_b[2] := c_en_b; at_a[2] := c_at_a; at_b[2] := c_at_b;
                pn[1] := q.q1n; pnt[1] := q.q1nt;
            ELSIF p_n = 3 THEN
                v_abs2 := CASE WHEN m[4] IS NOT NULL THEN 0 ELSE h[4] - h[3] END;
                er_a[3] := c_er_a; er_b[3] := c_er_b; ex_a[3] := c_ex_a; ex_b[3] := c_ex_b;
                en_a[3] := c_en_a; en_b[3] := c_en_b; at_a[3] := c_at_a; at_b[3] := c_at_b;
                pn[2] := q.q2n; pnt[2] := q.q2nt;
            END IF;
            w_abs2 := h[4] - h[3];
        ELSE
            -- 9.4 compensated interval
            v_iex := q.k_iex; v_iexn := q.k_iexn; v_iatr := q.k_iatr;
            v_abs1 := q.k_abs1;
            v_abs2 := q.k_abs2;
            w_abs2 := v_abs2;
            ex_a[2] := NULL; ex_b[2] := NULL; ex_a[3] := NULL; ex_b[3] := NULL;
            en_a[2] := NULL; en_b[2] := NULL; en_a[3] := NULL; en_b[3] := NULL;
            at_a[2] := NULL; at_b[2] := NULL; at_a[3] := NULL; at_b[3] := NULL;
            pn[1] := q.q1n_c; pnt[1] := q.q1nt; pn[2] := q.q2n; pnt[2] := q.q2nt;
        END IF;

        -- 9.5
        IF p_n = 4 THEN
            v_abs2 := CASE WHEN m[3] IS NOT NULL THEN 0 ELSE w_abs2 END;
            er_a[4] := c_er_a; er_b[4] := c_er_b; ex_a[4] := c_ex_a; ex_b[4] := c_ex_b;
            en_a[4] := c_en_a; en_b[4] := c_en_b; at_a[4] := c_at_a; at_b[4] := c_at_b;
            pn[2] := q.q2n; pnt[2] := q.q2nt;
        END IF;

        -- 9.6
        v_inot := q.q_inot;
    END LOOP;

    -- the whole row, as it is stored: the row keeps its key (refiling a punch rewrites it in place,
    -- a new row takes the next key of its column when written)
    RETURN dbo.tk_pre(papo_ind => w.papo_ind, papo_func => p_func, papo_data => p_dia,
        extrareal_inicio => er_a, extrareal_fim => er_b, extra_inicio => ex_a, extra_fim => ex_b,
        extran_inicio => en_a, extran_fim => en_b, atraso_inicio => at_a, atraso_fim => at_b,
        periodo1_ausente => coalesce(v_abs1, 0), periodo2_ausente => v_abs2,
        periodo_noturno => pn, intervalo_noturno => coalesce(v_inot, 0),
        periodo_noturnotrab => ARRAY[coalesce(pnt[1], 0), coalesce(pnt[2], 0), coalesce(pnt[3], 0), coalesce(pnt[4], 0)],
        periodo_extra => coalesce(w.periodo_extra, 0), intervalo_extra => coalesce(v_iex, 0),
        intervalo_atraso => coalesce(v_iatr, 0), intervalo_extran => coalesce(v_iexn, 0),
        periodo1_trab => coalesce(w.periodo1_trab, 0), periodo2_trab => coalesce(w.periodo2_trab, 0));
END
$$;
GO

-- The slots a day is pre-calculated for once all its punches are in (p_m, p_o: its punches and
-- occurrence letters; a variable day: 0): every slot the filing of each of its punches computes
-- (slot 1: 1; 2: 1 and 2; 3: 3; 4: 3 and 4, or 1 and 4 on a compensated interval whose first
-- period has no exit; 5 to 8: their own), in slot order. A slot the assumed lunch break filled
-- ("P") is no punch's. Computed once over these, a day gives what one computation after each of
-- its punches gives when they come in slot order (each slot's spans depend only on its own punch
-- and on whether its pair is there, and the slot computed last writes what concerns the whole
-- day); in any other order only this is right: a slot computed while an earlier one is still
-- empty loses a late leave or an early return.
CREATE FUNCTION dbo.tk_slots_calculo(p_m timestamp[], p_o character(1)[], p_variavel boolean, p_compensar boolean)
RETURNS integer[]
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    f boolean[] := array_fill(false, ARRAY[8]);
    r integer[] := '{}';
    k integer;
BEGIN
    IF p_variavel THEN
        RETURN ARRAY[0];
    END IF;
    FOR k IN 1..8 LOOP
        f[k] := p_m[k] IS NOT NULL AND coalesce(p_o[k], '') <> 'P';
    END LOOP;
    IF f[1] OR f[2] OR (f[4] AND p_compensar AND p_m[1] IS NOT NULL AND p_m[2] IS NULL) THEN
        r := r || 1;
    END IF;
    IF f[2] THEN
        r := r || 2;
    END IF;
    IF f[3] OR (f[4] AND NOT (p_compensar AND p_m[1] IS NOT NULL AND p_m[2] IS NULL)) THEN
        r := r || 3;
    END IF;
    FOR k IN 4..8 LOOP
        IF f[k] THEN
            r := r || k;
        END IF;
    END LOOP;
    RETURN CASE WHEN r = '{}' THEN ARRAY[1] ELSE r END;
END
$$;
GO

-- The pre-calculation of a stored day once its punches are in: over the slots tk_slots_calculo
-- gives for them.
CREATE FUNCTION dbo.tk_pre_apontamento_dia(p_func integer, p_dia date)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    a record;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    SELECT ARRAY[ap.apo_marcacao1, ap.apo_marcacao2, ap.apo_marcacao3, ap.apo_marcacao4, ap.apo_marcacao5,
                 ap.apo_marcacao6, ap.apo_marcacao7, ap.apo_marcacao8]::timestamp[] AS m,
           ARRAY[ap.apo_ocorrencia1, ap.apo_ocorrencia2, ap.apo_ocorrencia3, ap.apo_ocorrencia4, ap.apo_ocorrencia5,
                 ap.apo_ocorrencia6, ap.apo_ocorrencia7, ap.apo_ocorrencia8]::character(1)[] AS o,
           ap.apo_hv IS NOT NULL AS variavel, coalesce(e.int_compensarintervalo = 1, false) AS comp
      INTO a
      FROM dbo.aponta ap LEFT JOIN dbo.expedientes e ON e.int_ind = ap.apo_h
     WHERE ap.apo_func = p_func AND ap.apo_data = p_dia::timestamp;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    RETURN dbo.tk_pre_apontamento(p_func, p_dia::timestamp, dbo.tk_slots_calculo(a.m, a.o, a.variavel, a.comp));
END
$$;
GO

-- The pre-calculation of a day for a list of punch slots, on the stored rows: the day row is read
-- (closed days and days without a schedule are left alone), its punches put in order, and the
-- pre-calculation row written (a new row takes the next key of its column).
CREATE FUNCTION dbo.tk_pre_apontamento(p_func integer, p_data timestamp, p_ns integer[])
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    p_n integer := p_ns[1];
    v_dia date := p_data::date;
    x record;
    mt timestamp[];
    e dbo.tk_expediente;
    f dbo.tk_funcionario_calculo;
    w dbo.tk_pre;
    l dbo.preaponta;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    -- each row is read once, by its key: the day row with, beside it, the closed mark, the day's
    -- exception, the pre-calculation row, the employee's row and his parameter table's and the
    -- day's schedule (lookups side by side cost less than joins or one statement each); the rows
    -- come whole and are converted in variables (see calcular_apontamento)
    SELECT ap.apo_marcacao1, ap.apo_marcacao2, ap.apo_marcacao3, ap.apo_marcacao4,
           ap.apo_marcacao5, ap.apo_marcacao6, ap.apo_marcacao7, ap.apo_marcacao8,
           ap.apo_h1, ap.apo_h2, ap.apo_h3, ap.apo_h4,
           EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = v_dia AND c.cal_apontado = 1) AS fechado,
           EXISTS (SELECT 1 FROM dbo.hmovel hm WHERE hm.hrm_func = p_func AND hm.hrm_data = v_dia
                                                  AND trim(hm.hrm_tipoextra) IN ('E', 'F')) AS exc,
           (SELECT pa FROM dbo.preaponta pa WHERE pa.papo_func = p_func AND pa.papo_data = v_dia) AS pa,
           (SELECT f0 FROM dbo.funcionarios f0 WHERE f0.func_ind = p_func) AS fu,
           (SELECT pr FROM dbo.parametros pr
             WHERE pr.par_ind = (SELECT f1.func_tabparam FROM dbo.funcionarios f1 WHERE f1.func_ind = p_func)) AS pr,
           (SELECT ex FROM dbo.expedientes ex WHERE ex.int_ind = ap.apo_h) AS e
      INTO x FROM dbo.aponta ap WHERE ap.apo_func = p_func AND ap.apo_data = v_dia;
    IF NOT FOUND OR x.fechado OR (x.e).int_ind IS NULL THEN
        RETURN 0;
    END IF;
    -- 3. order the punches, then read them again (only when some pair is out of order:
    -- the usual case files them in order and nothing moves)
    mt := ARRAY[x.apo_marcacao1, x.apo_marcacao2, x.apo_marcacao3, x.apo_marcacao4,
                x.apo_marcacao5, x.apo_marcacao6, x.apo_marcacao7, x.apo_marcacao8];
    IF dbo.tk_marcacoes_fora_de_ordem(mt, p_n <> 0) THEN
        IF p_n = 0 THEN
            PERFORM dbo.ajustar_ordem_marcacoes_variaveis(p_func, p_data);
        ELSE
            PERFORM dbo.ajustar_ordem_marcacoes_fixas(p_func, p_data);
        END IF;
        SELECT ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                     a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8]
          INTO mt FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = v_dia;
    END IF;
    e := dbo.tk_expediente_de(x.e);
    f := dbo.tk_funcionario_calculo_linha(x.fu, x.pr);
    w := dbo.tk_pre_de(x.pa);
    w := dbo.tk_pre_calculo(p_func, v_dia, p_ns, e,
        ARRAY[dbo.sdt_minutes(mt[1]), dbo.sdt_minutes(mt[2]), dbo.sdt_minutes(mt[3]), dbo.sdt_minutes(mt[4]),
              dbo.sdt_minutes(mt[5]), dbo.sdt_minutes(mt[6]), dbo.sdt_minutes(mt[7]), dbo.sdt_minutes(mt[8])],
        ARRAY[dbo.sdt_minutes(x.apo_h1), dbo.sdt_minutes(x.apo_h2), dbo.sdt_minutes(x.apo_h3), dbo.sdt_minutes(x.apo_h4)],
        x.exc, f, w);
    IF w.papo_func IS NULL THEN
        RETURN 0;
    END IF;
    l := dbo.tk_pre_linha(w);
    IF w.papo_ind IS NULL THEN
        INSERT INTO dbo.preaponta OVERRIDING USER VALUE VALUES (l.*);
        RETURN 0;
    END IF;
    UPDATE dbo.preaponta SET
        papo_extrareal1_inicio = l.papo_extrareal1_inicio, papo_extrareal1_fim = l.papo_extrareal1_fim,
        papo_extrareal2_inicio = l.papo_extrareal2_inicio, papo_extrareal2_fim = l.papo_extrareal2_fim,
        papo_extrareal3_inicio = l.papo_extrareal3_inicio, papo_extrareal3_fim = l.papo_extrareal3_fim,
        papo_extrareal4_inicio = l.papo_extrareal4_inicio, papo_extrareal4_fim = l.papo_extrareal4_fim,
        papo_extra1_inicio = l.papo_extra1_inicio, papo_extra1_fim = l.papo_extra1_fim,
        papo_extra2_inicio = l.papo_extra2_inicio, papo_extra2_fim = l.papo_extra2_fim,
        papo_extra3_inicio = l.papo_extra3_inicio, papo_extra3_fim = l.papo_extra3_fim,
        papo_extra4_inicio = l.papo_extra4_inicio, papo_extra4_fim = l.papo_extra4_fim,
        papo_extran1_inicio = l.papo_extran1_inicio, papo_extran1_fim = l.papo_extran1_fim,
        papo_extran2_inicio = l.papo_extran2_inicio, papo_extran2_fim = l.papo_extran2_fim,
        papo_extran3_inicio = l.papo_extran3_inicio, papo_extran3_fim = l.papo_extran3_fim,
        papo_extran4_inicio = l.papo_extran4_inicio, papo_extran4_fim = l.papo_extran4_fim,
        papo_atraso1_inicio = l.papo_atraso1_inicio, papo_atraso1_fim = l.papo_atraso1_fim,
        papo_atraso2_inicio = l.papo_atraso2_inicio, papo_atraso2_fim = l.papo_atraso2_fim,
        papo_atraso3_inicio = l.papo_atraso3_inicio, papo_atraso3_fim = l.papo_atraso3_fim,
        papo_atraso4_inicio = l.papo_atraso4_inicio, papo_atraso4_fim = l.papo_atraso4_fim,
        papo_periodo1_ausente = l.papo_periodo1_ausente, papo_periodo2_ausente = l.papo_periodo2_ausente,
        papo_periodo1_noturno = l.papo_periodo1_noturno, papo_periodo2_noturno = l.papo_periodo2_noturno,
        papo_periodo3_noturno = l.papo_periodo3_noturno, papo_periodo4_noturno = l.papo_periodo4_noturno,
        papo_intervalo_noturno = l.papo_intervalo_noturno,
        papo_periodo1_noturnotrab = l.papo_periodo1_noturnotrab, papo_periodo2_noturnotrab = l.papo_periodo2_noturnotrab,
        papo_periodo3_noturnotrab = l.papo_periodo3_noturnotrab, papo_periodo4_noturnotrab = l.papo_periodo4_noturnotrab,
        papo_periodo_extra = l.papo_periodo_extra, papo_intervalo_extra = l.papo_intervalo_extra,
        papo_intervalo_atraso = l.papo_intervalo_atraso, papo_intervalo_extran = l.papo_intervalo_extran,
        papo_periodo1_trab = l.papo_periodo1_trab, papo_periodo2_trab = l.papo_periodo2_trab
     WHERE papo_ind = w.papo_ind;
    RETURN 0;
END
$$;
GO

-- A day row the day builder keeps in memory (d) put in order as tk_ajustar_ordem puts the stored
-- row: its punches with their letters, and the punch rows of the build (p_marcacoes) filed on the
-- day that moved (of each moment the row of lowest key) in their new slots with those slots'
-- statuses. r_marcacoes: those rows as they are then, each with its place in p_marcacoes (none
-- when nothing moved).
CREATE FUNCTION dbo.tk_dia_ordenar(d dbo.tk_dia, p_marcacoes dbo.tk_marcacao[],
                                   OUT r_dia dbo.tk_dia, OUT r_marcacoes dbo.tk_marcacao[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_fixo boolean := d.hv IS NULL;
    o record;
BEGIN
    r_dia := d;
    r_marcacoes := '{}';
    IF NOT dbo.tk_marcacoes_fora_de_ordem(d.marcacao, v_fixo) THEN
        RETURN;
    END IF;
    o := dbo.tk_ordem_marcacoes(d.marcacao, d.ocorrencia, v_fixo);
    r_dia.marcacao := o.r_m;
    r_dia.ocorrencia := o.r_o;
    r_dia.alterado := true;
    r_marcacoes := ARRAY(
        SELECT DISTINCT ON (u.k)
               dbo.tk_marcacao_arquivada(p_marcacoes[w], w, d.apo_data,
                                         CASE WHEN u.k % 2 = 1 THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END,
                                         CASE WHEN v_fixo THEN u.k::integer ELSE 0 END, (p_marcacoes[w]).forcada)
          FROM unnest(o.r_m, o.r_o, o.r_de) WITH ORDINALITY AS u(t, l, de, k)
          JOIN generate_subscripts(p_marcacoes, 1) w
            ON (p_marcacoes[w]).dataap = d.apo_data AND (p_marcacoes[w]).datahora = u.t
           AND dbo.tk_mrc_no_dia((p_marcacoes[w]).status)
         WHERE u.de <> u.k AND coalesce(u.l, '') <> 'P'
         ORDER BY u.k, (p_marcacoes[w]).mrc_ind);
END
$$;
GO

-- The same pre-calculation on a day row the day builder keeps in memory (d, with its schedule
-- p_expedientes[d.expediente]): its punches put in order (tk_dia_ordenar, as the stored row is),
-- then tk_pre_calculo. A closed day, one without a row or without a schedule is left alone.
-- p_marcacoes: the punches of the build. r_dia: the row as it is kept after; r_novo: its
-- pre-calculation row was made now; r_marcacoes: the punch rows that moved, as they are then (their
-- places in p_marcacoes with them; none when no punch moved).
CREATE FUNCTION dbo.tk_pre_dia(p_func integer, d dbo.tk_dia, p_ns integer[], p_expedientes dbo.tk_expediente[],
                               f dbo.tk_funcionario_calculo, p_marcacoes dbo.tk_marcacao[],
                               OUT r_dia dbo.tk_dia, OUT r_novo boolean, OUT r_marcacoes dbo.tk_marcacao[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    o record;
    w dbo.tk_pre;
BEGIN
    r_dia := d;
    r_novo := false;
    r_marcacoes := '{}';
    IF NOT (d.existe AND NOT d.apontado) OR d.expediente IS NULL THEN
        RETURN;
    END IF;
    o := dbo.tk_dia_ordenar(d, p_marcacoes);
    r_dia := o.r_dia;
    r_marcacoes := o.r_marcacoes;
    w := dbo.tk_pre_calculo(p_func, d.apo_data, p_ns, p_expedientes[d.expediente],
        ARRAY[dbo.sdt_minutes(r_dia.marcacao[1]), dbo.sdt_minutes(r_dia.marcacao[2]), dbo.sdt_minutes(r_dia.marcacao[3]),
              dbo.sdt_minutes(r_dia.marcacao[4]), dbo.sdt_minutes(r_dia.marcacao[5]), dbo.sdt_minutes(r_dia.marcacao[6]),
              dbo.sdt_minutes(r_dia.marcacao[7]), dbo.sdt_minutes(r_dia.marcacao[8])],
        d.hora, d.excecao, f, d.pre);
    IF w.papo_func IS NOT NULL THEN
        r_novo := (d.pre).papo_func IS NULL;
        r_dia.pre := w;
        r_dia.pre_alterado := true;
    END IF;
END
$$;
GO

CREATE FUNCTION dbo.pre_apontamento(p_func integer, p_data timestamp, p_n integer)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    RETURN dbo.tk_pre_apontamento(p_func, p_data, ARRAY[p_n]);
END
$$;
GO
