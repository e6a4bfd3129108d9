-- Payroll variables: the period's results of each employee as one value per payroll event, in
-- the session table dbtvariaveis, plus the variables typed by the operator (table Variaveis).

-- The own band table of the schedule of the employee's day row: normal (0) or holiday (1).
CREATE FUNCTION dbo.fn_get_faixa_calculo_data(p_func integer, p_data timestamp, p_tipofaixa integer DEFAULT 0)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_tipofaixa = 1 THEN e.int_faixa_extraf ELSE e.int_faixa_extra END
      FROM dbo.aponta a JOIN dbo.expedientes e ON e.int_ind = a.apo_h
     WHERE a.apo_func = p_func AND a.apo_data = p_data::date
     LIMIT 1
$$;
GO

-- 0 when the first range lies wholly before or after the second, else 1.
CREATE FUNCTION dbo.fn_periodo_esta_contido(p_data1 timestamp, p_data2 timestamp, p_periodo1 timestamp, p_periodo2 timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_data2 < p_periodo1 OR p_data1 > p_periodo2 THEN 0 ELSE 1 END
$$;
GO

-- Payroll code of a department, else of its company.
CREATE FUNCTION dbo.fn_get_codigo_folha_departamento(p_depto integer)
RETURNS char(10)
LANGUAGE sql STABLE AS $$
    SELECT coalesce(d.emp_codfolha, (SELECT c.emp_codfolha FROM dbo.empresas c WHERE c.emp_ind = dbo.fn_getempresa(p_depto)))
      FROM dbo.empresas d WHERE d.emp_ind = p_depto
$$;
GO

-- The session table of computed variables; created only when the caller has none.
CREATE FUNCTION dbo.variavel_criar_tabela()
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF to_regclass('pg_temp.dbtvariaveis') IS NOT NULL THEN
        RETURN 0;
    END IF;
    CREATE TEMP TABLE dbtvariaveis (
        var_func integer NOT NULL,
        var_evento integer,
        var_valor numeric(19,4),
        var_horas char(10),
        var_dias integer,
        var_empcodfolha char(10),
        var_faltadata timestamp(0) DEFAULT '1900-01-01 00:00',
        var_ordem smallint DEFAULT 0);
    RETURN 1;
END
$$;
GO

-- Adds hours, a value or days to the employee's variable of an event (one kind per row), or
-- writes an absence-date row.
CREATE FUNCTION dbo.variavel_salvar(p_func integer, p_evento integer DEFAULT NULL, p_valor numeric DEFAULT NULL,
    p_horas text DEFAULT NULL, p_dias integer DEFAULT NULL, p_faltadata timestamp DEFAULT NULL, p_ordem integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_min bigint;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_faltadata IS NULL AND (p_evento IS NULL OR (p_horas IS NULL AND p_valor IS NULL AND p_dias IS NULL)) THEN
        RETURN 0;
    END IF;
    IF p_evento IS NOT NULL AND p_horas IS NOT NULL THEN
        v_min := dbo.fn_hourlongtominute(p_horas);
        IF v_min = 0 THEN
            RETURN 0;
        END IF;
        UPDATE dbtvariaveis SET var_horas = dbo.fn_minutetohourlong(dbo.fn_hourlongtominute(var_horas) + v_min)
         WHERE var_func = p_func AND var_evento = p_evento AND var_horas IS NOT NULL;
        IF NOT FOUND THEN
            INSERT INTO dbtvariaveis (var_func, var_evento, var_horas, var_ordem)
            VALUES (p_func, p_evento, dbo.fn_minutetohourlong(v_min), p_ordem);
        END IF;
    ELSIF p_evento IS NOT NULL AND p_valor IS NOT NULL THEN
        IF p_valor = 0 THEN
            RETURN 0;
        END IF;
        UPDATE dbtvariaveis SET var_valor = var_valor + p_valor
         WHERE var_func = p_func AND var_evento = p_evento AND var_valor IS NOT NULL;
        IF NOT FOUND THEN
            INSERT INTO dbtvariaveis (var_func, var_evento, var_valor, var_ordem) VALUES (p_func, p_evento, p_valor, p_ordem);
        END IF;
    ELSIF p_evento IS NOT NULL AND p_dias IS NOT NULL THEN
        IF p_dias = 0 THEN
            RETURN 0;
        END IF;
        UPDATE dbtvariaveis SET var_dias = var_dias + p_dias
         WHERE var_func = p_func AND var_evento = p_evento AND var_dias IS NOT NULL;
        IF NOT FOUND THEN
            INSERT INTO dbtvariaveis (var_func, var_evento, var_dias, var_ordem) VALUES (p_func, p_evento, p_dias, p_ordem);
        END IF;
    ELSIF p_faltadata IS NOT NULL THEN
        INSERT INTO dbtvariaveis (var_func, var_faltadata, var_ordem) VALUES (p_func, p_faltadata, p_ordem);
    END IF;
    RETURN 0;
END
$$;
GO

-- The pieces of an overtime amount (minutes) over the bands of a band table (day or night
-- bands), in band order: each band takes up to its limit; what is beyond the last band with a
-- limit goes to that band's event as one more piece marked acima. Nothing for an amount of zero or
-- less or a table that does not exist.
CREATE FUNCTION dbo.variavel_faixa_pecas(p_minutos bigint, p_faixa integer, p_ehnoturno integer DEFAULT 0)
RETURNS TABLE (evento integer, minutos bigint, acima boolean)
LANGUAGE plpgsql STABLE ROWS 2 AS $$
DECLARE
    f record;
    v_resto bigint := coalesce(p_minutos, 0);
    v_lim bigint;
    v_eve integer;
    v_ultimo integer;
    n integer;
BEGIN
    IF v_resto <= 0 THEN
        RETURN;
    END IF;
    SELECT * INTO f FROM dbo.faixas WHERE fai_ind = p_faixa;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    FOR n IN 1..4 LOOP
        IF p_ehnoturno = 1 THEN
            v_lim := dbo.fn_hourlongtominute(CASE n WHEN 1 THEN f.fai_not_ate1 WHEN 2 THEN f.fai_not_ate2
                                                    WHEN 3 THEN f.fai_not_ate3 ELSE f.fai_not_ate4 END);
            v_eve := CASE n WHEN 1 THEN f.fai_not_evento1 WHEN 2 THEN f.fai_not_evento2
                            WHEN 3 THEN f.fai_not_evento3 ELSE f.fai_not_evento4 END;
        ELSE
            v_lim := dbo.fn_hourlongtominute(CASE n WHEN 1 THEN f.fai_ate1 WHEN 2 THEN f.fai_ate2
                                                    WHEN 3 THEN f.fai_ate3 ELSE f.fai_ate4 END);
            v_eve := CASE n WHEN 1 THEN f.fai_evento1 WHEN 2 THEN f.fai_evento2
                            WHEN 3 THEN f.fai_evento3 ELSE f.fai_evento4 END;
        END IF;
        EXIT WHEN v_resto = 0 OR v_lim <= 0;
        evento := v_eve;
        minutos := least(v_resto, v_lim);
        acima := false;
        RETURN NEXT;
        v_resto := v_resto - minutos;
        v_ultimo := v_eve;
    END LOOP;
    IF v_resto > 0 AND v_ultimo IS NOT NULL THEN
        evento := v_ultimo;
        minutos := v_resto;
        acima := true;
        RETURN NEXT;
    END IF;
END
$$;
GO

-- Splits an overtime amount over the bands of a band table (day or night bands) into
-- dbtvariaveis. Overtime beyond the last band with a limit goes to that band's event, so payroll
-- loses no hours; the result is the number of minutes so posted above the table (0 when the
-- table held it all), or, when the table has no band at all, the minutes that could not be posted.
CREATE FUNCTION dbo.variavel_decompor_faixa(p_func integer, p_extra text, p_faixa integer, p_ehnoturno integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_total bigint := dbo.fn_hourlongtominute(p_extra);
    v_dentro bigint := 0;
    r record;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF v_total <= 0 THEN
        RETURN 0;
    END IF;
    FOR r IN SELECT * FROM dbo.variavel_faixa_pecas(v_total, p_faixa, p_ehnoturno) LOOP
        PERFORM dbo.variavel_salvar(p_func => p_func, p_evento => r.evento, p_horas => dbo.fn_minutetohourlong(r.minutos));
        IF NOT r.acima THEN
            v_dentro := v_dentro + r.minutos;
        END IF;
    END LOOP;
    RETURN v_total - v_dentro;
END
$$;
GO

-- The employees of a department (and its sub-departments) whose payroll variables a period has:
-- not dismissed on or before its first day, not free-lance, not marked for deletion; by key.
CREATE FUNCTION dbo.fn_variaveis_funcionarios(p_depto integer, p_datainicial timestamp)
RETURNS integer[]
LANGUAGE sql STABLE AS $$
    SELECT array_agg(f.func_ind ORDER BY f.func_ind)
      FROM dbo.funcionarios f
     WHERE dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1
       AND (f.func_dt_dem IS NULL OR f.func_dt_dem::date > p_datainicial::date)
       AND coalesce(f.func_avulso, 0) = 0 AND coalesce(f.func_marcado_exclusao, 0) = 0
$$;
GO

-- The employees whose payroll variables rst_variaveis computes, in key order, and their group: one
-- employee, a list of employees of one group, the employees of a department (fn_variaveis_funcionarios),
-- or those of the caller's dbtfuncionarios (neither free-lance employees nor those marked for deletion).
CREATE FUNCTION dbo.tk_variaveis_funcionarios(p_depto integer, p_func integer, p_funcs integer[], p_d1 date,
    OUT r_funcs integer[], OUT r_grupo integer)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_func IS NOT NULL THEN
        r_funcs := ARRAY[p_func];
        r_grupo := dbo.fn_get_grupo_funcionario(p_func);
    ELSIF p_funcs IS NOT NULL THEN
        -- a list of employees of one group, each computed as on its own (the timesheet's batches)
        r_funcs := p_funcs;
        r_grupo := dbo.fn_get_grupo_funcionario(p_funcs[1]);
    ELSIF p_depto IS NOT NULL THEN
        r_funcs := dbo.fn_variaveis_funcionarios(p_depto, p_d1::timestamp);
        SELECT e.emp_grupo INTO r_grupo FROM dbo.empresas e WHERE e.emp_ind = p_depto;
    ELSIF to_regclass('pg_temp.dbtfuncionarios') IS NOT NULL THEN
        SELECT array_agg(f.func_ind ORDER BY f.func_ind) INTO r_funcs
          FROM dbtfuncionarios t JOIN dbo.funcionarios f ON f.func_ind = t.func
         WHERE coalesce(f.func_avulso, 0) = 0 AND coalesce(f.func_marcado_exclusao, 0) = 0;
        IF cardinality(r_funcs) > 0 THEN
            r_grupo := dbo.fn_get_grupo_funcionario(r_funcs[1]);
        END IF;
    END IF;
END
$$;
GO

-- Computes the payroll variables of the period into dbtvariaveis: one employee, a list of employees
-- of one group, the employees of a department, or those of the caller's dbtfuncionarios. With
-- p_criartmp = 1 the rows are returned and the table, when this call made it, is dropped again.
-- The whole run is one statement: each employee's postings (worked time, lateness, weekly rest,
-- absences, night hours, overtime over the bands, typed variables) are listed in posting order
-- and summed per event and kind (hours, value, days) as variavel_salvar sums them, then the
-- absence-date rows follow. Each table is read once for all employees.
CREATE FUNCTION dbo.rst_variaveis(p_depto integer DEFAULT NULL, p_func integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL, p_mesclar integer DEFAULT 1,
    p_evento integer DEFAULT NULL, p_listar integer DEFAULT 1, p_criartmp integer DEFAULT 1,
    p_funcs integer[] DEFAULT NULL)
RETURNS TABLE ("VAR_FUNC" integer, "VAR_EVENTO" integer, "VAR_VALOR" text, "VAR_HORAS" char(10), "VAR_DIAS" integer,
               "EVE_COD" text, "EVE_DESCRICAO" text, "EVE_PORCENTAGEM" integer)
LANGUAGE plpgsql AS $$
DECLARE
    d1 date := p_datainicial::date;
    d2 date := p_datafinal::date;
    v_criada integer;
    v_funcs integer[];
    v_grupo integer;
    v_datafalta integer := 0;
BEGIN
    IF p_criartmp = 1 THEN
        v_criada := dbo.variavel_criar_tabela();
        IF v_criada = 0 THEN
            DELETE FROM dbtvariaveis;
        END IF;
    ELSIF to_regclass('pg_temp.dbtvariaveis') IS NULL THEN
        PERFORM dbo.variavel_criar_tabela();
    END IF;

    SELECT x.r_funcs, x.r_grupo INTO v_funcs, v_grupo FROM dbo.tk_variaveis_funcionarios(p_depto, p_func, p_funcs, d1) x;

    IF v_grupo IS NOT NULL AND EXISTS (SELECT 1 FROM dbo.configvariaveis l WHERE l.lva_grupo = v_grupo
                                          AND l.lva_falta_inidata > 0 AND l.lva_falta_tamdata > 0) THEN
        v_datafalta := 1;
    END IF;

    INSERT INTO dbtvariaveis (var_func, var_evento, var_valor, var_horas, var_dias, var_empcodfolha, var_faltadata, var_ordem)
    WITH fu AS (
        SELECT f.func_ind, f.func_empresa, f.func_dt_adm, f.func_dt_dem, f.func_avulso, p.*,
               EXISTS (SELECT 1 FROM dbo.faixas x WHERE x.fai_ind = p.par_extras_faixa AND x.fai_not_evento1 IS NOT NULL) AS notn,
               EXISTS (SELECT 1 FROM dbo.faixas x WHERE x.fai_ind = p.par_extrasf_faixa AND x.fai_not_evento1 IS NOT NULL) AS notf
          FROM dbo.funcionarios f LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
         WHERE f.func_ind = ANY (coalesce(v_funcs, '{}'::integer[]))),
    c AS (
        SELECT cal_func,
               coalesce(sum(dbo.sdt_minutes(cal_trab)) FILTER (WHERE cal_trab > cal_trabn), 0) AS trab_t,
               coalesce(sum(dbo.sdt_minutes(cal_abono)), 0) AS abono,
               coalesce(sum(dbo.sdt_minutes(cal_desconto)) FILTER (WHERE dbo.sdt_minutes(cal_faltahora) = 0), 0) AS atr,
               coalesce(sum(dbo.sdt_minutes(cal_ddsr)), 0) AS ddsr,
               coalesce(sum(dbo.sdt_minutes(cal_faltahora)), 0) AS falta,
               count(*) FILTER (WHERE dbo.sdt_minutes(cal_faltahora) > 0) AS faltadias,
               coalesce(sum(dbo.sdt_minutes(cal_dsr)), 0) AS dsr,
               coalesce(sum(dbo.sdt_minutes(cal_noturno)), 0) AS noturno,
               coalesce(sum(dbo.sdt_minutes(cal_abono_noturno)), 0) AS abonon,
               coalesce(sum(dbo.sdt_minutes(cal_extra)), 0) AS extra,
               coalesce(sum(dbo.sdt_minutes(cal_extran)), 0) AS extran,
               coalesce(sum(dbo.sdt_minutes(cal_extraf)), 0) AS extraf,
               coalesce(sum(dbo.sdt_minutes(cal_extranf)), 0) AS extranf
          FROM dbo.calculo
         WHERE cal_func = ANY (coalesce(v_funcs, '{}'::integer[])) AND cal_data BETWEEN d1 AND d2
         GROUP BY cal_func),
    fe AS (
        SELECT x.fer_func AS func, sum(least(x.fer_data2::date, d2) - greatest(x.fer_data1::date, d1) + 1) AS dias
          FROM dbo.ferias x
         WHERE x.fer_func = ANY (coalesce(v_funcs, '{}'::integer[])) AND x.fer_tipo = 'C'
           AND x.fer_data1::date <= d2 AND x.fer_data2::date >= d1
         GROUP BY x.fer_func),
    af AS (
        -- every leave that overlaps the period, clipped to it
        SELECT x.afa_func AS func, sum(least(coalesce(x.afa_data2::date, d2), d2) - greatest(x.afa_data1::date, d1) + 1) AS dias
          FROM dbo.afastamentos x
         WHERE x.afa_func = ANY (coalesce(v_funcs, '{}'::integer[])) AND x.afa_data1::date <= d2
           AND (x.afa_data2 IS NULL OR x.afa_data2::date >= d1)
         GROUP BY x.afa_func),
    e AS (
        SELECT fu.*, coalesce(c.trab_t, 0) AS trab_t, coalesce(c.abono, 0) AS abono, coalesce(c.atr, 0) AS atr,
               coalesce(c.ddsr, 0) AS ddsr, coalesce(c.falta, 0) AS falta, coalesce(c.faltadias, 0) AS faltadias,
               coalesce(c.dsr, 0) AS dsr, coalesce(c.noturno, 0) AS noturno, coalesce(c.abonon, 0) AS abonon,
               coalesce(c.extra, 0) AS extra, coalesce(c.extran, 0) AS extran, coalesce(c.extraf, 0) AS extraf,
               coalesce(c.extranf, 0) AS extranf,
               -- worked days of a monthly employee: 30 less vacations, leaves (at most 30), the days before
               -- the admission and after the dismissal, kept within 0 and 30
               greatest(least(30 - coalesce(fe.dias, 0)::integer - least(coalesce(af.dias, 0), 30)::integer
                              - CASE WHEN fu.func_dt_adm::date > d1 THEN least(fu.func_dt_adm::date, d2 + 1) - d1 ELSE 0 END
                              - CASE WHEN fu.func_dt_dem IS NOT NULL AND fu.func_dt_dem::date < d2
                                     THEN d2 - greatest(fu.func_dt_dem::date, d1 - 1) ELSE 0 END, 30), 0) AS mensal,
               (SELECT x.eve_ind FROM dbo.eventos x WHERE x.eve_ind = fu.par_eventotrab) AS ev_trab,
               (SELECT x.eve_ind FROM dbo.eventos x WHERE x.eve_ind = fu.par_eventoatr) AS ev_atr,
               (SELECT x.eve_ind FROM dbo.eventos x WHERE x.eve_ind = fu.par_eventoddsr) AS ev_ddsr,
               (SELECT x.eve_ind FROM dbo.eventos x WHERE x.eve_ind = fu.par_eventofaltas) AS ev_faltas,
               (SELECT x.eve_ind FROM dbo.eventos x WHERE x.eve_ind = fu.par_eventodsr) AS ev_dsr,
               (SELECT x.eve_ind FROM dbo.eventos x WHERE x.eve_ind = fu.par_eventonot1) AS ev_not
          FROM fu LEFT JOIN c ON c.cal_func = fu.func_ind
          LEFT JOIN fe ON fe.func = fu.func_ind LEFT JOIN af ON af.func = fu.func_ind),
    -- each posting: its order within the employee, event, and one of hours (minutes), value or days
    lanc AS (
        SELECT e.func_ind AS func, x.k::bigint AS k, x.ev, x.mins, NULL::numeric AS val, x.dias, x.ordem
          FROM e CROSS JOIN LATERAL (VALUES
               (1, CASE WHEN e.par_tipo_lancamento_trab IN ('M', 'T', 'F') THEN e.ev_trab END,
                   CASE e.par_tipo_lancamento_trab WHEN 'T' THEN e.trab_t + CASE WHEN e.abono > 0 THEN e.abono ELSE 0 END
                                                   WHEN 'F' THEN dbo.fn_hourlongtominute(btrim(e.par_horasfixaslancar)) END,
                   CASE WHEN e.par_tipo_lancamento_trab = 'M' THEN e.mensal END, 0),
               (2, CASE WHEN e.par_tipo_lancamento_trab IN ('M', 'F') THEN e.ev_atr END, e.atr, NULL, 0),
               (3, CASE WHEN e.par_tipo_lancamento_trab IN ('M', 'F') THEN e.ev_ddsr END, e.ddsr, NULL, 0),
               (4, CASE WHEN e.par_tipo_lancamento_trab IN ('M', 'F') AND e.par_tipolancamentofaltas = 'H' THEN e.ev_faltas END,
                   e.falta, NULL, v_datafalta),
               (5, CASE WHEN e.par_tipo_lancamento_trab IN ('M', 'F') AND e.par_tipolancamentofaltas = 'D' THEN e.ev_faltas END,
                   NULL, e.faltadias::integer, v_datafalta),
               (6, CASE WHEN e.par_tipo_lancamento_trab = 'T' THEN e.ev_dsr END, e.dsr, NULL, 0),
               (7, e.ev_not, e.noturno + CASE WHEN e.abonon > 0 THEN e.abonon ELSE 0 END, NULL, 0))
               AS x(k, ev, mins, dias, ordem)
         WHERE e.par_ind IS NOT NULL
        UNION ALL
        -- overtime of the period over the bands
        SELECT e.func_ind, 1000 + s.k * 10 + p.n, p.evento, p.minutos, NULL, NULL, 0
          FROM e CROSS JOIN LATERAL (VALUES
               (1, CASE WHEN e.notn THEN e.extra ELSE e.extra + e.extran END, e.par_extras_faixa, 0),
               (2, CASE WHEN e.notn THEN e.extran END, e.par_extras_faixa, 1),
               (3, CASE WHEN e.notf THEN e.extraf ELSE e.extraf + e.extranf END, e.par_extrasf_faixa, 0),
               (4, CASE WHEN e.notf THEN e.extranf END, e.par_extrasf_faixa, 1)) AS s(k, mins, faixa, noturno)
          CROSS JOIN LATERAL dbo.variavel_faixa_pecas(s.mins, s.faixa, s.noturno) WITH ORDINALITY AS p(evento, minutos, acima, n)
         WHERE e.par_ind IS NOT NULL AND coalesce(e.par_tipo_faixa_extra, 'M') <> 'D'
        UNION ALL
        -- or day by day, over the bands of each day's schedule
        SELECT e.func_ind, 1000 + d.n * 100 + s.k * 10 + p.n, p.evento, p.minutos, NULL, NULL, 0
          FROM e CROSS JOIN LATERAL (
               SELECT row_number() OVER (ORDER BY v.cal_data) AS n,
                      coalesce(dbo.fn_get_faixa_calculo_data(e.func_ind, v.cal_data, 0), e.par_extras_faixa) AS b0,
                      coalesce(dbo.fn_get_faixa_calculo_data(e.func_ind, v.cal_data, 1), e.par_extrasf_faixa) AS b1,
                      coalesce(dbo.sdt_minutes(v.cal_extra), 0) AS ex, coalesce(dbo.sdt_minutes(v.cal_extran), 0) AS exn,
                      coalesce(dbo.sdt_minutes(v.cal_extraf), 0) AS exf, coalesce(dbo.sdt_minutes(v.cal_extranf), 0) AS exnf
                 FROM dbo.calculo v WHERE v.cal_func = e.func_ind AND v.cal_data BETWEEN d1 AND d2) AS d
          CROSS JOIN LATERAL (VALUES
               (1, CASE WHEN e.notn THEN d.ex ELSE d.ex + d.exn END, d.b0, 0),
               (2, CASE WHEN e.notn THEN d.exn END, d.b0, 1),
               (3, CASE WHEN e.notf THEN d.exf ELSE d.exf + d.exnf END, d.b1, 0),
               (4, CASE WHEN e.notf THEN d.exnf END, d.b1, 1)) AS s(k, mins, faixa, noturno)
          CROSS JOIN LATERAL dbo.variavel_faixa_pecas(s.mins, s.faixa, s.noturno) WITH ORDINALITY AS p(evento, minutos, acima, n)
         WHERE e.par_ind IS NOT NULL AND e.par_tipo_faixa_extra = 'D'
        UNION ALL
        -- typed variables of this period or of every period: the hours, then the value
        SELECT e.func_ind, 10000000 + v.var_ind::bigint * 2 + t.k, v.var_evento, t.mins, t.val, NULL, 0
          FROM e JOIN dbo.variaveis v ON v.var_func = e.func_ind
          CROSS JOIN LATERAL (VALUES
               (0, CASE WHEN nullif(btrim(v.var_hora), '') IS NOT NULL THEN dbo.fn_hourlongtominute(v.var_hora) END, NULL::numeric),
               (1, NULL, round(v.var_valor, 4))) AS t(k, mins, val)
         WHERE (e.func_dt_dem IS NULL OR e.func_dt_dem::date >= d1) AND coalesce(e.func_avulso, 0) = 0
           AND (v.var_mes IS NULL OR (v.var_mes = extract(month FROM d1) AND v.var_ano = extract(year FROM d1)))),
    -- what variavel_salvar keeps: no event, nothing or zero posts nothing
    valido AS (
        SELECT l.*, CASE WHEN l.mins IS NOT NULL THEN 1 WHEN l.val IS NOT NULL THEN 2 ELSE 3 END AS tipo
          FROM lanc l
         WHERE l.ev IS NOT NULL AND (l.mins <> 0 OR (l.mins IS NULL AND (l.val <> 0 OR (l.val IS NULL AND l.dias <> 0))))),
    soma AS (
        SELECT g.func, g.ev, min(g.k) AS k, g.tipo,
               CASE WHEN g.tipo = 1 THEN dbo.fn_minutetohourlong(sum(g.mins)::bigint) END AS horas,
               CASE WHEN g.tipo = 2 THEN sum(g.val) END AS val,
               CASE WHEN g.tipo = 3 THEN sum(g.dias) END AS dias,
               (array_agg(g.ordem ORDER BY g.k))[1] AS ordem, NULL::timestamp AS falta
          FROM valido g GROUP BY g.func, g.ev, g.tipo
        UNION ALL
        -- the absence dates, when the group's layout writes them
        SELECT x.cal_func, NULL, 100000000000 + row_number() OVER (ORDER BY x.cal_func, x.cal_data), NULL, NULL, NULL, NULL, 2,
               x.cal_data
          FROM dbo.calculo x
         WHERE v_datafalta = 1 AND x.cal_func = ANY (coalesce(v_funcs, '{}'::integer[]))
           AND x.cal_data BETWEEN d1 AND d2 AND dbo.sdt_minutes(x.cal_faltahora) > 0),
    -- the payroll code, once per department
    cf AS MATERIALIZED (
        SELECT d.func_empresa, dbo.fn_get_codigo_folha_departamento(d.func_empresa) AS codigo
          FROM (SELECT DISTINCT func_empresa FROM fu) d)
    SELECT s.func, s.ev, s.val, s.horas, s.dias::integer, cf.codigo, coalesce(s.falta, '1900-01-01 00:00'), s.ordem
      FROM soma s JOIN fu ON fu.func_ind = s.func
      JOIN cf ON cf.func_empresa IS NOT DISTINCT FROM fu.func_empresa
     ORDER BY s.func, s.k;

    IF p_criartmp = 1 THEN
        RETURN QUERY
            SELECT t.var_func, t.var_evento,
                   coalesce(t.var_dias::text, btrim(t.var_horas), replace(round(t.var_valor, 2)::text, '.', ',')),
                   t.var_horas, t.var_dias, dbo.fn_zerodigit(e.eve_cod, 3),
                   dbo.fn_zerodigit(e.eve_cod, 3) || ' ' || e.eve_descricao, e.eve_porcentagem
              FROM dbtvariaveis t LEFT JOIN dbo.eventos e ON e.eve_ind = t.var_evento
             WHERE t.var_evento IS NOT NULL
             ORDER BY t.var_func, e.eve_cod, t.var_ordem;
        IF v_criada = 1 THEN
            DROP TABLE pg_temp.dbtvariaveis;
        END IF;
    END IF;
END
$$;
GO

-- An employee as the payroll notices name him, by registration and name (control characters made
-- spaces, so a notice stays one line).
CREATE FUNCTION dbo.rst_funcionario_texto(p_reg text, p_nome text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT format('Funcionário %s (%s)', coalesce(regexp_replace(btrim(p_reg), '[[:cntrl:]]', ' ', 'g'), ''),
                  btrim(regexp_replace(p_nome, '[[:cntrl:]]', ' ', 'g')))
$$;
GO

-- The hours of the period that reach no payroll event, one text per employee, kind of hours and
-- reason, as rst_variaveis posts them: an employee without a parameter table; lateness, absences,
-- discounted or paid weekly rest, night hours or hours worked whose event the parameter table does
-- not name; overtime that no band with an event takes (no band table for that kind of day, or bands
-- without an event), with the days it fell on when it is split over daily bands. Days are not hours:
-- the worked days of a monthly employee are not looked at. Every table is read once for all the
-- employees (each day row with its employee, parameter table and schedule).
CREATE FUNCTION dbo.rst_variaveis_sem_evento(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE (func integer, dia date, texto text)
LANGUAGE sql STABLE AS $$
WITH d AS MATERIALIZED (
    SELECT v.cal_func AS func, v.cal_data::date AS dia,
           dbo.rst_funcionario_texto(f.func_reg, f.func_nome) AS quem,
           p.par_ind, btrim(p.par_descricao) AS par_nome, p.par_tipo_lancamento_trab AS trab,
           p.par_tipolancamentofaltas AS tfaltas, p.par_tipo_faixa_extra AS tfaixa, p.par_horasfixaslancar AS fixas,
           p.par_extras_faixa, p.par_extrasf_faixa, p.par_eventotrab, p.par_eventoatr, p.par_eventoddsr,
           p.par_eventofaltas, p.par_eventodsr, p.par_eventonot1,
           fn.fai_not_evento1 IS NOT NULL AS notn, ff.fai_not_evento1 IS NOT NULL AS notf,
           -- the day's own band tables (its schedule's), else the parameter table's
           coalesce(x.int_faixa_extra, p.par_extras_faixa) AS b0, coalesce(x.int_faixa_extraf, p.par_extrasf_faixa) AS b1,
           coalesce(dbo.sdt_minutes(v.cal_trab), 0) AS trab_m, coalesce(dbo.sdt_minutes(v.cal_trabn), 0) AS trabn,
           coalesce(dbo.sdt_minutes(v.cal_abono), 0) AS abono, coalesce(dbo.sdt_minutes(v.cal_desconto), 0) AS desconto,
           coalesce(dbo.sdt_minutes(v.cal_ddsr), 0) AS ddsr, coalesce(dbo.sdt_minutes(v.cal_faltahora), 0) AS falta,
           coalesce(dbo.sdt_minutes(v.cal_dsr), 0) AS dsr, coalesce(dbo.sdt_minutes(v.cal_noturno), 0) AS noturno,
           coalesce(dbo.sdt_minutes(v.cal_abono_noturno), 0) AS abonon,
           coalesce(dbo.sdt_minutes(v.cal_extra), 0) AS ex, coalesce(dbo.sdt_minutes(v.cal_extran), 0) AS exn,
           coalesce(dbo.sdt_minutes(v.cal_extraf), 0) AS exf, coalesce(dbo.sdt_minutes(v.cal_extranf), 0) AS exnf
      FROM dbo.calculo v
      JOIN dbo.funcionarios f ON f.func_ind = v.cal_func
      LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
      LEFT JOIN dbo.faixas fn ON fn.fai_ind = p.par_extras_faixa
      LEFT JOIN dbo.faixas ff ON ff.fai_ind = p.par_extrasf_faixa
      LEFT JOIN dbo.aponta a ON a.apo_func = v.cal_func AND a.apo_data = v.cal_data
      LEFT JOIN dbo.expedientes x ON x.int_ind = a.apo_h
     WHERE v.cal_func = ANY (coalesce(p_funcs, '{}'::integer[]))
       AND v.cal_data BETWEEN p_datainicial::date AND p_datafinal::date),
c AS MATERIALIZED (
    SELECT d.func, d.quem, d.par_ind, d.par_nome, d.trab, d.tfaltas, d.tfaixa, d.fixas, d.par_extras_faixa,
           d.par_extrasf_faixa, d.notn, d.notf,
           EXISTS (SELECT 1 FROM dbo.eventos x WHERE x.eve_ind = d.par_eventotrab) AS ev_trab,
           EXISTS (SELECT 1 FROM dbo.eventos x WHERE x.eve_ind = d.par_eventoatr) AS ev_atr,
           EXISTS (SELECT 1 FROM dbo.eventos x WHERE x.eve_ind = d.par_eventoddsr) AS ev_ddsr,
           EXISTS (SELECT 1 FROM dbo.eventos x WHERE x.eve_ind = d.par_eventofaltas) AS ev_faltas,
           EXISTS (SELECT 1 FROM dbo.eventos x WHERE x.eve_ind = d.par_eventodsr) AS ev_dsr,
           EXISTS (SELECT 1 FROM dbo.eventos x WHERE x.eve_ind = d.par_eventonot1) AS ev_not,
           coalesce(sum(d.trab_m) FILTER (WHERE d.trab_m > d.trabn), 0) AS trab_t, sum(d.abono) AS abono,
           coalesce(sum(d.desconto) FILTER (WHERE d.falta = 0), 0) AS atr, sum(d.ddsr) AS ddsr, sum(d.falta) AS falta,
           count(*) FILTER (WHERE d.falta > 0) AS faltadias, sum(d.dsr) AS dsr,
           sum(d.noturno) + sum(greatest(d.abonon, 0)) AS noturno,
           sum(d.ex) AS ex, sum(d.exn) AS exn, sum(d.exf) AS exf, sum(d.exnf) AS exnf
      FROM d
     GROUP BY d.func, d.quem, d.par_ind, d.par_nome, d.trab, d.tfaltas, d.tfaixa, d.fixas, d.par_extras_faixa,
              d.par_extrasf_faixa, d.notn, d.notf, d.par_eventotrab, d.par_eventoatr, d.par_eventoddsr,
              d.par_eventofaltas, d.par_eventodsr, d.par_eventonot1),
-- overtime amounts and the band table each one is split over: the period's, or each day's
ext AS (
    SELECT c.func, NULL::date AS dia, c.quem, c.par_nome, s.*
      FROM c CROSS JOIN LATERAL (VALUES
           (1, CASE WHEN c.notn THEN c.ex ELSE c.ex + c.exn END, c.par_extras_faixa, 0),
           (2, CASE WHEN c.notn THEN c.exn END, c.par_extras_faixa, 1),
           (3, CASE WHEN c.notf THEN c.exf ELSE c.exf + c.exnf END, c.par_extrasf_faixa, 0),
           (4, CASE WHEN c.notf THEN c.exnf END, c.par_extrasf_faixa, 1)) AS s(k, mins, faixa, noturno)
     WHERE c.par_ind IS NOT NULL AND coalesce(c.tfaixa, 'M') <> 'D'
    UNION ALL
    SELECT d.func, d.dia, d.quem, d.par_nome, s.*
      FROM d CROSS JOIN LATERAL (VALUES
           (1, CASE WHEN d.notn THEN d.ex ELSE d.ex + d.exn END, d.b0, 0),
           (2, CASE WHEN d.notn THEN d.exn END, d.b0, 1),
           (3, CASE WHEN d.notf THEN d.exf ELSE d.exf + d.exnf END, d.b1, 0),
           (4, CASE WHEN d.notf THEN d.exnf END, d.b1, 1)) AS s(k, mins, faixa, noturno)
     WHERE d.par_ind IS NOT NULL AND d.tfaixa = 'D' AND d.ex + d.exn + d.exf + d.exnf > 0),
fora AS (
    SELECT e.func, e.dia, e.quem, e.par_nome, e.k, e.faixa, e.mins - coalesce(dentro.mins, 0) AS mins
      FROM ext e
      LEFT JOIN LATERAL (SELECT sum(p.minutos)::bigint AS mins
                           FROM dbo.variavel_faixa_pecas(e.mins, e.faixa, e.noturno) p
                          WHERE p.evento IS NOT NULL) dentro ON e.faixa IS NOT NULL
     WHERE e.mins > 0),
t AS (
    -- no parameter table: nothing of the employee's period goes to the payroll
    SELECT c.func, NULL::date AS dia, 0 AS k,
           c.quem || ': sem tabela de parâmetros, nada do período vai para a folha'
           || coalesce(' (' || nullif(concat_ws(', ',
                  CASE WHEN c.ex + c.exn + c.exf + c.exnf > 0
                       THEN dbo.fn_minutetohourlong(c.ex + c.exn + c.exf + c.exnf) || ' de horas extras' END,
                  CASE WHEN c.atr > 0 THEN dbo.fn_minutetohourlong(c.atr) || ' de atrasos' END,
                  CASE WHEN c.falta > 0 THEN dbo.fn_minutetohourlong(c.falta) || ' de faltas' END,
                  CASE WHEN c.noturno > 0 THEN dbo.fn_minutetohourlong(c.noturno) || ' de adicional noturno' END), '')
                  || ')', '') AS texto
      FROM c
     WHERE c.par_ind IS NULL
    UNION ALL
    -- ... also one with no computed day in the period yet (on no schedule)
    SELECT f.func_ind, NULL, 0,
           dbo.rst_funcionario_texto(f.func_reg, f.func_nome)
           || ': sem tabela de parâmetros, nada do período vai para a folha'
      FROM dbo.funcionarios f
     WHERE f.func_ind = ANY (coalesce(p_funcs, '{}'::integer[]))
       AND NOT EXISTS (SELECT 1 FROM dbo.parametros p WHERE p.par_ind = f.func_tabparam)
       AND NOT EXISTS (SELECT 1 FROM d WHERE d.func = f.func_ind)
    UNION ALL
    -- kinds of hours whose event the parameter table does not name
    SELECT c.func, NULL, x.k,
           format('%s: %s de %s sem evento na folha: a tabela de parâmetros %s não tem o evento de %s',
                  c.quem, x.quanto, x.nome, c.par_nome, x.nome)
      FROM c CROSS JOIN LATERAL (VALUES
           (1, c.trab = 'T' AND NOT c.ev_trab AND c.trab_t + greatest(c.abono, 0) > 0,
               dbo.fn_minutetohourlong(c.trab_t + greatest(c.abono, 0)), 'horas trabalhadas'),
           (1, c.trab = 'F' AND NOT c.ev_trab AND coalesce(dbo.fn_hourlongtominute(btrim(c.fixas)), 0) > 0,
               btrim(c.fixas), 'horas trabalhadas'),
           (2, c.trab IN ('M', 'F') AND NOT c.ev_atr AND c.atr > 0, dbo.fn_minutetohourlong(c.atr), 'atrasos'),
           (3, c.trab IN ('M', 'F') AND NOT c.ev_ddsr AND c.ddsr > 0, dbo.fn_minutetohourlong(c.ddsr), 'DSR descontado'),
           (4, c.trab IN ('M', 'F') AND NOT c.ev_faltas AND c.tfaltas = 'H' AND c.falta > 0,
               dbo.fn_minutetohourlong(c.falta), 'faltas'),
           (5, c.trab IN ('M', 'F') AND NOT c.ev_faltas AND c.tfaltas = 'D' AND c.faltadias > 0,
               c.faltadias || ' dia(s)', 'faltas'),
           (6, c.trab = 'T' AND NOT c.ev_dsr AND c.dsr > 0, dbo.fn_minutetohourlong(c.dsr), 'DSR'),
           (7, NOT c.ev_not AND c.noturno > 0, dbo.fn_minutetohourlong(c.noturno), 'adicional noturno'))
           AS x(k, falta_evento, quanto, nome)
     WHERE c.par_ind IS NOT NULL AND x.falta_evento
    UNION ALL
    -- overtime no band with an event takes, summed per kind and band table, with its days
    SELECT o.func, min(o.dia), 10 + o.k,
           min(o.quem) || ': ' || dbo.fn_minutetohourlong(sum(o.mins)::bigint) || ' de '
           || CASE o.k WHEN 1 THEN 'horas extras' WHEN 2 THEN 'horas extras noturnas'
                       WHEN 3 THEN 'horas extras em folga ou feriado' ELSE 'horas extras noturnas em folga ou feriado' END
           || ' sem evento na folha'
           || coalesce(' (' || string_agg(to_char(o.dia, 'DD/MM/YYYY'), ', ' ORDER BY o.dia) || ')', '') || ': '
           || CASE WHEN b.fai_ind IS NULL
                   THEN format('a tabela de parâmetros %s não tem tabela de faixas de horas extras%s', min(o.par_nome),
                               CASE WHEN o.k >= 3 THEN ' em folgas e feriados' ELSE '' END)
                   ELSE format('a tabela de faixas %s não tem faixa%s com evento para elas', btrim(b.fai_descricao),
                               CASE WHEN o.k IN (2, 4) THEN ' noturna' ELSE '' END) END
      FROM fora o
      LEFT JOIN dbo.faixas b ON b.fai_ind = o.faixa
     WHERE o.mins > 0
     GROUP BY o.func, o.k, b.fai_ind, b.fai_descricao)
SELECT t.func, t.dia, t.texto FROM t ORDER BY t.func, t.k, t.dia NULLS FIRST
$$;
GO

-- The punches of the period that stayed outside every band of their days (status 3), one text per
-- employee: the days are computed without them, so neither their hours nor their overtime reach
-- the payroll. Days without schedule among theirs (not for a night's late exit on them) are named
-- with what gives them a place. Then,
-- one text per employee, the likely double punches of the period: a punch a minute or two after the
-- employee's previous one (neither disregarded), with what the repeated one did: stayed out, took
-- the band of punches that then stayed out, or sits in the day as one more punch.
CREATE FUNCTION dbo.rst_marcacoes_fora_faixa(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE (func integer, texto text)
LANGUAGE sql STABLE AS $$
    WITH quem AS (
        SELECT f.func_ind,
               dbo.rst_funcionario_texto(f.func_reg, f.func_nome) AS nome
          FROM dbo.funcionarios f
         WHERE f.func_ind = ANY (coalesce(p_funcs, '{}'::integer[]))),
    fora AS (
        SELECT m.mrc_func, m.mrc_datahora, sem.apo_data AS sem_dia, sem.apo_h AS sem_h
          FROM dbo.marcacoes m
          LEFT JOIN dbo.aponta sem ON sem.apo_func = m.mrc_func AND sem.apo_data = m.mrc_datahora::date
               AND coalesce(sem.apo_h, 0) <= 0
               AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = sem.apo_func AND c.cal_data = sem.apo_data
                                  AND c.cal_apontado = 1)
               -- a night's late exit on it belongs to the night (tk_marcacao_noite)
               AND (dbo.tk_marcacao_noite(m.mrc_func, m.mrc_datahora)).r_dia IS NULL
         WHERE m.mrc_func = ANY (coalesce(p_funcs, '{}'::integer[]))
           AND m.mrc_status = dbo.tk_mrc_fora_das_faixas()
           AND m.mrc_datahora >= p_datainicial::date AND m.mrc_datahora < p_datafinal::date + 1),
    sem_dias AS (
        SELECT d.mrc_func,
               string_agg(to_char(d.sem_dia, 'DD/MM/YYYY') || ' '
                          || coalesce(nullif(dbo.fn_get_codigo_expediente(d.sem_h), ''), 'sem expediente'), ', '
                          ORDER BY d.sem_dia) AS dias
          FROM (SELECT DISTINCT o.mrc_func, o.sem_dia, o.sem_h FROM fora o WHERE o.sem_dia IS NOT NULL) d
         GROUP BY d.mrc_func),
    -- each punch with the employee's previous one (a punch just before the period's first day included)
    seq AS (
        SELECT m.mrc_func, m.mrc_datahora AS t, m.mrc_status, m.mrc_dataap,
               lag(m.mrc_datahora) OVER (PARTITION BY m.mrc_func ORDER BY m.mrc_datahora, m.mrc_ind) AS anterior
          FROM dbo.marcacoes m
         WHERE m.mrc_func = ANY (coalesce(p_funcs, '{}'::integer[]))
           AND m.mrc_status IN (dbo.tk_mrc_entrada(), dbo.tk_mrc_saida(), dbo.tk_mrc_fora_das_faixas())
           AND m.mrc_datahora >= p_datainicial::date - interval '2 minutes'
           AND m.mrc_datahora < p_datafinal::date + 1),
    duplas AS (
        SELECT s.mrc_func, s.t, s.anterior, dbo.tk_mrc_no_dia(s.mrc_status) AS no_dia,
               to_char(s.anterior, 'DD/MM/YYYY HH24:MI') || ' e '
               || to_char(s.t, CASE WHEN s.t::date = s.anterior::date THEN 'HH24:MI' ELSE 'DD/MM/YYYY HH24:MI' END)
               || ', a de ' || to_char(s.t, 'HH24:MI')
               || CASE WHEN s.mrc_status = dbo.tk_mrc_fora_das_faixas() THEN ' ficou fora do cálculo'
                       WHEN b.txt IS NULL THEN ' está no dia como outra marcação'
                       ELSE ' tomou a faixa ' || b.txt || ' e ' || b.fora
                            || CASE WHEN b.n = 1 THEN ' ficou' ELSE ' ficaram' END || ' fora do cálculo' END AS txt
          FROM seq s
          LEFT JOIN dbo.aponta a ON dbo.tk_mrc_no_dia(s.mrc_status) AND a.apo_func = s.mrc_func AND a.apo_data = s.mrc_dataap
          -- the band of the slot it holds, and the punches inside that band left out of the day
          LEFT JOIN LATERAL (
               SELECT dbo.tk_faixa_texto(x.i, x.f, a.apo_data) AS txt, count(*) AS n,
                      string_agg(to_char(y.mrc_datahora, 'HH24:MI'), ', ' ORDER BY y.mrc_datahora) AS fora
                 FROM unnest(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41, a.apo_faixa51,
                                   a.apo_faixa61, a.apo_faixa71, a.apo_faixa81],
                             ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42, a.apo_faixa52,
                                   a.apo_faixa62, a.apo_faixa72, a.apo_faixa82],
                             ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                                   a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8])
                      WITH ORDINALITY AS x(i, f, mc, k)
                 JOIN dbo.marcacoes y ON y.mrc_func = s.mrc_func AND y.mrc_status = dbo.tk_mrc_fora_das_faixas()
                      AND y.mrc_datahora BETWEEN x.i AND x.f
                WHERE x.mc = s.t
                GROUP BY x.k, x.i, x.f
                ORDER BY x.k
                LIMIT 1) b ON true
         WHERE s.t >= p_datainicial::date
           AND s.t - s.anterior BETWEEN interval '1 minute' AND interval '2 minutes'),
    t AS (
        SELECT q.func_ind AS func, 1 AS k,
               format('%s: %s marcação(ões) fora das faixas dos dias, fora do cálculo: %s', q.nome, count(*),
                      string_agg(to_char(o.mrc_datahora, 'DD/MM/YYYY HH24:MI'), ', ' ORDER BY o.mrc_datahora))
               || coalesce('; em dia sem expediente (' || min(sd.dias) || '): para que contem, '
                           || dbo.tk_texto_dia_sem_expediente(), '') AS texto
          FROM fora o
          JOIN quem q ON q.func_ind = o.mrc_func
          LEFT JOIN sem_dias sd ON sd.mrc_func = o.mrc_func
         GROUP BY q.func_ind, q.nome
        UNION ALL
        SELECT q.func_ind, 2,
               format('%s: %s provável(is) marcação(ões) dupla(s), duas marcações com um ou dois minutos entre elas: %s',
                      q.nome, count(*), string_agg(d.txt, '; ' ORDER BY d.t))
               || CASE WHEN bool_or(d.no_dia)
                       THEN '. Desconsidere a repetida que estiver no dia com "Desconsiderar Marcações..." da grade'
                       ELSE '' END
          FROM duplas d
          JOIN quem q ON q.func_ind = d.mrc_func
         GROUP BY q.func_ind, q.nome)
    SELECT t.func, t.texto FROM t ORDER BY t.func, t.k
$$;
GO

-- Stores typed variables of several employees at once: every row is saved or none. A row for an
-- employee, event and period that already exists is added to it (hours to hours, value to value),
-- so typing the same event twice keeps both amounts. Rows come as arrays of equal length.
CREATE FUNCTION dbo.variaveis_digitar(p_funcs integer[], p_eventos integer[], p_valores numeric[], p_horas text[],
    p_mes integer, p_ano integer, p_usuario integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    f integer;
    i integer;
    n integer := 0;
    v_h text;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(p_funcs);
    END IF;
    FOREACH f IN ARRAY p_funcs LOOP
        FOR i IN 1..coalesce(cardinality(p_eventos), 0) LOOP
            CONTINUE WHEN p_eventos[i] IS NULL;
            v_h := nullif(btrim(p_horas[i]), '');
            IF dbo.fn_hourlongtominute(v_h) = 0 THEN
                v_h := NULL;
            END IF;
            -- one statement per row, so a row typed at the same moment on another workstation is
            -- added to as well instead of failing on the unique index
            INSERT INTO dbo.variaveis AS x (var_func, var_evento, var_hora, var_valor, var_mes, var_ano, var_lancadopor, var_lancadoem)
            VALUES (f, p_eventos[i], v_h, CASE WHEN v_h IS NULL THEN coalesce(p_valores[i], 0) END, p_mes, p_ano,
                    p_usuario, date_trunc('minute', localtimestamp))
            ON CONFLICT (var_func, var_evento, var_ano, var_mes) DO UPDATE
               SET var_hora = CASE WHEN v_h IS NULL THEN x.var_hora
                                   ELSE dbo.fn_minutetohourlong(dbo.fn_hourlongtominute(x.var_hora) + dbo.fn_hourlongtominute(v_h)) END,
                   var_valor = CASE WHEN v_h IS NULL THEN coalesce(x.var_valor, 0) + coalesce(p_valores[i], 0) ELSE x.var_valor END,
                   var_lancadopor = p_usuario, var_lancadoem = date_trunc('minute', localtimestamp);
            n := n + 1;
        END LOOP;
    END LOOP;
    RETURN n;
END
$$;
GO

-- T-SQL's STUFF: the text with p_len characters from p_start replaced by p_r; NULL when p_start
-- lies before the first or after the last character.
CREATE FUNCTION dbo.fn_stuff(p_s text, p_start integer, p_len integer, p_r text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_s IS NULL OR p_start IS NULL OR p_len IS NULL OR p_start < 1 OR p_start > length(p_s)
                  OR p_len < 0 THEN NULL
                ELSE left(p_s, p_start - 1) || coalesce(p_r, '') || substr(p_s, p_start + p_len) END
$$;
GO

-- Writes one field of a payroll line. Every field takes exactly its size, so nothing written
-- later moves: right-aligned ("D") text is padded in front with zeros (a minus sign stays first)
-- or blanks and keeps its right end when too long; any other alignment pads with blanks behind
-- and keeps the left end. A cut, or a field past the line's 200 columns, comes back in aviso.
CREATE FUNCTION dbo.variavel_texto_campo(p_linha text, p_ini integer, p_tam integer, p_texto text,
    p_alinhamento text, p_zeros integer, p_campo text, OUT linha text, OUT aviso text)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v text := rtrim(p_texto);
    v_cabe integer;
BEGIN
    linha := p_linha;
    IF coalesce(p_ini, 0) <= 0 OR coalesce(p_tam, 0) <= 0 OR v IS NULL THEN
        RETURN;
    END IF;
    -- a control character would break the record: the caller leaves the line out
    IF v ~ '[[:cntrl:]]' THEN
        aviso := format('%s com caractere de controle: linha não gerada', p_campo);
        RETURN;
    END IF;
    IF p_ini > 200 THEN
        aviso := format('%s "%s" não escrito: o campo começa na coluna %s, depois do fim da linha (200)', p_campo, v, p_ini);
        RETURN;
    END IF;
    IF upper(coalesce(p_alinhamento, '')) = 'D' THEN
        IF length(v) > p_tam THEN
            aviso := format('%s "%s" cortado para "%s" (tamanho %s)', p_campo, v, right(v, p_tam), p_tam);
            v := right(v, p_tam);
        ELSIF coalesce(p_zeros, 0) = 1 AND left(v, 1) = '-' THEN
            v := '-' || lpad(substr(v, 2), p_tam - 1, '0');
        ELSE
            v := lpad(v, p_tam, CASE WHEN coalesce(p_zeros, 0) = 1 THEN '0' ELSE ' ' END);
        END IF;
    ELSIF length(v) > p_tam THEN
        aviso := format('%s "%s" cortado para "%s" (tamanho %s)', p_campo, v, left(v, p_tam), p_tam);
        v := left(v, p_tam);
    ELSE
        v := rpad(v, p_tam, ' ');
    END IF;
    v_cabe := least(p_tam, 201 - p_ini);
    IF v_cabe < p_tam THEN
        aviso := concat_ws('; ', aviso, format('%s "%s" cortado para "%s": a linha termina na coluna 200',
                                               p_campo, rtrim(v), rtrim(left(v, v_cabe))));
        v := left(v, v_cabe);
    END IF;
    linha := dbo.fn_stuff(p_linha, p_ini, v_cabe, v);
END
$$;
GO

-- A date in a payroll layout's format: "MM", "MMAAAA", "AAAAMM" (movement dates only),
-- "DDMMAAAA", "AAAAMMDD", else dd/mm/yyyy.
CREATE FUNCTION dbo.variavel_texto_data(p_data date, p_formato text, p_movimento boolean)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE upper(btrim(coalesce(p_formato, '')))
               WHEN 'MM' THEN to_char(p_data, 'MM')
               WHEN 'MMAAAA' THEN to_char(p_data, 'MMYYYY')
               WHEN 'AAAAMM' THEN CASE WHEN p_movimento THEN to_char(p_data, 'YYYYMM') ELSE to_char(p_data, 'DD/MM/YYYY') END
               WHEN 'DDMMAAAA' THEN to_char(p_data, 'DDMMYYYY')
               WHEN 'AAAAMMDD' THEN to_char(p_data, 'YYYYMMDD')
               ELSE to_char(p_data, 'DD/MM/YYYY') END
$$;
GO

-- The payroll file of a department or an employee for a period, in the group's layout
-- (ConfigVariaveis): one line per employee and event, then the employee's absence-date lines.
-- TVAR_AVISO says what was cut to fit a field and why a line was left out (TVAR_LINHA NULL then);
-- a group without layout gives one such row and no line.
CREATE FUNCTION dbo.rst_variaveis_texto(p_func integer DEFAULT NULL, p_depto integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL)
RETURNS TABLE ("TVAR_LINHA" text, "TVAR_AVISO" text)
LANGUAGE plpgsql AS $$
DECLARE
    d1 date := p_datainicial::date;
    d2 date := p_datafinal::date;
    v_grupo integer;
    v_criada integer;
    l record;
    r record;
    c record;
    v_linha text;
    v_avisos text[];
    v_horas text;
    v_min bigint;
    v_sinal text;
    v_ini integer;
    v_tam integer;
    v_ali text;
    v_zer integer;
    v_quem text;
    v_inifixo integer[];
    v_tamfixo integer[];
    v_fixo text[];
    v_semnumero text;
    v_funcs integer[];
    s record;
BEGIN
    IF p_depto IS NOT NULL THEN
        SELECT e.emp_grupo INTO v_grupo FROM dbo.empresas e WHERE e.emp_ind = p_depto;
    END IF;
    IF v_grupo IS NULL AND p_func IS NOT NULL THEN
        v_grupo := dbo.fn_get_grupo_funcionario(p_func);
    END IF;
    SELECT * INTO l FROM dbo.configvariaveis x WHERE x.lva_grupo = v_grupo ORDER BY x.lva_ind LIMIT 1;
    IF NOT FOUND THEN
        "TVAR_LINHA" := NULL;
        "TVAR_AVISO" := 'O grupo não tem configuração de exportação de variáveis: nenhuma linha gerada.';
        RETURN NEXT;
        RETURN;
    END IF;

    v_criada := dbo.variavel_criar_tabela();
    IF v_criada = 0 THEN
        DELETE FROM dbtvariaveis;
    END IF;
    PERFORM * FROM dbo.rst_variaveis(p_depto => CASE WHEN p_func IS NULL THEN p_depto END, p_func => p_func,
                                     p_datainicial => d1, p_datafinal => d2, p_criartmp => 0);

    v_inifixo := ARRAY[l.lva_inifixo1, l.lva_inifixo2, l.lva_inifixo3, l.lva_inifixo4,
                       l.lva_inifixo5, l.lva_inifixo6, l.lva_inifixo7, l.lva_inifixo8];
    v_tamfixo := ARRAY[l.lva_tamfixo1, l.lva_tamfixo2, l.lva_tamfixo3, l.lva_tamfixo4,
                       l.lva_tamfixo5, l.lva_tamfixo6, l.lva_tamfixo7, l.lva_tamfixo8];
    v_fixo := ARRAY[l.lva_fixo1cont, l.lva_fixo2cont, l.lva_fixo3cont, l.lva_fixo4cont,
                    l.lva_fixo5cont, l.lva_fixo6cont, l.lva_fixo7cont, l.lva_fixo8cont];

    FOR r IN SELECT t.*, btrim(f.func_reg) AS func_reg, f.func_nome, e.eve_cod
               FROM dbtvariaveis t
               JOIN dbo.funcionarios f ON f.func_ind = t.var_func
               LEFT JOIN dbo.eventos e ON e.eve_ind = t.var_evento
              WHERE t.var_evento IS NOT NULL OR t.var_ordem = 2
              ORDER BY t.var_func, t.var_ordem, e.eve_cod, t.var_faltadata LOOP
        v_linha := repeat(' ', 200);
        v_avisos := '{}';
        v_semnumero := NULL;
        IF r.var_ordem = 2 THEN
            v_quem := format('Funcionário %s (%s), falta de %s', coalesce(regexp_replace(r.func_reg, '[[:cntrl:]]', ' ', 'g'), ''),
                             btrim(regexp_replace(r.func_nome, '[[:cntrl:]]', ' ', 'g')),
                             to_char(r.var_faltadata, 'DD/MM/YYYY'));
            c := dbo.variavel_texto_campo(v_linha, l.lva_falta_inifixo1, l.lva_falta_tamfixo1,
                l.lva_falta_fixo1cont, 'E', 0, 'Fixo 1 da falta');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            c := dbo.variavel_texto_campo(v_linha, l.lva_falta_inifixo2, l.lva_falta_tamfixo2,
                l.lva_falta_fixo2cont, 'E', 0, 'Fixo 2 da falta');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            c := dbo.variavel_texto_campo(v_linha, l.lva_falta_inidata, l.lva_falta_tamdata,
                dbo.variavel_texto_data(r.var_faltadata::date, l.lva_falta_formato, false), 'D', 1, 'Data da falta');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
        ELSE
            v_quem := format('Funcionário %s (%s), evento %s', coalesce(regexp_replace(r.func_reg, '[[:cntrl:]]', ' ', 'g'), ''),
                             btrim(regexp_replace(r.func_nome, '[[:cntrl:]]', ' ', 'g')), r.eve_cod);
            c := dbo.variavel_texto_campo(v_linha, l.lva_iniemp, l.lva_tamemp, r.var_empcodfolha,
                l.lva_aliemp, l.lva_zeremp, 'Empresa');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            c := dbo.variavel_texto_campo(v_linha, l.lva_inireg, l.lva_tamreg, r.func_reg,
                l.lva_alireg, l.lva_zerreg, 'Registro');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            c := dbo.variavel_texto_campo(v_linha, l.lva_inieve, l.lva_tameve, r.eve_cod::text,
                l.lva_alieve, l.lva_zereve, 'Evento');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;

            IF coalesce(l.lva_semprepreencherzeros, 0) = 1 AND l.lva_inihoras IS DISTINCT FROM l.lva_inivalor THEN
                c := dbo.variavel_texto_campo(v_linha, l.lva_inihoras, l.lva_tamhoras, '0', 'D', 1, 'Horas');
                v_linha := c.linha;
                c := dbo.variavel_texto_campo(v_linha, l.lva_inivalor, l.lva_tamvalor, '0', 'D', 1, 'Valor');
                v_linha := c.linha;
            END IF;

            IF nullif(btrim(r.var_horas), '') IS NOT NULL THEN
                v_min := dbo.fn_hourlongtominute(r.var_horas);
                v_sinal := CASE WHEN v_min < 0 THEN '-' ELSE '' END;
                v_min := abs(v_min);
                IF coalesce(l.lva_horasemminutos, 0) = 1 THEN
                    v_horas := v_sinal || v_min::text;
                ELSIF coalesce(l.lva_horfordec, 1) = 1 THEN
                    v_horas := v_sinal || (v_min / 60)::text || coalesce(l.lva_decimal::text, '')
                               || lpad(round((v_min % 60) * 100 / 60.0)::text, 2, '0');
                ELSE
                    v_horas := v_sinal || (v_min / 60)::text || coalesce(l.lva_separadorhoras::text, '')
                               || lpad((v_min % 60)::text, 2, '0');
                END IF;
                IF coalesce(l.lva_inihoras, 0) > 0 AND coalesce(l.lva_tamhoras, 0) > 0 THEN
                    v_ini := l.lva_inihoras; v_tam := l.lva_tamhoras; v_ali := l.lva_alihoras; v_zer := l.lva_zerhoras;
                ELSE
                    v_ini := l.lva_inivalor; v_tam := l.lva_tamvalor; v_ali := l.lva_alivalor; v_zer := l.lva_zervalor;
                END IF;
                c := dbo.variavel_texto_campo(v_linha, v_ini, v_tam, v_horas, v_ali, v_zer, 'Horas');
                v_linha := c.linha; v_avisos := v_avisos || c.aviso;
                IF coalesce(v_ini, 0) <= 0 OR coalesce(v_tam, 0) <= 0 THEN
                    v_semnumero := format('Horas "%s" não escritas: a configuração não tem campo de horas nem de valor, '
                                          'a linha vai sem o número', v_horas);
                END IF;
            ELSIF r.var_valor IS NOT NULL OR r.var_dias IS NOT NULL THEN
                v_horas := replace(to_char(round(coalesce(r.var_valor, r.var_dias), 2), 'FM999999999999990.00'), '.',
                                   coalesce(l.lva_decimal::text, ''));
                c := dbo.variavel_texto_campo(v_linha, l.lva_inivalor, l.lva_tamvalor, v_horas,
                    l.lva_alivalor, l.lva_zervalor, 'Valor');
                v_linha := c.linha; v_avisos := v_avisos || c.aviso;
                IF coalesce(l.lva_inivalor, 0) <= 0 OR coalesce(l.lva_tamvalor, 0) <= 0 THEN
                    v_semnumero := format('%s "%s" não escrito: a configuração não tem campo de valor, a linha vai sem o '
                                          'número', CASE WHEN r.var_dias IS NOT NULL THEN 'Dias' ELSE 'Valor' END, v_horas);
                END IF;
            END IF;

            c := dbo.variavel_texto_campo(v_linha, l.lva_iniinfovalor, l.lva_taminfovalor,
                nullif(btrim(CASE WHEN nullif(btrim(r.var_horas), '') IS NOT NULL THEN l.lva_infovalhoras
                                  WHEN r.var_dias IS NOT NULL THEN l.lva_infovaldias
                                  ELSE l.lva_infovaldeci END), ''), 'D', 1, 'Info. Valor');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            c := dbo.variavel_texto_campo(v_linha, l.lva_inimov1, l.lva_tammov1,
                dbo.variavel_texto_data(d1, l.lva_formatodatamov, true), 'D', 1, 'Mov. Inicial');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            c := dbo.variavel_texto_campo(v_linha, l.lva_inimov2, l.lva_tammov2,
                dbo.variavel_texto_data(d2, l.lva_formatodatamov, true), 'D', 1, 'Mov. Final');
            v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            FOR i IN 1..8 LOOP
                c := dbo.variavel_texto_campo(v_linha, v_inifixo[i], v_tamfixo[i], v_fixo[i], 'E', 0,
                                                               'Fixo ' || i);
                v_linha := c.linha; v_avisos := v_avisos || c.aviso;
            END LOOP;
        END IF;

        v_linha := nullif(rtrim(v_linha), '');
        IF EXISTS (SELECT 1 FROM unnest(v_avisos) a WHERE a LIKE '%com caractere de controle: linha não gerada') THEN
            v_linha := NULL;
        ELSIF v_linha IS NULL THEN
            v_avisos := v_avisos || 'linha vazia na configuração do grupo: não gerada'::text;
        ELSE
            v_avisos := v_avisos || v_semnumero;
        END IF;
        v_avisos := array_remove(v_avisos, NULL);
        "TVAR_LINHA" := v_linha;
        "TVAR_AVISO" := CASE WHEN cardinality(v_avisos) > 0 THEN v_quem || ': ' || array_to_string(v_avisos, '; ') END;
        RETURN NEXT;
    END LOOP;

    -- after the lines: the hours that reach no event and the punches left out of the days
    v_funcs := CASE WHEN p_func IS NOT NULL THEN ARRAY[p_func] ELSE dbo.fn_variaveis_funcionarios(p_depto, d1) END;
    FOR s IN SELECT x.texto FROM dbo.rst_variaveis_sem_evento(v_funcs, d1, d2) x
             UNION ALL SELECT y.texto FROM dbo.rst_marcacoes_fora_faixa(v_funcs, d1, d2) y LOOP
        "TVAR_LINHA" := NULL;
        "TVAR_AVISO" := s.texto;
        RETURN NEXT;
    END LOOP;

    IF v_criada = 1 THEN
        DROP TABLE pg_temp.dbtvariaveis;
    END IF;
END
$$;
GO

-- What the payroll file of the period will lack for these employees (of one group), one text
-- each: the punches left out of the days and the likely double punches (rst_marcacoes_fora_faixa) and, when the group exports
-- to the payroll (it has a payroll layout), the hours that reach no event
-- (rst_variaveis_sem_evento) and the variables whose figure the layout writes nowhere (hours
-- without an hours or value field, values and days without a value field), whose lines then go
-- out without their number.
CREATE FUNCTION dbo.rst_variaveis_avisos(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE (func integer, texto text)
LANGUAGE plpgsql AS $$
DECLARE
    l record;
    v_layout boolean;
    v_criada integer;
    v_horas boolean;
    v_valor boolean;
BEGIN
    IF coalesce(cardinality(p_funcs), 0) = 0 THEN
        RETURN;
    END IF;
    -- the payroll's own notices only for a group that exports to the payroll (it has a layout); an
    -- employee without a parameter table is named in any group: his days are computed without its rules
    SELECT * INTO l FROM dbo.configvariaveis x WHERE x.lva_grupo = dbo.fn_get_grupo_funcionario(p_funcs[1])
     ORDER BY x.lva_ind LIMIT 1;
    v_layout := FOUND;
    -- without a layout only those without a table are looked at: the rest of that check reads the whole
    -- period's totals
    RETURN QUERY SELECT x.func, x.texto
                   FROM dbo.rst_variaveis_sem_evento(
                            CASE WHEN v_layout THEN p_funcs
                                 ELSE ARRAY(SELECT f.func_ind FROM dbo.funcionarios f
                                             WHERE f.func_ind = ANY (p_funcs)
                                               AND NOT EXISTS (SELECT 1 FROM dbo.parametros p
                                                                WHERE p.par_ind = f.func_tabparam)) END,
                            p_datainicial, p_datafinal) x;
    RETURN QUERY SELECT y.func, y.texto FROM dbo.rst_marcacoes_fora_faixa(p_funcs, p_datainicial, p_datafinal) y;
    IF NOT v_layout THEN
        RETURN;
    END IF;
    v_valor := coalesce(l.lva_inivalor, 0) > 0 AND coalesce(l.lva_tamvalor, 0) > 0;
    v_horas := v_valor OR (coalesce(l.lva_inihoras, 0) > 0 AND coalesce(l.lva_tamhoras, 0) > 0);
    IF v_valor AND v_horas THEN
        RETURN;
    END IF;
    v_criada := dbo.variavel_criar_tabela();
    IF v_criada = 0 THEN
        DELETE FROM dbtvariaveis;
    END IF;
    PERFORM * FROM dbo.rst_variaveis(p_funcs => p_funcs, p_datainicial => p_datainicial, p_datafinal => p_datafinal,
                                     p_criartmp => 0);
    RETURN QUERY
        SELECT t.var_func,
               format('%s, evento %s: %s sem campo na configuração de exportação para a folha (%s): '
                      'a linha vai sem o número', dbo.rst_funcionario_texto(f.func_reg, f.func_nome), e.eve_cod,
                      coalesce(btrim(t.var_horas), t.var_dias || ' dia(s)', replace(round(t.var_valor, 2)::text, '.', ',')),
                      CASE WHEN nullif(btrim(t.var_horas), '') IS NOT NULL THEN 'Horas ou Valor' ELSE 'Valor' END)
          FROM dbtvariaveis t
          JOIN dbo.funcionarios f ON f.func_ind = t.var_func
          LEFT JOIN dbo.eventos e ON e.eve_ind = t.var_evento
         WHERE t.var_evento IS NOT NULL
           AND CASE WHEN nullif(btrim(t.var_horas), '') IS NOT NULL THEN NOT v_horas ELSE NOT v_valor END
         ORDER BY t.var_func, t.var_ordem, e.eve_cod;
    IF v_criada = 1 THEN
        DROP TABLE pg_temp.dbtvariaveis;
    ELSE
        DELETE FROM dbtvariaveis;
    END IF;
END
$$;
GO
