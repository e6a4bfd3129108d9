-- Report procedures and lists that this program never calls: other clients of the database (web
-- and mobile front ends) call them. Departments come as a key (with their sub-departments),
-- employees marked for deletion are left out, dates are formatted for display where named so.

-- An employee of the department or one of its sub-departments, not marked for deletion: the
-- employees of a department in every report below.
CREATE FUNCTION dbo.fn_funcionario_do_departamento_w(p_empresa integer, p_marcado_exclusao integer, p_depto integer)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT p_marcado_exclusao = 0 AND dbo.fn_departamentopertencente(p_empresa, p_depto) = 1
$$;
GO

-- Day labels and punch texts --------------------------------------------------------------------

-- A schedule or day code as text: the code's name, a fixed schedule's times, a variable one's hours.
CREATE FUNCTION dbo.fn_expediente_descricao(p_expediente integer)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT CASE p_expediente
               WHEN -990 THEN 'Folga'
               WHEN -999 THEN 'DSR'
               WHEN -998 THEN 'Afastado'
               WHEN -997 THEN 'Desconto DSR'
               WHEN -996 THEN 'Férias'
               WHEN -994 THEN 'Feriado'
               ELSE (SELECT CASE WHEN e.int_tipotempo = 'V' OR e.int_hv IS NOT NULL
                                 THEN 'Tempo: ' || btrim(e.int_hv)
                                 WHEN e.int_periodo_unico = 1
                                 THEN concat_ws(' ', dbo.fn_gettimefull(e.int_hora1), dbo.fn_gettimefull(e.int_hora2))
                                 ELSE concat_ws(' ', dbo.fn_gettimefull(e.int_hora1), dbo.fn_gettimefull(e.int_hora2),
                                                dbo.fn_gettimefull(e.int_hora3), dbo.fn_gettimefull(e.int_hora4)) END
                       FROM dbo.expedientes e WHERE e.int_ind = p_expediente)
           END
$$;
GO

-- The clock's punches filed into the day (neither typed nor pre-assigned), "hh:mm" joined by blanks.
CREATE FUNCTION dbo.fn_marcacoes_dia_reais(p_func integer, p_data timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(to_char(m.mrc_datahora, 'HH24:MI'), ' ' ORDER BY m.mrc_datahora, m.mrc_ind), '')
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func AND m.mrc_dataap = p_data::date AND m.mrc_status <> dbo.tk_mrc_desconsiderada()
       AND (m.mrc_pis IS NOT NULL OR m.mrc_cracha IS NOT NULL)
$$;
GO

-- The typed punches filed into the day, "hh:mm" joined by blanks.
CREATE FUNCTION dbo.fn_marcacoes_dia_lancadas(p_func integer, p_data timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(to_char(m.mrc_datahora, 'HH24:MI'), ' ' ORDER BY m.mrc_datahora, m.mrc_ind), '')
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func AND m.mrc_dataap = p_data::date AND m.mrc_status <> dbo.tk_mrc_desconsiderada()
       AND m.mrc_pis IS NULL AND m.mrc_cracha IS NULL
$$;
GO

-- The day's treated punches: "hh:mm:ss letter note¨" each (I typed, N outside the bands,
-- D disregarded, P pre-assigned), in time order.
CREATE FUNCTION dbo.fn_string_ocorrencias_dia(p_func integer, p_data timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce(string_agg(to_char(x.hora, 'HH24:MI:SS') || ' ' || x.letra || ' ' || coalesce(x.obs, '') || '¨',
                               '' ORDER BY x.hora, x.letra), '')
      FROM (SELECT m.mrc_datahora AS hora,
                   CASE WHEN m.mrc_status = dbo.tk_mrc_desconsiderada() THEN 'D'
                        WHEN m.mrc_status = dbo.tk_mrc_fora_das_faixas() THEN 'N' ELSE 'I' END AS letra,
                   btrim(m.mrc_obs) AS obs
              FROM dbo.marcacoes m
             WHERE m.mrc_func = p_func
               AND (m.mrc_dataap = p_data::date OR (m.mrc_dataap IS NULL AND m.mrc_datahora::date = p_data::date))
               AND (m.mrc_status IN (dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_desconsiderada())
                    OR (m.mrc_pis IS NULL AND m.mrc_cracha IS NULL))
            UNION ALL
            SELECT s.hora, 'P', NULL
              FROM dbo.aponta a,
                   LATERAL (VALUES (a.apo_marcacao1, a.apo_ocorrencia1), (a.apo_marcacao2, a.apo_ocorrencia2),
                                   (a.apo_marcacao3, a.apo_ocorrencia3), (a.apo_marcacao4, a.apo_ocorrencia4),
                                   (a.apo_marcacao5, a.apo_ocorrencia5), (a.apo_marcacao6, a.apo_ocorrencia6),
                                   (a.apo_marcacao7, a.apo_ocorrencia7), (a.apo_marcacao8, a.apo_ocorrencia8)) s(hora, ocor)
             WHERE a.apo_func = p_func AND a.apo_data = p_data::date AND s.ocor = 'P' AND s.hora IS NOT NULL) x
$$;
GO

CREATE FUNCTION dbo.fn_funcionario_tem_marcacao_ignorada(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.marcacoes m WHERE m.mrc_func = p_func
                                AND m.mrc_status = dbo.tk_mrc_fora_das_faixas()
                                AND m.mrc_datahora >= p_data::date AND m.mrc_datahora < p_data::date + 1) THEN 1 ELSE 0 END
$$;
GO

-- Hour-bank figures of one day, in minutes (the credits are the program's, beside its debits).
CREATE FUNCTION dbo.fn_get_banco_saldo_dia_minutos(p_func integer, p_data timestamp)
RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(dbo.fn_hourlongtominute(b.bco_valor)), 0)::bigint FROM dbo.bcohoras b
     WHERE b.bco_func = p_func AND b.bco_data::date = p_data::date
$$;
GO

-- The balance of every entry up to the day, as an hour text.
CREATE FUNCTION dbo.fn_get_banco_saldo_totalizado_dia(p_func integer, p_data timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_hourlongtominute(b.bco_valor)), 0)::bigint) FROM dbo.bcohoras b
     WHERE b.bco_func = p_func AND b.bco_data::date <= p_data::date
$$;
GO

-- Hour-bank reports by department ---------------------------------------------------------------

CREATE FUNCTION dbo.rst_banco_horas_totalizado_w(p_grupo integer DEFAULT NULL, p_datainicial timestamp DEFAULT NULL,
    p_datafinal timestamp DEFAULT NULL, p_tipo_exibicao_funcionario integer DEFAULT 0, p_depto integer DEFAULT NULL)
RETURNS TABLE ("Nome" text, "Registro" text, "Cargo" text, "Departamento" text, "Créditos" text, "Débitos" text, "Saldo" text)
LANGUAGE sql STABLE AS $$
    SELECT * FROM dbo.rst_banco_horas_totalizado(NULL, p_datainicial, p_datafinal, p_tipo_exibicao_funcionario,
        ARRAY(SELECT f.func_ind FROM dbo.funcionarios f LEFT JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
               WHERE f.func_marcado_exclusao = 0
                 AND (p_grupo IS NULL OR e.emp_grupo = p_grupo)
                 AND (p_depto IS NULL OR dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1)))
$$;
GO

-- The entry list of rst_banco_horas_detalhado, with plain columns.
CREATE FUNCTION dbo.w_rst_banco_horas_detalhado(p_grupo integer DEFAULT NULL, p_datainicial timestamp DEFAULT NULL,
    p_datafinal timestamp DEFAULT NULL, p_marcacoes integer DEFAULT 0, p_status integer DEFAULT NULL,
    p_func integer DEFAULT NULL, p_saldo_anterior integer DEFAULT 1)
RETURNS TABLE ("Nome" text, "Data" timestamp, "Crédito" text, "Débito" text, "Descrição" text, "Saldo" text,
               "Status" integer, "BCO_IND" integer, "Marcações" text, "BCO_FUNC" integer, "BCO_DATA" timestamp)
LANGUAGE sql STABLE AS $$
    SELECT * FROM dbo.rst_banco_horas_detalhado(p_grupo, p_datainicial, p_datafinal, p_marcacoes, p_status, p_func,
                                                p_saldo_anterior)
$$;
GO

-- The same with display dates.
CREATE FUNCTION dbo.rstw_banco_horas_detalhado(p_grupo integer DEFAULT NULL, p_datainicial timestamp DEFAULT NULL,
    p_datafinal timestamp DEFAULT NULL, p_marcacoes integer DEFAULT 0, p_status integer DEFAULT NULL,
    p_func integer DEFAULT NULL, p_saldo_anterior integer DEFAULT 1)
RETURNS TABLE ("Nome" text, "Data" text, "Crédito" text, "Débito" text, "Descrição" text, "Saldo" text,
               "Status" integer, "BCO_IND" integer, "Marcações" text, "BCO_FUNC" integer, "BCO_DATA" timestamp)
LANGUAGE sql STABLE AS $$
    SELECT r."Nome", dbo.fn_getdate(r."Data")::text, r."Crédito", r."Débito", r."Descrição", r."Saldo", r."Status",
           r."BCO_IND", r."Marcações", r."BCO_FUNC", r."BCO_DATA"
      FROM dbo.rst_banco_horas_detalhado(p_grupo, p_datainicial, p_datafinal, p_marcacoes, p_status, p_func,
                                         p_saldo_anterior) r
$$;
GO

-- The entry list of each employee of a department, by name.
CREATE FUNCTION dbo.rst_banco_horas_detalhado_w(p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL,
    p_marcacoes integer DEFAULT 0, p_status integer DEFAULT NULL, p_func integer DEFAULT NULL,
    p_saldo_anterior integer DEFAULT 1, p_depto integer DEFAULT NULL)
RETURNS TABLE ("Nome" text, "Data" timestamp, "Crédito" text, "Débito" text, "Descrição" text, "Saldo" text,
               "Status" integer, "BCO_IND" integer, "Marcações" text, "BCO_FUNC" integer, "BCO_DATA" timestamp)
LANGUAGE sql STABLE AS $$
    SELECT r.*
      FROM dbo.funcionarios f,
           LATERAL dbo.rst_banco_horas_detalhado(NULL, p_datainicial, p_datafinal, p_marcacoes, p_status, f.func_ind,
                                                 p_saldo_anterior) r
     WHERE f.func_marcado_exclusao = 0
       AND (p_func IS NULL OR f.func_ind = p_func)
       AND (p_depto IS NULL OR dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1)
     ORDER BY f.func_nome, f.func_ind
$$;
GO

-- The punch report of a department: the statuses come as a list of numbers ("1,2,5"; none = all),
-- matched as integers, never as SQL text. Capped at 1000 rows.
CREATE FUNCTION dbo.rst_relatorio_marcacoes_w(p_datainicial timestamp, p_datafinal timestamp, p_depto integer,
    p_status text DEFAULT NULL, p_classificacao integer DEFAULT 0, p_exibir_invalidos integer DEFAULT 0)
RETURNS TABLE ("Funcionário" text, "Data" text, "Hora" text, "Status" text, "Crachá" bigint, "PIS" text, "MRC_IND" integer)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_status integer[];
BEGIN
    v_status := dbo.tk_lista_inteiros(p_status);
    RETURN QUERY
    SELECT coalesce(btrim(f.func_nome), ''), dbo.fn_getdate(m.mrc_datahora)::text, to_char(m.mrc_datahora, 'HH24:MI'),
           rtrim(dbo.fn_marcacao_status_descricao(m.mrc_status))::text, m.mrc_cracha, m.mrc_pis::text, m.mrc_ind
      FROM dbo.marcacoes m
      LEFT JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func
     WHERE m.mrc_datahora >= p_datainicial::date AND m.mrc_datahora < p_datafinal::date + 1
       AND ((f.func_ind IS NOT NULL AND f.func_marcado_exclusao = 0
             AND dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1)
            OR (coalesce(p_exibir_invalidos, 0) = 1 AND m.mrc_func IS NULL
                AND m.mrc_grupo = (SELECT e.emp_grupo FROM dbo.empresas e WHERE e.emp_ind = p_depto)))
       AND (v_status IS NULL OR m.mrc_status = ANY (v_status))
     ORDER BY CASE WHEN p_classificacao = 1 THEN NULL ELSE f.func_nome END, m.mrc_datahora, m.mrc_ind
     LIMIT 1000;
END
$$;
GO

-- Creates its working table and ends.
CREATE FUNCTION dbo.rst_espelho2(p_func integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    CREATE TEMP TABLE IF NOT EXISTS dbtespelho2 (esp_func integer, esp_data date, esp_texto text);
    RETURN 0;
END
$$;
GO

-- Two fixed sample series of six months, in minutes.
CREATE FUNCTION dbo.rs_grafico_calculo(p_tipo integer DEFAULT 0)
RETURNS TABLE (mes text, serie1 integer, serie2 integer)
LANGUAGE sql IMMUTABLE AS $$
    SELECT * FROM (VALUES ('jan', 600, 300), ('fev', 480, 360), ('mar', 720, 240), ('abr', 540, 420),
                          ('mai', 660, 180), ('jun', 500, 320)) v(mes, serie1, serie2)
$$;
GO

CREATE FUNCTION dbo.rs_banco_horas_maior_menor_saldo(p_depto integer)
RETURNS TABLE ("Nome" text)
LANGUAGE sql STABLE AS $$
    SELECT btrim(f.func_nome) FROM dbo.funcionarios f ORDER BY f.func_nome, f.func_ind
$$;
GO

-- Lists of the registers ------------------------------------------------------------------------

CREATE FUNCTION dbo.rsw_expedientes(p_exibe_folga integer DEFAULT 0, p_periodo_tipo text DEFAULT NULL,
                                    p_expediente integer DEFAULT NULL)
RETURNS TABLE (int_ind integer, int_cod integer, descricao text, expediente text)
LANGUAGE sql STABLE AS $$
    SELECT * FROM (
        SELECT e.int_ind, e.int_cod::integer, btrim(e.int_descricao)::text, dbo.fn_expediente_descricao(e.int_ind)
          FROM dbo.expedientes e
         WHERE (p_periodo_tipo IS NULL OR dbo.fn_get_expediente_periodo_tipo(e.int_ind) = p_periodo_tipo)
           AND (p_expediente IS NULL OR e.int_ind = p_expediente)
        UNION ALL
        SELECT c, NULL::integer, dbo.fn_expediente_descricao(c), dbo.fn_expediente_descricao(c)
          FROM unnest(ARRAY[-999, -998, -997, -996, -994, -990]) c
         WHERE coalesce(p_exibe_folga, 0) = 1 AND p_periodo_tipo IS NULL AND (p_expediente IS NULL OR c = p_expediente)) x
     ORDER BY x.int_cod NULLS FIRST, x.int_ind
$$;
GO

CREATE FUNCTION dbo.rsw_escalas()
RETURNS TABLE (esc_ind integer, descricao text, funcionarios bigint)
LANGUAGE sql STABLE AS $$
    SELECT s.esc_ind, btrim(s.esc_descricao)::text,
           (SELECT count(DISTINCT h.hre_func) FROM dbo.horaescala h JOIN dbo.funcionarios f ON f.func_ind = h.hre_func
             WHERE h.hre_escala = s.esc_ind AND f.func_marcado_exclusao = 0)
      FROM dbo.escalas s ORDER BY s.esc_descricao, s.esc_ind
$$;
GO

CREATE FUNCTION dbo.rsw_cargos()
RETURNS TABLE (car_ind integer, descricao text, funcionarios bigint)
LANGUAGE sql STABLE AS $$
    SELECT c.car_ind, btrim(c.car_descricao)::text,
           (SELECT count(*) FROM dbo.funcionarios f WHERE f.func_cargo = c.car_ind AND f.func_marcado_exclusao = 0)
      FROM dbo.cargos c ORDER BY c.car_descricao, c.car_ind
$$;
GO

CREATE FUNCTION dbo.rsw_motivos()
RETURNS TABLE (mot_ind integer, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT m.mot_ind, btrim(m.mot_descricao)::text FROM dbo.motivos m
     WHERE coalesce(m.mot_ativo, 1) = 1 ORDER BY m.mot_descricao, m.mot_ind
$$;
GO

CREATE FUNCTION dbo.rsw_parametros()
RETURNS TABLE (par_ind integer, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT p.par_ind, btrim(p.par_descricao)::text FROM dbo.parametros p ORDER BY p.par_descricao, p.par_ind
$$;
GO

CREATE FUNCTION dbo.rsw_eventos()
RETURNS TABLE (eve_ind integer, codigo integer, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT e.eve_ind, e.eve_cod, btrim(e.eve_descricao)::text FROM dbo.eventos e ORDER BY e.eve_cod, e.eve_ind
$$;
GO

CREATE FUNCTION dbo.rsw_faixas_calculo()
RETURNS TABLE (fai_ind integer, descricao text, faixa integer, ate text, evento_codigo integer, evento_descricao text,
               noturna boolean)
LANGUAGE sql STABLE AS $$
    SELECT f.fai_ind, btrim(f.fai_descricao)::text, b.n, btrim(b.ate)::text, e.eve_cod, btrim(e.eve_descricao)::text, b.noturna
      FROM dbo.faixas f,
           LATERAL (VALUES (1, f.fai_ate1::text, f.fai_evento1, false), (2, f.fai_ate2::text, f.fai_evento2, false),
                           (3, f.fai_ate3::text, f.fai_evento3, false), (4, f.fai_ate4::text, f.fai_evento4, false),
                           (1, f.fai_not_ate1::text, f.fai_not_evento1, true), (2, f.fai_not_ate2::text, f.fai_not_evento2, true),
                           (3, f.fai_not_ate3::text, f.fai_not_evento3, true), (4, f.fai_not_ate4::text, f.fai_not_evento4, true))
                   b(n, ate, evento, noturna)
      LEFT JOIN dbo.eventos e ON e.eve_ind = b.evento
     WHERE b.evento IS NOT NULL
     ORDER BY f.fai_descricao, f.fai_ind, b.noturna, b.n
$$;
GO

CREATE FUNCTION dbo.rsw_crachas(p_funcionario integer DEFAULT NULL, p_depto integer DEFAULT NULL, p_filtro integer DEFAULT 0)
RETURNS TABLE (func_ind integer, nome text, cracha text, datainicial text, datafinal text)
LANGUAGE sql STABLE AS $$
    SELECT f.func_ind, btrim(f.func_nome)::text, coalesce(c.cra_numero::text, 'Sem Crachá'),
           dbo.fn_getdate(c.cra_datainicial)::text, dbo.fn_getdate(c.cra_datafinal)::text
      FROM dbo.funcionarios f LEFT JOIN dbo.crachas c ON c.cra_func = f.func_ind
     WHERE f.func_marcado_exclusao = 0
       AND (p_funcionario IS NULL OR f.func_ind = p_funcionario)
       AND (p_depto IS NULL OR dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1)
       AND (coalesce(p_filtro, 0) = 0 OR (p_filtro = 1 AND c.cra_ind IS NOT NULL) OR (p_filtro = 2 AND c.cra_ind IS NULL))
     ORDER BY f.func_nome, f.func_ind, c.cra_datainicial
$$;
GO

CREATE FUNCTION dbo.rsw_ferias(p_funcionario integer)
RETURNS TABLE (fer_ind integer, datainicial text, datafinal text, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT v.fer_ind, dbo.fn_getdate(v.fer_data1)::text, dbo.fn_getdate(v.fer_data2)::text,
           btrim(coalesce(v.fer_descricao_espelho, v.fer_descricao_sistema))::text
      FROM dbo.ferias v WHERE v.fer_func = p_funcionario AND v.fer_tipo = 'C' ORDER BY v.fer_data1
$$;
GO

CREATE FUNCTION dbo.rsw_afastamentos(p_funcionario integer)
RETURNS TABLE (afa_ind integer, datainicial text, datafinal text, descricao text)
LANGUAGE sql STABLE AS $$
    SELECT a.afa_ind, dbo.fn_getdate(a.afa_data1)::text, dbo.fn_getdate(a.afa_data2)::text,
           btrim(coalesce(a.afa_descricao_espelho, a.afa_descricao_sistema))::text
      FROM dbo.afastamentos a WHERE a.afa_func = p_funcionario ORDER BY a.afa_data1
$$;
GO

CREATE FUNCTION dbo.rsw_alteracoes_cargo_salario(p_funcionario integer)
RETURNS TABLE (alt_ind integer, data text, cargo text, salario numeric)
LANGUAGE sql STABLE AS $$
    SELECT a.alt_ind, dbo.fn_getdate(a.alt_data)::text, btrim(c.car_descricao)::text, a.alt_salario::numeric
      FROM dbo.alteracoes a LEFT JOIN dbo.cargos c ON c.car_ind = a.alt_cargo
     WHERE a.alt_func = p_funcionario ORDER BY a.alt_data, a.alt_ind
$$;
GO

CREATE FUNCTION dbo.rsw_departamentos(p_depto integer, p_datainicial timestamp DEFAULT NULL,
    p_datafinal timestamp DEFAULT NULL, p_exibir_subs integer DEFAULT 0, p_login_interno integer DEFAULT NULL)
RETURNS TABLE (emp_ind integer, codigo text, nome text)
LANGUAGE sql STABLE AS $$
    SELECT e.emp_ind, btrim(e.emp_cod)::text, btrim(e.emp_nome)::text
      FROM dbo.empresas e
     WHERE CASE WHEN p_login_interno IS NOT NULL
                THEN EXISTS (SELECT 1 FROM dbo.loginsinternosdeptos l
                              WHERE l.logidep_login_interno = p_login_interno
                                AND dbo.fn_departamentopertencente(e.emp_ind, l.logidep_depto) = 1)
                WHEN coalesce(p_exibir_subs, 0) = 1 THEN dbo.fn_departamentopertencente(e.emp_ind, p_depto) = 1
                ELSE e.emp_ind = p_depto END
     ORDER BY e.emp_cod, e.emp_ind
$$;
GO

CREATE FUNCTION dbo.rsw_funcionarios(p_depto integer, p_pesquisa text DEFAULT NULL, p_expediente integer DEFAULT 0,
    p_cargo integer DEFAULT 0, p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL,
    p_demitidos integer DEFAULT 0, p_excluidos integer DEFAULT 0)
RETURNS TABLE (func_ind integer, nome text, registro text, cargo text, departamento text, admissao text, demissao text)
LANGUAGE sql STABLE AS $$
    SELECT f.func_ind, btrim(f.func_nome)::text, btrim(f.func_reg)::text, btrim(c.car_descricao)::text,
           btrim(e.emp_nome)::text, dbo.fn_getdate(f.func_dt_adm)::text, dbo.fn_getdate(f.func_dt_dem)::text
      FROM dbo.funcionarios f
      JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
      LEFT JOIN dbo.cargos c ON c.car_ind = f.func_cargo
     WHERE dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1
       AND (nullif(btrim(p_pesquisa), '') IS NULL
            OR strpos(lower(f.func_nome), lower(btrim(p_pesquisa))) > 0 OR btrim(f.func_reg) = btrim(p_pesquisa))
       AND (coalesce(p_expediente, 0) = 0 OR EXISTS (SELECT 1 FROM dbo.hora h WHERE h.hr_func = f.func_ind
                                                        AND h.hr_horario = p_expediente))
       AND (coalesce(p_cargo, 0) = 0 OR f.func_cargo = p_cargo)
       AND (coalesce(p_demitidos, 0) = 1 OR f.func_dt_dem IS NULL
            OR f.func_dt_dem::date >= coalesce(p_datainicial, p_datafinal, localtimestamp)::date)
       AND (coalesce(p_excluidos, 0) = 1 OR f.func_marcado_exclusao = 0)
     ORDER BY f.func_nome, f.func_ind
$$;
GO

-- The employee's latest schedule assignment of a weekday kind (0 main, 1 Sunday to 7 Saturday).
CREATE FUNCTION dbo.rsw_funcionario_expedientes(p_func integer, p_data timestamp DEFAULT NULL, p_tipo integer DEFAULT 0)
RETURNS TABLE (hr_horario integer, datainicial text, expediente text)
LANGUAGE sql STABLE AS $$
    SELECT h.hr_horario, dbo.fn_getdate(h.hr_datainicial)::text, dbo.fn_expediente_descricao(h.hr_horario)
      FROM dbo.hora h
     WHERE h.hr_func = p_func AND h.hr_tipo = p_tipo AND (p_data IS NULL OR h.hr_datainicial::date <= p_data::date)
     ORDER BY h.hr_datainicial DESC
     LIMIT 1
$$;
GO

-- A summary of the punches a user staged before importing: 1 the period, 2 the employees found,
-- 3 the badges or PIS numbers of no employee.
CREATE FUNCTION dbo.rsw_preprocessamento_importacao(p_usuario integer, p_grupo integer, p_tipo integer DEFAULT 1)
RETURNS TABLE (descricao text, quantidade bigint)
LANGUAGE sql STABLE AS $$
    SELECT x.descricao, x.quantidade FROM (
        SELECT 1 AS tipo, dbo.fn_getdate(min(t.mrct_datahora)) || ' - ' || dbo.fn_getdate(max(t.mrct_datahora)) AS descricao,
               count(*) AS quantidade
          FROM dbo.marcacoestemp t WHERE t.mrct_usuario = p_usuario AND t.mrct_grupo = p_grupo
        HAVING count(*) > 0
        UNION ALL
        SELECT 2, btrim(f.func_nome), count(*)
          FROM dbo.marcacoestemp t JOIN dbo.funcionarios f ON f.func_ind = t.mrct_func
         WHERE t.mrct_usuario = p_usuario AND t.mrct_grupo = p_grupo
         GROUP BY f.func_ind, f.func_nome
        UNION ALL
        SELECT 3, coalesce(t.mrct_cracha::text, btrim(t.mrct_pis)), count(*)
          FROM dbo.marcacoestemp t
         WHERE t.mrct_usuario = p_usuario AND t.mrct_grupo = p_grupo AND t.mrct_func IS NULL
         GROUP BY coalesce(t.mrct_cracha::text, btrim(t.mrct_pis))) x
     WHERE x.tipo = p_tipo
     ORDER BY x.descricao
$$;
GO

-- A list of keys given as text ("3,7"): the numbers in it; NULL when none is given.
CREATE FUNCTION dbo.tk_lista_inteiros(p_lista text)
RETURNS integer[]
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN nullif(btrim(p_lista), '') IS NULL THEN NULL
                ELSE coalesce((SELECT array_agg(btrim(s)::integer) FROM unnest(string_to_array(p_lista, ',')) s
                                WHERE btrim(s) ~ '^[0-9]{1,9}$'), '{}'::integer[]) END
$$;
GO

-- Justifications of a department ----------------------------------------------------------------

-- The employee's justified time of the range, of the reasons listed by key (none = every reason).
CREATE FUNCTION dbo.fn_funcionario_justificativas_total_w(p_func integer, p_datainicial timestamp, p_datafinal timestamp,
    p_motivo text DEFAULT NULL)
RETURNS char(7)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_justificativa_minutos(j.jus_tudo, c.cal_abono, j.jus_valor)), 0))
      FROM dbo.justificativas j
      LEFT JOIN dbo.calculo c ON c.cal_func = j.jus_func AND c.cal_data = j.jus_data
     WHERE j.jus_func = p_func AND j.jus_data BETWEEN p_datainicial::date AND p_datafinal::date
       AND (dbo.tk_lista_inteiros(p_motivo) IS NULL OR j.jus_motivo = ANY (dbo.tk_lista_inteiros(p_motivo)))
$$;
GO

CREATE FUNCTION dbo.rst_relatorio_justificativas_w(p_datainicial timestamp, p_datafinal timestamp, p_depto integer,
    p_motivo text DEFAULT NULL)
RETURNS TABLE ("Nome" text, "Registro" text, "Data" text, "Valor" text, "Abonado em" text, "Descrição" text,
               "Total" text, "FUNC_IND" integer)
LANGUAGE sql STABLE AS $$
    SELECT btrim(f.func_nome), btrim(f.func_reg), dbo.fn_getdate(x.jus_data)::text,
           dbo.fn_minutetohourlong(dbo.fn_justificativa_minutos(x.jus_tudo, c.cal_abono, x.jus_valor)),
           dbo.fn_getdatetime(x.jus_abonadoem)::text, rtrim(x.jus_descricao),
           rtrim(dbo.fn_funcionario_justificativas_total_w(f.func_ind, p_datainicial, p_datafinal, p_motivo)), f.func_ind
      FROM dbo.funcionarios f
      JOIN dbo.justificativas x ON x.jus_func = f.func_ind
      LEFT JOIN dbo.calculo c ON c.cal_func = x.jus_func AND c.cal_data = x.jus_data
     WHERE dbo.fn_funcionario_do_departamento_w(f.func_empresa, f.func_marcado_exclusao, p_depto)
       AND x.jus_data BETWEEN p_datainicial::date AND p_datafinal::date
       AND (dbo.tk_lista_inteiros(p_motivo) IS NULL OR x.jus_motivo = ANY (dbo.tk_lista_inteiros(p_motivo)))
     ORDER BY f.func_nome, f.func_ind, x.jus_data
$$;
GO

-- A timesheet variant ---------------------------------------------------------------------------

-- Per day: the punches, worked, overtime, night and rest hours and the hour bank's credit, debit
-- and the balance of every entry up to the day.
CREATE FUNCTION dbo.rst_espelho_alternativo(p_func integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE ("Data" text, "Dia" text, "Marcações" text, "Trabalhadas" text, "Extras" text, "Noturnas" text,
               "DSR" text, "Crédito" text, "Débito" text, "Saldo" text, "DATA" timestamp)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_getdate(c.cal_data)::text, dbo.fn_weekname(dbo.fn_weekday(c.cal_data))::text, dbo.fn_marcacoes_dia(c.cal_func, c.cal_data),
           dbo.fn_gettime5nullzero(c.cal_trab),
           dbo.fn_minutetohourlong_null(dbo.sdt_minutes(c.cal_extra) + dbo.sdt_minutes(c.cal_extran)
                                        + dbo.sdt_minutes(c.cal_extraf) + dbo.sdt_minutes(c.cal_extranf)),
           dbo.fn_gettime5nullzero(c.cal_noturno), dbo.fn_gettime5nullzero(c.cal_dsr),
           dbo.fn_minutetohourlong_null(dbo.fn_get_banco_creditos_dia_minutos(c.cal_func, c.cal_data)),
           dbo.fn_minutetohourlong_null(dbo.fn_get_banco_debitos_dia_minutos(c.cal_func, c.cal_data)),
           dbo.fn_get_banco_saldo_totalizado_dia(c.cal_func, c.cal_data), c.cal_data
      FROM dbo.calculo c
     WHERE c.cal_func = p_func AND c.cal_data BETWEEN p_datainicial::date AND p_datafinal::date
     ORDER BY c.cal_data
$$;
GO

CREATE FUNCTION dbo.rst_espelho_alternativo_totais(p_func integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE ("Trabalhadas" text, "Extras" text, "Noturnas" text, "DSR" text, "Crédito" text, "Débito" text, "Saldo" text)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.sdt_minutes(c.cal_trab)), 0)),
           dbo.fn_minutetohourlong(coalesce(sum(dbo.sdt_minutes(c.cal_extra) + dbo.sdt_minutes(c.cal_extran)
                                                + dbo.sdt_minutes(c.cal_extraf) + dbo.sdt_minutes(c.cal_extranf)), 0)),
           dbo.fn_minutetohourlong(coalesce(sum(dbo.sdt_minutes(c.cal_noturno)), 0)),
           dbo.fn_minutetohourlong(coalesce(sum(dbo.sdt_minutes(c.cal_dsr)), 0)),
           dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_get_banco_creditos_dia_minutos(c.cal_func, c.cal_data)), 0)::bigint),
           dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_get_banco_debitos_dia_minutos(c.cal_func, c.cal_data)), 0)::bigint),
           dbo.fn_get_banco_saldo_totalizado_dia(p_func, p_datafinal)
      FROM dbo.calculo c
     WHERE c.cal_func = p_func AND c.cal_data BETWEEN p_datainicial::date AND p_datafinal::date
$$;
GO

-- Per employee of a department and time clock of the day's first punch: the day's totals.
CREATE FUNCTION dbo.rst_relatorio_por_terminal(p_depto integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE ("Funcionário" text, "Cargo" text, "Terminal" text, "Hora Normal" text, "Extra Normal" text,
               "Noturno" text, "Extra Feriado" text, "Extra Noturno Feriado" text)
LANGUAGE sql STABLE AS $$
    SELECT btrim(f.func_nome), btrim(g.car_descricao)::text, coalesce(btrim(t.trm_descricao), x.rep::text, ''),
           dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(c.cal_trab))), dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(c.cal_extra))),
           dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(c.cal_noturno))), dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(c.cal_extraf))),
           dbo.fn_minutetohourlong(sum(dbo.sdt_minutes(c.cal_extranf)))
      FROM dbo.funcionarios f
      JOIN dbo.calculo c ON c.cal_func = f.func_ind AND c.cal_data BETWEEN p_datainicial::date AND p_datafinal::date
      JOIN LATERAL (SELECT m.mrc_rep AS rep FROM dbo.marcacoes m
                     WHERE m.mrc_func = f.func_ind AND m.mrc_dataap = c.cal_data AND m.mrc_status <> dbo.tk_mrc_desconsiderada()
                     ORDER BY m.mrc_datahora, m.mrc_ind LIMIT 1) x ON true
      LEFT JOIN dbo.terminais t ON t.trm_ind = x.rep
      LEFT JOIN dbo.cargos g ON g.car_ind = f.func_cargo
     WHERE dbo.fn_funcionario_do_departamento_w(f.func_empresa, f.func_marcado_exclusao, p_depto)
     GROUP BY f.func_ind, f.func_nome, g.car_descricao, t.trm_descricao, x.rep
     ORDER BY f.func_nome, f.func_ind, 3
$$;
GO

-- Period reports of a department -----------------------------------------------------------------

-- The keys of the employees of a department; none without a department.
CREATE FUNCTION dbo.fn_funcionarios_departamento_w(p_depto integer)
RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT ARRAY(SELECT f.func_ind FROM dbo.funcionarios f
                  WHERE dbo.fn_funcionario_do_departamento_w(f.func_empresa, f.func_marcado_exclusao, p_depto))
$$;
GO

-- The period totals of the standard report for a department's employees, at most 1000 rows.
CREATE FUNCTION dbo.rst_relatorio_apontamento_totais_w(p_depto integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL,
    p_trab integer DEFAULT 1, p_atrb integer DEFAULT 1, p_extra integer DEFAULT 1, p_extran integer DEFAULT 1,
    p_extraf integer DEFAULT 1, p_extranf integer DEFAULT 1, p_desconto integer DEFAULT 1, p_faltahora integer DEFAULT 1,
    p_faltadia integer DEFAULT 1, p_abono integer DEFAULT 1, p_noturno integer DEFAULT 1, p_dsr integer DEFAULT 1,
    p_ddsr integer DEFAULT 1, p_tipo_exibicao_funcionario integer DEFAULT 0)
RETURNS TABLE ("DEPTO" text, "NOME" text, "HORARIO" text, "MARCACOES" text, "TRAB" text, "ATRB" text, "EXT" text,
               "EXTN" text, "EXTF" text, "EXTNF" text, "DESC" text, "FALTAS" text, "FALTAS DIAS" text,
               "ABONOS" text, "NOTURNOS" text, "DSR" text, "DDSR" text)
LANGUAGE sql STABLE AS $$
    SELECT * FROM dbo.rst_relatorio_apontamento_totais(NULL, p_datainicial, p_datafinal, p_trab, p_atrb, p_extra,
        p_extran, p_extraf, p_extranf, p_desconto, p_faltahora, p_faltadia, p_abono, p_noturno, p_dsr, p_ddsr,
        p_tipo_exibicao_funcionario, dbo.fn_funcionarios_departamento_w(p_depto))
     LIMIT 1000
$$;
GO

-- The computed days of the standard report for a department's employees, at most 1000 rows; the
-- day's schedule and punches only when asked for.
CREATE FUNCTION dbo.rst_relatorio_apontamento_detalhes_w(p_depto integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL,
    p_trab integer DEFAULT 1, p_atrb integer DEFAULT 1, p_extra integer DEFAULT 1, p_extran integer DEFAULT 1,
    p_extraf integer DEFAULT 1, p_extranf integer DEFAULT 1, p_desconto integer DEFAULT 1, p_faltahora integer DEFAULT 1,
    p_faltadia integer DEFAULT 1, p_abono integer DEFAULT 1, p_noturno integer DEFAULT 1, p_dsr integer DEFAULT 1,
    p_ddsr integer DEFAULT 1, p_tipo_exibicao_funcionario integer DEFAULT 0, p_exibir_cargo integer DEFAULT 0,
    p_expedientes integer DEFAULT 1, p_marcacoes integer DEFAULT 1)
RETURNS TABLE ("Nome" text, "DATA" timestamp, "EXPEDIENTE" text, "MARCACOES" text, "TRAB" text, "ATRB" text, "EXT" text,
               "EXTN" text, "EXTF" text, "EXTNF" text, "DESC" text, "FALTAS" text, "FALTAS DIAS" text,
               "ABONOS" text, "NOTURNOS" text, "DSR" text, "DDSR" text, "Justificativa" text, "Responsável" text)
LANGUAGE sql STABLE AS $$
    SELECT r."Nome", r."DATA", CASE WHEN p_expedientes = 1 THEN r."EXPEDIENTE" END,
           CASE WHEN p_marcacoes = 1 THEN r."MARCACOES" END, r."TRAB", r."ATRB", r."EXT", r."EXTN", r."EXTF", r."EXTNF",
           r."DESC", r."FALTAS", r."FALTAS DIAS", r."ABONOS", r."NOTURNOS", r."DSR", r."DDSR", r."Justificativa",
           r."Responsável"
      FROM dbo.rst_relatorio_apontamento_detalhes(NULL, p_datainicial, p_datafinal, p_trab, p_atrb, p_extra, p_extran,
               p_extraf, p_extranf, p_desconto, p_faltahora, p_faltadia, p_abono, p_noturno, p_dsr, p_ddsr,
               p_tipo_exibicao_funcionario, p_exibir_cargo, dbo.fn_funcionarios_departamento_w(p_depto)) r
     LIMIT 1000
$$;
GO

-- The period results of one employee as captions and values by result group (1 hours, 2 overtime,
-- 3 absences and discounts, 4 weekly rest, 5 hour bank); a group given = that group only.
CREATE FUNCTION dbo.rstw_resultados_detalhes(p_func integer, p_datainicial timestamp, p_datafinal timestamp,
    p_grupo integer DEFAULT NULL)
RETURNS TABLE (grupo integer, ordem integer, descricao text, valor text)
LANGUAGE sql STABLE AS $$
    SELECT x.grupo, x.ordem, x.descricao, x.valor
      FROM dbo.rst_resultados_detalhes(p_func, p_datainicial, p_datafinal, 0) r,
           LATERAL (VALUES (1, 1, 'Horas Trabalhadas', r."RES_TRABTOTAL"), (1, 2, 'Horas A Trabalhar', r."RES_ATRB"),
                           (1, 3, 'Adicionais Noturnos', r."RES_NOTURNO"), (1, 4, 'Abonos', r."RES_ABONO"),
                           (2, 1, 'Extras Total', r."RES_EXTRATOTAL"), (2, 2, 'Extras', r."RES_EXTRA"),
                           (2, 3, 'Extras Noturnas', r."RES_EXTRAN"), (2, 4, 'Extras em Feriados', r."RES_EXTRAF"),
                           (2, 5, 'Extras Noturnas em Feriados', r."RES_EXTRANF"),
                           (3, 1, 'Faltas em Horas', r."RES_FALTAHORA"), (3, 2, 'Faltas em Dias', r."RES_FALTADIA"),
                           (3, 3, 'Descontos', r."RES_DESCONTO"),
                           (4, 1, 'DSR Total', r."RES_DSR_TOTAL"), (4, 2, 'DSR Pago', r."RES_DSR"),
                           (4, 3, 'DSR Descontado', r."RES_DDSR"),
                           (5, 1, 'Saldo Anterior', r."RES_SALDOANTERIOR"), (5, 2, 'Créditos', r."RES_CREDITO"),
                           (5, 3, 'Débitos', r."RES_DEBITO"), (5, 4, 'Saldo do Período', r."RES_SALDOPERIODO"),
                           (5, 5, 'Saldo Atual', r."RES_SALDOATUAL")) x(grupo, ordem, descricao, valor)
     WHERE p_grupo IS NULL OR x.grupo = p_grupo
     ORDER BY x.grupo, x.ordem
$$;
GO

-- Punch grid of one employee ---------------------------------------------------------------------

-- The day rows of rst_apontamento with the first message of the employee's excuse request of the
-- day; with a divergence kind of 1, only the days with a divergence (an open day with discount,
-- overtime or an hour-bank entry).
CREATE FUNCTION dbo.rstw_apontamento(p_func integer, p_datainicial timestamp, p_datafinal timestamp,
    p_exibir_pre_assinalados integer DEFAULT 1, p_divergencia_tipo integer DEFAULT 0)
RETURNS TABLE (
    apo_data timestamp, func_nome text, func_ind integer, apo_descricao text, apo_h1 text, apo_h2 text,
    apo_h3 text, apo_h4 text, apo_marcacao1 text, apo_marcacao2 text, apo_marcacao3 text, apo_marcacao4 text,
    apo_marcacao5 text, apo_marcacao6 text, apo_marcacao7 text, apo_marcacao8 text, apo_trab text,
    apo_trabn text, apo_atrb text, apo_extra text, apo_extran text, apo_extraf text, apo_extranf text,
    apo_atraso text, apo_abono text, apo_noturno text, apo_dsr text, apo_ddsr text, apo_credito text,
    apo_debito text, apo_saldo text, apo_space text, apo_h text, apo_int_ind integer,
    apo_tipo_detalhe smallint, apo_tipo_expediente integer, apo_ocorrencia_ind integer,
    apo_ocorrencia_marcacao text, apo_ocorrencia_status text, apo_ocorrencia_obs text, apo_apontado integer,
    apo_marc_extra1 integer, apo_marc_extra2 integer, apo_marc_extra3 integer, apo_marc_extra4 integer,
    apo_marc_atraso1 integer, apo_marc_atraso2 integer, apo_marc_atraso3 integer, apo_marc_atraso4 integer,
    apo_arquivo_nome text, apo_memorando text)
LANGUAGE sql STABLE AS $$
    SELECT r.apo_data, r.func_nome, r.func_ind, r.apo_descricao, r.apo_h1, r.apo_h2, r.apo_h3, r.apo_h4,
           r.apo_marcacao1, r.apo_marcacao2, r.apo_marcacao3, r.apo_marcacao4, r.apo_marcacao5,
           r.apo_marcacao6, r.apo_marcacao7, r.apo_marcacao8, r.apo_trab, r.apo_trabn, r.apo_atrb,
           r.apo_extra, r.apo_extran, r.apo_extraf, r.apo_extranf, r.apo_atraso, r.apo_abono, r.apo_noturno,
           r.apo_dsr, r.apo_ddsr, r.apo_credito, r.apo_debito, r.apo_saldo, r.apo_space, r.apo_h,
           r.apo_int_ind, r.apo_tipo_detalhe, r.apo_tipo_expediente, r.apo_ocorrencia_ind,
           r.apo_ocorrencia_marcacao, r.apo_ocorrencia_status, r.apo_ocorrencia_obs, r.apo_apontado,
           r.apo_marc_extra1, r.apo_marc_extra2, r.apo_marc_extra3, r.apo_marc_extra4, r.apo_marc_atraso1,
           r.apo_marc_atraso2, r.apo_marc_atraso3, r.apo_marc_atraso4, r.apo_arquivo_nome,
           (SELECT t.memot_texto FROM dbo.memorandos m JOIN dbo.memorandostextos t ON t.memot_memorando = m.memo_ind
                WHERE m.memo_func = p_func AND m.memo_data = r.apo_data::date AND m.memo_tipo = dbo.tk_memo_abono()
                ORDER BY t.memot_ind LIMIT 1)
      FROM dbo.rst_apontamento(p_func, p_datainicial, p_datafinal, p_exibir_pre_assinalados) r
     WHERE coalesce(p_divergencia_tipo, 0) = 0
        OR dbo.fn_funcionario_tem_divergencias(p_func, r.apo_data::date::timestamp, r.apo_data::date::timestamp) = 1
$$;
GO

-- One day of a department's employees: name, key, the day's description, absence and whole-day
-- excuse flags, the justification, the schedule's times, punches 1 to 8 and their occurrences.
CREATE FUNCTION dbo.rstw_apontamento_data(p_data timestamp, p_depto integer, p_divergencia_tipo integer DEFAULT 0)
RETURNS TABLE (func_nome text, func_ind integer, apo_descricao text, faltou integer, abono_dia integer,
               justificativa text, apo_h1 text, apo_h2 text, apo_h3 text, apo_h4 text,
               apo_marcacao1 text, apo_marcacao2 text, apo_marcacao3 text, apo_marcacao4 text,
               apo_marcacao5 text, apo_marcacao6 text, apo_marcacao7 text, apo_marcacao8 text,
               apo_ocorrencia1 text, apo_ocorrencia2 text, apo_ocorrencia3 text, apo_ocorrencia4 text,
               apo_ocorrencia5 text, apo_ocorrencia6 text, apo_ocorrencia7 text, apo_ocorrencia8 text)
LANGUAGE sql STABLE AS $$
    SELECT btrim(f.func_nome)::text, f.func_ind, dbo.fn_expediente_descricao(a.apo_h), dbo.fn_faltou(c.cal_faltahora),
           coalesce(j.jus_tudo, 0)::integer, rtrim(j.jus_descricao),
           dbo.fn_gettimefull(a.apo_h1), dbo.fn_gettimefull(a.apo_h2), dbo.fn_gettimefull(a.apo_h3), dbo.fn_gettimefull(a.apo_h4),
           dbo.fn_gettimefull(a.apo_marcacao1), dbo.fn_gettimefull(a.apo_marcacao2), dbo.fn_gettimefull(a.apo_marcacao3),
           dbo.fn_gettimefull(a.apo_marcacao4), dbo.fn_gettimefull(a.apo_marcacao5), dbo.fn_gettimefull(a.apo_marcacao6),
           dbo.fn_gettimefull(a.apo_marcacao7), dbo.fn_gettimefull(a.apo_marcacao8),
           a.apo_ocorrencia1::text, a.apo_ocorrencia2::text, a.apo_ocorrencia3::text, a.apo_ocorrencia4::text,
           a.apo_ocorrencia5::text, a.apo_ocorrencia6::text, a.apo_ocorrencia7::text, a.apo_ocorrencia8::text
      FROM dbo.funcionarios f
      JOIN dbo.aponta a ON a.apo_func = f.func_ind AND a.apo_data = p_data::date
      LEFT JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
      LEFT JOIN dbo.justificativas j ON j.jus_func = a.apo_func AND j.jus_data = a.apo_data
     WHERE dbo.fn_funcionario_do_departamento_w(f.func_empresa, f.func_marcado_exclusao, p_depto)
       AND (coalesce(p_divergencia_tipo, 0) = 0
            OR dbo.fn_funcionario_tem_divergencias(f.func_ind, p_data::date::timestamp, p_data::date::timestamp) = 1)
     ORDER BY f.func_nome, f.func_ind
$$;
GO

-- Per employee of a department: the overtime credited to the hour bank (statuses 1 to 4 and 71 to
-- 74) in each of up to three months from the first one, split by the two percentages.
CREATE FUNCTION dbo.rst_banco_horas_horas_extras_porcentagem(p_depto integer, p_mes_inicial integer, p_ano_inicial integer,
    p_meses integer, p_porcento_1 integer, p_porcento_2 integer)
RETURNS TABLE ("Registro" text, "Nome" text, "Cargo" text,
               "Mês 1" text, "Mês 1 %1" text, "Mês 1 %2" text, "Mês 2" text, "Mês 2 %1" text, "Mês 2 %2" text,
               "Mês 3" text, "Mês 3 %1" text, "Mês 3 %2" text)
LANGUAGE sql STABLE AS $$
    WITH meses AS (
        SELECT k, (make_date(p_ano_inicial, p_mes_inicial, 1) + (k - 1) * interval '1 month')::date AS inicio
          FROM generate_series(1, least(greatest(coalesce(p_meses, 1), 1), 3)) k
    ), extras AS (
        SELECT f.func_ind, m.k,
               coalesce(sum(greatest(dbo.fn_hourlongtominute(b.bco_valor), 0)), 0)::bigint AS minutos
          FROM dbo.funcionarios f CROSS JOIN meses m
          LEFT JOIN dbo.bcohoras b ON b.bco_func = f.func_ind
                                  AND (dbo.tk_bco_extra_automatica(b.bco_status) OR dbo.tk_bco_extra_manual(b.bco_status))
                                  AND b.bco_data >= m.inicio AND b.bco_data < (m.inicio + interval '1 month')
         WHERE dbo.fn_funcionario_do_departamento_w(f.func_empresa, f.func_marcado_exclusao, p_depto)
         GROUP BY f.func_ind, m.k
    )
    SELECT btrim(f.func_reg)::text, btrim(f.func_nome)::text, btrim(g.car_descricao)::text,
           dbo.fn_minutetohourlong(e1.minutos), dbo.fn_minutetohourlong(e1.minutos * p_porcento_1 / 100),
           dbo.fn_minutetohourlong(e1.minutos * p_porcento_2 / 100),
           dbo.fn_minutetohourlong(e2.minutos), dbo.fn_minutetohourlong(e2.minutos * p_porcento_1 / 100),
           dbo.fn_minutetohourlong(e2.minutos * p_porcento_2 / 100),
           dbo.fn_minutetohourlong(e3.minutos), dbo.fn_minutetohourlong(e3.minutos * p_porcento_1 / 100),
           dbo.fn_minutetohourlong(e3.minutos * p_porcento_2 / 100)
      FROM dbo.funcionarios f
      JOIN extras e1 ON e1.func_ind = f.func_ind AND e1.k = 1
      LEFT JOIN extras e2 ON e2.func_ind = f.func_ind AND e2.k = 2
      LEFT JOIN extras e3 ON e3.func_ind = f.func_ind AND e3.k = 3
      LEFT JOIN dbo.cargos g ON g.car_ind = f.func_cargo
     ORDER BY f.func_nome, f.func_ind
$$;
GO
