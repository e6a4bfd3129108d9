-- Schedule, calculation, punch, justification, hour-bank and request objects that this program
-- never calls: other clients of the same database (the web and mobile front ends) call them. They
-- read and write the same tables through the same day builders, and every writer takes the
-- employee's lock (dbo.tk_bloquear_funcionario, registers/departamento_sessao.sql) that the day
-- builders and the punch import take, so a change made there waits for a build or an import of the
-- same employee here and the other way round.

-- Pays or discounts the weekly rest of the window around one date.
CREATE FUNCTION dbo.calcular_dsr(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    v_dia date := p_data::date;
    v_d date;
    v_ini date;
    v_fim date;
    v_domingo date;
    v_valor timestamp;
    v_valorfer timestamp;
    v_desconta boolean := false;
    v_soma integer;
    v_dias integer;
BEGIN
    SELECT fu.func_dt_adm::date AS adm, fu.func_valordsr, coalesce(fu.func_descdsr, 0) AS descdsr,
           coalesce(p.par_modo_calculo_ddsr, 0) AS modo, nullif(btrim(p.par_minddsr), '') AS minddsr,
           coalesce(p.par_calculo_ddsr_em_dias, 0) AS emdias, p.par_minddsr_dias,
           coalesce(p.par_pagar_dsr_em_feriados, 0) AS dsrferiados, nullif(btrim(p.par_valor_dsr_feriado), '') AS valorferiado
      INTO f
      FROM dbo.funcionarios fu LEFT JOIN dbo.parametros p ON p.par_ind = fu.func_tabparam
     WHERE fu.func_ind = p_func;
    IF NOT FOUND OR v_dia IS NULL THEN
        RETURN 0;
    END IF;
    PERFORM dbo.tk_bloquear_funcionario(p_func);

    -- 1. the window
    IF f.modo = 0 THEN
        v_d := CASE WHEN extract(isodow FROM v_dia) = 7 THEN v_dia - 2 ELSE v_dia END;
        v_ini := v_d - (extract(isodow FROM v_d)::integer - 1);
        v_fim := v_d + greatest(0, 5 - extract(isodow FROM v_d)::integer);
        v_domingo := v_dia + (7 - extract(isodow FROM v_dia)::integer);
    ELSE
        SELECT min(a.apo_data)::date INTO v_fim FROM dbo.aponta a
         WHERE a.apo_func = p_func AND a.apo_data >= v_dia AND a.apo_dsr = 1;
        IF v_fim IS NULL THEN
            RETURN 0;
        END IF;
        SELECT max(a.apo_data)::date + 1 INTO v_ini FROM dbo.aponta a
         WHERE a.apo_func = p_func AND a.apo_data < v_dia AND a.apo_dsr = 1;
        IF v_ini IS NULL AND f.adm < v_dia THEN
            v_ini := f.adm;
        END IF;
        v_ini := coalesce(v_ini, v_dia);
    END IF;
    IF f.adm IS NOT NULL AND v_ini < f.adm THEN
        v_ini := f.adm;
    END IF;

    -- 2. the value
    v_valorfer := CASE WHEN f.valorferiado IS NULL THEN timestamp '1900-01-01'
                       ELSE dbo.fn_hourlongtosmalldatetime(f.valorferiado) END;
    IF dbo.fn_data_eh_feriado(p_func, v_fim::timestamp) = 1 THEN
        v_valor := v_valorfer;
    ELSE
        v_valor := coalesce(f.func_valordsr, timestamp '1900-01-01');
    END IF;

    -- 3. discounted or paid
    IF f.descdsr = 1 AND f.minddsr IS NOT NULL THEN
        IF f.emdias = 1 THEN
            SELECT count(*) INTO v_dias FROM dbo.calculo c
             WHERE c.cal_func = p_func AND c.cal_data BETWEEN v_ini AND v_fim AND dbo.sdt_minutes(c.cal_faltahora) > 0;
            v_desconta := v_dias >= coalesce(f.par_minddsr_dias, 1);
        ELSE
            SELECT coalesce(sum(dbo.sdt_minutes(c.cal_desconto)), 0) INTO v_soma FROM dbo.calculo c
             WHERE c.cal_func = p_func AND c.cal_data BETWEEN v_ini AND v_fim;
            v_desconta := v_soma > dbo.fn_hourlongtominute(f.minddsr);
        END IF;
    END IF;

    -- 4. the rest days
    IF f.modo = 0 THEN
        UPDATE dbo.calculo c
           SET cal_dsr = CASE WHEN v_desconta THEN timestamp '1900-01-01' WHEN x.feriado THEN v_valorfer ELSE v_valor END,
               cal_ddsr = CASE WHEN NOT v_desconta THEN timestamp '1900-01-01' WHEN x.feriado THEN v_valorfer ELSE v_valor END
          FROM (SELECT a.apo_data, dbo.fn_data_eh_feriado(p_func, a.apo_data) = 1 AS feriado
                  FROM dbo.aponta a
                 WHERE a.apo_func = p_func AND a.apo_data BETWEEN v_ini AND v_domingo AND a.apo_dsr = 1) x
         WHERE c.cal_func = p_func AND c.cal_data = x.apo_data AND c.cal_apontado = 0
           AND (NOT x.feriado OR f.dsrferiados = 1);
    ELSE
        UPDATE dbo.calculo c
           SET cal_dsr = CASE WHEN v_desconta THEN timestamp '1900-01-01' ELSE v_valor END,
               cal_ddsr = CASE WHEN v_desconta THEN v_valor ELSE timestamp '1900-01-01' END
         WHERE c.cal_func = p_func AND c.cal_data = v_fim AND c.cal_apontado = 0;
    END IF;
    RETURN 0;
END
$$;
GO

-- Deletes the employee's day rows, justifications and punches of a range of days.
CREATE FUNCTION dbo.funcionario_apontamento_excluir(p_func integer, p_datainicial timestamp DEFAULT NULL,
                                                    p_datafinal timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_d1 date := coalesce(p_datainicial, timestamp '2000-01-01')::date;
    v_d2 date := coalesce(p_datafinal, timestamp '2050-12-31')::date;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    -- first: the delete trigger recomputes the days, which go next
    DELETE FROM dbo.justificativas WHERE jus_func = p_func AND jus_data >= v_d1 AND jus_data < v_d2 + 1;
    DELETE FROM dbo.aponta WHERE apo_func = p_func AND apo_data >= v_d1 AND apo_data < v_d2 + 1;
    DELETE FROM dbo.calculo WHERE cal_func = p_func AND cal_data >= v_d1 AND cal_data < v_d2 + 1;
    -- the last day is a whole day: its punches after midnight are in the range too
    DELETE FROM dbo.marcacoes WHERE mrc_func = p_func AND mrc_datahora >= v_d1 AND mrc_datahora < v_d2 + 1;
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.codhorario_escala_dia(p_func integer, p_data timestamp, p_escala integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_horario_escala_dia(p_func, p_data, p_escala)
$$;
GO

-- The rotation of the employee on a date (every rotation row when the date is NULL): the latest start.
CREATE FUNCTION dbo.fn_escala_funcionario_dia(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT h.hre_escala FROM dbo.horaescala h
     WHERE h.hre_func = p_func
       AND (p_data IS NULL OR (h.hre_datainicial::date <= p_data::date
                               AND (h.hre_datafinal IS NULL OR h.hre_datafinal::date >= p_data::date)))
     ORDER BY h.hre_datainicial DESC, h.hre_ind DESC
     LIMIT 1
$$;
GO

-- The schedule or day code of the day as the day builder chooses it, without extra type or rest;
-- a holiday counts whenever no rotation covers the date.
CREATE FUNCTION dbo.fn_expediente_funcionario_dia(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_h integer;
BEGIN
    SELECT x.ret INTO v_h FROM dbo.expediente_dia(p_func, p_data) x;
    IF v_h NOT IN (-998, -996, -994)
       AND NOT EXISTS (SELECT 1 FROM dbo.hmovel m WHERE m.hrm_func = p_func AND m.hrm_data = p_data::date
                          AND coalesce(m.hrm_horario, 0) <> 0)
       AND dbo.fn_escala_funcionario_dia(p_func, p_data) IS NULL
       AND dbo.fn_data_eh_feriado(p_func, p_data::date::timestamp) = 1 THEN
        v_h := -994;
    END IF;
    RETURN v_h;
END
$$;
GO

CREATE FUNCTION dbo.fn_funcionario_expedientes_mes(p_func integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(dbo.fn_expediente_funcionario_dia(p_func, d)::text, ',' ORDER BY d), '')
      FROM generate_series(p_datainicial::date::timestamp, p_datafinal::date::timestamp, interval '1 day') d
$$;
GO

CREATE FUNCTION dbo.fn_expediente_dia_periodo_tipo(p_func integer, p_data timestamp)
RETURNS char(1)
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN a.apo_h > 0 THEN dbo.fn_get_expediente_periodo_tipo(a.apo_h) END
      FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = p_data::date
$$;
GO

CREATE FUNCTION dbo.fn_dia_eh_dsr(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT a.apo_dsr FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = p_data::date
$$;
GO

CREATE FUNCTION dbo.fn_horario_aponta(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT a.apo_h FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = p_data::date
$$;
GO

-- A total over the days of a department's employees: 1 overtime (days with some), 2 discounts of
-- days without absence, 3 days with absence. An end after today stops today.
CREATE FUNCTION dbo.fn_calculo_periodo_total(p_tipo integer, p_setor integer, p_datainicial timestamp,
                                             p_datafinal timestamp, p_tudo integer DEFAULT 0)
RETURNS char(7)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_fim date := least(p_datafinal::date, current_date);
    v integer;
BEGIN
    SELECT CASE p_tipo
               WHEN 1 THEN coalesce(sum(x.extra) FILTER (WHERE x.extra > 0), 0)
               WHEN 2 THEN coalesce(sum(x.desconto) FILTER (WHERE x.falta = 0), 0)
               WHEN 3 THEN count(*) FILTER (WHERE x.falta > 0)
           END
      INTO v
      FROM (SELECT dbo.sdt_minutes(c.cal_extra) + dbo.sdt_minutes(c.cal_extraf) + dbo.sdt_minutes(c.cal_extran)
                   + dbo.sdt_minutes(c.cal_extranf) AS extra,
                   dbo.sdt_minutes(c.cal_desconto) AS desconto, dbo.sdt_minutes(c.cal_faltahora) AS falta
              FROM dbo.calculo c JOIN dbo.funcionarios f ON f.func_ind = c.cal_func
             WHERE dbo.fn_departamentopertencente(f.func_empresa, p_setor) = 1
               AND c.cal_data >= p_datainicial::date AND c.cal_data < v_fim + 1
               AND (coalesce(p_tudo, 0) = 1 OR c.cal_apontado = 0)) x;
    IF p_tipo = 3 THEN
        RETURN v::text;
    ELSIF p_tipo IN (1, 2) THEN
        RETURN dbo.fn_minutetohourlong(v);
    END IF;
    RETURN NULL;
END
$$;
GO

-- Hour-bank entries of the other client ---------------------------------------------------------

-- A manual entry of a day; without a value, the day's result for the status.
CREATE FUNCTION dbo.bancohoras_manual_w(p_func integer, p_data timestamp, p_valor text DEFAULT NULL,
                                        p_status integer DEFAULT 0, p_descricao text DEFAULT NULL,
                                        p_obs text DEFAULT NULL, p_usuario integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    c record;
    v_valor text := nullif(btrim(p_valor), '');
    v_status integer := p_status;
    v_desc text := p_descricao;
    v_ind integer;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    SELECT * INTO c FROM dbo.calculo WHERE cal_func = p_func AND cal_data = p_data::date;
    IF v_status <> dbo.tk_bco_avulso() AND v_valor IS NULL AND c.cal_func IS NOT NULL THEN
        v_valor := CASE v_status
                       WHEN dbo.tk_bco_extd_manual() THEN dbo.fn_gettime(c.cal_extra)
                       WHEN dbo.tk_bco_extn_manual() THEN dbo.fn_gettime(c.cal_extran)
                       WHEN dbo.tk_bco_extf_manual() THEN dbo.fn_gettime(c.cal_extraf)
                       WHEN dbo.tk_bco_extnf_manual() THEN dbo.fn_gettime(c.cal_extranf)
                       WHEN dbo.tk_bco_falta_manual() THEN dbo.fn_gettime(c.cal_faltahora)
                       WHEN dbo.tk_bco_desc_manual() THEN dbo.fn_gettime(c.cal_desconto)
                   END;
    END IF;
    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = p_data::date AND bco_status = v_status;
    IF v_status = dbo.tk_bco_desc_manual() AND c.cal_func IS NOT NULL AND c.cal_desconto = c.cal_atrb AND v_valor IS NOT NULL
       AND dbo.sdt_minutes(c.cal_desconto) = abs(dbo.fn_hourlongtominute(dbo.fn_hourlongtrim(v_valor))) THEN
        v_status := dbo.tk_bco_falta_manual();
    END IF;
    IF v_status IN (dbo.tk_bco_falta_manual(), dbo.tk_bco_desc_manual()) AND v_valor IS NOT NULL AND left(v_valor, 1) <> '-' THEN
        v_valor := '-' || v_valor;
    END IF;
    IF v_desc IS NULL THEN
        v_desc := CASE WHEN dbo.tk_bco_manual(v_status) THEN dbo.bancohoras_descricao_padrao(v_status) END;
    END IF;
    INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao, bco_obs, bco_usuario, bco_obs_data)
    VALUES (p_func, p_data::date, v_valor, v_status, left(v_desc, 80), p_obs, p_usuario, date_trunc('minute', localtimestamp))
    RETURNING bco_ind INTO v_ind;
    IF v_status <> dbo.tk_bco_avulso() THEN
        PERFORM dbo.calcular_apontamento(p_func, p_data::date::timestamp, p_data::date::timestamp, 1);
    END IF;
    RETURN v_ind;
END
$$;
GO

CREATE FUNCTION dbo.bancohoras_excluir(p_bcohoras integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_func integer;
    v_data timestamp;
BEGIN
    SELECT bco_func, bco_data INTO v_func, v_data FROM dbo.bcohoras WHERE bco_ind = p_bcohoras;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    PERFORM dbo.tk_bloquear_funcionario(v_func);
    DELETE FROM dbo.bcohoras WHERE bco_ind = p_bcohoras;
    PERFORM dbo.calcular_apontamento(v_func, v_data::date::timestamp, v_data::date::timestamp, 0);
    RETURN 0;
END
$$;
GO

-- Posts an amount of the bank to payroll: the bank gets it with the sign turned, the variable is
-- tied to that entry. One call is one statement: a refused variable leaves no bank entry.
CREATE FUNCTION dbo.bancohoras_lancamento_folha(p_func integer, p_data timestamp, p_evento integer, p_valor text,
                                                p_usuario integer, p_descricao text, p_datainicial timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_banco text;
    v_ind integer;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    IF left(p_valor, 1) = '-' THEN
        v_banco := substr(p_valor, 2);
    ELSE
        v_banco := '-' || btrim(p_valor);
    END IF;
    INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao)
    VALUES (p_func, p_data, v_banco,
            CASE WHEN left(v_banco, 1) = '-' THEN dbo.tk_bco_avulso_debito() ELSE dbo.tk_bco_avulso_credito() END,
            left(p_descricao, 80))
    RETURNING bco_ind INTO v_ind;
    INSERT INTO dbo.variaveis (var_func, var_evento, var_hora, var_mes, var_ano, var_lancadopor, var_lancadoem, var_bcohoras)
    VALUES (p_func, p_evento, p_valor, extract(month FROM p_datainicial)::integer, extract(year FROM p_datainicial)::integer,
            p_usuario, date_trunc('minute', localtimestamp), v_ind);
    RETURN v_ind;
END
$$;
GO

CREATE FUNCTION dbo.fn_banco_funcionario_data_tem_manual(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.bcohoras b WHERE b.bco_func = p_func AND b.bco_data = p_data::date
                                AND dbo.tk_bco_manual(b.bco_status)) THEN 1 ELSE 0 END
$$;
GO

-- Justifications of the other client ------------------------------------------------------------

-- Justifies a day for a login of the other client and accepts the employee's request about it;
-- the key of the new justification, or 0.
CREATE FUNCTION dbo.justificar_w(p_func integer, p_data timestamp, p_valor text DEFAULT '0:00',
                                 p_valornoturno text DEFAULT '0:00', p_extran text DEFAULT '0:00',
                                 p_descricao text DEFAULT NULL, p_tudo integer DEFAULT 1,
                                 p_logininterno integer DEFAULT NULL, p_ignorardescontozero integer DEFAULT 0,
                                 p_obs text DEFAULT NULL, p_motivo integer DEFAULT NULL, p_arquivo bytea DEFAULT NULL,
                                 p_arquivo_nome text DEFAULT NULL, p_arquivo_extensao text DEFAULT '',
                                 p_criar_apontamento integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    c record;
    v_ind integer;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    IF EXISTS (SELECT 1 FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia AND cal_apontado = 1) THEN
        RETURN 0;
    END IF;
    -- the delete trigger recomputes the day
    DELETE FROM dbo.justificativas WHERE jus_func = p_func AND jus_data = v_dia;
    IF coalesce(p_ignorardescontozero, 0) = 1 THEN
        SELECT cal_desconto, cal_faltahora INTO c FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia;
        IF coalesce(dbo.sdt_minutes(c.cal_desconto), 0) = 0 AND coalesce(dbo.sdt_minutes(c.cal_faltahora), 0) = 0 THEN
            RETURN 0;
        END IF;
    END IF;
    INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_valornoturno, jus_extran, jus_descricao, jus_tudo,
                                    jus_logininterno, jus_abonadoem, jus_obs, jus_motivo, jus_arquivo, jus_arquivo_nome,
                                    jus_arquivo_extensao)
    VALUES (p_func, v_dia, dbo.fn_hourlongtosmalldatetime(coalesce(nullif(btrim(p_valor), ''), '0:00')),
            dbo.fn_hourlongtosmalldatetime(coalesce(nullif(btrim(p_valornoturno), ''), '0:00')),
            dbo.fn_hourlongtosmalldatetime(coalesce(nullif(btrim(p_extran), ''), '0:00')),
            left(p_descricao, 50), p_tudo, p_logininterno, date_trunc('minute', localtimestamp), p_obs, p_motivo,
            p_arquivo, p_arquivo_nome, p_arquivo_extensao)
    RETURNING jus_ind INTO v_ind;
    UPDATE dbo.memorandos SET memo_status = dbo.tk_memo_aceito(), memo_avaliado_por = p_logininterno,
                              memo_avaliado_em = date_trunc('minute', localtimestamp)
     WHERE memo_func = p_func AND memo_data = v_dia AND memo_tipo = dbo.tk_memo_abono();
    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia
       AND bco_status IN (dbo.tk_bco_falta(), dbo.tk_bco_desc());
    IF coalesce(p_criar_apontamento, 0) = 1 THEN
        PERFORM dbo.criar_apontamento(p_func, v_dia::timestamp, v_dia::timestamp, 0);
    END IF;
    RETURN v_ind;
END
$$;
GO

CREATE FUNCTION dbo.justificativa_excluir(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    DELETE FROM dbo.justificativas WHERE jus_func = p_func AND jus_data = p_data::date;
    PERFORM dbo.criar_apontamento(p_func, p_data::date::timestamp, p_data::date::timestamp, 0);
    RETURN 0;
END
$$;
GO

-- Punches of the other client -------------------------------------------------------------------

-- Empties one slot (1 to 4) of a day row: its punch and its occurrence.
CREATE FUNCTION dbo.tk_esvaziar_slot(p_func integer, p_data timestamp, p_slot integer)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    UPDATE dbo.aponta
       SET apo_marcacao1 = CASE WHEN p_slot = 1 THEN NULL ELSE apo_marcacao1 END,
           apo_ocorrencia1 = CASE WHEN p_slot = 1 THEN NULL ELSE apo_ocorrencia1 END,
           apo_marcacao2 = CASE WHEN p_slot = 2 THEN NULL ELSE apo_marcacao2 END,
           apo_ocorrencia2 = CASE WHEN p_slot = 2 THEN NULL ELSE apo_ocorrencia2 END,
           apo_marcacao3 = CASE WHEN p_slot = 3 THEN NULL ELSE apo_marcacao3 END,
           apo_ocorrencia3 = CASE WHEN p_slot = 3 THEN NULL ELSE apo_ocorrencia3 END,
           apo_marcacao4 = CASE WHEN p_slot = 4 THEN NULL ELSE apo_marcacao4 END,
           apo_ocorrencia4 = CASE WHEN p_slot = 4 THEN NULL ELSE apo_ocorrencia4 END
     WHERE apo_func = p_func AND apo_data = p_data::date AND p_slot BETWEEN 1 AND 4;
    RETURN 0;
END
$$;
GO

-- Whether the employee's day is closed.
CREATE FUNCTION dbo.tk_dia_fechado(p_func integer, p_data timestamp)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM dbo.calculo WHERE cal_func = p_func AND cal_data = p_data::date AND cal_apontado = 1)
$$;
GO

-- Removes a punch by its moment. Only a typed punch (neither PIS nor badge) leaves the punch
-- table: an imported one is the clock's record and only leaves the slot. A closed day is not touched.
CREATE FUNCTION dbo.marcacao_excluir(p_func integer, p_marcacao timestamp, p_marcacao_index integer DEFAULT 0,
                                     p_data timestamp DEFAULT NULL, p_usuario integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    IF p_data IS NOT NULL AND dbo.tk_dia_fechado(p_func, p_data) THEN
        RETURN 0;
    END IF;
    IF p_marcacao_index BETWEEN 1 AND 4 AND p_data IS NOT NULL THEN
        PERFORM dbo.tk_esvaziar_slot(p_func, p_data, p_marcacao_index);
    END IF;
    DELETE FROM dbo.marcacoes
     WHERE mrc_func = p_func AND mrc_datahora = p_marcacao AND mrc_pis IS NULL AND mrc_cracha IS NULL;
    IF p_marcacao_index > 0 AND p_data IS NOT NULL THEN
        PERFORM dbo.criar_apontamento(p_func, p_data::date::timestamp, p_data::date::timestamp, 0);
    END IF;
    RETURN 0;
END
$$;
GO

-- Removes a punch by its key: the slot it fills is emptied; a typed punch also leaves the table.
CREATE FUNCTION dbo.marcacao_excluir_w(p_marcacao_ind integer, p_criar_apontamento integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    m record;
BEGIN
    SELECT mrc_func, mrc_dataap, coalesce(mrc_marc_index, 0) AS idx, (mrc_pis IS NULL AND mrc_cracha IS NULL) AS digitada
      INTO m FROM dbo.marcacoes WHERE mrc_ind = p_marcacao_ind;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    PERFORM dbo.tk_bloquear_funcionario(m.mrc_func);
    IF m.mrc_dataap IS NOT NULL AND dbo.tk_dia_fechado(m.mrc_func, m.mrc_dataap) THEN
        RETURN 0;
    END IF;
    IF m.idx BETWEEN 1 AND 4 AND m.mrc_dataap IS NOT NULL THEN
        PERFORM dbo.tk_esvaziar_slot(m.mrc_func, m.mrc_dataap, m.idx);
    END IF;
    IF m.digitada THEN
        DELETE FROM dbo.marcacoes WHERE mrc_ind = p_marcacao_ind;
    END IF;
    IF coalesce(p_criar_apontamento, 0) = 1 AND m.mrc_dataap IS NOT NULL THEN
        PERFORM dbo.criar_apontamento(m.mrc_func, m.mrc_dataap::date::timestamp, m.mrc_dataap::date::timestamp, 0);
    END IF;
    RETURN 0;
END
$$;
GO

-- Puts a stored punch into a slot (1 to 4) of a day; the punch that held the slot is left out of
-- every band. A slot that was empty gets the punch's occurrence as the day builder
-- writes it ('I' typed, 'O' clock), so the pair stays whole in the legal files. The slot is a
-- person's: a rebuild keeps the punch there. The slot the punch was filed into (on an open day)
-- lets it go: a punch is in one slot. A closed day is not touched. The days are then left as a
-- rebuild leaves them (p_criar_apontamento is no longer needed for that).
CREATE FUNCTION dbo.marcacao_realocar(p_func integer, p_data timestamp, p_marcacao_index integer, p_marcacao integer,
                                      p_usuario integer DEFAULT NULL, p_criar_apontamento integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_momento timestamp;
    v_antes timestamp;
    v_variavel boolean;
    v_ocor char(1);
    v_dia date := p_data::date;
    v_de date;
    v_de_slot integer;
    v_de_status integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func] || ARRAY(SELECT m.mrc_func FROM dbo.marcacoes m WHERE m.mrc_ind = p_marcacao));
    END IF;
    SELECT mrc_datahora, CASE WHEN mrc_cracha IS NULL AND mrc_pis IS NULL THEN 'I' ELSE 'O' END,
           mrc_dataap::date, mrc_marc_index, mrc_status
      INTO v_momento, v_ocor, v_de, v_de_slot, v_de_status FROM dbo.marcacoes WHERE mrc_ind = p_marcacao;
    IF NOT FOUND OR p_marcacao_index IS NULL OR p_marcacao_index NOT BETWEEN 1 AND 4 THEN
        RETURN 0;
    END IF;
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    IF dbo.tk_dia_fechado(p_func, v_dia) THEN
        RETURN 0;
    END IF;
    IF dbo.tk_mrc_no_dia(v_de_status) AND v_de_slot BETWEEN 1 AND 4 AND NOT (v_de = v_dia AND v_de_slot = p_marcacao_index)
       AND NOT dbo.tk_dia_fechado(p_func, v_de)
       AND (SELECT (ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4])[v_de_slot]
              FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = v_de) = v_momento THEN
        PERFORM dbo.tk_esvaziar_slot(p_func, v_de, v_de_slot);
    END IF;
    SELECT CASE p_marcacao_index WHEN 1 THEN apo_marcacao1 WHEN 2 THEN apo_marcacao2
                                 WHEN 3 THEN apo_marcacao3 ELSE apo_marcacao4 END, apo_hv IS NOT NULL
      INTO v_antes, v_variavel FROM dbo.aponta WHERE apo_func = p_func AND apo_data = v_dia;
    UPDATE dbo.aponta
       SET apo_marcacao1 = CASE WHEN p_marcacao_index = 1 THEN v_momento ELSE apo_marcacao1 END,
           apo_ocorrencia1 = CASE WHEN p_marcacao_index = 1 AND apo_ocorrencia1 IS NULL THEN v_ocor ELSE apo_ocorrencia1 END,
           apo_marcacao2 = CASE WHEN p_marcacao_index = 2 THEN v_momento ELSE apo_marcacao2 END,
           apo_ocorrencia2 = CASE WHEN p_marcacao_index = 2 AND apo_ocorrencia2 IS NULL THEN v_ocor ELSE apo_ocorrencia2 END,
           apo_marcacao3 = CASE WHEN p_marcacao_index = 3 THEN v_momento ELSE apo_marcacao3 END,
           apo_ocorrencia3 = CASE WHEN p_marcacao_index = 3 AND apo_ocorrencia3 IS NULL THEN v_ocor ELSE apo_ocorrencia3 END,
           apo_marcacao4 = CASE WHEN p_marcacao_index = 4 THEN v_momento ELSE apo_marcacao4 END,
           apo_ocorrencia4 = CASE WHEN p_marcacao_index = 4 AND apo_ocorrencia4 IS NULL THEN v_ocor ELSE apo_ocorrencia4 END
     WHERE apo_func = p_func AND apo_data = v_dia;
    UPDATE dbo.marcacoes
       SET mrc_dataap = v_dia::timestamp, mrc_marc_index = p_marcacao_index, mrc_index_forcado = 1,
           mrc_status = CASE WHEN p_marcacao_index IN (1, 3) THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END
     WHERE mrc_ind = p_marcacao;
    -- the punch row filed into that slot (a variable day stores slot 0), never another punch of the
    -- same minute: the lunch break a slot 1 assumes ('P') has no row and puts nobody out
    IF v_antes IS NOT NULL THEN
        UPDATE dbo.marcacoes SET mrc_status = dbo.tk_mrc_fora_das_faixas(), mrc_index_forcado = 0
         WHERE mrc_func = p_func AND mrc_dataap = v_dia AND mrc_datahora = v_antes
           AND coalesce(mrc_marc_index, 0) = CASE WHEN v_variavel THEN 0 ELSE p_marcacao_index END
           AND dbo.tk_mrc_no_dia(mrc_status) AND mrc_ind <> p_marcacao;
    END IF;
    -- the days it left and went to as a rebuild leaves them (the punch that held the slot filed
    -- again by band), whether or not the caller asked for the calculation
    PERFORM dbo.tk_dias_refazer(p_func, least(v_dia, coalesce(v_de, v_dia)) - 1,
                                greatest(v_dia, coalesce(v_de, v_dia)) + 1);
    RETURN 0;
END
$$;
GO

-- Disregards a punch by its key; the rebuild of its day leaves it out of the slots.
CREATE FUNCTION dbo.w_marcacao_desconsiderar(p_marcacao integer, p_usuario integer, p_obs text DEFAULT NULL,
                                             p_motivo integer DEFAULT NULL, p_criar_apontamento integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    m record;
BEGIN
    SELECT mrc_func, mrc_dataap INTO m FROM dbo.marcacoes WHERE mrc_ind = p_marcacao;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    PERFORM dbo.tk_bloquear_funcionario(m.mrc_func);
    IF m.mrc_dataap IS NOT NULL AND dbo.tk_dia_fechado(m.mrc_func, m.mrc_dataap) THEN
        RETURN 0;
    END IF;
    UPDATE dbo.marcacoes SET mrc_status = dbo.tk_mrc_desconsiderada(), mrc_obs_usuario = p_usuario,
                             mrc_obs_data = date_trunc('minute', localtimestamp), mrc_obs = left(p_obs, 100),
                             mrc_motivo = p_motivo
     WHERE mrc_ind = p_marcacao;
    IF coalesce(p_criar_apontamento, 0) = 1 AND m.mrc_dataap IS NOT NULL THEN
        PERFORM dbo.criar_apontamento(m.mrc_func, m.mrc_dataap::date::timestamp, m.mrc_dataap::date::timestamp, 1);
    END IF;
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.fn_funcionario_tem_marcacao_desconsiderada(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.marcacoes m WHERE m.mrc_func = p_func AND m.mrc_dataap = p_data::date
                                AND m.mrc_status = dbo.tk_mrc_desconsiderada()) THEN 1 ELSE 0 END
$$;
GO

CREATE FUNCTION dbo.datas_apontamento_com_marcacoes(p_depto integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE(apo_data timestamp)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT a.apo_data FROM dbo.aponta a JOIN dbo.funcionarios f ON f.func_ind = a.apo_func
     WHERE dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1
       AND a.apo_data >= p_datainicial::date AND a.apo_data < p_datafinal::date + 1
       AND (a.apo_marcacao1 IS NOT NULL OR a.apo_marcacao2 IS NOT NULL OR a.apo_marcacao3 IS NOT NULL
            OR a.apo_marcacao4 IS NOT NULL)
     ORDER BY 1
$$;
GO

CREATE FUNCTION dbo.datas_com_marcacoes_invalidas(p_depto integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE(data date)
LANGUAGE sql STABLE AS $$
    SELECT DISTINCT m.mrc_datahora::date FROM dbo.marcacoes m JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func
     WHERE dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1 AND m.mrc_status = dbo.tk_mrc_fora_das_faixas()
       AND m.mrc_datahora >= p_datainicial::date AND m.mrc_datahora < p_datafinal::date + 1
     ORDER BY 1
$$;
GO

-- Requests of the other client ------------------------------------------------------------------

-- Files a request (one per employee, day and type) or adds to it; the key of the new message.
CREATE FUNCTION dbo.memorando_salvar(p_func integer, p_data timestamp, p_tipo integer, p_texto text,
                                     p_hora1 timestamp DEFAULT NULL, p_hora2 timestamp DEFAULT NULL,
                                     p_hora3 timestamp DEFAULT NULL, p_hora4 timestamp DEFAULT NULL,
                                     p_logininterno integer DEFAULT NULL, p_arquivo bytea DEFAULT NULL,
                                     p_arquivo_nome text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_memo integer;
    v_ind integer;
BEGIN
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    SELECT memo_ind INTO v_memo FROM dbo.memorandos
     WHERE memo_func = p_func AND memo_data = p_data::date AND memo_tipo = p_tipo
     ORDER BY memo_ind LIMIT 1;
    IF NOT FOUND THEN
        INSERT INTO dbo.memorandos (memo_func, memo_data, memo_tipo, memo_status, memo_data_solicitacao)
        VALUES (p_func, p_data::date, p_tipo, dbo.tk_memo_aberto(), date_trunc('minute', localtimestamp))
        RETURNING memo_ind INTO v_memo;
    END IF;
    INSERT INTO dbo.marcacoesmemorando (mrcm_memorando, mrcm_datahora, mrcm_status, mrcm_index)
    SELECT v_memo, h.hora, 0, h.idx
      FROM unnest(ARRAY[p_hora1, p_hora2, p_hora3, p_hora4]) WITH ORDINALITY AS h(hora, idx)
     WHERE h.hora IS NOT NULL
     ORDER BY h.idx;
    INSERT INTO dbo.memorandostextos (memot_memorando, memot_texto, memot_login_interno, memot_arquivo, memot_arquivo_nome)
    VALUES (v_memo, p_texto, p_logininterno, p_arquivo, left(p_arquivo_nome, 100))
    RETURNING memot_ind INTO v_ind;
    RETURN v_ind;
END
$$;
GO

CREATE FUNCTION dbo.memorando_mensagem(p_memorando integer, p_texto text, p_logininterno integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ind integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(
            ARRAY(SELECT m.memo_func FROM dbo.memorandos m WHERE m.memo_ind = p_memorando));
    END IF;
    INSERT INTO dbo.memorandostextos (memot_memorando, memot_texto, memot_login_interno)
    VALUES (p_memorando, p_texto, p_logininterno)
    RETURNING memot_ind INTO v_ind;
    RETURN v_ind;
END
$$;
GO

CREATE FUNCTION dbo.memorando_rejeitar(p_memorando integer, p_texto text, p_logininterno integer)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(
            ARRAY(SELECT m.memo_func FROM dbo.memorandos m WHERE m.memo_ind = p_memorando));
    END IF;
    UPDATE dbo.memorandos SET memo_status = dbo.tk_memo_rejeitado() WHERE memo_ind = p_memorando;
    RETURN dbo.memorando_mensagem(p_memorando, p_texto, p_logininterno);
END
$$;
GO

CREATE FUNCTION dbo.fn_get_memorando_tipo_descricao(p_tipo integer)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_tipo
               WHEN dbo.tk_memo_abono() THEN 'Solicitação de Abono'
               WHEN dbo.tk_memo_horas_extras() THEN 'Pedido de Autorização de Horas Extras'
               WHEN dbo.tk_memo_banco_horas() THEN 'Solicitação de Banco de Horas'
               WHEN dbo.tk_memo_ferias() THEN 'Solicitação de Férias'
               WHEN dbo.tk_memo_inclusao_marcacoes() THEN 'Solicitação de Inclusão de Marcações'
           END
$$;
GO

CREATE FUNCTION dbo.fn_memorando_status_descricao(p_status integer)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_status WHEN dbo.tk_memo_aceito() THEN 'Solicitação Aceita'
                         WHEN dbo.tk_memo_rejeitado() THEN 'Solicitação Rejeitada' END
$$;
GO
