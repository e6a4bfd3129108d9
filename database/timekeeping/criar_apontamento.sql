-- The day builder: resolves each open day's schedule, resets the day rows, files the
-- employee's punches again and computes the day. Each call is one transaction, so a failure
-- leaves none of the employee's days half-built.

CREATE FUNCTION dbo.fn_data_apontamento_ok(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN CASE WHEN EXISTS (SELECT 1 FROM dbo.calculo c
                              WHERE c.cal_func = p_func AND c.cal_data = p_data::date AND c.cal_apontado = 1)
                THEN 1 ELSE 0 END;
END
$$;
GO

-- The free slot a punch files into: slots in order 1 to 8; for a slot, the earliest open day row
-- (the day before to the day after) whose band holds the punch. 0 and NULL when none. Two
-- rows go first: p_dia, the day a refiled punch was filed into (it stays there while a band of
-- that day holds it); then the day before the punch when its last filed punch is an entry and the
-- punch lies in the band of the exit slot right after it (a night shift's exit closes its shift
-- rather than open the next day's).
CREATE FUNCTION dbo.tk_marcacao_slot(p_func integer, p_momento timestamp, p_dia date DEFAULT NULL,
                                     OUT r_slot integer, OUT r_dia date)
LANGUAGE plpgsql STABLE AS $$
BEGIN
    SELECT s.k, a.apo_data::date INTO r_slot, r_dia
      FROM dbo.aponta a
     CROSS JOIN LATERAL (SELECT greatest(
                CASE WHEN a.apo_marcacao1 IS NOT NULL THEN 1 END, CASE WHEN a.apo_marcacao2 IS NOT NULL THEN 2 END,
                CASE WHEN a.apo_marcacao3 IS NOT NULL THEN 3 END, CASE WHEN a.apo_marcacao4 IS NOT NULL THEN 4 END,
                CASE WHEN a.apo_marcacao5 IS NOT NULL THEN 5 END, CASE WHEN a.apo_marcacao6 IS NOT NULL THEN 6 END,
                CASE WHEN a.apo_marcacao7 IS NOT NULL THEN 7 END, CASE WHEN a.apo_marcacao8 IS NOT NULL THEN 8 END) AS u) l
     CROSS JOIN LATERAL unnest(
           ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                 a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81],
           ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                 a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82],
           ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                 a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8])
           WITH ORDINALITY AS s(f1, f2, m, k)
     WHERE a.apo_func = p_func AND a.apo_data BETWEEN p_momento::date - 1 AND p_momento::date + 1
       AND p_momento BETWEEN s.f1 AND s.f2 AND s.m IS NULL
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = a.apo_func AND c.cal_data = a.apo_data
                                                    AND c.cal_apontado = 1)
     ORDER BY a.apo_data = p_dia DESC NULLS LAST,
              (a.apo_data = p_momento::date - 1 AND l.u % 2 = 1 AND s.k = l.u + 1) DESC NULLS LAST,
              s.k, a.apo_data
     LIMIT 1;
    r_slot := coalesce(r_slot, 0);
END
$$;
GO

-- Files again the employee's punches that belong to the day, one by one through importar_marcacao
-- as a refiling without calculation: those not filed yet (0, 3) from the day before to two days
-- after, and those already filed into this day (not disregarded), in the order of their moments.
-- Each goes with its stored slot and filing day; r_temmarcacao = 1 when one of them was filed.
CREATE FUNCTION dbo.reimportar_marcacoes(p_func integer, p_data timestamp, OUT r_temmarcacao integer)
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_inds integer[];
    v_ind integer;
    r record;
    v_st integer;
BEGIN
    r_temmarcacao := 0;
    PERFORM pg_advisory_xact_lock(9101, p_func);
    SELECT array_agg(m.mrc_ind ORDER BY m.mrc_datahora, m.mrc_ind) INTO v_inds
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func
       AND ((m.mrc_datahora BETWEEN (v_dia - 1)::timestamp AND (v_dia + 2)::timestamp AND m.mrc_status IN (0, 3))
            OR (m.mrc_dataap = v_dia AND m.mrc_status <> 5));
    IF v_inds IS NULL THEN
        RETURN;
    END IF;
    FOREACH v_ind IN ARRAY v_inds LOOP
        SELECT m.mrc_cracha, m.mrc_pis, m.mrc_marc_index, m.mrc_dataap INTO r FROM dbo.marcacoes m WHERE m.mrc_ind = v_ind;
        SELECT x.ret INTO v_st FROM dbo.importar_marcacao(
            p_func => p_func, p_mrc_ind => v_ind, p_calcular => 0, p_reimportando => 1,
            p_digitado => CASE WHEN r.mrc_cracha IS NULL AND r.mrc_pis IS NULL THEN 1 ELSE 0 END,
            p_mrc_index => coalesce(r.mrc_marc_index, 0), p_dataap => r.mrc_dataap) x;
        IF v_st IN (1, 2) THEN
            r_temmarcacao := 1;
        END IF;
    END LOOP;
END
$$;
GO

-- What a build of the days p_d1 to p_d2 works on, read at once. The punches it may file or put in
-- order, in filing order (moment, key): those from the day before p_d1 to two days after p_d2 and
-- those filed into the days of the rows below; of each its key, moment, filing day, status, slot
-- and whether it was typed. The day rows, one entry a day from r_de on (r_nr days: those the
-- punches can reach, at least from two days before p_d1 to three days after p_d2): whether it
-- stands, is closed, its schedule, overtime type, weekly rest, hours 1 to 4 and variable hours
-- (minutes), the starts and ends of its bands, the punches and occurrences of slots 1 to 8 (these
-- four a day by slot), whether the day has a day-off or extra-day exception, its pre-calculation
-- row; and for the filing, its schedule's assumed lunch break (on, and its two punches), the
-- compensated interval, its earliest band start and latest band end. sk, se: the schedules of
-- the rows and of p_horarios, by key.
CREATE FUNCTION dbo.tk_dias_ler(p_func integer, p_d1 date, p_d2 date, p_horarios integer[],
    OUT r_de date, OUT r_nr integer,
    OUT pind integer[], OUT pdh timestamp[], OUT pdd date[], OUT pst integer[], OUT pidx integer[], OUT pdig boolean[],
    OUT rex boolean[], OUT rcl boolean[], OUT rh integer[], OUT rtx text[], OUT rdsr integer[], OUT rhh integer[],
    OUT rhv integer[], OUT rf1 timestamp[], OUT rf2 timestamp[], OUT rm timestamp[], OUT ro character(1)[],
    OUT rexc boolean[], OUT rpa dbo.preaponta[], OUT rauto boolean[], OUT ra2 timestamp[], OUT ra3 timestamp[],
    OUT rcomp boolean[], OUT rlo timestamp[], OUT rhi timestamp[], OUT sk integer[], OUT se dbo.expedientes[])
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    v_ate date;
BEGIN
    SELECT least(p_d1 - 2, min(m.mrc_dataap::date), min(m.mrc_datahora::date) - 1),
           greatest(p_d2 + 3, max(m.mrc_dataap::date), max(m.mrc_datahora::date) + 1)
      INTO r_de, v_ate
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func
       AND (m.mrc_datahora BETWEEN (p_d1 - 1)::timestamp AND (p_d2 + 2)::timestamp
            OR m.mrc_dataap BETWEEN p_d1::timestamp AND p_d2::timestamp);
    r_nr := v_ate - r_de + 1;
    SELECT coalesce(array_agg(m.mrc_ind), '{}'), coalesce(array_agg(m.mrc_datahora), '{}'),
           coalesce(array_agg(m.mrc_dataap::date), '{}'), coalesce(array_agg(m.mrc_status), '{}'),
           coalesce(array_agg(coalesce(m.mrc_marc_index, 0)), '{}'),
           coalesce(array_agg(m.mrc_cracha IS NULL AND m.mrc_pis IS NULL), '{}')
      INTO pind, pdh, pdd, pst, pidx, pdig
      FROM (SELECT m.mrc_ind, m.mrc_datahora, m.mrc_dataap, m.mrc_status, m.mrc_marc_index, m.mrc_cracha, m.mrc_pis
              FROM dbo.marcacoes m
             WHERE m.mrc_func = p_func
               AND (m.mrc_datahora BETWEEN (p_d1 - 1)::timestamp AND (p_d2 + 2)::timestamp
                    OR m.mrc_dataap BETWEEN r_de::timestamp AND v_ate::timestamp)
             ORDER BY m.mrc_datahora, m.mrc_ind) m;
    SELECT array_agg(a.apo_ind IS NOT NULL),
           array_agg(EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = r_de + a.k
                                                           AND c.cal_apontado = 1)),
           array_agg(a.apo_h),
           array_agg(a.apo_tipoextra::text),
           array_agg(a.apo_dsr),
           array_agg(ARRAY[dbo.sdt_minutes(a.apo_h1), dbo.sdt_minutes(a.apo_h2), dbo.sdt_minutes(a.apo_h3),
                           dbo.sdt_minutes(a.apo_h4)]),
           array_agg(dbo.sdt_minutes(a.apo_hv)),
           array_agg(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                           a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81]::timestamp[]),
           array_agg(ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                           a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82]::timestamp[]),
           array_agg(ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                           a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8]::timestamp[]),
           array_agg(ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, a.apo_ocorrencia3, a.apo_ocorrencia4,
                           a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7, a.apo_ocorrencia8]),
           array_agg(EXISTS (SELECT 1 FROM dbo.hmovel hm WHERE hm.hrm_func = p_func AND hm.hrm_data = r_de + a.k
                                                          AND trim(hm.hrm_tipoextra) IN ('E', 'F'))),
           array_agg(a.pa),
           array_agg(coalesce(a.int_intervalo_auto = 1, false)),
           array_agg(CASE WHEN a.int_intervalo_auto = 1
                          THEN dbo.sdt_add((r_de + a.k)::timestamp, dbo.sdt_minutes(a.int_hora2)) END),
           array_agg(CASE WHEN a.int_intervalo_auto = 1
                          THEN dbo.sdt_add((r_de + a.k)::timestamp, dbo.sdt_minutes(a.int_hora3)) END),
           array_agg(coalesce(a.int_compensarintervalo = 1, false)),
           array_agg(least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                           a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81)),
           array_agg(greatest(a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                              a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82))
      INTO rex, rcl, rh, rtx, rdsr, rhh, rhv, rf1, rf2, rm, ro, rexc, rpa, rauto, ra2, ra3, rcomp, rlo, rhi
      FROM (SELECT g.k, a.*, e.int_intervalo_auto, e.int_compensarintervalo, e.int_hora2, e.int_hora3, pa
              FROM generate_series(0, r_nr - 1) g(k)
              LEFT JOIN (SELECT * FROM dbo.aponta a WHERE a.apo_func = p_func
                            AND a.apo_data BETWEEN r_de::timestamp AND v_ate::timestamp) a
                     ON a.apo_data = (r_de + g.k)::timestamp
              LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
              LEFT JOIN dbo.preaponta pa ON pa.papo_func = p_func AND pa.papo_data = (r_de + g.k)::timestamp
                                          AND pa.papo_data BETWEEN r_de::timestamp AND v_ate::timestamp
             ORDER BY g.k) a;
    SELECT coalesce(array_agg(e.int_ind ORDER BY e.int_ind), '{}'), coalesce(array_agg(e ORDER BY e.int_ind), '{}')
      INTO sk, se
      FROM dbo.expedientes e WHERE e.int_ind = ANY (rh || p_horarios);
END
$$;
GO

-- Writes back what a build changed in the state tk_dias_ler read (the originals pdd0, pst0, pidx0
-- tell the punches that changed): the pre-calculation rows taken away (rpdel), the day rows written
-- (rsujo; rnovo: new, added in day order), the pre-calculation rows written (rpsujo; new rows are
-- added in the order they were made, p_pa_ordem) and each punch whose day, status or slot changed.
CREATE FUNCTION dbo.tk_dias_gravar(p_func integer, p_de date,
    pind integer[], pdd date[], pst integer[], pidx integer[], pdd0 date[], pst0 integer[], pidx0 integer[],
    rnovo boolean[], rsujo boolean[], rh integer[], rtx text[], rdsr integer[], rhh integer[], rhv integer[],
    rf1 timestamp[], rf2 timestamp[], rm timestamp[], ro character(1)[],
    rpa dbo.preaponta[], rpsujo boolean[], rpdel boolean[], p_pa_ordem integer[])
RETURNS integer
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    v_dias integer[];
    v_novos integer[];
    v_pre integer[];
    v_marc integer[];
BEGIN
    -- the entries to write, by their places in the arrays
    SELECT array_agg(g.r) FILTER (WHERE rsujo[g.r] AND NOT rnovo[g.r]), array_agg(g.r) FILTER (WHERE rnovo[g.r]),
           array_agg(g.r) FILTER (WHERE rpsujo[g.r] AND (rpa[g.r]).papo_ind IS NOT NULL)
      INTO v_dias, v_novos, v_pre
      FROM generate_subscripts(rsujo, 1) g(r);
    SELECT array_agg(g.q) INTO v_marc FROM generate_subscripts(pind, 1) g(q)
     WHERE pdd[g.q] IS DISTINCT FROM pdd0[g.q] OR pst[g.q] <> pst0[g.q] OR pidx[g.q] <> pidx0[g.q];

    IF true = ANY (rpdel) THEN
        DELETE FROM dbo.preaponta pa USING unnest(rpdel) WITH ORDINALITY d(apagar, r)
         WHERE d.apagar AND pa.papo_func = p_func AND pa.papo_data = (p_de + d.r::integer - 1)::timestamp;
    END IF;
    IF v_dias IS NOT NULL THEN
        UPDATE dbo.aponta a SET
            apo_h = rh[g.r], apo_tipoextra = rtx[g.r], apo_dsr = rdsr[g.r],
            apo_h1 = dbo.sdt_from_minutes(rhh[g.r][1]), apo_h2 = dbo.sdt_from_minutes(rhh[g.r][2]),
            apo_h3 = dbo.sdt_from_minutes(rhh[g.r][3]), apo_h4 = dbo.sdt_from_minutes(rhh[g.r][4]),
            apo_hv = dbo.sdt_from_minutes(rhv[g.r]),
            apo_faixa11 = rf1[g.r][1], apo_faixa12 = rf2[g.r][1], apo_faixa21 = rf1[g.r][2], apo_faixa22 = rf2[g.r][2],
            apo_faixa31 = rf1[g.r][3], apo_faixa32 = rf2[g.r][3], apo_faixa41 = rf1[g.r][4], apo_faixa42 = rf2[g.r][4],
            apo_faixa51 = rf1[g.r][5], apo_faixa52 = rf2[g.r][5], apo_faixa61 = rf1[g.r][6], apo_faixa62 = rf2[g.r][6],
            apo_faixa71 = rf1[g.r][7], apo_faixa72 = rf2[g.r][7], apo_faixa81 = rf1[g.r][8], apo_faixa82 = rf2[g.r][8],
            apo_marcacao1 = rm[g.r][1], apo_marcacao2 = rm[g.r][2], apo_marcacao3 = rm[g.r][3], apo_marcacao4 = rm[g.r][4],
            apo_marcacao5 = rm[g.r][5], apo_marcacao6 = rm[g.r][6], apo_marcacao7 = rm[g.r][7], apo_marcacao8 = rm[g.r][8],
            apo_ocorrencia1 = ro[g.r][1], apo_ocorrencia2 = ro[g.r][2], apo_ocorrencia3 = ro[g.r][3],
            apo_ocorrencia4 = ro[g.r][4], apo_ocorrencia5 = ro[g.r][5], apo_ocorrencia6 = ro[g.r][6],
            apo_ocorrencia7 = ro[g.r][7], apo_ocorrencia8 = ro[g.r][8]
          FROM unnest(v_dias) g(r)
         WHERE a.apo_func = p_func AND a.apo_data = (p_de + g.r - 1)::timestamp;
    END IF;
    IF v_novos IS NOT NULL THEN
        INSERT INTO dbo.aponta (apo_func, apo_data, apo_h, apo_tipoextra, apo_dsr, apo_h1, apo_h2, apo_h3, apo_h4, apo_hv,
            apo_faixa11, apo_faixa12, apo_faixa21, apo_faixa22, apo_faixa31, apo_faixa32, apo_faixa41, apo_faixa42,
            apo_faixa51, apo_faixa52, apo_faixa61, apo_faixa62, apo_faixa71, apo_faixa72, apo_faixa81, apo_faixa82,
            apo_marcacao1, apo_marcacao2, apo_marcacao3, apo_marcacao4, apo_marcacao5, apo_marcacao6, apo_marcacao7,
            apo_marcacao8, apo_ocorrencia1, apo_ocorrencia2, apo_ocorrencia3, apo_ocorrencia4, apo_ocorrencia5,
            apo_ocorrencia6, apo_ocorrencia7, apo_ocorrencia8)
        SELECT p_func, p_de + g.r - 1, rh[g.r], rtx[g.r], rdsr[g.r],
               dbo.sdt_from_minutes(rhh[g.r][1]), dbo.sdt_from_minutes(rhh[g.r][2]), dbo.sdt_from_minutes(rhh[g.r][3]),
               dbo.sdt_from_minutes(rhh[g.r][4]), dbo.sdt_from_minutes(rhv[g.r]),
               rf1[g.r][1], rf2[g.r][1], rf1[g.r][2], rf2[g.r][2], rf1[g.r][3], rf2[g.r][3], rf1[g.r][4], rf2[g.r][4],
               rf1[g.r][5], rf2[g.r][5], rf1[g.r][6], rf2[g.r][6], rf1[g.r][7], rf2[g.r][7], rf1[g.r][8], rf2[g.r][8],
               rm[g.r][1], rm[g.r][2], rm[g.r][3], rm[g.r][4], rm[g.r][5], rm[g.r][6], rm[g.r][7], rm[g.r][8],
               ro[g.r][1], ro[g.r][2], ro[g.r][3], ro[g.r][4], ro[g.r][5], ro[g.r][6], ro[g.r][7], ro[g.r][8]
          FROM unnest(v_novos) WITH ORDINALITY g(r, n)
         ORDER BY g.n;
    END IF;
    IF v_pre IS NOT NULL THEN
        UPDATE dbo.preaponta pa SET
            papo_extrareal1_inicio = u.papo_extrareal1_inicio, papo_extrareal1_fim = u.papo_extrareal1_fim,
            papo_extrareal2_inicio = u.papo_extrareal2_inicio, papo_extrareal2_fim = u.papo_extrareal2_fim,
            papo_extrareal3_inicio = u.papo_extrareal3_inicio, papo_extrareal3_fim = u.papo_extrareal3_fim,
            papo_extrareal4_inicio = u.papo_extrareal4_inicio, papo_extrareal4_fim = u.papo_extrareal4_fim,
            papo_extra1_inicio = u.papo_extra1_inicio, papo_extra1_fim = u.papo_extra1_fim,
            papo_extra2_inicio = u.papo_extra2_inicio, papo_extra2_fim = u.papo_extra2_fim,
            papo_extra3_inicio = u.papo_extra3_inicio, papo_extra3_fim = u.papo_extra3_fim,
            papo_extra4_inicio = u.papo_extra4_inicio, papo_extra4_fim = u.papo_extra4_fim,
            papo_extran1_inicio = u.papo_extran1_inicio, papo_extran1_fim = u.papo_extran1_fim,
            papo_extran2_inicio = u.papo_extran2_inicio, papo_extran2_fim = u.papo_extran2_fim,
            papo_extran3_inicio = u.papo_extran3_inicio, papo_extran3_fim = u.papo_extran3_fim,
            papo_extran4_inicio = u.papo_extran4_inicio, papo_extran4_fim = u.papo_extran4_fim,
            papo_atraso1_inicio = u.papo_atraso1_inicio, papo_atraso1_fim = u.papo_atraso1_fim,
            papo_atraso2_inicio = u.papo_atraso2_inicio, papo_atraso2_fim = u.papo_atraso2_fim,
            papo_atraso3_inicio = u.papo_atraso3_inicio, papo_atraso3_fim = u.papo_atraso3_fim,
            papo_atraso4_inicio = u.papo_atraso4_inicio, papo_atraso4_fim = u.papo_atraso4_fim,
            papo_periodo1_ausente = u.papo_periodo1_ausente, papo_periodo2_ausente = u.papo_periodo2_ausente,
            papo_periodo1_noturno = u.papo_periodo1_noturno, papo_periodo2_noturno = u.papo_periodo2_noturno,
            papo_periodo3_noturno = u.papo_periodo3_noturno, papo_periodo4_noturno = u.papo_periodo4_noturno,
            papo_intervalo_noturno = u.papo_intervalo_noturno,
            papo_periodo1_noturnotrab = u.papo_periodo1_noturnotrab, papo_periodo2_noturnotrab = u.papo_periodo2_noturnotrab,
            papo_periodo3_noturnotrab = u.papo_periodo3_noturnotrab, papo_periodo4_noturnotrab = u.papo_periodo4_noturnotrab,
            papo_periodo_extra = u.papo_periodo_extra, papo_intervalo_extra = u.papo_intervalo_extra,
            papo_intervalo_atraso = u.papo_intervalo_atraso, papo_intervalo_extran = u.papo_intervalo_extran,
            papo_periodo1_trab = u.papo_periodo1_trab, papo_periodo2_trab = u.papo_periodo2_trab
          FROM unnest(v_pre) g(r) CROSS JOIN LATERAL (SELECT (rpa[g.r]).*) u
         WHERE pa.papo_ind = u.papo_ind;
    END IF;
    IF p_pa_ordem <> '{}' THEN
        INSERT INTO dbo.preaponta OVERRIDING USER VALUE
        SELECT u.* FROM unnest(p_pa_ordem) WITH ORDINALITY o(r, n) CROSS JOIN LATERAL (SELECT (rpa[o.r]).*) u
         WHERE u.papo_func IS NOT NULL
         ORDER BY o.n;
    END IF;
    IF v_marc IS NOT NULL THEN
        UPDATE dbo.marcacoes m SET mrc_dataap = pdd[g.q], mrc_status = pst[g.q], mrc_marc_index = pidx[g.q]
          FROM unnest(v_marc) g(q)
         WHERE m.mrc_ind = pind[g.q];
    END IF;
    RETURN 0;
END
$$;
GO

-- Fingerprints of what a build of an employee's days reads and writes. A build from a given state
-- always writes the same rows, so when the last build of the same days changed nothing (the
-- fingerprint after it equals the one before it), a later build that finds the same fingerprint
-- leaves the days as they are. The employee's part: his row, parameter table, schedule assignments, rotations, per-day exceptions,
-- leaves, vacations, his group's holidays and the departments (holidays of a department).
-- The stored code itself is part of every fingerprint (dbo.tk_impressao_codigo), so installing a
-- changed day computation rebuilds every day once.
CREATE FUNCTION dbo.tk_impressao_funcionario(p_func integer)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT md5(concat_ws('|', 'dia-1',
        (SELECT f::text FROM dbo.funcionarios f WHERE f.func_ind = p_func),
        (SELECT p::text FROM dbo.funcionarios f JOIN dbo.parametros p ON p.par_ind = f.func_tabparam WHERE f.func_ind = p_func),
        (SELECT string_agg(h::text, ',' ORDER BY h.hr_ind) FROM dbo.hora h WHERE h.hr_func = p_func),
        (SELECT string_agg(h::text, ',' ORDER BY h.hre_ind) FROM dbo.horaescala h WHERE h.hre_func = p_func),
        (SELECT string_agg(e::text, ',' ORDER BY e.esc_ind) FROM dbo.escalas e
          WHERE e.esc_ind IN (SELECT h.hre_escala FROM dbo.horaescala h WHERE h.hre_func = p_func)),
        (SELECT string_agg(m::text, ',' ORDER BY m.hrm_data, m::text) FROM dbo.hmovel m WHERE m.hrm_func = p_func),
        (SELECT string_agg(a::text, ',' ORDER BY a::text) FROM dbo.afastamentos a WHERE a.afa_func = p_func),
        (SELECT string_agg(v::text, ',' ORDER BY v::text) FROM dbo.ferias v WHERE v.fer_func = p_func),
        (SELECT string_agg(h::text, ',' ORDER BY h::text) FROM dbo.feriados h
          WHERE h.fer_grupo IN (SELECT e.emp_grupo FROM dbo.funcionarios f JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
                                 WHERE f.func_ind = p_func)),
        (SELECT string_agg(concat_ws(';', e.emp_ind, e.emp_cod, e.emp_cnpj, e.emp_grupo), ',' ORDER BY e.emp_ind) FROM dbo.empresas e)))
$$;
GO

-- The part of a build of p_d1 to p_d2: the employee's part, the dates, the punches the build may
-- file or move (from two days before to three days after, and those filed into those days), the
-- day rows, results and pre-calculations of every day they may be filed into, the schedules of
-- those rows, and the justifications and hour-bank entries of the dates.
-- Digest of the program's stored code, worked out once per session (about a millisecond).
CREATE FUNCTION dbo.tk_impressao_codigo()
RETURNS text
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    v text := current_setting('tavrino.impressao_codigo', true);
BEGIN
    IF v IS NULL OR v = '' THEN
        SELECT md5(string_agg(p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')' || p.prosrc, '|'
                              ORDER BY p.proname, pg_get_function_identity_arguments(p.oid)))
          INTO v
          FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
         WHERE n.nspname = 'dbo';
        PERFORM set_config('tavrino.impressao_codigo', v, false);
    END IF;
    RETURN v;
END
$$;
GO

CREATE FUNCTION dbo.tk_impressao_periodo(p_func integer, p_d1 date, p_d2 date, p_funcionario text)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_de timestamp := (p_d1 - 2)::timestamp;
    v_ate timestamp := (p_d2 + 3)::timestamp;
    v_fora timestamp[];
    v_marc bigint[];
BEGIN
    SELECT array_agg(DISTINCT m.mrc_dataap::timestamp) INTO v_fora FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func AND m.mrc_datahora >= v_de AND m.mrc_datahora < v_ate + interval '1 day'
       AND m.mrc_dataap IS NOT NULL AND (m.mrc_dataap < v_de OR m.mrc_dataap > v_ate);
    v_fora := coalesce(v_fora, '{}');
    -- rows are hashed by their columns' own hash functions: no text is formatted
    SELECT array_agg(hash_record_extended(m, 0) ORDER BY m.mrc_datahora, m.mrc_ind)
      INTO v_marc
      FROM (SELECT * FROM dbo.marcacoes m WHERE m.mrc_func = p_func AND m.mrc_datahora >= v_de
                                            AND m.mrc_datahora < v_ate + interval '1 day'
            UNION
            SELECT * FROM dbo.marcacoes m WHERE m.mrc_func = p_func AND m.mrc_dataap BETWEEN v_de AND v_ate
            UNION
            SELECT * FROM dbo.marcacoes m WHERE m.mrc_func = p_func AND m.mrc_dataap = ANY (v_fora)) m;
    RETURN md5(concat_ws('|', p_funcionario, p_d1, p_d2, v_marc,
        (SELECT array_agg(hash_record_extended(a, coalesce(hash_record_extended(e, 0), 0)) ORDER BY a.apo_data)
           FROM dbo.aponta a LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
          WHERE a.apo_func = p_func AND (a.apo_data BETWEEN v_de AND v_ate OR a.apo_data = ANY (v_fora))),
        (SELECT array_agg(hash_record_extended(c, 0) ORDER BY c.cal_data) FROM dbo.calculo c
          WHERE c.cal_func = p_func AND (c.cal_data BETWEEN v_de AND v_ate OR c.cal_data = ANY (v_fora))),
        (SELECT array_agg(hash_record_extended(pa, 0) ORDER BY pa.papo_data) FROM dbo.preaponta pa
          WHERE pa.papo_func = p_func AND (pa.papo_data BETWEEN v_de AND v_ate OR pa.papo_data = ANY (v_fora))),
        (SELECT array_agg(hash_record_extended(j, 0) ORDER BY j.jus_ind) FROM dbo.justificativas j
          WHERE j.jus_func = p_func AND j.jus_data BETWEEN p_d1::timestamp AND p_d2::timestamp),
        (SELECT array_agg(hash_record_extended(b, 0) ORDER BY b.bco_ind) FROM dbo.bcohoras b
          WHERE b.bco_func = p_func AND b.bco_data BETWEEN p_d1::timestamp AND p_d2::timestamp),
        (SELECT array_agg(hash_record_extended(x, 0) ORDER BY x.bcod_ind) FROM dbo.bcohorasdesconsiderados x
          WHERE x.bcod_func = p_func AND x.bcod_data BETWEEN p_d1::timestamp AND p_d2::timestamp)));
END
$$;
GO

-- The day builder over an employee's days p_data1 to p_data2 (see criar_apontamento). The days it
-- may touch are read once (tk_dias_ler) and built in memory, day after day in date order, with
-- the steps and rules a day-by-day build on the tables has, and what changed is written back once
-- at the end (tk_dias_gravar): each row is written once, with its final values.
--
-- Each day's punches are filed again as importar_marcacao refiles them, without the badge and PIS
-- look-ups: those not filed yet (0, 3) from the day before to two days after, and those already
-- filed into this day (not disregarded), in the order of their moments. Each takes the slot a
-- refiling gives it (its stored slot on its own open day row, for a clock punch while that slot's
-- band holds it; else the free slot tk_marcacao_slot gives). The pre-calculation of a day waits
-- while the day's punches arrive in slot order 1, 2, 3 ... on a row that had none, computed once
-- over all of them when they are in: each slot's spans depend only on its own punch and on
-- whether its pair is there, and every other value is written last by the slot that sees the
-- whole day, so this gives what one computation after each punch gives. Any other arrival (a kept
-- slot, an assumed lunch break, a row that already held punches, a slot out of order) brings the
-- day up to date and from then on computes after each punch, exactly as the filing does.
--
-- p_por_marcacao: each day's punches are filed through reimportar_marcacoes instead, one by one
-- on the tables (the state is written before and read again after), as the reference the filing
-- in memory is held to. A weekly rest counted in days reads the day rows on the tables: for an
-- employee with such a discounted rest the state is also written and read again every day.
CREATE FUNCTION dbo.tk_construir_dias(p_func integer, p_data1 timestamp, p_data2 timestamp, p_tempdsr integer,
                                      p_por_marcacao boolean)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    v_d1 date;
    v_d2 date;
    v_dia date;
    d integer;
    e dbo.expedientes;
    v_h integer;
    v_tipoextra text;
    v_dsr integer;
    hh integer[];
    fx integer[];
    v_hv integer;
    v_atrb integer;
    v_abs1 integer;
    v_abs2 integer;
    v_valor integer;
    v_cal_dsr integer;
    v_cal_ddsr integer;
    v_falta integer;
    v_desc integer;
    v_abono integer;
    v_abono_not integer;
    v_not integer;
    v_extra integer;
    v_extran integer;
    j record;
    v_tem integer;
    v_justif boolean;
    k integer;
    v_fechados timestamp[];
    v_com_calculo timestamp[];
    v_com_aponta timestamp[];
    -- fingerprints: kept only for employees outside the hour bank and the discounted weekly rest
    -- (their days also write entries other rows point at, and windows the batch settles)
    v_impressoes boolean;
    v_imp_func text;
    v_imp_antes text;
    v_imp_guardada text;
    -- read once for the range: each day's schedule, and the days that hold rows the loop looks up
    xs_h integer[];
    xs_tipoextra text[];
    xs_dsr integer[];
    xs_feriado boolean[];
    v_i integer;
    v_justificados timestamp[];
    v_bco_auto timestamp[];
    v_bco_manual timestamp[];
    v_desconsiderados timestamp[];
    -- schedules met so far, and their times: 4 of the slots, 16 of the bands, variable hours, hours
    -- due, absent periods; the assumed lunch break (on), the compensated interval (on) and the
    -- lunch break's two times
    ce_h integer[] := '{}';
    ce_min integer[] := '{}';
    -- and their daily tolerance (on, lateness, overtime)
    ce_tol text[] := '{}';
    o integer;
    -- what the day totals read of the employee, and of each day: hours due, night allowance, DSR,
    -- discounted DSR, and whether its Calculo row stands
    v_fu integer[];
    v_inicio integer[];
    v_ap text[];
    v_pa dbo.preaponta;
    -- the parameter table, for the hour bank; its night end and interval payment, for the
    -- pre-calculation
    v_par dbo.parametros;
    v_parn integer[];
    v_tot integer[];
    -- the range's Calculo rows, written at once after the loop (nothing the loop runs reads them
    -- but for a closed day, and no day of the loop is closed): 25 values a row, the day's offset in
    -- the range, whether the row is new (1) or stands (0), its start (p_inicio of tk_totais_dia)
    -- and its totals (as tk_totais_dia returns them)
    cb integer[] := '{}';
    v_modo text;
    -- the state (tk_dias_ler): the punches in filing order, with the day, status and slot they
    -- were read with
    s record;
    pind integer[]; pdh timestamp[]; pdd date[]; pst integer[]; pidx integer[]; pdig boolean[];
    pdd0 date[]; pst0 integer[]; pidx0 integer[];
    np integer;
    -- some punch filed on a day away from its moment (a typed punch kept in its slot)
    v_longe boolean;
    -- the first punch of the window of the day
    q0 integer;
    -- the day rows from s_de on, and what the build changed: row written, row new, pre-calculation
    -- row written, taken away, and the new ones in the order they were made
    s_de date;
    rex boolean[]; rcl boolean[]; rh integer[]; rtx text[]; rdsr integer[]; rhh integer[]; rhv integer[];
    rf1 timestamp[]; rf2 timestamp[]; rm timestamp[]; ro character(1)[]; rexc boolean[]; rpa dbo.preaponta[];
    rauto boolean[]; ra2 timestamp[]; ra3 timestamp[]; rcomp boolean[]; rlo timestamp[]; rhi timestamp[];
    sk integer[]; se dbo.expedientes[];
    rsujo boolean[]; rnovo boolean[]; rpsujo boolean[]; rpdel boolean[];
    pa_ordem integer[];
    v_sincronizar boolean;
    r0 integer;
    -- filing one day's punches
    sel integer[];
    q integer;
    v_pm timestamp;
    v_pd date;
    v_pdd date;
    v_idx integer;
    v_n integer;
    v_day date;
    v_r integer;
    v_st integer;
    v_ocor text;
    v_slot integer;
    v_rank integer;
    v_best integer;
    v_u integer;
    v_calc date;
    v_ns integer[];
    v_hvb boolean;
    v_auto boolean;
    v_passo integer;
    r integer;
    jj integer;
    di integer;
    x record;
    -- the slots of this day's row that hold a punch (ordering moves punches only among them)
    occ boolean[];
    -- the days that took punches: the slot filed last while in order (-1: computed after each
    -- punch), the day's row; the steps over the punches and those days, and the computations a step
    -- makes
    ns integer;
    it integer;
    v_passos integer;
    dd date[];
    dk integer[];
    dr integer[];
BEGIN
    SELECT * INTO f FROM dbo.funcionarios WHERE func_ind = p_func;
    IF NOT FOUND THEN
        DELETE FROM dbo.aponta WHERE apo_func = p_func;
        DELETE FROM dbo.calculo WHERE cal_func = p_func;
        DELETE FROM dbo.preaponta WHERE papo_func = p_func;
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func;
        DELETE FROM dbo.bcohorasdesconsiderados WHERE bcod_func = p_func;
        DELETE FROM dbo.apontaimpressao WHERE apoi_func = p_func;
        RETURN -1;
    END IF;

    -- one builder per employee at a time; punch filing takes the same lock
    PERFORM pg_advisory_xact_lock(9101, p_func);

    v_d1 := p_data1::date;
    v_d2 := coalesce(p_data2, p_data1)::date;
    IF f.func_dt_adm IS NOT NULL AND v_d1 < f.func_dt_adm::date THEN
        v_d1 := f.func_dt_adm::date;
        IF EXISTS (SELECT 1 FROM dbo.aponta WHERE apo_func = p_func AND apo_data < v_d1) THEN
            PERFORM dbo.tk_remover_dias(p_func, NULL, v_d1 - 1);
        END IF;
    END IF;
    IF p_data2 IS NOT NULL AND f.func_dt_dem IS NOT NULL AND v_d2 > f.func_dt_dem::date THEN
        v_d2 := f.func_dt_dem::date;
        IF EXISTS (SELECT 1 FROM dbo.aponta WHERE apo_func = p_func AND apo_data > v_d2) THEN
            PERFORM dbo.tk_remover_dias(p_func, v_d2 + 1, NULL);
        END IF;
    END IF;

    -- the period's rows as they stand: only each day's own step below adds its Calculo and Aponta
    -- rows, and nothing here closes a day
    SELECT coalesce(array_agg(c.cal_data::timestamp) FILTER (WHERE c.cal_apontado = 1), '{}'),
           coalesce(array_agg(c.cal_data::timestamp), '{}')
      INTO v_fechados, v_com_calculo
      FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data BETWEEN v_d1 AND v_d2;
    SELECT coalesce(array_agg(a.apo_data::timestamp), '{}') INTO v_com_aponta
      FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data BETWEEN v_d1 AND v_d2;
    -- days built before: left alone when their last build changed nothing and nothing changed since
    v_impressoes := coalesce(f.func_bcohoras, 0) = 0 AND coalesce(f.func_descdsr, 0) = 0 AND v_com_aponta <> '{}';
    IF v_impressoes THEN
        SELECT i.apoi_impressao INTO v_imp_guardada FROM dbo.apontaimpressao i WHERE i.apoi_func = p_func AND i.apoi_data = v_d1;
        v_imp_func := dbo.tk_impressao_codigo() || '|' || dbo.tk_impressao_funcionario(p_func) || '|' || p_tempdsr
                      || '|' || coalesce(p_data2::text, '');
        v_imp_antes := dbo.tk_impressao_periodo(p_func, v_d1, v_d2, v_imp_func);
        IF v_imp_guardada = v_imp_antes THEN
            RETURN 0;
        END IF;
    END IF;

    SELECT ARRAY[f.func_bcohoras, f.func_descdsr, (pr.par_tipocompensacao = 'D')::integer, dbo.sdt_minutes(pr.par_minnot)],
           ARRAY[dbo.sdt_minutes(pr.par_noturno_termino) % 1440, pr.par_pagar_noturno_intervalo],
           p_tempdsr = 1 AND f.func_descdsr = 1 AND coalesce(pr.par_modo_calculo_ddsr, 0) <> 0
      INTO v_fu, v_parn, v_sincronizar
      FROM (SELECT 1) um LEFT JOIN dbo.parametros pr ON pr.par_ind = f.func_tabparam;
    v_sincronizar := coalesce(v_sincronizar, false) OR p_por_marcacao;
    IF f.func_bcohoras = 1 THEN
        SELECT pr.* INTO v_par FROM dbo.parametros pr WHERE pr.par_ind = f.func_tabparam;
    END IF;
    SELECT array_agg(t.ret), array_agg(t.r_tipoextra), array_agg(t.r_dsr), array_agg(t.r_feriado)
      INTO xs_h, xs_tipoextra, xs_dsr, xs_feriado
      FROM (SELECT * FROM dbo.tk_expediente_periodo(p_func, v_d1, v_d2) ORDER BY dia) t;
    SELECT coalesce(array_agg(js.jus_data), '{}') INTO v_justificados
      FROM dbo.justificativas js WHERE js.jus_func = p_func AND js.jus_data BETWEEN v_d1 AND v_d2;
    SELECT coalesce(array_agg(b.bco_data) FILTER (WHERE b.bco_status BETWEEN 1 AND 11), '{}'),
           coalesce(array_agg(b.bco_data) FILTER (WHERE b.bco_status BETWEEN 71 AND 81), '{}')
      INTO v_bco_auto, v_bco_manual
      FROM dbo.bcohoras b WHERE b.bco_func = p_func AND b.bco_data BETWEEN v_d1 AND v_d2;
    SELECT coalesce(array_agg(x2.bcod_data), '{}') INTO v_desconsiderados
      FROM dbo.bcohorasdesconsiderados x2 WHERE x2.bcod_func = p_func AND x2.bcod_data BETWEEN v_d1 AND v_d2;

    -- the state (also read again below, after it was written mid-way)
    s := dbo.tk_dias_ler(p_func, v_d1, v_d2, xs_h);
    s_de := s.r_de;
    pind := s.pind; pdh := s.pdh; pdd := s.pdd; pst := s.pst; pidx := s.pidx; pdig := s.pdig;
    rex := s.rex; rcl := s.rcl; rh := s.rh; rtx := s.rtx; rdsr := s.rdsr; rhh := s.rhh; rhv := s.rhv;
    rf1 := s.rf1; rf2 := s.rf2; rm := s.rm; ro := s.ro; rexc := s.rexc; rpa := s.rpa;
    rauto := s.rauto; ra2 := s.ra2; ra3 := s.ra3; rcomp := s.rcomp; rlo := s.rlo; rhi := s.rhi; sk := s.sk; se := s.se;
    pdd0 := pdd; pst0 := pst; pidx0 := pidx;
    np := coalesce(array_length(pind, 1), 0);
    rsujo := array_fill(false, ARRAY[s.r_nr]); rnovo := rsujo; rpsujo := rsujo; rpdel := rsujo;
    pa_ordem := '{}';
    q0 := 1;
    v_longe := EXISTS (SELECT 1 FROM generate_subscripts(pind, 1) g
                        WHERE pdh[g] NOT BETWEEN (pdd[g] - 1)::timestamp AND (pdd[g] + 2)::timestamp);

    FOR v_i IN 1..v_d2 - v_d1 + 1 LOOP
        v_dia := v_d1 + v_i - 1;
        IF v_dia::timestamp = ANY (v_fechados) THEN
            CONTINUE;
        END IF;
        d := dbo.sdt_minutes(v_dia::timestamp);
        r0 := v_dia - s_de + 1;
        v_h := xs_h[v_i];
        v_tipoextra := coalesce(trim(xs_tipoextra[v_i]), '');
        v_dsr := coalesce(xs_dsr[v_i], 0);

        v_abono := 0; v_abono_not := 0; v_cal_dsr := 0; v_cal_ddsr := 0; v_not := 0; v_extra := 0; v_extran := 0;
        v_desc := 0;
        hh := ARRAY[NULL, NULL, NULL, NULL]::integer[];
        fx := array_fill(NULL::integer, ARRAY[16]);
        v_hv := NULL;
        v_atrb := 0;
        v_abs1 := 0;
        v_abs2 := NULL;
        o := NULL;

        IF v_h > 0 THEN
            k := array_position(ce_h, v_h);
            IF k IS NULL THEN
                k := array_position(sk, v_h);
                IF k IS NULL THEN
                    RAISE EXCEPTION 'O expediente % do dia % não existe.', v_h, to_char(v_dia, 'DD/MM/YYYY');
                END IF;
                e := se[k];
                -- the schedule's times in minutes from its day's start, worked out once
                IF e.int_tipotempo = 'V' THEN
                    fx[1] := dbo.sdt_minutes(e.int_faixa11) - CASE WHEN e.int_ant_faixa11 = 1 THEN 1440 ELSE 0 END;
                    fx[2] := dbo.sdt_minutes(e.int_faixa12) - CASE WHEN e.int_ant_faixa12 = 1 THEN 1440 ELSE 0 END;
                    FOR k IN 2..8 LOOP
                        fx[2 * k - 1] := fx[1];
                        fx[2 * k] := fx[2];
                    END LOOP;
                    v_hv := coalesce(dbo.fn_hourlongtominute(e.int_hv), 0);
                    v_atrb := v_hv;
                    v_abs1 := v_hv;
                    v_abs2 := NULL;
                ELSE
                    hh[1] := dbo.sdt_minutes(e.int_hora1) - CASE WHEN e.int_ant_hora1 = 1 THEN 1440 ELSE 0 END;
                    hh[2] := dbo.sdt_minutes(e.int_hora2) - CASE WHEN e.int_ant_hora2 = 1 THEN 1440 ELSE 0 END;
                    IF hh[2] < hh[1] THEN
                        hh[2] := hh[2] + 1440;
                    END IF;
                    fx[1] := dbo.sdt_minutes(e.int_faixa11) - CASE WHEN e.int_ant_faixa11 = 1 THEN 1440 ELSE 0 END;
                    fx[2] := dbo.sdt_minutes(e.int_faixa12) - CASE WHEN e.int_ant_faixa12 = 1 THEN 1440 ELSE 0 END;
                    fx[3] := dbo.sdt_minutes(e.int_faixa21) - CASE WHEN e.int_ant_faixa21 = 1 THEN 1440 ELSE 0 END;
                    fx[4] := dbo.sdt_minutes(e.int_faixa22) - CASE WHEN e.int_ant_faixa22 = 1 THEN 1440 ELSE 0 END;
                    v_atrb := hh[2] - hh[1];
                    v_abs1 := hh[2] - hh[1];
                    v_abs2 := dbo.sdt_minutes(e.int_hora4) - dbo.sdt_minutes(e.int_hora3);
                    IF coalesce(e.int_periodo_unico, 0) = 0 THEN
                        hh[3] := dbo.sdt_minutes(e.int_hora3) - CASE WHEN e.int_ant_hora3 = 1 THEN 1440 ELSE 0 END;
                        hh[4] := dbo.sdt_minutes(e.int_hora4) - CASE WHEN e.int_ant_hora4 = 1 THEN 1440 ELSE 0 END;
                        fx[5] := dbo.sdt_minutes(e.int_faixa31) - CASE WHEN e.int_ant_faixa31 = 1 THEN 1440 ELSE 0 END;
                        fx[6] := dbo.sdt_minutes(e.int_faixa32) - CASE WHEN e.int_ant_faixa32 = 1 THEN 1440 ELSE 0 END;
                        fx[7] := dbo.sdt_minutes(e.int_faixa41) - CASE WHEN e.int_ant_faixa41 = 1 THEN 1440 ELSE 0 END;
                        fx[8] := dbo.sdt_minutes(e.int_faixa42) - CASE WHEN e.int_ant_faixa42 = 1 THEN 1440 ELSE 0 END;
                        v_atrb := v_atrb + coalesce(hh[4] - hh[3], 0);
                    ELSE
                        v_abs2 := NULL;
                    END IF;
                END IF;
                ce_h := ce_h || v_h;
                ce_min := ce_min || hh || fx || ARRAY[v_hv, v_atrb, v_abs1, v_abs2,
                    coalesce((e.int_intervalo_auto = 1)::integer, 0), coalesce((e.int_compensarintervalo = 1)::integer, 0),
                    dbo.sdt_minutes(e.int_hora2), dbo.sdt_minutes(e.int_hora3)];
                ce_tol := ce_tol || ARRAY[e.int_tolerancia_diaria::text, e.int_minatr_diaria::text, e.int_minext_diaria::text];
                k := array_length(ce_h, 1);
            END IF;
            o := (k - 1) * 28;
            hh := ARRAY[d + ce_min[o + 1], d + ce_min[o + 2], d + ce_min[o + 3], d + ce_min[o + 4]];
            fx := ARRAY[d + ce_min[o + 5], d + ce_min[o + 6], d + ce_min[o + 7], d + ce_min[o + 8],
                        d + ce_min[o + 9], d + ce_min[o + 10], d + ce_min[o + 11], d + ce_min[o + 12],
                        d + ce_min[o + 13], d + ce_min[o + 14], d + ce_min[o + 15], d + ce_min[o + 16],
                        d + ce_min[o + 17], d + ce_min[o + 18], d + ce_min[o + 19], d + ce_min[o + 20]];
            v_hv := ce_min[o + 21];
            v_atrb := ce_min[o + 22];
            v_abs1 := ce_min[o + 23];
            v_abs2 := ce_min[o + 24];
            -- a rebuilt day starts from a clean pre-calculation row
            v_pa := rpa[r0];
            IF v_pa.papo_func IS NOT NULL THEN
                rpa[r0] := ROW(v_pa.papo_ind, v_pa.papo_func, v_pa.papo_data,
                    NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                    NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
                    dbo.sdt_from_minutes(coalesce(v_abs1, 0)), dbo.sdt_from_minutes(v_abs2),
                    NULL, NULL, NULL, NULL, dbo.sdt_from_minutes(0),
                    dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0),
                    dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0),
                    dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0))::dbo.preaponta;
                rpsujo[r0] := true;
            END IF;
        ELSIF (rpa[r0]).papo_func IS NOT NULL THEN
            -- a day code takes no punches: nothing of an earlier build may linger
            IF (rpa[r0]).papo_ind IS NOT NULL THEN
                rpdel[r0] := true;
            END IF;
            rpa[r0] := NULL;
            rpsujo[r0] := false;
        END IF;

        -- DSR value
        IF v_dsr = 1 THEN
            v_valor := NULL;
            IF xs_feriado[v_i] THEN
                SELECT dbo.fn_hourlongtominute(pr.par_valor_dsr_feriado) INTO v_valor
                  FROM dbo.parametros pr
                 WHERE pr.par_ind = f.func_tabparam AND pr.par_valor_dsr_feriado IS NOT NULL
                   AND trim(pr.par_valor_dsr_feriado) <> '';
            END IF;
            v_valor := coalesce(v_valor, dbo.sdt_minutes(f.func_valordsr));
            IF v_valor IS NOT NULL THEN
                IF f.func_descdsr = 1 THEN
                    v_cal_ddsr := v_valor;
                ELSE
                    v_cal_dsr := v_valor;
                END IF;
            END IF;
        END IF;

        -- a workday starts as a full absence until punches arrive
        IF v_tipoextra IN ('E', 'F') THEN
            v_falta := 0; v_desc := 0;
            v_tem := v_atrb;
            v_atrb := 0;
        ELSE
            v_falta := v_atrb; v_desc := v_atrb;
            v_tem := v_atrb;
        END IF;

        v_justif := v_dia::timestamp = ANY (v_justificados);
        IF v_h > 0 AND v_justif THEN
            SELECT * INTO j FROM dbo.calcular_justificativa(p_func, v_dia::timestamp,
                dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(v_desc),
                dbo.sdt_from_minutes(v_falta), dbo.sdt_from_minutes(0));
            v_abono := coalesce(dbo.sdt_minutes(j.r_abono), 0);
            v_extra := coalesce(dbo.sdt_minutes(j.r_extra), 0);
            v_extran := coalesce(dbo.sdt_minutes(j.r_extran), 0);
            v_desc := coalesce(dbo.sdt_minutes(j.r_desconto), 0);
            v_falta := coalesce(dbo.sdt_minutes(j.r_faltahora), 0);
            v_abono_not := coalesce(dbo.sdt_minutes(j.r_noturno), 0);
            IF v_abono_not > 0 THEN
                v_not := v_not + v_abono_not;
            END IF;
        END IF;

        -- the day's start of its Calculo row: hours due, night allowance, DSR, discounted DSR
        v_inicio := ARRAY[v_tem, v_abono_not, v_cal_dsr, v_cal_ddsr];

        -- the day row, its punches emptied
        rh[r0] := v_h;
        rtx[r0] := v_tipoextra;
        rdsr[r0] := v_dsr;
        rhh[r0:r0][1:4] := ARRAY[ARRAY[hh[1], hh[2], hh[3], hh[4]]];
        rhv[r0] := v_hv;
        rf1[r0:r0][1:8] := ARRAY[ARRAY[dbo.sdt_from_minutes(fx[1]), dbo.sdt_from_minutes(fx[3]), dbo.sdt_from_minutes(fx[5]),
            dbo.sdt_from_minutes(fx[7]), dbo.sdt_from_minutes(fx[9]), dbo.sdt_from_minutes(fx[11]),
            dbo.sdt_from_minutes(fx[13]), dbo.sdt_from_minutes(fx[15])]];
        rf2[r0:r0][1:8] := ARRAY[ARRAY[dbo.sdt_from_minutes(fx[2]), dbo.sdt_from_minutes(fx[4]), dbo.sdt_from_minutes(fx[6]),
            dbo.sdt_from_minutes(fx[8]), dbo.sdt_from_minutes(fx[10]), dbo.sdt_from_minutes(fx[12]),
            dbo.sdt_from_minutes(fx[14]), dbo.sdt_from_minutes(fx[16])]];
        rm[r0:r0][1:8] := ARRAY[ARRAY[NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL]::timestamp[]];
        ro[r0:r0][1:8] := ARRAY[ARRAY[NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL]::character(1)[]];
        rlo[r0] := dbo.sdt_from_minutes(least(fx[1], fx[3], fx[5], fx[7], fx[9], fx[11], fx[13], fx[15]));
        rhi[r0] := dbo.sdt_from_minutes(greatest(fx[2], fx[4], fx[6], fx[8], fx[10], fx[12], fx[14], fx[16]));
        rauto[r0] := coalesce(ce_min[o + 25] = 1, false);
        rcomp[r0] := coalesce(ce_min[o + 26] = 1, false);
        ra2[r0] := CASE WHEN ce_min[o + 25] = 1 THEN dbo.sdt_add(v_dia::timestamp, ce_min[o + 27]) END;
        ra3[r0] := CASE WHEN ce_min[o + 25] = 1 THEN dbo.sdt_add(v_dia::timestamp, ce_min[o + 28]) END;
        IF NOT rex[r0] THEN
            rex[r0] := true;
            rnovo[r0] := true;
        END IF;
        rsujo[r0] := true;

        v_tem := 0;
        IF v_h > 0 AND NOT p_por_marcacao THEN
            -- the day's punches in filing order
            WHILE q0 <= np AND pdh[q0] < (v_dia - 1)::timestamp LOOP
                q0 := q0 + 1;
            END LOOP;
            sel := '{}';
            q := q0;
            WHILE q <= np AND pdh[q] <= (v_dia + 2)::timestamp LOOP
                IF pst[q] IN (0, 3) OR (pdd[q] = v_dia AND pst[q] <> 5) THEN
                    sel := sel || q;
                END IF;
                q := q + 1;
            END LOOP;
            IF v_longe THEN
                sel := ARRAY(SELECT DISTINCT g FROM (SELECT unnest(sel) UNION ALL
                                                     SELECT g FROM generate_subscripts(pind, 1) g
                                                      WHERE pdd[g] = v_dia AND pst[g] <> 5) t(g) ORDER BY g);
            END IF;
            occ := array_fill(false, ARRAY[8]);
            dd := '{}';
            dk := '{}';
            dr := '{}';
            -- the punches in filing order, then the days that stayed in order, computed once over all their
            -- punches (both through the one computation below)
            ns := coalesce(array_length(sel, 1), 0);
            it := 0;
            WHILE it < ns + coalesce(array_length(dd, 1), 0) LOOP
                it := it + 1;
                v_passos := 0;
                IF it > ns THEN
                    di := it - ns;
                    IF dk[di] > 0 THEN
                        v_passos := 1;
                    END IF;
                ELSE
                    q := sel[it];
                    v_pm := pdh[q];
                    v_pdd := pdd[q];
                    v_idx := pidx[q];
                    v_n := 0;
                    -- a stored slot is kept on its open day row while it is free: a typed punch's always, a
                    -- clock punch's while that slot's band holds it (this day's row was just emptied and is open)
                    IF v_idx BETWEEN 1 AND 8 AND v_pdd IS NOT NULL THEN
                        r := v_pdd - s_de + 1;
                        IF v_pdd = v_dia THEN
                            IF NOT occ[v_idx] AND (pdig[q] OR coalesce(v_pm BETWEEN rf1[r][v_idx] AND rf2[r][v_idx], false)) THEN
                                v_n := v_idx;
                                v_day := v_dia;
                            END IF;
                        ELSIF rex[r] AND rm[r][v_idx] IS NULL AND NOT rcl[r]
                              AND (pdig[q] OR coalesce(v_pm BETWEEN rf1[r][v_idx] AND rf2[r][v_idx], false)) THEN
                            v_n := v_idx;
                            v_day := v_pdd;
                        END IF;
                    END IF;
                    IF v_n = 0 THEN
                        -- tk_marcacao_slot's choice among the free slots whose band holds the punch on the open
                        -- rows from the day before it to the day after: its stored day first; then the day
                        -- before when the slot closes that day's last entry (before it, the other rows; last,
                        -- that day's row without punches); then by slot and day
                        v_pd := v_pm::date;
                        v_best := 99;
                        r := v_pd - s_de;
                        IF rex[r] AND NOT rcl[r] AND v_pm BETWEEN rlo[r] AND rhi[r] THEN
                            v_u := CASE WHEN rm[r][8] IS NOT NULL THEN 8 WHEN rm[r][7] IS NOT NULL THEN 7 WHEN rm[r][6] IS NOT NULL THEN 6
                                        WHEN rm[r][5] IS NOT NULL THEN 5 WHEN rm[r][4] IS NOT NULL THEN 4 WHEN rm[r][3] IS NOT NULL THEN 3
                                        WHEN rm[r][2] IS NOT NULL THEN 2 WHEN rm[r][1] IS NOT NULL THEN 1 END;
                            IF v_u % 2 = 1 AND v_pm BETWEEN rf1[r][v_u + 1] AND rf2[r][v_u + 1] THEN
                                k := v_u + 1;
                                v_best := CASE WHEN v_pdd IS NULL OR v_pd - 1 = v_pdd THEN 0 ELSE 27 END + k;
                            ELSE
                                k := CASE WHEN rm[r][1] IS NULL AND v_pm BETWEEN rf1[r][1] AND rf2[r][1] THEN 1
                                          WHEN rm[r][2] IS NULL AND v_pm BETWEEN rf1[r][2] AND rf2[r][2] THEN 2
                                          WHEN rm[r][3] IS NULL AND v_pm BETWEEN rf1[r][3] AND rf2[r][3] THEN 3
                                          WHEN rm[r][4] IS NULL AND v_pm BETWEEN rf1[r][4] AND rf2[r][4] THEN 4
                                          WHEN rm[r][5] IS NULL AND v_pm BETWEEN rf1[r][5] AND rf2[r][5] THEN 5
                                          WHEN rm[r][6] IS NULL AND v_pm BETWEEN rf1[r][6] AND rf2[r][6] THEN 6
                                          WHEN rm[r][7] IS NULL AND v_pm BETWEEN rf1[r][7] AND rf2[r][7] THEN 7
                                          WHEN rm[r][8] IS NULL AND v_pm BETWEEN rf1[r][8] AND rf2[r][8] THEN 8 END;
                                v_best := coalesce(CASE WHEN v_pdd IS NULL OR v_pd - 1 = v_pdd THEN 0 ELSE 27 END
                                                   + CASE WHEN v_u IS NULL THEN 18 ELSE 9 END + k, 99);
                            END IF;
                            IF v_best < 99 THEN
                                v_n := k;
                                v_day := v_pd - 1;
                            END IF;
                        END IF;
                        FOR jj IN 0..1 LOOP
                            r := v_pd + jj - s_de + 1;
                            IF rex[r] AND NOT rcl[r] AND v_pm BETWEEN rlo[r] AND rhi[r] THEN
                                k := CASE WHEN rm[r][1] IS NULL AND v_pm BETWEEN rf1[r][1] AND rf2[r][1] THEN 1
                                          WHEN rm[r][2] IS NULL AND v_pm BETWEEN rf1[r][2] AND rf2[r][2] THEN 2
                                          WHEN rm[r][3] IS NULL AND v_pm BETWEEN rf1[r][3] AND rf2[r][3] THEN 3
                                          WHEN rm[r][4] IS NULL AND v_pm BETWEEN rf1[r][4] AND rf2[r][4] THEN 4
                                          WHEN rm[r][5] IS NULL AND v_pm BETWEEN rf1[r][5] AND rf2[r][5] THEN 5
                                          WHEN rm[r][6] IS NULL AND v_pm BETWEEN rf1[r][6] AND rf2[r][6] THEN 6
                                          WHEN rm[r][7] IS NULL AND v_pm BETWEEN rf1[r][7] AND rf2[r][7] THEN 7
                                          WHEN rm[r][8] IS NULL AND v_pm BETWEEN rf1[r][8] AND rf2[r][8] THEN 8 END;
                                v_rank := CASE WHEN v_pdd IS NULL OR v_pd + jj = v_pdd THEN 0 ELSE 27 END + 9 + k;
                                IF v_rank < v_best THEN
                                    v_best := v_rank;
                                    v_n := k;
                                    v_day := v_pd + jj;
                                END IF;
                            END IF;
                        END LOOP;
                    END IF;
                    IF v_n > 0 THEN
                        v_st := CASE WHEN v_n % 2 = 1 THEN 1 ELSE 2 END;
                        -- no row only for a typed punch kept on a day without one
                        v_r := v_day - s_de + 1;
                        IF NOT rex[v_r] THEN
                            v_r := NULL;
                        END IF;
                        v_hvb := CASE WHEN v_r IS NOT NULL THEN rhv[v_r] IS NOT NULL END;
                        v_auto := rauto[v_r];
                        di := array_position(dd, v_day);
                        IF di IS NULL THEN
                            dd := dd || v_day;
                            dr := dr || v_r;
                            dk := dk || CASE WHEN v_r IS NOT NULL AND NOT v_auto
                                                  AND rm[v_r][1] IS NULL AND rm[v_r][2] IS NULL AND rm[v_r][3] IS NULL
                                                  AND rm[v_r][4] IS NULL AND rm[v_r][5] IS NULL AND rm[v_r][6] IS NULL
                                                  AND rm[v_r][7] IS NULL AND rm[v_r][8] IS NULL THEN 0 ELSE -1 END;
                            di := array_length(dd, 1);
                        END IF;
                        v_slot := CASE WHEN v_hvb THEN 0 ELSE v_n END;
                        IF dk[di] >= 0 AND v_n = dk[di] + 1 AND (v_n <= 4 OR v_hvb) THEN
                            -- the day stays in order (no assumed lunch break there): the punch is filed, the day
                            -- computed later
                            rm[v_r][v_n] := v_pm;
                            ro[v_r][v_n] := CASE WHEN pdig[q] THEN 'I' ELSE 'O' END;
                            rsujo[v_r] := true;
                            IF v_day = v_dia THEN
                                occ[v_n] := true;
                            END IF;
                            pdd[q] := v_day; pst[q] := v_st; pidx[q] := v_slot;
                            dk[di] := v_n;
                        ELSE
                            -- step 1: the day leaves the order, its earlier punches are computed first; step 2:
                            -- this punch is filed, and computed after as the filing computes it when the day is out
                            -- of order
                            v_passos := 2;
                        END IF;
                        v_tem := 1;
                    ELSE
                        -- no slot
                        pdd[q] := NULL; pst[q] := 3; pidx[q] := 0;
                    END IF;
                END IF;
                FOR v_passo IN 1..v_passos LOOP
                    v_calc := NULL;
                    IF it > ns THEN
                        v_calc := dd[di];
                        v_ns := CASE WHEN rhv[dr[di]] IS NOT NULL THEN ARRAY[0]
                                     ELSE (ARRAY[1, 2, 3, 4, 5, 6, 7, 8])[1:dk[di]] END;
                    ELSIF v_passo = 1 THEN
                        IF dk[di] >= 0 AND (v_n <> dk[di] + 1 OR (v_n > 4 AND NOT v_hvb)) THEN
                            IF dk[di] > 0 THEN
                                v_calc := v_day;
                                v_ns := CASE WHEN v_hvb THEN ARRAY[0] ELSE (ARRAY[1, 2, 3, 4, 5, 6, 7, 8])[1:dk[di]] END;
                            END IF;
                            dk[di] := -1;
                        END IF;
                    ELSE
                        v_ocor := CASE WHEN pdig[q] THEN 'I' ELSE 'O' END;
                        IF v_r IS NOT NULL THEN
                            rm[v_r][v_n] := v_pm;
                            ro[v_r][v_n] := v_ocor;
                            rsujo[v_r] := true;
                        END IF;
                        IF v_day = v_dia THEN
                            occ[v_n] := true;
                            IF v_n = 1 AND v_auto THEN
                                occ[2] := true;
                                occ[3] := true;
                            END IF;
                        END IF;
                        IF v_n = 1 AND v_auto THEN
                            -- the lunch break is assumed
                            rm[v_r][2] := ra2[v_r];
                            ro[v_r][2] := 'P';
                            rm[v_r][3] := ra3[v_r];
                            ro[v_r][3] := 'P';
                        END IF;
                        -- the punch row, before any computation swaps the slots of the day's rows (a
                        -- variable day stores slot 0)
                        pdd[q] := v_day; pst[q] := v_st; pidx[q] := v_slot;
                        IF dk[di] >= 0 THEN
                            dk[di] := v_n;
                        ELSE
                            v_calc := v_day;
                            IF v_hvb THEN
                                v_ns := ARRAY[0];
                            ELSIF v_n = 1 THEN
                                v_ns := ARRAY[1];
                            ELSIF v_n = 2 THEN
                                v_ns := ARRAY[1, 2];
                            ELSIF v_n = 3 THEN
                                v_ns := ARRAY[3];
                            ELSIF v_n = 4 THEN
                                IF rcomp[v_r] AND rm[v_r][1] IS NOT NULL AND rm[v_r][2] IS NULL THEN
                                    v_ns := ARRAY[1, 4];
                                ELSE
                                    v_ns := ARRAY[3, 4];
                                END IF;
                            ELSE
                                v_ns := ARRAY[v_n];
                            END IF;
                        END IF;
                    END IF;
                    -- the pre-calculation of the open day row (a closed one, one without a row or
                    -- without a schedule is left alone)
                    r := v_calc - s_de + 1;
                    IF rex[r] AND NOT rcl[r] AND rh[r] = ANY (sk) THEN
                        x := dbo.tk_pre_dia(p_func, v_calc, v_ns, se[array_position(sk, rh[r])],
                            ARRAY[rhh[r][1], rhh[r][2], rhh[r][3], rhh[r][4]], rexc[r], v_parn, rpa[r],
                            pind, pdh, pdd, pidx,
                            ARRAY[rm[r][1], rm[r][2], rm[r][3], rm[r][4], rm[r][5], rm[r][6], rm[r][7], rm[r][8]]);
                        IF x.r_moveu THEN
                            pidx := x.pidx;
                            rm[r:r][1:8] := ARRAY[x.r_marcas];
                            rsujo[r] := true;
                        END IF;
                        IF (x.r_pa).papo_func IS NOT NULL THEN
                            IF (rpa[r]).papo_func IS NULL AND NOT r = ANY (pa_ordem) THEN
                                pa_ordem := pa_ordem || r;
                            END IF;
                            rpa[r] := x.r_pa;
                            rpsujo[r] := true;
                        END IF;
                    END IF;
                END LOOP;
            END LOOP;
        END IF;

        IF v_sincronizar THEN
            -- the tables take the state, for the filing one by one or for the weekly rest that reads them
            PERFORM dbo.tk_dias_gravar(p_func, s_de, pind, pdd, pst, pidx, pdd0, pst0, pidx0, rnovo, rsujo, rh, rtx, rdsr,
                                       rhh, rhv, rf1, rf2, rm, ro, rpa, rpsujo, rpdel, pa_ordem);
            IF v_h > 0 AND p_por_marcacao THEN
                v_tem := dbo.reimportar_marcacoes(p_func, v_dia::timestamp);
            END IF;
            s := dbo.tk_dias_ler(p_func, v_d1, v_d2, xs_h);
            s_de := s.r_de;
            pind := s.pind; pdh := s.pdh; pdd := s.pdd; pst := s.pst; pidx := s.pidx; pdig := s.pdig;
            rex := s.rex; rcl := s.rcl; rh := s.rh; rtx := s.rtx; rdsr := s.rdsr; rhh := s.rhh; rhv := s.rhv;
            rf1 := s.rf1; rf2 := s.rf2; rm := s.rm; ro := s.ro; rexc := s.rexc; rpa := s.rpa;
            rauto := s.rauto; ra2 := s.ra2; ra3 := s.ra3; rcomp := s.rcomp; rlo := s.rlo; rhi := s.rhi; sk := s.sk; se := s.se;
            pdd0 := pdd; pst0 := pst; pidx0 := pidx;
            np := coalesce(array_length(pind, 1), 0);
            rsujo := array_fill(false, ARRAY[s.r_nr]); rnovo := rsujo; rpsujo := rsujo; rpdel := rsujo;
            pa_ordem := '{}';
            q0 := 1;
            v_longe := EXISTS (SELECT 1 FROM generate_subscripts(pind, 1) g
                                WHERE pdh[g] NOT BETWEEN (pdd[g] - 1)::timestamp AND (pdd[g] + 2)::timestamp);
            r0 := v_dia - s_de + 1;
        END IF;

        IF v_tem IS DISTINCT FROM 1 THEN
            v_tem := CASE WHEN v_dia::timestamp = ANY (v_bco_manual) THEN 1 ELSE 0 END;
        END IF;
        IF v_tem = 1 THEN
            IF v_h > 0 THEN
                k := array_position(ce_h, v_h);
                v_ap := ARRAY[v_tipoextra] || ce_tol[3 * k - 2:3 * k];
            ELSE
                v_ap := ARRAY[v_tipoextra]
                        || (SELECT ARRAY[t0.int_tolerancia_diaria::text, t0.int_minatr_diaria::text, t0.int_minext_diaria::text]
                              FROM dbo.expedientes t0 WHERE t0.int_ind = v_h);
            END IF;
            v_pa := rpa[r0];
            v_tot := dbo.tk_totais_dia(p_func, v_dia, p_tempdsr, NULL, v_inicio, v_inicio[1], v_fu, v_justif,
                                       ARRAY[v_dia::timestamp = ANY (v_bco_manual), v_dia::timestamp = ANY (v_bco_auto)],
                                       v_ap, v_pa, v_par);
            IF v_tot[20] = 1 THEN
                -- the daily tolerance took the overtime spans away
                v_pa.papo_extra1_inicio := NULL; v_pa.papo_extra1_fim := NULL;
                v_pa.papo_extra2_inicio := NULL; v_pa.papo_extra2_fim := NULL;
                v_pa.papo_extra3_inicio := NULL; v_pa.papo_extra3_fim := NULL;
                v_pa.papo_extra4_inicio := NULL; v_pa.papo_extra4_fim := NULL;
                v_pa.papo_extrareal1_inicio := NULL; v_pa.papo_extrareal1_fim := NULL;
                v_pa.papo_extrareal2_inicio := NULL; v_pa.papo_extrareal2_fim := NULL;
                v_pa.papo_extrareal3_inicio := NULL; v_pa.papo_extrareal3_fim := NULL;
                v_pa.papo_extrareal4_inicio := NULL; v_pa.papo_extrareal4_fim := NULL;
                rpa[r0] := v_pa;
                rpsujo[r0] := true;
            END IF;
            v_tot := v_tot[1:19];
        ELSE
            -- the weekly-rest windows are only kept for employees whose rest is discounted
            IF p_tempdsr = 1 AND ((v_justif AND f.func_descdsr = 1) OR v_dsr = 1) AND f.func_descdsr = 1 THEN
                PERFORM dbo.dsr_adicionar_data(p_func, v_dia::timestamp);
            END IF;
            IF f.func_bcohoras = 1 THEN
                IF v_falta = 0 AND v_dia::timestamp = ANY (v_bco_auto) THEN
                    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = 10;
                END IF;
                IF v_desc = 0 AND v_dia::timestamp = ANY (v_bco_auto) THEN
                    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = 11;
                END IF;
                -- a day with nothing to post and no automatic entry to replace is left alone
                IF NOT v_dia::timestamp = ANY (v_desconsiderados)
                   AND (v_dia::timestamp = ANY (v_bco_auto) OR coalesce(v_falta, 0) > 0 OR coalesce(v_desc, 0) > 0
                        OR coalesce(v_extra, 0) > 0 OR coalesce(v_extran, 0) > 0) THEN
                    v_tot := dbo.tk_bancohoras_dia(p_func, v_dia, v_par, false, ARRAY[v_falta, v_desc, v_extra, v_extran, 0, 0]);
                    v_falta := v_tot[1]; v_desc := v_tot[2]; v_extra := v_tot[3]; v_extran := v_tot[4];
                END IF;
            ELSIF v_dia::timestamp = ANY (v_bco_auto) THEN
                DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status BETWEEN 1 AND 11;
            END IF;
            -- nothing to total: the row as the day starts, less what the bank took
            v_tot := ARRAY[v_atrb, 0, 0, v_abono, v_falta, v_desc, v_extra, v_extran, 0, 0, v_not, 0, 0, 0, 0, 0, 0, 0, 0];
        END IF;
        cb := cb || (v_dia - v_d1) || CASE WHEN v_dia::timestamp = ANY (v_com_calculo) THEN 0 ELSE 1 END || v_inicio || v_tot;

    END LOOP;
    -- the day rows, pre-calculations and punches the build changed
    PERFORM dbo.tk_dias_gravar(p_func, s_de, pind, pdd, pst, pidx, pdd0, pst0, pidx0, rnovo, rsujo, rh, rtx, rdsr,
                               rhh, rhv, rf1, rf2, rm, ro, rpa, rpsujo, rpdel, pa_ordem);
    -- the Calculo rows: those that stand, then the new ones in day order. Their plans are kept:
    -- planned for each range's array they cost more than the writes
    IF cb <> '{}' THEN
        v_modo := current_setting('plan_cache_mode');
        PERFORM set_config('plan_cache_mode', 'force_generic_plan', true);
        UPDATE dbo.calculo cc SET
            cal_atrb = dbo.sdt_from_minutes(cb[gk + 7]), cal_tempo = dbo.sdt_from_minutes(cb[gk + 3]),
            cal_trab = dbo.sdt_from_minutes(cb[gk + 8]), cal_trabn = dbo.sdt_from_minutes(cb[gk + 9]),
            cal_abono = dbo.sdt_from_minutes(cb[gk + 10]), cal_abono_noturno = dbo.sdt_from_minutes(cb[gk + 4]),
            cal_faltahora = dbo.sdt_from_minutes(cb[gk + 11]), cal_desconto = dbo.sdt_from_minutes(cb[gk + 12]),
            cal_extra = dbo.sdt_from_minutes(cb[gk + 13]), cal_extran = dbo.sdt_from_minutes(cb[gk + 14]),
            cal_extraf = dbo.sdt_from_minutes(cb[gk + 15]), cal_extranf = dbo.sdt_from_minutes(cb[gk + 16]),
            cal_noturno = dbo.sdt_from_minutes(cb[gk + 17]),
            cal_dsr = dbo.sdt_from_minutes(cb[gk + 5]), cal_ddsr = dbo.sdt_from_minutes(cb[gk + 6]),
            cal_marc_extra1 = cb[gk + 18], cal_marc_extra2 = cb[gk + 19], cal_marc_extra3 = cb[gk + 20], cal_marc_extra4 = cb[gk + 21],
            cal_marc_atraso1 = cb[gk + 22], cal_marc_atraso2 = cb[gk + 23], cal_marc_atraso3 = cb[gk + 24], cal_marc_atraso4 = cb[gk + 25]
          FROM generate_series(0, array_length(cb, 1) - 25, 25) AS g(gk)
         WHERE cb[gk + 2] = 0 AND cc.cal_func = p_func AND cc.cal_data = v_d1 + cb[gk + 1];
        INSERT INTO dbo.calculo (cal_func, cal_data, cal_atrb, cal_tempo, cal_trab, cal_trabn, cal_abono, cal_abono_noturno,
                                 cal_faltahora, cal_desconto, cal_extra, cal_extran, cal_extraf, cal_extranf, cal_noturno,
                                 cal_dsr, cal_ddsr, cal_marc_extra1, cal_marc_extra2, cal_marc_extra3, cal_marc_extra4,
                                 cal_marc_atraso1, cal_marc_atraso2, cal_marc_atraso3, cal_marc_atraso4)
        SELECT p_func, v_d1 + cb[gk + 1], dbo.sdt_from_minutes(cb[gk + 7]), dbo.sdt_from_minutes(cb[gk + 3]),
               dbo.sdt_from_minutes(cb[gk + 8]), dbo.sdt_from_minutes(cb[gk + 9]), dbo.sdt_from_minutes(cb[gk + 10]),
               dbo.sdt_from_minutes(cb[gk + 4]), dbo.sdt_from_minutes(cb[gk + 11]), dbo.sdt_from_minutes(cb[gk + 12]),
               dbo.sdt_from_minutes(cb[gk + 13]), dbo.sdt_from_minutes(cb[gk + 14]), dbo.sdt_from_minutes(cb[gk + 15]),
               dbo.sdt_from_minutes(cb[gk + 16]), dbo.sdt_from_minutes(cb[gk + 17]), dbo.sdt_from_minutes(cb[gk + 5]),
               dbo.sdt_from_minutes(cb[gk + 6]), cb[gk + 18], cb[gk + 19], cb[gk + 20], cb[gk + 21], cb[gk + 22], cb[gk + 23],
               cb[gk + 24], cb[gk + 25]
          FROM generate_series(0, array_length(cb, 1) - 25, 25) AS g(gk)
         WHERE cb[gk + 2] = 1
            OR NOT EXISTS (SELECT 1 FROM dbo.calculo cc WHERE cc.cal_func = p_func AND cc.cal_data = v_d1 + cb[gk + 1])
         ORDER BY gk;
        PERFORM set_config('plan_cache_mode', v_modo, true);
    END IF;
    IF v_impressoes THEN
        IF dbo.tk_impressao_periodo(p_func, v_d1, v_d2, v_imp_func) = v_imp_antes THEN
            INSERT INTO dbo.apontaimpressao (apoi_func, apoi_data, apoi_impressao) VALUES (p_func, v_d1, v_imp_antes)
                ON CONFLICT (apoi_func, apoi_data) DO UPDATE SET apoi_impressao = excluded.apoi_impressao;
        ELSIF v_imp_guardada IS NOT NULL THEN
            DELETE FROM dbo.apontaimpressao WHERE apoi_func = p_func AND apoi_data = v_d1;
        END IF;
    END IF;
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.criar_apontamento(p_func integer, p_data1 timestamp, p_data2 timestamp DEFAULT NULL,
                                      p_tempdsr integer DEFAULT 1)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    RETURN dbo.tk_construir_dias(p_func, p_data1, p_data2, p_tempdsr, false);
END
$$;
GO

-- Removes an employee's day rows from p_de to p_ate (open bounds when NULL); closed days stay.
CREATE FUNCTION dbo.tk_remover_dias(p_func integer, p_de date, p_ate date)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM dbo.aponta t WHERE t.apo_func = p_func
       AND (p_de IS NULL OR t.apo_data >= p_de) AND (p_ate IS NULL OR t.apo_data <= p_ate)
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = t.apo_data AND c.cal_apontado = 1);
    DELETE FROM dbo.preaponta t WHERE t.papo_func = p_func
       AND (p_de IS NULL OR t.papo_data >= p_de) AND (p_ate IS NULL OR t.papo_data <= p_ate)
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = t.papo_data AND c.cal_apontado = 1);
    DELETE FROM dbo.bcohoras t WHERE t.bco_func = p_func
       AND (p_de IS NULL OR t.bco_data >= p_de) AND (p_ate IS NULL OR t.bco_data <= p_ate)
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = t.bco_data AND c.cal_apontado = 1);
    DELETE FROM dbo.bcohorasdesconsiderados t WHERE t.bcod_func = p_func
       AND (p_de IS NULL OR t.bcod_data >= p_de) AND (p_ate IS NULL OR t.bcod_data <= p_ate)
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = t.bcod_data AND c.cal_apontado = 1);
    DELETE FROM dbo.calculo t WHERE t.cal_func = p_func
       AND (p_de IS NULL OR t.cal_data >= p_de) AND (p_ate IS NULL OR t.cal_data <= p_ate) AND t.cal_apontado = 0;
    RETURN 0;
END
$$;
GO
