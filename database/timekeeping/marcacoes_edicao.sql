-- Day edits of the punch grid: typing a punch into a slot, disregarding one, and disregarding the
-- overtime of a day's first entry and last exit. Each takes the employee's lock before it reads
-- the day, so what it checks is what it writes, whatever an import or a period run does meanwhile.
-- A closed day (cal_apontado = 1) refuses the single-day edits with a message; the list edit
-- (extras_desconsiderar) leaves it as it is and answers 0.

CREATE FUNCTION dbo.tk_dia_fechado_erro(p_func integer, p_data timestamp)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = p_data::date AND c.cal_apontado = 1) THEN
        RAISE EXCEPTION 'O dia % está marcado como apontado e não pode ser alterado. Desmarque-o como apontado antes de alterá-lo.',
            to_char(p_data, 'DD/MM/YYYY') USING ERRCODE = 'P0001';
    END IF;
END
$$;
GO

-- Files a typed punch into a slot of a day. Nothing happens without a day row (0). A day without
-- schedule (day off, weekly rest, holiday) has no slot to take it and would not count it: refused,
-- with what gives it a place. The slot must still be empty and the minute free for the employee: a
-- dialog opened on an older look at the day never overwrites a punch or stores one twice. A
-- variable day stores no slot: the punch goes where a rebuild files it, by the day's band in time
-- order among its punches, whatever slot it was typed into; only a day whose eight slots are all
-- filled refuses it for want of room, and one that no band takes is refused as not included.
-- Returns the filing status (1 or 2).
CREATE FUNCTION dbo.marcacao_digitar(p_func integer, p_data timestamp, p_marcacao timestamp, p_marcacao_index integer,
    p_usuario integer, p_obs text DEFAULT NULL, p_motivo integer DEFAULT NULL, p_criar_apontamento integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    a record;
    v_ret integer;
    v_momento timestamp := date_trunc('minute', p_marcacao);
    v_marcas timestamp[];
    v_slot integer := p_marcacao_index;
    v_rotulo text;
BEGIN
    IF p_marcacao_index IS NULL OR p_marcacao_index NOT BETWEEN 1 AND 8 THEN
        RAISE EXCEPTION 'Posição de marcação inválida: %.', p_marcacao_index;
    END IF;
    IF v_momento IS NULL OR abs(v_momento::date - p_data::date) > 1 THEN
        RAISE EXCEPTION 'A marcação digitada deve estar no dia do apontamento, no anterior ou no seguinte.';
    END IF;
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    SELECT * INTO a FROM dbo.aponta WHERE apo_func = p_func AND apo_data = p_data::date;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    PERFORM dbo.tk_dia_fechado_erro(p_func, p_data);
    IF coalesce(a.apo_h, 0) <= 0 THEN
        v_rotulo := nullif(dbo.fn_get_codigo_expediente(a.apo_h), '');
        RAISE EXCEPTION '%: não tem posição de marcação que receba a digitada. Nada foi gravado; para que ela conte, %.',
            CASE WHEN v_rotulo IS NULL THEN format('O dia %s não tem expediente', to_char(p_data, 'DD/MM/YYYY'))
                 ELSE format('O dia %s é %s, sem expediente', to_char(p_data, 'DD/MM/YYYY'), v_rotulo) END,
            dbo.tk_texto_dia_sem_expediente();
    END IF;
    v_marcas := ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                      a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8];
    IF v_marcas[v_slot] IS NOT NULL
       AND (a.apo_hv IS NOT NULL
            OR EXISTS (SELECT 1 FROM dbo.expedientes e WHERE e.int_ind = a.apo_h AND e.int_tipotempo = 'V')) THEN
        v_slot := array_position(v_marcas, NULL);
        IF v_slot IS NULL THEN
            RAISE EXCEPTION 'O dia % já tem as 8 marcações; a de % não cabe nele. Nada foi gravado.',
                to_char(p_data, 'DD/MM/YYYY'), to_char(v_momento, 'DD/MM/YYYY HH24:MI');
        END IF;
    ELSIF v_marcas[v_slot] IS NOT NULL THEN
        RAISE EXCEPTION 'A %ª marcação do dia % já foi preenchida enquanto a digitação estava aberta. Nada foi gravado; abra a digitação novamente.',
            p_marcacao_index, to_char(p_data, 'DD/MM/YYYY');
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.marcacoes m WHERE m.mrc_func = p_func AND m.mrc_datahora = v_momento) THEN
        RAISE EXCEPTION 'Já existe uma marcação do funcionário em %. Nada foi gravado.', to_char(v_momento, 'DD/MM/YYYY HH24:MI');
    END IF;
    SELECT t.ret INTO v_ret
      FROM dbo.importar_marcacao(p_momento => v_momento, p_func => p_func, p_digitado => 1, p_dataap => p_data,
                                 p_mrc_index => v_slot, p_usuario => p_usuario, p_obs => p_obs,
                                 p_motivo => p_motivo) t;
    IF NOT dbo.tk_mrc_no_dia(v_ret) THEN
        RAISE EXCEPTION 'A marcação de % não pôde ser incluída (%).', to_char(v_momento, 'DD/MM/YYYY HH24:MI'),
            rtrim(coalesce(dbo.tk_marcacao_status_texto(v_ret), v_ret::text));
    END IF;
    UPDATE dbo.memorandos SET memo_status = dbo.tk_memo_aceito()
     WHERE memo_func = p_func AND memo_data = p_data::date AND memo_tipo = dbo.tk_memo_inclusao_marcacoes()
       AND memo_status <> dbo.tk_memo_aceito();
    IF coalesce(p_criar_apontamento, 0) = 1 THEN
        PERFORM dbo.criar_apontamento(p_func, p_data::date::timestamp, p_data::date::timestamp);
    END IF;
    RETURN v_ret;
END
$$;
GO

-- Marks the stored punch of a day (its moment, filed into that day) as disregarded, with the user,
-- the time and the reason, and empties its slot of the day row (slots 1 to 4; a variable day's
-- slots go with the day's recreation, which the caller runs). Returns the punch key.
CREATE FUNCTION dbo.marcacao_desconsiderar(p_func integer, p_data timestamp, p_marcacao timestamp, p_marcacao_index integer,
    p_usuario integer, p_obs text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_key integer;
    v_momento timestamp := date_trunc('minute', p_marcacao);
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    PERFORM dbo.tk_dia_fechado_erro(p_func, p_data);
    UPDATE dbo.marcacoes SET mrc_status = dbo.tk_mrc_desconsiderada(), mrc_obs_usuario = p_usuario,
           mrc_obs_data = date_trunc('minute', localtimestamp),
           mrc_obs = left(p_obs, 100)
     WHERE mrc_ind = (SELECT m.mrc_ind FROM dbo.marcacoes m
                       WHERE m.mrc_func = p_func AND m.mrc_dataap = p_data::date AND m.mrc_datahora = v_momento
                         AND m.mrc_status <> dbo.tk_mrc_desconsiderada()
                       ORDER BY m.mrc_ind LIMIT 1)
    RETURNING mrc_ind INTO v_key;
    IF v_key IS NULL THEN
        RAISE EXCEPTION 'A marcação de % não está mais no dia %. Nada foi alterado; abra a janela novamente.',
            to_char(v_momento, 'DD/MM/YYYY HH24:MI'), to_char(p_data, 'DD/MM/YYYY');
    END IF;
    IF p_marcacao_index BETWEEN 1 AND 4 THEN
        UPDATE dbo.aponta SET
            apo_marcacao1 = CASE WHEN p_marcacao_index = 1 THEN NULL ELSE apo_marcacao1 END,
            apo_ocorrencia1 = CASE WHEN p_marcacao_index = 1 THEN NULL ELSE apo_ocorrencia1 END,
            apo_marcacao2 = CASE WHEN p_marcacao_index = 2 THEN NULL ELSE apo_marcacao2 END,
            apo_ocorrencia2 = CASE WHEN p_marcacao_index = 2 THEN NULL ELSE apo_ocorrencia2 END,
            apo_marcacao3 = CASE WHEN p_marcacao_index = 3 THEN NULL ELSE apo_marcacao3 END,
            apo_ocorrencia3 = CASE WHEN p_marcacao_index = 3 THEN NULL ELSE apo_ocorrencia3 END,
            apo_marcacao4 = CASE WHEN p_marcacao_index = 4 THEN NULL ELSE apo_marcacao4 END,
            apo_ocorrencia4 = CASE WHEN p_marcacao_index = 4 THEN NULL ELSE apo_ocorrencia4 END
         WHERE apo_func = p_func AND apo_data = p_data::date;
    END IF;
    RETURN v_key;
END
$$;
GO

-- The overtime of a day's first entry and last exit goes: a punch 1 (4) that started overtime is
-- disregarded with the reason and the schedule's entry (exit) time on the day (apo_h1, apo_h4) typed
-- in its place; then the
-- day is recreated. Returns how many punches were replaced; 0 on a closed day or a day without
-- overtime.
CREATE FUNCTION dbo.extras_desconsiderar(p_func integer, p_data timestamp, p_usuario integer, p_motivo text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    c record;
    p record;
    a record;
    v_dia timestamp := p_data::date::timestamp;
    n integer := 0;
    s integer;
    v_marc timestamp;
    v_h timestamp;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    SELECT * INTO c FROM dbo.calculo WHERE cal_func = p_func AND cal_data = p_data::date;
    IF NOT FOUND OR c.cal_apontado = 1
       OR coalesce(dbo.sdt_minutes(c.cal_extra), 0) = 0 AND coalesce(dbo.sdt_minutes(c.cal_extran), 0) = 0 THEN
        RETURN 0;
    END IF;
    SELECT * INTO p FROM dbo.preaponta WHERE papo_func = p_func AND papo_data = p_data::date ORDER BY papo_ind LIMIT 1;
    SELECT * INTO a FROM dbo.aponta WHERE apo_func = p_func AND apo_data = p_data::date;
    IF p IS NULL OR a IS NULL THEN
        RETURN 0;
    END IF;
    FOREACH s IN ARRAY ARRAY[1, 4] LOOP
        IF s = 1 AND p.papo_extra1_inicio IS NULL AND p.papo_extran1_inicio IS NULL THEN
            CONTINUE;
        END IF;
        IF s = 4 AND p.papo_extra4_inicio IS NULL AND p.papo_extran4_inicio IS NULL THEN
            CONTINUE;
        END IF;
        v_marc := CASE s WHEN 1 THEN a.apo_marcacao1 ELSE a.apo_marcacao4 END;
        v_h := CASE s WHEN 1 THEN a.apo_h1 ELSE a.apo_h4 END;
        -- only a punch of the clock or a typed one has a row to disregard; a pre-assigned slot has none
        IF v_marc IS NULL OR v_h IS NULL OR coalesce(CASE s WHEN 1 THEN a.apo_ocorrencia1 ELSE a.apo_ocorrencia4 END, '') = 'P' THEN
            CONTINUE;
        END IF;
        PERFORM dbo.marcacao_desconsiderar(p_func, v_dia, v_marc, s, p_usuario, p_motivo);
        PERFORM dbo.marcacao_digitar(p_func, v_dia, v_h, s, p_usuario, p_motivo);
        n := n + 1;
    END LOOP;
    IF n > 0 THEN
        PERFORM dbo.criar_apontamento(p_func, v_dia, v_dia);
    END IF;
    RETURN n;
END
$$;
GO
