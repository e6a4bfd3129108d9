-- Punch filing: finds the employee, refuses duplicates, chooses the slot of the day row whose
-- band holds the punch, writes the punch row and pre-calculates (and calculates) the day.
-- Statuses (named in constantes.sql): 1 entry, 2 exit, 3 outside every band, 4 invalid badge,
-- 5 disregarded, 6 pre-assigned, 7 already imported, 8 invalid PIS, 9 on a day off, 20 error.

-- The captions of a status (constantes.sql): the short text, for other clients ...
CREATE FUNCTION dbo.fn_marcacao_status_descricao(p_status integer)
RETURNS varchar(20)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT l.descricao FROM dbo.tk_mrc_legendas() l WHERE l.status = p_status);
END
$$;
GO

-- ... and the filing's text.
CREATE FUNCTION dbo.tk_marcacao_status_texto(p_status integer)
RETURNS varchar(25)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT l.texto FROM dbo.tk_mrc_legendas() l WHERE l.status = p_status);
END
$$;
GO

-- The stored row of a punch, the first by key, whatever its status: a clock's by its group, badge
-- (first) or PIS and moment, whoever holds that badge or PIS now; one with neither by its employee
-- (NULL: a row of nobody) and moment, as tk_marcacao_identificar and tk_marcacao_gravar look for it.
CREATE FUNCTION dbo.tk_marcacao_guardada(p_grupo integer, p_cracha bigint, p_pis text, p_func integer,
    p_momento timestamp)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_key integer;
BEGIN
    IF p_cracha IS NOT NULL THEN
        SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
         WHERE m.mrc_grupo = p_grupo AND m.mrc_cracha = p_cracha AND m.mrc_datahora = p_momento
         ORDER BY m.mrc_ind LIMIT 1;
    ELSIF p_pis IS NOT NULL THEN
        SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
         WHERE m.mrc_grupo = p_grupo AND m.mrc_pis = p_pis AND m.mrc_datahora = p_momento
         ORDER BY m.mrc_ind LIMIT 1;
    ELSIF p_func IS NULL THEN
        SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
         WHERE m.mrc_func IS NULL AND m.mrc_datahora = p_momento AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL
         ORDER BY m.mrc_ind LIMIT 1;
    ELSE
        SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
         WHERE m.mrc_func = p_func AND m.mrc_datahora = p_momento AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL
         ORDER BY m.mrc_ind LIMIT 1;
    END IF;
    RETURN v_key;
END
$$;
GO

-- A PIS as the punches keep and compare it, whatever its spelling (blanks around it, leading zeros,
-- the dots and dash of its printed form): one worker's punch has one identity. A PIS that trims to
-- nothing identifies nobody and is kept as read; an empty one is none (NULL). Applied once to what
-- was read: every road that asks whether a punch is stored keys it this way.
CREATE FUNCTION dbo.tk_pis_chave(p_pis text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN nullif(btrim(p_pis), '') IS NOT NULL
                THEN coalesce(nullif(dbo.fn_pis_trim(btrim(p_pis)), ''), btrim(p_pis)) END
$$;
GO

-- Whether a clock's punch is already stored: the first row by key under its group, badge (first) or
-- PIS (tk_pis_chave) and minute, not one kept with an unknown badge or PIS (4 or 8, which importing
-- again files once the worker is registered), whoever holds that badge or PIS now; r_func: that
-- row's employee. No row: not stored. The one answer of the import, of a run and of a punch filed
-- alone (tk_marcacoes_conhecidas, tk_marcacao_identificar).
CREATE FUNCTION dbo.tk_marcacao_ja_guardada(p_grupo integer, p_cracha bigint, p_pis_chave text, p_minuto timestamp)
RETURNS TABLE(r_ind integer, r_func integer)
LANGUAGE sql STABLE AS $$
    SELECT x.mrc_ind, x.mrc_func
      FROM (SELECT m.mrc_ind, m.mrc_func FROM dbo.marcacoes m
             WHERE p_cracha IS NOT NULL AND m.mrc_grupo = p_grupo AND m.mrc_cracha = p_cracha
               AND m.mrc_datahora = p_minuto
               AND m.mrc_status NOT IN (dbo.tk_mrc_cracha_invalido(), dbo.tk_mrc_pis_invalido())
            UNION ALL
            SELECT m.mrc_ind, m.mrc_func FROM dbo.marcacoes m
             WHERE p_cracha IS NULL AND p_pis_chave IS NOT NULL AND m.mrc_grupo = p_grupo
               AND m.mrc_pis = p_pis_chave AND m.mrc_datahora = p_minuto
               AND m.mrc_status NOT IN (dbo.tk_mrc_cracha_invalido(), dbo.tk_mrc_pis_invalido())) x
     ORDER BY x.mrc_ind
     LIMIT 1
$$;
GO

-- What the filing will find of each clock punch of a list (the import's file, a run), as a punch
-- filed alone finds it, in one statement: i its place in the list; guardada: already stored
-- (tk_marcacao_ja_guardada), func then that row's employee and nome his name; else func the
-- group's holder of its badge or PIS on its day (-1 nobody; NULL for a punch with neither); nova:
-- no row of it is stored at all (any status) and it is the first of the list with its badge or PIS
-- and minute, so its filing may skip the look-ups of its row (a later one of the same finds the row
-- the first wrote). Each badge or PIS and day is looked up once.
CREATE FUNCTION dbo.tk_marcacoes_conhecidas(p_grupo integer, p_pis text[], p_cracha bigint[], p_momento timestamp[])
RETURNS TABLE(i integer, func integer, guardada boolean, nome text, nova boolean)
LANGUAGE sql STABLE AS $$
    WITH t AS MATERIALIZED (
        SELECT u.i::integer AS i, u.c, CASE WHEN u.c IS NULL THEN dbo.tk_pis_chave(u.p) END AS p,
               date_trunc('minute', u.m) AS m
          FROM unnest(p_cracha, p_pis, p_momento) WITH ORDINALITY AS u(c, p, m, i)
         WHERE u.i <= coalesce(array_length(p_momento, 1), 0)),
    s AS MATERIALIZED (
        SELECT t.*, g.r_func AS guardada_func, g.r_ind IS NOT NULL AS guardada
          FROM t LEFT JOIN LATERAL dbo.tk_marcacao_ja_guardada(p_grupo, t.c, t.p, t.m) g ON true),
    k AS MATERIALIZED (
        SELECT k.c, k.p, k.d,
               CASE WHEN k.c IS NOT NULL THEN dbo.fn_funcionario_cracha(p_grupo, k.c, k.d::timestamp)
                    WHEN k.p IS NOT NULL THEN dbo.fn_funcionario_pis(p_grupo, k.p, k.d::timestamp) END AS f
          FROM (SELECT DISTINCT s.c, s.p, s.m::date AS d FROM s WHERE NOT s.guardada) k)
    SELECT s.i, CASE WHEN s.guardada THEN s.guardada_func ELSE k.f END, s.guardada,
           CASE WHEN s.guardada THEN coalesce(rtrim(fu.func_nome), '') END,
           NOT s.guardada AND s.m IS NOT NULL AND (s.c IS NOT NULL OR s.p IS NOT NULL)
           AND row_number() OVER (PARTITION BY s.c, s.p, s.m ORDER BY s.i) = 1
           AND CASE WHEN s.c IS NOT NULL
                    THEN NOT EXISTS (SELECT 1 FROM dbo.marcacoes x
                                      WHERE x.mrc_grupo = p_grupo AND x.mrc_cracha = s.c AND x.mrc_datahora = s.m)
                    ELSE NOT EXISTS (SELECT 1 FROM dbo.marcacoes x
                                      WHERE x.mrc_grupo = p_grupo AND x.mrc_pis = s.p AND x.mrc_datahora = s.m) END
      FROM s
      -- keyed with plain equalities so the join hashes on the whole key (NOT DISTINCT hashes on the day
      -- alone, every punch then compared with every holder of that day); a PIS key is never ''
      LEFT JOIN k ON (k.c IS NULL) = (s.c IS NULL) AND coalesce(k.c, 0) = coalesce(s.c, 0)
                 AND coalesce(k.p, '') = coalesce(s.p, '') AND k.d = s.m::date
      LEFT JOIN dbo.funcionarios fu ON s.guardada AND fu.func_ind = s.guardada_func
     ORDER BY s.i
$$;
GO

-- Steps 1 to 5 of importar_marcacao: who and when the punch is. r_momento: its moment (a stored
-- punch's; p_momento to the minute; else p_data and p_hora, today and now when missing); r_func:
-- its employee (given, else the group's holder of its badge or PIS on its day; -1 none) and r_grupo
-- his group; his lock (without an employee, the group's, badge's and PIS's) is taken; r_status: 7 a
-- punch already stored, 4 or 8 an unknown badge or PIS, 3 to be filed; r_key: the stored row of the
-- punch, when there is one (r_procurada: it was looked for); r_forcada: a refiled punch's stored
-- slot is a person's (typed into it or moved there).
CREATE FUNCTION dbo.tk_marcacao_identificar(p_grupo integer, p_cracha bigint, p_data text, p_hora text,
    p_momento timestamp, p_func integer, p_pis text, p_reimportando boolean, p_mrc_ind integer, p_dataap date,
    p_nova boolean,
    OUT r_reimp boolean, OUT r_grupo integer, OUT r_momento timestamp, OUT r_dataap date, OUT r_func integer,
    OUT r_cracha bigint, OUT r_pis text, OUT r_status integer, OUT r_key integer, OUT r_procurada boolean,
    OUT r_nova boolean, OUT r_forcada boolean)
LANGUAGE plpgsql AS $$
DECLARE
    mr record;
    v_dia date;
    v_min integer;
    v_key integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func] || ARRAY(SELECT m.mrc_func FROM dbo.marcacoes m WHERE m.mrc_ind = p_mrc_ind));
    END IF;
    r_grupo := nullif(p_grupo, 0);
    r_cracha := p_cracha;
    r_pis := nullif(btrim(p_pis), '');
    r_func := p_func;
    r_reimp := p_reimportando;
    r_dataap := p_dataap;
    r_procurada := false;
    r_forcada := false;
    -- the caller found no row of this punch under its group, badge or PIS and moment (see
    -- importar_marcacoes_lote): neither the duplicate check nor the look-up of its row is needed
    r_nova := coalesce(p_nova, false) AND p_mrc_ind IS NULL AND NOT p_reimportando
              AND (p_cracha IS NOT NULL OR r_pis IS NOT NULL);
    -- 1. refiling a stored punch
    IF p_mrc_ind IS NOT NULL THEN
        SELECT * INTO mr FROM dbo.marcacoes WHERE mrc_ind = p_mrc_ind;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'A marcação % não existe.', p_mrc_ind;
        END IF;
        r_reimp := true;
        r_grupo := mr.mrc_grupo;
        r_momento := mr.mrc_datahora;
        r_dataap := coalesce(r_dataap, mr.mrc_dataap::date);
        r_func := coalesce(r_func, mr.mrc_func);
        r_cracha := mr.mrc_cracha;
        r_pis := mr.mrc_pis;
        r_forcada := mr.mrc_index_forcado = 1;
    ELSIF p_momento IS NOT NULL THEN
        -- 2. the moment of the punch, to the minute
        r_momento := date_trunc('minute', p_momento);
    ELSE
        -- 2. date and time of the punch as texts
        IF p_data IS NULL OR btrim(p_data) = '' THEN
            v_dia := current_date;
        ELSE
            v_dia := to_date(btrim(p_data), 'DD/MM/YYYY');
        END IF;
        IF p_hora IS NULL OR btrim(p_hora) = '' THEN
            v_min := extract(hour FROM localtimestamp)::integer * 60 + extract(minute FROM localtimestamp)::integer;
        ELSE
            IF btrim(p_hora) !~ '^[0-9]{1,2}:[0-9]{2}$' THEN
                RAISE EXCEPTION 'Hora inválida: %', p_hora;
            END IF;
            v_min := split_part(btrim(p_hora), ':', 1)::integer * 60 + split_part(btrim(p_hora), ':', 2)::integer;
            IF v_min >= dbo.tk_dia_minutos() OR split_part(btrim(p_hora), ':', 2)::integer >= 60 THEN
                RAISE EXCEPTION 'Hora inválida: %', p_hora;
            END IF;
        END IF;
        r_momento := v_dia::timestamp + v_min * interval '1 minute';
    END IF;
    v_dia := r_momento::date;
    -- a PIS kept and compared as tk_pis_chave gives it (a refiled punch's as stored)
    IF p_mrc_ind IS NULL THEN
        r_pis := dbo.tk_pis_chave(r_pis);
    END IF;

    -- 3. the employee
    IF r_func IS NULL THEN
        IF r_cracha IS NOT NULL THEN
            r_func := dbo.fn_funcionario_cracha(r_grupo, r_cracha, v_dia::timestamp);
        ELSIF r_pis IS NOT NULL THEN
            -- the group's employee with that PIS; nobody of the group has it when nobody at all has it
            r_func := dbo.fn_funcionario_pis(r_grupo, r_pis, v_dia::timestamp);
        ELSE
            r_func := -1;
        END IF;
    END IF;
    r_func := coalesce(r_func, -1);
    IF r_grupo IS NULL AND r_func > 0 THEN
        SELECT em.emp_grupo INTO r_grupo FROM dbo.funcionarios f JOIN dbo.empresas em ON em.emp_ind = f.func_empresa
         WHERE f.func_ind = r_func;
    END IF;

    -- two imports of the same punch at once: the duplicate check and the insert run under one lock
    IF r_func > 0 THEN
        PERFORM dbo.tk_bloquear_funcionario(r_func);
    ELSE
        PERFORM pg_advisory_xact_lock(dbo.trava_marcacao_sem_funcionario(),
                                      hashtext(coalesce(r_grupo::text, '') || '|' || coalesce(r_cracha::text, '') || '|'
                                               || coalesce(r_pis, '')));
    END IF;

    -- 4., 5. A punch of the clock already stored (tk_marcacao_ja_guardada) is status 7, also when
    -- its badge or PIS has since passed to another employee or to nobody, so the row stays filed
    -- where it is. Its employee is then the row's.
    r_status := dbo.tk_mrc_fora_das_faixas();
    IF NOT r_reimp AND NOT r_nova AND (r_cracha IS NOT NULL OR r_pis IS NOT NULL) THEN
        SELECT g.r_func INTO v_key FROM dbo.tk_marcacao_ja_guardada(r_grupo, r_cracha, r_pis, r_momento) g;
        IF FOUND THEN
            r_status := dbo.tk_mrc_ja_importada();
            r_func := coalesce(v_key, r_func);
        END IF;
    END IF;
    IF r_status = dbo.tk_mrc_ja_importada() THEN
        RETURN;
    ELSIF r_func = -1 THEN
        r_status := CASE WHEN r_cracha IS NOT NULL THEN dbo.tk_mrc_cracha_invalido() ELSE dbo.tk_mrc_pis_invalido() END;
        RETURN;
    END IF;
    -- one typed or recorded punch a minute (a clock's of that minute is another source: which of the
    -- two counts is the rebuild's rule, tk_marcacoes_repetidas)
    IF NOT r_reimp AND r_cracha IS NULL AND r_pis IS NULL
       AND EXISTS (SELECT 1 FROM dbo.marcacoes m WHERE m.mrc_func = r_func AND m.mrc_datahora = r_momento
                      AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL) THEN
        r_status := dbo.tk_mrc_ja_importada();
        RETURN;
    END IF;

    -- the stored row of this punch, when there is one: it is written with the day (below)
    r_procurada := true;
    IF p_mrc_ind IS NOT NULL THEN
        r_key := p_mrc_ind;
    ELSIF NOT r_nova THEN
        r_key := dbo.tk_marcacao_guardada(r_grupo, r_cracha, r_pis, r_func, r_momento);
    END IF;
    IF r_reimp AND p_mrc_ind IS NULL AND r_key IS NOT NULL THEN
        SELECT m.mrc_index_forcado = 1 INTO r_forcada FROM dbo.marcacoes m WHERE m.mrc_ind = r_key;
    END IF;
END
$$;
GO

-- Step 6 of importar_marcacao: the punch of p_func at p_momento filed into the slot the filing rule
-- gives it (tk_marcacao_slot) on his stored day rows, the assumed lunch break put in, its stored row
-- (p_key) given its day and slot (r_gravada), and the day pre-calculated. p_forcada: a refiled
-- punch's stored slot is a person's. r_status: 1 entry, 2 exit, 3 outside every band; r_slot: the
-- slot stored (0 on a variable day); r_dia: the day; r_forcada: the slot stored is a person's (a
-- forced slot on a new punch, or a person's stored slot kept).
-- The day is pre-calculated over all its slots as they stand (tk_slots_calculo), so a day computed
-- after each punch ends as one computed once its punches are in, whatever their order (a daily
-- tolerance that took the overtime spans away finds them again with the next punch), and a day of
-- a daily tolerance may wait as any other; p_precalcular false leaves that to the caller (a
-- refiling computes each day once at its end).
-- A run of one employee's punches (p_adiar; p_adiado_*: the day it keeps waiting, the slot filed
-- last into it and that punch's moment; slot 0 = none) computes a day once while its punches
-- arrive in slot order and in time order, from a slot of a row that holds nothing from that slot
-- on and only earlier punches before it, as the refiling of a day does. Any other arrival, or a punch of another day, first brings the waiting day up to date
-- (pre-calculation and calculation, as after its last punch); a day that did not start in order,
-- or of an assumed lunch break, is computed after each punch, as a punch filed alone is.
-- r_esperar: the day waits.
-- A filing that leaves its day out of time order (a punch typed later than the day's others into a
-- slot before one of them) is not the day a rebuild gives: with p_refazer its caller builds the
-- days again from scratch (r_refazer), and the day is neither put in order nor pre-calculated
-- here. Otherwise the day put in order moves the punch too: r_status and r_slot are those it ends
-- with.
CREATE FUNCTION dbo.tk_marcacao_no_dia(p_func integer, p_momento timestamp, p_digitado boolean, p_reimp boolean,
    p_forcada boolean, p_index integer, p_dataap date, p_key integer, p_log integer, p_adiar boolean,
    p_adiado_dia date, p_adiado_slot integer, p_adiado_ultima timestamp, p_precalcular boolean,
    p_refazer boolean DEFAULT false,
    OUT r_status integer, OUT r_slot integer, OUT r_dia date, OUT r_gravada boolean, OUT r_esperar boolean,
    OUT r_adiado_dia date, OUT r_adiado_slot integer, OUT r_adiado_ultima timestamp, OUT r_forcada boolean,
    OUT r_refazer boolean)
LANGUAGE plpgsql AS $$
DECLARE
    d date := p_momento::date;
    v_dias dbo.tk_dia[];
    v_guardado dbo.tk_dia;
    v_antes dbo.tk_dia;
    v_no_dia dbo.tk_dia;
    v_depois dbo.tk_dia;
    s record;
    v dbo.tk_dia;
    w dbo.tk_dia;
    n integer;
    v_ocor text;
    v_fora boolean;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    r_status := dbo.tk_mrc_fora_das_faixas();
    r_slot := 0;
    r_gravada := false;
    r_esperar := false;
    r_forcada := false;
    r_refazer := false;
    r_adiado_dia := p_adiado_dia;
    r_adiado_slot := p_adiado_slot;
    r_adiado_ultima := p_adiado_ultima;
    -- the rows the filing rule reads, with their closed marks and schedules: the day before the
    -- punch, its day and the day after (in one scan; a missing row stays NULL), and the stored day's
    -- for a stored slot
    v_dias := (SELECT array_agg(dbo.tk_dia_linha(a.apo_data::date, a,
                                                 EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func
                                                            AND c.cal_data = a.apo_data AND c.cal_apontado = 1),
                                                 e, NULL, NULL))
                 FROM dbo.aponta a LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
                WHERE a.apo_func = p_func AND a.apo_data BETWEEN (d - 1)::timestamp AND (d + 1)::timestamp);
    FOR k IN 1..coalesce(array_length(v_dias, 1), 0) LOOP
        CASE v_dias[k].apo_data - d
            WHEN -1 THEN v_antes := v_dias[k];
            WHEN 0 THEN v_no_dia := v_dias[k];
            ELSE v_depois := v_dias[k];
        END CASE;
    END LOOP;
    IF p_index BETWEEN 1 AND 8 AND p_dataap IS NOT NULL THEN
        v_guardado := CASE p_dataap - d WHEN -1 THEN v_antes WHEN 0 THEN v_no_dia WHEN 1 THEN v_depois END;
        IF p_dataap NOT BETWEEN d - 1 AND d + 1 THEN
            v_guardado := (SELECT dbo.tk_dia_linha(p_dataap, a,
                                                   EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func
                                                              AND c.cal_data = a.apo_data AND c.cal_apontado = 1),
                                                   e, NULL, NULL)
                             FROM dbo.aponta a LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
                            WHERE a.apo_func = p_func AND a.apo_data = p_dataap);
        END IF;
    END IF;
    s := dbo.tk_marcacao_slot(p_momento, p_forcada, p_reimp, p_index, p_dataap, v_guardado, v_antes, v_no_dia, v_depois);
    n := s.r_slot;
    IF n = 0 THEN
        RETURN;
    END IF;
    r_dia := s.r_dia;
    v := CASE r_dia - d WHEN -1 THEN v_antes WHEN 0 THEN v_no_dia WHEN 1 THEN v_depois ELSE v_guardado END;

    IF p_adiar THEN
        IF p_adiado_dia IS NOT DISTINCT FROM r_dia AND p_adiado_slot >= 1 AND n = p_adiado_slot + 1
           AND (n <= 4 OR v.hv IS NOT NULL) AND p_momento >= p_adiado_ultima THEN
            r_esperar := true;
        ELSE
            IF p_adiado_dia IS NOT NULL THEN
                PERFORM dbo.tk_importacao_calcular_dia(p_func, p_adiado_dia, p_adiado_slot);
            END IF;
            -- a day starts waiting when the punch carries its row on in time order: no slot from
            -- its own on taken, every punch of the slots before earlier (an empty row; a second
            -- clock's punches after the first's entries)
            r_esperar := NOT v.intervalo_auto AND (n <= 4 OR v.hv IS NOT NULL)
                         AND array_remove(v.marcacao[n:8], NULL) = '{}'
                         AND p_momento > ALL (array_remove(v.marcacao[1:n - 1], NULL));
        END IF;
        r_adiado_dia := r_dia;
        r_adiado_slot := CASE WHEN r_esperar THEN n ELSE 0 END;
        r_adiado_ultima := p_momento;
    END IF;

    -- the punch into its row, on the stored row and its copy: what the builder's tk_dia_por_marcacao
    -- does in memory (status by the slot, the letter by the source, slot 0 on a variable day below)
    r_status := dbo.tk_mrc_do_slot(n);
    v_ocor := CASE WHEN p_digitado THEN 'I' ELSE 'O' END;
    UPDATE dbo.aponta SET
        apo_marcacao1 = CASE WHEN n = 1 THEN p_momento ELSE apo_marcacao1 END,
        apo_ocorrencia1 = CASE WHEN n = 1 THEN v_ocor ELSE apo_ocorrencia1 END,
        apo_marcacao2 = CASE WHEN n = 2 THEN p_momento ELSE apo_marcacao2 END,
        apo_ocorrencia2 = CASE WHEN n = 2 THEN v_ocor ELSE apo_ocorrencia2 END,
        apo_marcacao3 = CASE WHEN n = 3 THEN p_momento ELSE apo_marcacao3 END,
        apo_ocorrencia3 = CASE WHEN n = 3 THEN v_ocor ELSE apo_ocorrencia3 END,
        apo_marcacao4 = CASE WHEN n = 4 THEN p_momento ELSE apo_marcacao4 END,
        apo_ocorrencia4 = CASE WHEN n = 4 THEN v_ocor ELSE apo_ocorrencia4 END,
        apo_marcacao5 = CASE WHEN n = 5 THEN p_momento ELSE apo_marcacao5 END,
        apo_ocorrencia5 = CASE WHEN n = 5 THEN v_ocor ELSE apo_ocorrencia5 END,
        apo_marcacao6 = CASE WHEN n = 6 THEN p_momento ELSE apo_marcacao6 END,
        apo_ocorrencia6 = CASE WHEN n = 6 THEN v_ocor ELSE apo_ocorrencia6 END,
        apo_marcacao7 = CASE WHEN n = 7 THEN p_momento ELSE apo_marcacao7 END,
        apo_ocorrencia7 = CASE WHEN n = 7 THEN v_ocor ELSE apo_ocorrencia7 END,
        apo_marcacao8 = CASE WHEN n = 8 THEN p_momento ELSE apo_marcacao8 END,
        apo_ocorrencia8 = CASE WHEN n = 8 THEN v_ocor ELSE apo_ocorrencia8 END
     WHERE apo_func = p_func AND apo_data = r_dia;
    v.marcacao[n] := p_momento;
    v.ocorrencia[n] := v_ocor;
    -- the lunch break is assumed (a refiled punch's slot a person gave it: once the day's punches
    -- a person placed are in, tk_dia_pessoas_em_ordem)
    IF n = 1 AND v.intervalo_auto AND NOT (p_reimp AND s.r_forcada) THEN
        w := dbo.tk_intervalo_assumido(v);
        IF w.marcacao IS DISTINCT FROM v.marcacao THEN
            UPDATE dbo.aponta SET apo_marcacao2 = w.marcacao[2], apo_ocorrencia2 = w.ocorrencia[2],
                                  apo_marcacao3 = w.marcacao[3], apo_ocorrencia3 = w.ocorrencia[3]
             WHERE apo_func = p_func AND apo_data = r_dia;
            v := w;
        END IF;
    END IF;
    v_fora := dbo.tk_marcacoes_fora_de_ordem(v.marcacao, v.hv IS NULL);
    r_refazer := v_fora AND coalesce(p_refazer, false);

    -- a stored row takes its day and slot (0 on a variable day) before the day's punches are put in
    -- order, which moves the rows of the punches it moves
    r_slot := CASE WHEN v.hv IS NOT NULL THEN 0 ELSE n END;
    r_forcada := s.r_forcada AND r_slot > 0;
    IF p_key IS NOT NULL THEN
        UPDATE dbo.marcacoes SET mrc_dataap = r_dia, mrc_status = r_status, mrc_func = coalesce(p_func, mrc_func),
               mrc_marc_index = r_slot, mrc_index_forcado = CASE WHEN r_forcada THEN 1 ELSE 0 END,
               mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
         WHERE mrc_ind = p_key
           AND (mrc_dataap IS DISTINCT FROM r_dia::timestamp OR mrc_status IS DISTINCT FROM r_status
                OR mrc_func IS DISTINCT FROM p_func OR mrc_marc_index IS DISTINCT FROM r_slot
                OR mrc_index_forcado <> CASE WHEN r_forcada THEN 1 ELSE 0 END
                OR (p_log IS NOT NULL AND mrc_importacao_log IS DISTINCT FROM p_log));
        r_gravada := true;
    END IF;

    -- the day's pre-calculation over all its slots, in one pass
    IF NOT r_esperar AND NOT r_refazer AND p_precalcular THEN
        PERFORM dbo.tk_pre_apontamento(p_func, r_dia::timestamp,
                                       dbo.tk_slots_calculo(v.marcacao, v.ocorrencia, v.hv IS NOT NULL,
                                                            v.compensarintervalo));
        IF v_fora THEN
            -- put in order: the slot the punch ended in (seldom)
            SELECT array_position(ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                                        a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8],
                                  p_momento)
              INTO n FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = r_dia;
            IF n IS NOT NULL THEN
                r_status := CASE WHEN n % 2 = 1 THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END;
                r_slot := CASE WHEN v.hv IS NOT NULL THEN 0 ELSE n END;
                r_forcada := s.r_forcada AND r_slot > 0;
            END IF;
        END IF;
    END IF;
END
$$;
GO

-- Step 9 of importar_marcacao: the punch row. A refiling keeps its identity and its import-log
-- key and mostly finds the row as it was (then it is not written again); a punch already written
-- with its day (p_gravada) or a duplicate (status 7) writes nothing; otherwise the row of the
-- punch (p_key, looked for unless p_procurada) is updated or a new one inserted. p_forcada: its slot
-- is a person's. p_rep_numero: the manufacturing number of the clock whose file brought the punch
-- (NULL: not known). Returns the row's key (NULL for a duplicate).
CREATE FUNCTION dbo.tk_marcacao_gravar(p_mrc_ind integer, p_status integer, p_gravada boolean, p_grupo integer,
    p_func integer, p_cracha bigint, p_pis text, p_momento timestamp, p_dia date, p_slot integer, p_procurada boolean,
    p_key integer, p_log integer, p_rep integer, p_origem integer, p_usuario integer, p_digitado boolean, p_obs text,
    p_motivo integer, p_latitude double precision, p_longitude double precision, p_forcada boolean,
    p_rep_numero text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key integer := p_key;
    v_forcada integer := CASE WHEN p_forcada AND p_slot > 0 THEN 1 ELSE 0 END;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func] || ARRAY(SELECT m.mrc_func FROM dbo.marcacoes m WHERE m.mrc_ind = p_mrc_ind));
    END IF;
    IF p_status = dbo.tk_mrc_ja_importada() THEN
        RETURN NULL;
    ELSIF p_gravada THEN
        RETURN p_key;
    END IF;
    IF p_mrc_ind IS NOT NULL THEN
        UPDATE dbo.marcacoes SET mrc_dataap = p_dia, mrc_status = p_status,
               mrc_func = coalesce(p_func, mrc_func), mrc_marc_index = p_slot, mrc_index_forcado = v_forcada,
               mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
         WHERE mrc_ind = p_mrc_ind
           AND (mrc_dataap IS DISTINCT FROM p_dia::timestamp OR mrc_status IS DISTINCT FROM p_status
                OR (p_func IS NOT NULL AND mrc_func IS DISTINCT FROM p_func) OR mrc_marc_index IS DISTINCT FROM p_slot
                OR mrc_index_forcado <> v_forcada
                OR (p_log IS NOT NULL AND mrc_importacao_log IS DISTINCT FROM p_log));
        RETURN p_mrc_ind;
    END IF;
    IF NOT p_procurada THEN
        v_key := dbo.tk_marcacao_guardada(p_grupo, p_cracha, p_pis, p_func, p_momento);
    END IF;
    IF v_key IS NOT NULL THEN
        IF p_cracha IS NOT NULL OR p_pis IS NOT NULL THEN
            UPDATE dbo.marcacoes SET mrc_dataap = p_dia, mrc_status = p_status, mrc_func = coalesce(p_func, mrc_func),
                   mrc_marc_index = p_slot, mrc_index_forcado = v_forcada,
                   mrc_importacao_log = coalesce(p_log, mrc_importacao_log),
                   mrc_numero_fabricacao_rep = coalesce(p_rep_numero, mrc_numero_fabricacao_rep)
             WHERE mrc_ind = v_key;
        ELSE
            UPDATE dbo.marcacoes SET mrc_status = p_status, mrc_dataap = p_dia, mrc_marc_index = p_slot,
                   mrc_index_forcado = v_forcada, mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
             WHERE mrc_ind = v_key;
        END IF;
    ELSIF p_cracha IS NOT NULL THEN
        INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status, mrc_marc_index,
                                   mrc_index_forcado, mrc_importacao_log, mrc_rep, mrc_origem, mrc_numero_fabricacao_rep)
        VALUES (p_grupo, p_func, p_cracha, p_momento, p_dia, p_status, p_slot, v_forcada, p_log, p_rep, p_origem,
                p_rep_numero)
        RETURNING mrc_ind INTO v_key;
    ELSIF p_pis IS NOT NULL THEN
        INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_pis, mrc_datahora, mrc_dataap, mrc_status, mrc_marc_index,
                                   mrc_index_forcado, mrc_importacao_log, mrc_rep, mrc_origem, mrc_numero_fabricacao_rep)
        VALUES (p_grupo, p_func, p_pis, p_momento, p_dia, p_status, p_slot, v_forcada, p_log, p_rep, p_origem,
                p_rep_numero)
        RETURNING mrc_ind INTO v_key;
    ELSE
        INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_dataap, mrc_status, mrc_obs_usuario, mrc_obs_data,
                                   mrc_obs, mrc_motivo, mrc_marc_index, mrc_index_forcado, mrc_importacao_log, mrc_rep,
                                   mrc_latitude, mrc_longitude, mrc_origem)
        VALUES (p_grupo, p_func, p_momento, p_dia, p_status, p_usuario,
                CASE WHEN p_digitado THEN date_trunc('minute', localtimestamp) END,
                p_obs, p_motivo, p_slot, v_forcada, p_log, p_rep, p_latitude, p_longitude, p_origem)
        RETURNING mrc_ind INTO v_key;
    END IF;
    RETURN v_key;
END
$$;
GO

-- Files one punch: finds its employee, refuses a duplicate, puts it into the slot of the day row
-- the filing rule gives it, writes its row and pre-calculates (and, with p_calcular, calculates)
-- the day. The punch: a stored one refiled (p_mrc_ind), or one given by its moment (p_momento, or
-- p_data "DD/MM/YYYY" and p_hora "hh:mm"; today and now when missing) with its badge, PIS or
-- employee. p_adiado_*, p_precalcular: see tk_marcacao_no_dia.
-- A day is filed by its punches in the order of their moments, as a rebuild files it (the punches
-- a person put into a slot first): a punch that comes after every stored punch of its employee it
-- can meet (tk_marcacao_antes_de_outra) leaves its day as a rebuild would, unless a person put it
-- into a slot before one of them (its day out of time order). One that comes before some of them
-- (another clock's file read later, a forgotten punch typed), or that one, has its days built again
-- from scratch (tk_dias_refazer), every slot a band chose there chosen again, and the status
-- returned is the one it ends with. A refiling and a filing without calculation leave that to
-- their caller; so does the import's run (p_refazer false), once for all its punches. A punch the
-- run already knows it will build again (p_arquivar false) is only stored, to be filed (status 0),
-- so the work is not done twice. p_rep_numero: the manufacturing number of the clock whose file
-- brought the punch, kept with its row. r_mrc_ind: the punch's row (NULL for a duplicate).
CREATE FUNCTION dbo.importar_marcacao(
    p_grupo integer DEFAULT NULL, p_cracha bigint DEFAULT NULL, p_data text DEFAULT NULL, p_hora text DEFAULT NULL,
    p_func integer DEFAULT NULL, p_pis text DEFAULT NULL, p_calcular integer DEFAULT 1, p_digitado integer DEFAULT 0,
    p_reimportando integer DEFAULT 0, p_mrc_ind integer DEFAULT NULL, p_dataap timestamp DEFAULT NULL,
    p_mrc_index integer DEFAULT 0, p_usuario integer DEFAULT NULL, p_obs text DEFAULT NULL, p_motivo integer DEFAULT NULL,
    p_log integer DEFAULT NULL, p_rep integer DEFAULT NULL, p_latitude double precision DEFAULT NULL,
    p_longitude double precision DEFAULT NULL, p_origem integer DEFAULT NULL,
    p_adiado_dia date DEFAULT NULL, p_adiado_slot integer DEFAULT NULL, p_adiado_ultima timestamp DEFAULT NULL,
    p_nova boolean DEFAULT false, p_momento timestamp DEFAULT NULL, p_precalcular boolean DEFAULT true,
    p_refazer boolean DEFAULT true, p_arquivar boolean DEFAULT true, p_rep_numero text DEFAULT NULL,
    OUT ret integer, OUT r_funcnome char(50), OUT r_funcind integer, OUT r_statusdescricao char(25),
    OUT r_adiado_dia date, OUT r_adiado_slot integer, OUT r_adiado_ultima timestamp, OUT r_mrc_ind integer)
LANGUAGE plpgsql AS $$
DECLARE
    i record;
    j record;
    v_key integer;
    v_func integer;
    v_status integer;
    v_dia date;
    v_slot integer := 0;
    v_forcada boolean := false;
    v_gravada boolean := false;
    v_esperar boolean := false;
    v_refazer boolean := false;
    v_refazer_aqui boolean;
    v_nome text;
BEGIN
    -- a clock's punch (found by its badge or PIS) is filed whoever's it is, as the file's other punches
    IF coalesce(p_digitado, 0) = 0 AND p_mrc_ind IS NULL AND p_func IS NULL THEN
        PERFORM dbo.tk_trabalho_do_grupo();
    END IF;
    r_adiado_dia := p_adiado_dia;
    r_adiado_slot := p_adiado_slot;
    r_adiado_ultima := p_adiado_ultima;
    -- 1. to 5.
    i := dbo.tk_marcacao_identificar(p_grupo, p_cracha, p_data, p_hora, p_momento, p_func, p_pis,
                                     coalesce(p_reimportando, 0) = 1, p_mrc_ind, p_dataap::date, p_nova);
    v_func := i.r_func;
    v_status := i.r_status;
    -- whether this filing builds its days again itself when a rebuild might file them otherwise (a
    -- refiling, a filing without calculation and the import's run leave that to their caller)
    v_refazer_aqui := coalesce(p_refazer, true) AND NOT i.r_reimp AND coalesce(p_calcular, 1) = 1;
    -- 6. (a punch whose days its caller builds again only waits for that build: p_arquivar false)
    IF v_status = dbo.tk_mrc_fora_das_faixas() AND NOT coalesce(p_arquivar, true) THEN
        v_status := dbo.tk_mrc_a_arquivar();
    ELSIF v_status = dbo.tk_mrc_fora_das_faixas() THEN
        -- a punch with neither badge nor PIS is a typed one, as the rebuild writes it
        j := dbo.tk_marcacao_no_dia(v_func, i.r_momento,
                                    coalesce(p_digitado, 0) = 1 OR (i.r_cracha IS NULL AND i.r_pis IS NULL), i.r_reimp,
                                    i.r_forcada, coalesce(p_mrc_index, 0), i.r_dataap, i.r_key,
                                    p_log, p_adiado_slot IS NOT NULL AND p_mrc_ind IS NULL, p_adiado_dia, p_adiado_slot,
                                    p_adiado_ultima, coalesce(p_precalcular, true), v_refazer_aqui);
        v_status := j.r_status;
        v_dia := j.r_dia;
        v_slot := j.r_slot;
        v_forcada := j.r_forcada;
        v_gravada := j.r_gravada;
        v_esperar := j.r_esperar;
        v_refazer := j.r_refazer;
        r_adiado_dia := j.r_adiado_dia;
        r_adiado_slot := j.r_adiado_slot;
        r_adiado_ultima := j.r_adiado_ultima;
    END IF;

    -- 7.
    IF dbo.tk_mrc_no_dia(v_status) AND coalesce(p_calcular, 1) = 1 AND NOT v_esperar AND NOT v_refazer THEN
        PERFORM dbo.calcular_apontamento(v_func, v_dia::timestamp, v_dia::timestamp);
    END IF;

    -- 8.
    IF v_func = -1 THEN
        r_funcnome := '';
        v_func := NULL;
    ELSE
        SELECT rtrim(f.func_nome) INTO v_nome FROM dbo.funcionarios f WHERE f.func_ind = v_func;
        r_funcnome := coalesce(v_nome, '');
    END IF;
    r_funcind := v_func;
    IF NOT dbo.tk_mrc_no_dia(v_status) THEN
        v_dia := NULL;
        v_slot := 0;
        v_forcada := false;
    END IF;

    -- 9.
    v_key := dbo.tk_marcacao_gravar(p_mrc_ind, v_status, v_gravada, i.r_grupo, v_func, i.r_cracha, i.r_pis, i.r_momento,
                                    v_dia, v_slot, i.r_procurada, i.r_key, p_log, p_rep, p_origem, p_usuario,
                                    coalesce(p_digitado, 0) = 1, p_obs, p_motivo, p_latitude, p_longitude, v_forcada,
                                    nullif(btrim(p_rep_numero), ''));

    -- its days as a rebuild leaves them
    IF v_refazer_aqui AND v_key IS NOT NULL
       AND v_status IN (dbo.tk_mrc_entrada(), dbo.tk_mrc_saida(), dbo.tk_mrc_fora_das_faixas())
       AND (v_refazer OR dbo.tk_marcacao_antes_de_outra(v_func, i.r_momento, v_key,
                                                         CASE WHEN coalesce(p_mrc_index, 0) > 0 THEN i.r_dataap END)) THEN
        PERFORM dbo.tk_dias_refazer(v_func, i.r_momento::date - 1, i.r_momento::date + 3);
        SELECT m.mrc_status INTO v_status FROM dbo.marcacoes m WHERE m.mrc_ind = v_key;
    END IF;

    -- 10.
    r_statusdescricao := dbo.tk_marcacao_status_texto(v_status);
    ret := v_status;
    r_mrc_ind := v_key;
END
$$;
GO

-- A punch of p_func at p_momento comes before another stored punch of his it can share a day row
-- with, so that filing it now may give its days otherwise than a rebuild: another of his punches of
-- the same minute (whatever its source: which one counts is the rebuild's rule), or a later one
-- (filed, outside every band or still to be filed) that a row the punch can reach holds or could
-- take. A row can take a punch when it is open and the span of its bands holds it (the rows of the
-- day before, the punch's day and the day after; p_dia, a slot's day a person gave the punch, too),
-- as the filing rule reads them (tk_marcacao_ordem); a later punch on the next day's entry band
-- meets no row of an earlier day's punch and triggers nothing. p_excluir: the punch's own row.
CREATE FUNCTION dbo.tk_marcacao_antes_de_outra(p_func integer, p_momento timestamp, p_excluir integer DEFAULT NULL,
    p_dia date DEFAULT NULL)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM dbo.marcacoes m
                    WHERE m.mrc_func = p_func AND m.mrc_datahora = p_momento AND m.mrc_ind IS DISTINCT FROM p_excluir
                      AND dbo.tk_mrc_arquivavel(m.mrc_status))
        OR EXISTS (SELECT 1
                     FROM dbo.aponta a
                    CROSS JOIN LATERAL (SELECT least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                                                     a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81) AS menor,
                                               greatest(a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                                                        a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82)
                                               AS maior) f
                    WHERE a.apo_func = p_func
                      AND ((a.apo_data BETWEEN (p_momento::date - 1)::timestamp AND (p_momento::date + 1)::timestamp
                            AND p_momento BETWEEN f.menor AND f.maior)
                           OR a.apo_data = p_dia::timestamp)
                      AND NOT EXISTS (SELECT 1 FROM dbo.calculo c
                                       WHERE c.cal_func = p_func AND c.cal_data = a.apo_data AND c.cal_apontado = 1)
                      AND (EXISTS (SELECT 1 FROM dbo.marcacoes m
                                    WHERE m.mrc_func = p_func AND m.mrc_dataap = a.apo_data
                                      AND m.mrc_datahora > p_momento AND m.mrc_ind IS DISTINCT FROM p_excluir
                                      AND dbo.tk_mrc_no_dia(m.mrc_status))
                           OR EXISTS (SELECT 1 FROM dbo.marcacoes m
                                       WHERE m.mrc_func = p_func
                                         AND m.mrc_datahora BETWEEN greatest(f.menor, p_momento + interval '1 minute')
                                                                AND f.maior
                                         AND m.mrc_ind IS DISTINCT FROM p_excluir
                                         AND dbo.tk_mrc_arquivavel(m.mrc_status))))
$$;
GO

-- A waiting day of an import run brought up to date: pre-calculated over its slots (1 to p_slot,
-- filed in order; a variable day as a whole) and calculated, as it stands after its last punch.
CREATE FUNCTION dbo.tk_importacao_calcular_dia(p_func integer, p_dia date, p_slot integer)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_dia IS NULL OR coalesce(p_slot, 0) < 1 THEN
        RETURN;
    END IF;
    PERFORM dbo.tk_pre_apontamento_dia(p_func, p_dia);
    PERFORM dbo.calcular_apontamento(p_func, p_dia::timestamp, p_dia::timestamp);
END
$$;
GO

-- The group's turn of punch import: the runs of one group's imports are filed one at a time
-- (p_sessao: the session keeps the turn until it lets it go, else the transaction until its end).
-- The wait is bounded as every writer's is, by 8 s unless the session set a bound of its own (which
-- then holds for the rest of the transaction); a turn still held then ends the statement with
-- SQLSTATE 55P03 and the message saying another import of the group is running.
CREATE FUNCTION dbo.tk_bloquear_importacao_grupo(p_grupo integer, p_sessao boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_g integer := coalesce(p_grupo, 0);
    v_sessao boolean := coalesce(p_sessao, false);
    v_nome text;
BEGIN
    IF (v_sessao AND pg_try_advisory_lock(dbo.trava_importacao_grupo(), v_g))
       OR (NOT v_sessao AND pg_try_advisory_xact_lock(dbo.trava_importacao_grupo(), v_g)) THEN
        RETURN 0;
    END IF;
    IF current_setting('lock_timeout') = '0' THEN
        PERFORM set_config('lock_timeout', '8s', true);
    END IF;
    BEGIN
        IF v_sessao THEN
            PERFORM pg_advisory_lock(dbo.trava_importacao_grupo(), v_g);
        ELSE
            PERFORM pg_advisory_xact_lock(dbo.trava_importacao_grupo(), v_g);
        END IF;
    EXCEPTION WHEN lock_not_available THEN
        SELECT btrim(g.gru_descricao) INTO v_nome FROM dbo.grupos g WHERE g.gru_ind = v_g;
        RAISE EXCEPTION 'Outra importação de marcações do grupo % está em andamento (em outra estação ou sessão); estas marcações não foram importadas. Importe o arquivo novamente quando ela terminar: as marcações já importadas são reconhecidas.',
            coalesce(v_nome, v_g::text) USING ERRCODE = 'lock_not_available';
    END;
    RETURN 0;
END
$$;
GO

-- A band of a day row as the messages show it, "hh:mm-hh:mm", a time of another day with its date.
CREATE FUNCTION dbo.tk_faixa_texto(p_inicio timestamp, p_fim timestamp, p_dia timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT to_char(p_inicio, 'HH24:MI')
           || CASE WHEN p_inicio::date <> p_dia::date THEN to_char(p_inicio, ' (DD/MM)') ELSE '' END
           || '-' || to_char(p_fim, 'HH24:MI')
           || CASE WHEN p_fim::date <> p_dia::date THEN to_char(p_fim, ' (DD/MM)') ELSE '' END
$$;
GO

-- The bands of day row a in slot order, each once.
CREATE FUNCTION dbo.tk_faixas_texto(a dbo.aponta)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT string_agg(t.txt, ', ' ORDER BY t.n)
      FROM (SELECT min(x.n) AS n, dbo.tk_faixa_texto(x.i, x.f, a.apo_data) AS txt
              FROM unnest(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41, a.apo_faixa51,
                                a.apo_faixa61, a.apo_faixa71, a.apo_faixa81],
                          ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42, a.apo_faixa52,
                                a.apo_faixa62, a.apo_faixa72, a.apo_faixa82]) WITH ORDINALITY AS x(i, f, n)
             WHERE x.i IS NOT NULL AND x.f IS NOT NULL
             GROUP BY 2) t
$$;
GO

-- What gives the punches of a day without schedule (day off, weekly rest, holiday...) a place: the
-- day has no band to widen and nothing to type them into, and no parameter makes them count (the
-- band tables of overtime share out only the overtime of days with a schedule).
CREATE FUNCTION dbo.tk_texto_dia_sem_expediente()
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT 'use no dia "Definir Expediente Alternativo..." da grade com o horário trabalhado e "Hora Extra em '
           'Folga/Feriado"'::text
$$;
GO

-- The night a punch on a day without schedule belongs to: the day before, when that day has a
-- schedule, is open and the punch comes after all of its bands, nearer the end of its last band
-- than the start of its first band a day later (a night's late exit, not work of the day off, as
-- "widening the band" would give it to the night); NULL otherwise. r_inicio, r_fim: that last band.
CREATE FUNCTION dbo.tk_marcacao_noite(p_func integer, p_momento timestamp,
    OUT r_dia date, OUT r_inicio timestamp, OUT r_fim timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    a dbo.aponta;
    v_proxima timestamp;
BEGIN
    SELECT * INTO a FROM dbo.aponta x WHERE x.apo_func = p_func AND x.apo_data = p_momento::date - 1;
    IF NOT FOUND OR coalesce(a.apo_h, 0) <= 0
       OR EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = a.apo_data AND c.cal_apontado = 1) THEN
        RETURN;
    END IF;
    SELECT x.i, x.f INTO r_inicio, r_fim
      FROM unnest(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41, a.apo_faixa51, a.apo_faixa61,
                        a.apo_faixa71, a.apo_faixa81],
                  ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42, a.apo_faixa52, a.apo_faixa62,
                        a.apo_faixa72, a.apo_faixa82]) WITH ORDINALITY AS x(i, f, k)
     WHERE x.i IS NOT NULL AND x.f IS NOT NULL
     ORDER BY x.f DESC, x.k DESC
     LIMIT 1;
    v_proxima := least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41, a.apo_faixa51, a.apo_faixa61,
                       a.apo_faixa71, a.apo_faixa81) + interval '1 day';
    IF r_fim IS NULL OR p_momento <= r_fim OR p_momento - r_fim >= v_proxima - p_momento THEN
        r_inicio := NULL;
        r_fim := NULL;
        RETURN;
    END IF;
    r_dia := a.apo_data::date;
END
$$;
GO

-- Why a punch of an employee stays out of every day (status 3), from the day row of its date as
-- the filing left it: the day not in the period's rows yet (or never, after the employee's
-- dismissal or before his admission), a closed day, a day without schedule
-- (and what gives it a place; a night's late exit on it names the night and its last band instead,
-- tk_marcacao_noite), the band the punch belongs to holding another punch (the band whose
-- schedule time, or middle, lies nearest; a punch a minute or two from the one there makes a
-- likely double punch, named), the free slot whose band holds it where it would leave the day out
-- of time order (named with the punch it would cross, one a person put into its slot; kind
-- 'faixa_ocupada'), or the bands of the day (of the day before for a punch ahead of the day's first
-- band, as a night exit past the exit band). Beside the text (r_motivo) its kind
-- (r_tipo), what the callers choose by, so the wording may change: 'sem_dia', 'demitido' and
-- 'antes_da_admissao' (a day without row outside the employee's contract), 'dia_fechado',
-- 'sem_expediente' (what gives the day a place is a schedule of the day), 'faixas' (widen a band
-- or type the punch into the day; a night's late exit on a day without schedule too),
-- 'faixa_ocupada', 'marcacao_dupla'. Both NULL for a punch of nobody.
CREATE FUNCTION dbo.tk_marcacao_motivo(p_func integer, p_momento timestamp, OUT r_tipo text, OUT r_motivo text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    a dbo.aponta;
    ant dbo.aponta;
    o record;
    v_dia text := to_char(p_momento, 'DD/MM/YYYY');
    v_rotulo text;
    v_par timestamp;
    v_min text;
    v_m timestamp[];
    n record;
BEGIN
    IF p_func IS NULL OR p_momento IS NULL THEN
        RETURN;
    END IF;
    SELECT * INTO a FROM dbo.aponta x WHERE x.apo_func = p_func AND x.apo_data = p_momento::date;
    IF NOT FOUND THEN
        -- a day outside the contract never gets a row
        SELECT f.func_dt_adm::date AS adm, f.func_dt_dem::date AS dem INTO o
          FROM dbo.funcionarios f WHERE f.func_ind = p_func;
        IF o.dem < p_momento::date THEN
            r_tipo := 'demitido';
            r_motivo := format('após a demissão em %s: o dia %s não entra no apontamento',
                               to_char(o.dem, 'DD/MM/YYYY'), v_dia);
        ELSIF o.adm > p_momento::date THEN
            r_tipo := 'antes_da_admissao';
            r_motivo := format('antes da admissão em %s: o dia %s não entra no apontamento',
                               to_char(o.adm, 'DD/MM/YYYY'), v_dia);
        ELSE
            r_tipo := 'sem_dia';
            r_motivo := format('o dia %s não está no apontamento: processe o período', v_dia);
        END IF;
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = a.apo_data AND c.cal_apontado = 1) THEN
        r_tipo := 'dia_fechado';
        r_motivo := format('o dia %s está fechado', v_dia);
        RETURN;
    END IF;
    IF coalesce(a.apo_h, 0) <= 0 THEN
        v_rotulo := nullif(dbo.fn_get_codigo_expediente(a.apo_h), '');
        n := dbo.tk_marcacao_noite(p_func, p_momento);
        IF n.r_dia IS NOT NULL THEN
            SELECT * INTO ant FROM dbo.aponta x WHERE x.apo_func = p_func AND x.apo_data = n.r_dia;
            r_tipo := 'faixas';
            r_motivo := format('depois da faixa %s, a última das faixas do expediente %s da noite de %s, a que a marcação '
                          'pertence (o dia %s %s): para que ela conte, amplie essa faixa no expediente',
                          dbo.tk_faixa_texto(n.r_inicio, n.r_fim, ant.apo_data), dbo.fn_get_codigo_expediente(ant.apo_h),
                          to_char(ant.apo_data, 'DD/MM/YYYY'), v_dia, coalesce('é ' || v_rotulo, 'não tem expediente'));
            RETURN;
        END IF;
        r_tipo := 'sem_expediente';
        r_motivo := CASE WHEN v_rotulo IS NULL THEN format('o dia %s não tem expediente', v_dia)
                         ELSE format('o dia %s é %s, sem expediente', v_dia, v_rotulo) END
                    || ': para que a marcação conte, ' || dbo.tk_texto_dia_sem_expediente();
        RETURN;
    END IF;

    SELECT x.i, x.f, x.mc INTO o
      FROM unnest(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41, a.apo_faixa51, a.apo_faixa61,
                        a.apo_faixa71, a.apo_faixa81],
                  ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42, a.apo_faixa52, a.apo_faixa62,
                        a.apo_faixa72, a.apo_faixa82],
                  ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5,
                        a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8],
                  ARRAY[a.apo_h1, a.apo_h2, a.apo_h3, a.apo_h4, NULL, NULL, NULL, NULL]::timestamp[])
           WITH ORDINALITY AS x(i, f, mc, h, k)
     WHERE p_momento BETWEEN x.i AND x.f AND x.mc IS NOT NULL
     ORDER BY abs(extract(epoch FROM p_momento - coalesce(x.h, x.i + (x.f - x.i) / 2))), x.k
     LIMIT 1;
    IF FOUND THEN
        -- the employee's punch nearest the one in the band, when a minute or two from it
        SELECT m.mrc_datahora INTO v_par FROM dbo.marcacoes m
         WHERE m.mrc_func = p_func AND m.mrc_datahora <> o.mc
           AND m.mrc_status IN (dbo.tk_mrc_entrada(), dbo.tk_mrc_saida(), dbo.tk_mrc_fora_das_faixas())
           AND m.mrc_datahora BETWEEN o.mc - interval '2 minutes' AND o.mc + interval '2 minutes'
         ORDER BY abs(extract(epoch FROM m.mrc_datahora - o.mc)), m.mrc_datahora
         LIMIT 1;
        IF v_par IS NULL THEN
            r_tipo := 'faixa_ocupada';
            r_motivo := format('a faixa %s de %s já tem a marcação de %s', dbo.tk_faixa_texto(o.i, o.f, a.apo_data),
                               v_dia, to_char(o.mc, 'HH24:MI'));
            RETURN;
        END IF;
        r_tipo := 'marcacao_dupla';
        v_min := CASE WHEN abs(extract(epoch FROM v_par - o.mc)) <= 60 THEN '1 minuto' ELSE '2 minutos' END;
        IF v_par = date_trunc('minute', p_momento) THEN
            r_motivo := format('a faixa %s de %s já tem a marcação de %s, %s %s desta: provável marcação dupla, que '
                               'pode ficar fora do cálculo', dbo.tk_faixa_texto(o.i, o.f, a.apo_data), v_dia,
                               to_char(o.mc, 'HH24:MI'), v_min, CASE WHEN o.mc < v_par THEN 'antes' ELSE 'depois' END);
            RETURN;
        END IF;
        r_motivo := format('a faixa %s de %s já tem a marcação de %s, %s %s da de %s: provável marcação dupla; '
                           'desconsidere a de %s na grade com "Desconsiderar Marcações..."',
                           dbo.tk_faixa_texto(o.i, o.f, a.apo_data), v_dia, to_char(o.mc, 'HH24:MI'), v_min,
                           CASE WHEN o.mc > v_par THEN 'depois' ELSE 'antes' END, to_char(v_par, 'HH24:MI'),
                           to_char(greatest(o.mc, v_par), 'HH24:MI'));
        RETURN;
    END IF;
    -- a free slot whose band holds it, where it would leave the day out of time order (a punch a
    -- person put into another slot stands there)
    v_m := ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5,
                 a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8];
    SELECT x.i, x.f, x.k::integer AS k INTO o
      FROM unnest(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41, a.apo_faixa51, a.apo_faixa61,
                        a.apo_faixa71, a.apo_faixa81],
                  ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42, a.apo_faixa52, a.apo_faixa62,
                        a.apo_faixa72, a.apo_faixa82], v_m) WITH ORDINALITY AS x(i, f, mc, k)
     WHERE p_momento BETWEEN x.i AND x.f AND x.mc IS NULL
     ORDER BY x.k LIMIT 1;
    IF FOUND AND dbo.tk_slot_fora_de_ordem(v_m, o.k, p_momento, a.apo_hv IS NULL) THEN
        SELECT u.m, u.j INTO n FROM unnest(v_m) WITH ORDINALITY AS u(m, j)
         WHERE (u.j < o.k AND u.m > p_momento) OR (u.j > o.k AND u.m < p_momento)
         ORDER BY abs(u.j - o.k), u.j LIMIT 1;
        r_tipo := 'faixa_ocupada';
        r_motivo := format('na faixa %s de %s a marcação ficaria fora de ordem com a de %s, na %sª posição do dia',
                           dbo.tk_faixa_texto(o.i, o.f, a.apo_data), v_dia, to_char(n.m, 'HH24:MI'), n.j);
        RETURN;
    END IF;

    SELECT * INTO ant FROM dbo.aponta x WHERE x.apo_func = p_func AND x.apo_data = p_momento::date - 1;
    IF FOUND AND ant.apo_h > 0 AND p_momento < least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                                                     a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81) THEN
        r_tipo := 'faixas';
        r_motivo := format('depois das faixas do expediente %s de %s: %s', dbo.fn_get_codigo_expediente(ant.apo_h),
                           to_char(ant.apo_data, 'DD/MM/YYYY'), dbo.tk_faixas_texto(ant));
        RETURN;
    END IF;
    r_tipo := 'faixas';
    r_motivo := format('fora das faixas do expediente %s de %s: %s', dbo.fn_get_codigo_expediente(a.apo_h),
                       to_char(a.apo_data, 'DD/MM/YYYY'), dbo.tk_faixas_texto(a));
END
$$;
GO

-- A run of punches of one file import, each filed as importar_marcacao files it alone, in one
-- transaction: setting up a transaction per punch costs about as much as filing it. The punches
-- come as typed arrays of one element each: PIS, badge and moment, and (p_rep, optional) the
-- manufacturing number of the clock whose file brought it. Each punch runs in a
-- subtransaction of its own, so one that fails gives status 20 with its message and leaves nothing
-- behind, and the rest goes on. Runs of one group are taken one at a time, so two workstations
-- importing at once never hold employees the other waits for (tk_bloquear_importacao_grupo: a turn
-- another import keeps past the bound ends the run with the message that says so;
-- p_grupo_bloqueado: the caller holds that turn for the connections of its import, which share the
-- employees among them); a deadlock with other work ends the run early (the rows tell which
-- punches were filed) and the caller sends the rest again.
-- A day is computed once when its punches arrive in slot order (importar_marcacao, p_adiado_*):
-- when the employee's next punch goes to another day, or at the end of the run. Filing and
-- computing touch only the employee's own rows, so the other employees' punches in between change
-- nothing. A punch already stored (status 7) is known by one look-up for the whole run and files
-- nothing.
-- The run leaves each day as a rebuild would, whatever the order of its punches: a punch that
-- comes before a punch of its employee it can share a day row with (tk_marcacao_antes_de_outra:
-- stored before the run or earlier in it, however far ahead the run goes) is only stored, to be
-- filed, and its days, from the day before its day to three days after, are built again from
-- scratch once the run's punches are in (tk_dias_refazer), each employee's days once; so is a
-- punch inside days already due to be built again. Whether a punch needs that question is told
-- by what the run holds of its employee: a stored punch from his run's first moment on (asked once
-- for all his punches) or one of his earlier in the run at its moment or later. The statuses
-- returned are those the punches end with, and r_mrc_ind their rows.
-- With p_antes_de (the last punch row stored before the import), the rows after the run's punches
-- (ordem 0) name each punch stored before the import that a rebuild of the run moved into or out of
-- the calculation: r_mrc_ind, its status before (r_antes) and after (ret), its day before
-- (r_dia_antes) and after (r_dia), and its employee's name.
-- The weekly rests of the windows the run touched are settled in the same transaction and the
-- windows cleared, so a run that is committed is complete: when the import's connection is lost
-- halfway, no week it filed waits for a settlement that will never come.
-- An employee of an import run as the run goes (importar_marcacoes_lote): the day whose
-- computation waits for his next punch, with the slot and moment of its last punch (adiado_*, as
-- importar_marcacao hands them on; slot 0: none waits), whether a stored punch of his is as late
-- as one of his punches of the run (antes), the latest moment of his punches the run stored so far
-- (ultimo), and the days to build again at the end (refazer; empty: none).
CREATE TYPE dbo.tk_lote_situacao AS (
    adiado_dia date,
    adiado_slot integer,
    adiado_ultima timestamp,
    antes boolean,
    ultimo timestamp,
    refazer datemultirange
);
GO

CREATE FUNCTION dbo.tk_lote_situacao(adiado_dia date DEFAULT NULL, adiado_slot integer DEFAULT 0,
    adiado_ultima timestamp DEFAULT NULL, antes boolean DEFAULT false, ultimo timestamp DEFAULT NULL,
    refazer datemultirange DEFAULT '{}')
RETURNS dbo.tk_lote_situacao
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(adiado_dia, adiado_slot, adiado_ultima, antes, ultimo, refazer)::dbo.tk_lote_situacao
$$;
GO

-- What a punch of an import run gave: its status, its employee's name, the error met and its row.
CREATE TYPE dbo.tk_lote_resultado AS (
    ret integer,
    funcnome text,
    erro text,
    mrc_ind integer
);
GO

CREATE FUNCTION dbo.tk_lote_resultado(ret integer DEFAULT NULL, funcnome text DEFAULT NULL, erro text DEFAULT NULL,
    mrc_ind integer DEFAULT NULL)
RETURNS dbo.tk_lote_resultado
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(ret, funcnome, erro, mrc_ind)::dbo.tk_lote_resultado
$$;
GO

CREATE FUNCTION dbo.importar_marcacoes_lote(p_grupo integer, p_pis text[], p_cracha bigint[], p_momento timestamp[],
    p_grupo_bloqueado boolean DEFAULT false, p_antes_de integer DEFAULT NULL, p_rep text[] DEFAULT NULL)
RETURNS TABLE(ordem integer, ret integer, r_funcnome text, erro text, r_mrc_ind integer, r_antes integer,
              r_dia_antes date, r_dia date)
LANGUAGE plpgsql AS $$
DECLARE
    i integer;
    k integer;
    y record;
    t daterange;
    v_g integer := nullif(p_grupo, 0);
    v_n integer := coalesce(array_length(p_momento, 1), 0);
    v_funcs integer[];
    v_ocupados integer[] := '{}';
    v_f integer;
    v_m timestamp;
    v_d date;
    v_guardar boolean;
    -- the punches only stored, to be filed by the rebuild at the end
    v_guardadas integer[] := '{}';
    -- what the filing will find of each punch (tk_marcacoes_conhecidas)
    c record;
    v_guardada boolean[];
    v_nomes text[];
    v_novas boolean[];
    -- the employees of the run (their keys), each punch's place among them, and how each one's
    -- part of the run stands (v_sit, by place)
    v_emps integer[];
    v_ne integer;
    v_ei integer[];
    v_sit dbo.tk_lote_situacao[];
    s dbo.tk_lote_situacao;
    -- what each punch gave
    v_res dbo.tk_lote_resultado[];
    v_nome text;
    v_feitos integer := 0;
    -- the punches stored before the import on the days built again, as they stood (p_antes_de)
    v_ant_ind integer[] := '{}';
    v_ant_status integer[] := '{}';
    v_ant_dia date[] := '{}';
BEGIN
    -- a clock's file is filed whole, whatever department the session is bound to
    PERFORM dbo.tk_trabalho_do_grupo();
    -- the group's turn, and every lock wait of the run, bounded (unless the session set a bound of its own)
    IF NOT coalesce(p_grupo_bloqueado, false) THEN
        PERFORM dbo.tk_bloquear_importacao_grupo(p_grupo);
    END IF;
    IF current_setting('lock_timeout') = '0' THEN
        PERFORM set_config('lock_timeout', '8s', true);
    END IF;
    IF v_n = 0 THEN
        RETURN;
    END IF;
    -- who each punch is and whether it is stored, in one statement; when that fails, each punch alone
    -- (a failure there leaves the punch to its filing, which tells what is wrong with it). A punch
    -- already stored has no employee to lock or file for.
    BEGIN
        SELECT array_agg(CASE WHEN NOT x.guardada THEN x.func END ORDER BY x.i), array_agg(x.guardada ORDER BY x.i),
               array_agg(x.nome ORDER BY x.i), array_agg(x.nova ORDER BY x.i)
          INTO v_funcs, v_guardada, v_nomes, v_novas
          FROM dbo.tk_marcacoes_conhecidas(v_g, p_pis, p_cracha, p_momento) x;
    EXCEPTION WHEN OTHERS THEN
        v_funcs := NULL;
    END;
    IF coalesce(array_length(v_funcs, 1), 0) <> v_n THEN
        v_funcs := '{}';
        v_guardada := '{}';
        v_nomes := '{}';
        v_novas := '{}';
        FOR i IN 1 .. v_n LOOP
            c := NULL;
            BEGIN
                SELECT * INTO c FROM dbo.tk_marcacoes_conhecidas(v_g, p_pis[i:i], p_cracha[i:i], p_momento[i:i]);
            EXCEPTION WHEN OTHERS THEN
                c := NULL;
            END;
            v_funcs := v_funcs || CASE WHEN NOT coalesce(c.guardada, false) THEN c.func END;
            v_guardada := v_guardada || coalesce(c.guardada, false);
            v_nomes := v_nomes || c.nome;
            v_novas := v_novas || coalesce(c.nova, false);
        END LOOP;
    END IF;
    -- The employees of the run are locked before any punch is filed, in key order, the order in
    -- which every writer of day rows takes them, so a run and a period build never wait for each
    -- other in a circle. One still held elsewhere when the wait ends is busy: his punches are
    -- reported and left for the next import, the others are filed.
    FOR v_f IN SELECT DISTINCT f FROM unnest(v_funcs) f WHERE f > 0 ORDER BY f LOOP
        BEGIN
            PERFORM dbo.tk_bloquear_funcionario(v_f);
        EXCEPTION WHEN lock_not_available THEN
            v_ocupados := v_ocupados || v_f;
        END;
    END LOOP;

    -- in the order of the run; each employee's waiting day is kept apart (v_emps: his place)
    v_emps := ARRAY(SELECT DISTINCT f FROM unnest(v_funcs) f WHERE f > 0 ORDER BY f);
    v_ne := coalesce(array_length(v_emps, 1), 0);
    v_ei := ARRAY(SELECT CASE WHEN u.f > 0 THEN array_position(v_emps, u.f) END
                    FROM unnest(v_funcs) WITH ORDINALITY AS u(f, i) ORDER BY u.i);
    -- each employee's part of the run read once: nothing waits yet; antes: a stored punch of his
    -- from the first moment of his punches of the run to three days after the last
    v_sit := ARRAY(SELECT dbo.tk_lote_situacao(
                              antes => EXISTS (SELECT 1 FROM dbo.marcacoes m
                                                WHERE m.mrc_func = t.f AND m.mrc_datahora >= t.de
                                                  AND m.mrc_datahora < t.ate AND dbo.tk_mrc_arquivavel(m.mrc_status)))
                     FROM (SELECT u.f, date_trunc('minute', min(u.m)) AS de, (max(u.m)::date + 3)::timestamp AS ate
                             FROM unnest(v_funcs, p_momento) AS u(f, m) WHERE u.f > 0 GROUP BY u.f) t
                    ORDER BY t.f);
    v_res := array_fill(NULL::dbo.tk_lote_resultado, ARRAY[v_n]);
    FOR i IN 1 .. v_n LOOP
        IF v_funcs[i] = ANY (v_ocupados) THEN
            v_nome := (SELECT rtrim(f.func_nome) FROM dbo.funcionarios f WHERE f.func_ind = v_funcs[i]);
            v_res[i] := dbo.tk_lote_resultado(
                ret => dbo.tk_mrc_erro(), funcnome => v_nome,
                erro => format('O funcionário %s está em uso por outra sessão (processamento do apontamento, '
                               'importação ou alteração de dias em andamento); a marcação não foi importada. '
                               'Importe o arquivo novamente mais tarde.', v_nome));
            v_feitos := i;
            CONTINUE;
        END IF;
        IF v_guardada[i] THEN
            v_res[i] := dbo.tk_lote_resultado(ret => dbo.tk_mrc_ja_importada(), funcnome => v_nomes[i]);
            v_feitos := i;
            CONTINUE;
        END IF;
        -- a punch of nobody (k NULL) has nothing waiting: every field of s is NULL
        k := v_ei[i];
        s := v_sit[k];
        v_m := date_trunc('minute', p_momento[i]);
        v_d := v_m::date;
        -- only stored when its days are built again at the end anyway: inside days already due, or
        -- before a punch of his it can meet
        v_guardar := k IS NOT NULL AND v_m IS NOT NULL
                     AND (daterange(v_d - 1, v_d + 1, '[]') <@ s.refazer
                          OR ((s.antes OR coalesce(s.ultimo >= v_m, false))
                              AND dbo.tk_marcacao_antes_de_outra(v_emps[k], v_m)));
        BEGIN
            SELECT m.ret, m.r_funcnome, m.r_adiado_dia, m.r_adiado_slot, m.r_adiado_ultima, m.r_mrc_ind INTO y
              FROM dbo.importar_marcacao(p_grupo => p_grupo, p_pis => p_pis[i], p_cracha => p_cracha[i],
                                         p_momento => p_momento[i], p_digitado => 0,
                                         -- the employee looked up above (a punch without a moment is dated now there)
                                         p_func => CASE WHEN v_funcs[i] > 0 AND p_momento[i] IS NOT NULL THEN v_funcs[i] END,
                                         p_adiado_dia => s.adiado_dia, p_adiado_slot => s.adiado_slot,
                                         p_adiado_ultima => s.adiado_ultima, p_nova => v_novas[i],
                                         p_refazer => false, p_arquivar => NOT v_guardar,
                                         p_rep_numero => p_rep[i]) m;
            v_res[i] := dbo.tk_lote_resultado(ret => y.ret, funcnome => rtrim(y.r_funcnome), mrc_ind => y.r_mrc_ind);
            IF k IS NOT NULL THEN
                s.adiado_dia := y.r_adiado_dia;
                s.adiado_slot := y.r_adiado_slot;
                s.adiado_ultima := y.r_adiado_ultima;
                IF dbo.tk_mrc_arquivavel(y.ret) THEN
                    IF v_guardar THEN
                        s.refazer := s.refazer + datemultirange(daterange(v_d - 1, v_d + 3, '[]'));
                        v_guardadas := v_guardadas || y.r_mrc_ind;
                    END IF;
                    s.ultimo := greatest(s.ultimo, v_m);
                END IF;
                v_sit[k] := s;
            END IF;
        EXCEPTION
            WHEN deadlock_detected OR lock_not_available THEN
                EXIT;
            WHEN OTHERS THEN
                v_res[i] := dbo.tk_lote_resultado(ret => dbo.tk_mrc_erro(), funcnome => '', erro => SQLERRM);
        END;
        v_feitos := i;
    END LOOP;
    -- the days still waiting, each once (none of days built again), then the days to build again
    -- (a failure here undoes the whole run)
    FOR k IN 1 .. v_ne LOOP
        s := v_sit[k];
        IF s.adiado_dia IS NOT NULL AND NOT s.adiado_dia <@ s.refazer THEN
            PERFORM dbo.tk_importacao_calcular_dia(v_emps[k], s.adiado_dia, s.adiado_slot);
        END IF;
        FOR t IN SELECT r FROM unnest(s.refazer) r ORDER BY r LOOP
            IF p_antes_de IS NOT NULL THEN
                SELECT v_ant_ind || coalesce(array_agg(m.mrc_ind), '{}'),
                       v_ant_status || coalesce(array_agg(m.mrc_status), '{}'),
                       v_ant_dia || coalesce(array_agg(m.mrc_dataap::date), '{}')
                  INTO v_ant_ind, v_ant_status, v_ant_dia
                  FROM dbo.marcacoes m
                 WHERE m.mrc_func = v_emps[k] AND m.mrc_ind <= p_antes_de AND dbo.tk_mrc_arquivavel(m.mrc_status)
                   AND (m.mrc_datahora BETWEEN (lower(t) - 1)::timestamp AND (upper(t) + 2)::timestamp
                        OR m.mrc_dataap BETWEEN lower(t)::timestamp AND (upper(t) - 1)::timestamp)
                   AND NOT m.mrc_ind = ANY (v_ant_ind);
            END IF;
            PERFORM dbo.tk_dias_refazer(v_emps[k], lower(t), upper(t) - 1);
        END LOOP;
    END LOOP;
    -- a punch only stored that no day's build reached (no row around it yet) is left as a filing
    -- that finds no band leaves it
    IF v_guardadas <> '{}' THEN
        UPDATE dbo.marcacoes SET mrc_status = dbo.tk_mrc_fora_das_faixas(), mrc_dataap = NULL, mrc_marc_index = 0,
               mrc_index_forcado = 0
         WHERE mrc_ind = ANY (v_guardadas) AND mrc_status = dbo.tk_mrc_a_arquivar();
    END IF;
    IF to_regclass('pg_temp.dbtdescdsr') IS NOT NULL THEN
        BEGIN
            PERFORM dbo.dsr_calcular_desconto_lote();
            DELETE FROM pg_temp.dbtdescdsr;
        EXCEPTION
            -- held elsewhere: the windows stay for the settlement that closes the import
            WHEN deadlock_detected OR lock_not_available THEN
                NULL;
        END;
    END IF;
    FOR i IN 1 .. v_feitos LOOP
        ordem := i;
        ret := v_res[i].ret;
        r_funcnome := v_res[i].funcnome;
        erro := v_res[i].erro;
        r_mrc_ind := v_res[i].mrc_ind;
        r_antes := NULL;
        r_dia_antes := NULL;
        r_dia := NULL;
        k := v_ei[i];
        -- a punch of a day built again: the status it ends with
        IF k IS NOT NULL AND NOT isempty(v_sit[k].refazer) AND r_mrc_ind IS NOT NULL THEN
            SELECT m.mrc_status INTO ret FROM dbo.marcacoes m WHERE m.mrc_ind = r_mrc_ind;
        END IF;
        RETURN NEXT;
    END LOOP;
    IF p_antes_de IS NOT NULL AND v_ant_ind <> '{}' THEN
        RETURN QUERY
            SELECT 0, m.mrc_status, rtrim(f.func_nome)::text, NULL::text, m.mrc_ind, a.st, a.dia, m.mrc_dataap::date
              FROM unnest(v_ant_ind, v_ant_status, v_ant_dia) AS a(ind, st, dia)
              JOIN dbo.marcacoes m ON m.mrc_ind = a.ind
              LEFT JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func
             WHERE dbo.tk_mrc_no_dia(m.mrc_status) IS DISTINCT FROM dbo.tk_mrc_no_dia(a.st)
             ORDER BY m.mrc_func, m.mrc_datahora, m.mrc_ind;
    END IF;
END
$$;
GO

-- One punch of a known employee, for clients that punch directly; runs its own DSR bracket.
CREATE FUNCTION dbo.registrar_marcacao(p_func integer, p_data text, p_hora text,
    p_latitude double precision DEFAULT NULL, p_longitude double precision DEFAULT NULL, p_origem integer DEFAULT NULL)
RETURNS TABLE(descricao text)
LANGUAGE plpgsql AS $$
DECLARE
    v_texto text;
    v_own boolean := to_regclass('pg_temp.dbtdescdsr') IS NULL;
BEGIN
    IF v_own THEN
        PERFORM dbo.dsr_criar_tabela();
    END IF;
    SELECT rtrim(x.r_statusdescricao) INTO v_texto
      FROM dbo.importar_marcacao(p_func => p_func, p_data => p_data, p_hora => p_hora,
                                 p_latitude => p_latitude, p_longitude => p_longitude, p_origem => p_origem) x;
    PERFORM dbo.dsr_calcular_desconto_lote();
    IF v_own THEN
        DROP TABLE pg_temp.dbtdescdsr;
    END IF;
    IF v_texto IN ('ENTRADA OK', 'SAIDA OK') THEN
        v_texto := 'MARCAÇÃO REGISTRADA COM SUCESSO';
    END IF;
    descricao := rtrim(dbo.fn_capital(v_texto));
    RETURN NEXT;
END
$$;
GO

-- The punch that counts in the place of stored punch p_mrc_ind, another of its employee's punches of
-- its minute (tk_marcacoes_repetidas), and the words that name it: "a marcação de 08:00 do relógio
-- (PIS 12345678901), que conta no dia"; NULL when p_mrc_ind is the one that counts or alone.
CREATE FUNCTION dbo.tk_marcacao_repetida(p_mrc_ind integer, OUT r_ind integer, OUT r_texto text)
LANGUAGE sql STABLE AS $$
    SELECT o.mrc_ind,
           format('a marcação de %s %s%s', to_char(o.mrc_datahora, 'HH24:MI'),
                  CASE WHEN o.mrc_cracha IS NOT NULL THEN format('do relógio (crachá %s)', o.mrc_cracha)
                       WHEN o.mrc_pis IS NOT NULL THEN format('do relógio (PIS %s)', rtrim(o.mrc_pis))
                       ELSE 'digitada' END,
                  CASE WHEN dbo.tk_mrc_no_dia(o.mrc_status)
                       THEN format(', que conta no dia %s', to_char(o.mrc_dataap, 'DD/MM/YYYY')) ELSE '' END)
      FROM dbo.marcacoes m
      JOIN LATERAL (SELECT x.* FROM dbo.marcacoes x
                     WHERE x.mrc_func = m.mrc_func AND x.mrc_datahora = m.mrc_datahora
                       AND dbo.tk_mrc_arquivavel(x.mrc_status)
                     ORDER BY dbo.tk_marcacao_fonte(x.mrc_cracha, x.mrc_pis, x.mrc_ind) LIMIT 1) o ON o.mrc_ind <> m.mrc_ind
     WHERE m.mrc_ind = p_mrc_ind AND dbo.tk_mrc_arquivavel(m.mrc_status)
$$;
GO

-- Why a stored punch is in no day, for the clerk, and the kind of it (r_tipo): one outside every
-- band (3) as tk_marcacao_motivo tells it; a badge or PIS no employee holds (4, 8: 'cracha_invalido',
-- 'pis_sem_funcionario' for a PIS whose check digit is right, 'pis_invalido'), in the words the
-- import's check page, log and summary use; one still to be filed (0: 'a_arquivar'). Both NULL for
-- a punch that is filed or disregarded.
CREATE FUNCTION dbo.fn_marcacao_motivo_fora(p_mrc_ind integer, OUT r_tipo text, OUT r_motivo text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    m dbo.marcacoes;
BEGIN
    SELECT * INTO m FROM dbo.marcacoes WHERE mrc_ind = p_mrc_ind;
    IF NOT FOUND OR m.mrc_status NOT IN (dbo.tk_mrc_a_arquivar(), dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_cracha_invalido(),
                                         dbo.tk_mrc_pis_invalido()) THEN
        RETURN;
    END IF;
    IF m.mrc_status = dbo.tk_mrc_cracha_invalido() THEN
        r_tipo := 'cracha_invalido';
        r_motivo := 'CRACHÁ INVÁLIDO: ' || m.mrc_cracha;
    ELSIF m.mrc_status = dbo.tk_mrc_pis_invalido() AND dbo.fn_pis_valido(m.mrc_pis) THEN
        r_tipo := 'pis_sem_funcionario';
        r_motivo := 'PIS SEM FUNCIONÁRIO CADASTRADO: ' || rtrim(m.mrc_pis);
    ELSIF m.mrc_status = dbo.tk_mrc_pis_invalido() THEN
        r_tipo := 'pis_invalido';
        r_motivo := 'PIS INVÁLIDO: ' || rtrim(m.mrc_pis);
    ELSIF m.mrc_status = dbo.tk_mrc_a_arquivar() OR m.mrc_func IS NULL THEN
        r_tipo := 'a_arquivar';
        r_motivo := format('ainda não arquivada: processe o período do dia %s', to_char(m.mrc_datahora, 'DD/MM/YYYY'));
    ELSE
        SELECT 'repetida', 'repete ' || x.r_texto INTO r_tipo, r_motivo FROM dbo.tk_marcacao_repetida(p_mrc_ind) x
         WHERE x.r_ind IS NOT NULL;
        IF r_tipo IS NULL THEN
            SELECT x.r_tipo, x.r_motivo INTO r_tipo, r_motivo FROM dbo.tk_marcacao_motivo(m.mrc_func, m.mrc_datahora) x;
        END IF;
    END IF;
END
$$;
GO
