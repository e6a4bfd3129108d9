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

-- Splits an overtime amount over the bands of a band table (day or night bands). Overtime beyond
-- the last band with a limit goes to that band's event, so payroll loses no hours; the result
-- is the number of minutes so posted above the table (0 when the table held it all), or, when the
-- table has no band at all, the minutes that could not be posted.
CREATE FUNCTION dbo.variavel_decompor_faixa(p_func integer, p_extra text, p_faixa integer, p_ehnoturno integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    v_resto bigint := dbo.fn_hourlongtominute(p_extra);
    v_lim bigint;
    v_eve integer;
    v_ultimo integer;
    v_parte bigint;
    n integer;
BEGIN
    IF v_resto <= 0 THEN
        RETURN 0;
    END IF;
    SELECT * INTO f FROM dbo.faixas WHERE fai_ind = p_faixa;
    IF NOT FOUND THEN
        RETURN v_resto;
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
        v_parte := least(v_resto, v_lim);
        PERFORM dbo.variavel_salvar(p_func => p_func, p_evento => v_eve, p_horas => dbo.fn_minutetohourlong(v_parte));
        v_resto := v_resto - v_parte;
        v_ultimo := v_eve;
    END LOOP;
    IF v_resto > 0 AND v_ultimo IS NOT NULL THEN
        PERFORM dbo.variavel_salvar(p_func => p_func, p_evento => v_ultimo, p_horas => dbo.fn_minutetohourlong(v_resto));
    END IF;
    RETURN v_resto;
END
$$;
GO

-- Computes the payroll variables of the period into dbtvariaveis: one employee, the employees of
-- a department, or those of the caller's dbtfuncionarios. With p_criartmp = 1 the rows are
-- returned and the table, when this call made it, is dropped again.
CREATE FUNCTION dbo.rst_variaveis(p_depto integer DEFAULT NULL, p_func integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL, p_mesclar integer DEFAULT 1,
    p_evento integer DEFAULT NULL, p_listar integer DEFAULT 1, p_criartmp integer DEFAULT 1)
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
    fu record;
    p record;
    c record;
    v record;
    v_dias integer;
    v_h text;
    v_min bigint;
    v_faixa integer;
    v_notn boolean;
    v_notf boolean;
    v_ex bigint;
    v_exn bigint;
    v_afa integer;
BEGIN
    IF p_criartmp = 1 THEN
        v_criada := dbo.variavel_criar_tabela();
        IF v_criada = 0 THEN
            DELETE FROM dbtvariaveis;
        END IF;
    ELSIF to_regclass('pg_temp.dbtvariaveis') IS NULL THEN
        PERFORM dbo.variavel_criar_tabela();
    END IF;

    IF p_func IS NOT NULL THEN
        v_funcs := ARRAY[p_func];
    ELSIF p_depto IS NOT NULL THEN
        SELECT array_agg(f.func_ind ORDER BY f.func_ind) INTO v_funcs
          FROM dbo.funcionarios f
         WHERE dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1
           AND (f.func_dt_dem IS NULL OR f.func_dt_dem::date > d1)
           AND coalesce(f.func_avulso, 0) = 0 AND coalesce(f.func_marcado_exclusao, 0) = 0;
        SELECT e.emp_grupo INTO v_grupo FROM dbo.empresas e WHERE e.emp_ind = p_depto;
    ELSIF to_regclass('pg_temp.dbtfuncionarios') IS NOT NULL THEN
        SELECT array_agg(f.func_ind ORDER BY f.func_ind) INTO v_funcs
          FROM dbtfuncionarios t JOIN dbo.funcionarios f ON f.func_ind = t.func
         WHERE coalesce(f.func_avulso, 0) = 0 AND coalesce(f.func_marcado_exclusao, 0) = 0;
        IF cardinality(v_funcs) > 0 THEN
            v_grupo := dbo.fn_get_grupo_funcionario(v_funcs[1]);
        END IF;
    END IF;

    IF v_grupo IS NOT NULL AND EXISTS (SELECT 1 FROM dbo.configvariaveis l WHERE l.lva_grupo = v_grupo
                                          AND l.lva_falta_inidata > 0 AND l.lva_falta_tamdata > 0) THEN
        v_datafalta := 1;
    END IF;

    FOR fu IN SELECT f.* FROM dbo.funcionarios f WHERE f.func_ind = ANY (coalesce(v_funcs, '{}'::integer[])) ORDER BY f.func_ind LOOP
        SELECT * INTO p FROM dbo.parametros WHERE par_ind = fu.func_tabparam;
        SELECT coalesce(sum(dbo.sdt_minutes(cal_trab)) FILTER (WHERE cal_trab > cal_trabn), 0) AS trab_t,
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
          INTO c
          FROM dbo.calculo WHERE cal_func = fu.func_ind AND cal_data BETWEEN d1 AND d2;

        IF p.par_ind IS NOT NULL THEN
            -- worked days or hours
            IF EXISTS (SELECT 1 FROM dbo.eventos WHERE eve_ind = p.par_eventotrab) THEN
                IF p.par_tipo_lancamento_trab = 'M' THEN
                    v_dias := 30;
                    v_dias := v_dias - coalesce((SELECT sum(least(x.fer_data2::date, d2) - greatest(x.fer_data1::date, d1) + 1)
                                                   FROM dbo.ferias x
                                                  WHERE x.fer_func = fu.func_ind AND x.fer_tipo = 'C'
                                                    AND x.fer_data1::date <= d2 AND x.fer_data2::date >= d1), 0);
                    -- every leave that overlaps the period, clipped to it
                    v_afa := coalesce((SELECT sum(least(coalesce(x.afa_data2::date, d2), d2) - greatest(x.afa_data1::date, d1) + 1)
                                         FROM dbo.afastamentos x
                                        WHERE x.afa_func = fu.func_ind AND x.afa_data1::date <= d2
                                          AND (x.afa_data2 IS NULL OR x.afa_data2::date >= d1)), 0);
                    v_dias := v_dias - least(v_afa, 30);
                    IF fu.func_dt_adm::date > d1 THEN
                        v_dias := v_dias - (least(fu.func_dt_adm::date, d2 + 1) - d1);
                    END IF;
                    IF fu.func_dt_dem IS NOT NULL AND fu.func_dt_dem::date < d2 THEN
                        v_dias := v_dias - (d2 - greatest(fu.func_dt_dem::date, d1 - 1));
                    END IF;
                    v_dias := greatest(least(v_dias, 30), 0);
                    PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => p.par_eventotrab, p_dias => v_dias);
                ELSIF p.par_tipo_lancamento_trab = 'T' THEN
                    v_min := c.trab_t + CASE WHEN c.abono > 0 THEN c.abono ELSE 0 END;
                    PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => p.par_eventotrab,
                                                p_horas => dbo.fn_minutetohourlong(v_min));
                ELSIF p.par_tipo_lancamento_trab = 'F' THEN
                    PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => p.par_eventotrab,
                                                p_horas => btrim(p.par_horasfixaslancar));
                END IF;
            END IF;

            IF p.par_tipo_lancamento_trab IN ('M', 'F') THEN
                PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => (SELECT eve_ind FROM dbo.eventos WHERE eve_ind = p.par_eventoatr),
                                            p_horas => dbo.fn_minutetohourlong(c.atr));
                PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => (SELECT eve_ind FROM dbo.eventos WHERE eve_ind = p.par_eventoddsr),
                                            p_horas => dbo.fn_minutetohourlong(c.ddsr));
                IF p.par_tipolancamentofaltas = 'H' THEN
                    PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => (SELECT eve_ind FROM dbo.eventos WHERE eve_ind = p.par_eventofaltas),
                                                p_horas => dbo.fn_minutetohourlong(c.falta), p_ordem => v_datafalta);
                ELSIF p.par_tipolancamentofaltas = 'D' THEN
                    PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => (SELECT eve_ind FROM dbo.eventos WHERE eve_ind = p.par_eventofaltas),
                                                p_dias => c.faltadias::integer, p_ordem => v_datafalta);
                END IF;
            ELSIF p.par_tipo_lancamento_trab = 'T' THEN
                PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => (SELECT eve_ind FROM dbo.eventos WHERE eve_ind = p.par_eventodsr),
                                            p_horas => dbo.fn_minutetohourlong(c.dsr));
            END IF;

            PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => (SELECT eve_ind FROM dbo.eventos WHERE eve_ind = p.par_eventonot1),
                                        p_horas => dbo.fn_minutetohourlong(c.noturno + CASE WHEN c.abonon > 0 THEN c.abonon ELSE 0 END));

            -- overtime over the bands
            v_notn := EXISTS (SELECT 1 FROM dbo.faixas WHERE fai_ind = p.par_extras_faixa AND fai_not_evento1 IS NOT NULL);
            v_notf := EXISTS (SELECT 1 FROM dbo.faixas WHERE fai_ind = p.par_extrasf_faixa AND fai_not_evento1 IS NOT NULL);
            IF coalesce(p.par_tipo_faixa_extra, 'M') = 'D' THEN
                FOR v IN SELECT * FROM dbo.calculo WHERE cal_func = fu.func_ind AND cal_data BETWEEN d1 AND d2 ORDER BY cal_data LOOP
                    v_faixa := coalesce(dbo.fn_get_faixa_calculo_data(fu.func_ind, v.cal_data, 0), p.par_extras_faixa);
                    v_ex := coalesce(dbo.sdt_minutes(v.cal_extra), 0);
                    v_exn := coalesce(dbo.sdt_minutes(v.cal_extran), 0);
                    IF v_notn THEN
                        IF v_ex > 0 THEN PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(v_ex), v_faixa, 0); END IF;
                        IF v_exn > 0 THEN PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(v_exn), v_faixa, 1); END IF;
                    ELSIF v_ex + v_exn > 0 THEN
                        PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(v_ex + v_exn), v_faixa, 0);
                    END IF;
                    v_faixa := coalesce(dbo.fn_get_faixa_calculo_data(fu.func_ind, v.cal_data, 1), p.par_extrasf_faixa);
                    v_ex := coalesce(dbo.sdt_minutes(v.cal_extraf), 0);
                    v_exn := coalesce(dbo.sdt_minutes(v.cal_extranf), 0);
                    IF v_notf THEN
                        IF v_ex > 0 THEN PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(v_ex), v_faixa, 0); END IF;
                        IF v_exn > 0 THEN PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(v_exn), v_faixa, 1); END IF;
                    ELSIF v_ex + v_exn > 0 THEN
                        PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(v_ex + v_exn), v_faixa, 0);
                    END IF;
                END LOOP;
            ELSE
                IF v_notn THEN
                    PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(c.extra), p.par_extras_faixa, 0);
                    PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(c.extran), p.par_extras_faixa, 1);
                ELSE
                    PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(c.extra + c.extran), p.par_extras_faixa, 0);
                END IF;
                IF v_notf THEN
                    PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(c.extraf), p.par_extrasf_faixa, 0);
                    PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(c.extranf), p.par_extrasf_faixa, 1);
                ELSE
                    PERFORM dbo.variavel_decompor_faixa(fu.func_ind, dbo.fn_minutetohourlong(c.extraf + c.extranf), p.par_extrasf_faixa, 0);
                END IF;
            END IF;
        END IF;

        -- typed variables of this period or of every period
        IF (fu.func_dt_dem IS NULL OR fu.func_dt_dem::date >= d1) AND coalesce(fu.func_avulso, 0) = 0 THEN
            FOR v IN SELECT * FROM dbo.variaveis x
                      WHERE x.var_func = fu.func_ind
                        AND (x.var_mes IS NULL OR (x.var_mes = extract(month FROM d1) AND x.var_ano = extract(year FROM d1)))
                      ORDER BY x.var_ind LOOP
                PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => v.var_evento, p_horas => nullif(btrim(v.var_hora), ''));
                PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_evento => v.var_evento, p_valor => v.var_valor);
            END LOOP;
        END IF;

        IF v_datafalta = 1 THEN
            PERFORM dbo.variavel_salvar(p_func => fu.func_ind, p_faltadata => x.cal_data, p_ordem => 2)
               FROM dbo.calculo x
              WHERE x.cal_func = fu.func_ind AND x.cal_data BETWEEN d1 AND d2 AND dbo.sdt_minutes(x.cal_faltahora) > 0;
        END IF;

        UPDATE dbtvariaveis SET var_empcodfolha = dbo.fn_get_codigo_folha_departamento(fu.func_empresa)
         WHERE var_func = fu.func_ind;
    END LOOP;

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
