-- What the day computation works on, by name: a schedule resolved for the computation, an
-- employee's settings, a day row and its pre-calculation kept in memory, a punch, the totals of a
-- day. Times and durations are whole minutes (integers) from 1900-01-01 00:00 unless a field says
-- otherwise; the stored rows keep their timestamps and hour texts, converted once on reading and
-- once on writing. Arrays indexed 1 to 4 or 1 to 8 are by punch slot.

-- A schedule (Expedientes) resolved once: its slot times and bands in minutes from the start of
-- the day it is dated on (a previous-day flag counts a day back; a fixed second time before the
-- first moves a day on), its texts of hours as minutes.
CREATE TYPE dbo.tk_expediente AS (
    int_ind integer,
    tipotempo text,              -- 'F' fixed, 'V' variable
    hora integer[],              -- slot times 1 to 4 (NULL on a variable schedule; 3 and 4 of a single period)
    faixa_inicio integer[],      -- the bands of slots 1 to 8 (a variable schedule repeats band 1)
    faixa_fim integer[],
    hv integer,                  -- the hours of a variable schedule (INT_HV)
    atrb integer,                -- hours due
    periodo1_ausente integer,    -- the absent periods a day of it starts with
    periodo2_ausente integer,
    intervalo_auto boolean,      -- the lunch break is assumed: slots 2 and 3 take its two times
    intervalo_saida integer,     -- those times, minutes of the base day (INT_HORA2, INT_HORA3)
    intervalo_volta integer,
    intervalo integer,           -- the length of that interval
    compensarintervalo boolean,  -- the compensated interval
    noturno_extendido integer,
    minext integer[],            -- tolerances of overtime and lateness of slots 1 to 4
    minatr integer[],
    tolerancia_diaria boolean,   -- the daily tolerance, and its lateness and overtime
    minatr_diaria integer,
    minext_diaria integer
);
GO

-- What the day computation reads of an employee and his parameter table.
CREATE TYPE dbo.tk_funcionario_calculo AS (
    func_ind integer,
    bcohoras boolean,                 -- in the hour bank
    descdsr boolean,                  -- the weekly rest may be discounted
    compensacao_diaria boolean,       -- PAR_TIPOCOMPENSACAO 'D'
    minnot integer,                   -- the night minimum
    noturno_termino integer,          -- the night's end, minutes of the day
    pagar_noturno_intervalo integer,
    valordsr integer,                 -- the weekly rest's value, and its value on a holiday (NULL: none)
    valor_dsr_feriado integer
);
GO

-- A day's pre-calculation row (PreAponta) in minutes; papo_func NULL: the day has none. A row
-- not written yet has no key.
CREATE TYPE dbo.tk_pre AS (
    papo_ind integer,
    papo_func integer,
    papo_data date,
    extrareal_inicio integer[],       -- spans of slots 1 to 4
    extrareal_fim integer[],
    extra_inicio integer[],
    extra_fim integer[],
    extran_inicio integer[],
    extran_fim integer[],
    atraso_inicio integer[],
    atraso_fim integer[],
    periodo1_ausente integer,
    periodo2_ausente integer,
    periodo_noturno integer[],        -- night hours of slots' periods 1 to 4
    intervalo_noturno integer,
    periodo_noturnotrab integer[],
    periodo_extra integer,
    intervalo_extra integer,
    intervalo_atraso integer,
    intervalo_extran integer,
    periodo1_trab integer,
    periodo2_trab integer
);
GO

-- A day row (Aponta) as the day builder keeps it, with what the filing reads beside it and what
-- the build changed.
CREATE TYPE dbo.tk_dia AS (
    apo_data date,
    existe boolean,                   -- the row stands (or is made by this build)
    apontado boolean,                 -- the day is closed
    apo_h integer,                    -- schedule key or day code
    apo_tipoextra text,
    apo_dsr integer,
    hora integer[],                   -- APO_H1 to APO_H4
    hv integer,                       -- APO_HV
    faixa_inicio timestamp[],         -- the bands of slots 1 to 8
    faixa_fim timestamp[],
    faixa_menor timestamp,            -- the earliest band start and the latest band end
    faixa_maior timestamp,
    marcacao timestamp[],             -- the punches of slots 1 to 8 and their occurrences
    ocorrencia character(1)[],
    excecao boolean,                  -- a day-off or extra-day exception
    intervalo_auto boolean,           -- its schedule's assumed lunch break, with its two punches
    intervalo_saida timestamp,
    intervalo_volta timestamp,
    compensarintervalo boolean,
    tolerancia_diaria boolean,        -- its schedule's daily tolerance
    pre dbo.tk_pre,
    novo boolean,                     -- written by this build: a new row, a changed row
    alterado boolean,
    pre_alterado boolean,             -- its pre-calculation row changed, or is taken away
    pre_apagar boolean
);
GO

-- A punch (Marcacoes) as the day builder files it, with the day, status and slot it was read with.
CREATE TYPE dbo.tk_marcacao AS (
    mrc_ind integer,
    datahora timestamp,
    dataap date,
    status integer,
    marc_index integer,
    digitada boolean,                 -- typed: neither badge nor PIS
    forcada boolean,                  -- its slot a person's: typed into it or moved there
    lida_dataap date,
    lido_status integer,
    lido_marc_index integer
);
GO

-- The totals of a day (Calculo), with the start the day builder gives a day (hours due, night
-- allowance, weekly rest, discounted weekly rest) and, for the rows it writes, the day and whether
-- the row is new. sem_extras: the daily tolerance took the day's overtime spans away.
CREATE TYPE dbo.tk_totais AS (
    cal_data date,
    novo boolean,
    tempo integer,
    atrb integer,
    trab integer,
    trabn integer,
    abono integer,
    abono_noturno integer,
    faltahora integer,
    desconto integer,
    extra integer,
    extran integer,
    extraf integer,
    extranf integer,
    noturno integer,
    dsr integer,
    ddsr integer,
    marc_extra integer[],             -- the marks of slots 1 to 4
    marc_atraso integer[],
    sem_extras boolean
);
GO

-- A day's schedule as the range's resolution gives it (tk_expediente_periodo): schedule key or day
-- code, extra type, weekly rest, and whether the day is a holiday of the employee.
CREATE TYPE dbo.tk_dia_horario AS (
    dia date,
    horario integer,
    tipoextra text,
    dsr integer,
    feriado boolean
);
GO

-- What a build of an employee's days reads once for the range: the days d1 to d2 (admission and
-- dismissal applied), each day's schedule, the days that stand closed, that have a Calculo row, a
-- justification, automatic or manual hour-bank entries, or a disregarded automatic bank; whether
-- the tables must take the state every day (sincronizar); the fingerprints. ret: the build ends
-- at once with it (-1 no employee; 0 nothing changed since a build that changed nothing).
CREATE TYPE dbo.tk_periodo AS (
    ret integer,
    d1 date,
    d2 date,
    horarios dbo.tk_dia_horario[],
    fechados timestamp[],
    com_calculo timestamp[],
    justificados timestamp[],
    bco_auto timestamp[],
    bco_manual timestamp[],
    desconsiderados timestamp[],
    sincronizar boolean,
    impressoes boolean,
    imp_func text,
    imp_antes text,
    imp_guardada text
);
GO

-- The schedule resolved from its row (see tk_expediente): a variable schedule repeats band 1 in
-- every slot and owes its hours; a fixed one its periods (the second period only when it has two).
-- Each time of the schedule counts a day back when its previous-day flag is set.
CREATE FUNCTION dbo.tk_expediente_de(e dbo.expedientes)
RETURNS dbo.tk_expediente
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    x dbo.tk_expediente;
    dois boolean := coalesce(e.int_periodo_unico, 0) = 0;
    m integer;
BEGIN
    IF e.int_ind IS NULL THEN
        RETURN NULL;
    END IF;
    x.int_ind := e.int_ind;
    x.tipotempo := e.int_tipotempo;
    x.hv := coalesce(dbo.fn_hourlongtominute(e.int_hv), 0);
    IF e.int_tipotempo = 'V' THEN
        x.hora := ARRAY[NULL, NULL, NULL, NULL]::integer[];
        x.faixa_inicio := array_fill(dbo.sdt_minutes(e.int_faixa11) - CASE WHEN e.int_ant_faixa11 = 1 THEN 1440 ELSE 0 END,
                                     ARRAY[8]);
        x.faixa_fim := array_fill(dbo.sdt_minutes(e.int_faixa12) - CASE WHEN e.int_ant_faixa12 = 1 THEN 1440 ELSE 0 END,
                                  ARRAY[8]);
        x.atrb := x.hv;
        x.periodo1_ausente := x.hv;
    ELSE
        x.hora := ARRAY[dbo.sdt_minutes(e.int_hora1) - CASE WHEN e.int_ant_hora1 = 1 THEN 1440 ELSE 0 END,
                        dbo.sdt_minutes(e.int_hora2) - CASE WHEN e.int_ant_hora2 = 1 THEN 1440 ELSE 0 END,
                        CASE WHEN dois THEN dbo.sdt_minutes(e.int_hora3) - CASE WHEN e.int_ant_hora3 = 1 THEN 1440 ELSE 0 END END,
                        CASE WHEN dois THEN dbo.sdt_minutes(e.int_hora4) - CASE WHEN e.int_ant_hora4 = 1 THEN 1440 ELSE 0 END END];
        IF x.hora[2] < x.hora[1] THEN
            x.hora[2] := x.hora[2] + 1440;
        END IF;
        x.faixa_inicio := ARRAY[dbo.sdt_minutes(e.int_faixa11) - CASE WHEN e.int_ant_faixa11 = 1 THEN 1440 ELSE 0 END,
            dbo.sdt_minutes(e.int_faixa21) - CASE WHEN e.int_ant_faixa21 = 1 THEN 1440 ELSE 0 END,
            CASE WHEN dois THEN dbo.sdt_minutes(e.int_faixa31) - CASE WHEN e.int_ant_faixa31 = 1 THEN 1440 ELSE 0 END END,
            CASE WHEN dois THEN dbo.sdt_minutes(e.int_faixa41) - CASE WHEN e.int_ant_faixa41 = 1 THEN 1440 ELSE 0 END END,
            NULL, NULL, NULL, NULL];
        x.faixa_fim := ARRAY[dbo.sdt_minutes(e.int_faixa12) - CASE WHEN e.int_ant_faixa12 = 1 THEN 1440 ELSE 0 END,
            dbo.sdt_minutes(e.int_faixa22) - CASE WHEN e.int_ant_faixa22 = 1 THEN 1440 ELSE 0 END,
            CASE WHEN dois THEN dbo.sdt_minutes(e.int_faixa32) - CASE WHEN e.int_ant_faixa32 = 1 THEN 1440 ELSE 0 END END,
            CASE WHEN dois THEN dbo.sdt_minutes(e.int_faixa42) - CASE WHEN e.int_ant_faixa42 = 1 THEN 1440 ELSE 0 END END,
            NULL, NULL, NULL, NULL];
        x.atrb := x.hora[2] - x.hora[1] + CASE WHEN dois THEN coalesce(x.hora[4] - x.hora[3], 0) ELSE 0 END;
        x.periodo1_ausente := x.hora[2] - x.hora[1];
        IF dois THEN
            -- the second period's length as the schedule stores it
            x.periodo2_ausente := dbo.sdt_minutes(e.int_hora4) - dbo.sdt_minutes(e.int_hora3);
        END IF;
    END IF;
    x.intervalo_auto := coalesce(e.int_intervalo_auto = 1, false);
    x.intervalo_saida := dbo.sdt_minutes(e.int_hora2);
    x.intervalo_volta := dbo.sdt_minutes(e.int_hora3);
    x.intervalo := coalesce(x.intervalo_volta - x.intervalo_saida, 0);
    x.compensarintervalo := coalesce(e.int_compensarintervalo = 1, false);
    x.noturno_extendido := coalesce(e.int_noturno_extendido, 0);
    -- the tolerances: a schedule mostly gives them all one value, whose text is read once
    m := dbo.fn_hourlongtominute(e.int_minext1);
    x.minext := ARRAY[m,
        CASE WHEN e.int_minext2 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minext2) END,
        CASE WHEN e.int_minext3 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minext3) END,
        CASE WHEN e.int_minext4 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minext4) END];
    x.minatr := ARRAY[CASE WHEN e.int_minatr1 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minatr1) END,
        CASE WHEN e.int_minatr2 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minatr2) END,
        CASE WHEN e.int_minatr3 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minatr3) END,
        CASE WHEN e.int_minatr4 = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minatr4) END];
    x.tolerancia_diaria := coalesce(e.int_tolerancia_diaria = 1, false);
    x.minatr_diaria := CASE WHEN e.int_minatr_diaria = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minatr_diaria) END;
    x.minext_diaria := CASE WHEN e.int_minext_diaria = e.int_minext1 THEN m ELSE dbo.fn_hourlongtominute(e.int_minext_diaria) END;
    RETURN x;
END
$$;
GO

-- The employee's settings as the day computation reads them, from his row and his parameter table
-- (NULL when he has none: its fields are NULL).
CREATE FUNCTION dbo.tk_funcionario_calculo_linha(f dbo.funcionarios, pr dbo.parametros)
RETURNS dbo.tk_funcionario_calculo
LANGUAGE sql IMMUTABLE AS $$
    SELECT ROW(f.func_ind, f.func_bcohoras = 1, f.func_descdsr = 1, pr.par_tipocompensacao = 'D',
               dbo.sdt_minutes(pr.par_minnot), dbo.sdt_minutes(pr.par_noturno_termino) % 1440,
               pr.par_pagar_noturno_intervalo, dbo.sdt_minutes(f.func_valordsr),
               CASE WHEN trim(pr.par_valor_dsr_feriado) <> '' THEN dbo.fn_hourlongtominute(pr.par_valor_dsr_feriado)::integer END
           )::dbo.tk_funcionario_calculo
$$;
GO

-- A stored pre-calculation row in minutes, and back.
CREATE FUNCTION dbo.tk_pre_de(pa dbo.preaponta)
RETURNS dbo.tk_pre
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pa.papo_func IS NOT NULL THEN ROW(pa.papo_ind, pa.papo_func, pa.papo_data::date,
        ARRAY[dbo.sdt_minutes(pa.papo_extrareal1_inicio), dbo.sdt_minutes(pa.papo_extrareal2_inicio),
              dbo.sdt_minutes(pa.papo_extrareal3_inicio), dbo.sdt_minutes(pa.papo_extrareal4_inicio)],
        ARRAY[dbo.sdt_minutes(pa.papo_extrareal1_fim), dbo.sdt_minutes(pa.papo_extrareal2_fim),
              dbo.sdt_minutes(pa.papo_extrareal3_fim), dbo.sdt_minutes(pa.papo_extrareal4_fim)],
        ARRAY[dbo.sdt_minutes(pa.papo_extra1_inicio), dbo.sdt_minutes(pa.papo_extra2_inicio),
              dbo.sdt_minutes(pa.papo_extra3_inicio), dbo.sdt_minutes(pa.papo_extra4_inicio)],
        ARRAY[dbo.sdt_minutes(pa.papo_extra1_fim), dbo.sdt_minutes(pa.papo_extra2_fim),
              dbo.sdt_minutes(pa.papo_extra3_fim), dbo.sdt_minutes(pa.papo_extra4_fim)],
        ARRAY[dbo.sdt_minutes(pa.papo_extran1_inicio), dbo.sdt_minutes(pa.papo_extran2_inicio),
              dbo.sdt_minutes(pa.papo_extran3_inicio), dbo.sdt_minutes(pa.papo_extran4_inicio)],
        ARRAY[dbo.sdt_minutes(pa.papo_extran1_fim), dbo.sdt_minutes(pa.papo_extran2_fim),
              dbo.sdt_minutes(pa.papo_extran3_fim), dbo.sdt_minutes(pa.papo_extran4_fim)],
        ARRAY[dbo.sdt_minutes(pa.papo_atraso1_inicio), dbo.sdt_minutes(pa.papo_atraso2_inicio),
              dbo.sdt_minutes(pa.papo_atraso3_inicio), dbo.sdt_minutes(pa.papo_atraso4_inicio)],
        ARRAY[dbo.sdt_minutes(pa.papo_atraso1_fim), dbo.sdt_minutes(pa.papo_atraso2_fim),
              dbo.sdt_minutes(pa.papo_atraso3_fim), dbo.sdt_minutes(pa.papo_atraso4_fim)],
        dbo.sdt_minutes(pa.papo_periodo1_ausente), dbo.sdt_minutes(pa.papo_periodo2_ausente),
        ARRAY[dbo.sdt_minutes(pa.papo_periodo1_noturno), dbo.sdt_minutes(pa.papo_periodo2_noturno),
              dbo.sdt_minutes(pa.papo_periodo3_noturno), dbo.sdt_minutes(pa.papo_periodo4_noturno)],
        dbo.sdt_minutes(pa.papo_intervalo_noturno),
        ARRAY[dbo.sdt_minutes(pa.papo_periodo1_noturnotrab), dbo.sdt_minutes(pa.papo_periodo2_noturnotrab),
              dbo.sdt_minutes(pa.papo_periodo3_noturnotrab), dbo.sdt_minutes(pa.papo_periodo4_noturnotrab)],
        dbo.sdt_minutes(pa.papo_periodo_extra), dbo.sdt_minutes(pa.papo_intervalo_extra),
        dbo.sdt_minutes(pa.papo_intervalo_atraso), dbo.sdt_minutes(pa.papo_intervalo_extran),
        dbo.sdt_minutes(pa.papo_periodo1_trab), dbo.sdt_minutes(pa.papo_periodo2_trab))::dbo.tk_pre END
$$;
GO

CREATE FUNCTION dbo.tk_pre_linha(p dbo.tk_pre)
RETURNS dbo.preaponta
LANGUAGE sql IMMUTABLE AS $$
    SELECT ROW(p.papo_ind, p.papo_func, p.papo_data,
        dbo.sdt_from_minutes(p.extrareal_inicio[1]), dbo.sdt_from_minutes(p.extrareal_fim[1]),
        dbo.sdt_from_minutes(p.extrareal_inicio[2]), dbo.sdt_from_minutes(p.extrareal_fim[2]),
        dbo.sdt_from_minutes(p.extrareal_inicio[3]), dbo.sdt_from_minutes(p.extrareal_fim[3]),
        dbo.sdt_from_minutes(p.extrareal_inicio[4]), dbo.sdt_from_minutes(p.extrareal_fim[4]),
        dbo.sdt_from_minutes(p.extra_inicio[1]), dbo.sdt_from_minutes(p.extra_fim[1]),
        dbo.sdt_from_minutes(p.extra_inicio[2]), dbo.sdt_from_minutes(p.extra_fim[2]),
        dbo.sdt_from_minutes(p.extra_inicio[3]), dbo.sdt_from_minutes(p.extra_fim[3]),
        dbo.sdt_from_minutes(p.extra_inicio[4]), dbo.sdt_from_minutes(p.extra_fim[4]),
        dbo.sdt_from_minutes(p.extran_inicio[1]), dbo.sdt_from_minutes(p.extran_fim[1]),
        dbo.sdt_from_minutes(p.extran_inicio[2]), dbo.sdt_from_minutes(p.extran_fim[2]),
        dbo.sdt_from_minutes(p.extran_inicio[3]), dbo.sdt_from_minutes(p.extran_fim[3]),
        dbo.sdt_from_minutes(p.extran_inicio[4]), dbo.sdt_from_minutes(p.extran_fim[4]),
        dbo.sdt_from_minutes(p.atraso_inicio[1]), dbo.sdt_from_minutes(p.atraso_fim[1]),
        dbo.sdt_from_minutes(p.atraso_inicio[2]), dbo.sdt_from_minutes(p.atraso_fim[2]),
        dbo.sdt_from_minutes(p.atraso_inicio[3]), dbo.sdt_from_minutes(p.atraso_fim[3]),
        dbo.sdt_from_minutes(p.atraso_inicio[4]), dbo.sdt_from_minutes(p.atraso_fim[4]),
        dbo.sdt_from_minutes(p.periodo1_ausente), dbo.sdt_from_minutes(p.periodo2_ausente),
        dbo.sdt_from_minutes(p.periodo_noturno[1]), dbo.sdt_from_minutes(p.periodo_noturno[2]),
        dbo.sdt_from_minutes(p.periodo_noturno[3]), dbo.sdt_from_minutes(p.periodo_noturno[4]),
        dbo.sdt_from_minutes(p.intervalo_noturno),
        dbo.sdt_from_minutes(p.periodo_noturnotrab[1]), dbo.sdt_from_minutes(p.periodo_noturnotrab[2]),
        dbo.sdt_from_minutes(p.periodo_noturnotrab[3]), dbo.sdt_from_minutes(p.periodo_noturnotrab[4]),
        dbo.sdt_from_minutes(p.periodo_extra), dbo.sdt_from_minutes(p.intervalo_extra),
        dbo.sdt_from_minutes(p.intervalo_atraso), dbo.sdt_from_minutes(p.intervalo_extran),
        dbo.sdt_from_minutes(p.periodo1_trab), dbo.sdt_from_minutes(p.periodo2_trab))::dbo.preaponta
$$;
GO

-- A day row as the day computation keeps it, from the stored row a (NULL: the day has none) with
-- beside it whether the day is closed and, for the day builder, its schedule's row (for the
-- assumed lunch break and the compensated interval), whether it has a day-off or extra-day
-- exception and its pre-calculation row (NULL when not wanted).
CREATE FUNCTION dbo.tk_dia_linha(p_data date, a dbo.aponta, p_apontado boolean, e dbo.expedientes, p_excecao boolean,
                                 pa dbo.preaponta)
RETURNS dbo.tk_dia
LANGUAGE sql IMMUTABLE AS $$
    SELECT ROW(p_data, a.apo_ind IS NOT NULL, p_apontado, a.apo_h, a.apo_tipoextra::text, a.apo_dsr,
        ARRAY[dbo.sdt_minutes(a.apo_h1), dbo.sdt_minutes(a.apo_h2), dbo.sdt_minutes(a.apo_h3), dbo.sdt_minutes(a.apo_h4)],
        dbo.sdt_minutes(a.apo_hv),
        ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
              a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81]::timestamp[],
        ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
              a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82]::timestamp[],
        least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
              a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81),
        greatest(a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                 a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82),
        ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
              a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8]::timestamp[],
        ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, a.apo_ocorrencia3, a.apo_ocorrencia4,
              a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7, a.apo_ocorrencia8],
        p_excecao, coalesce(e.int_intervalo_auto = 1, false),
        CASE WHEN e.int_intervalo_auto = 1 THEN dbo.sdt_add(p_data::timestamp, dbo.sdt_minutes(e.int_hora2)) END,
        CASE WHEN e.int_intervalo_auto = 1 THEN dbo.sdt_add(p_data::timestamp, dbo.sdt_minutes(e.int_hora3)) END,
        coalesce(e.int_compensarintervalo = 1, false), coalesce(e.int_tolerancia_diaria = 1, false), dbo.tk_pre_de(pa),
        false, false, false, false)::dbo.tk_dia
$$;
GO
