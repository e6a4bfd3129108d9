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

-- Files again the employee's punches that belong to the day: those not filed yet (0, 3) from
-- the day before to two days after, and those already filed into this day (not disregarded).
-- Each punch takes the slot a refiling by importar_marcacao gives it (its stored slot on its own
-- open day row, for a clock punch while that slot's band holds it; else the free slot
-- tk_marcacao_slot gives) and is written as that refiling writes it, its slot with it, before
-- the day's punches are put in order.
-- The pre-calculation of a day waits while the day's punches arrive in slot order 1, 2, 3 ...
-- on a row that had none, computed once over all of them when they are in: each slot's spans
-- depend only on its own punch and on whether its pair is there, and every other value is
-- written last by the slot that sees the whole day, so this gives what one computation after
-- each punch gives. Any other arrival (a kept slot, an assumed lunch break, a row that already
-- held punches, a slot out of order) brings the day up to date and from then on computes after
-- each punch, exactly as the filing does.
--
-- The day rows the punches can reach are read once into arrays and the slots are chosen there
-- (a punch outside every open row's bands takes none without a look). The slots filed into a
-- day row wait in those arrays and each row is written once, before a pre-calculation (it reads
-- the day row and the day's punches and may swap their slots: the row is read again after it)
-- and at the end. A punch row is written when its punch is filed, as one UPDATE by key per
-- punch: cheaper here than one joined UPDATE of the day's punches.
--
-- A punch that finds no slot while its row still reads "not filed yet" (no day, this employee)
-- only changes its status from 0 to 3, which no step of the refiling tells apart: that write
-- waits in pr_pendentes, the next refiling of the punch takes it over, and the caller writes
-- what is left once at the end.
CREATE FUNCTION dbo.tk_reimportar_marcacoes(p_func integer, p_data timestamp, INOUT pr_pendentes integer[],
                                            OUT r_temmarcacao integer)
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    -- the punches in filing order: key, moment, stored day (and its date), status, employee,
    -- slot, typed
    pind integer[];
    pdh timestamp[];
    pda timestamp[];
    pdd date[];
    pst integer[];
    pfu integer[];
    pidx integer[];
    pdig boolean[];
    np integer;
    q integer;
    -- the day rows from the day before the first punch to the day after the last, by date: date,
    -- closed, variable day, assumed lunch break and its two punches, compensated interval,
    -- earliest band start and latest band end; by row and slot: bands, punch, occurrence; the
    -- rows written since read
    rd date[];
    rcl boolean[];
    rhv boolean[];
    rauto boolean[];
    ra2 timestamp[];
    ra3 timestamp[];
    rcomp boolean[];
    rlo timestamp[];
    rhi timestamp[];
    rf1 timestamp[];
    rf2 timestamp[];
    rm timestamp[];
    ro character(1)[];
    rsujo boolean[];
    nr integer;
    -- the bands of all open rows
    v_blo timestamp;
    v_bhi timestamp;
    v_pm timestamp;
    v_pd date;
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
    v_hv boolean;
    v_auto boolean;
    v_passo integer;
    t timestamp[];
    o character(1)[];
    r integer;
    k integer;
    j integer;
    -- the slots of this day's row that hold a punch (ordering moves punches only among them)
    occ boolean[] := array_fill(false, ARRAY[8]);
    v_status integer;
    -- a computation ran: it may have swapped the slot indexes of stored punches
    v_moved boolean := false;
    -- the days that took punches: the slot filed last while in order (-1: computed after each
    -- punch), the day's row
    dd date[] := '{}';
    dk integer[] := '{}';
    dr integer[] := '{}';
    i integer;
BEGIN
    r_temmarcacao := 0;
    PERFORM pg_advisory_xact_lock(9101, p_func);
    SELECT p.ind, p.dh, p.da, p.dd, p.st, p.fu, p.ix, p.dig,
           r.d, r.cl, r.hv, r.auto, r.a2, r.a3, r.comp, r.lo, r.hi, r.blo, r.bhi, r.sujo, r.f1, r.f2, r.m, r.o
      INTO pind, pdh, pda, pdd, pst, pfu, pidx, pdig,
           rd, rcl, rhv, rauto, ra2, ra3, rcomp, rlo, rhi, v_blo, v_bhi, rsujo, rf1, rf2, rm, ro
      FROM (SELECT array_agg(m.mrc_ind) AS ind,
                   array_agg(m.mrc_datahora) AS dh,
                   array_agg(m.mrc_dataap) AS da,
                   array_agg(m.mrc_dataap::date) AS dd,
                   array_agg(m.mrc_status) AS st,
                   array_agg(m.mrc_func) AS fu,
                   array_agg(coalesce(m.mrc_marc_index, 0)) AS ix,
                   array_agg(m.mrc_cracha IS NULL AND m.mrc_pis IS NULL) AS dig,
                   least(v_dia, min(m.mrc_datahora::date), min(m.mrc_dataap::date)) - 1 AS lo,
                   greatest(v_dia, max(m.mrc_datahora::date), max(m.mrc_dataap::date)) + 1 AS hi
              FROM (SELECT m.* FROM dbo.marcacoes m
                     WHERE m.mrc_func = p_func
                       AND ((m.mrc_datahora BETWEEN (v_dia - 1)::timestamp AND (v_dia + 2)::timestamp AND m.mrc_status IN (0, 3))
                            OR (m.mrc_dataap = v_dia AND m.mrc_status <> 5))
                     ORDER BY m.mrc_datahora, m.mrc_ind) m) p
     CROSS JOIN LATERAL (
            SELECT array_agg(a.apo_data::date) AS d,
                   array_agg(a.fechado) AS cl,
                   array_agg(a.apo_hv IS NOT NULL) AS hv,
                   array_agg(coalesce(a.int_intervalo_auto = 1, false)) AS auto,
                   array_agg(CASE WHEN a.int_intervalo_auto = 1
                                  THEN dbo.sdt_add(a.apo_data::date::timestamp, dbo.sdt_minutes(a.int_hora2)) END) AS a2,
                   array_agg(CASE WHEN a.int_intervalo_auto = 1
                                  THEN dbo.sdt_add(a.apo_data::date::timestamp, dbo.sdt_minutes(a.int_hora3)) END) AS a3,
                   array_agg(coalesce(a.int_compensarintervalo = 1, false)) AS comp,
                   array_agg(a.lo) AS lo,
                   array_agg(a.hi) AS hi,
                   min(a.lo) FILTER (WHERE NOT a.fechado) AS blo,
                   max(a.hi) FILTER (WHERE NOT a.fechado) AS bhi,
                   array_agg(false) AS sujo,
                   array_agg(ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                                   a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81]::timestamp[]) AS f1,
                   array_agg(ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                                   a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82]::timestamp[]) AS f2,
                   array_agg(ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                                   a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8]::timestamp[]) AS m,
                   array_agg(ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, a.apo_ocorrencia3, a.apo_ocorrencia4,
                                   a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7, a.apo_ocorrencia8]) AS o
              FROM (SELECT a.*, e.int_intervalo_auto, e.int_compensarintervalo, e.int_hora2, e.int_hora3,
                           EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = a.apo_data
                                                                 AND c.cal_apontado = 1) AS fechado,
                           least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                                 a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81) AS lo,
                           greatest(a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                                    a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82) AS hi
                      FROM dbo.aponta a LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
                     WHERE a.apo_func = p_func AND a.apo_data BETWEEN p.lo AND p.hi AND p.ind IS NOT NULL
                     ORDER BY a.apo_data) a) r;
    np := coalesce(array_length(pind, 1), 0);
    IF np = 0 THEN
        RETURN;
    END IF;
    nr := coalesce(array_length(rd, 1), 0);

    FOR q IN 1..np LOOP
        v_pm := pdh[q];
        IF pda[q] IS NULL AND NOT coalesce(v_pm BETWEEN v_blo AND v_bhi, false) THEN
            -- outside every open row's bands and no stored slot: no slot, as below
            IF pfu[q] = p_func AND pidx[q] = 0 THEN
                IF pst[q] <> 3 THEN
                    pr_pendentes := array_remove(pr_pendentes, pind[q]) || pind[q];
                ELSE
                    pr_pendentes := array_remove(pr_pendentes, pind[q]);
                END IF;
            ELSE
                pr_pendentes := array_remove(pr_pendentes, pind[q]);
                UPDATE dbo.marcacoes SET mrc_dataap = NULL, mrc_status = 3, mrc_func = p_func, mrc_marc_index = 0
                 WHERE mrc_ind = pind[q];
            END IF;
            CONTINUE;
        END IF;
        -- a status 3 still waiting to be written counts as written
        v_status := pst[q];
        IF pind[q] = ANY (pr_pendentes) THEN
            pr_pendentes := array_remove(pr_pendentes, pind[q]);
            v_status := 3;
        END IF;
        v_idx := pidx[q];
        IF v_moved AND pda[q] IS NOT NULL THEN
            -- only the punches of a computed day have their slots swapped
            SELECT coalesce(m.mrc_marc_index, 0) INTO v_idx FROM dbo.marcacoes m WHERE m.mrc_ind = pind[q];
        END IF;
        v_n := 0;
        -- a stored slot is kept on its open day row while it is free: a typed punch's always, a
        -- clock punch's while that slot's band holds it (this day's row was just written and is open)
        IF v_idx BETWEEN 1 AND 8 AND pda[q] IS NOT NULL THEN
            r := array_position(rd, pdd[q]);
            IF pdd[q] = v_dia THEN
                IF NOT occ[v_idx] AND (pdig[q] OR coalesce(v_pm BETWEEN rf1[r][v_idx] AND rf2[r][v_idx], false)) THEN
                    v_n := v_idx;
                    v_day := v_dia;
                END IF;
            ELSIF r IS NOT NULL AND rm[r][v_idx] IS NULL AND NOT rcl[r]
                  AND (pdig[q] OR coalesce(v_pm BETWEEN rf1[r][v_idx] AND rf2[r][v_idx], false)) THEN
                v_n := v_idx;
                v_day := pdd[q];
            END IF;
        END IF;
        IF v_n = 0 AND v_pm BETWEEN v_blo AND v_bhi THEN
            -- tk_marcacao_slot's choice among the free slots whose band holds the punch on the open
            -- rows from the day before it to the day after: its stored day first; then the day
            -- before when the slot closes that day's last entry (before it, the other rows; last,
            -- that day's row without punches); then by slot and day
            v_pd := v_pm::date;
            v_best := 99;
            r := array_position(rd, v_pd - 1);
            IF r IS NOT NULL AND NOT rcl[r] AND v_pm BETWEEN rlo[r] AND rhi[r] THEN
                v_u := CASE WHEN rm[r][8] IS NOT NULL THEN 8 WHEN rm[r][7] IS NOT NULL THEN 7 WHEN rm[r][6] IS NOT NULL THEN 6
                            WHEN rm[r][5] IS NOT NULL THEN 5 WHEN rm[r][4] IS NOT NULL THEN 4 WHEN rm[r][3] IS NOT NULL THEN 3
                            WHEN rm[r][2] IS NOT NULL THEN 2 WHEN rm[r][1] IS NOT NULL THEN 1 END;
                IF v_u % 2 = 1 AND v_pm BETWEEN rf1[r][v_u + 1] AND rf2[r][v_u + 1] THEN
                    k := v_u + 1;
                    v_best := CASE WHEN pdd[q] IS NULL OR rd[r] = pdd[q] THEN 0 ELSE 27 END + k;
                ELSE
                    k := CASE WHEN rm[r][1] IS NULL AND v_pm BETWEEN rf1[r][1] AND rf2[r][1] THEN 1
                              WHEN rm[r][2] IS NULL AND v_pm BETWEEN rf1[r][2] AND rf2[r][2] THEN 2
                              WHEN rm[r][3] IS NULL AND v_pm BETWEEN rf1[r][3] AND rf2[r][3] THEN 3
                              WHEN rm[r][4] IS NULL AND v_pm BETWEEN rf1[r][4] AND rf2[r][4] THEN 4
                              WHEN rm[r][5] IS NULL AND v_pm BETWEEN rf1[r][5] AND rf2[r][5] THEN 5
                              WHEN rm[r][6] IS NULL AND v_pm BETWEEN rf1[r][6] AND rf2[r][6] THEN 6
                              WHEN rm[r][7] IS NULL AND v_pm BETWEEN rf1[r][7] AND rf2[r][7] THEN 7
                              WHEN rm[r][8] IS NULL AND v_pm BETWEEN rf1[r][8] AND rf2[r][8] THEN 8 END;
                    v_best := coalesce(CASE WHEN pdd[q] IS NULL OR rd[r] = pdd[q] THEN 0 ELSE 27 END
                                       + CASE WHEN v_u IS NULL THEN 18 ELSE 9 END + k, 99);
                END IF;
                IF v_best < 99 THEN
                    v_n := k;
                    v_day := rd[r];
                END IF;
            END IF;
            FOR j IN 0..1 LOOP
                r := array_position(rd, v_pd + j);
                IF r IS NOT NULL AND NOT rcl[r] AND v_pm BETWEEN rlo[r] AND rhi[r] THEN
                    k := CASE WHEN rm[r][1] IS NULL AND v_pm BETWEEN rf1[r][1] AND rf2[r][1] THEN 1
                              WHEN rm[r][2] IS NULL AND v_pm BETWEEN rf1[r][2] AND rf2[r][2] THEN 2
                              WHEN rm[r][3] IS NULL AND v_pm BETWEEN rf1[r][3] AND rf2[r][3] THEN 3
                              WHEN rm[r][4] IS NULL AND v_pm BETWEEN rf1[r][4] AND rf2[r][4] THEN 4
                              WHEN rm[r][5] IS NULL AND v_pm BETWEEN rf1[r][5] AND rf2[r][5] THEN 5
                              WHEN rm[r][6] IS NULL AND v_pm BETWEEN rf1[r][6] AND rf2[r][6] THEN 6
                              WHEN rm[r][7] IS NULL AND v_pm BETWEEN rf1[r][7] AND rf2[r][7] THEN 7
                              WHEN rm[r][8] IS NULL AND v_pm BETWEEN rf1[r][8] AND rf2[r][8] THEN 8 END;
                    v_rank := CASE WHEN pdd[q] IS NULL OR rd[r] = pdd[q] THEN 0 ELSE 27 END + 9 + k;
                    IF v_rank < v_best THEN
                        v_best := v_rank;
                        v_n := k;
                        v_day := rd[r];
                    END IF;
                END IF;
            END LOOP;
        END IF;
        IF v_n > 0 THEN
            v_st := CASE WHEN v_n % 2 = 1 THEN 1 ELSE 2 END;
            -- no row only for a typed punch kept on a day without one
            v_r := array_position(rd, v_day);
            v_hv := rhv[v_r];
            v_auto := rauto[v_r];
            i := array_position(dd, v_day);
            IF i IS NULL THEN
                dd := dd || v_day;
                dr := dr || v_r;
                dk := dk || CASE WHEN v_r IS NOT NULL AND NOT v_auto
                                      AND rm[v_r][1] IS NULL AND rm[v_r][2] IS NULL AND rm[v_r][3] IS NULL
                                      AND rm[v_r][4] IS NULL AND rm[v_r][5] IS NULL AND rm[v_r][6] IS NULL
                                      AND rm[v_r][7] IS NULL AND rm[v_r][8] IS NULL THEN 0 ELSE -1 END;
                i := array_length(dd, 1);
            END IF;
            IF dk[i] >= 0 AND v_n = dk[i] + 1 AND (v_n <= 4 OR v_hv) THEN
                -- the day stays in order (no assumed lunch break there): the punch is filed, the day
                -- computed later
                rm[v_r][v_n] := v_pm;
                ro[v_r][v_n] := CASE WHEN pdig[q] THEN 'I' ELSE 'O' END;
                rsujo[v_r] := true;
                IF v_day = v_dia THEN
                    occ[v_n] := true;
                END IF;
                v_slot := CASE WHEN v_hv THEN 0 ELSE v_n END;
                IF pda[q] IS DISTINCT FROM v_day::timestamp OR v_status IS DISTINCT FROM v_st
                   OR pfu[q] IS DISTINCT FROM p_func OR v_idx <> v_slot THEN
                    UPDATE dbo.marcacoes SET mrc_dataap = v_day, mrc_status = v_st, mrc_func = p_func, mrc_marc_index = v_slot
                     WHERE mrc_ind = pind[q];
                END IF;
                dk[i] := v_n;
            ELSE
                -- step 1: the day leaves the order, its earlier punches are computed first; step 2: this
                -- punch is filed, and computed after as the filing computes it when the day is out of order
                FOR v_passo IN 1..2 LOOP
                    v_calc := NULL;
                    IF v_passo = 1 THEN
                        IF dk[i] >= 0 AND (v_n <> dk[i] + 1 OR (v_n > 4 AND NOT v_hv)) THEN
                            IF dk[i] > 0 THEN
                                v_calc := v_day;
                                v_ns := CASE WHEN v_hv THEN ARRAY[0] ELSE (ARRAY[1, 2, 3, 4, 5, 6, 7, 8])[1:dk[i]] END;
                            END IF;
                            dk[i] := -1;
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
                        v_slot := CASE WHEN v_hv THEN 0 ELSE v_n END;
                        IF pda[q] IS DISTINCT FROM v_day::timestamp OR v_status IS DISTINCT FROM v_st
                           OR pfu[q] IS DISTINCT FROM p_func OR v_idx <> v_slot THEN
                            UPDATE dbo.marcacoes SET mrc_dataap = v_day, mrc_status = v_st, mrc_func = p_func, mrc_marc_index = v_slot
                             WHERE mrc_ind = pind[q];
                        END IF;

                        IF dk[i] >= 0 THEN
                            dk[i] := v_n;
                        ELSE
                            v_calc := v_day;
                            IF v_hv THEN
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
                    IF v_calc IS NOT NULL THEN
                        -- the filed slots are written before the computation reads them
                        FOR r IN 1..nr LOOP
                            IF rsujo[r] THEN
                                UPDATE dbo.aponta SET
                                    apo_marcacao1 = rm[r][1], apo_ocorrencia1 = ro[r][1], apo_marcacao2 = rm[r][2], apo_ocorrencia2 = ro[r][2],
                                    apo_marcacao3 = rm[r][3], apo_ocorrencia3 = ro[r][3], apo_marcacao4 = rm[r][4], apo_ocorrencia4 = ro[r][4],
                                    apo_marcacao5 = rm[r][5], apo_ocorrencia5 = ro[r][5], apo_marcacao6 = rm[r][6], apo_ocorrencia6 = ro[r][6],
                                    apo_marcacao7 = rm[r][7], apo_ocorrencia7 = ro[r][7], apo_marcacao8 = rm[r][8], apo_ocorrencia8 = ro[r][8]
                                 WHERE apo_func = p_func AND apo_data = rd[r];
                                rsujo[r] := false;
                            END IF;
                        END LOOP;
                        PERFORM dbo.tk_pre_apontamento(p_func, v_calc::timestamp, v_ns);
                        v_moved := true;
                        -- the computation may have put the row's punches in order
                        IF v_r IS NOT NULL THEN
                            SELECT ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                                         a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8]::timestamp[],
                                   ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, a.apo_ocorrencia3, a.apo_ocorrencia4,
                                         a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7, a.apo_ocorrencia8]
                              INTO t, o
                              FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = v_calc;
                            FOR k IN 1..8 LOOP
                                rm[v_r][k] := t[k];
                                ro[v_r][k] := o[k];
                            END LOOP;
                        END IF;
                    END IF;
                END LOOP;
            END IF;
            r_temmarcacao := 1;
        ELSE
            -- no slot: the punch row, which keeps its identity and its import-log key
            IF pda[q] IS NOT NULL OR v_status IS DISTINCT FROM 3 OR pfu[q] IS DISTINCT FROM p_func
               OR v_idx <> 0 THEN
                IF pda[q] IS NULL AND pfu[q] = p_func AND v_idx = 0 THEN
                    pr_pendentes := pr_pendentes || pind[q];
                ELSE
                    UPDATE dbo.marcacoes SET mrc_dataap = NULL, mrc_status = 3, mrc_func = p_func, mrc_marc_index = 0
                     WHERE mrc_ind = pind[q];
                END IF;
            ELSIF v_status <> pst[q] THEN
                -- already 3 by a write still waiting: it stays waiting
                pr_pendentes := pr_pendentes || pind[q];
            END IF;
        END IF;
    END LOOP;

    -- the filed slots
    FOR r IN 1..nr LOOP
        IF rsujo[r] THEN
            UPDATE dbo.aponta SET
                apo_marcacao1 = rm[r][1], apo_ocorrencia1 = ro[r][1], apo_marcacao2 = rm[r][2], apo_ocorrencia2 = ro[r][2],
                apo_marcacao3 = rm[r][3], apo_ocorrencia3 = ro[r][3], apo_marcacao4 = rm[r][4], apo_ocorrencia4 = ro[r][4],
                apo_marcacao5 = rm[r][5], apo_ocorrencia5 = ro[r][5], apo_marcacao6 = rm[r][6], apo_ocorrencia6 = ro[r][6],
                apo_marcacao7 = rm[r][7], apo_ocorrencia7 = ro[r][7], apo_marcacao8 = rm[r][8], apo_ocorrencia8 = ro[r][8]
             WHERE apo_func = p_func AND apo_data = rd[r];
        END IF;
    END LOOP;

    -- the days still in order: computed once over all their punches
    FOR i IN 1..coalesce(array_length(dd, 1), 0) LOOP
        IF dk[i] > 0 THEN
            PERFORM dbo.tk_pre_apontamento(p_func, dd[i]::timestamp,
                CASE WHEN rhv[dr[i]] THEN ARRAY[0] ELSE (ARRAY[1, 2, 3, 4, 5, 6, 7, 8])[1:dk[i]] END);
        END IF;
    END LOOP;
END
$$;
GO

CREATE FUNCTION dbo.reimportar_marcacoes(p_func integer, p_data timestamp, OUT r_temmarcacao integer)
LANGUAGE plpgsql AS $$
DECLARE
    x record;
BEGIN
    x := dbo.tk_reimportar_marcacoes(p_func, p_data, '{}'::integer[]);
    r_temmarcacao := x.r_temmarcacao;
    IF x.pr_pendentes <> '{}' THEN
        UPDATE dbo.marcacoes SET mrc_status = 3 WHERE mrc_ind = ANY (x.pr_pendentes);
    END IF;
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

CREATE FUNCTION dbo.criar_apontamento(p_func integer, p_data1 timestamp, p_data2 timestamp DEFAULT NULL,
                                      p_tempdsr integer DEFAULT 1)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    v_d1 date;
    v_d2 date;
    v_dia date;
    d integer;
    x record;
    e record;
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
    rm record;
    v_pendentes integer[] := '{}';
    v_fechados timestamp[];
    v_com_calculo timestamp[];
    v_com_aponta timestamp[];
    v_found boolean;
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
    v_com_pre timestamp[];
    v_justificados timestamp[];
    v_bco_auto timestamp[];
    v_bco_manual timestamp[];
    v_desconsiderados timestamp[];
    -- schedules met so far, and their times: 4 of the slots, 16 of the bands, variable hours, hours
    -- due, absent periods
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
    -- the parameter table, for the hour bank
    v_par dbo.parametros;
    v_tot integer[];
    -- the range's Calculo rows, written at once after the loop (nothing the loop runs reads them
    -- but for a closed day, and no day of the loop is closed): 25 values a row, the day's offset in
    -- the range, whether the row is new (1) or stands (0), its start (p_inicio of tk_totais_dia)
    -- and its totals (as tk_totais_dia returns them)
    cb integer[] := '{}';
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

    v_fu := ARRAY[f.func_bcohoras, f.func_descdsr]
            || (SELECT ARRAY[(pr.par_tipocompensacao = 'D')::integer, dbo.sdt_minutes(pr.par_minnot)]
                  FROM dbo.parametros pr WHERE pr.par_ind = f.func_tabparam);
    IF f.func_bcohoras = 1 THEN
        SELECT pr.* INTO v_par FROM dbo.parametros pr WHERE pr.par_ind = f.func_tabparam;
    END IF;
    SELECT array_agg(t.ret ORDER BY t.dia), array_agg(t.r_tipoextra ORDER BY t.dia), array_agg(t.r_dsr ORDER BY t.dia),
           array_agg(t.r_feriado ORDER BY t.dia)
      INTO xs_h, xs_tipoextra, xs_dsr, xs_feriado
      FROM dbo.tk_expediente_periodo(p_func, v_d1, v_d2) t;
    -- no step of a day writes these rows for another day of the range, except the pre-calculation of
    -- a day whose Aponta row stood before the build (a punch may file into it from the day before)
    SELECT coalesce(array_agg(pa.papo_data), '{}') INTO v_com_pre
      FROM dbo.preaponta pa WHERE pa.papo_func = p_func AND pa.papo_data BETWEEN v_d1 AND v_d2;
    SELECT coalesce(array_agg(js.jus_data), '{}') INTO v_justificados
      FROM dbo.justificativas js WHERE js.jus_func = p_func AND js.jus_data BETWEEN v_d1 AND v_d2;
    SELECT coalesce(array_agg(b.bco_data) FILTER (WHERE b.bco_status BETWEEN 1 AND 11), '{}'),
           coalesce(array_agg(b.bco_data) FILTER (WHERE b.bco_status BETWEEN 71 AND 81), '{}')
      INTO v_bco_auto, v_bco_manual
      FROM dbo.bcohoras b WHERE b.bco_func = p_func AND b.bco_data BETWEEN v_d1 AND v_d2;
    SELECT coalesce(array_agg(x2.bcod_data), '{}') INTO v_desconsiderados
      FROM dbo.bcohorasdesconsiderados x2 WHERE x2.bcod_func = p_func AND x2.bcod_data BETWEEN v_d1 AND v_d2;

    FOR v_dia IN SELECT g::date FROM generate_series(v_d1::timestamp, v_d2::timestamp, interval '1 day') g LOOP
        IF v_dia::timestamp = ANY (v_fechados) THEN
            CONTINUE;
        END IF;
        d := dbo.sdt_minutes(v_dia::timestamp);
        v_i := v_dia - v_d1 + 1;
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

        IF v_h > 0 THEN
            k := array_position(ce_h, v_h);
            IF k IS NULL THEN
                SELECT * INTO e FROM dbo.expedientes WHERE int_ind = v_h;
                IF NOT FOUND THEN
                    RAISE EXCEPTION 'O expediente % do dia % não existe.', v_h, to_char(v_dia, 'DD/MM/YYYY');
                END IF;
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
                ce_min := ce_min || hh || fx || ARRAY[v_hv, v_atrb, v_abs1, v_abs2];
                ce_tol := ce_tol || ARRAY[e.int_tolerancia_diaria::text, e.int_minatr_diaria::text, e.int_minext_diaria::text];
                k := array_length(ce_h, 1);
            END IF;
            o := (k - 1) * 24;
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
            IF v_dia::timestamp = ANY (v_com_pre) OR v_dia::timestamp = ANY (v_com_aponta) THEN
            UPDATE dbo.preaponta SET
                papo_extrareal1_inicio = NULL, papo_extrareal1_fim = NULL, papo_extrareal2_inicio = NULL, papo_extrareal2_fim = NULL,
                papo_extrareal3_inicio = NULL, papo_extrareal3_fim = NULL, papo_extrareal4_inicio = NULL, papo_extrareal4_fim = NULL,
                papo_extra1_inicio = NULL, papo_extra1_fim = NULL, papo_extra2_inicio = NULL, papo_extra2_fim = NULL,
                papo_extra3_inicio = NULL, papo_extra3_fim = NULL, papo_extra4_inicio = NULL, papo_extra4_fim = NULL,
                papo_extran1_inicio = NULL, papo_extran1_fim = NULL, papo_extran2_inicio = NULL, papo_extran2_fim = NULL,
                papo_extran3_inicio = NULL, papo_extran3_fim = NULL, papo_extran4_inicio = NULL, papo_extran4_fim = NULL,
                papo_atraso1_inicio = NULL, papo_atraso1_fim = NULL, papo_atraso2_inicio = NULL, papo_atraso2_fim = NULL,
                papo_atraso3_inicio = NULL, papo_atraso3_fim = NULL, papo_atraso4_inicio = NULL, papo_atraso4_fim = NULL,
                papo_periodo1_ausente = dbo.sdt_from_minutes(coalesce(v_abs1, 0)),
                papo_periodo2_ausente = dbo.sdt_from_minutes(v_abs2),
                papo_periodo1_noturno = NULL, papo_periodo2_noturno = NULL, papo_periodo3_noturno = NULL, papo_periodo4_noturno = NULL,
                papo_intervalo_noturno = dbo.sdt_from_minutes(0),
                papo_periodo1_noturnotrab = dbo.sdt_from_minutes(0), papo_periodo2_noturnotrab = dbo.sdt_from_minutes(0),
                papo_periodo3_noturnotrab = dbo.sdt_from_minutes(0), papo_periodo4_noturnotrab = dbo.sdt_from_minutes(0),
                papo_periodo_extra = dbo.sdt_from_minutes(0), papo_intervalo_extra = dbo.sdt_from_minutes(0),
                papo_intervalo_atraso = dbo.sdt_from_minutes(0), papo_intervalo_extran = dbo.sdt_from_minutes(0),
                papo_periodo1_trab = dbo.sdt_from_minutes(0), papo_periodo2_trab = dbo.sdt_from_minutes(0)
             WHERE papo_func = p_func AND papo_data = v_dia;
            END IF;
        ELSIF v_dia::timestamp = ANY (v_com_pre) OR v_dia::timestamp = ANY (v_com_aponta) THEN
            -- a day code takes no punches: nothing of an earlier build may linger
            DELETE FROM dbo.preaponta WHERE papo_func = p_func AND papo_data = v_dia;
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

        v_found := false;
        IF v_dia::timestamp = ANY (v_com_aponta) THEN
        UPDATE dbo.aponta SET
            apo_h = v_h, apo_tipoextra = v_tipoextra, apo_dsr = v_dsr,
            apo_h1 = dbo.sdt_from_minutes(hh[1]), apo_h2 = dbo.sdt_from_minutes(hh[2]),
            apo_h3 = dbo.sdt_from_minutes(hh[3]), apo_h4 = dbo.sdt_from_minutes(hh[4]),
            apo_hv = dbo.sdt_from_minutes(v_hv),
            apo_faixa11 = dbo.sdt_from_minutes(fx[1]), apo_faixa12 = dbo.sdt_from_minutes(fx[2]),
            apo_faixa21 = dbo.sdt_from_minutes(fx[3]), apo_faixa22 = dbo.sdt_from_minutes(fx[4]),
            apo_faixa31 = dbo.sdt_from_minutes(fx[5]), apo_faixa32 = dbo.sdt_from_minutes(fx[6]),
            apo_faixa41 = dbo.sdt_from_minutes(fx[7]), apo_faixa42 = dbo.sdt_from_minutes(fx[8]),
            apo_faixa51 = dbo.sdt_from_minutes(fx[9]), apo_faixa52 = dbo.sdt_from_minutes(fx[10]),
            apo_faixa61 = dbo.sdt_from_minutes(fx[11]), apo_faixa62 = dbo.sdt_from_minutes(fx[12]),
            apo_faixa71 = dbo.sdt_from_minutes(fx[13]), apo_faixa72 = dbo.sdt_from_minutes(fx[14]),
            apo_faixa81 = dbo.sdt_from_minutes(fx[15]), apo_faixa82 = dbo.sdt_from_minutes(fx[16]),
            apo_marcacao1 = NULL, apo_marcacao2 = NULL, apo_marcacao3 = NULL, apo_marcacao4 = NULL,
            apo_marcacao5 = NULL, apo_marcacao6 = NULL, apo_marcacao7 = NULL, apo_marcacao8 = NULL,
            apo_ocorrencia1 = NULL, apo_ocorrencia2 = NULL, apo_ocorrencia3 = NULL, apo_ocorrencia4 = NULL,
            apo_ocorrencia5 = NULL, apo_ocorrencia6 = NULL, apo_ocorrencia7 = NULL, apo_ocorrencia8 = NULL
         WHERE apo_func = p_func AND apo_data = v_dia;
            v_found := FOUND;
        END IF;
        IF NOT v_found THEN
            INSERT INTO dbo.aponta (apo_func, apo_data, apo_h, apo_tipoextra, apo_dsr, apo_h1, apo_h2, apo_h3, apo_h4, apo_hv,
                apo_faixa11, apo_faixa12, apo_faixa21, apo_faixa22, apo_faixa31, apo_faixa32, apo_faixa41, apo_faixa42,
                apo_faixa51, apo_faixa52, apo_faixa61, apo_faixa62, apo_faixa71, apo_faixa72, apo_faixa81, apo_faixa82)
            VALUES (p_func, v_dia, v_h, v_tipoextra, v_dsr,
                dbo.sdt_from_minutes(hh[1]), dbo.sdt_from_minutes(hh[2]), dbo.sdt_from_minutes(hh[3]), dbo.sdt_from_minutes(hh[4]),
                dbo.sdt_from_minutes(v_hv),
                dbo.sdt_from_minutes(fx[1]), dbo.sdt_from_minutes(fx[2]), dbo.sdt_from_minutes(fx[3]), dbo.sdt_from_minutes(fx[4]),
                dbo.sdt_from_minutes(fx[5]), dbo.sdt_from_minutes(fx[6]), dbo.sdt_from_minutes(fx[7]), dbo.sdt_from_minutes(fx[8]),
                dbo.sdt_from_minutes(fx[9]), dbo.sdt_from_minutes(fx[10]), dbo.sdt_from_minutes(fx[11]), dbo.sdt_from_minutes(fx[12]),
                dbo.sdt_from_minutes(fx[13]), dbo.sdt_from_minutes(fx[14]), dbo.sdt_from_minutes(fx[15]), dbo.sdt_from_minutes(fx[16]));
        END IF;

        v_tem := 0;
        IF v_h > 0 THEN
            rm := dbo.tk_reimportar_marcacoes(p_func, v_dia::timestamp, v_pendentes);
            v_pendentes := rm.pr_pendentes;
            v_tem := rm.r_temmarcacao;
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
            SELECT p0.* INTO v_pa FROM dbo.preaponta p0 WHERE p0.papo_func = p_func AND p0.papo_data = v_dia;
            v_tot := dbo.tk_totais_dia(p_func, v_dia, p_tempdsr, NULL, v_inicio, v_inicio[1], v_fu, v_justif,
                                       ARRAY[v_dia::timestamp = ANY (v_bco_manual), v_dia::timestamp = ANY (v_bco_auto)],
                                       v_ap, v_pa, v_par);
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
    -- the Calculo rows: those that stand, then the new ones in day order
    IF cb <> '{}' THEN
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
    END IF;
    -- punches no day took
    IF v_pendentes <> '{}' THEN
        UPDATE dbo.marcacoes SET mrc_status = 3 WHERE mrc_ind = ANY (v_pendentes);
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
