-- The day builder: criar_apontamento builds an employee's days p_data1 to p_data2 in one
-- transaction, so a failure leaves none of them half-built. tk_construir_dias drives these steps:
--   1. tk_dias_preparar: the employee (none: his rows go), his lock, the range clamped to his
--      admission and dismissal (the days outside go, and the punches filed into them are filed
--      nowhere: tk_remover_dias), what is read once for the range (each day's schedule, the closed,
--      justified and hour-bank days); and his fingerprint: a range whose last build changed
--      nothing and that nothing changed since is left as it is.
--   2. tk_dias_ler: the state, read at once: the punches the range may file and the day rows they
--      can reach, with their pre-calculations and schedules (tk_dia, tk_marcacao).
--   3. each open day, in date order:
--      a. tk_dia_iniciar: its schedule resolved and its row emptied; the start of its totals (hours
--         due, weekly-rest value, a workday as a full absence, its justification);
--      b. tk_dia_arquivar: its punches filed again, each by the one filing rule tk_marcacao_slot,
--         those a person put into a slot first (then put in time order, each letter, slot and
--         status with its punch: tk_dia_ordenar), then the others by moment through the bands,
--         each band's choice keeping its row in time order; and the days they went into
--         pre-calculated once over all their slots (tk_pre_dia);
--      c. tk_dia_totalizar: its totals (tk_totais_dia), the automatic hour bank and its weekly-rest
--         window; a day left without punches loses its pre-calculation row.
--   4. tk_dias_gravar and tk_calculos_gravar: what changed written once, each row with its final
--      values, new rows in the order a day-by-day build makes them; a punch still to be filed that
--      no day reached is left outside every band (tk_mrc_fora_das_faixas).
--   5. tk_impressao_guardar: the fingerprint kept when the build changed nothing.
-- A build from scratch (tk_dias_refazer) first forgets what the bands chose on the range's days
-- (tk_dias_de_novo): what the import, typing and moving call when the day they left may not be
-- the one a rebuild gives. So a day's stored slots, statuses and totals depend only on its
-- punches, its schedule and the slots a person chose, never on the order the punches came in
-- (a person's slot counts on a fixed day; a variable day's row only keeps its punches in order).
-- Days are walked in date order because each day's filing takes the punches from the day before to
-- two days after and may file them into the rows of the day before and after: a night shift's
-- exit closes the day before's entry, a punch one day leaves unfiled is taken by the next, and a
-- punch stays on the day that took it. Each day thus sees the rows before it as their own build
-- left them, as a build one day at a time on the tables (reimportar_marcacoes, the reference the
-- filing in memory is held to) sees them; and the hour bank and the weekly-rest windows are posted
-- day after day as the days are totalled.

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

-- The order (tk_ordem) of the first free slot of day row a whose band holds the punch at
-- p_momento, in group p_grupo (NULL: none).
CREATE FUNCTION dbo.tk_ordem_faixa(p_momento timestamp, a dbo.tk_dia, p_outro boolean, p_grupo integer,
                                   p_lugar integer)
RETURNS dbo.tk_ordem
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN a.marcacao[1] IS NULL AND p_momento BETWEEN a.faixa_inicio[1] AND a.faixa_fim[1]
                THEN dbo.tk_ordem(p_outro, p_grupo, 1, p_lugar)
                WHEN a.marcacao[2] IS NULL AND p_momento BETWEEN a.faixa_inicio[2] AND a.faixa_fim[2]
                THEN dbo.tk_ordem(p_outro, p_grupo, 2, p_lugar)
                WHEN a.marcacao[3] IS NULL AND p_momento BETWEEN a.faixa_inicio[3] AND a.faixa_fim[3]
                THEN dbo.tk_ordem(p_outro, p_grupo, 3, p_lugar)
                WHEN a.marcacao[4] IS NULL AND p_momento BETWEEN a.faixa_inicio[4] AND a.faixa_fim[4]
                THEN dbo.tk_ordem(p_outro, p_grupo, 4, p_lugar)
                WHEN a.marcacao[5] IS NULL AND p_momento BETWEEN a.faixa_inicio[5] AND a.faixa_fim[5]
                THEN dbo.tk_ordem(p_outro, p_grupo, 5, p_lugar)
                WHEN a.marcacao[6] IS NULL AND p_momento BETWEEN a.faixa_inicio[6] AND a.faixa_fim[6]
                THEN dbo.tk_ordem(p_outro, p_grupo, 6, p_lugar)
                WHEN a.marcacao[7] IS NULL AND p_momento BETWEEN a.faixa_inicio[7] AND a.faixa_fim[7]
                THEN dbo.tk_ordem(p_outro, p_grupo, 7, p_lugar)
                WHEN a.marcacao[8] IS NULL AND p_momento BETWEEN a.faixa_inicio[8] AND a.faixa_fim[8]
                THEN dbo.tk_ordem(p_outro, p_grupo, 8, p_lugar)
           END
$$;
GO

-- The order (tk_ordem) of the best free slot of day row a for a punch at p_momento in the filing
-- rule's band search (tk_marcacao_slot): NULL when the row is missing or closed or no free slot's
-- band holds the punch. p_antes: a is the day before the punch; group 0 is the exit slot closing
-- its entry (its last filed punch an entry and the punch in the band of the exit slot right after
-- it), group 1 any other slot, group 2 on the day before without any punch. p_outro: a is not a
-- refiled punch's own day; p_lugar: the row's place (1 to 3).
CREATE FUNCTION dbo.tk_marcacao_ordem(p_momento timestamp, a dbo.tk_dia, p_antes boolean, p_outro boolean,
                                      p_lugar integer)
RETURNS dbo.tk_ordem
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN a.existe AND NOT a.apontado AND p_momento BETWEEN a.faixa_menor AND a.faixa_maior THEN
        CASE WHEN p_antes AND a.marcacao[2] IS NULL AND a.marcacao[1] IS NOT NULL
                  AND array_remove(a.marcacao[3:8], NULL) = '{}'
                  AND p_momento BETWEEN a.faixa_inicio[2] AND a.faixa_fim[2] THEN dbo.tk_ordem(p_outro, 0, 2, p_lugar)
             WHEN p_antes AND a.marcacao[4] IS NULL AND a.marcacao[3] IS NOT NULL
                  AND array_remove(a.marcacao[5:8], NULL) = '{}'
                  AND p_momento BETWEEN a.faixa_inicio[4] AND a.faixa_fim[4] THEN dbo.tk_ordem(p_outro, 0, 4, p_lugar)
             WHEN p_antes AND a.marcacao[6] IS NULL AND a.marcacao[5] IS NOT NULL
                  AND a.marcacao[7] IS NULL AND a.marcacao[8] IS NULL
                  AND p_momento BETWEEN a.faixa_inicio[6] AND a.faixa_fim[6] THEN dbo.tk_ordem(p_outro, 0, 6, p_lugar)
             WHEN p_antes AND a.marcacao[8] IS NULL AND a.marcacao[7] IS NOT NULL
                  AND p_momento BETWEEN a.faixa_inicio[8] AND a.faixa_fim[8] THEN dbo.tk_ordem(p_outro, 0, 8, p_lugar)
             ELSE dbo.tk_ordem_faixa(p_momento, a, p_outro,
                                     CASE WHEN p_antes AND array_remove(a.marcacao, NULL) = '{}' THEN 2 ELSE 1 END,
                                     p_lugar)
        END
    END
$$;
GO

-- Day row a for the filing of a punch at p_momento in time order: each of its free slots where the
-- punch would leave the row out of order (tk_slot_fora_de_ordem) held, so no band chooses it.
CREATE FUNCTION dbo.tk_dia_em_ordem(a dbo.tk_dia, p_momento timestamp)
RETURNS dbo.tk_dia
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m timestamp[] := a.marcacao;
    k integer;
BEGIN
    IF a.marcacao IS NULL THEN
        RETURN a;
    END IF;
    FOR k IN 1..8 LOOP
        IF a.marcacao[k] IS NULL AND dbo.tk_slot_fora_de_ordem(a.marcacao, k, p_momento, a.hv IS NULL) THEN
            m[k] := p_momento;
        END IF;
    END LOOP;
    a.marcacao := m;
    RETURN a;
END
$$;
GO

-- The one filing rule: the slot (1 to 8) and the day row a punch is filed into; r_slot 0 and r_dia
-- NULL when none takes it. The day builder, importar_marcacao (and through it reimportar_marcacoes
-- and the objects for other clients) all file by it. Given: the punch's moment, whether its stored
-- slot is a person's (typed into it or moved there; not a band's choice), whether it is refiled (a
-- stored punch filed again), its stored slot and filing day with that day's row (p_guardado), and
-- the rows of the day before the punch, its day and the day after; a row that does not exist or is
-- closed takes nothing. r_forcada: the slot taken is a person's (rule 1).
--   1. A slot a person gave the punch on a fixed day stays on its own row while that slot is free: a
--      new punch given a slot (typed into it), or a refiled one whose stored slot is a person's. A
--      stored slot a band chose (whoever recorded the punch) is not kept: the day's bands choose
--      again, so the slot follows the day's punches and schedule as they stand, never the order
--      they came in. A variable day stores no slot, so a slot given there counts for nothing: the
--      punch goes by band as a rebuild files it.
--   2. Else the free slots whose band holds the punch and where it keeps its row in time order (no
--      punch before it later, none after it earlier: a punch a person put into a slot is never
--      moved by a band's choice): on a refiling its own day first; then the day before when the
--      punch lies in the band of the exit slot right after that day's last filed punch and that
--      punch is an entry (a night shift's exit closes its shift rather than open the next day's);
--      then by slot, and for a slot the earliest day; the day before without any punch comes after
--      the other two rows (tk_marcacao_ordem).
CREATE FUNCTION dbo.tk_marcacao_slot(p_momento timestamp, p_forcada boolean, p_reimportando boolean, p_slot integer,
    p_dia date, p_guardado dbo.tk_dia, p_antes dbo.tk_dia, p_no_dia dbo.tk_dia, p_depois dbo.tk_dia,
    OUT r_slot integer, OUT r_dia date, OUT r_forcada boolean)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    o dbo.tk_ordem;
    m timestamp[];
BEGIN
    r_forcada := false;
    -- 1.
    IF p_slot BETWEEN 1 AND 8 AND p_dia IS NOT NULL AND p_guardado.existe AND NOT p_guardado.apontado
       AND p_guardado.hv IS NULL AND p_guardado.marcacao[p_slot] IS NULL
       AND (NOT p_reimportando OR coalesce(p_forcada, false)) THEN
        r_slot := p_slot;
        r_dia := p_dia;
        r_forcada := true;
        RETURN;
    END IF;
    -- 2. the lowest order of the three rows (a record compared field by field, on a tie the earlier
    -- row's place)
    o := least(dbo.tk_marcacao_ordem(p_momento, p_antes, true,
                                     coalesce(p_reimportando AND p_antes.apo_data <> p_dia, false), 1),
               dbo.tk_marcacao_ordem(p_momento, p_no_dia, false,
                                     coalesce(p_reimportando AND p_no_dia.apo_data <> p_dia, false), 2),
               dbo.tk_marcacao_ordem(p_momento, p_depois, false,
                                     coalesce(p_reimportando AND p_depois.apo_data <> p_dia, false), 3));
    IF o.slot IS NOT NULL THEN
        m := CASE o.lugar WHEN 1 THEN p_antes.marcacao WHEN 2 THEN p_no_dia.marcacao ELSE p_depois.marcacao END;
        IF dbo.tk_slot_fora_de_ordem(m, o.slot, p_momento,
                                     CASE o.lugar WHEN 1 THEN p_antes.hv WHEN 2 THEN p_no_dia.hv ELSE p_depois.hv END
                                     IS NULL) THEN
            -- the slot chosen breaks its row's order (seldom: a punch a person put into a slot
            -- stands there): the search again among the slots that keep their rows in order
            o := least(dbo.tk_marcacao_ordem(p_momento, dbo.tk_dia_em_ordem(p_antes, p_momento), true,
                                             coalesce(p_reimportando AND p_antes.apo_data <> p_dia, false), 1),
                       dbo.tk_marcacao_ordem(p_momento, dbo.tk_dia_em_ordem(p_no_dia, p_momento), false,
                                             coalesce(p_reimportando AND p_no_dia.apo_data <> p_dia, false), 2),
                       dbo.tk_marcacao_ordem(p_momento, dbo.tk_dia_em_ordem(p_depois, p_momento), false,
                                             coalesce(p_reimportando AND p_depois.apo_data <> p_dia, false), 3));
        END IF;
    END IF;
    r_slot := coalesce(o.slot, 0);
    r_dia := CASE o.lugar WHEN 1 THEN p_antes.apo_data WHEN 2 THEN p_no_dia.apo_data WHEN 3 THEN p_depois.apo_data END;
END
$$;
GO

-- The lunch break a day row's schedule assumes, once its slot 1 holds a punch: slots 2 and 3 take
-- the schedule's exit and return ('P') where no punch is and where they keep the row in time order.
CREATE FUNCTION dbo.tk_intervalo_assumido(v dbo.tk_dia)
RETURNS dbo.tk_dia
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF NOT v.intervalo_auto OR v.marcacao[1] IS NULL THEN
        RETURN v;
    END IF;
    IF v.marcacao[2] IS NULL AND NOT dbo.tk_slot_fora_de_ordem(v.marcacao, 2, v.intervalo_saida, v.hv IS NULL) THEN
        v.marcacao[2] := v.intervalo_saida;
        v.ocorrencia[2] := 'P';
    END IF;
    IF v.marcacao[3] IS NULL AND NOT dbo.tk_slot_fora_de_ordem(v.marcacao, 3, v.intervalo_volta, v.hv IS NULL) THEN
        v.marcacao[3] := v.intervalo_volta;
        v.ocorrencia[3] := 'P';
    END IF;
    RETURN v;
END
$$;
GO

-- The stored day row as the first pass of a build leaves it: the punches a person put into its
-- slots in time order among themselves (tk_ajustar_ordem), then the lunch break their slot 1 assumes
-- (tk_intervalo_assumido).
CREATE FUNCTION dbo.tk_dia_pessoas_em_ordem(p_func integer, p_dia date)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    a dbo.aponta;
    e dbo.expedientes;
    v dbo.tk_dia;
    w dbo.tk_dia;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    SELECT ap.* INTO a FROM dbo.aponta ap WHERE ap.apo_func = p_func AND ap.apo_data = p_dia::timestamp;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    SELECT ex.* INTO e FROM dbo.expedientes ex WHERE ex.int_ind = a.apo_h;
    v := dbo.tk_dia_linha(p_dia, a, false, e, NULL, NULL);
    IF dbo.tk_marcacoes_fora_de_ordem(v.marcacao, v.hv IS NULL) THEN
        PERFORM dbo.tk_ajustar_ordem(p_func, p_dia::timestamp, v.hv IS NULL);
        SELECT ap.* INTO a FROM dbo.aponta ap WHERE ap.apo_func = p_func AND ap.apo_data = p_dia::timestamp;
        v := dbo.tk_dia_linha(p_dia, a, false, e, NULL, NULL);
    END IF;
    w := dbo.tk_intervalo_assumido(v);
    IF w.marcacao IS DISTINCT FROM v.marcacao THEN
        UPDATE dbo.aponta SET apo_marcacao2 = w.marcacao[2], apo_ocorrencia2 = w.ocorrencia[2],
                              apo_marcacao3 = w.marcacao[3], apo_ocorrencia3 = w.ocorrencia[3]
         WHERE apo_func = p_func AND apo_data = p_dia::timestamp;
    END IF;
    RETURN 0;
END
$$;
GO

-- An employee's punches of one minute are one punch, whatever their sources and the order they came
-- in: a clock's row counts (a badge's before a PIS's, then by the number), else the typed or
-- recorded one; a slot a person gave any of them (typed into it or moved there) goes to the one
-- that counts, and the others stay outside every band, repeating it (tk_marcacao_motivo names it).
-- The decisions a build of the days p_d1 to p_d2 takes over the punches it may file (from the day
-- before p_d1 to two days after p_d2; not disregarded, nor of nobody), for each punch of a minute
-- that has more than one: the punch that counts (vencedora), and for that one the person's slot it
-- keeps or takes (dia, slot; NULL: none). A minute one of whose punches is filed into a day the
-- build leaves (outside the range, or closed) is left as it is, as those days are.
-- Where a punch stands among an employee's punches of its minute: the first counts. A clock's (a
-- badge's, by number, then a PIS's) before a typed or recorded one; the row's key last.
CREATE FUNCTION dbo.tk_marcacao_fonte(p_cracha bigint, p_pis text, p_ind integer)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_cracha IS NOT NULL THEN '0' || lpad(p_cracha::text, 20, '0')
                WHEN p_pis IS NOT NULL THEN '1' || p_pis
                ELSE '2' END || '|' || lpad(p_ind::text, 12, '0')
$$;
GO

CREATE FUNCTION dbo.tk_marcacoes_repetidas(p_func integer, p_d1 date, p_d2 date)
RETURNS TABLE(mrc_ind integer, vencedora integer, dia date, slot integer)
LANGUAGE sql STABLE AS $$
    WITH g AS (
        SELECT m.mrc_ind, m.mrc_datahora, m.mrc_dataap::date AS dataap, m.mrc_marc_index,
               dbo.tk_mrc_no_dia(m.mrc_status) AND m.mrc_index_forcado = 1 AND m.mrc_marc_index BETWEEN 1 AND 8
                   AS pessoa,
               dbo.tk_mrc_no_dia(m.mrc_status)
                   AND (m.mrc_dataap NOT BETWEEN p_d1::timestamp AND p_d2::timestamp
                        OR EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = m.mrc_dataap
                                                                 AND c.cal_apontado = 1)) AS deixada,
               row_number() OVER w AS ordem,
               count(*) OVER (PARTITION BY m.mrc_datahora) AS n
          FROM dbo.marcacoes m
         WHERE m.mrc_func = p_func AND m.mrc_datahora BETWEEN (p_d1 - 1)::timestamp AND (p_d2 + 2)::timestamp
           AND dbo.tk_mrc_arquivavel(m.mrc_status)
        WINDOW w AS (PARTITION BY m.mrc_datahora ORDER BY dbo.tk_marcacao_fonte(m.mrc_cracha, m.mrc_pis, m.mrc_ind)))
    SELECT g.mrc_ind, v.mrc_ind, p.dataap, p.mrc_marc_index
      FROM g
      JOIN g v ON v.mrc_datahora = g.mrc_datahora AND v.ordem = 1
      LEFT JOIN LATERAL (SELECT x.dataap, x.mrc_marc_index FROM g x
                          WHERE x.mrc_datahora = g.mrc_datahora AND x.pessoa ORDER BY x.ordem LIMIT 1) p ON g.ordem = 1
     WHERE g.n > 1
       AND NOT EXISTS (SELECT 1 FROM g x WHERE x.mrc_datahora = g.mrc_datahora AND x.deixada)
$$;
GO

-- Files again the employee's punches that belong to the day, one by one through importar_marcacao
-- as a refiling without calculation: those not filed yet (to be filed, outside every band) from the
-- day before to two days after, and those already filed into this day (not disregarded). It is the
-- one-punch form of the builder's filing and must follow its two passes: first the builder's
-- tk_dia_arquivar_pessoas (the punches a person put into a slot of this day, each into that slot
-- while it is free, put in time order among themselves with the lunch break their slot 1 assumes:
-- tk_dia_pessoas_em_ordem), then its second pass, the loop faixas of tk_dia_arquivar (every other
-- one in the order of the moments, its slot chosen again by band, its filing day first), each
-- punch put into its row as tk_dia_por_marcacao puts it (tk_marcacao_no_dia writes the same); then
-- each day that took punches pre-calculated once over all its slots. Of an employee's punches of
-- one minute only the one that counts is filed (tk_marcacoes_repetidas). r_temmarcacao = 1 when one of them was filed.
CREATE FUNCTION dbo.reimportar_marcacoes(p_func integer, p_data timestamp, OUT r_temmarcacao integer)
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_inds integer[];
    v_postas integer[] := '{}';
    v_dias date[] := '{}';
    v_ind integer;
    v_passo integer;
    r record;
    v_st integer;
    v_livre boolean;
    d date;
    v_repetidas integer[] := '{}';
BEGIN
    r_temmarcacao := 0;
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    -- of an employee's punches of one minute the one that counts, as the builder decides it
    FOR r IN SELECT * FROM dbo.tk_marcacoes_repetidas(p_func, v_dia, v_dia) LOOP
        IF r.mrc_ind <> r.vencedora THEN
            UPDATE dbo.marcacoes SET mrc_status = dbo.tk_mrc_fora_das_faixas(), mrc_dataap = NULL, mrc_marc_index = 0,
                   mrc_index_forcado = 0
             WHERE mrc_ind = r.mrc_ind;
            v_repetidas := v_repetidas || r.mrc_ind;
        ELSIF r.dia IS NOT NULL THEN
            UPDATE dbo.marcacoes SET mrc_dataap = r.dia, mrc_marc_index = r.slot, mrc_index_forcado = 1,
                   mrc_status = CASE WHEN r.slot % 2 = 1 THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END
             WHERE mrc_ind = r.mrc_ind;
        END IF;
    END LOOP;
    SELECT array_agg(m.mrc_ind ORDER BY m.mrc_datahora, m.mrc_ind) INTO v_inds
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func AND NOT m.mrc_ind = ANY (v_repetidas)
       AND ((m.mrc_datahora BETWEEN (v_dia - 1)::timestamp AND (v_dia + 2)::timestamp
             AND m.mrc_status IN (dbo.tk_mrc_a_arquivar(), dbo.tk_mrc_fora_das_faixas()))
            OR (m.mrc_dataap = v_dia AND m.mrc_status <> dbo.tk_mrc_desconsiderada()));
    IF v_inds IS NULL THEN
        RETURN;
    END IF;
    FOR v_passo IN 1..2 LOOP
        FOREACH v_ind IN ARRAY v_inds LOOP
            CONTINUE WHEN v_ind = ANY (v_postas);
            SELECT m.mrc_cracha, m.mrc_pis, m.mrc_marc_index, m.mrc_dataap::date AS dataap,
                   m.mrc_index_forcado = 1 AND m.mrc_dataap = v_dia AND m.mrc_marc_index BETWEEN 1 AND 8
                   AND dbo.tk_mrc_no_dia(m.mrc_status) AS pessoa
              INTO r FROM dbo.marcacoes m WHERE m.mrc_ind = v_ind;
            IF v_passo = 1 THEN
                CONTINUE WHEN NOT r.pessoa;
                SELECT (ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5,
                              a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8])[r.mrc_marc_index] IS NULL
                  INTO v_livre FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data = v_dia;
                -- its slot taken: it goes with the others
                CONTINUE WHEN NOT coalesce(v_livre, false);
                v_postas := v_postas || v_ind;
            END IF;
            SELECT x.ret INTO v_st FROM dbo.importar_marcacao(
                p_func => p_func, p_mrc_ind => v_ind, p_calcular => 0, p_reimportando => 1,
                p_digitado => CASE WHEN r.mrc_cracha IS NULL AND r.mrc_pis IS NULL THEN 1 ELSE 0 END,
                p_mrc_index => CASE WHEN v_passo = 1 THEN r.mrc_marc_index ELSE 0 END, p_dataap => r.dataap,
                p_precalcular => false) x;
            IF dbo.tk_mrc_no_dia(v_st) THEN
                r_temmarcacao := 1;
                SELECT m.mrc_dataap::date INTO d FROM dbo.marcacoes m WHERE m.mrc_ind = v_ind;
                IF NOT d = ANY (v_dias) THEN
                    v_dias := v_dias || d;
                END IF;
            END IF;
        END LOOP;
        IF v_passo = 1 AND v_postas <> '{}' THEN
            PERFORM dbo.tk_dia_pessoas_em_ordem(p_func, v_dia);
        END IF;
    END LOOP;
    FOREACH d IN ARRAY v_dias LOOP
        PERFORM dbo.tk_pre_apontamento_dia(p_func, d);
    END LOOP;
END
$$;
GO

-- The state of a build of the days p_d1 to p_d2, read at once (step 2). r_marcacoes: the punches it
-- may file or put in order, in filing order (moment, key): those from the day before p_d1 to two
-- days after p_d2 and those filed into the days of the rows below. r_dias: the day rows, one a day
-- from r_de on: those the punches can reach, at least from two days before p_d1 to three days after
-- p_d2 (tk_dia_linha: with their pre-calculation rows, exceptions, closed marks and the places of
-- their schedules in r_expedientes). r_expedientes: the schedules of p_horarios (the range's days'
-- keys), then those of rows of other schedules, each part in key order, resolved (tk_expediente).
-- r_longe: some punch is filed on a day away from its moment (one kept in the slot a person gave it).
CREATE FUNCTION dbo.tk_dias_ler(p_func integer, p_d1 date, p_d2 date, p_horarios integer[],
    OUT r_de date, OUT r_dias dbo.tk_dia[], OUT r_marcacoes dbo.tk_marcacao[], OUT r_expedientes dbo.tk_expediente[],
    OUT r_longe boolean)
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    v_ate date;
    -- the keys of the range's schedules, and those of the rows' other schedules
    v_chaves integer[];
    v_outras integer[];
    k integer;
    v_repete boolean;
    x record;
BEGIN
    SELECT least(p_d1 - 2, min(m.mrc_dataap::date), min(m.mrc_datahora::date) - 1),
           greatest(p_d2 + 3, max(m.mrc_dataap::date), max(m.mrc_datahora::date) + 1)
      INTO r_de, v_ate
      FROM dbo.marcacoes m
     WHERE m.mrc_func = p_func
       AND (m.mrc_datahora BETWEEN (p_d1 - 1)::timestamp AND (p_d2 + 2)::timestamp
            OR m.mrc_dataap BETWEEN p_d1::timestamp AND p_d2::timestamp);
    SELECT coalesce(array_agg(dbo.tk_marcacao(mrc_ind => m.mrc_ind, datahora => m.mrc_datahora,
                                              dataap => m.mrc_dataap::date, status => m.mrc_status,
                                              marc_index => coalesce(m.mrc_marc_index, 0),
                                              digitada => m.mrc_cracha IS NULL AND m.mrc_pis IS NULL,
                                              forcada => m.mrc_index_forcado = 1, lida_dataap => m.mrc_dataap::date,
                                              lido_status => m.mrc_status,
                                              lido_marc_index => coalesce(m.mrc_marc_index, 0),
                                              lida_forcada => m.mrc_index_forcado = 1)), '{}'),
           coalesce(bool_or(m.mrc_datahora NOT BETWEEN (m.mrc_dataap::date - 1)::timestamp
                                               AND (m.mrc_dataap::date + 2)::timestamp), false),
           coalesce(bool_or(m.repete), false)
      INTO r_marcacoes, r_longe, v_repete
      FROM (SELECT m.mrc_ind, m.mrc_datahora, m.mrc_dataap, m.mrc_status, m.mrc_marc_index, m.mrc_cracha, m.mrc_pis,
                   m.mrc_index_forcado,
                   lag(m.mrc_datahora) OVER (ORDER BY m.mrc_datahora, m.mrc_ind) = m.mrc_datahora AS repete
              FROM dbo.marcacoes m
             WHERE m.mrc_func = p_func
               AND (m.mrc_datahora BETWEEN (p_d1 - 1)::timestamp AND (p_d2 + 2)::timestamp
                    OR m.mrc_dataap BETWEEN r_de::timestamp AND v_ate::timestamp)
             ORDER BY m.mrc_datahora, m.mrc_ind) m;
    -- an employee's punches of one minute: one counts, the others repeat it (seldom)
    IF v_repete THEN
        FOR x IN SELECT * FROM dbo.tk_marcacoes_repetidas(p_func, p_d1, p_d2) LOOP
            k := array_position(ARRAY(SELECT u.mrc_ind FROM unnest(r_marcacoes) u), x.mrc_ind);
            CONTINUE WHEN k IS NULL;
            IF x.mrc_ind <> x.vencedora THEN
                r_marcacoes[k].status := dbo.tk_mrc_fora_das_faixas();
                r_marcacoes[k].dataap := NULL;
                r_marcacoes[k].marc_index := 0;
                r_marcacoes[k].forcada := false;
                r_marcacoes[k].repetida := true;
            ELSIF x.dia IS NOT NULL THEN
                r_marcacoes[k].dataap := x.dia;
                r_marcacoes[k].marc_index := x.slot;
                r_marcacoes[k].forcada := true;
                r_marcacoes[k].status := CASE WHEN x.slot % 2 = 1 THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END;
            END IF;
        END LOOP;
    END IF;
    -- the range's schedules; a row's place is that of its schedule among them
    SELECT coalesce(array_agg(e.int_ind ORDER BY e.int_ind), '{}'),
           coalesce(array_agg(dbo.tk_expediente_de(e) ORDER BY e.int_ind), '{}')
      INTO v_chaves, r_expedientes
      FROM dbo.expedientes e WHERE e.int_ind = ANY (p_horarios);
    SELECT array_agg(dbo.tk_dia_linha(g.d, a, EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = g.d
                                                                                   AND c.cal_apontado = 1),
                                      e, EXISTS (SELECT 1 FROM dbo.hmovel hm WHERE hm.hrm_func = p_func AND hm.hrm_data = g.d
                                                                              AND trim(hm.hrm_tipoextra) IN ('E', 'F')),
                                      pa, array_position(v_chaves, a.apo_h)) ORDER BY g.d),
           array_agg(DISTINCT e.int_ind ORDER BY e.int_ind) FILTER (WHERE NOT e.int_ind = ANY (v_chaves))
      INTO r_dias, v_outras
      FROM generate_series(r_de, v_ate, interval '1 day') g0(t)
     CROSS JOIN LATERAL (SELECT g0.t::date AS d) g
      LEFT JOIN dbo.aponta a ON a.apo_func = p_func AND a.apo_data = g.d::timestamp
                            AND a.apo_data BETWEEN r_de::timestamp AND v_ate::timestamp
      LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
      LEFT JOIN dbo.preaponta pa ON pa.papo_func = p_func AND pa.papo_data = g.d::timestamp
                                 AND pa.papo_data BETWEEN r_de::timestamp AND v_ate::timestamp;
    -- rows of other schedules (one changed at the range's edge or since the rows were built): those
    -- schedules after the range's, the rows given their places
    IF v_outras IS NOT NULL THEN
        r_expedientes := r_expedientes
                         || ARRAY(SELECT dbo.tk_expediente_de(e) FROM dbo.expedientes e
                                   WHERE e.int_ind = ANY (v_outras) ORDER BY e.int_ind);
        FOR k IN 1..cardinality(r_dias) LOOP
            IF r_dias[k].apo_h = ANY (v_outras) THEN
                r_dias[k].expediente := cardinality(v_chaves) + array_position(v_outras, r_dias[k].apo_h);
            END IF;
        END LOOP;
    END IF;
END
$$;
GO

-- A day row kept in memory as its stored row (without a key: a new row takes the next one).
CREATE FUNCTION dbo.tk_dia_aponta(p_func integer, d dbo.tk_dia)
RETURNS dbo.aponta
LANGUAGE sql IMMUTABLE AS $$
    SELECT dbo.tk_aponta(apo_func => p_func, apo_data => d.apo_data, apo_hv => dbo.sdt_from_minutes(d.hv),
        apo_h1 => dbo.sdt_from_minutes(d.hora[1]), apo_h2 => dbo.sdt_from_minutes(d.hora[2]),
        apo_h3 => dbo.sdt_from_minutes(d.hora[3]), apo_h4 => dbo.sdt_from_minutes(d.hora[4]), apo_h => d.apo_h,
        apo_faixa11 => d.faixa_inicio[1], apo_faixa12 => d.faixa_fim[1],
        apo_faixa21 => d.faixa_inicio[2], apo_faixa22 => d.faixa_fim[2],
        apo_faixa31 => d.faixa_inicio[3], apo_faixa32 => d.faixa_fim[3],
        apo_faixa41 => d.faixa_inicio[4], apo_faixa42 => d.faixa_fim[4],
        apo_faixa51 => d.faixa_inicio[5], apo_faixa52 => d.faixa_fim[5],
        apo_faixa61 => d.faixa_inicio[6], apo_faixa62 => d.faixa_fim[6],
        apo_faixa71 => d.faixa_inicio[7], apo_faixa72 => d.faixa_fim[7],
        apo_faixa81 => d.faixa_inicio[8], apo_faixa82 => d.faixa_fim[8],
        apo_marcacao1 => d.marcacao[1], apo_marcacao2 => d.marcacao[2], apo_marcacao3 => d.marcacao[3],
        apo_marcacao4 => d.marcacao[4], apo_marcacao5 => d.marcacao[5], apo_marcacao6 => d.marcacao[6],
        apo_marcacao7 => d.marcacao[7], apo_marcacao8 => d.marcacao[8],
        apo_ocorrencia1 => d.ocorrencia[1], apo_ocorrencia2 => d.ocorrencia[2], apo_ocorrencia3 => d.ocorrencia[3],
        apo_ocorrencia4 => d.ocorrencia[4], apo_ocorrencia5 => d.ocorrencia[5], apo_ocorrencia6 => d.ocorrencia[6],
        apo_ocorrencia7 => d.ocorrencia[7], apo_ocorrencia8 => d.ocorrencia[8], apo_tipoextra => d.apo_tipoextra,
        apo_dsr => d.apo_dsr)
$$;
GO

-- Writes back what a build changed in its state (step 4, and each day the tables take it): the
-- pre-calculation rows taken away, the day rows written (new ones added in day order), the
-- pre-calculation rows written (new ones added in the order they were made, p_pre_ordem: the
-- places of their days) and each punch whose day, status or slot changed. The rows go to each
-- statement as arrays of the tables' own rows.
CREATE FUNCTION dbo.tk_dias_gravar(p_func integer, p_dias dbo.tk_dia[], p_marcacoes dbo.tk_marcacao[],
                                   p_pre_ordem integer[])
RETURNS integer
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
DECLARE
    d dbo.tk_dia;
    v_pa dbo.tk_pre;
    r integer;
    v_apagar timestamp[] := '{}';
    v_alterados dbo.aponta[] := '{}';
    v_novos dbo.aponta[] := '{}';
    v_pre dbo.preaponta[] := '{}';
    v_pre_novos dbo.preaponta[] := '{}';
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    -- the rows as the tables keep them (each row read into a variable once: its fields are then
    -- read without going through the array again)
    FOREACH d IN ARRAY p_dias LOOP
        IF d.pre_apagar THEN
            v_apagar := v_apagar || d.apo_data::timestamp;
        END IF;
        IF d.novo THEN
            v_novos := v_novos || dbo.tk_dia_aponta(p_func, d);
        ELSIF d.alterado THEN
            v_alterados := v_alterados || dbo.tk_dia_aponta(p_func, d);
        END IF;
        IF d.pre_alterado AND (d.pre).papo_ind IS NOT NULL THEN
            v_pa := d.pre;
            v_pre := v_pre || dbo.tk_pre_linha(v_pa);
        END IF;
    END LOOP;
    FOREACH r IN ARRAY p_pre_ordem LOOP
        v_pa := p_dias[r].pre;
        IF v_pa.papo_func IS NOT NULL THEN
            v_pre_novos := v_pre_novos || dbo.tk_pre_linha(v_pa);
        END IF;
    END LOOP;

    IF v_apagar <> '{}' THEN
        DELETE FROM dbo.preaponta pa WHERE pa.papo_func = p_func AND pa.papo_data = ANY (v_apagar);
    END IF;
    IF v_alterados <> '{}' THEN
        UPDATE dbo.aponta a SET
            apo_h = u.apo_h, apo_tipoextra = u.apo_tipoextra, apo_dsr = u.apo_dsr, apo_h1 = u.apo_h1, apo_h2 = u.apo_h2,
            apo_h3 = u.apo_h3, apo_h4 = u.apo_h4, apo_hv = u.apo_hv,
            apo_faixa11 = u.apo_faixa11, apo_faixa12 = u.apo_faixa12, apo_faixa21 = u.apo_faixa21, apo_faixa22 = u.apo_faixa22,
            apo_faixa31 = u.apo_faixa31, apo_faixa32 = u.apo_faixa32, apo_faixa41 = u.apo_faixa41, apo_faixa42 = u.apo_faixa42,
            apo_faixa51 = u.apo_faixa51, apo_faixa52 = u.apo_faixa52, apo_faixa61 = u.apo_faixa61, apo_faixa62 = u.apo_faixa62,
            apo_faixa71 = u.apo_faixa71, apo_faixa72 = u.apo_faixa72, apo_faixa81 = u.apo_faixa81, apo_faixa82 = u.apo_faixa82,
            apo_marcacao1 = u.apo_marcacao1, apo_marcacao2 = u.apo_marcacao2, apo_marcacao3 = u.apo_marcacao3,
            apo_marcacao4 = u.apo_marcacao4, apo_marcacao5 = u.apo_marcacao5, apo_marcacao6 = u.apo_marcacao6,
            apo_marcacao7 = u.apo_marcacao7, apo_marcacao8 = u.apo_marcacao8,
            apo_ocorrencia1 = u.apo_ocorrencia1, apo_ocorrencia2 = u.apo_ocorrencia2, apo_ocorrencia3 = u.apo_ocorrencia3,
            apo_ocorrencia4 = u.apo_ocorrencia4, apo_ocorrencia5 = u.apo_ocorrencia5, apo_ocorrencia6 = u.apo_ocorrencia6,
            apo_ocorrencia7 = u.apo_ocorrencia7, apo_ocorrencia8 = u.apo_ocorrencia8
          FROM unnest(v_alterados) u
         WHERE a.apo_func = p_func AND a.apo_data = u.apo_data;
    END IF;
    IF v_novos <> '{}' THEN
        -- in the order of the arrays: new rows take their keys in that order
        INSERT INTO dbo.aponta OVERRIDING USER VALUE SELECT u.* FROM unnest(v_novos) u;
    END IF;
    IF v_pre <> '{}' THEN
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
          FROM unnest(v_pre) u
         WHERE pa.papo_ind = u.papo_ind;
    END IF;
    IF v_pre_novos <> '{}' THEN
        INSERT INTO dbo.preaponta OVERRIDING USER VALUE SELECT u.* FROM unnest(v_pre_novos) u;
    END IF;
    UPDATE dbo.marcacoes m SET mrc_dataap = u.dataap, mrc_status = u.status, mrc_marc_index = u.marc_index,
           mrc_index_forcado = CASE WHEN u.forcada THEN 1 ELSE 0 END
      FROM unnest(p_marcacoes) u
     WHERE (u.dataap IS DISTINCT FROM u.lida_dataap OR u.status <> u.lido_status OR u.marc_index <> u.lido_marc_index
            OR u.forcada IS DISTINCT FROM u.lida_forcada)
       AND m.mrc_ind = u.mrc_ind;
    RETURN 0;
END
$$;
GO

-- The Calculo rows of the range, from the totals the build kept (step 4): those that stand, then
-- the new ones in day order. Their plans are kept: planned for each range's array they cost more
-- than the writes.
CREATE FUNCTION dbo.tk_calculos_gravar(p_func integer, p_totais dbo.tk_totais[])
RETURNS integer
LANGUAGE plpgsql SET plan_cache_mode = force_generic_plan AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_totais = '{}' THEN
        RETURN 0;
    END IF;
    UPDATE dbo.calculo cc SET
        cal_atrb = dbo.sdt_from_minutes(t.atrb), cal_tempo = dbo.sdt_from_minutes(t.tempo),
        cal_trab = dbo.sdt_from_minutes(t.trab), cal_trabn = dbo.sdt_from_minutes(t.trabn),
        cal_abono = dbo.sdt_from_minutes(t.abono), cal_abono_noturno = dbo.sdt_from_minutes(t.abono_noturno),
        cal_faltahora = dbo.sdt_from_minutes(t.faltahora), cal_desconto = dbo.sdt_from_minutes(t.desconto),
        cal_extra = dbo.sdt_from_minutes(t.extra), cal_extran = dbo.sdt_from_minutes(t.extran),
        cal_extraf = dbo.sdt_from_minutes(t.extraf), cal_extranf = dbo.sdt_from_minutes(t.extranf),
        cal_noturno = dbo.sdt_from_minutes(t.noturno),
        cal_dsr = dbo.sdt_from_minutes(t.dsr), cal_ddsr = dbo.sdt_from_minutes(t.ddsr),
        cal_marc_extra1 = t.marc_extra[1], cal_marc_extra2 = t.marc_extra[2], cal_marc_extra3 = t.marc_extra[3],
        cal_marc_extra4 = t.marc_extra[4], cal_marc_atraso1 = t.marc_atraso[1], cal_marc_atraso2 = t.marc_atraso[2],
        cal_marc_atraso3 = t.marc_atraso[3], cal_marc_atraso4 = t.marc_atraso[4]
      FROM unnest(p_totais) t
     WHERE NOT t.novo AND cc.cal_func = p_func AND cc.cal_data = t.cal_data::timestamp;
    INSERT INTO dbo.calculo (cal_func, cal_data, cal_atrb, cal_tempo, cal_trab, cal_trabn, cal_abono, cal_abono_noturno,
                             cal_faltahora, cal_desconto, cal_extra, cal_extran, cal_extraf, cal_extranf, cal_noturno,
                             cal_dsr, cal_ddsr, cal_marc_extra1, cal_marc_extra2, cal_marc_extra3, cal_marc_extra4,
                             cal_marc_atraso1, cal_marc_atraso2, cal_marc_atraso3, cal_marc_atraso4)
    SELECT p_func, t.cal_data, dbo.sdt_from_minutes(t.atrb), dbo.sdt_from_minutes(t.tempo), dbo.sdt_from_minutes(t.trab),
           dbo.sdt_from_minutes(t.trabn), dbo.sdt_from_minutes(t.abono), dbo.sdt_from_minutes(t.abono_noturno),
           dbo.sdt_from_minutes(t.faltahora), dbo.sdt_from_minutes(t.desconto), dbo.sdt_from_minutes(t.extra),
           dbo.sdt_from_minutes(t.extran), dbo.sdt_from_minutes(t.extraf), dbo.sdt_from_minutes(t.extranf),
           dbo.sdt_from_minutes(t.noturno), dbo.sdt_from_minutes(t.dsr), dbo.sdt_from_minutes(t.ddsr),
           t.marc_extra[1], t.marc_extra[2], t.marc_extra[3], t.marc_extra[4],
           t.marc_atraso[1], t.marc_atraso[2], t.marc_atraso[3], t.marc_atraso[4]
      FROM unnest(p_totais) WITH ORDINALITY t
     WHERE t.novo OR NOT EXISTS (SELECT 1 FROM dbo.calculo cc WHERE cc.cal_func = p_func AND cc.cal_data = t.cal_data::timestamp)
     ORDER BY t.ordinality;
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
    SELECT md5(concat_ws('|', 'dia-2',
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

-- The part of a build of p_d1 to p_d2: the employee's part, the dates, the punches the build may
-- file or move (from two days before to three days after, and those filed into those days), the
-- day rows, results and pre-calculations of every day they may be filed into, the schedules of
-- those rows, and the justifications and hour-bank entries of the dates.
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

-- Step 1 of a build (see the top of this file): the range p_data1 to p_data2 of the employee and
-- what is read once for it. An employee who does not exist loses all his rows (ret -1); one whose
-- days a build left unchanged and that nothing changed since is left alone (ret 0), except in a
-- build from scratch (p_de_novo), which keeps no fingerprint.
CREATE FUNCTION dbo.tk_dias_preparar(p_func integer, p_data1 timestamp, p_data2 timestamp, p_tempdsr integer,
                                     p_por_marcacao boolean, p_de_novo boolean DEFAULT false)
RETURNS dbo.tk_periodo
LANGUAGE plpgsql AS $$
DECLARE
    f record;
    p dbo.tk_periodo;
    v_fora integer;
BEGIN
    SELECT * INTO f FROM dbo.funcionarios WHERE func_ind = p_func;
    IF NOT FOUND THEN
        DELETE FROM dbo.aponta WHERE apo_func = p_func;
        DELETE FROM dbo.calculo WHERE cal_func = p_func;
        DELETE FROM dbo.preaponta WHERE papo_func = p_func;
        DELETE FROM dbo.bcohoras WHERE bco_func = p_func;
        DELETE FROM dbo.bcohorasdesconsiderados WHERE bcod_func = p_func;
        DELETE FROM dbo.apontaimpressao WHERE apoi_func = p_func;
        p.ret := -1;
        RETURN p;
    END IF;

    -- one builder per employee at a time; punch filing takes the same lock, and as every writer with
    -- a bounded wait: an employee another session holds longer is busy (nothing of his is built)
    PERFORM dbo.tk_bloquear_funcionario(p_func);

    p.d1 := p_data1::date;
    p.d2 := coalesce(p_data2, p_data1)::date;
    -- the days outside the contract go, and the punches filed into them with them; a punch they
    -- put out may belong to the contract's first or last day (a night's exit), which is then built
    -- too, as the filing of that punch after the change would have filed it
    IF f.func_dt_adm IS NOT NULL AND p.d1 < f.func_dt_adm::date THEN
        p.d1 := f.func_dt_adm::date;
        IF EXISTS (SELECT 1 FROM dbo.aponta WHERE apo_func = p_func AND apo_data < p.d1) THEN
            v_fora := dbo.tk_remover_dias(p_func, NULL, p.d1 - 1);
            IF v_fora > 0 AND p.d2 < p.d1
               AND EXISTS (SELECT 1 FROM dbo.aponta WHERE apo_func = p_func AND apo_data = p.d1) THEN
                p.d2 := p.d1;
            END IF;
        END IF;
    END IF;
    IF p_data2 IS NOT NULL AND f.func_dt_dem IS NOT NULL AND p.d2 > f.func_dt_dem::date THEN
        p.d2 := f.func_dt_dem::date;
        IF EXISTS (SELECT 1 FROM dbo.aponta WHERE apo_func = p_func AND apo_data > p.d2) THEN
            v_fora := dbo.tk_remover_dias(p_func, p.d2 + 1, NULL);
            IF v_fora > 0 AND p.d1 > p.d2
               AND EXISTS (SELECT 1 FROM dbo.aponta WHERE apo_func = p_func AND apo_data = p.d2) THEN
                p.d1 := p.d2;
            END IF;
        END IF;
    END IF;

    -- the period's rows as they stand: only each day's own step adds its Calculo and Aponta rows,
    -- and nothing here closes a day
    SELECT coalesce(array_agg(c.cal_data::timestamp) FILTER (WHERE c.cal_apontado = 1), '{}'),
           coalesce(array_agg(c.cal_data::timestamp), '{}')
      INTO p.fechados, p.com_calculo
      FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data BETWEEN p.d1 AND p.d2;
    -- days built before: left alone when their last build changed nothing and nothing changed since
    p.impressoes := NOT p_de_novo AND coalesce(f.func_bcohoras, 0) = 0 AND coalesce(f.func_descdsr, 0) = 0
                    AND EXISTS (SELECT 1 FROM dbo.aponta a WHERE a.apo_func = p_func AND a.apo_data BETWEEN p.d1 AND p.d2);
    IF p.impressoes THEN
        SELECT i.apoi_impressao INTO p.imp_guardada FROM dbo.apontaimpressao i
         WHERE i.apoi_func = p_func AND i.apoi_data = p.d1;
        p.imp_func := dbo.tk_impressao_codigo() || '|' || dbo.tk_impressao_funcionario(p_func) || '|' || p_tempdsr
                      || '|' || coalesce(p_data2::text, '');
        p.imp_antes := dbo.tk_impressao_periodo(p_func, p.d1, p.d2, p.imp_func);
        IF p.imp_guardada = p.imp_antes THEN
            p.ret := 0;
            RETURN p;
        END IF;
    END IF;

    -- a weekly rest counted from DSR day to DSR day reads the day rows on the tables
    SELECT p_tempdsr = 1 AND f.func_descdsr = 1 AND coalesce(pr.par_modo_calculo_ddsr, 0) <> 0 INTO p.sincronizar
      FROM (SELECT 1) um LEFT JOIN dbo.parametros pr ON pr.par_ind = f.func_tabparam;
    p.sincronizar := coalesce(p.sincronizar, false) OR p_por_marcacao;
    SELECT array_agg(dbo.tk_dia_horario(dia => t.dia, horario => t.ret, tipoextra => t.r_tipoextra, dsr => t.r_dsr,
                                         feriado => t.r_feriado) ORDER BY t.dia)
      INTO p.horarios
      FROM dbo.tk_expediente_periodo(p_func, p.d1, p.d2) t;
    SELECT coalesce(array_agg(js.jus_data::timestamp), '{}') INTO p.justificados
      FROM dbo.justificativas js WHERE js.jus_func = p_func AND js.jus_data BETWEEN p.d1 AND p.d2;
    SELECT coalesce(array_agg(b.bco_data::timestamp) FILTER (WHERE dbo.tk_bco_automatico(b.bco_status)), '{}'),
           coalesce(array_agg(b.bco_data::timestamp) FILTER (WHERE dbo.tk_bco_manual(b.bco_status)), '{}')
      INTO p.bco_auto, p.bco_manual
      FROM dbo.bcohoras b WHERE b.bco_func = p_func AND b.bco_data BETWEEN p.d1 AND p.d2;
    SELECT coalesce(array_agg(x2.bcod_data::timestamp), '{}') INTO p.desconsiderados
      FROM dbo.bcohorasdesconsiderados x2 WHERE x2.bcod_func = p_func AND x2.bcod_data BETWEEN p.d1 AND p.d2;
    RETURN p;
END
$$;
GO

-- Step 3a of a build: the day row d as its day starts, and the start of its totals. The row takes
-- the day's schedule (h; e resolved, NULL for a day code, p_expediente its place among the build's)
-- with its times and bands dated on the day, its punches emptied; its pre-calculation row starts
-- clean (a day code keeps none). The totals start with the hours due, the weekly-rest value (held
-- as discounted for an employee whose rest may be discounted, until the batch decides), a workday
-- as a full absence until punches arrive (nothing on a day of whole-day overtime), and the day's
-- justification.
CREATE FUNCTION dbo.tk_dia_iniciar(p_func integer, d dbo.tk_dia, h dbo.tk_dia_horario, e dbo.tk_expediente,
                                   p_expediente integer, f dbo.tk_funcionario_calculo, p_justificado boolean,
                                   OUT r_dia dbo.tk_dia, OUT r_inicio dbo.tk_totais)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d0 integer := dbo.sdt_minutes(d.apo_data::timestamp);
    v_tipoextra text := coalesce(trim(h.tipoextra), '');
    v_faixa1 timestamp[];
    v_faixa2 timestamp[];
    v_pre dbo.tk_pre := d.pre;
    v_pre_alterado boolean := d.pre_alterado;
    v_atrb integer := 0;
    v_ddsr integer := 0;
    v_dsr integer := 0;
    j record;
BEGIN
    IF h.horario > 0 THEN
        v_atrb := e.atrb;
        v_faixa1 := ARRAY[dbo.sdt_from_minutes(d0 + e.faixa_inicio[1]), dbo.sdt_from_minutes(d0 + e.faixa_inicio[2]),
            dbo.sdt_from_minutes(d0 + e.faixa_inicio[3]), dbo.sdt_from_minutes(d0 + e.faixa_inicio[4]),
            dbo.sdt_from_minutes(d0 + e.faixa_inicio[5]), dbo.sdt_from_minutes(d0 + e.faixa_inicio[6]),
            dbo.sdt_from_minutes(d0 + e.faixa_inicio[7]), dbo.sdt_from_minutes(d0 + e.faixa_inicio[8])];
        v_faixa2 := ARRAY[dbo.sdt_from_minutes(d0 + e.faixa_fim[1]), dbo.sdt_from_minutes(d0 + e.faixa_fim[2]),
            dbo.sdt_from_minutes(d0 + e.faixa_fim[3]), dbo.sdt_from_minutes(d0 + e.faixa_fim[4]),
            dbo.sdt_from_minutes(d0 + e.faixa_fim[5]), dbo.sdt_from_minutes(d0 + e.faixa_fim[6]),
            dbo.sdt_from_minutes(d0 + e.faixa_fim[7]), dbo.sdt_from_minutes(d0 + e.faixa_fim[8])];
        -- a rebuilt day starts from a clean pre-calculation row
        IF v_pre.papo_func IS NOT NULL THEN
            v_pre := dbo.tk_pre(papo_ind => v_pre.papo_ind, papo_func => v_pre.papo_func, papo_data => v_pre.papo_data,
                                periodo1_ausente => coalesce(e.periodo1_ausente, 0),
                                periodo2_ausente => e.periodo2_ausente);
            v_pre_alterado := true;
        END IF;
    ELSE
        v_faixa1 := array_fill(NULL::timestamp, ARRAY[8]);
        v_faixa2 := v_faixa1;
        IF v_pre.papo_func IS NOT NULL THEN
            -- a day code takes no punches: nothing of an earlier build may linger
            d.pre_apagar := d.pre_apagar OR v_pre.papo_ind IS NOT NULL;
            v_pre := NULL;
            v_pre_alterado := false;
        END IF;
    END IF;
    r_dia := dbo.tk_dia(apo_data => d.apo_data, existe => true, apontado => d.apontado, apo_h => h.horario,
        expediente => p_expediente, apo_tipoextra => v_tipoextra, apo_dsr => coalesce(h.dsr, 0),
        hora => ARRAY[d0 + e.hora[1], d0 + e.hora[2], d0 + e.hora[3], d0 + e.hora[4]],
        hv => CASE WHEN e.tipotempo = 'V' THEN e.hv END, faixa_inicio => v_faixa1, faixa_fim => v_faixa2,
        faixa_menor => least(v_faixa1[1], v_faixa1[2], v_faixa1[3], v_faixa1[4], v_faixa1[5], v_faixa1[6], v_faixa1[7],
                             v_faixa1[8]),
        faixa_maior => greatest(v_faixa2[1], v_faixa2[2], v_faixa2[3], v_faixa2[4], v_faixa2[5], v_faixa2[6],
                                v_faixa2[7], v_faixa2[8]),
        marcacao => array_fill(NULL::timestamp, ARRAY[8]), ocorrencia => array_fill(NULL::character(1), ARRAY[8]),
        excecao => d.excecao, intervalo_auto => coalesce(e.intervalo_auto, false),
        intervalo_saida => CASE WHEN e.intervalo_auto THEN dbo.sdt_add(d.apo_data::timestamp, e.intervalo_saida) END,
        intervalo_volta => CASE WHEN e.intervalo_auto THEN dbo.sdt_add(d.apo_data::timestamp, e.intervalo_volta) END,
        compensarintervalo => coalesce(e.compensarintervalo, false),
        tolerancia_diaria => coalesce(e.tolerancia_diaria, false), pre => v_pre, novo => d.novo OR NOT d.existe,
        alterado => true, pre_alterado => v_pre_alterado, pre_apagar => d.pre_apagar);

    -- the weekly rest's value
    IF r_dia.apo_dsr = 1 THEN
        IF f.descdsr THEN
            v_ddsr := coalesce(CASE WHEN h.feriado THEN f.valor_dsr_feriado END, f.valordsr, 0);
        ELSE
            v_dsr := coalesce(CASE WHEN h.feriado THEN f.valor_dsr_feriado END, f.valordsr, 0);
        END IF;
    END IF;
    -- the hours due; a workday as a full absence until punches arrive (nothing on a day of
    -- whole-day overtime); the weekly rest's values
    r_inicio := dbo.tk_totais(cal_data => d.apo_data, tempo => v_atrb,
                              atrb => CASE WHEN v_tipoextra IN ('E', 'F') THEN 0 ELSE v_atrb END,
                              faltahora => CASE WHEN v_tipoextra IN ('E', 'F') THEN 0 ELSE v_atrb END,
                              desconto => CASE WHEN v_tipoextra IN ('E', 'F') THEN 0 ELSE v_atrb END,
                              dsr => v_dsr, ddsr => v_ddsr);
    IF h.horario > 0 AND p_justificado THEN
        j := dbo.calcular_justificativa(p_func, d.apo_data::timestamp, dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(0),
            dbo.sdt_from_minutes(r_inicio.desconto), dbo.sdt_from_minutes(r_inicio.faltahora), dbo.sdt_from_minutes(0));
        r_inicio.abono := coalesce(dbo.sdt_minutes(j.r_abono), 0);
        r_inicio.extra := coalesce(dbo.sdt_minutes(j.r_extra), 0);
        r_inicio.extran := coalesce(dbo.sdt_minutes(j.r_extran), 0);
        r_inicio.desconto := coalesce(dbo.sdt_minutes(j.r_desconto), 0);
        r_inicio.faltahora := coalesce(dbo.sdt_minutes(j.r_faltahora), 0);
        r_inicio.abono_noturno := coalesce(dbo.sdt_minutes(j.r_noturno), 0);
        IF r_inicio.abono_noturno > 0 THEN
            r_inicio.noturno := r_inicio.abono_noturno;
        END IF;
    END IF;
END
$$;
GO

-- A punch as the filing leaves it, at place p_posicao among the build's: in day p_dia's slot p_slot
-- with status p_status (outside every band, no day and slot 0: filed nowhere), the slot a person's
-- when p_forcada (a slot is stored).
CREATE FUNCTION dbo.tk_marcacao_arquivada(m dbo.tk_marcacao, p_posicao integer, p_dia date, p_status integer,
                                          p_slot integer, p_forcada boolean)
RETURNS dbo.tk_marcacao
LANGUAGE sql IMMUTABLE AS $$
    SELECT dbo.tk_marcacao(posicao => p_posicao, mrc_ind => m.mrc_ind, datahora => m.datahora, dataap => p_dia,
                           status => p_status, marc_index => p_slot, digitada => m.digitada,
                           forcada => p_forcada AND p_slot > 0, lida_dataap => m.lida_dataap,
                           lido_status => m.lido_status, lido_marc_index => m.lido_marc_index,
                           lida_forcada => m.lida_forcada)
$$;
GO

-- The punches put in order (p_movidas: as they are then, each with its place; tk_dia_ordenar) put
-- into the build's (p_marcacoes), and their places added to those of the punches changed
-- (p_posicoes).
CREATE FUNCTION dbo.tk_marcacoes_movidas(INOUT p_marcacoes dbo.tk_marcacao[], INOUT p_posicoes integer[],
                                         p_movidas dbo.tk_marcacao[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    k integer;
    w integer;
BEGIN
    FOR k IN 1..cardinality(p_movidas) LOOP
        w := (p_movidas[k]).posicao;
        p_marcacoes[w] := p_movidas[k];
        IF NOT w = ANY (p_posicoes) THEN
            p_posicoes := p_posicoes || w;
        END IF;
    END LOOP;
END
$$;
GO

-- The step both passes of filing a day share: day row v with punch m in its slot n, holding the
-- punch's moment and letter ("I" typed or recorded, "O" a clock's), marked changed. The punch
-- itself is filed there by tk_marcacao_arquivada (odd slot an entry, even an exit; a variable day
-- stores slot 0).
CREATE FUNCTION dbo.tk_dia_por_marcacao(v dbo.tk_dia, m dbo.tk_marcacao, n integer)
RETURNS dbo.tk_dia
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    v.marcacao[n] := m.datahora;
    v.ocorrencia[n] := CASE WHEN m.digitada THEN 'I' ELSE 'O' END;
    v.alterado := true;
    RETURN v;
END
$$;
GO

-- The first pass of filing day p_dia: the punches a person put into a slot of the day (places
-- p_pessoa), each into that slot while it is free there (taken: it goes with the second pass),
-- then put in time order among themselves with the lunch break their slot 1 assumes after them.
-- p_dias from p_de, p_marcacoes the build's punches; p_linhas, p_posicoes: the places of the rows
-- and punches changed. r_postas: the punches it filed.
CREATE FUNCTION dbo.tk_dia_arquivar_pessoas(p_dia date, p_de date, INOUT p_dias dbo.tk_dia[],
                                            INOUT p_marcacoes dbo.tk_marcacao[], INOUT p_linhas integer[],
                                            INOUT p_posicoes integer[], p_pessoa integer[], OUT r_postas integer[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    q integer;
    r integer;
    m dbo.tk_marcacao;
    s record;
    x record;
BEGIN
    r_postas := '{}';
    FOREACH q IN ARRAY p_pessoa LOOP
        m := p_marcacoes[q];
        -- its own slot only
        s := dbo.tk_marcacao_slot(m.datahora, true, true, m.marc_index, m.dataap, p_dias[m.dataap - p_de + 1], NULL,
                                  NULL, NULL);
        CONTINUE WHEN s.r_slot = 0;
        r_postas := r_postas || q;
        r := s.r_dia - p_de + 1;
        IF NOT r = ANY (p_linhas) THEN
            p_linhas := p_linhas || r;
        END IF;
        p_marcacoes[q] := dbo.tk_marcacao_arquivada(m, q, s.r_dia, dbo.tk_mrc_do_slot(s.r_slot),
                                                     CASE WHEN p_dias[r].hv IS NOT NULL THEN 0 ELSE s.r_slot END,
                                                     s.r_forcada);
        p_dias[r] := dbo.tk_dia_por_marcacao(p_dias[r], m, s.r_slot);
    END LOOP;
    IF r_postas <> '{}' THEN
        r := p_dia - p_de + 1;
        x := dbo.tk_dia_ordenar(p_dias[r], p_marcacoes);
        p_dias[r] := dbo.tk_intervalo_assumido(x.r_dia);
        IF cardinality(x.r_marcacoes) > 0 THEN
            SELECT y.p_marcacoes, y.p_posicoes INTO p_marcacoes, p_posicoes
              FROM dbo.tk_marcacoes_movidas(p_marcacoes, p_posicoes, x.r_marcacoes) y;
        END IF;
    END IF;
END
$$;
GO

-- Step 3b of a build: the punches of day p_dia filed again as importar_marcacao refiles them,
-- without the badge and PIS look-ups: those not filed yet (to be filed, outside every band) from
-- the day before to two days after, and those already filed into this day (not disregarded). They
-- go in two passes: tk_dia_arquivar_pessoas, the punches a person put into a slot of this day
-- (typed into it or moved there), each into that slot while it is free, and then put in time order
-- among themselves (the lunch break a slot 1 assumes after them); then the loop faixas below,
-- every other one in filing order (moment, key) through the bands (tk_marcacao_slot; none: outside
-- every band, no day), a slot a band chose before chosen again, and only where it keeps its row in
-- order. A person's punch whose slot another punch holds goes with the second pass and loses its
-- mark. Both put a punch into its row by tk_dia_por_marcacao. So the day's slots depend on
-- its punches, its schedule and what a person chose, not on the order the punches came in. Each
-- day that took punches is then pre-calculated once, over all its slots (tk_slots_calculo,
-- tk_pre_dia). Whatever puts punches in order (tk_dia_ordenar) gives them to tk_marcacoes_movidas.
-- Given the state (p_dias from p_de; p_marcacoes, from p_q0 the first punch that may belong to the
-- day; p_expedientes, the schedules by the rows' places); returned: whether some punch was filed,
-- the rows and the punches that changed with their new values (each punch with its place), the
-- days whose pre-calculation row was made (places of p_dias, in the order they were made), and the
-- first punch for the next day.
CREATE FUNCTION dbo.tk_dia_arquivar(p_func integer, p_dia date, p_de date, p_dias dbo.tk_dia[],
    p_marcacoes dbo.tk_marcacao[], p_q0 integer, p_longe boolean, p_expedientes dbo.tk_expediente[],
    f dbo.tk_funcionario_calculo,
    OUT r_arquivou boolean, OUT r_dias dbo.tk_dia[], OUT r_marcacoes dbo.tk_marcacao[], OUT r_pre_novos integer[],
    OUT r_q0 integer)
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    np integer := coalesce(array_length(p_marcacoes, 1), 0);
    -- the day's punches (places in p_marcacoes), those a person put into a slot of the day and
    -- those of them that took it, and the places of the rows and punches changed
    sel integer[] := '{}';
    pessoa integer[] := '{}';
    postas integer[] := '{}';
    linhas integer[] := '{}';
    posicoes integer[];
    q integer;
    m dbo.tk_marcacao;
    v dbo.tk_dia;
    s record;
    x record;
    r integer;
    n integer;
BEGIN
    r_pre_novos := '{}';
    -- the day's punches in filing order
    r_q0 := p_q0;
    WHILE r_q0 <= np AND p_marcacoes[r_q0].datahora < (p_dia - 1)::timestamp LOOP
        r_q0 := r_q0 + 1;
    END LOOP;
    q := r_q0;
    WHILE q <= np AND p_marcacoes[q].datahora <= (p_dia + 2)::timestamp LOOP
        IF NOT coalesce(p_marcacoes[q].repetida, false)
           AND (p_marcacoes[q].status IN (dbo.tk_mrc_a_arquivar(), dbo.tk_mrc_fora_das_faixas())
                OR (p_marcacoes[q].dataap = p_dia AND p_marcacoes[q].status <> dbo.tk_mrc_desconsiderada())) THEN
            sel := sel || q;
        END IF;
        q := q + 1;
    END LOOP;
    IF p_longe THEN
        sel := ARRAY(SELECT DISTINCT g FROM (SELECT unnest(sel) UNION ALL
                                             SELECT u.ordinality::integer FROM unnest(p_marcacoes) WITH ORDINALITY u
                                              WHERE u.dataap = p_dia AND u.status <> dbo.tk_mrc_desconsiderada()) t(g)
                      ORDER BY g);
    END IF;
    posicoes := sel;
    FOREACH q IN ARRAY sel LOOP
        IF p_marcacoes[q].forcada AND p_marcacoes[q].dataap = p_dia AND p_marcacoes[q].marc_index BETWEEN 1 AND 8
           AND dbo.tk_mrc_no_dia(p_marcacoes[q].status) THEN
            pessoa := pessoa || q;
        END IF;
    END LOOP;

    -- the first pass: a person's slots
    IF pessoa <> '{}' THEN
        x := dbo.tk_dia_arquivar_pessoas(p_dia, p_de, p_dias, p_marcacoes, linhas, posicoes, pessoa);
        p_dias := x.p_dias;
        p_marcacoes := x.p_marcacoes;
        linhas := x.p_linhas;
        posicoes := x.p_posicoes;
        postas := x.r_postas;
    END IF;
    -- The second pass: every other punch of the day, in filing order, through the bands of the
    -- rows it can reach (tk_marcacao_slot, from the day before its date to the day after): into the
    -- slot a band gives it, or outside every band (no day, slot 0). A first slot taken on a row
    -- that assumes the lunch break brings the break in. (A loop of its own here, not a function:
    -- it runs for every day built, and handing it the build's rows would cost more than it does.)
    <<faixas>>
    FOREACH q IN ARRAY sel LOOP
        CONTINUE faixas WHEN q = ANY (postas);
        m := p_marcacoes[q];
        s := dbo.tk_marcacao_slot(m.datahora, false, true, 0, m.dataap, NULL, p_dias[m.datahora::date - p_de],
                                  p_dias[m.datahora::date - p_de + 1], p_dias[m.datahora::date - p_de + 2]);
        n := s.r_slot;
        IF n = 0 THEN
            p_marcacoes[q] := dbo.tk_marcacao_arquivada(m, q, NULL, dbo.tk_mrc_fora_das_faixas(), 0, false);
            CONTINUE faixas;
        END IF;
        r := s.r_dia - p_de + 1;
        IF NOT r = ANY (linhas) THEN
            linhas := linhas || r;
        END IF;
        v := dbo.tk_dia_por_marcacao(p_dias[r], m, n);
        p_marcacoes[q] := dbo.tk_marcacao_arquivada(m, q, s.r_dia, dbo.tk_mrc_do_slot(n),
                                                     CASE WHEN v.hv IS NOT NULL THEN 0 ELSE n END, s.r_forcada);
        IF n = 1 AND v.intervalo_auto THEN
            v := dbo.tk_intervalo_assumido(v);
        END IF;
        p_dias[r] := v;
    END LOOP faixas;

    -- each day that took punches, computed once over all its slots
    FOREACH r IN ARRAY linhas LOOP
        v := p_dias[r];
        x := dbo.tk_pre_dia(p_func, v, dbo.tk_slots_calculo(v.marcacao, v.ocorrencia, v.hv IS NOT NULL,
                                                            v.compensarintervalo),
                            p_expedientes, f, p_marcacoes);
        p_dias[r] := x.r_dia;
        IF x.r_novo THEN
            r_pre_novos := r_pre_novos || r;
        END IF;
        IF cardinality(x.r_marcacoes) > 0 THEN
            SELECT y.p_marcacoes, y.p_posicoes INTO p_marcacoes, posicoes
              FROM dbo.tk_marcacoes_movidas(p_marcacoes, posicoes, x.r_marcacoes) y;
        END IF;
    END LOOP;
    r_arquivou := linhas <> '{}';
    r_dias := '{}';
    FOREACH r IN ARRAY linhas LOOP
        r_dias := r_dias || p_dias[r];
    END LOOP;
    r_marcacoes := '{}';
    FOREACH q IN ARRAY posicoes LOOP
        r_marcacoes := r_marcacoes || p_marcacoes[q];
    END LOOP;
END
$$;
GO

-- Step 3c of a build: the totals of day d (its row as the filing left it, with its schedule e and
-- the start of its totals p_inicio). A day some punch was filed into, or with a manual hour-bank
-- entry, is totalled by tk_totais_dia; any other keeps its start, less what the automatic hour
-- bank takes, and its weekly-rest window is registered when it is justified or a weekly rest (only
-- for an employee whose rest may be discounted). r_totais.sem_extras: the daily tolerance took the
-- day's overtime spans away, and r_pre is the pre-calculation row without them. r_sem_pre: the
-- filing left the day without punches, and its pre-calculation row goes (the day is totalled
-- without it), as a day no punch reached has none: the rows do not depend on where the punches
-- passed through.
CREATE FUNCTION dbo.tk_dia_totalizar(p_func integer, p dbo.tk_periodo, p_tempdsr integer, f dbo.tk_funcionario_calculo,
                                     p_par dbo.parametros, d dbo.tk_dia, e dbo.tk_expediente, p_inicio dbo.tk_totais,
                                     p_arquivou boolean, OUT r_totais dbo.tk_totais, OUT r_pre dbo.tk_pre,
                                     OUT r_sem_pre boolean)
LANGUAGE plpgsql AS $$
DECLARE
    v_dia timestamp := d.apo_data::timestamp;
    v_justificado boolean := v_dia = ANY (p.justificados);
    v_auto boolean := v_dia = ANY (p.bco_auto);
    v_nulos integer[] := ARRAY[NULL, NULL, NULL, NULL]::integer[];
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    r_sem_pre := d.marcacao[1] IS NULL AND (d.pre).papo_func IS NOT NULL AND array_remove(d.marcacao, NULL) = '{}';
    IF r_sem_pre THEN
        d.pre := NULL;
    END IF;
    IF p_arquivou OR v_dia = ANY (p.bco_manual) THEN
        r_totais := dbo.tk_totais_dia(p_func, d.apo_data, p_tempdsr, NULL, p_inicio.tempo, f, v_justificado,
                                      v_dia = ANY (p.bco_manual), v_auto, d.apo_tipoextra,
                                      coalesce(d.apo_h > 0 AND e.tolerancia_diaria, false), e.minatr_diaria,
                                      e.minext_diaria, d.pre, p_par);
        IF r_totais.sem_extras THEN
            r_pre := d.pre;
            r_pre.extra_inicio := v_nulos; r_pre.extra_fim := v_nulos;
            r_pre.extrareal_inicio := v_nulos; r_pre.extrareal_fim := v_nulos;
        END IF;
    ELSE
        r_totais := p_inicio;
        -- the weekly-rest windows are only kept for employees whose rest is discounted
        IF p_tempdsr = 1 AND f.descdsr AND (v_justificado OR d.apo_dsr = 1) THEN
            PERFORM dbo.dsr_adicionar_data(p_func, v_dia);
        END IF;
        IF f.bcohoras THEN
            IF r_totais.faltahora = 0 AND v_auto THEN
                DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = dbo.tk_bco_falta();
            END IF;
            IF r_totais.desconto = 0 AND v_auto THEN
                DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND bco_status = dbo.tk_bco_desc();
            END IF;
            -- a day with nothing to post and no automatic entry to replace is left alone
            IF NOT v_dia = ANY (p.desconsiderados)
               AND (v_auto OR coalesce(r_totais.faltahora, 0) > 0 OR coalesce(r_totais.desconto, 0) > 0
                    OR coalesce(r_totais.extra, 0) > 0 OR coalesce(r_totais.extran, 0) > 0) THEN
                r_totais := dbo.tk_bancohoras_dia(p_func, d.apo_data, p_par, false, r_totais);
            END IF;
        ELSIF v_auto THEN
            DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data = v_dia AND dbo.tk_bco_automatico(bco_status);
        END IF;
    END IF;
    -- the start of the day's Calculo row stays as the day began
    r_totais.cal_data := d.apo_data;
    r_totais.novo := NOT v_dia = ANY (p.com_calculo);
    r_totais.tempo := p_inicio.tempo;
    r_totais.abono_noturno := p_inicio.abono_noturno;
    r_totais.dsr := p_inicio.dsr;
    r_totais.ddsr := p_inicio.ddsr;
END
$$;
GO

-- Step 5 of a build: the fingerprint of a build that changed nothing is kept (the next build of the
-- same range that finds it leaves the days alone); one that changed something drops the old one.
CREATE FUNCTION dbo.tk_impressao_guardar(p_func integer, p dbo.tk_periodo)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF NOT p.impressoes THEN
        RETURN 0;
    END IF;
    IF dbo.tk_impressao_periodo(p_func, p.d1, p.d2, p.imp_func) = p.imp_antes THEN
        INSERT INTO dbo.apontaimpressao (apoi_func, apoi_data, apoi_impressao) VALUES (p_func, p.d1, p.imp_antes)
            ON CONFLICT (apoi_func, apoi_data) DO UPDATE SET apoi_impressao = excluded.apoi_impressao;
    ELSIF p.imp_guardada IS NOT NULL THEN
        DELETE FROM dbo.apontaimpressao WHERE apoi_func = p_func AND apoi_data = p.d1;
    END IF;
    RETURN 0;
END
$$;
GO

-- A build from scratch (p_de_novo of tk_construir_dias, once the state is read): what the bands
-- chose on the range's open days p.d1 to p.d2 is forgotten. The punches filed there by band go back
-- to be filed (status 0, no day, no slot); the rows keep only the punches a person put into a slot
-- of a fixed day, each in its slot, put in time order among themselves (with the lunch break a slot
-- 1 assumes); of two a person put into one slot the earlier keeps it and the other goes back to be
-- filed. The build then files them day after day in filing order, as the import of the punches in
-- the order of their moments onto the emptied days files them.
CREATE FUNCTION dbo.tk_dias_de_novo(p dbo.tk_periodo, p_de date, INOUT p_dias dbo.tk_dia[],
                                    INOUT p_marcacoes dbo.tk_marcacao[])
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v dbo.tk_dia;
    m dbo.tk_marcacao;
    k integer;
    r integer;
    n integer;
    linhas integer[] := '{}';
    x record;
BEGIN
    FOR r IN 1..coalesce(array_length(p_dias, 1), 0) LOOP
        v := p_dias[r];
        IF v.existe AND NOT v.apontado AND v.apo_data BETWEEN p.d1 AND p.d2 THEN
            v.marcacao := array_fill(NULL::timestamp, ARRAY[8]);
            v.ocorrencia := array_fill(NULL::character(1), ARRAY[8]);
            v.alterado := true;
            p_dias[r] := v;
        END IF;
    END LOOP;
    FOR k IN 1..coalesce(array_length(p_marcacoes, 1), 0) LOOP
        m := p_marcacoes[k];
        CONTINUE WHEN m.dataap IS NULL OR m.dataap NOT BETWEEN p.d1 AND p.d2 OR NOT dbo.tk_mrc_no_dia(m.status);
        r := m.dataap - p_de + 1;
        v := p_dias[r];
        CONTINUE WHEN NOT v.existe OR v.apontado;
        n := m.marc_index;
        IF m.forcada AND n BETWEEN 1 AND 8 AND v.hv IS NULL AND v.marcacao[n] IS NULL THEN
            v.marcacao[n] := m.datahora;
            v.ocorrencia[n] := CASE WHEN m.digitada THEN 'I' ELSE 'O' END;
            p_dias[r] := v;
            IF NOT r = ANY (linhas) THEN
                linhas := linhas || r;
            END IF;
        ELSE
            m.status := dbo.tk_mrc_a_arquivar();
            m.dataap := NULL;
            m.marc_index := 0;
            m.forcada := false;
            p_marcacoes[k] := m;
        END IF;
    END LOOP;
    -- as the first pass of each day leaves them: in time order, with the lunch break their slot 1
    -- assumes
    FOREACH r IN ARRAY linhas LOOP
        x := dbo.tk_dia_ordenar(p_dias[r], p_marcacoes);
        p_dias[r] := dbo.tk_intervalo_assumido(x.r_dia);
        FOR k IN 1..cardinality(x.r_marcacoes) LOOP
            p_marcacoes[(x.r_marcacoes[k]).posicao] := x.r_marcacoes[k];
        END LOOP;
    END LOOP;
END
$$;
GO

-- The day builder over an employee's days p_data1 to p_data2: the driver of the steps at the top of
-- this file. Each day goes in two passes (v_passo), its row and punches (a, b), then its totals (c);
-- the state is read (step 2) before the first day, and again when the tables took it between the
-- passes: p_por_marcacao files each day's punches through reimportar_marcacoes, one by one on the
-- tables, as the reference the filing in memory is held to, and a weekly rest counted from DSR day
-- to DSR day reads the day rows on the tables (p.sincronizar). p_de_novo: a build from scratch
-- (tk_dias_de_novo), every slot a band chose on the range's days chosen again from nothing.
CREATE FUNCTION dbo.tk_construir_dias(p_func integer, p_data1 timestamp, p_data2 timestamp, p_tempdsr integer,
                                      p_por_marcacao boolean, p_de_novo boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    p dbo.tk_periodo;
    f dbo.tk_funcionario_calculo;
    v_par dbo.parametros;
    -- the state: the day rows from de on, the punches in filing order (from q0 those that may still
    -- belong to a day), the schedules met (each row holds its schedule's place) and their keys; the
    -- days whose pre-calculation row is new (places in dias), in the order they were made
    de date;
    dias dbo.tk_dia[];
    marcacoes dbo.tk_marcacao[];
    q0 integer;
    longe boolean;
    expedientes dbo.tk_expediente[];
    chaves integer[];
    pre_ordem integer[];
    -- the Calculo rows of the range, written after the loop
    calculos dbo.tk_totais[] := '{}';
    v_i integer;
    v_passo integer;
    v_dia date;
    r0 integer;
    h dbo.tk_dia_horario;
    e dbo.tk_expediente;
    v_expediente integer;
    v_inicio dbo.tk_totais;
    v_arquivou boolean;
    x record;
    k integer;
    v_de_novo_feito boolean := false;
BEGIN
    -- 1.
    p := dbo.tk_dias_preparar(p_func, p_data1, p_data2, p_tempdsr, p_por_marcacao, p_de_novo);
    IF p.ret IS NOT NULL THEN
        RETURN p.ret;
    END IF;
    f := (SELECT dbo.tk_funcionario_calculo_linha(fu, pr) FROM dbo.funcionarios fu
           LEFT JOIN dbo.parametros pr ON pr.par_ind = fu.func_tabparam WHERE fu.func_ind = p_func);
    IF f.bcohoras THEN
        SELECT pr.* INTO v_par FROM dbo.funcionarios fu JOIN dbo.parametros pr ON pr.par_ind = fu.func_tabparam
         WHERE fu.func_ind = p_func;
    END IF;

    FOR v_i IN 0..p.d2 - p.d1 LOOP
        v_dia := p.d1 + v_i;
        CONTINUE WHEN v_dia::timestamp = ANY (p.fechados);
        FOR v_passo IN 1..2 LOOP
            IF dias IS NULL THEN
                -- 2.
                SELECT s.r_de, s.r_dias, s.r_marcacoes, s.r_expedientes, s.r_longe
                  INTO de, dias, marcacoes, expedientes, longe
                  FROM dbo.tk_dias_ler(p_func, p.d1, p.d2, ARRAY(SELECT t.horario FROM unnest(p.horarios) t)) s;
                chaves := ARRAY(SELECT u.int_ind FROM unnest(expedientes) u);
                q0 := 1;
                pre_ordem := '{}';
                IF p_de_novo AND NOT v_de_novo_feito THEN
                    SELECT z.p_dias, z.p_marcacoes INTO dias, marcacoes FROM dbo.tk_dias_de_novo(p, de, dias, marcacoes) z;
                    v_de_novo_feito := true;
                END IF;
            END IF;
            r0 := v_dia - de + 1;
            IF v_passo = 1 THEN
                h := p.horarios[v_i + 1];
                v_expediente := array_position(chaves, h.horario);
                e := NULL;
                IF h.horario > 0 THEN
                    IF v_expediente IS NULL THEN
                        RAISE EXCEPTION 'O expediente % do dia % não existe.', h.horario, to_char(v_dia, 'DD/MM/YYYY');
                    END IF;
                    e := expedientes[v_expediente];
                END IF;
                -- 3a.
                x := dbo.tk_dia_iniciar(p_func, dias[r0], h, e, v_expediente, f, v_dia::timestamp = ANY (p.justificados));
                dias[r0] := x.r_dia;
                v_inicio := x.r_inicio;
                -- 3b.
                v_arquivou := false;
                IF h.horario > 0 AND NOT p_por_marcacao THEN
                    x := dbo.tk_dia_arquivar(p_func, v_dia, de, dias, marcacoes, q0, longe, expedientes, f);
                    v_arquivou := x.r_arquivou;
                    q0 := x.r_q0;
                    FOR k IN 1..cardinality(x.r_dias) LOOP
                        dias[(x.r_dias[k]).apo_data - de + 1] := x.r_dias[k];
                    END LOOP;
                    FOR k IN 1..cardinality(x.r_marcacoes) LOOP
                        marcacoes[(x.r_marcacoes[k]).posicao] := x.r_marcacoes[k];
                    END LOOP;
                    FOREACH k IN ARRAY x.r_pre_novos LOOP
                        IF NOT k = ANY (pre_ordem) THEN
                            pre_ordem := pre_ordem || k;
                        END IF;
                    END LOOP;
                END IF;
                IF p.sincronizar THEN
                    -- the tables take the state, for the filing one by one or for the weekly rest that
                    -- reads them
                    PERFORM dbo.tk_dias_gravar(p_func, dias, marcacoes, pre_ordem);
                    IF h.horario > 0 AND p_por_marcacao THEN
                        v_arquivou := dbo.reimportar_marcacoes(p_func, v_dia::timestamp) = 1;
                    END IF;
                    dias := NULL;
                END IF;
            ELSE
                -- 3c.
                x := dbo.tk_dia_totalizar(p_func, p, p_tempdsr, f, v_par, dias[r0], e, v_inicio, v_arquivou);
                calculos := calculos || x.r_totais;
                IF x.r_sem_pre THEN
                    dias[r0].pre_apagar := dias[r0].pre_apagar OR (dias[r0].pre).papo_ind IS NOT NULL;
                    dias[r0].pre := NULL;
                    dias[r0].pre_alterado := false;
                END IF;
                IF (x.r_totais).sem_extras THEN
                    dias[r0].pre := x.r_pre;
                    dias[r0].pre_alterado := true;
                END IF;
            END IF;
        END LOOP;
    END LOOP;
    -- 4.
    IF dias IS NOT NULL THEN
        PERFORM dbo.tk_dias_gravar(p_func, dias, marcacoes, pre_ordem);
    END IF;
    PERFORM dbo.tk_calculos_gravar(p_func, calculos);
    -- a punch to be filed that no day of the build reached (the days around it have no schedule, a
    -- day off beside a holiday, or lie outside the range) is left as a filing that finds no band
    -- leaves it: outside every band, on no day. Every build whose days reach it files it again.
    UPDATE dbo.marcacoes m SET mrc_status = dbo.tk_mrc_fora_das_faixas(), mrc_dataap = NULL, mrc_marc_index = 0,
           mrc_index_forcado = 0
     WHERE m.mrc_func = p_func AND m.mrc_status = dbo.tk_mrc_a_arquivar()
       AND m.mrc_datahora BETWEEN (p.d1 - 1)::timestamp AND (p.d2 + 2)::timestamp
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = m.mrc_dataap
                                                    AND c.cal_apontado = 1);
    -- 5.
    PERFORM dbo.tk_impressao_guardar(p_func, p);
    RETURN 0;
END
$$;
GO

-- The employee's days p_de to p_ate built from scratch (tk_construir_dias with p_de_novo): the days
-- that have a row, in runs of consecutive days (a day the period never built gets no row here).
-- What files a punch outside a rebuild (the import, typing, moving) calls it when the day it left
-- may not be the one a rebuild gives, so every path leaves a day as a rebuild would. The weekly
-- rests are kept for the session's DSR bracket when one is open.
CREATE FUNCTION dbo.tk_dias_refazer(p_func integer, p_de date, p_ate date)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    t record;
    v_tempdsr integer := CASE WHEN to_regclass('pg_temp.dbtdescdsr') IS NULL THEN 0 ELSE 1 END;
BEGIN
    IF p_func IS NULL OR p_de IS NULL OR p_ate IS NULL THEN
        RETURN 0;
    END IF;
    FOR t IN SELECT min(g.d) AS d1, max(g.d) AS d2
               FROM (SELECT a.apo_data::date AS d, a.apo_data::date - (row_number() OVER (ORDER BY a.apo_data))::integer AS ilha
                       FROM dbo.aponta a
                      WHERE a.apo_func = p_func AND a.apo_data BETWEEN p_de::timestamp AND p_ate::timestamp) g
              GROUP BY g.ilha ORDER BY 1 LOOP
        PERFORM dbo.tk_construir_dias(p_func, t.d1::timestamp, t.d2::timestamp, v_tempdsr, false, true);
    END LOOP;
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

-- Removes an employee's day rows from p_de to p_ate (open bounds when NULL); closed days stay. The
-- punches filed into them are then filed nowhere (outside every band, no day, no slot, no person's
-- slot), as a filing that finds no day leaves a punch; returns how many.
CREATE FUNCTION dbo.tk_remover_dias(p_func integer, p_de date, p_ate date)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_fora integer;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    UPDATE dbo.marcacoes m SET mrc_status = dbo.tk_mrc_fora_das_faixas(), mrc_dataap = NULL, mrc_marc_index = 0,
           mrc_index_forcado = 0
     WHERE m.mrc_func = p_func AND m.mrc_dataap IS NOT NULL
       AND (p_de IS NULL OR m.mrc_dataap >= p_de) AND (p_ate IS NULL OR m.mrc_dataap <= p_ate)
       AND dbo.tk_mrc_no_dia(m.mrc_status)
       AND NOT EXISTS (SELECT 1 FROM dbo.calculo c WHERE c.cal_func = p_func AND c.cal_data = m.mrc_dataap AND c.cal_apontado = 1);
    GET DIAGNOSTICS v_fora = ROW_COUNT;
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
    RETURN v_fora;
END
$$;
GO
