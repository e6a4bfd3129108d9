-- Report procedures of the standard report dialogs and the timesheet: totals and lists of the
-- computed days, justifications, payroll variables and hour-bank entries. Sums are taken in
-- minutes and formatted once. Titles shown in grids are quoted result names.

-- The employees of the caller's session table dbtfuncionarios (an empty list without it).
CREATE FUNCTION dbo.fn_lista_dbtfuncionarios()
RETURNS integer[]
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v integer[];
BEGIN
    IF to_regclass('pg_temp.dbtfuncionarios') IS NULL THEN
        RETURN '{}'::integer[];
    END IF;
    EXECUTE 'SELECT coalesce(array_agg(func), ''{}'') FROM pg_temp.dbtfuncionarios' INTO v;
    RETURN v;
END
$$;
GO

CREATE FUNCTION dbo.fn_faltou(p_faltahora timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN coalesce(dbo.sdt_minutes(p_faltahora), 0) > 0 THEN 1 ELSE 0 END
$$;
GO

-- The day's schedule times, "hh:mm" joined by single blanks.
CREATE FUNCTION dbo.fn_expediente_dia(p_func integer, p_data timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT ltrim(concat_ws(' ', dbo.fn_gettimefull(e.int_hora1), dbo.fn_gettimefull(e.int_hora2),
                                dbo.fn_gettimefull(e.int_hora3), dbo.fn_gettimefull(e.int_hora4)))
      FROM dbo.aponta a JOIN dbo.expedientes e ON e.int_ind = a.apo_h
     WHERE a.apo_func = p_func AND a.apo_data = p_data::date
     LIMIT 1
$$;
GO

-- The day row's eight punches, "hh:mm" joined by single blanks.
CREATE FUNCTION dbo.fn_marcacoes_dia(p_func integer, p_data timestamp)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT ltrim(concat_ws(' ', dbo.fn_gettimefull(a.apo_marcacao1), dbo.fn_gettimefull(a.apo_marcacao2),
                                dbo.fn_gettimefull(a.apo_marcacao3), dbo.fn_gettimefull(a.apo_marcacao4),
                                dbo.fn_gettimefull(a.apo_marcacao5), dbo.fn_gettimefull(a.apo_marcacao6),
                                dbo.fn_gettimefull(a.apo_marcacao7), dbo.fn_gettimefull(a.apo_marcacao8)))
      FROM dbo.aponta a
     WHERE a.apo_func = p_func AND a.apo_data = p_data::date
     LIMIT 1
$$;
GO

-- The day's hour-bank credits (its positive entries), in minutes and as an hour text (none: NULL).
CREATE FUNCTION dbo.fn_get_banco_creditos_dia_minutos(p_func integer, p_data timestamp)
RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT coalesce(sum(m) FILTER (WHERE m > 0), 0)::bigint
      FROM (SELECT dbo.fn_hourlongtominute(b.bco_valor) AS m FROM dbo.bcohoras b
             WHERE b.bco_func = p_func AND b.bco_data::date = p_data::date) x
$$;
GO

CREATE FUNCTION dbo.fn_get_banco_creditos_dia(p_func integer, p_data timestamp)
RETURNS char(7)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(nullif(dbo.fn_get_banco_creditos_dia_minutos(p_func, p_data), 0))
$$;
GO

CREATE FUNCTION dbo.fn_get_banco_debitos_dia_minutos(p_func integer, p_data timestamp)
RETURNS bigint
LANGUAGE sql STABLE AS $$
    SELECT abs(sum(dbo.fn_hourlongtominute(b.bco_valor))::bigint)
      FROM dbo.bcohoras b
     WHERE b.bco_func = p_func AND b.bco_data::date = p_data::date AND dbo.fn_hourlongtominute(b.bco_valor) < 0
$$;
GO

CREATE FUNCTION dbo.fn_get_banco_debitos_dia(p_func integer, p_data timestamp)
RETURNS char(7)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(dbo.fn_get_banco_debitos_dia_minutos(p_func, p_data))
$$;
GO

-- A justification's description counts when it occurs in the list text; an empty description
-- matches nothing (an empty text would otherwise be found in every list).
CREATE FUNCTION dbo.fn_motivo_na_lista(p_descricao text, p_lista text)
RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_lista IS NULL OR (coalesce(rtrim(p_descricao), '') <> '' AND position(rtrim(p_descricao) IN p_lista) > 0)
$$;
GO

-- The employee's justified hours of the period.
CREATE FUNCTION dbo.fn_funcionario_justificativas_total(p_func integer, p_datainicial timestamp, p_datafinal timestamp,
    p_motivo text DEFAULT NULL)
RETURNS char(7)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_justificativa_minutos(j.jus_tudo, c.cal_abono, j.jus_valor)), 0))
      FROM dbo.justificativas j
      LEFT JOIN dbo.calculo c ON c.cal_func = j.jus_func AND c.cal_data = j.jus_data
     WHERE j.jus_func = p_func AND j.jus_data BETWEEN p_datainicial::date AND p_datafinal::date
       AND dbo.fn_motivo_na_lista(j.jus_descricao, p_motivo)
$$;
GO

-- Kind of schedule of an employee's day (weekday 1 = Sunday), given whether the day is a holiday
-- for the employee: 2 per-day schedule, 3 rotation, 1 weekly assignment, 0 none (leave, vacation,
-- holiday, weekend without assignment). One row. A query over many employees' days takes it
-- LATERAL: the planner then runs it inside that one statement. Given one date for all of them (not
-- a column of each row), every register is asked about the employee alone, and the planner may
-- read its rows of that date once and hash them.
CREATE FUNCTION dbo.tk_tipo_expediente(p_func integer, p_data timestamp, p_feriado boolean)
RETURNS TABLE (tipo integer)
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.hmovel WHERE hrm_func = p_func AND hrm_data::date = p_data::date) THEN 2
                WHEN EXISTS (SELECT 1 FROM dbo.afastamentos WHERE afa_func = p_func AND p_data::date >= afa_data1::date
                                AND (afa_data2 IS NULL OR p_data::date <= afa_data2::date))
                  OR EXISTS (SELECT 1 FROM dbo.ferias WHERE fer_func = p_func AND fer_tipo = 'C'
                                AND p_data::date BETWEEN fer_data1::date AND fer_data2::date) THEN 0
                WHEN EXISTS (SELECT 1 FROM dbo.horaescala WHERE hre_func = p_func AND p_data::date >= hre_datainicial::date
                                AND (hre_datafinal IS NULL OR p_data::date <= hre_datafinal::date)) THEN 3
                WHEN p_feriado THEN 0
                WHEN EXISTS (SELECT 1 FROM dbo.hora WHERE hr_func = p_func AND hr_tipo = dbo.fn_weekday(p_data)
                                AND hr_datainicial::date <= p_data::date) THEN 1
                WHEN dbo.fn_weekday(p_data) IN (1, 7) THEN 0
                WHEN EXISTS (SELECT 1 FROM dbo.hora WHERE hr_func = p_func AND hr_tipo = 0
                                AND hr_datainicial::date <= p_data::date) THEN 1
                ELSE 0 END
$$;
GO

-- The kind of one employee's day, as above, with the employee's holidays.
CREATE FUNCTION dbo.fn_get_tipo_expediente(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_feriado boolean := dbo.fn_data_eh_feriado(p_func, p_data) = 1;
BEGIN
    RETURN (SELECT t.tipo FROM dbo.tk_tipo_expediente(p_func, p_data, v_feriado) t);
END
$$;
GO

-- Period totals per employee of dbtfuncionarios (or of the list given), a total per department and a
-- general total.
CREATE FUNCTION dbo.rst_relatorio_apontamento_totais(p_departamento integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL,
    p_trab integer DEFAULT 1, p_atrb integer DEFAULT 1, p_extra integer DEFAULT 1, p_extran integer DEFAULT 1,
    p_extraf integer DEFAULT 1, p_extranf integer DEFAULT 1, p_desconto integer DEFAULT 1, p_faltahora integer DEFAULT 1,
    p_faltadia integer DEFAULT 1, p_abono integer DEFAULT 1, p_noturno integer DEFAULT 1, p_dsr integer DEFAULT 1,
    p_ddsr integer DEFAULT 1, p_tipo_exibicao_funcionario integer DEFAULT 0, p_funcionarios integer[] DEFAULT NULL)
RETURNS TABLE ("DEPTO" text, "NOME" text, "HORARIO" text, "MARCACOES" text, "TRAB" text, "ATRB" text, "EXT" text,
               "EXTN" text, "EXTF" text, "EXTNF" text, "DESC" text, "FALTAS" text, "FALTAS DIAS" text,
               "ABONOS" text, "NOTURNOS" text, "DSR" text, "DDSR" text)
LANGUAGE plpgsql AS $$
BEGIN
    RETURN QUERY
    WITH emp AS (
        SELECT ' ' || rtrim(e.emp_nome) AS depto,
               ' ' || btrim(f.func_nome) || CASE WHEN p_tipo_exibicao_funcionario = 1 THEN ' ' || coalesce(btrim(f.func_reg), '') ELSE '' END AS nome,
               p_trab * sum(dbo.sdt_minutes(c.cal_trab)) AS trab, p_atrb * sum(dbo.sdt_minutes(c.cal_atrb)) AS atrb,
               p_extra * sum(dbo.sdt_minutes(c.cal_extra)) AS ext, p_extran * sum(dbo.sdt_minutes(c.cal_extran)) AS extn,
               p_extraf * sum(dbo.sdt_minutes(c.cal_extraf)) AS extf, p_extranf * sum(dbo.sdt_minutes(c.cal_extranf)) AS extnf,
               p_desconto * sum(dbo.sdt_minutes(c.cal_desconto) - dbo.sdt_minutes(c.cal_faltahora)) AS descto,
               p_faltahora * sum(dbo.sdt_minutes(c.cal_faltahora)) AS falta,
               p_faltadia * sum(dbo.fn_faltou(c.cal_faltahora)) AS faltadia,
               p_abono * sum(dbo.sdt_minutes(c.cal_abono)) AS abono, p_noturno * sum(dbo.sdt_minutes(c.cal_noturno)) AS noturno,
               p_dsr * sum(dbo.sdt_minutes(c.cal_dsr)) AS dsr, p_ddsr * sum(dbo.sdt_minutes(c.cal_ddsr)) AS ddsr
          FROM dbo.funcionarios f
          JOIN dbo.calculo c ON c.cal_func = f.func_ind AND c.cal_data BETWEEN p_datainicial::date AND p_datafinal::date
          LEFT JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
          LEFT JOIN dbo.cargos g ON g.car_ind = f.func_cargo
         WHERE f.func_ind = ANY (coalesce(p_funcionarios, dbo.fn_lista_dbtfuncionarios()))
         GROUP BY e.emp_nome, f.func_nome, g.car_descricao, f.func_reg, f.func_empresa
    ), linhas AS (
        SELECT depto, nome, trab, atrb, ext, extn, extf, extnf, descto, falta, faltadia, abono, noturno, dsr, ddsr, 0 AS nivel FROM emp
        UNION ALL
        SELECT depto, 'TOTAL ' || ltrim(depto), sum(trab)::bigint, sum(atrb)::bigint, sum(ext)::bigint, sum(extn)::bigint, sum(extf)::bigint, sum(extnf)::bigint, sum(descto)::bigint,
               sum(falta)::bigint, sum(faltadia)::bigint, sum(abono)::bigint, sum(noturno)::bigint, sum(dsr)::bigint, sum(ddsr)::bigint, 1 FROM emp GROUP BY depto
        UNION ALL
        SELECT NULL, 'TOTAL GERAL', sum(trab)::bigint, sum(atrb)::bigint, sum(ext)::bigint, sum(extn)::bigint, sum(extf)::bigint, sum(extnf)::bigint, sum(descto)::bigint,
               sum(falta)::bigint, sum(faltadia)::bigint, sum(abono)::bigint, sum(noturno)::bigint, sum(dsr)::bigint, sum(ddsr)::bigint, 2 FROM emp HAVING count(*) > 0
    )
    SELECT depto, nome, ''::text, ''::text,
           dbo.fn_minutetohourlong_null(trab), dbo.fn_minutetohourlong_null(atrb), dbo.fn_minutetohourlong_null(ext),
           dbo.fn_minutetohourlong_null(extn), dbo.fn_minutetohourlong_null(extf), dbo.fn_minutetohourlong_null(extnf),
           dbo.fn_minutetohourlong_null(descto), dbo.fn_minutetohourlong_null(falta), nullif(faltadia, 0)::text,
           dbo.fn_minutetohourlong_null(abono), dbo.fn_minutetohourlong_null(noturno), dbo.fn_minutetohourlong_null(dsr),
           dbo.fn_minutetohourlong_null(ddsr)
      FROM linhas
     WHERE greatest(trab, atrb, ext, extn, extf, extnf, descto, falta, faltadia, abono, noturno, dsr, ddsr) > 0
     ORDER BY nivel = 2, depto, nivel, nome;
END
$$;
GO

-- Period results per computed day: of the list given, else of the department, else of dbtfuncionarios.
CREATE FUNCTION dbo.rst_relatorio_apontamento_detalhes(p_departamento integer DEFAULT NULL,
    p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL,
    p_trab integer DEFAULT 1, p_atrb integer DEFAULT 1, p_extra integer DEFAULT 1, p_extran integer DEFAULT 1,
    p_extraf integer DEFAULT 1, p_extranf integer DEFAULT 1, p_desconto integer DEFAULT 1, p_faltahora integer DEFAULT 1,
    p_faltadia integer DEFAULT 1, p_abono integer DEFAULT 1, p_noturno integer DEFAULT 1, p_dsr integer DEFAULT 1,
    p_ddsr integer DEFAULT 1, p_tipo_exibicao_funcionario integer DEFAULT 0, p_exibir_cargo integer DEFAULT 0,
    p_funcionarios integer[] DEFAULT NULL)
RETURNS TABLE ("Nome" text, "DATA" timestamp, "EXPEDIENTE" text, "MARCACOES" text, "TRAB" text, "ATRB" text, "EXT" text,
               "EXTN" text, "EXTF" text, "EXTNF" text, "DESC" text, "FALTAS" text, "FALTAS DIAS" text,
               "ABONOS" text, "NOTURNOS" text, "DSR" text, "DDSR" text, "Justificativa" text, "Responsável" text)
LANGUAGE plpgsql AS $$
BEGIN
    RETURN QUERY
    SELECT CASE p_tipo_exibicao_funcionario
               WHEN 1 THEN btrim(f.func_nome) || ' - ' || coalesce(btrim(f.func_reg), '')
               WHEN 2 THEN coalesce(btrim(f.func_reg), '') || ' - ' || btrim(f.func_nome)
               ELSE btrim(f.func_nome) END
           || CASE WHEN p_exibir_cargo = 1 THEN ' | ' || coalesce(rtrim(g.car_descricao), '') ELSE '' END,
           c.cal_data::timestamp, dbo.fn_expediente_dia(f.func_ind, c.cal_data), dbo.fn_marcacoes_dia(f.func_ind, c.cal_data),
           dbo.fn_gettime5nullzero(c.cal_trab), dbo.fn_gettime5nullzero(c.cal_atrb), dbo.fn_gettime5nullzero(c.cal_extra),
           dbo.fn_gettime5nullzero(c.cal_extran), dbo.fn_gettime5nullzero(c.cal_extraf), dbo.fn_gettime5nullzero(c.cal_extranf),
           dbo.fn_minutetohourlong_null(dbo.sdt_minutes(c.cal_desconto) - dbo.sdt_minutes(c.cal_faltahora)),
           dbo.fn_gettime5nullzero(c.cal_faltahora),
           CASE WHEN dbo.fn_faltou(c.cal_faltahora) = 1 THEN 'Faltou' END,
           dbo.fn_gettime5nullzero(c.cal_abono), dbo.fn_gettime5nullzero(c.cal_noturno), dbo.fn_gettime5nullzero(c.cal_dsr),
           dbo.fn_gettime5nullzero(c.cal_ddsr),
           'Justif.: ___________________________________'::text, 'Responsável: ______________________________'::text
      FROM dbo.funcionarios f
      JOIN dbo.calculo c ON c.cal_func = f.func_ind AND c.cal_data BETWEEN p_datainicial::date AND p_datafinal::date
      LEFT JOIN dbo.cargos g ON g.car_ind = f.func_cargo
     WHERE (CASE WHEN p_funcionarios IS NOT NULL THEN f.func_ind = ANY (p_funcionarios)
                 WHEN p_departamento IS NULL THEN f.func_ind = ANY (dbo.fn_lista_dbtfuncionarios())
                 ELSE dbo.fn_departamentopertencente(f.func_empresa, p_departamento) = 1 END)
       AND (f.func_dt_dem IS NULL OR c.cal_data <= f.func_dt_dem)
       AND greatest(p_trab * dbo.sdt_minutes(c.cal_trab), p_atrb * dbo.sdt_minutes(c.cal_atrb),
                    p_extra * dbo.sdt_minutes(c.cal_extra), p_extran * dbo.sdt_minutes(c.cal_extran),
                    p_extraf * dbo.sdt_minutes(c.cal_extraf), p_extranf * dbo.sdt_minutes(c.cal_extranf),
                    p_desconto * (dbo.sdt_minutes(c.cal_desconto) - dbo.sdt_minutes(c.cal_faltahora)),
                    p_faltahora * dbo.sdt_minutes(c.cal_faltahora), p_faltadia * dbo.fn_faltou(c.cal_faltahora),
                    p_abono * dbo.sdt_minutes(c.cal_abono), p_noturno * dbo.sdt_minutes(c.cal_noturno),
                    p_dsr * dbo.sdt_minutes(c.cal_dsr), p_ddsr * dbo.sdt_minutes(c.cal_ddsr)) > 0
     ORDER BY CASE WHEN p_tipo_exibicao_funcionario = 2 THEN f.func_reg ELSE f.func_nome END,
              CASE WHEN p_tipo_exibicao_funcionario = 1 THEN f.func_ind END, c.cal_data;
END
$$;
GO

-- Justifications per employee with a total row; the reason list is matched as text.
CREATE FUNCTION dbo.rst_relatorios_justificativas(p_datainicial timestamp, p_datafinal timestamp,
    p_depto integer DEFAULT NULL, p_motivo text DEFAULT NULL)
RETURNS TABLE ("Nome" text, "Registro" text, "Data" timestamp, "Valor" text, "Abonado em" timestamp, "Descrição" text)
LANGUAGE plpgsql AS $$
BEGIN
    RETURN QUERY
    WITH j AS (
        SELECT f.func_ind, btrim(f.func_nome) AS nome, btrim(f.func_reg) AS reg, x.jus_data, x.jus_abonadoem,
               rtrim(x.jus_descricao) AS descricao,
               dbo.fn_justificativa_minutos(x.jus_tudo, c.cal_abono, x.jus_valor) AS minutos
          FROM dbo.funcionarios f
          JOIN dbo.justificativas x ON x.jus_func = f.func_ind
          LEFT JOIN dbo.calculo c ON c.cal_func = x.jus_func AND c.cal_data = x.jus_data
         WHERE (p_depto IS NOT NULL OR f.func_ind = ANY (dbo.fn_lista_dbtfuncionarios()))
           AND x.jus_data BETWEEN p_datainicial::date AND p_datafinal::date
           AND dbo.fn_motivo_na_lista(x.jus_descricao, p_motivo)
    )
    SELECT s.nome, s.reg, s.dia, s.valor, s.abonadoem, s.descricao FROM (
        SELECT nome, reg, func_ind, 0 AS k, jus_data::timestamp AS dia, dbo.fn_minutetohourlong(minutos) AS valor,
               jus_abonadoem::timestamp AS abonadoem, descricao FROM j
        UNION ALL
        SELECT nome, reg, func_ind, 1, NULL, dbo.fn_minutetohourlong(sum(minutos)), NULL, 'TOTAL' FROM j GROUP BY nome, reg, func_ind
    ) s
    ORDER BY s.nome, s.func_ind, s.k, s.dia;
END
$$;
GO

-- The payroll variables of the period, listed.
CREATE FUNCTION dbo.rst_relatorios_variaveis(p_datainicial timestamp, p_datafinal timestamp,
    p_depto integer DEFAULT NULL, p_classificacao integer DEFAULT 0)
RETURNS TABLE ("Nome" text, "Evento" text, "Valor" text, "Horas" text)
LANGUAGE plpgsql AS $$
DECLARE
    v_criada integer := dbo.variavel_criar_tabela();
BEGIN
    IF v_criada = 0 THEN
        DELETE FROM dbtvariaveis;
    END IF;
    PERFORM dbo.rst_variaveis(p_depto => p_depto, p_datainicial => p_datainicial, p_datafinal => p_datafinal, p_criartmp => 0);
    RETURN QUERY
    SELECT coalesce(btrim(f.func_reg), '') || '-' || btrim(f.func_nome),
           dbo.fn_zerodigit(e.eve_cod, 3) || ' ' || e.eve_descricao,
           CASE WHEN t.var_dias IS NOT NULL THEN t.var_dias::text ELSE replace(round(t.var_valor, 2)::text, '.', ',') END,
           btrim(t.var_horas)
      FROM dbtvariaveis t
      JOIN dbo.funcionarios f ON f.func_ind = t.var_func
      JOIN dbo.eventos e ON e.eve_ind = t.var_evento
     ORDER BY CASE WHEN p_classificacao = 1 THEN f.func_reg ELSE f.func_nome END, f.func_ind, e.eve_cod;
    IF v_criada = 1 THEN
        DROP TABLE pg_temp.dbtvariaveis;
    END IF;
END
$$;
GO

-- Hour bank per employee: credits, debits and balance of the period. The employees of a group or of
-- the list given leave out those dismissed before the period's end; else those of dbtfuncionarios.
CREATE FUNCTION dbo.rst_banco_horas_totalizado(p_grupo integer DEFAULT NULL, p_datainicial timestamp DEFAULT NULL,
    p_datafinal timestamp DEFAULT NULL, p_tipo_exibicao_funcionario integer DEFAULT 0, p_funcionarios integer[] DEFAULT NULL)
RETURNS TABLE ("Nome" text, "Registro" text, "Cargo" text, "Departamento" text, "Créditos" text, "Débitos" text, "Saldo" text)
LANGUAGE plpgsql AS $$
DECLARE
    d1 date := coalesce(p_datainicial::date, make_date(2000, 1, 1));
    d2 date := coalesce(p_datafinal::date, make_date(2050, 12, 31));
BEGIN
    RETURN QUERY
    SELECT btrim(f.func_nome), btrim(f.func_reg), rtrim(g.car_descricao), rtrim(e.emp_nome),
           dbo.fn_minutetohourlong(s.cred), dbo.fn_minutetohourlong(s.deb), dbo.fn_minutetohourlong(s.saldo)
      FROM dbo.funcionarios f
      JOIN LATERAL (SELECT coalesce(sum(m) FILTER (WHERE m >= 0), 0) AS cred, coalesce(abs(sum(m) FILTER (WHERE m < 0)), 0) AS deb,
                           coalesce(sum(m), 0) AS saldo
                      FROM (SELECT dbo.fn_hourlongtominute(b.bco_valor)::integer AS m FROM dbo.bcohoras b
                             WHERE b.bco_func = f.func_ind AND b.bco_data::date BETWEEN d1 AND d2) x) s ON true
      LEFT JOIN dbo.cargos g ON g.car_ind = f.func_cargo
      LEFT JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
     WHERE (CASE WHEN p_funcionarios IS NOT NULL THEN f.func_ind = ANY (p_funcionarios)
                                                      AND (f.func_dt_dem IS NULL OR f.func_dt_dem::date >= d2)
                 WHEN p_grupo IS NULL THEN f.func_ind = ANY (dbo.fn_lista_dbtfuncionarios())
                 ELSE e.emp_grupo = p_grupo AND (f.func_dt_dem IS NULL OR f.func_dt_dem::date >= d2) END)
       AND (s.cred <> 0 OR s.deb <> 0 OR s.saldo <> 0)
     ORDER BY CASE WHEN p_tipo_exibicao_funcionario = 2 THEN f.func_reg ELSE f.func_nome END, f.func_ind;
END
$$;
GO

-- Hour-bank entries with the opening balance and the running balance.
CREATE FUNCTION dbo.rst_banco_horas_detalhado(p_grupo integer DEFAULT NULL, p_datainicial timestamp DEFAULT NULL,
    p_datafinal timestamp DEFAULT NULL, p_marcacoes integer DEFAULT 0, p_status integer DEFAULT NULL,
    p_func integer DEFAULT NULL, p_saldo_anterior integer DEFAULT 1)
RETURNS TABLE ("Nome" text, "Data" timestamp, "Crédito" text, "Débito" text, "Descrição" text, "Saldo" text,
               "Status" integer, "BCO_IND" integer, "Marcações" text, "BCO_FUNC" integer, "BCO_DATA" timestamp)
LANGUAGE plpgsql AS $$
DECLARE
    d1 date := coalesce(p_datainicial::date, make_date(1990, 1, 1));
    d2 date := coalesce(p_datafinal::date, make_date(2050, 12, 31));
BEGIN
    RETURN QUERY
    WITH fu AS (
        SELECT f.func_ind, btrim(f.func_nome) AS nome
          FROM dbo.funcionarios f LEFT JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
         WHERE CASE WHEN p_grupo IS NOT NULL THEN e.emp_grupo = p_grupo AND (f.func_dt_dem IS NULL OR f.func_dt_dem::date >= d2)
                    WHEN p_func IS NOT NULL THEN f.func_ind = p_func
                    ELSE f.func_ind = ANY (dbo.fn_lista_dbtfuncionarios()) END
    ), abertura AS (
        SELECT fu.func_ind, fu.nome, max(b.bco_data) AS dia, sum(dbo.fn_hourlongtominute(b.bco_valor))::bigint AS saldo,
               CASE WHEN count(*) = 1 THEN nullif(btrim(min(b.bco_descricao)), '') END AS descricao
          FROM fu JOIN dbo.bcohoras b ON b.bco_func = fu.func_ind AND b.bco_data::date < d1
         WHERE p_saldo_anterior = 1 AND p_status IS NULL
         GROUP BY fu.func_ind, fu.nome
    ), linhas AS (
        SELECT a.nome, a.func_ind, a.dia::timestamp AS dia, 0 AS k,
               CASE WHEN a.saldo > 0 THEN dbo.fn_minutetohourlong(a.saldo) END AS credito,
               CASE WHEN a.saldo < 0 THEN dbo.fn_minutetohourlong(abs(a.saldo)) END AS debito,
               -- an opening balance that is one entry (a balance imported or typed before the period)
               -- keeps that entry's description beside its own text
               'SALDO ANTERIOR******' || coalesce(' (' || a.descricao || ')', '') AS descricao,
               a.saldo::integer AS valor, NULL::integer AS status, NULL::integer AS ind
          FROM abertura a
        UNION ALL
        SELECT fu.nome, fu.func_ind, b.bco_data::timestamp, 1,
               CASE WHEN dbo.fn_hourlongtominute(b.bco_valor) >= 0
                    THEN btrim(b.bco_valor) || CASE WHEN nullif(btrim(b.bco_valorsemacrescimo), '') IS NOT NULL
                                                    THEN ' (' || btrim(b.bco_valorsemacrescimo) || ')' ELSE '' END END,
               CASE WHEN dbo.fn_hourlongtominute(b.bco_valor) < 0 THEN dbo.fn_abshourlong(b.bco_valor) END,
               b.bco_descricao::text, dbo.fn_hourlongtominute(b.bco_valor)::integer, b.bco_status, b.bco_ind
          FROM fu JOIN dbo.bcohoras b ON b.bco_func = fu.func_ind AND b.bco_data::date BETWEEN d1 AND d2
         WHERE p_status IS NULL OR b.bco_status = p_status
    )
    SELECT l.nome, l.dia, l.credito, l.debito, l.descricao,
           CASE WHEN p_status IS NULL THEN dbo.fn_minutetohourlong(sum(l.valor) OVER (PARTITION BY l.func_ind
                ORDER BY l.k, l.dia, l.status, l.ind ROWS UNBOUNDED PRECEDING)) END,
           l.status, l.ind, CASE WHEN p_marcacoes = 1 THEN dbo.fn_marcacoes_dia(l.func_ind, l.dia) END, l.func_ind, l.dia
      FROM linhas l
     ORDER BY l.nome, l.func_ind, l.k, l.dia, l.status, l.ind;
END
$$;
GO

-- Period results of a list of employees, one row per employee of the list: each result as an hour
-- text, in the column order of rst_resultados_detalhes. One statement for the whole list: every
-- table is read by the employee's index ranges.
CREATE FUNCTION dbo.rst_resultados_lote(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE (func integer, r text[])
LANGUAGE sql STABLE AS $$
    SELECT u.f,
           ARRAY[dbo.fn_minutetohourlong(c.trab), dbo.fn_minutetohourlong(c.trabn), dbo.fn_minutetohourlong(c.trab),
                 dbo.fn_minutetohourlong(c.trabnconv), dbo.fn_minutetohourlong(c.atrb),
                 dbo.fn_minutetohourlong(c.extra + c.extraf + c.extran + c.extranf), dbo.fn_minutetohourlong(c.extra),
                 dbo.fn_minutetohourlong(c.extraf), dbo.fn_minutetohourlong(c.extran), dbo.fn_minutetohourlong(c.extranf),
                 dbo.fn_minutetohourlong(c.descto), dbo.fn_minutetohourlong(c.abono), dbo.fn_minutetohourlong(c.noturno),
                 dbo.fn_minutetohourlong(c.dsr + c.ddsr), dbo.fn_minutetohourlong(c.dsr), dbo.fn_minutetohourlong(c.ddsr),
                 dbo.fn_minutetohourlong(b.ant), dbo.fn_minutetohourlong(c.cred), dbo.fn_minutetohourlong(c.deb),
                 dbo.fn_minutetohourlong(c.cred - c.deb), dbo.fn_minutetohourlong(b.ant + b.per),
                 dbo.fn_minutetohourlong(c.falta), c.faltadia::text,
                 dbo.fn_minutetohourlong(pa.ex_ent), dbo.fn_minutetohourlong(pa.exn_ent), dbo.fn_minutetohourlong(pa.ex_sai),
                 dbo.fn_minutetohourlong(pa.exn_sai), dbo.fn_minutetohourlong(pa.ex_int), dbo.fn_minutetohourlong(pa.atraso),
                 dbo.fn_minutetohourlong(pa.antecipada),
                 dbo.fn_minutetohourlong(pa.ex_sai1), dbo.fn_minutetohourlong(pa.exn_sai1), dbo.fn_minutetohourlong(pa.ex_ent2),
                 dbo.fn_minutetohourlong(pa.exn_ent2), dbo.fn_minutetohourlong(pa.exn_int),
                 dbo.fn_minutetohourlong(pa.antecipada1), dbo.fn_minutetohourlong(pa.atraso2),
                 dbo.fn_minutetohourlong(pa.at_int), dbo.fn_minutetohourlong(pa.ausente)]
      FROM unnest(p_funcs) WITH ORDINALITY u(f, n)
     CROSS JOIN LATERAL (
        SELECT coalesce(sum(dbo.fn_hourlongtominute(bh.bco_valor)) FILTER (WHERE bh.bco_data::date < p_datainicial::date), 0)::bigint AS ant,
               coalesce(sum(dbo.fn_hourlongtominute(bh.bco_valor))
                        FILTER (WHERE bh.bco_data::date BETWEEN p_datainicial::date AND p_datafinal::date), 0)::bigint AS per
          FROM dbo.bcohoras bh WHERE bh.bco_func = u.f AND bh.bco_data < p_datafinal::date + 1) b
     CROSS JOIN LATERAL (
        -- a computed day's hour-bank credits and debits are those of its date
        SELECT coalesce(sum(dbo.sdt_minutes(x.cal_trab)), 0) AS trab, coalesce(sum(dbo.sdt_minutes(x.cal_trabn)), 0) AS trabn,
               coalesce(sum(dbo.sdt_minutes(dbo.fn_horanoturna(x.cal_trabn))), 0) AS trabnconv,
               coalesce(sum(dbo.sdt_minutes(x.cal_atrb)), 0) AS atrb,
               coalesce(sum(dbo.sdt_minutes(x.cal_extra)), 0) AS extra, coalesce(sum(dbo.sdt_minutes(x.cal_extraf)), 0) AS extraf,
               coalesce(sum(dbo.sdt_minutes(x.cal_extran)), 0) AS extran, coalesce(sum(dbo.sdt_minutes(x.cal_extranf)), 0) AS extranf,
               coalesce(sum(dbo.sdt_minutes(x.cal_abono)), 0) AS abono, coalesce(sum(dbo.sdt_minutes(x.cal_noturno)), 0) AS noturno,
               coalesce(sum(dbo.sdt_minutes(x.cal_dsr)), 0) AS dsr, coalesce(sum(dbo.sdt_minutes(x.cal_ddsr)), 0) AS ddsr,
               coalesce(sum(dbo.sdt_minutes(x.cal_faltahora)), 0) AS falta,
               count(*) FILTER (WHERE dbo.sdt_minutes(x.cal_faltahora) > 0) AS faltadia,
               coalesce(sum(dbo.sdt_minutes(x.cal_desconto) - dbo.sdt_minutes(x.cal_faltahora))
                        FILTER (WHERE dbo.sdt_minutes(x.cal_faltahora) = 0), 0) AS descto,
               coalesce(sum(bd.cred), 0)::bigint AS cred, coalesce(sum(bd.deb), 0)::bigint AS deb
          FROM dbo.calculo x
          LEFT JOIN (SELECT bh.bco_data::date AS dia, sum(y.m) FILTER (WHERE y.m > 0) AS cred,
                            abs(sum(y.m) FILTER (WHERE y.m < 0)) AS deb
                       FROM dbo.bcohoras bh CROSS JOIN LATERAL (SELECT dbo.fn_hourlongtominute(bh.bco_valor) AS m) y
                      WHERE bh.bco_func = u.f AND bh.bco_data >= p_datainicial::date AND bh.bco_data < p_datafinal::date + 1
                      GROUP BY bh.bco_data::date) bd ON bd.dia = x.cal_data::date
         WHERE x.cal_func = u.f AND x.cal_data BETWEEN p_datainicial::date AND p_datafinal::date) c
     -- The spans of each punch as the day calculation sums them: lateness only on days without an
     -- absence (an absent day is counted as such) and, in an absent period, the period instead of
     -- its spans; so the page's lines add up to the totals.
     CROSS JOIN LATERAL (
        SELECT coalesce(sum(dbo.sdt_minutes(y.papo_atraso1_fim) - dbo.sdt_minutes(y.papo_atraso1_inicio))
                        FILTER (WHERE y.pres AND y.abs1 = 0), 0) AS atraso,
               coalesce(sum(dbo.sdt_minutes(y.papo_atraso2_fim) - dbo.sdt_minutes(y.papo_atraso2_inicio))
                        FILTER (WHERE y.pres AND y.abs1 = 0), 0) AS antecipada1,
               coalesce(sum(dbo.sdt_minutes(y.papo_atraso3_fim) - dbo.sdt_minutes(y.papo_atraso3_inicio))
                        FILTER (WHERE y.pres AND y.abs2 = 0), 0) AS atraso2,
               coalesce(sum(dbo.sdt_minutes(y.papo_atraso4_fim) - dbo.sdt_minutes(y.papo_atraso4_inicio))
                        FILTER (WHERE y.pres AND y.abs2 = 0), 0) AS antecipada,
               coalesce(sum(dbo.sdt_minutes(y.papo_intervalo_atraso)) FILTER (WHERE y.pres), 0) AS at_int,
               coalesce(sum(y.abs1 + y.abs2) FILTER (WHERE y.pres), 0) AS ausente,
               coalesce(sum(dbo.sdt_minutes(y.papo_extra1_fim) - dbo.sdt_minutes(y.papo_extra1_inicio)), 0) AS ex_ent,
               coalesce(sum(dbo.sdt_minutes(y.papo_extran1_fim) - dbo.sdt_minutes(y.papo_extran1_inicio)), 0) AS exn_ent,
               coalesce(sum(dbo.sdt_minutes(y.papo_extra2_fim) - dbo.sdt_minutes(y.papo_extra2_inicio)), 0) AS ex_sai1,
               coalesce(sum(dbo.sdt_minutes(y.papo_extran2_fim) - dbo.sdt_minutes(y.papo_extran2_inicio)), 0) AS exn_sai1,
               coalesce(sum(dbo.sdt_minutes(y.papo_extra3_fim) - dbo.sdt_minutes(y.papo_extra3_inicio)), 0) AS ex_ent2,
               coalesce(sum(dbo.sdt_minutes(y.papo_extran3_fim) - dbo.sdt_minutes(y.papo_extran3_inicio)), 0) AS exn_ent2,
               coalesce(sum(dbo.sdt_minutes(y.papo_extra4_fim) - dbo.sdt_minutes(y.papo_extra4_inicio)), 0) AS ex_sai,
               coalesce(sum(dbo.sdt_minutes(y.papo_extran4_fim) - dbo.sdt_minutes(y.papo_extran4_inicio)), 0) AS exn_sai,
               coalesce(sum(dbo.sdt_minutes(y.papo_intervalo_extra)), 0) AS ex_int,
               coalesce(sum(dbo.sdt_minutes(y.papo_intervalo_extran)), 0) AS exn_int
          FROM (SELECT z.*, coalesce(dbo.sdt_minutes(z.papo_periodo1_ausente), 0) AS abs1,
                       coalesce(dbo.sdt_minutes(z.papo_periodo2_ausente), 0) AS abs2,
                       NOT EXISTS (SELECT 1 FROM dbo.calculo x WHERE x.cal_func = z.papo_func AND x.cal_data = z.papo_data
                                                                AND dbo.sdt_minutes(x.cal_faltahora) > 0) AS pres
                  FROM dbo.preaponta z WHERE z.papo_func = u.f AND z.papo_data BETWEEN p_datainicial::date AND p_datafinal::date) y) pa
     ORDER BY u.n
$$;
GO

-- The timesheet's caption and value pairs of the period results, in the timesheet's order, for
-- each employee of a list (one run of rows per employee, in the list's order).
CREATE FUNCTION dbo.rst_resultados_detalhes_lote(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE (func integer, "DESCRICAO" text, "VALOR" text)
LANGUAGE sql STABLE AS $$
    SELECT l.func, x.cap, x.val
      FROM dbo.rst_resultados_lote(p_funcs, p_datainicial, p_datafinal) WITH ORDINALITY l
     CROSS JOIN LATERAL (VALUES (1, 'Horas Trabalhadas', l.r[3]), (2, 'Horas A Trabalhar', l.r[5]), (3, 'DSR Total', l.r[14]),
                       (4, 'DSR Pago', l.r[15]), (5, 'DSR Descontado', l.r[16]), (6, 'Adicionais Noturnos', l.r[13]),
                       (7, 'Faltas em Horas', l.r[22]), (8, 'Faltas em Dias', l.r[23]), (9, 'Descontos', l.r[11]),
                       (10, 'Abonos', l.r[12]), (11, 'Extras Normais', l.r[7]), (12, 'Extras Noturnas', l.r[9]),
                       (13, 'Extras em Folgas/Feriados', l.r[8]), (14, 'Extras Noturnas em Folgas/Feriados', l.r[10]),
                       (15, 'Saldo Anterior', l.r[17]), (16, 'Créditos', l.r[18]), (17, 'Débitos', l.r[19]),
                       (18, 'Saldo Período (Créditos - Débitos)', l.r[20]),
                       (19, 'Saldo Atual (Saldo Anterior + Saldo Período)', l.r[21])) AS x(n, cap, val)
     ORDER BY l.ordinality, x.n
$$;
GO

-- Period results of one employee: one row of every result, or caption and value pairs in the
-- order of the timesheet.
CREATE FUNCTION dbo.rst_resultados_detalhes(p_func integer, p_datainicial timestamp, p_datafinal timestamp,
    p_return_select_new integer DEFAULT 0)
RETURNS TABLE ("RES_TRAB" text, "RES_TRABN" text, "RES_TRABTOTAL" text, "RES_TRABNCONV" text, "RES_ATRB" text,
               "RES_EXTRATOTAL" text, "RES_EXTRA" text, "RES_EXTRAF" text, "RES_EXTRAN" text, "RES_EXTRANF" text,
               "RES_DESCONTO" text, "RES_ABONO" text, "RES_NOTURNO" text, "RES_DSR_TOTAL" text, "RES_DSR" text,
               "RES_DDSR" text, "RES_SALDOANTERIOR" text, "RES_CREDITO" text, "RES_DEBITO" text, "RES_SALDOPERIODO" text,
               "RES_SALDOATUAL" text, "RES_FALTAHORA" text, "RES_FALTADIA" text, "RES_EXTRA_ENTRADA" text,
               "RES_EXTRAN_ENTRADA" text, "RES_EXTRA_SAIDA" text, "RES_EXTRAN_SAIDA" text, "RES_EXTRA_INTERVALO" text,
               "RES_ATRASO_ENTRADA" text, "RES_SAIDA_ANTECIPADA_SAIDA" text, "DESCRICAO" text, "VALOR" text,
               "RES_EXTRA_SAIDA1" text, "RES_EXTRAN_SAIDA1" text, "RES_EXTRA_ENTRADA2" text, "RES_EXTRAN_ENTRADA2" text,
               "RES_EXTRAN_INTERVALO" text, "RES_SAIDA_ANTECIPADA1" text, "RES_ATRASO_ENTRADA2" text,
               "RES_ATRASO_INTERVALO" text, "RES_AUSENCIA_PERIODO" text)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF p_return_select_new = 0 THEN
        RETURN QUERY
        SELECT l.r[1], l.r[2], l.r[3], l.r[4], l.r[5], l.r[6], l.r[7], l.r[8], l.r[9], l.r[10], l.r[11], l.r[12], l.r[13],
               l.r[14], l.r[15], l.r[16], l.r[17], l.r[18], l.r[19], l.r[20], l.r[21], l.r[22], l.r[23], l.r[24], l.r[25],
               l.r[26], l.r[27], l.r[28], l.r[29], l.r[30], NULL::text, NULL::text, l.r[31], l.r[32], l.r[33], l.r[34],
               l.r[35], l.r[36], l.r[37], l.r[38], l.r[39]
          FROM dbo.rst_resultados_lote(ARRAY[p_func], p_datainicial, p_datafinal) l;
    ELSE
        RETURN QUERY
        SELECT NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text,
               NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text,
               NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text, NULL::text,
               NULL::text, NULL::text, NULL::text, d."DESCRICAO", d."VALOR", NULL::text, NULL::text, NULL::text, NULL::text,
               NULL::text, NULL::text, NULL::text, NULL::text, NULL::text
          FROM dbo.rst_resultados_detalhes_lote(ARRAY[p_func], p_datainicial, p_datafinal) d;
    END IF;
END
$$;
GO

-- Employees assigned to a schedule, by assignment kind: one row per kind and employee, so two
-- employees of the same name are two rows.
CREATE FUNCTION dbo.rst_expediente_funcionarios(p_horario integer)
RETURNS TABLE ("HR_TIPO" text, "FUNC_NOME" text)
LANGUAGE sql STABLE AS $$
    SELECT (ARRAY['Principal', 'Domingo', 'Segunda', 'Terça', 'Quarta', 'Quinta', 'Sexta', 'Sábado'])[s.hr_tipo + 1], s.nome
      FROM (SELECT DISTINCT h.hr_tipo, f.func_ind, btrim(f.func_nome) AS nome
              FROM dbo.hora h JOIN dbo.funcionarios f ON f.func_ind = h.hr_func
             WHERE h.hr_horario = p_horario AND f.func_dt_dem IS NULL) s
     ORDER BY s.hr_tipo, s.nome, s.func_ind
$$;
GO

-- Raised from inside a custom report's query for a row whose text passes the report's byte limit, so the
-- row is never sent: the program holds a whole row before it can look at it. Volatile, so it is never
-- evaluated ahead of the row that calls it; safe in a parallel plan.
CREATE FUNCTION dbo.fn_relatorio_linha_grande(p_bytes bigint, p_maximo bigint)
RETURNS boolean
LANGUAGE plpgsql VOLATILE PARALLEL SAFE AS $$
BEGIN
    RAISE EXCEPTION 'Uma linha do relatório tem % bytes de texto, mais que o limite de % bytes.', p_bytes, p_maximo
        USING ERRCODE = '54R01';
END
$$;
GO
