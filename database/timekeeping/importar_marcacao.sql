-- Punch filing: finds the employee, refuses duplicates, chooses the slot of the day row whose
-- band holds the punch, writes the punch row and pre-calculates (and calculates) the day.
-- Statuses: 1 entry, 2 exit, 3 outside every band, 4 invalid badge, 5 disregarded,
-- 6 pre-assigned, 7 already imported, 8 invalid PIS, 9 on a day off, 20 error.

CREATE FUNCTION dbo.fn_marcacao_status_descricao(p_status integer)
RETURNS varchar(20)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN CASE p_status
        WHEN 1 THEN 'Entrada'
        WHEN 2 THEN 'Saída'
        WHEN 3 THEN 'Fora do intervalo'
        WHEN 4 THEN 'Crachá inválido'
        WHEN 5 THEN 'Desconsiderada'
        WHEN 6 THEN 'Pré-assinalada'
        WHEN 7 THEN 'Já importada'
        WHEN 8 THEN 'Pis inválido'
        WHEN 9 THEN 'Marcação em folga'
        WHEN 20 THEN 'Erro'
    END;
END
$$;
GO

CREATE FUNCTION dbo.tk_marcacao_status_texto(p_status integer)
RETURNS varchar(25)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN CASE p_status
        WHEN 1 THEN 'ENTRADA OK'
        WHEN 2 THEN 'SAIDA OK'
        WHEN 3 THEN 'FORA DA FAIXA PERMITIDA'
        WHEN 4 THEN 'CRACHÁ INVALIDO'
        WHEN 5 THEN 'DESCONSIDERADO'
        WHEN 6 THEN 'PRÉ-ASSINALADO'
        WHEN 7 THEN 'MARCAÇÃO JÁ IMPORTADA'
        WHEN 8 THEN 'PIS INVÁLIDO'
        WHEN 9 THEN 'MARCAÇÃO INCLUIDA EM FOLGA'
        WHEN 20 THEN 'ERRO'
    END;
END
$$;
GO

CREATE FUNCTION dbo.importar_marcacao(
    p_grupo integer DEFAULT NULL, p_cracha bigint DEFAULT NULL, p_data text DEFAULT NULL, p_hora text DEFAULT NULL,
    p_func integer DEFAULT NULL, p_pis text DEFAULT NULL, p_calcular integer DEFAULT 1, p_digitado integer DEFAULT 0,
    p_reimportando integer DEFAULT 0, p_mrc_ind integer DEFAULT NULL, p_dataap timestamp DEFAULT NULL,
    p_mrc_index integer DEFAULT 0, p_usuario integer DEFAULT NULL, p_obs text DEFAULT NULL, p_motivo integer DEFAULT NULL,
    p_log integer DEFAULT NULL, p_rep integer DEFAULT NULL, p_latitude double precision DEFAULT NULL,
    p_longitude double precision DEFAULT NULL, p_origem integer DEFAULT NULL,
    p_adiado_dia date DEFAULT NULL, p_adiado_slot integer DEFAULT NULL, p_adiado_ultima timestamp DEFAULT NULL,
    p_nova boolean DEFAULT false,
    OUT ret integer, OUT r_funcnome char(50), OUT r_funcind integer, OUT r_statusdescricao char(25),
    OUT r_adiado_dia date, OUT r_adiado_slot integer, OUT r_adiado_ultima timestamp)
LANGUAGE plpgsql AS $$
DECLARE
    v_grupo integer := nullif(p_grupo, 0);
    v_cracha bigint := p_cracha;
    v_pis text := nullif(btrim(p_pis), '');
    v_func integer := p_func;
    v_reimp boolean := coalesce(p_reimportando, 0) = 1;
    v_dataap date := p_dataap::date;
    v_index integer := coalesce(p_mrc_index, 0);
    v_dia date;
    v_min integer;
    v_momento timestamp;
    mr record;
    v_status integer;
    n integer := 0;
    v_ocor text;
    v_day date;
    x dbo.expedientes%ROWTYPE;
    v_hv boolean;
    v_comp integer;
    v_m1 timestamp;
    v_m2 timestamp;
    v_nome text;
    v_slot integer;
    v_key integer;
    v_looked boolean := false;
    v_written boolean := false;
    v_h integer;
    -- a run of one employee's punches waits with the pre-calculation of a day (see below)
    v_adiar boolean := p_adiado_slot IS NOT NULL AND p_mrc_ind IS NULL;
    -- the caller found no row of this punch under its group, badge or PIS and moment (see
    -- importar_marcacoes_lote): neither the duplicate check nor the look-up of its row is needed
    v_nova boolean := coalesce(p_nova, false) AND p_mrc_ind IS NULL AND NOT coalesce(p_reimportando, 0) = 1
                      AND (p_cracha IS NOT NULL OR nullif(btrim(p_pis), '') IS NOT NULL);
    v_esperar boolean := false;
    v_vazio boolean;
    v_auto boolean;
    -- the schedule of the day row as read before the filing (v_xh), so it is read once
    v_xh integer;
    v_xlido boolean := false;
BEGIN
    r_adiado_dia := p_adiado_dia;
    r_adiado_slot := p_adiado_slot;
    r_adiado_ultima := p_adiado_ultima;
    -- 1. refiling a stored punch
    IF p_mrc_ind IS NOT NULL THEN
        SELECT * INTO mr FROM dbo.marcacoes WHERE mrc_ind = p_mrc_ind;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'A marcação % não existe.', p_mrc_ind;
        END IF;
        v_reimp := true;
        v_grupo := mr.mrc_grupo;
        v_momento := mr.mrc_datahora;
        v_dataap := coalesce(v_dataap, mr.mrc_dataap::date);
        v_func := coalesce(v_func, mr.mrc_func);
        v_cracha := mr.mrc_cracha;
        v_pis := mr.mrc_pis;
    ELSE
        -- 2. date and time of the punch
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
            IF v_min >= 1440 OR split_part(btrim(p_hora), ':', 2)::integer >= 60 THEN
                RAISE EXCEPTION 'Hora inválida: %', p_hora;
            END IF;
        END IF;
        v_momento := v_dia::timestamp + v_min * interval '1 minute';
    END IF;
    v_dia := v_momento::date;
    -- A PIS is kept and compared as fn_pis_trim gives it, whatever its spelling (leading zeros,
    -- the dots and dash of its printed form): one worker's punch has one identity. A PIS that
    -- trims to nothing identifies nobody and is kept as read.
    IF v_pis IS NOT NULL THEN
        v_pis := coalesce(nullif(dbo.fn_pis_trim(v_pis), ''), v_pis);
    END IF;

    -- 3. the employee
    IF v_func IS NULL THEN
        IF v_cracha IS NOT NULL THEN
            v_func := dbo.fn_funcionario_cracha(v_grupo, v_cracha, v_dia::timestamp);
        ELSIF v_pis IS NOT NULL THEN
            -- the group's employee with that PIS; nobody of the group has it when nobody at all has it
            v_func := dbo.fn_funcionario_pis(v_grupo, v_pis, v_dia::timestamp);
        ELSE
            v_func := -1;
        END IF;
    END IF;
    v_func := coalesce(v_func, -1);
    IF v_grupo IS NULL AND v_func > 0 THEN
        SELECT em.emp_grupo INTO v_grupo FROM dbo.funcionarios f JOIN dbo.empresas em ON em.emp_ind = f.func_empresa
         WHERE f.func_ind = v_func;
    END IF;

    -- two imports of the same punch at once: the duplicate check and the insert run under one lock
    IF v_func > 0 THEN
        PERFORM dbo.tk_bloquear_funcionario(v_func);
    ELSE
        PERFORM pg_advisory_xact_lock(9102, hashtext(coalesce(v_grupo::text, '') || '|' || coalesce(v_cracha::text, '') || '|' || coalesce(v_pis, '')));
    END IF;

    -- 4., 5. A punch of the clock is known by its group, badge or PIS and moment, whoever holds
    -- that badge or PIS today: a row of it already taken (not one kept with an unknown badge or
    -- PIS, 4 or 8, which importing again files once the worker is registered) makes it status 7,
    -- also when the badge or PIS has since passed to another employee or to nobody, so the row
    -- stays filed where it is. Its employee is then the row's.
    v_status := 3;
    IF NOT v_reimp AND NOT v_nova AND (v_cracha IS NOT NULL OR v_pis IS NOT NULL) THEN
        IF v_cracha IS NOT NULL THEN
            SELECT m.mrc_func INTO v_key FROM dbo.marcacoes m
             WHERE m.mrc_grupo = v_grupo AND m.mrc_cracha = v_cracha AND m.mrc_datahora = v_momento
               AND m.mrc_status NOT IN (4, 8)
             ORDER BY m.mrc_ind LIMIT 1;
        ELSE
            SELECT m.mrc_func INTO v_key FROM dbo.marcacoes m
             WHERE m.mrc_grupo = v_grupo AND m.mrc_pis = v_pis AND m.mrc_datahora = v_momento
               AND m.mrc_status NOT IN (4, 8)
             ORDER BY m.mrc_ind LIMIT 1;
        END IF;
        IF FOUND THEN
            v_status := 7;
            v_func := coalesce(v_key, v_func);
        END IF;
        v_key := NULL;
    END IF;
    IF v_status = 7 THEN
        NULL;
    ELSIF v_func = -1 THEN
        v_status := CASE WHEN v_cracha IS NOT NULL THEN 4 ELSE 8 END;
    ELSE
        IF NOT v_reimp AND v_cracha IS NULL AND v_pis IS NULL
           AND EXISTS (SELECT 1 FROM dbo.marcacoes m WHERE m.mrc_func = v_func AND m.mrc_datahora = v_momento) THEN
            v_status := 7;
        END IF;

        -- the stored row of this punch, when there is one: it is written with the day (below)
        IF v_status = 3 THEN
            v_looked := true;
            IF p_mrc_ind IS NOT NULL THEN
                v_key := p_mrc_ind;
            ELSIF v_nova THEN
                v_key := NULL;
            ELSIF v_cracha IS NOT NULL THEN
                SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
                 WHERE m.mrc_grupo = v_grupo AND m.mrc_cracha = v_cracha AND m.mrc_datahora = v_momento
                 ORDER BY m.mrc_ind LIMIT 1;
            ELSIF v_pis IS NOT NULL THEN
                SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
                 WHERE m.mrc_grupo = v_grupo AND m.mrc_pis = v_pis AND m.mrc_datahora = v_momento
                 ORDER BY m.mrc_ind LIMIT 1;
            ELSE
                SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
                 WHERE m.mrc_func = v_func AND m.mrc_datahora = v_momento
                   AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL
                 ORDER BY m.mrc_ind LIMIT 1;
            END IF;
        END IF;

        -- 6. the slot: a forced one on its own day row while it is free (a refiled clock punch's
        -- stored slot while its band holds the punch), else the first band that holds the punch (a
        -- refiled punch's own day first)
        IF v_status = 3 THEN
            v_day := NULL;
            IF v_index BETWEEN 1 AND 8 AND v_dataap IS NOT NULL
               AND EXISTS (SELECT 1 FROM dbo.aponta a WHERE a.apo_func = v_func AND a.apo_data = v_dataap
                              AND (ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                                         a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8])[v_index] IS NULL
                              AND (NOT v_reimp OR (v_cracha IS NULL AND v_pis IS NULL)
                                   OR v_momento BETWEEN
                                      (ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                                             a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81])[v_index]
                                  AND (ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                                             a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82])[v_index]))
               AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = v_func AND c.cal_data = v_dataap
                                                            AND c.cal_apontado = 1) THEN
                n := v_index;
                v_day := v_dataap;
            ELSE
                SELECT t.r_slot, t.r_dia INTO n, v_day
                  FROM dbo.tk_marcacao_slot(v_func, v_momento, CASE WHEN v_reimp THEN v_dataap END) t;
            END IF;

            -- A run of one employee's punches (p_adiado_*: the day it keeps waiting, the slot
            -- filed last into it and that punch's moment; slot 0 = none) computes a day once
            -- while its punches arrive in slot order 1, 2, 3 ... and in time order on a row that
            -- had none, as the refiling of a day does: each slot's spans depend only on its own
            -- punch and on whether its pair is there, and nothing is moved among slots in order.
            -- Any other arrival, or a punch of another day, first brings the waiting day up to
            -- date (pre-calculation and calculation, as after its last punch); a day that did
            -- not start in order is computed after each punch, as a punch filed alone is. So is a
            -- day of an assumed lunch break or of a daily tolerance: the calculation after each
            -- punch drops the overtime spans that tolerance takes, which the next punches keep.
            IF n > 0 AND v_adiar THEN
                SELECT a.apo_hv IS NOT NULL,
                       coalesce(e.int_intervalo_auto = 1 OR e.int_tolerancia_diaria = 1, false),
                       a.apo_marcacao1 IS NULL AND a.apo_marcacao2 IS NULL AND a.apo_marcacao3 IS NULL
                       AND a.apo_marcacao4 IS NULL AND a.apo_marcacao5 IS NULL AND a.apo_marcacao6 IS NULL
                       AND a.apo_marcacao7 IS NULL AND a.apo_marcacao8 IS NULL,
                       a.apo_h, e.int_intervalo_auto, e.int_compensarintervalo, e.int_hora2, e.int_hora3
                  INTO v_hv, v_auto, v_vazio, v_xh, x.int_intervalo_auto, x.int_compensarintervalo, x.int_hora2, x.int_hora3
                  FROM dbo.aponta a LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
                 WHERE a.apo_func = v_func AND a.apo_data = v_day;
                v_xlido := FOUND;
                IF p_adiado_dia IS NOT DISTINCT FROM v_day AND p_adiado_slot >= 1 AND n = p_adiado_slot + 1
                   AND (n <= 4 OR v_hv) AND v_momento >= p_adiado_ultima THEN
                    v_esperar := true;
                ELSE
                    IF p_adiado_dia IS NOT NULL THEN
                        PERFORM dbo.tk_importacao_calcular_dia(v_func, p_adiado_dia, p_adiado_slot);
                    END IF;
                    v_esperar := n = 1 AND v_vazio AND NOT v_auto;
                END IF;
                r_adiado_dia := v_day;
                r_adiado_slot := CASE WHEN v_esperar THEN n ELSE 0 END;
                r_adiado_ultima := v_momento;
            END IF;

            IF n > 0 THEN
                v_status := CASE WHEN n % 2 = 1 THEN 1 ELSE 2 END;
                v_ocor := CASE WHEN coalesce(p_digitado, 0) = 1 THEN 'I' ELSE 'O' END;
                UPDATE dbo.aponta SET
                    apo_marcacao1 = CASE WHEN n = 1 THEN v_momento ELSE apo_marcacao1 END,
                    apo_ocorrencia1 = CASE WHEN n = 1 THEN v_ocor ELSE apo_ocorrencia1 END,
                    apo_marcacao2 = CASE WHEN n = 2 THEN v_momento ELSE apo_marcacao2 END,
                    apo_ocorrencia2 = CASE WHEN n = 2 THEN v_ocor ELSE apo_ocorrencia2 END,
                    apo_marcacao3 = CASE WHEN n = 3 THEN v_momento ELSE apo_marcacao3 END,
                    apo_ocorrencia3 = CASE WHEN n = 3 THEN v_ocor ELSE apo_ocorrencia3 END,
                    apo_marcacao4 = CASE WHEN n = 4 THEN v_momento ELSE apo_marcacao4 END,
                    apo_ocorrencia4 = CASE WHEN n = 4 THEN v_ocor ELSE apo_ocorrencia4 END,
                    apo_marcacao5 = CASE WHEN n = 5 THEN v_momento ELSE apo_marcacao5 END,
                    apo_ocorrencia5 = CASE WHEN n = 5 THEN v_ocor ELSE apo_ocorrencia5 END,
                    apo_marcacao6 = CASE WHEN n = 6 THEN v_momento ELSE apo_marcacao6 END,
                    apo_ocorrencia6 = CASE WHEN n = 6 THEN v_ocor ELSE apo_ocorrencia6 END,
                    apo_marcacao7 = CASE WHEN n = 7 THEN v_momento ELSE apo_marcacao7 END,
                    apo_ocorrencia7 = CASE WHEN n = 7 THEN v_ocor ELSE apo_ocorrencia7 END,
                    apo_marcacao8 = CASE WHEN n = 8 THEN v_momento ELSE apo_marcacao8 END,
                    apo_ocorrencia8 = CASE WHEN n = 8 THEN v_ocor ELSE apo_ocorrencia8 END
                 WHERE apo_func = v_func AND apo_data = v_day
                RETURNING apo_hv IS NOT NULL, apo_h, apo_marcacao1, apo_marcacao2 INTO v_hv, v_h, v_m1, v_m2;

                IF NOT v_xlido OR v_xh IS DISTINCT FROM v_h THEN
                    SELECT e.* INTO x
                      FROM dbo.expedientes e
                     WHERE e.int_ind = v_h;
                END IF;
                IF n = 1 AND x.int_intervalo_auto = 1 THEN
                    -- the lunch break is assumed
                    UPDATE dbo.aponta SET
                        apo_marcacao2 = dbo.sdt_add(v_day::timestamp, dbo.sdt_minutes(x.int_hora2)), apo_ocorrencia2 = 'P',
                        apo_marcacao3 = dbo.sdt_add(v_day::timestamp, dbo.sdt_minutes(x.int_hora3)), apo_ocorrencia3 = 'P'
                     WHERE apo_func = v_func AND apo_data = v_day;
                END IF;

                -- a stored row takes its day and slot (0 on a variable day) before the day's punches
                -- are put in order, which swaps the slots of the rows it moves
                IF v_key IS NOT NULL THEN
                    v_slot := CASE WHEN v_hv THEN 0 ELSE n END;
                    UPDATE dbo.marcacoes SET mrc_dataap = v_day, mrc_status = v_status,
                           mrc_func = coalesce(v_func, mrc_func), mrc_marc_index = v_slot,
                           mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
                     WHERE mrc_ind = v_key
                       AND (mrc_dataap IS DISTINCT FROM v_day::timestamp OR mrc_status IS DISTINCT FROM v_status
                            OR mrc_func IS DISTINCT FROM v_func OR mrc_marc_index IS DISTINCT FROM v_slot
                            OR (p_log IS NOT NULL AND mrc_importacao_log IS DISTINCT FROM p_log));
                    v_written := true;
                END IF;

                -- the day's pre-calculation for the slots the punch touches, in one pass
                IF NOT v_esperar THEN
                PERFORM dbo.tk_pre_apontamento(v_func, v_day::timestamp, CASE
                    WHEN v_hv THEN ARRAY[0]
                    WHEN n = 2 THEN ARRAY[1, 2]
                    -- slots 1 and 2 as the filing left them
                    WHEN n = 4 THEN ARRAY[CASE WHEN x.int_compensarintervalo = 1 AND v_m1 IS NOT NULL AND v_m2 IS NULL
                                               THEN 1 ELSE 3 END, 4]
                    ELSE ARRAY[n] END);
                END IF;
                IF v_hv THEN
                    n := 0;
                END IF;
            END IF;
        END IF;
    END IF;

    -- 7.
    IF v_status IN (1, 2) AND coalesce(p_calcular, 1) = 1 AND NOT v_esperar THEN
        PERFORM dbo.calcular_apontamento(v_func, v_day::timestamp, v_day::timestamp);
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
    v_slot := CASE WHEN v_status IN (1, 2) THEN n ELSE 0 END;
    IF v_status NOT IN (1, 2) THEN
        v_day := NULL;
    END IF;

    -- 9. the punch row; a refiling keeps its identity and its import-log key; a duplicate
    -- (status 7) writes nothing
    IF v_status = 7 OR v_written THEN
        NULL;
    ELSIF p_mrc_ind IS NOT NULL THEN
        -- refiling mostly finds the row as it was: then it is not written again
        UPDATE dbo.marcacoes SET mrc_dataap = v_day, mrc_status = v_status,
               mrc_func = coalesce(v_func, mrc_func), mrc_marc_index = v_slot,
               mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
         WHERE mrc_ind = p_mrc_ind
           AND (mrc_dataap IS DISTINCT FROM v_day::timestamp OR mrc_status IS DISTINCT FROM v_status
                OR (v_func IS NOT NULL AND mrc_func IS DISTINCT FROM v_func) OR mrc_marc_index IS DISTINCT FROM v_slot
                OR (p_log IS NOT NULL AND mrc_importacao_log IS DISTINCT FROM p_log));
    ELSIF v_cracha IS NOT NULL THEN
        IF NOT v_looked THEN
            SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
             WHERE m.mrc_grupo = v_grupo AND m.mrc_cracha = v_cracha AND m.mrc_datahora = v_momento
             ORDER BY m.mrc_ind LIMIT 1;
        END IF;
        IF v_key IS NULL THEN
            INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_cracha, mrc_datahora, mrc_dataap, mrc_status, mrc_marc_index,
                                       mrc_importacao_log, mrc_rep, mrc_origem)
            VALUES (v_grupo, v_func, v_cracha, v_momento, v_day, v_status, v_slot, p_log, p_rep, p_origem);
        ELSIF v_status <> 7 THEN
            UPDATE dbo.marcacoes SET mrc_dataap = v_day, mrc_status = v_status, mrc_func = coalesce(v_func, mrc_func),
                   mrc_marc_index = v_slot, mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
             WHERE mrc_ind = v_key;
        END IF;
    ELSIF v_pis IS NOT NULL THEN
        IF NOT v_looked THEN
            SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
             WHERE m.mrc_grupo = v_grupo AND m.mrc_pis = v_pis AND m.mrc_datahora = v_momento
             ORDER BY m.mrc_ind LIMIT 1;
        END IF;
        IF v_key IS NULL THEN
            INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_pis, mrc_datahora, mrc_dataap, mrc_status, mrc_marc_index,
                                       mrc_importacao_log, mrc_rep, mrc_origem)
            VALUES (v_grupo, v_func, v_pis, v_momento, v_day, v_status, v_slot, p_log, p_rep, p_origem);
        ELSIF v_status <> 7 THEN
            UPDATE dbo.marcacoes SET mrc_dataap = v_day, mrc_status = v_status, mrc_func = coalesce(v_func, mrc_func),
                   mrc_marc_index = v_slot, mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
             WHERE mrc_ind = v_key;
        END IF;
    ELSE
        IF NOT v_looked THEN
            SELECT m.mrc_ind INTO v_key FROM dbo.marcacoes m
             WHERE m.mrc_func IS NOT DISTINCT FROM v_func AND m.mrc_datahora = v_momento
               AND m.mrc_cracha IS NULL AND m.mrc_pis IS NULL
             ORDER BY m.mrc_ind LIMIT 1;
        END IF;
        IF v_key IS NULL THEN
            INSERT INTO dbo.marcacoes (mrc_grupo, mrc_func, mrc_datahora, mrc_dataap, mrc_status, mrc_obs_usuario, mrc_obs_data,
                                       mrc_obs, mrc_motivo, mrc_marc_index, mrc_importacao_log, mrc_rep, mrc_latitude,
                                       mrc_longitude, mrc_origem)
            VALUES (v_grupo, v_func, v_momento, v_day, v_status, p_usuario,
                    CASE WHEN coalesce(p_digitado, 0) = 1 THEN date_trunc('minute', localtimestamp) END,
                    p_obs, p_motivo, v_slot, p_log, p_rep, p_latitude, p_longitude, p_origem);
        ELSIF v_status <> 7 THEN
            UPDATE dbo.marcacoes SET mrc_status = v_status, mrc_dataap = v_day, mrc_marc_index = v_slot,
                   mrc_importacao_log = coalesce(p_log, mrc_importacao_log)
             WHERE mrc_ind = v_key;
        END IF;
    END IF;

    -- 10.
    r_statusdescricao := dbo.tk_marcacao_status_texto(v_status);
    ret := v_status;
END
$$;
GO

-- A waiting day of an import run brought up to date: pre-calculated over its slots 1 to p_slot (a
-- variable day as a whole) and calculated, as it stands after its last punch.
CREATE FUNCTION dbo.tk_importacao_calcular_dia(p_func integer, p_dia date, p_slot integer)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_hv boolean;
BEGIN
    IF p_dia IS NULL OR coalesce(p_slot, 0) < 1 THEN
        RETURN;
    END IF;
    SELECT a.apo_hv IS NOT NULL INTO v_hv FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = p_dia;
    PERFORM dbo.tk_pre_apontamento(p_func, p_dia::timestamp,
        CASE WHEN v_hv THEN ARRAY[0] ELSE (SELECT array_agg(g ORDER BY g) FROM generate_series(1, p_slot) g) END);
    PERFORM dbo.calcular_apontamento(p_func, p_dia::timestamp, p_dia::timestamp);
END
$$;
GO

-- A run of punches of one file import, each filed as importar_marcacao files it alone, in one
-- transaction: setting up a transaction per punch costs about as much as filing it. Each punch
-- runs in a subtransaction of its own, so one that fails gives status 20 with its message and
-- leaves nothing behind, and the rest goes on. Runs of one group are taken one at a time, so two
-- workstations importing at once never hold employees the other waits for (p_grupo_bloqueado:
-- the caller holds that turn for the connections of its import, which share the employees among
-- them); a deadlock with other work ends the run early (the rows tell which punches were filed)
-- and the caller sends the rest again.
-- A day is computed once when its punches arrive in slot order (importar_marcacao, p_adiado_*):
-- when the employee's next punch goes to another day, or at the end of the run. Filing and
-- computing touch only the employee's own rows, so the other employees' punches in between change
-- nothing. A punch already stored (status 7) is known by one look-up for the whole run and files
-- nothing.
-- The weekly rests of the windows the run touched are settled in the same transaction and the
-- windows cleared, so a run that is committed is complete: when the import's connection is lost
-- halfway, no week it filed waits for a settlement that will never come.
CREATE FUNCTION dbo.importar_marcacoes_lote(p_grupo integer, p_pis text[], p_cracha bigint[], p_data text[],
    p_hora text[], p_grupo_bloqueado boolean DEFAULT false)
RETURNS TABLE(ordem integer, ret integer, r_funcnome text, erro text)
LANGUAGE plpgsql AS $$
DECLARE
    i integer;
    k integer;
    x record;
    y record;
    v_g integer := nullif(p_grupo, 0);
    v_n integer := coalesce(array_length(p_data, 1), 0);
    v_funcs integer[];
    v_ocupados integer[] := '{}';
    v_f integer;
    -- punches already stored: the employee the filing would name (-1 none) and his name
    v_dup integer[] := array_fill(NULL::integer, ARRAY[v_n]);
    v_dupnome text[] := array_fill(NULL::text, ARRAY[v_n]);
    -- punches of which no row is stored at all, the first of the run with their key and moment
    v_nova boolean[] := array_fill(false, ARRAY[v_n]);
    -- the employees of the run, each punch's place among them and the day each one's punches
    -- keep waiting (see importar_marcacao)
    v_emps integer[];
    v_ne integer;
    v_ei integer[];
    s_dia date[];
    s_slot integer[];
    s_ultima timestamp[];
BEGIN
    IF NOT coalesce(p_grupo_bloqueado, false) THEN
        PERFORM pg_advisory_xact_lock(9103, coalesce(p_grupo, 0));
    END IF;
    -- lock waits of the run are bounded (unless the session set a bound of its own)
    IF current_setting('lock_timeout') = '0' THEN
        PERFORM set_config('lock_timeout', '8s', true);
    END IF;
    IF v_n = 0 THEN
        RETURN;
    END IF;
    -- The employee of each punch, one look-up per badge or PIS and day; a punch whose date the
    -- look-up cannot read makes each punch be looked up alone.
    BEGIN
        WITH t AS MATERIALIZED (
            SELECT u.i::integer AS i, u.c IS NOT NULL AS tc, coalesce(u.c, 0) AS c,
                   CASE WHEN u.c IS NULL THEN coalesce(btrim(u.p), '') ELSE '' END AS p, coalesce(btrim(u.d), '') AS d
              FROM unnest(p_cracha, p_pis, p_data) WITH ORDINALITY AS u(c, p, d, i)
             WHERE u.i <= v_n),
        r AS MATERIALIZED (
            SELECT k.tc, k.c, k.p, k.d,
                   CASE WHEN k.tc THEN dbo.fn_funcionario_cracha(v_g, k.c, to_date(k.d, 'DD/MM/YYYY')::timestamp)
                        WHEN k.p <> '' THEN dbo.fn_funcionario_pis(v_g, coalesce(nullif(dbo.fn_pis_trim(k.p), ''), k.p),
                                                                  to_date(k.d, 'DD/MM/YYYY')::timestamp)
                   END AS f
              FROM (SELECT DISTINCT t.tc, t.c, t.p, t.d FROM t) k)
        SELECT array_agg(r.f ORDER BY t.i) INTO v_funcs
          FROM t JOIN r ON r.tc = t.tc AND r.c = t.c AND r.p = t.p AND r.d = t.d;
    EXCEPTION WHEN OTHERS THEN
        v_funcs := NULL;
    END;
    IF coalesce(array_length(v_funcs, 1), 0) <> v_n THEN
        v_funcs := '{}';
        FOR i IN 1 .. v_n LOOP
            v_f := NULL;
            BEGIN
                IF p_cracha[i] IS NOT NULL THEN
                    v_f := dbo.fn_funcionario_cracha(v_g, p_cracha[i], to_date(btrim(p_data[i]), 'DD/MM/YYYY')::timestamp);
                ELSIF nullif(btrim(p_pis[i]), '') IS NOT NULL THEN
                    v_f := dbo.fn_funcionario_pis(v_g,
                        coalesce(nullif(dbo.fn_pis_trim(btrim(p_pis[i])), ''), btrim(p_pis[i])),
                        to_date(btrim(p_data[i]), 'DD/MM/YYYY')::timestamp);
                END IF;
            EXCEPTION WHEN OTHERS THEN
                v_f := NULL;  -- the filing itself tells what is wrong with the punch
            END;
            v_funcs := v_funcs || v_f;
        END LOOP;
    END IF;
    -- The employees of the run are locked before any punch is filed, in key order, the order in
    -- which every writer of day rows takes them, so a run and a period build never wait for each
    -- other in a circle. One still held elsewhere when the wait ends is busy: his punches are
    -- reported and left for the next import, the others are filed.
    FOR v_f IN SELECT DISTINCT f FROM unnest(v_funcs) f WHERE f > 0 ORDER BY f LOOP
        BEGIN
            PERFORM pg_advisory_xact_lock(9101, v_f);
        EXCEPTION WHEN lock_not_available THEN
            v_ocupados := v_ocupados || v_f;
        END;
    END LOOP;
    -- Punches of a clock already stored under their group, badge or PIS and moment (not with an
    -- unknown badge or PIS): status 7, as the filing gives them, in one look-up. Those the look-up
    -- cannot read, or stored without an employee, go to the filing.
    IF v_g IS NOT NULL THEN
        BEGIN
            FOR x IN
                WITH t AS MATERIALIZED (
                    SELECT u.i::integer AS i, u.c,
                           CASE WHEN u.c IS NULL AND nullif(btrim(u.p), '') IS NOT NULL
                                THEN coalesce(nullif(dbo.fn_pis_trim(btrim(u.p)), ''), btrim(u.p)) END AS p,
                           CASE WHEN btrim(u.h) ~ '^[0-9]{1,2}:[0-9]{2}$' AND btrim(u.d) <> '' THEN
                               to_date(btrim(u.d), 'DD/MM/YYYY')::timestamp
                               + (split_part(btrim(u.h), ':', 1)::integer * 60 + split_part(btrim(u.h), ':', 2)::integer)
                                 * interval '1 minute' END AS momento,
                           CASE WHEN btrim(u.h) ~ '^[0-9]{1,2}:[0-9]{2}$' THEN
                               split_part(btrim(u.h), ':', 1)::integer * 60 + split_part(btrim(u.h), ':', 2)::integer < 1440
                               AND split_part(btrim(u.h), ':', 2)::integer < 60 END AS hora_ok
                      FROM unnest(p_cracha, p_pis, p_data, p_hora) WITH ORDINALITY AS u(c, p, d, h, i)
                     WHERE u.i <= v_n),
                d AS (
                    SELECT t.i, s.mrc_func AS f
                      FROM t CROSS JOIN LATERAL (
                           SELECT m.mrc_func FROM dbo.marcacoes m
                            WHERE m.mrc_grupo = v_g AND m.mrc_cracha = t.c AND m.mrc_datahora = t.momento
                              AND m.mrc_status NOT IN (4, 8)
                            ORDER BY m.mrc_ind LIMIT 1) s
                     WHERE t.c IS NOT NULL AND t.hora_ok
                    UNION ALL
                    SELECT t.i, s.mrc_func
                      FROM t CROSS JOIN LATERAL (
                           SELECT m.mrc_func FROM dbo.marcacoes m
                            WHERE m.mrc_grupo = v_g AND m.mrc_pis = t.p AND m.mrc_datahora = t.momento
                              AND m.mrc_status NOT IN (4, 8)
                            ORDER BY m.mrc_ind LIMIT 1) s
                     WHERE t.c IS NULL AND t.p IS NOT NULL AND t.hora_ok)
                SELECT d.i, d.f, rtrim(coalesce(rtrim(fu.func_nome), '')::char(50)) AS nome
                  FROM d LEFT JOIN dbo.funcionarios fu ON fu.func_ind = d.f
                 WHERE d.f IS NOT NULL
            LOOP
                v_dup[x.i] := x.f;
                v_dupnome[x.i] := x.nome;
            END LOOP;
        EXCEPTION WHEN OTHERS THEN
            v_dup := array_fill(NULL::integer, ARRAY[v_n]);
            v_dupnome := array_fill(NULL::text, ARRAY[v_n]);
        END;
        -- A punch of which no row at all is stored (any status), and which is the first of the
        -- run with its badge or PIS and moment, is new: its filing skips the look-ups of its row.
        -- A later one of the same key and moment finds the row the first one wrote.
        BEGIN
            FOR x IN
                WITH t AS MATERIALIZED (
                    SELECT u.i::integer AS i, u.c,
                           CASE WHEN u.c IS NULL AND nullif(btrim(u.p), '') IS NOT NULL
                                THEN coalesce(nullif(dbo.fn_pis_trim(btrim(u.p)), ''), btrim(u.p)) END AS p,
                           CASE WHEN btrim(u.h) ~ '^[0-9]{1,2}:[0-9]{2}$' AND btrim(u.d) <> '' THEN
                               to_date(btrim(u.d), 'DD/MM/YYYY')::timestamp
                               + (split_part(btrim(u.h), ':', 1)::integer * 60 + split_part(btrim(u.h), ':', 2)::integer)
                                 * interval '1 minute' END AS momento
                      FROM unnest(p_cracha, p_pis, p_data, p_hora) WITH ORDINALITY AS u(c, p, d, h, i)
                     WHERE u.i <= v_n),
                k AS (
                    SELECT t.*, row_number() OVER (PARTITION BY t.c, t.p, t.momento ORDER BY t.i) AS r
                      FROM t
                     WHERE t.momento IS NOT NULL AND (t.c IS NOT NULL OR t.p IS NOT NULL))
                SELECT k.i FROM k
                 WHERE k.r = 1
                   AND (k.c IS NULL OR NOT EXISTS (
                        SELECT 1 FROM dbo.marcacoes m
                         WHERE m.mrc_grupo = v_g AND m.mrc_cracha = k.c AND m.mrc_datahora = k.momento))
                   AND (k.c IS NOT NULL OR NOT EXISTS (
                        SELECT 1 FROM dbo.marcacoes m
                         WHERE m.mrc_grupo = v_g AND m.mrc_pis = k.p AND m.mrc_datahora = k.momento))
            LOOP
                v_nova[x.i] := v_dup[x.i] IS NULL;
            END LOOP;
        EXCEPTION WHEN OTHERS THEN
            v_nova := array_fill(false, ARRAY[v_n]);
        END;
    END IF;

    -- in the order of the run; each employee's waiting day is kept apart (v_emps: his place)
    v_emps := ARRAY(SELECT DISTINCT f FROM unnest(v_funcs) f WHERE f > 0 ORDER BY f);
    v_ne := coalesce(array_length(v_emps, 1), 0);
    s_dia := array_fill(NULL::date, ARRAY[greatest(v_ne, 1)]);
    s_slot := array_fill(0, ARRAY[greatest(v_ne, 1)]);
    s_ultima := array_fill(NULL::timestamp, ARRAY[greatest(v_ne, 1)]);
    v_ei := ARRAY(SELECT CASE WHEN u.f > 0 THEN array_position(v_emps, u.f) END
                    FROM unnest(v_funcs) WITH ORDINALITY AS u(f, i) ORDER BY u.i);
    FOR i IN 1 .. v_n LOOP
        ordem := i;
        IF v_funcs[i] = ANY (v_ocupados) THEN
            ret := 20;
            SELECT rtrim(f.func_nome) INTO r_funcnome FROM dbo.funcionarios f WHERE f.func_ind = v_funcs[i];
            erro := format('O funcionário %s está em uso por outra sessão (processamento do apontamento, importação ou '
                           'alteração de dias em andamento); a marcação não foi importada. Importe o arquivo novamente '
                           'mais tarde.', r_funcnome);
            RETURN NEXT;
            CONTINUE;
        END IF;
        IF v_dup[i] IS NOT NULL THEN
            ret := 7;
            r_funcnome := v_dupnome[i];
            erro := NULL;
            RETURN NEXT;
            CONTINUE;
        END IF;
        k := v_ei[i];
        BEGIN
            SELECT m.ret, m.r_funcnome, m.r_adiado_dia, m.r_adiado_slot, m.r_adiado_ultima INTO y
              FROM dbo.importar_marcacao(p_grupo => p_grupo, p_pis => p_pis[i], p_cracha => p_cracha[i],
                                         p_data => p_data[i], p_hora => p_hora[i], p_digitado => 0,
                                         -- the employee looked up above (a punch without a date is dated today there)
                                         p_func => CASE WHEN v_funcs[i] > 0 AND coalesce(btrim(p_data[i]), '') <> ''
                                                        THEN v_funcs[i] END,
                                         p_adiado_dia => s_dia[k], p_adiado_slot => CASE WHEN k IS NOT NULL THEN s_slot[k] END,
                                         p_adiado_ultima => s_ultima[k], p_nova => v_nova[i]) m;
            ret := y.ret;
            r_funcnome := rtrim(y.r_funcnome);
            erro := NULL;
            IF k IS NOT NULL THEN
                s_dia[k] := y.r_adiado_dia;
                s_slot[k] := y.r_adiado_slot;
                s_ultima[k] := y.r_adiado_ultima;
            END IF;
        EXCEPTION
            WHEN deadlock_detected OR lock_not_available THEN
                EXIT;
            WHEN OTHERS THEN
                ret := 20;
                r_funcnome := '';
                erro := SQLERRM;
        END;
        RETURN NEXT;
    END LOOP;
    -- the days still waiting, each once (a failure here undoes the whole run)
    FOR k IN 1 .. v_ne LOOP
        PERFORM dbo.tk_importacao_calcular_dia(v_emps[k], s_dia[k], s_slot[k]);
    END LOOP;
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
