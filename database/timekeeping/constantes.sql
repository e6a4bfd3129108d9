-- The numbers of the law and the punch statuses, each named once. Every one is a constant SQL
-- function (IMMUTABLE, a single SELECT): the planner puts its value in place of the call, in
-- PL/pgSQL expressions as in statements, so a name costs nothing at run time. Minutes are counted
-- as the day computation counts them (tipos_dia.sql).

-- The day's turn: the minutes of one day.
CREATE FUNCTION dbo.tk_dia_minutos()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1440 $$;
GO

-- The night starts at 22:00 (minutes of the day) ...
CREATE FUNCTION dbo.tk_noturno_inicio()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1320 $$;
GO

-- ... and ends at the parameter table's night end, 5:00 when it gives none (minutes of the day).
CREATE FUNCTION dbo.tk_noturno_fim_padrao()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 300 $$;
GO

-- A schedule's extended night ("Noturno Extendido") still counts night hours for six hours past
-- the night's end (minutes).
CREATE FUNCTION dbo.tk_noturno_prorrogacao()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 360 $$;
GO

-- The reduced night hour: a night hour lasts 52 minutes 30 seconds, so clock time becomes night
-- time as seconds of a clock hour to seconds of a night hour.
CREATE FUNCTION dbo.tk_hora_segundos()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3600 $$;
GO

CREATE FUNCTION dbo.tk_hora_noturna_segundos()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3150 $$;
GO

-- Punch statuses (MRC_STATUS).
-- Left to be filed.
CREATE FUNCTION dbo.tk_mrc_a_arquivar()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 0 $$;
GO

-- Filed into an entry slot (odd).
CREATE FUNCTION dbo.tk_mrc_entrada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 $$;
GO

-- Filed into an exit slot (even).
CREATE FUNCTION dbo.tk_mrc_saida()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 2 $$;
GO

-- Filed into a day: an entry or an exit.
CREATE FUNCTION dbo.tk_mrc_no_dia(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_status IN (dbo.tk_mrc_entrada(), dbo.tk_mrc_saida()) $$;
GO

-- Outside every band: in no day.
CREATE FUNCTION dbo.tk_mrc_fora_das_faixas()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3 $$;
GO

-- A badge no employee holds.
CREATE FUNCTION dbo.tk_mrc_cracha_invalido()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 4 $$;
GO

-- Disregarded by a person.
CREATE FUNCTION dbo.tk_mrc_desconsiderada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 5 $$;
GO

-- Pre-assigned.
CREATE FUNCTION dbo.tk_mrc_pre_assinalada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 6 $$;
GO

-- Already imported: a punch stored before.
CREATE FUNCTION dbo.tk_mrc_ja_importada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 7 $$;
GO

-- A PIS no employee holds.
CREATE FUNCTION dbo.tk_mrc_pis_invalido()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 8 $$;
GO

-- Included on a day off.
CREATE FUNCTION dbo.tk_mrc_incluida_folga()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9 $$;
GO

-- The import's own code for a filing that raised an error (never stored).
CREATE FUNCTION dbo.tk_mrc_erro()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 20 $$;
GO
