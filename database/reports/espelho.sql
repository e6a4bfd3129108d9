-- The timesheet ("Espelho de Ponto") of one employee: per day the clock's punches, the worked
-- periods as treated, the schedule code, the overtime periods and the treatments, one per line.

-- The reason shown for a punch: its note, its reason, or for a punch outside the bands the
-- parameter table's text, else "MARCAÇÃO IGNORADA".
CREATE FUNCTION dbo.fn_marcacao_observacao(p_marcacao integer)
RETURNS varchar(100)
LANGUAGE sql STABLE AS $$
    SELECT left(coalesce(m.mrc_obs, mo.mot_descricao,
                         CASE WHEN m.mrc_status = dbo.tk_mrc_fora_das_faixas()
                              THEN coalesce(p.par_mrc_descons_fora_faixa, 'MARCAÇÃO IGNORADA') END), 100)
      FROM dbo.marcacoes m
      LEFT JOIN dbo.motivos mo ON mo.mot_ind = m.mrc_motivo
      LEFT JOIN dbo.funcionarios f ON f.func_ind = m.mrc_func
      LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
     WHERE m.mrc_ind = p_marcacao
$$;
GO

-- The lines of each employee of the list in turn, in the list's order (the timesheet's batches); they
-- are built in a session table, so the function needs a writable transaction. The table is made
-- once per call and emptied for each employee, so the statements are planned once per call.
CREATE FUNCTION dbo.rst_espelho_lote(p_funcs integer[], p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE ("ESP_FUNC" integer, "ESP_DIA_C" text, "ESP_DIA" integer, "ESP_DATA" timestamp, "ESP_MARCACOES" text,
               "ESP_NMARCACOES" integer, "ESP_JORNADA1_ENTRADA_C" text, "ESP_JORNADA1_SAIDA_C" text,
               "ESP_JORNADA2_ENTRADA_C" text, "ESP_JORNADA2_SAIDA_C" text, "ESP_EXTRA1_INICIO" char(5),
               "ESP_EXTRA1_FIM" char(5), "ESP_EXTRA4_INICIO" char(5), "ESP_EXTRA4_FIM" char(5), "ESP_H" text,
               "ESP_EXPEDIENTE" integer, "ESP_MARCACAO_HORA" char(5), "ESP_MARCACAO_OCORRENCIA" char(1),
               "ESP_MARCACAO_MOTIVO" varchar(100))
LANGUAGE plpgsql AS $$
DECLARE
    d1 date := p_datainicial::date;
    d2 date := p_datafinal::date;
    v_func integer;
    v_grupo integer;
    v_empresa integer;
    t record;
    v_linha integer;
    v_ini text;
    v_fim text;
    n integer;
BEGIN
    DROP TABLE IF EXISTS pg_temp.dbtespelho;
    CREATE TEMP TABLE dbtespelho (
        lin serial, dia_linha boolean DEFAULT false, func integer, data date, marcacoes text DEFAULT '',
        nmarcacoes integer DEFAULT 0, j1e text, j1s text, j2e text, j2s text,
        x1i char(5), x1f char(5), x4i char(5), x4f char(5), h text, expediente integer,
        mhora char(5), mocor char(1), mmotivo varchar(100));
    FOREACH v_func IN ARRAY p_funcs LOOP
        v_grupo := dbo.fn_get_grupo_funcionario(v_func);
        v_empresa := (SELECT func_empresa FROM dbo.funcionarios WHERE func_ind = v_func);
        DELETE FROM dbtespelho;

        -- 1. one line per day row; 2. the punches 5 to 8 of variable schedules on a line of their own.
        -- CH holds the code of the day's schedule row; a day under a special code (day off, DSR, holiday,
        -- ...) has none and shows '' there (not NULL: day lines stay before their added lines)
        INSERT INTO dbtespelho (dia_linha, func, data, j1e, j1s, j2e, j2s, h, expediente)
        SELECT true, v_func, a.apo_data::date,
               dbo.fn_gettimefull(CASE WHEN c.cal_marc_extra1 = 1 AND a.apo_hv IS NULL THEN a.apo_h1 ELSE a.apo_marcacao1 END),
               dbo.fn_gettimefull(CASE WHEN e.int_periodo_unico = 1 AND c.cal_marc_extra2 = 1 THEN a.apo_h2 ELSE a.apo_marcacao2 END),
               dbo.fn_gettimefull(a.apo_marcacao3),
               dbo.fn_gettimefull(CASE WHEN c.cal_marc_extra4 = 1 AND a.apo_hv IS NULL THEN a.apo_h4 ELSE a.apo_marcacao4 END),
               coalesce(dbo.fn_zerodigit(e.int_cod, 4), ''), a.apo_h
          FROM dbo.aponta a
          LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
          LEFT JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
         WHERE a.apo_func = v_func AND a.apo_data BETWEEN d1 AND d2
         ORDER BY a.apo_data;
        INSERT INTO dbtespelho (func, data, j1e, j1s, j2e, j2s, h, expediente)
        SELECT v_func, a.apo_data::date, dbo.fn_gettimefull(a.apo_marcacao5), dbo.fn_gettimefull(a.apo_marcacao6),
               dbo.fn_gettimefull(a.apo_marcacao7), dbo.fn_gettimefull(a.apo_marcacao8),
               coalesce(dbo.fn_zerodigit(e.int_cod, 4), ''), a.apo_h
          FROM dbo.aponta a
          LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
         WHERE a.apo_func = v_func AND a.apo_data BETWEEN d1 AND d2 AND a.apo_hv IS NOT NULL
           AND coalesce(a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8) IS NOT NULL
         ORDER BY a.apo_data;

        -- 3. treatments: punch treatments before justifications, then by time
        FOR t IN
            SELECT * FROM (
                SELECT coalesce(m.mrc_dataap, m.mrc_datahora)::date AS dia, 0 AS tipo, m.mrc_datahora::time AS hora,
                       dbo.fn_gettimefull(m.mrc_datahora) AS texto,
                       CASE WHEN m.mrc_status IN (dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_desconsiderada()) THEN 'D'
                            WHEN m.mrc_status = dbo.tk_mrc_pre_assinalada() THEN 'P' ELSE 'I' END AS ocor,
                       rtrim(dbo.fn_marcacao_observacao(m.mrc_ind)) AS motivo, m.mrc_ind AS ordem
                  FROM dbo.marcacoes m
                 WHERE m.mrc_func = v_func
                   AND (coalesce(m.mrc_dataap, m.mrc_datahora)::date BETWEEN d1 AND d2
                        OR m.mrc_datahora::date BETWEEN d1 AND d2)
                   AND (m.mrc_status IN (dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_desconsiderada(), dbo.tk_mrc_pre_assinalada())
                        OR (dbo.tk_mrc_no_dia(m.mrc_status) AND m.mrc_cracha IS NULL AND nullif(btrim(m.mrc_pis), '') IS NULL))
                UNION ALL
                SELECT j.jus_data::date, 1, c.cal_abono::time, dbo.fn_gettimefull(c.cal_abono), 'J',
                       rtrim(left(coalesce(nullif(btrim(j.jus_descricao), ''), mo.mot_descricao), 100)), j.jus_ind
                  FROM dbo.justificativas j
                  LEFT JOIN dbo.motivos mo ON mo.mot_ind = j.jus_motivo
                  LEFT JOIN dbo.calculo c ON c.cal_func = j.jus_func AND c.cal_data = j.jus_data
                 WHERE j.jus_func = v_func AND j.jus_data BETWEEN d1 AND d2
                UNION ALL
                SELECT a.apo_data::date, 0, x.hora::time, dbo.fn_gettimefull(x.hora), 'P', NULL, 0
                  FROM dbo.aponta a CROSS JOIN LATERAL (VALUES (a.apo_marcacao2), (a.apo_marcacao3)) AS x(hora)
                 WHERE a.apo_func = v_func AND a.apo_data BETWEEN d1 AND d2 AND a.apo_ocorrencia3 = 'P'
            ) s
            ORDER BY s.dia, s.tipo, s.hora NULLS FIRST, s.ordem
        LOOP
            SELECT lin INTO v_linha FROM dbtespelho WHERE data = t.dia AND mocor IS NULL ORDER BY lin LIMIT 1;
            IF v_linha IS NULL THEN
                INSERT INTO dbtespelho (func, data) VALUES (v_func, t.dia) RETURNING lin INTO v_linha;
            END IF;
            UPDATE dbtespelho SET mhora = t.texto, mocor = t.ocor, mmotivo = t.motivo WHERE lin = v_linha;
        END LOOP;

        -- 4. punches read from the clock, four per line: the day's n-th punch in time order goes on the
        -- day's (n / 4)-th line, further lines are added after the day's last one
        WITH p AS (
            SELECT coalesce(m.mrc_dataap, m.mrc_datahora)::date AS dia, dbo.fn_gettimefull(m.mrc_datahora) AS texto,
                   m.mrc_datahora, m.mrc_ind,
                   (row_number() OVER (PARTITION BY coalesce(m.mrc_dataap, m.mrc_datahora)::date
                                       ORDER BY m.mrc_datahora, m.mrc_ind) - 1) / 4 AS k
              FROM dbo.marcacoes m
             WHERE m.mrc_func = v_func AND coalesce(m.mrc_dataap, m.mrc_datahora)::date BETWEEN d1 AND d2
               AND (m.mrc_cracha IS NOT NULL OR nullif(btrim(m.mrc_pis), '') IS NOT NULL)),
        g AS (
            SELECT p.dia, p.k, string_agg(p.texto, '  ' ORDER BY p.mrc_datahora, p.mrc_ind) AS texto, count(*)::integer AS n
              FROM p GROUP BY p.dia, p.k),
        l AS (
            SELECT e.lin, e.data, row_number() OVER (PARTITION BY e.data ORDER BY e.lin) - 1 AS k FROM dbtespelho e),
        u AS (
            UPDATE dbtespelho e SET marcacoes = ltrim(e.marcacoes || '  ' || g.texto), nmarcacoes = e.nmarcacoes + g.n
              FROM g JOIN l ON l.data = g.dia AND l.k = g.k
             WHERE e.lin = l.lin
            RETURNING e.lin)
        INSERT INTO dbtespelho (func, data, marcacoes, nmarcacoes)
        SELECT v_func, g.dia, ltrim('  ' || g.texto), g.n
          FROM g
         WHERE g.k >= (SELECT count(*) FROM l WHERE l.data = g.dia)
         ORDER BY g.dia, g.k;

        -- 5. overtime periods of the day: a fixed schedule's on the day's first line
        UPDATE dbtespelho l
           SET x1i = CASE WHEN coalesce(px.papo_extrareal1_inicio, px.papo_extrareal1_fim) IS NULL
                            OR (px.papo_extrareal1_inicio::time = '00:00' AND px.papo_extrareal1_fim::time = '00:00') THEN NULL
                          ELSE dbo.fn_gettimefull(px.papo_extrareal1_inicio) END,
               x1f = CASE WHEN coalesce(px.papo_extrareal1_inicio, px.papo_extrareal1_fim) IS NULL
                            OR (px.papo_extrareal1_inicio::time = '00:00' AND px.papo_extrareal1_fim::time = '00:00') THEN NULL
                          ELSE dbo.fn_gettimefull(px.papo_extrareal1_fim) END,
               x4i = CASE WHEN coalesce(px.ini4, '00:00') <> '00:00' OR coalesce(px.fim4, '00:00') <> '00:00' THEN px.ini4 ELSE l.x4i END,
               x4f = CASE WHEN coalesce(px.ini4, '00:00') <> '00:00' OR coalesce(px.fim4, '00:00') <> '00:00' THEN px.fim4 ELSE l.x4f END
          FROM (SELECT pa.papo_extrareal1_inicio, pa.papo_extrareal1_fim, a.apo_data::date AS dia,
                       dbo.fn_gettimefull(CASE WHEN e.int_periodo_unico = 1 THEN pa.papo_extrareal2_inicio
                                               ELSE pa.papo_extrareal4_inicio END) AS ini4,
                       dbo.fn_gettimefull(CASE WHEN e.int_periodo_unico = 1 THEN pa.papo_extrareal2_fim
                                               ELSE pa.papo_extrareal4_fim END) AS fim4
                  FROM dbo.preaponta pa
                  JOIN dbo.aponta a ON a.apo_func = pa.papo_func AND a.apo_data = pa.papo_data
                  JOIN dbo.expedientes e ON e.int_ind = a.apo_h
                 WHERE pa.papo_func = v_func AND pa.papo_data BETWEEN d1 AND d2
                   AND coalesce(a.apo_tipoextra, '') NOT IN ('E', 'F') AND e.int_tipotempo = 'F') px
          JOIN (SELECT x.data, min(x.lin) AS lin FROM dbtespelho x GROUP BY x.data) pl ON pl.data = px.dia
         WHERE l.lin = pl.lin;
        -- other schedules: each period on the day's first line without a second one, a new line when none is
        FOR t IN
            SELECT pa.*, a.apo_data::date AS dia, e.int_tipotempo, e.int_periodo_unico
              FROM dbo.preaponta pa
              JOIN dbo.aponta a ON a.apo_func = pa.papo_func AND a.apo_data = pa.papo_data
              JOIN dbo.expedientes e ON e.int_ind = a.apo_h
             WHERE pa.papo_func = v_func AND pa.papo_data BETWEEN d1 AND d2
               AND coalesce(a.apo_tipoextra, '') NOT IN ('E', 'F') AND e.int_tipotempo IS DISTINCT FROM 'F'
             ORDER BY pa.papo_data
        LOOP
            FOR n IN 1..4 LOOP
                v_ini := dbo.fn_gettimefull(CASE n WHEN 1 THEN t.papo_extrareal1_inicio WHEN 2 THEN t.papo_extrareal2_inicio
                                                   WHEN 3 THEN t.papo_extrareal3_inicio ELSE t.papo_extrareal4_inicio END);
                v_fim := dbo.fn_gettimefull(CASE n WHEN 1 THEN t.papo_extrareal1_fim WHEN 2 THEN t.papo_extrareal2_fim
                                                   WHEN 3 THEN t.papo_extrareal3_fim ELSE t.papo_extrareal4_fim END);
                CONTINUE WHEN coalesce(v_ini, '00:00') = '00:00' AND coalesce(v_fim, '00:00') = '00:00';
                SELECT lin INTO v_linha FROM dbtespelho WHERE data = t.dia AND x4i IS NULL ORDER BY lin LIMIT 1;
                IF v_linha IS NULL THEN
                    INSERT INTO dbtespelho (func, data) VALUES (v_func, t.dia) RETURNING lin INTO v_linha;
                END IF;
                UPDATE dbtespelho
                   SET x1i = CASE WHEN x1i IS NULL THEN v_ini ELSE x1i END,
                       x1f = CASE WHEN x1i IS NULL THEN v_fim ELSE x1f END,
                       x4i = CASE WHEN x1i IS NULL THEN NULL ELSE v_ini END,
                       x4f = CASE WHEN x1i IS NULL THEN NULL ELSE v_fim END
                 WHERE lin = v_linha;
            END LOOP;
        END LOOP;
        -- a day of whole-day overtime (extra day, extra holiday) has no overtime periods of its own:
        -- every worked period is overtime, paid or posted to the hour bank, and shows as such. A day
        -- whose overtime went nowhere (disregarded) shows none.
        UPDATE dbtespelho l
           SET x1i = CASE WHEN l.j1e IS NOT NULL AND l.j1s IS NOT NULL THEN l.j1e END,
               x1f = CASE WHEN l.j1e IS NOT NULL AND l.j1s IS NOT NULL THEN l.j1s END,
               x4i = CASE WHEN l.j2e IS NOT NULL AND l.j2s IS NOT NULL THEN l.j2e END,
               x4f = CASE WHEN l.j2e IS NOT NULL AND l.j2s IS NOT NULL THEN l.j2s END
          FROM dbo.aponta a
          JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
         WHERE a.apo_func = v_func AND a.apo_data BETWEEN d1 AND d2 AND a.apo_data::date = l.data
           AND l.expediente IS NOT NULL AND coalesce(a.apo_tipoextra, '') IN ('E', 'F')
           AND ((l.j1e IS NOT NULL AND l.j1s IS NOT NULL) OR (l.j2e IS NOT NULL AND l.j2s IS NOT NULL))
           AND coalesce(dbo.sdt_minutes(c.cal_extra), 0) + coalesce(dbo.sdt_minutes(c.cal_extran), 0)
               + coalesce(dbo.sdt_minutes(c.cal_extraf), 0) + coalesce(dbo.sdt_minutes(c.cal_extranf), 0)
               + coalesce((SELECT sum(dbo.fn_hourlongtominute(b.bco_valor)) FROM dbo.bcohoras b
                            WHERE b.bco_func = v_func AND b.bco_data::date = l.data
                              AND (dbo.tk_bco_extra_automatica(b.bco_status) OR dbo.tk_bco_extra_manual(b.bco_status))), 0) > 0;

        -- 6. day labels on the day lines that show no punch; a later label replaces an earlier one
        UPDATE dbtespelho l SET marcacoes = 'Folga' WHERE l.dia_linha AND l.nmarcacoes = 0 AND l.expediente = -990;
        UPDATE dbtespelho l SET marcacoes = 'DSR'
          FROM dbo.calculo c WHERE l.dia_linha AND l.nmarcacoes = 0 AND c.cal_func = v_func AND c.cal_data = l.data
           AND dbo.sdt_minutes(c.cal_dsr) > 0;
        UPDATE dbtespelho l SET marcacoes = 'Desconto DSR'
          FROM dbo.calculo c WHERE l.dia_linha AND l.nmarcacoes = 0 AND c.cal_func = v_func AND c.cal_data = l.data
           AND dbo.sdt_minutes(c.cal_ddsr) > 0;
        UPDATE dbtespelho l SET marcacoes = 'Falta'
          FROM dbo.calculo c WHERE l.dia_linha AND l.nmarcacoes = 0 AND c.cal_func = v_func AND c.cal_data = l.data
           AND dbo.sdt_minutes(c.cal_desconto) > 0 AND dbo.sdt_minutes(c.cal_faltahora) > 0;
        UPDATE dbtespelho l SET marcacoes = b.descricao
          FROM (SELECT bco_data::date AS dia, min(btrim(bco_descricao)) AS descricao FROM dbo.bcohoras
                 WHERE bco_func = v_func AND bco_data::date BETWEEN d1 AND d2 AND bco_status IN (dbo.tk_bco_falta(), dbo.tk_bco_falta_manual())
                   AND nullif(btrim(bco_descricao), '') IS NOT NULL GROUP BY 1) b
         WHERE l.dia_linha AND l.nmarcacoes = 0 AND b.dia = l.data;
        -- only a holiday that applies to the employee (the group's, or one of the employee's own
        -- department or company) lends its name, as only those make the day a holiday
        UPDATE dbtespelho l SET marcacoes = (
               SELECT f.fer_descricao FROM dbo.feriados f
                WHERE f.fer_grupo = v_grupo
                  AND (f.fer_empresa IS NULL OR f.fer_empresa = v_empresa OR f.fer_empresa = dbo.fn_getempresa(v_empresa))
                  AND ((f.fer_mes = extract(month FROM l.data) AND f.fer_dia = extract(day FROM l.data)) OR f.fer_data::date = l.data)
                ORDER BY f.fer_ind LIMIT 1)
         WHERE l.dia_linha AND l.nmarcacoes = 0 AND l.expediente = -994
           AND EXISTS (SELECT 1 FROM dbo.feriados f WHERE f.fer_grupo = v_grupo
                  AND (f.fer_empresa IS NULL OR f.fer_empresa = v_empresa OR f.fer_empresa = dbo.fn_getempresa(v_empresa))
                  AND ((f.fer_mes = extract(month FROM l.data) AND f.fer_dia = extract(day FROM l.data)) OR f.fer_data::date = l.data));
        UPDATE dbtespelho l SET marcacoes = (
               SELECT x.fer_descricao_espelho FROM dbo.ferias x
                WHERE x.fer_func = v_func AND x.fer_tipo = 'C' AND l.data BETWEEN x.fer_data1::date AND x.fer_data2::date
                ORDER BY x.fer_ind LIMIT 1)
         WHERE l.dia_linha AND l.nmarcacoes = 0 AND l.expediente = -996 AND l.marcacoes = ''
           AND EXISTS (SELECT 1 FROM dbo.ferias x WHERE x.fer_func = v_func AND x.fer_tipo = 'C'
                          AND l.data BETWEEN x.fer_data1::date AND x.fer_data2::date);
        UPDATE dbtespelho l SET marcacoes = (
               SELECT x.afa_descricao_espelho FROM dbo.afastamentos x
                WHERE x.afa_func = v_func AND l.data >= x.afa_data1::date AND (x.afa_data2 IS NULL OR l.data <= x.afa_data2::date)
                ORDER BY x.afa_data1 DESC LIMIT 1)
         WHERE l.dia_linha AND l.nmarcacoes = 0 AND l.expediente = -998 AND l.marcacoes = ''
           AND EXISTS (SELECT 1 FROM dbo.afastamentos x WHERE x.afa_func = v_func AND l.data >= x.afa_data1::date
                          AND (x.afa_data2 IS NULL OR l.data <= x.afa_data2::date));

        RETURN QUERY
            SELECT l.func, to_char(l.data, 'DD'), extract(day FROM l.data)::integer, l.data::timestamp, l.marcacoes,
                   l.nmarcacoes, l.j1e, l.j1s, l.j2e, l.j2s, l.x1i, l.x1f, l.x4i, l.x4f, l.h, l.expediente,
                   l.mhora, l.mocor, l.mmotivo
              FROM dbtespelho l
             ORDER BY l.data, l.h DESC NULLS LAST, l.j1e NULLS LAST, l.lin;
    END LOOP;
    DROP TABLE pg_temp.dbtespelho;
END
$$;
GO

-- The timesheet of one employee.
CREATE FUNCTION dbo.rst_espelho(p_func integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE ("ESP_FUNC" integer, "ESP_DIA_C" text, "ESP_DIA" integer, "ESP_DATA" timestamp, "ESP_MARCACOES" text,
               "ESP_NMARCACOES" integer, "ESP_JORNADA1_ENTRADA_C" text, "ESP_JORNADA1_SAIDA_C" text,
               "ESP_JORNADA2_ENTRADA_C" text, "ESP_JORNADA2_SAIDA_C" text, "ESP_EXTRA1_INICIO" char(5),
               "ESP_EXTRA1_FIM" char(5), "ESP_EXTRA4_INICIO" char(5), "ESP_EXTRA4_FIM" char(5), "ESP_H" text,
               "ESP_EXPEDIENTE" integer, "ESP_MARCACAO_HORA" char(5), "ESP_MARCACAO_OCORRENCIA" char(1),
               "ESP_MARCACAO_MOTIVO" varchar(100))
LANGUAGE sql AS $$
    SELECT * FROM dbo.rst_espelho_lote(ARRAY[p_func], p_datainicial, p_datafinal)
$$;
GO
