-- Consistency triggers of the shared tables. Deletes work per statement over the deleted rows;
-- the hour-bank check works per row and aborts the whole statement (and its transaction).

-- Badges, schedule assignments and per-day schedules go with their employees.
CREATE FUNCTION dbo.trg_funcionarios_delete()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM dbo.crachas WHERE cra_func IN (SELECT func_ind FROM deleted);
    DELETE FROM dbo.hora WHERE hr_func IN (SELECT func_ind FROM deleted);
    DELETE FROM dbo.hmovel WHERE hrm_func IN (SELECT func_ind FROM deleted);
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_funcionarios_delete AFTER DELETE ON dbo.funcionarios
    REFERENCING OLD TABLE AS deleted FOR EACH STATEMENT EXECUTE FUNCTION dbo.trg_funcionarios_delete();
GO

-- Assignments and per-day schedules that use a deleted schedule go with it.
CREATE FUNCTION dbo.trg_expedientes_delete()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM dbo.hora WHERE hr_horario IN (SELECT int_ind FROM deleted);
    DELETE FROM dbo.hmovel WHERE hrm_horario IN (SELECT int_ind FROM deleted);
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_expedientes_delete AFTER DELETE ON dbo.expedientes
    REFERENCING OLD TABLE AS deleted FOR EACH STATEMENT EXECUTE FUNCTION dbo.trg_expedientes_delete();
GO

-- Runs on every insert and update of a schedule and changes nothing.
CREATE FUNCTION dbo.trg_expedientes_update()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_expedientes_update AFTER INSERT OR UPDATE ON dbo.expedientes
    FOR EACH STATEMENT EXECUTE FUNCTION dbo.trg_expedientes_update();
GO

-- Payroll variables generated from deleted hour-bank entries go with them.
CREATE FUNCTION dbo.trg_bcohoras_delete()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM dbo.variaveis WHERE var_bcohoras IN (SELECT bco_ind FROM deleted);
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_bcohoras_delete AFTER DELETE ON dbo.bcohoras
    REFERENCING OLD TABLE AS deleted FOR EACH STATEMENT EXECUTE FUNCTION dbo.trg_bcohoras_delete();
GO

-- An hour-bank entry of 0 minutes (NULL and '0:00' included) is refused.
CREATE FUNCTION dbo.trg_bcohoras_update()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_hourlongtominute(NEW.bco_valor) = 0 THEN
        RAISE EXCEPTION 'Valor nulo não permitido';
    END IF;
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_bcohoras_update AFTER INSERT OR UPDATE ON dbo.bcohoras
    FOR EACH ROW EXECUTE FUNCTION dbo.trg_bcohoras_update();
GO
