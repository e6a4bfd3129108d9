-- A deleted justification no longer excuses its day: the day is recalculated at once. Per
-- statement over the deleted rows, so a delete of several rows recalculates each of their days.

CREATE FUNCTION dbo.trg_justificativas_delete()
RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT DISTINCT d.jus_func AS func, d.jus_data::date AS dia
               FROM deleted d
              WHERE d.jus_func IS NOT NULL AND d.jus_data IS NOT NULL
              ORDER BY 1, 2
    LOOP
        PERFORM dbo.calcular_apontamento(r.func, r.dia::timestamp, r.dia::timestamp, 0);
    END LOOP;
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_justificativas_delete AFTER DELETE ON dbo.justificativas
    REFERENCING OLD TABLE AS deleted FOR EACH STATEMENT EXECUTE FUNCTION dbo.trg_justificativas_delete();
GO
