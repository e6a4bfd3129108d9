-- The classes of the advisory locks that workstations take, each number named once. Like the law's
-- numbers (timekeeping/constantes.sql), each is a constant SQL function (IMMUTABLE, a single SELECT)
-- that the planner puts in place of the call. Two locks that guard different things never share a
-- number, or one would wait for the other for nothing.
--
-- Two-key locks: pg_advisory_xact_lock(class, key), the class an integer. One-key locks take a
-- bigint of their own; the two kinds never meet on the server.
--
-- The upgrade's number is also the program's UpgradeLockKey (data/SqlScripts.h): the program takes
-- that lock before this file exists in a new database.

-- The upgrade and the start-up procedures: one key.
CREATE FUNCTION dbo.trava_atualizacao()
RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 5219516345912026420::bigint $$;
GO

-- The users' administration (the last unrestricted user is never removed by two at once): one key.
CREATE FUNCTION dbo.trava_usuarios()
RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 5219516345912026421::bigint $$;
GO

-- An employee's days, with the employee's key: every writer of day rows takes it.
CREATE FUNCTION dbo.trava_funcionario()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9101 $$;
GO

-- A group's start of a period (apontamento_iniciar), with the group's key.
CREATE FUNCTION dbo.trava_periodo_grupo()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9102 $$;
GO

-- A group's turn to import punches, with the group's key.
CREATE FUNCTION dbo.trava_importacao_grupo()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9103 $$;
GO

-- A group's turn to store an employee sheet, with the group's key.
CREATE FUNCTION dbo.trava_planilha_grupo()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9104 $$;
GO

-- A punch of no known employee, with a hash of its group, badge and PIS: two imports of it at once
-- check the duplicate and store it one after the other.
CREATE FUNCTION dbo.trava_marcacao_sem_funcionario()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9105 $$;
GO
