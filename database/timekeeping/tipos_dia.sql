-- What the day computation works on, by name: a schedule resolved for the computation, an
-- employee's settings, a day row and its pre-calculation kept in memory, a punch, the totals of a
-- day. Times and durations are whole minutes (integers) from 1900-01-01 00:00 unless a field says
-- otherwise; the stored rows keep their timestamps and hour texts, converted once on reading and
-- once on writing. Arrays indexed 1 to 4 or 1 to 8 are by punch slot.

-- Each type has a constructor of its name whose parameters are its fields, by name and with the
-- value a field starts with as default: rows are built by field name (f => value) and a new field
-- is one parameter more here. Each is one SQL expression, put inline in its callers' expressions
-- by the planner, so a row built by name costs what ROW(...) costs. Only the constructors list the
-- fields in their order, and a test holds each to its type.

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

CREATE FUNCTION dbo.tk_funcionario_calculo(func_ind integer DEFAULT NULL, bcohoras boolean DEFAULT NULL,
    descdsr boolean DEFAULT NULL, compensacao_diaria boolean DEFAULT NULL, minnot integer DEFAULT NULL,
    noturno_termino integer DEFAULT NULL, pagar_noturno_intervalo integer DEFAULT NULL, valordsr integer DEFAULT NULL,
    valor_dsr_feriado integer DEFAULT NULL)
RETURNS dbo.tk_funcionario_calculo
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(func_ind, bcohoras, descdsr, compensacao_diaria, minnot, noturno_termino, pagar_noturno_intervalo,
               valordsr, valor_dsr_feriado)::dbo.tk_funcionario_calculo
$$;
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

-- A row starts clean: no span, nothing absent, no night hours, nothing worked.
CREATE FUNCTION dbo.tk_pre(papo_ind integer DEFAULT NULL, papo_func integer DEFAULT NULL, papo_data date DEFAULT NULL,
    extrareal_inicio integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    extrareal_fim integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    extra_inicio integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    extra_fim integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    extran_inicio integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    extran_fim integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    atraso_inicio integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    atraso_fim integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[],
    periodo1_ausente integer DEFAULT 0, periodo2_ausente integer DEFAULT NULL,
    periodo_noturno integer[] DEFAULT ARRAY[NULL, NULL, NULL, NULL]::integer[], intervalo_noturno integer DEFAULT 0,
    periodo_noturnotrab integer[] DEFAULT ARRAY[0, 0, 0, 0], periodo_extra integer DEFAULT 0,
    intervalo_extra integer DEFAULT 0, intervalo_atraso integer DEFAULT 0, intervalo_extran integer DEFAULT 0,
    periodo1_trab integer DEFAULT 0, periodo2_trab integer DEFAULT 0)
RETURNS dbo.tk_pre
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(papo_ind, papo_func, papo_data, extrareal_inicio, extrareal_fim, extra_inicio, extra_fim, extran_inicio,
               extran_fim, atraso_inicio, atraso_fim, periodo1_ausente, periodo2_ausente, periodo_noturno,
               intervalo_noturno, periodo_noturnotrab, periodo_extra, intervalo_extra, intervalo_atraso,
               intervalo_extran, periodo1_trab, periodo2_trab)::dbo.tk_pre
$$;
GO

-- A day row (Aponta) as the day builder keeps it, with what the filing reads beside it and what
-- the build changed.
CREATE TYPE dbo.tk_dia AS (
    apo_data date,
    existe boolean,                   -- the row stands (or is made by this build)
    apontado boolean,                 -- the day is closed
    apo_h integer,                    -- schedule key or day code
    expediente integer,               -- the place of that schedule among the build's (none: NULL)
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

-- A row starts as one the build neither made nor changed, with nothing read beside it.
CREATE FUNCTION dbo.tk_dia(apo_data date DEFAULT NULL, existe boolean DEFAULT false, apontado boolean DEFAULT false,
    apo_h integer DEFAULT NULL, expediente integer DEFAULT NULL, apo_tipoextra text DEFAULT NULL,
    apo_dsr integer DEFAULT NULL,
    hora integer[] DEFAULT NULL, hv integer DEFAULT NULL, faixa_inicio timestamp[] DEFAULT NULL,
    faixa_fim timestamp[] DEFAULT NULL, faixa_menor timestamp DEFAULT NULL, faixa_maior timestamp DEFAULT NULL,
    marcacao timestamp[] DEFAULT NULL, ocorrencia character(1)[] DEFAULT NULL, excecao boolean DEFAULT false,
    intervalo_auto boolean DEFAULT false, intervalo_saida timestamp DEFAULT NULL,
    intervalo_volta timestamp DEFAULT NULL, compensarintervalo boolean DEFAULT false,
    tolerancia_diaria boolean DEFAULT false, pre dbo.tk_pre DEFAULT NULL, novo boolean DEFAULT false,
    alterado boolean DEFAULT false, pre_alterado boolean DEFAULT false, pre_apagar boolean DEFAULT false)
RETURNS dbo.tk_dia
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(apo_data, existe, apontado, apo_h, expediente, apo_tipoextra, apo_dsr, hora, hv, faixa_inicio,
               faixa_fim, faixa_menor, faixa_maior, marcacao, ocorrencia, excecao, intervalo_auto, intervalo_saida,
               intervalo_volta, compensarintervalo, tolerancia_diaria, pre, novo, alterado, pre_alterado,
               pre_apagar)::dbo.tk_dia
$$;
GO

-- A punch (Marcacoes) as the day builder files it, with the day, status, slot and mark it was read with.
CREATE TYPE dbo.tk_marcacao AS (
    posicao integer,                  -- its place among the build's punches (in filing order), given
                                      -- when the build files or moves it
    mrc_ind integer,
    datahora timestamp,
    dataap date,
    status integer,
    marc_index integer,
    digitada boolean,                 -- typed: neither badge nor PIS
    forcada boolean,                  -- its slot a person's: typed into it or moved there
    lida_dataap date,
    lido_status integer,
    lido_marc_index integer,
    lida_forcada boolean,
    repetida boolean                  -- repeats another punch of its minute, which counts in its place
                                      -- (tk_marcacoes_repetidas): never filed
);
GO

CREATE FUNCTION dbo.tk_marcacao(posicao integer DEFAULT NULL, mrc_ind integer DEFAULT NULL,
    datahora timestamp DEFAULT NULL, dataap date DEFAULT NULL, status integer DEFAULT NULL,
    marc_index integer DEFAULT 0, digitada boolean DEFAULT false, forcada boolean DEFAULT false,
    lida_dataap date DEFAULT NULL, lido_status integer DEFAULT NULL, lido_marc_index integer DEFAULT 0,
    lida_forcada boolean DEFAULT false, repetida boolean DEFAULT false)
RETURNS dbo.tk_marcacao
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(posicao, mrc_ind, datahora, dataap, status, marc_index, digitada, forcada, lida_dataap, lido_status,
               lido_marc_index, lida_forcada, repetida)::dbo.tk_marcacao
$$;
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

-- Totals start at nothing: no hours, no marks.
CREATE FUNCTION dbo.tk_totais(cal_data date DEFAULT NULL, novo boolean DEFAULT NULL, tempo integer DEFAULT 0,
    atrb integer DEFAULT 0, trab integer DEFAULT 0, trabn integer DEFAULT 0, abono integer DEFAULT 0,
    abono_noturno integer DEFAULT 0, faltahora integer DEFAULT 0, desconto integer DEFAULT 0, extra integer DEFAULT 0,
    extran integer DEFAULT 0, extraf integer DEFAULT 0, extranf integer DEFAULT 0, noturno integer DEFAULT 0,
    dsr integer DEFAULT 0, ddsr integer DEFAULT 0, marc_extra integer[] DEFAULT ARRAY[0, 0, 0, 0],
    marc_atraso integer[] DEFAULT ARRAY[0, 0, 0, 0], sem_extras boolean DEFAULT false)
RETURNS dbo.tk_totais
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(cal_data, novo, tempo, atrb, trab, trabn, abono, abono_noturno, faltahora, desconto, extra, extran,
               extraf, extranf, noturno, dsr, ddsr, marc_extra, marc_atraso, sem_extras)::dbo.tk_totais
$$;
GO

-- The hour-bank entries of a status on a day as they stand, for the automatic bank to replace
-- (tk_bancohoras_dia, an array by status): whether the day has one, and whether the description of
-- its first division was edited by hand (NULL when none).
CREATE TYPE dbo.tk_bco_lancamento AS (
    existe boolean,
    descricao_edit integer
);
GO

CREATE FUNCTION dbo.tk_bco_lancamento(existe boolean DEFAULT false, descricao_edit integer DEFAULT NULL)
RETURNS dbo.tk_bco_lancamento
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(existe, descricao_edit)::dbo.tk_bco_lancamento
$$;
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

CREATE FUNCTION dbo.tk_dia_horario(dia date DEFAULT NULL, horario integer DEFAULT NULL, tipoextra text DEFAULT NULL,
    dsr integer DEFAULT NULL, feriado boolean DEFAULT NULL)
RETURNS dbo.tk_dia_horario
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(dia, horario, tipoextra, dsr, feriado)::dbo.tk_dia_horario
$$;
GO

-- The filing rule's order of a free slot of a row for a punch (tk_marcacao_ordem), compared as a
-- whole, field by field (as ORDER BY those fields would): a refiled punch's own day first
-- (outro_dia false), then the group (0 the exit slot that closes the day before's entry, 1 by
-- slot, 2 the day before without any punch), the slot, and the row's place (1 the day before the
-- punch, 2 its day, 3 the day after): the lowest goes first.
CREATE TYPE dbo.tk_ordem AS (
    outro_dia boolean,
    grupo integer,
    slot integer,
    lugar integer
);
GO

CREATE FUNCTION dbo.tk_ordem(outro_dia boolean DEFAULT NULL, grupo integer DEFAULT NULL, slot integer DEFAULT NULL,
    lugar integer DEFAULT NULL)
RETURNS dbo.tk_ordem
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(outro_dia, grupo, slot, lugar)::dbo.tk_ordem
$$;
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

-- A time of a schedule as minutes from the start of the day it is dated on: a day back when its
-- previous-day flag is set.
CREATE FUNCTION dbo.tk_expediente_minutos(p_hora timestamp, p_dia_anterior integer)
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.sdt_minutes(p_hora) - CASE WHEN p_dia_anterior = 1 THEN dbo.tk_dia_minutos() ELSE 0 END
$$;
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
        x.faixa_inicio := array_fill(dbo.tk_expediente_minutos(e.int_faixa11, e.int_ant_faixa11), ARRAY[8]);
        x.faixa_fim := array_fill(dbo.tk_expediente_minutos(e.int_faixa12, e.int_ant_faixa12), ARRAY[8]);
        x.atrb := x.hv;
        x.periodo1_ausente := x.hv;
    ELSE
        x.hora := ARRAY[dbo.tk_expediente_minutos(e.int_hora1, e.int_ant_hora1),
                        dbo.tk_expediente_minutos(e.int_hora2, e.int_ant_hora2),
                        CASE WHEN dois THEN dbo.tk_expediente_minutos(e.int_hora3, e.int_ant_hora3) END,
                        CASE WHEN dois THEN dbo.tk_expediente_minutos(e.int_hora4, e.int_ant_hora4) END];
        IF x.hora[2] < x.hora[1] THEN
            x.hora[2] := x.hora[2] + dbo.tk_dia_minutos();
        END IF;
        x.faixa_inicio := ARRAY[dbo.tk_expediente_minutos(e.int_faixa11, e.int_ant_faixa11),
            dbo.tk_expediente_minutos(e.int_faixa21, e.int_ant_faixa21),
            CASE WHEN dois THEN dbo.tk_expediente_minutos(e.int_faixa31, e.int_ant_faixa31) END,
            CASE WHEN dois THEN dbo.tk_expediente_minutos(e.int_faixa41, e.int_ant_faixa41) END,
            NULL, NULL, NULL, NULL];
        x.faixa_fim := ARRAY[dbo.tk_expediente_minutos(e.int_faixa12, e.int_ant_faixa12),
            dbo.tk_expediente_minutos(e.int_faixa22, e.int_ant_faixa22),
            CASE WHEN dois THEN dbo.tk_expediente_minutos(e.int_faixa32, e.int_ant_faixa32) END,
            CASE WHEN dois THEN dbo.tk_expediente_minutos(e.int_faixa42, e.int_ant_faixa42) END,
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
    SELECT dbo.tk_funcionario_calculo(func_ind => f.func_ind, bcohoras => f.func_bcohoras = 1,
        descdsr => f.func_descdsr = 1, compensacao_diaria => pr.par_tipocompensacao = 'D',
        minnot => dbo.sdt_minutes(pr.par_minnot),
        noturno_termino => dbo.sdt_minutes(pr.par_noturno_termino) % dbo.tk_dia_minutos(),
        pagar_noturno_intervalo => pr.par_pagar_noturno_intervalo, valordsr => dbo.sdt_minutes(f.func_valordsr),
        valor_dsr_feriado => CASE WHEN trim(pr.par_valor_dsr_feriado) <> ''
                                  THEN dbo.fn_hourlongtominute(pr.par_valor_dsr_feriado)::integer END)
$$;
GO

-- A stored day row (Aponta) and a stored pre-calculation row (PreAponta) by column name: the
-- constructors of the tables' own rows, as those of the types above.
CREATE FUNCTION dbo.tk_aponta(apo_ind integer DEFAULT NULL, apo_func integer DEFAULT NULL,
    apo_data timestamp DEFAULT NULL, apo_hv timestamp DEFAULT NULL, apo_h1 timestamp DEFAULT NULL,
    apo_h2 timestamp DEFAULT NULL, apo_h3 timestamp DEFAULT NULL, apo_h4 timestamp DEFAULT NULL,
    apo_h integer DEFAULT NULL, apo_faixa11 timestamp DEFAULT NULL, apo_faixa12 timestamp DEFAULT NULL,
    apo_faixa21 timestamp DEFAULT NULL, apo_faixa22 timestamp DEFAULT NULL, apo_faixa31 timestamp DEFAULT NULL,
    apo_faixa32 timestamp DEFAULT NULL, apo_faixa41 timestamp DEFAULT NULL, apo_faixa42 timestamp DEFAULT NULL,
    apo_faixa51 timestamp DEFAULT NULL, apo_faixa52 timestamp DEFAULT NULL, apo_faixa61 timestamp DEFAULT NULL,
    apo_faixa62 timestamp DEFAULT NULL, apo_faixa71 timestamp DEFAULT NULL, apo_faixa72 timestamp DEFAULT NULL,
    apo_faixa81 timestamp DEFAULT NULL, apo_faixa82 timestamp DEFAULT NULL, apo_marcacao1 timestamp DEFAULT NULL,
    apo_marcacao2 timestamp DEFAULT NULL, apo_marcacao3 timestamp DEFAULT NULL,
    apo_marcacao4 timestamp DEFAULT NULL, apo_marcacao5 timestamp DEFAULT NULL,
    apo_marcacao6 timestamp DEFAULT NULL, apo_marcacao7 timestamp DEFAULT NULL,
    apo_marcacao8 timestamp DEFAULT NULL, apo_ocorrencia1 character(1) DEFAULT NULL,
    apo_ocorrencia2 character(1) DEFAULT NULL, apo_ocorrencia3 character(1) DEFAULT NULL,
    apo_ocorrencia4 character(1) DEFAULT NULL, apo_ocorrencia5 character(1) DEFAULT NULL,
    apo_ocorrencia6 character(1) DEFAULT NULL, apo_ocorrencia7 character(1) DEFAULT NULL,
    apo_ocorrencia8 character(1) DEFAULT NULL, apo_tipoextra character(1) DEFAULT NULL,
    apo_dsr integer DEFAULT NULL)
RETURNS dbo.aponta
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(apo_ind, apo_func, apo_data, apo_hv, apo_h1, apo_h2, apo_h3, apo_h4, apo_h, apo_faixa11, apo_faixa12,
               apo_faixa21, apo_faixa22, apo_faixa31, apo_faixa32, apo_faixa41, apo_faixa42, apo_faixa51,
               apo_faixa52, apo_faixa61, apo_faixa62, apo_faixa71, apo_faixa72, apo_faixa81, apo_faixa82,
               apo_marcacao1, apo_marcacao2, apo_marcacao3, apo_marcacao4, apo_marcacao5, apo_marcacao6,
               apo_marcacao7, apo_marcacao8, apo_ocorrencia1, apo_ocorrencia2, apo_ocorrencia3, apo_ocorrencia4,
               apo_ocorrencia5, apo_ocorrencia6, apo_ocorrencia7, apo_ocorrencia8, apo_tipoextra,
               apo_dsr)::dbo.aponta
$$;
GO

CREATE FUNCTION dbo.tk_preaponta(papo_ind integer DEFAULT NULL, papo_func integer DEFAULT NULL,
    papo_data timestamp DEFAULT NULL, papo_extrareal1_inicio timestamp DEFAULT NULL,
    papo_extrareal1_fim timestamp DEFAULT NULL, papo_extrareal2_inicio timestamp DEFAULT NULL,
    papo_extrareal2_fim timestamp DEFAULT NULL, papo_extrareal3_inicio timestamp DEFAULT NULL,
    papo_extrareal3_fim timestamp DEFAULT NULL, papo_extrareal4_inicio timestamp DEFAULT NULL,
    papo_extrareal4_fim timestamp DEFAULT NULL, papo_extra1_inicio timestamp DEFAULT NULL,
    papo_extra1_fim timestamp DEFAULT NULL, papo_extra2_inicio timestamp DEFAULT NULL,
    papo_extra2_fim timestamp DEFAULT NULL, papo_extra3_inicio timestamp DEFAULT NULL,
    papo_extra3_fim timestamp DEFAULT NULL, papo_extra4_inicio timestamp DEFAULT NULL,
    papo_extra4_fim timestamp DEFAULT NULL, papo_extran1_inicio timestamp DEFAULT NULL,
    papo_extran1_fim timestamp DEFAULT NULL, papo_extran2_inicio timestamp DEFAULT NULL,
    papo_extran2_fim timestamp DEFAULT NULL, papo_extran3_inicio timestamp DEFAULT NULL,
    papo_extran3_fim timestamp DEFAULT NULL, papo_extran4_inicio timestamp DEFAULT NULL,
    papo_extran4_fim timestamp DEFAULT NULL, papo_atraso1_inicio timestamp DEFAULT NULL,
    papo_atraso1_fim timestamp DEFAULT NULL, papo_atraso2_inicio timestamp DEFAULT NULL,
    papo_atraso2_fim timestamp DEFAULT NULL, papo_atraso3_inicio timestamp DEFAULT NULL,
    papo_atraso3_fim timestamp DEFAULT NULL, papo_atraso4_inicio timestamp DEFAULT NULL,
    papo_atraso4_fim timestamp DEFAULT NULL, papo_periodo1_ausente timestamp DEFAULT NULL,
    papo_periodo2_ausente timestamp DEFAULT NULL, papo_periodo1_noturno timestamp DEFAULT NULL,
    papo_periodo2_noturno timestamp DEFAULT NULL, papo_periodo3_noturno timestamp DEFAULT NULL,
    papo_periodo4_noturno timestamp DEFAULT NULL, papo_intervalo_noturno timestamp DEFAULT NULL,
    papo_periodo1_noturnotrab timestamp DEFAULT NULL, papo_periodo2_noturnotrab timestamp DEFAULT NULL,
    papo_periodo3_noturnotrab timestamp DEFAULT NULL, papo_periodo4_noturnotrab timestamp DEFAULT NULL,
    papo_periodo_extra timestamp DEFAULT NULL, papo_intervalo_extra timestamp DEFAULT NULL,
    papo_intervalo_atraso timestamp DEFAULT NULL, papo_intervalo_extran timestamp DEFAULT NULL,
    papo_periodo1_trab timestamp DEFAULT NULL, papo_periodo2_trab timestamp DEFAULT NULL)
RETURNS dbo.preaponta
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ROW(papo_ind, papo_func, papo_data, papo_extrareal1_inicio, papo_extrareal1_fim, papo_extrareal2_inicio,
               papo_extrareal2_fim, papo_extrareal3_inicio, papo_extrareal3_fim, papo_extrareal4_inicio,
               papo_extrareal4_fim, papo_extra1_inicio, papo_extra1_fim, papo_extra2_inicio, papo_extra2_fim,
               papo_extra3_inicio, papo_extra3_fim, papo_extra4_inicio, papo_extra4_fim, papo_extran1_inicio,
               papo_extran1_fim, papo_extran2_inicio, papo_extran2_fim, papo_extran3_inicio, papo_extran3_fim,
               papo_extran4_inicio, papo_extran4_fim, papo_atraso1_inicio, papo_atraso1_fim, papo_atraso2_inicio,
               papo_atraso2_fim, papo_atraso3_inicio, papo_atraso3_fim, papo_atraso4_inicio, papo_atraso4_fim,
               papo_periodo1_ausente, papo_periodo2_ausente, papo_periodo1_noturno, papo_periodo2_noturno,
               papo_periodo3_noturno, papo_periodo4_noturno, papo_intervalo_noturno, papo_periodo1_noturnotrab,
               papo_periodo2_noturnotrab, papo_periodo3_noturnotrab, papo_periodo4_noturnotrab, papo_periodo_extra,
               papo_intervalo_extra, papo_intervalo_atraso, papo_intervalo_extran, papo_periodo1_trab,
               papo_periodo2_trab)::dbo.preaponta
$$;
GO

-- A stored pre-calculation row in minutes, and back.
CREATE FUNCTION dbo.tk_pre_de(pa dbo.preaponta)
RETURNS dbo.tk_pre
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pa.papo_func IS NOT NULL THEN dbo.tk_pre(
        papo_ind => pa.papo_ind, papo_func => pa.papo_func, papo_data => pa.papo_data::date,
        extrareal_inicio => ARRAY[dbo.sdt_minutes(pa.papo_extrareal1_inicio), dbo.sdt_minutes(pa.papo_extrareal2_inicio),
                                  dbo.sdt_minutes(pa.papo_extrareal3_inicio), dbo.sdt_minutes(pa.papo_extrareal4_inicio)],
        extrareal_fim => ARRAY[dbo.sdt_minutes(pa.papo_extrareal1_fim), dbo.sdt_minutes(pa.papo_extrareal2_fim),
                               dbo.sdt_minutes(pa.papo_extrareal3_fim), dbo.sdt_minutes(pa.papo_extrareal4_fim)],
        extra_inicio => ARRAY[dbo.sdt_minutes(pa.papo_extra1_inicio), dbo.sdt_minutes(pa.papo_extra2_inicio),
                              dbo.sdt_minutes(pa.papo_extra3_inicio), dbo.sdt_minutes(pa.papo_extra4_inicio)],
        extra_fim => ARRAY[dbo.sdt_minutes(pa.papo_extra1_fim), dbo.sdt_minutes(pa.papo_extra2_fim),
                           dbo.sdt_minutes(pa.papo_extra3_fim), dbo.sdt_minutes(pa.papo_extra4_fim)],
        extran_inicio => ARRAY[dbo.sdt_minutes(pa.papo_extran1_inicio), dbo.sdt_minutes(pa.papo_extran2_inicio),
                               dbo.sdt_minutes(pa.papo_extran3_inicio), dbo.sdt_minutes(pa.papo_extran4_inicio)],
        extran_fim => ARRAY[dbo.sdt_minutes(pa.papo_extran1_fim), dbo.sdt_minutes(pa.papo_extran2_fim),
                            dbo.sdt_minutes(pa.papo_extran3_fim), dbo.sdt_minutes(pa.papo_extran4_fim)],
        atraso_inicio => ARRAY[dbo.sdt_minutes(pa.papo_atraso1_inicio), dbo.sdt_minutes(pa.papo_atraso2_inicio),
                               dbo.sdt_minutes(pa.papo_atraso3_inicio), dbo.sdt_minutes(pa.papo_atraso4_inicio)],
        atraso_fim => ARRAY[dbo.sdt_minutes(pa.papo_atraso1_fim), dbo.sdt_minutes(pa.papo_atraso2_fim),
                            dbo.sdt_minutes(pa.papo_atraso3_fim), dbo.sdt_minutes(pa.papo_atraso4_fim)],
        periodo1_ausente => dbo.sdt_minutes(pa.papo_periodo1_ausente),
        periodo2_ausente => dbo.sdt_minutes(pa.papo_periodo2_ausente),
        periodo_noturno => ARRAY[dbo.sdt_minutes(pa.papo_periodo1_noturno), dbo.sdt_minutes(pa.papo_periodo2_noturno),
                                 dbo.sdt_minutes(pa.papo_periodo3_noturno), dbo.sdt_minutes(pa.papo_periodo4_noturno)],
        intervalo_noturno => dbo.sdt_minutes(pa.papo_intervalo_noturno),
        periodo_noturnotrab => ARRAY[dbo.sdt_minutes(pa.papo_periodo1_noturnotrab),
                                     dbo.sdt_minutes(pa.papo_periodo2_noturnotrab),
                                     dbo.sdt_minutes(pa.papo_periodo3_noturnotrab),
                                     dbo.sdt_minutes(pa.papo_periodo4_noturnotrab)],
        periodo_extra => dbo.sdt_minutes(pa.papo_periodo_extra), intervalo_extra => dbo.sdt_minutes(pa.papo_intervalo_extra),
        intervalo_atraso => dbo.sdt_minutes(pa.papo_intervalo_atraso),
        intervalo_extran => dbo.sdt_minutes(pa.papo_intervalo_extran),
        periodo1_trab => dbo.sdt_minutes(pa.papo_periodo1_trab), periodo2_trab => dbo.sdt_minutes(pa.papo_periodo2_trab))
        END
$$;
GO

CREATE FUNCTION dbo.tk_pre_linha(p dbo.tk_pre)
RETURNS dbo.preaponta
LANGUAGE sql IMMUTABLE AS $$
    SELECT dbo.tk_preaponta(papo_ind => p.papo_ind, papo_func => p.papo_func, papo_data => p.papo_data,
        papo_extrareal1_inicio => dbo.sdt_from_minutes(p.extrareal_inicio[1]),
        papo_extrareal1_fim => dbo.sdt_from_minutes(p.extrareal_fim[1]),
        papo_extrareal2_inicio => dbo.sdt_from_minutes(p.extrareal_inicio[2]),
        papo_extrareal2_fim => dbo.sdt_from_minutes(p.extrareal_fim[2]),
        papo_extrareal3_inicio => dbo.sdt_from_minutes(p.extrareal_inicio[3]),
        papo_extrareal3_fim => dbo.sdt_from_minutes(p.extrareal_fim[3]),
        papo_extrareal4_inicio => dbo.sdt_from_minutes(p.extrareal_inicio[4]),
        papo_extrareal4_fim => dbo.sdt_from_minutes(p.extrareal_fim[4]),
        papo_extra1_inicio => dbo.sdt_from_minutes(p.extra_inicio[1]),
        papo_extra1_fim => dbo.sdt_from_minutes(p.extra_fim[1]),
        papo_extra2_inicio => dbo.sdt_from_minutes(p.extra_inicio[2]),
        papo_extra2_fim => dbo.sdt_from_minutes(p.extra_fim[2]),
        papo_extra3_inicio => dbo.sdt_from_minutes(p.extra_inicio[3]),
        papo_extra3_fim => dbo.sdt_from_minutes(p.extra_fim[3]),
        papo_extra4_inicio => dbo.sdt_from_minutes(p.extra_inicio[4]),
        papo_extra4_fim => dbo.sdt_from_minutes(p.extra_fim[4]),
        papo_extran1_inicio => dbo.sdt_from_minutes(p.extran_inicio[1]),
        papo_extran1_fim => dbo.sdt_from_minutes(p.extran_fim[1]),
        papo_extran2_inicio => dbo.sdt_from_minutes(p.extran_inicio[2]),
        papo_extran2_fim => dbo.sdt_from_minutes(p.extran_fim[2]),
        papo_extran3_inicio => dbo.sdt_from_minutes(p.extran_inicio[3]),
        papo_extran3_fim => dbo.sdt_from_minutes(p.extran_fim[3]),
        papo_extran4_inicio => dbo.sdt_from_minutes(p.extran_inicio[4]),
        papo_extran4_fim => dbo.sdt_from_minutes(p.extran_fim[4]),
        papo_atraso1_inicio => dbo.sdt_from_minutes(p.atraso_inicio[1]),
        papo_atraso1_fim => dbo.sdt_from_minutes(p.atraso_fim[1]),
        papo_atraso2_inicio => dbo.sdt_from_minutes(p.atraso_inicio[2]),
        papo_atraso2_fim => dbo.sdt_from_minutes(p.atraso_fim[2]),
        papo_atraso3_inicio => dbo.sdt_from_minutes(p.atraso_inicio[3]),
        papo_atraso3_fim => dbo.sdt_from_minutes(p.atraso_fim[3]),
        papo_atraso4_inicio => dbo.sdt_from_minutes(p.atraso_inicio[4]),
        papo_atraso4_fim => dbo.sdt_from_minutes(p.atraso_fim[4]),
        papo_periodo1_ausente => dbo.sdt_from_minutes(p.periodo1_ausente),
        papo_periodo2_ausente => dbo.sdt_from_minutes(p.periodo2_ausente),
        papo_periodo1_noturno => dbo.sdt_from_minutes(p.periodo_noturno[1]),
        papo_periodo2_noturno => dbo.sdt_from_minutes(p.periodo_noturno[2]),
        papo_periodo3_noturno => dbo.sdt_from_minutes(p.periodo_noturno[3]),
        papo_periodo4_noturno => dbo.sdt_from_minutes(p.periodo_noturno[4]),
        papo_intervalo_noturno => dbo.sdt_from_minutes(p.intervalo_noturno),
        papo_periodo1_noturnotrab => dbo.sdt_from_minutes(p.periodo_noturnotrab[1]),
        papo_periodo2_noturnotrab => dbo.sdt_from_minutes(p.periodo_noturnotrab[2]),
        papo_periodo3_noturnotrab => dbo.sdt_from_minutes(p.periodo_noturnotrab[3]),
        papo_periodo4_noturnotrab => dbo.sdt_from_minutes(p.periodo_noturnotrab[4]),
        papo_periodo_extra => dbo.sdt_from_minutes(p.periodo_extra),
        papo_intervalo_extra => dbo.sdt_from_minutes(p.intervalo_extra),
        papo_intervalo_atraso => dbo.sdt_from_minutes(p.intervalo_atraso),
        papo_intervalo_extran => dbo.sdt_from_minutes(p.intervalo_extran),
        papo_periodo1_trab => dbo.sdt_from_minutes(p.periodo1_trab),
        papo_periodo2_trab => dbo.sdt_from_minutes(p.periodo2_trab))
$$;
GO

-- A day row as the day computation keeps it, from the stored row a (NULL: the day has none) with
-- beside it whether the day is closed and, for the day builder, its schedule's row (for the
-- assumed lunch break and the compensated interval), whether it has a day-off or extra-day
-- exception, its pre-calculation row (NULL when not wanted) and the place of its schedule among
-- the build's.
CREATE FUNCTION dbo.tk_dia_linha(p_data date, a dbo.aponta, p_apontado boolean, e dbo.expedientes, p_excecao boolean,
                                 pa dbo.preaponta, p_expediente integer DEFAULT NULL)
RETURNS dbo.tk_dia
LANGUAGE sql IMMUTABLE AS $$
    SELECT dbo.tk_dia(apo_data => p_data, existe => a.apo_ind IS NOT NULL, apontado => p_apontado, apo_h => a.apo_h,
        expediente => p_expediente, apo_tipoextra => a.apo_tipoextra::text, apo_dsr => a.apo_dsr,
        hora => ARRAY[dbo.sdt_minutes(a.apo_h1), dbo.sdt_minutes(a.apo_h2), dbo.sdt_minutes(a.apo_h3),
                      dbo.sdt_minutes(a.apo_h4)],
        hv => dbo.sdt_minutes(a.apo_hv),
        faixa_inicio => ARRAY[a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                              a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81]::timestamp[],
        faixa_fim => ARRAY[a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                           a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82]::timestamp[],
        faixa_menor => least(a.apo_faixa11, a.apo_faixa21, a.apo_faixa31, a.apo_faixa41,
                             a.apo_faixa51, a.apo_faixa61, a.apo_faixa71, a.apo_faixa81),
        faixa_maior => greatest(a.apo_faixa12, a.apo_faixa22, a.apo_faixa32, a.apo_faixa42,
                                a.apo_faixa52, a.apo_faixa62, a.apo_faixa72, a.apo_faixa82),
        marcacao => ARRAY[a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4,
                          a.apo_marcacao5, a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8]::timestamp[],
        ocorrencia => ARRAY[a.apo_ocorrencia1, a.apo_ocorrencia2, a.apo_ocorrencia3, a.apo_ocorrencia4,
                            a.apo_ocorrencia5, a.apo_ocorrencia6, a.apo_ocorrencia7, a.apo_ocorrencia8],
        excecao => p_excecao, intervalo_auto => coalesce(e.int_intervalo_auto = 1, false),
        intervalo_saida => CASE WHEN e.int_intervalo_auto = 1
                                 THEN dbo.sdt_add(p_data::timestamp, dbo.sdt_minutes(e.int_hora2)) END,
        intervalo_volta => CASE WHEN e.int_intervalo_auto = 1
                                 THEN dbo.sdt_add(p_data::timestamp, dbo.sdt_minutes(e.int_hora3)) END,
        compensarintervalo => coalesce(e.int_compensarintervalo = 1, false),
        tolerancia_diaria => coalesce(e.int_tolerancia_diaria = 1, false), pre => dbo.tk_pre_de(pa))
$$;
GO
