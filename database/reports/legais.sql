-- Day content of the two legal files: the treated punches (AFDT) and the schedules and day totals
-- (ACJEF). Durations leave here as hhmm texts built from minutes, so a value wider than its field
-- stays wider and the writer refuses it instead of the file showing a wrong hour.

-- Minutes as "hhmm" (hours at least two digits, never cut); NULL when NULL (not STRICT, so that
-- the planner puts it inline: it is called for every field of every day).
CREATE FUNCTION dbo.fn_legal_hhmm(p_minutos bigint)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN abs(p_minutos) < 600 THEN '0' ELSE '' END || (abs(p_minutos) / 60)::text
        || lpad((abs(p_minutos) % 60)::text, 2, '0')
$$;
GO

-- A time of day typed as text ("8:00", "08:00") as "hhmm"; a text that is no time comes back as it
-- is, so the writer refuses it and says which schedule.
CREATE FUNCTION dbo.fn_legal_hora(p_hora text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT CASE WHEN btrim(p_hora) ~ '^[0-9]{1,2}:[0-9]{2}$'
                THEN lpad(split_part(btrim(p_hora), ':', 1), 2, '0') || split_part(btrim(p_hora), ':', 2)
                ELSE p_hora END
$$;
GO

-- The employees of one call: the given one, else those of the department and the ones below it.
CREATE FUNCTION dbo.fn_legal_funcionarios(p_func integer, p_depto integer)
RETURNS TABLE (func integer, pis text, tabparam integer)
LANGUAGE sql STABLE AS $$
    SELECT f.func_ind, btrim(f.func_pis), f.func_tabparam
      FROM dbo.funcionarios f
     WHERE (p_func IS NOT NULL AND f.func_ind = p_func)
        OR (p_func IS NULL AND p_depto IS NOT NULL AND dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1)
$$;
GO

-- The punches of the period as treated, of the employees listed, in the list's order: the
-- complete entry/exit pairs of each day row, numbered per day, with the date each punch really fell
-- on (an exit after midnight carries the next day), then the punches left out of the day (outside
-- every band or disregarded). A punch is typed ("I") when it came with neither badge nor PIS; its
-- reason is the note, else the chosen reason. A clock's punch carries the manufacturing number of
-- the clock whose file brought it (APO_REPNSERIE; NULL when not known: stored before the number was
-- kept, or from a file without header; and for typed punches). Each row carries the employee and
-- his place in the list (from 1). The AFDT writer reads its employees so, a batch in one statement: planning the
-- statement costs more than running it for one employee.
CREATE FUNCTION dbo.rst_afdt_lote(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE ("ORDEM" integer, "FUNC" integer, "FUNC_PIS" text, "APO_DATA" date, "APO_SEQUENCIA" integer, "APO_MARCACAO" char(5),
               "APO_TIPOMARCACAO" char(1), "APO_TIPOREGISTRO" char(1), "APO_MOTIVO" varchar(100),
               "APO_REPNSERIE" varchar(17))
-- a batch's estimate (a reason looked up for every row) would start the JIT compiler, which costs
-- several times the statement
LANGUAGE sql STABLE SET jit = off AS $$
    WITH f AS (
        SELECT x.func, x.ord, btrim(fu.func_pis) AS pis
          FROM unnest(p_funcs) WITH ORDINALITY AS x(func, ord)
          JOIN dbo.funcionarios fu ON fu.func_ind = x.func
    ),
    -- each employee's day rows and punches through his (employee, date) indexes (kept apart by
    -- OFFSET 0): a batch costs its own rows, never a scan of every employee's period
    pares AS (
        SELECT f.func, f.ord, f.pis, a.apo_data::date AS dia, p.k, p.m1, p.o1, p.m2, p.o2,
               row_number() OVER (PARTITION BY f.ord, a.apo_data ORDER BY p.k)::integer AS seq
          FROM f
         CROSS JOIN LATERAL (
                SELECT a.* FROM dbo.aponta a
                 WHERE a.apo_func = f.func AND a.apo_data >= p_datainicial::date AND a.apo_data <= p_datafinal::date
                OFFSET 0) a
         CROSS JOIN LATERAL (VALUES (1, a.apo_marcacao1, a.apo_ocorrencia1, a.apo_marcacao2, a.apo_ocorrencia2),
                                    (2, a.apo_marcacao3, a.apo_ocorrencia3, a.apo_marcacao4, a.apo_ocorrencia4),
                                    (3, a.apo_marcacao5, a.apo_ocorrencia5, a.apo_marcacao6, a.apo_ocorrencia6),
                                    (4, a.apo_marcacao7, a.apo_ocorrencia7, a.apo_marcacao8, a.apo_ocorrencia8))
                    AS p(k, m1, o1, m2, o2)
         WHERE p.m1 IS NOT NULL AND p.m2 IS NOT NULL AND p.o1 IN ('O', 'I') AND p.o2 IN ('O', 'I')
    ),
    -- the clocks of the punches filed in the day rows, through each employee's (employee, day)
    -- index: one range per employee, not a look-up per slot
    reps AS (
        SELECT f.func, m.mrc_dataap::date AS dia, m.mrc_marc_index AS slot, min(m.mrc_numero_fabricacao_rep) AS rep
          FROM f
         CROSS JOIN LATERAL (
                SELECT m.mrc_dataap, m.mrc_marc_index, m.mrc_numero_fabricacao_rep FROM dbo.marcacoes m
                 WHERE m.mrc_func = f.func AND m.mrc_dataap >= p_datainicial::date AND m.mrc_dataap <= p_datafinal::date
                   AND m.mrc_numero_fabricacao_rep IS NOT NULL AND dbo.tk_mrc_no_dia(m.mrc_status)
                OFFSET 0) m
         GROUP BY 1, 2, 3
    ),
    linhas AS (
        SELECT pr.func, pr.ord, pr.pis, pr.dia AS base, 0 AS grupo, pr.seq AS ordem, s.slot,
               CASE WHEN s.m < timestamp '1901-01-01' THEN pr.dia + (s.m::date - date '1900-01-01')
                    ELSE s.m::date END AS data, s.m AS hora, s.tipo, s.o AS registro,
               -- the clock of the punch filed in that slot (typed ones come from no clock)
               CASE WHEN s.o = 'O' THEN r.rep END AS rep
          FROM pares pr
         CROSS JOIN LATERAL (VALUES (pr.k * 2 - 1, pr.m1, pr.o1, 'E'), (pr.k * 2, pr.m2, pr.o2, 'S')) AS s(slot, m, o, tipo)
          LEFT JOIN reps r ON r.func = pr.func AND r.dia = pr.dia AND r.slot = s.slot
        UNION ALL
        SELECT f.func, f.ord, f.pis, m.mrc_datahora::date, 1, m.mrc_ind, NULL, m.mrc_datahora::date, m.mrc_datahora,
               'D', CASE WHEN m.mrc_cracha IS NULL AND nullif(btrim(m.mrc_pis), '') IS NULL THEN 'I' ELSE 'O' END,
               m.mrc_numero_fabricacao_rep
          FROM f
         CROSS JOIN LATERAL (
                SELECT m.* FROM dbo.marcacoes m
                 WHERE m.mrc_func = f.func AND m.mrc_status IN (dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_desconsiderada())
                   AND m.mrc_datahora >= p_datainicial::date AND m.mrc_datahora < p_datafinal::date + 1
                OFFSET 0) m
    )
    SELECT l.ord::integer, l.func, l.pis, l.data, CASE WHEN l.grupo = 0 THEN l.ordem END, to_char(l.hora, 'HH24:MI')::char(5),
           l.tipo::char(1), l.registro::char(1),
           CASE WHEN l.grupo = 1 THEN dbo.fn_marcacao_observacao(l.ordem)
                WHEN l.registro = 'I' THEN
                     (SELECT dbo.fn_marcacao_observacao(m.mrc_ind)
                        FROM dbo.marcacoes m
                       WHERE m.mrc_func = l.func AND m.mrc_dataap::date = l.base AND m.mrc_marc_index = l.slot
                         AND dbo.tk_mrc_no_dia(m.mrc_status)
                       ORDER BY m.mrc_ind LIMIT 1) END,
           l.rep::varchar(17)
      FROM linhas l
     ORDER BY l.ord, l.base, l.grupo, l.ordem, l.slot
$$;
GO

-- The same rows of one employee, or of every employee of the department and the ones below it,
-- ordered by employee.
CREATE FUNCTION dbo.rst_afdt(p_func integer DEFAULT NULL, p_depto integer DEFAULT NULL,
                             p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL)
RETURNS TABLE ("FUNC_PIS" text, "APO_DATA" date, "APO_SEQUENCIA" integer, "APO_MARCACAO" char(5),
               "APO_TIPOMARCACAO" char(1), "APO_TIPOREGISTRO" char(1), "APO_MOTIVO" varchar(100),
               "APO_REPNSERIE" varchar(17))
LANGUAGE sql STABLE AS $$
    SELECT l."FUNC_PIS", l."APO_DATA", l."APO_SEQUENCIA", l."APO_MARCACAO", l."APO_TIPOMARCACAO", l."APO_TIPOREGISTRO",
           l."APO_MOTIVO", l."APO_REPNSERIE"
      FROM dbo.rst_afdt_lote(ARRAY(SELECT f.func FROM dbo.fn_legal_funcionarios(p_func, p_depto) f ORDER BY f.func),
                             p_datainicial, p_datafinal) l
$$;
GO

-- The sum of the employee's hour-bank values of one day as an hour text, "0:00" when none.
CREATE FUNCTION dbo.fn_get_banco_saldo_dia(p_func integer, p_data timestamp)
RETURNS char(7)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_hourlongtominute(b.bco_valor)), 0)::bigint)::char(7)
      FROM dbo.bcohoras b
     WHERE b.bco_func = p_func AND b.bco_data::date = p_data::date
$$;
GO

-- Splits an overtime amount over the four pieces of an overtime band (the day or the night limits):
-- each piece takes up to its band's limit; the split stops at the first band without a limit.
-- r_restante is what no band took.
CREATE FUNCTION dbo.extras_diarias_decompor_faixa(p_func integer, p_extra timestamp, p_faixa integer,
    p_ehnoturno integer DEFAULT 0,
    OUT r_extrafaixa1 timestamp, OUT r_extrafaixa2 timestamp, OUT r_extrafaixa3 timestamp, OUT r_extrafaixa4 timestamp,
    OUT r_porcentagem1 integer, OUT r_porcentagem2 integer, OUT r_porcentagem3 integer, OUT r_porcentagem4 integer,
    OUT r_evento1 integer, OUT r_evento2 integer, OUT r_evento3 integer, OUT r_evento4 integer,
    OUT r_restante timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    fx dbo.faixas%ROWTYPE;
    v_resto bigint := coalesce(dbo.sdt_minutes(p_extra), 0);
    v_lim text[];
    v_eve integer[];
    v_peca bigint[] := ARRAY[NULL, NULL, NULL, NULL]::bigint[];
    v_pct integer[] := ARRAY[NULL, NULL, NULL, NULL]::integer[];
    v_limite bigint;
    v_p integer;
BEGIN
    SELECT * INTO fx FROM dbo.faixas WHERE fai_ind = p_faixa;
    IF FOUND THEN
        IF coalesce(p_ehnoturno, 0) = 1 THEN
            v_lim := ARRAY[fx.fai_not_ate1, fx.fai_not_ate2, fx.fai_not_ate3, fx.fai_not_ate4];
            v_eve := ARRAY[fx.fai_not_evento1, fx.fai_not_evento2, fx.fai_not_evento3, fx.fai_not_evento4];
        ELSE
            v_lim := ARRAY[fx.fai_ate1, fx.fai_ate2, fx.fai_ate3, fx.fai_ate4];
            v_eve := ARRAY[fx.fai_evento1, fx.fai_evento2, fx.fai_evento3, fx.fai_evento4];
        END IF;
        FOR k IN 1..4 LOOP
            EXIT WHEN v_resto <= 0;
            v_limite := dbo.fn_hourlongtominute(nullif(btrim(v_lim[k]), ''));
            EXIT WHEN coalesce(v_limite, 0) <= 0;
            v_peca[k] := least(v_limite, v_resto);
            v_resto := v_resto - v_peca[k];
            SELECT e.eve_porcentagem INTO v_p FROM dbo.eventos e WHERE e.eve_ind = v_eve[k];
            v_pct[k] := v_p;
        END LOOP;
    END IF;
    r_extrafaixa1 := timestamp '1900-01-01' + make_interval(mins => v_peca[1]::integer);
    r_extrafaixa2 := timestamp '1900-01-01' + make_interval(mins => v_peca[2]::integer);
    r_extrafaixa3 := timestamp '1900-01-01' + make_interval(mins => v_peca[3]::integer);
    r_extrafaixa4 := timestamp '1900-01-01' + make_interval(mins => v_peca[4]::integer);
    r_porcentagem1 := v_pct[1]; r_porcentagem2 := v_pct[2]; r_porcentagem3 := v_pct[3]; r_porcentagem4 := v_pct[4];
    r_evento1 := CASE WHEN v_peca[1] IS NOT NULL THEN v_eve[1] END;
    r_evento2 := CASE WHEN v_peca[2] IS NOT NULL THEN v_eve[2] END;
    r_evento3 := CASE WHEN v_peca[3] IS NOT NULL THEN v_eve[3] END;
    r_evento4 := CASE WHEN v_peca[4] IS NOT NULL THEN v_eve[4] END;
    r_restante := CASE WHEN v_resto > 0 THEN timestamp '1900-01-01' + make_interval(mins => v_resto::integer) END;
END
$$;
GO

-- The schedule's first entry as it appears in its ACJEF schedule record.
CREATE FUNCTION dbo.fn_acjef_primeiro_horario(p_tipotempo char(1), p_hora1 timestamp, p_fiscalizacao text,
                                              p_faixa11 timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_tipotempo WHEN 'F' THEN dbo.fn_format_time(dbo.fn_gettimefull(p_hora1))
                WHEN 'V' THEN coalesce(dbo.fn_legal_hora(nullif(btrim(p_fiscalizacao), '')),
                                       dbo.fn_format_time(dbo.fn_gettimefull(p_faixa11))) END
$$;
GO

-- The schedules of the ACJEF: the group's active ones and every other one the day records name.
-- Entry and exit go in their own fields; a schedule without a break (single period, variable) has
-- zeros in both break fields. Variable schedules give their inspection times, else their first band.
CREATE FUNCTION dbo.rst_acjef_horarios(p_grupo integer, p_codigos integer[] DEFAULT '{}')
RETURNS TABLE ("HORARIO_CODIGO" text, "HORA1" text, "HORA2" text, "HORA3" text, "HORA4" text)
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_zerodigit(e.int_cod, 4),
           dbo.fn_acjef_primeiro_horario(e.int_tipotempo, e.int_hora1, e.int_hora1_fiscalizacao, e.int_faixa11),
           CASE WHEN e.int_tipotempo = 'F' AND e.int_periodo_unico = 0
                THEN dbo.fn_format_time(dbo.fn_gettimefull(e.int_hora2)) ELSE '0000' END,
           CASE WHEN e.int_tipotempo = 'F' AND e.int_periodo_unico = 0
                THEN dbo.fn_format_time(dbo.fn_gettimefull(e.int_hora3)) ELSE '0000' END,
           CASE e.int_tipotempo
                WHEN 'F' THEN dbo.fn_format_time(dbo.fn_gettimefull(
                                  CASE WHEN e.int_periodo_unico = 1 THEN e.int_hora2 ELSE e.int_hora4 END))
                WHEN 'V' THEN coalesce(dbo.fn_legal_hora(nullif(btrim(e.int_hora2_fiscalizacao), '')),
                                       dbo.fn_format_time(dbo.fn_gettimefull(e.int_faixa12))) END
      FROM dbo.expedientes e
     WHERE e.int_grupo = p_grupo AND (e.int_ativo = 1 OR e.int_cod = ANY (p_codigos))
     ORDER BY e.int_cod
$$;
GO

-- What to set so that overtime no ACJEF piece carried gets one: the band table of that kind of
-- day (the schedule's own, else the parameter table's), the band the amount ran past, or the
-- parameter table that names no band table. p_kind: 1 day, 2 day on a day off or holiday, 3
-- night, 4 night on a day off or holiday.
CREATE FUNCTION dbo.fn_acjef_orientacao(p_kind integer, p_minutos bigint, p_faixa integer, p_do_expediente boolean,
                                        p_expediente text, p_par_ind integer, p_par_nome text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    fx dbo.faixas%ROWTYPE;
    v_noturno boolean := p_kind >= 3;
    v_feriado boolean := p_kind IN (2, 4);
    v_lim text[];
    v_n integer := 0;
    v_total bigint := 0;
    v_limite bigint;
    v_campo text := CASE WHEN v_feriado THEN 'Horas Extras em Folgas/Feriados' ELSE 'Horas Extras' END;
    v_grupo text := CASE WHEN v_noturno THEN 'Horas Extras Noturnas' ELSE 'Horas Extras Normais' END;
    v_origem text;
    v_texto text;
BEGIN
    v_texto := CASE p_kind WHEN 1 THEN 'diurnas' WHEN 2 THEN 'diurnas em folga ou feriado' WHEN 3 THEN 'noturnas'
                   ELSE 'noturnas em folga ou feriado' END || ' ' || dbo.fn_minutetohourlong(p_minutos) || ': ';
    IF p_faixa IS NULL THEN
        IF p_par_ind IS NULL THEN
            RETURN v_texto || 'o funcionário não tem tabela de parâmetros: escolha uma em "Tabela de Parâmetros", '
                || 'na página "Apontamento" da janela do funcionário';
        END IF;
        RETURN v_texto || format('a tabela de parâmetros "%s" não tem tabela de faixas em "%s": escolha uma em '
            || 'Tabelas > Parâmetros, aba "Extras/Atrasos"', p_par_nome, v_campo);
    END IF;
    SELECT * INTO fx FROM dbo.faixas WHERE fai_ind = p_faixa;
    IF NOT FOUND THEN
        IF p_do_expediente THEN
            RETURN v_texto || format('a tabela de faixas de "%s" do expediente %s não existe mais: escolha outra em '
                || 'Tabelas > Expedientes', v_campo, p_expediente);
        END IF;
        RETURN v_texto || format('a tabela de faixas escolhida em "%s" da tabela de parâmetros "%s" não existe mais: '
            || 'escolha outra em Tabelas > Parâmetros, aba "Extras/Atrasos"', v_campo, p_par_nome);
    END IF;
    v_origem := CASE WHEN p_do_expediente THEN format('do expediente %s', p_expediente)
                     ELSE format('da tabela de parâmetros "%s"', p_par_nome) END;
    v_lim := CASE WHEN v_noturno THEN ARRAY[fx.fai_not_ate1, fx.fai_not_ate2, fx.fai_not_ate3, fx.fai_not_ate4]
                  ELSE ARRAY[fx.fai_ate1, fx.fai_ate2, fx.fai_ate3, fx.fai_ate4] END;
    -- the bands the split walks: up to the first without a limit
    FOR k IN 1..4 LOOP
        v_limite := dbo.fn_hourlongtominute(nullif(btrim(v_lim[k]), ''));
        EXIT WHEN coalesce(v_limite, 0) <= 0;
        v_n := k;
        v_total := v_total + v_limite;
    END LOOP;
    IF v_n = 0 THEN
        RETURN v_texto || format('a tabela de faixas "%s", %s, não tem faixas em "%s": informe ao menos a 1ª em '
            || 'Tabelas > Faixas de Cálculo', btrim(fx.fai_descricao), v_origem, v_grupo)
            || CASE WHEN v_noturno THEN '; com elas, a folha passa a separar as extras noturnas por essas faixas'
                    ELSE '' END;
    END IF;
    RETURN v_texto || format('as faixas de "%s" da tabela de faixas "%s", %s, levam até %s: ', v_grupo,
        btrim(fx.fai_descricao), v_origem, dbo.fn_minutetohourlong(v_total))
        || CASE WHEN v_n < 4 THEN format('informe a %sª faixa ou aumente a %sª', v_n + 1, v_n)
                ELSE 'aumente a 4ª faixa' END
        || ' em Tabelas > Faixas de Cálculo';
END
$$;
GO

-- One ACJEF day row per computed day with a schedule: worked day and night hours, the day's
-- overtime split by the overtime bands into up to four pieces (day overtime and night overtime
-- of normal days with the normal band, those of days off and holidays with the holiday band),
-- absences and lateness, and the day's hour-bank movement with its sign. APO_EXTRAS_NAO_INFORMADAS
-- holds the overtime that no piece could carry (beyond the bands or beyond four pieces), and
-- APO_EXTRAS_ORIENTACAO, per kind of overtime, what to set so that it gets a piece.
CREATE FUNCTION dbo.rst_acjef(p_func integer DEFAULT NULL, p_depto integer DEFAULT NULL,
                              p_datainicial timestamp DEFAULT NULL, p_datafinal timestamp DEFAULT NULL)
RETURNS TABLE ("FUNC_PIS" text, "DATA" text, "APO_PRIMEIRO_HORARIO" text, "APO_HORARIO_CODIGO" text,
               "APO_TRAB" text, "APO_TRABN" text,
               "APO_EXTRAS1" text, "APO_EXTRAS1_PORCENTO" text, "APO_EXTRAS1_MODALIDADE" char(1), "APO_EXTRAS1_EVENTO" text,
               "APO_EXTRAS2" text, "APO_EXTRAS2_PORCENTO" text, "APO_EXTRAS2_MODALIDADE" char(1), "APO_EXTRAS2_EVENTO" text,
               "APO_EXTRAS3" text, "APO_EXTRAS3_PORCENTO" text, "APO_EXTRAS3_MODALIDADE" char(1), "APO_EXTRAS3_EVENTO" text,
               "APO_EXTRAS4" text, "APO_EXTRAS4_PORCENTO" text, "APO_EXTRAS4_MODALIDADE" char(1), "APO_EXTRAS4_EVENTO" text,
               "APO_DESCONTO" text, "APO_BCOHORAS_SINAL" char(1), "APO_BCOHORAS_SALDO_DIA" text,
               "APO_EXTRAS_NAO_INFORMADAS" text, "APO_EXTRAS_ORIENTACAO" text)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d record;
    r record;
    v_amt bigint[];
    v_pct text[];
    v_mod text[];
    v_eve text[];
    v_resto bigint;
    v_acima bigint;
    v_falta bigint;
    v_orienta text[];
    v_saldo bigint;
    v_k integer;
    v_valor timestamp;
    v_n integer;
BEGIN
    FOR d IN
        SELECT f.func, f.pis, a.apo_data::date AS dia,
               dbo.fn_acjef_primeiro_horario(e.int_tipotempo, e.int_hora1, e.int_hora1_fiscalizacao, e.int_faixa11) AS primeiro,
               dbo.fn_zerodigit(e.int_cod, 4) AS codigo,
               coalesce(e.int_faixa_extra, p.par_extras_faixa) AS faixa_normal,
               coalesce(e.int_faixa_extraf, p.par_extrasf_faixa) AS faixa_feriado,
               e.int_faixa_extra IS NOT NULL AS normal_do_expediente,
               e.int_faixa_extraf IS NOT NULL AS feriado_do_expediente,
               p.par_ind, btrim(p.par_descricao) AS par_nome,
               c.cal_trab, c.cal_trabn, c.cal_extra, c.cal_extran, c.cal_extraf, c.cal_extranf, c.cal_desconto,
               (SELECT sum(dbo.fn_hourlongtominute(b.bco_valor)) FROM dbo.bcohoras b
                 WHERE b.bco_func = f.func AND b.bco_data >= a.apo_data::date
                   AND b.bco_data < a.apo_data::date + 1) AS saldo
          FROM dbo.fn_legal_funcionarios(p_func, p_depto) f
          JOIN dbo.aponta a ON a.apo_func = f.func
          JOIN dbo.expedientes e ON e.int_ind = a.apo_h
          LEFT JOIN dbo.parametros p ON p.par_ind = f.tabparam
          LEFT JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
         WHERE a.apo_data >= p_datainicial::date AND a.apo_data <= p_datafinal::date
         ORDER BY f.func, a.apo_data
    LOOP
        v_amt := '{}'; v_pct := '{}'; v_mod := '{}'; v_eve := '{}'; v_orienta := '{}';
        v_resto := 0;
        v_acima := 0;
        -- the four kinds of overtime in their order (day, holiday, night, night holiday), walked
        -- without a statement per day
        FOR v_k IN 1..4 LOOP
            v_valor := CASE v_k WHEN 1 THEN d.cal_extra WHEN 2 THEN d.cal_extraf WHEN 3 THEN d.cal_extran
                                ELSE d.cal_extranf END;
            CONTINUE WHEN coalesce(dbo.sdt_minutes(v_valor), 0) <= 0;
            r := dbo.extras_diarias_decompor_faixa(d.func, v_valor,
                                                   CASE WHEN v_k IN (1, 3) THEN d.faixa_normal ELSE d.faixa_feriado END,
                                                   CASE WHEN v_k >= 3 THEN 1 ELSE 0 END);
            FOR v_n IN 1..4 LOOP
                DECLARE
                    v_peca timestamp := CASE v_n WHEN 1 THEN r.r_extrafaixa1 WHEN 2 THEN r.r_extrafaixa2
                                                 WHEN 3 THEN r.r_extrafaixa3 ELSE r.r_extrafaixa4 END;
                    v_p integer := CASE v_n WHEN 1 THEN r.r_porcentagem1 WHEN 2 THEN r.r_porcentagem2
                                            WHEN 3 THEN r.r_porcentagem3 ELSE r.r_porcentagem4 END;
                    v_e integer := CASE v_n WHEN 1 THEN r.r_evento1 WHEN 2 THEN r.r_evento2
                                            WHEN 3 THEN r.r_evento3 ELSE r.r_evento4 END;
                BEGIN
                    CONTINUE WHEN v_peca IS NULL OR dbo.sdt_minutes(v_peca) <= 0;
                    IF cardinality(v_amt) >= 4 THEN
                        v_resto := v_resto + dbo.sdt_minutes(v_peca);
                        v_acima := v_acima + dbo.sdt_minutes(v_peca);
                    ELSE
                        v_amt := v_amt || dbo.sdt_minutes(v_peca)::bigint;
                        v_pct := v_pct || (dbo.fn_zerodigit(v_p, 3) || '0');
                        v_mod := v_mod || CASE WHEN v_k >= 3 THEN 'N' ELSE 'D' END;
                        v_eve := v_eve || (SELECT eve_descricao::text FROM dbo.eventos WHERE eve_ind = v_e);
                    END IF;
                END;
            END LOOP;
            v_falta := coalesce(dbo.sdt_minutes(r.r_restante), 0);
            v_resto := v_resto + v_falta;
            IF v_falta > 0 THEN
                v_orienta := v_orienta || dbo.fn_acjef_orientacao(v_k, v_falta,
                    CASE WHEN v_k IN (1, 3) THEN d.faixa_normal ELSE d.faixa_feriado END,
                    CASE WHEN v_k IN (1, 3) THEN d.normal_do_expediente ELSE d.feriado_do_expediente END,
                    d.codigo, d.par_ind, d.par_nome);
            END IF;
        END LOOP;
        IF v_acima > 0 THEN
            v_orienta := v_orienta || (dbo.fn_minutetohourlong(v_acima) || ' além dos quatro campos de horas extras '
                || 'do dia: o ACJEF tem só quatro, e as faixas do dia já os ocupam; use menos faixas nas tabelas de '
                || 'faixas do dia (Tabelas > Faixas de Cálculo)');
        END IF;
        v_saldo := coalesce(d.saldo, 0);
        "FUNC_PIS" := d.pis;
        "DATA" := to_char(d.dia, 'DDMMYYYY');
        "APO_PRIMEIRO_HORARIO" := d.primeiro;
        "APO_HORARIO_CODIGO" := d.codigo;
        -- day hours are what the day worked besides its night hours, both in clock time
        "APO_TRAB" := coalesce(dbo.fn_legal_hhmm(greatest(coalesce(dbo.sdt_minutes(d.cal_trab), 0)
                                                          - coalesce(dbo.sdt_minutes(d.cal_trabn), 0), 0)), '0000');
        "APO_TRABN" := coalesce(dbo.fn_legal_hhmm(dbo.sdt_minutes(d.cal_trabn)), '0000');
        "APO_EXTRAS1" := dbo.fn_legal_hhmm(v_amt[1]); "APO_EXTRAS1_PORCENTO" := v_pct[1];
        "APO_EXTRAS1_MODALIDADE" := v_mod[1]; "APO_EXTRAS1_EVENTO" := v_eve[1];
        "APO_EXTRAS2" := dbo.fn_legal_hhmm(v_amt[2]); "APO_EXTRAS2_PORCENTO" := v_pct[2];
        "APO_EXTRAS2_MODALIDADE" := v_mod[2]; "APO_EXTRAS2_EVENTO" := v_eve[2];
        "APO_EXTRAS3" := dbo.fn_legal_hhmm(v_amt[3]); "APO_EXTRAS3_PORCENTO" := v_pct[3];
        "APO_EXTRAS3_MODALIDADE" := v_mod[3]; "APO_EXTRAS3_EVENTO" := v_eve[3];
        "APO_EXTRAS4" := dbo.fn_legal_hhmm(v_amt[4]); "APO_EXTRAS4_PORCENTO" := v_pct[4];
        "APO_EXTRAS4_MODALIDADE" := v_mod[4]; "APO_EXTRAS4_EVENTO" := v_eve[4];
        "APO_DESCONTO" := coalesce(dbo.fn_legal_hhmm(dbo.sdt_minutes(d.cal_desconto)), '0000');
        "APO_BCOHORAS_SINAL" := CASE WHEN v_saldo < 0 THEN '2' ELSE '1' END;
        "APO_BCOHORAS_SALDO_DIA" := dbo.fn_legal_hhmm(v_saldo);
        "APO_EXTRAS_NAO_INFORMADAS" := CASE WHEN v_resto > 0 THEN dbo.fn_minutetohourlong(v_resto) END;
        "APO_EXTRAS_ORIENTACAO" := nullif(array_to_string(v_orienta, '; '), '');
        RETURN NEXT;
    END LOOP;
END
$$;
GO
