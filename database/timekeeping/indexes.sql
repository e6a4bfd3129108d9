-- Indexes that keep every per-day look-up of the day computation an index look-up: punches by
-- employee and moment, by badge or PIS and moment (the duplicate check of the filing), and by the
-- day they were filed into (the refiling of a day); an employee's vacations and rotation
-- assignments (the schedule resolution of every day); the punches shown apart by their day (the
-- punch grid's department day).
-- A punch carries a badge or a PIS (or neither, when typed): each of those two indexes holds only
-- the punches that have its key, so a punch written again touches one of them at most. Every
-- look-up by badge or PIS compares the key with "=", which the planner reads as "IS NOT NULL".
DO $$
DECLARE
    r record;
BEGIN
    IF to_regclass('dbo.marcacoes') IS NOT NULL THEN
        -- an older database's full forms give way to the partial ones
        FOR r IN
            SELECT c.relname FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid
             WHERE c.relnamespace = 'dbo'::regnamespace AND x.indpred IS NULL
               AND c.relname IN ('ix_marcacoes_grupo_cracha_datahora', 'ix_marcacoes_grupo_pis_datahora')
        LOOP
            EXECUTE format('DROP INDEX dbo.%I', r.relname);
        END LOOP;
        CREATE INDEX IF NOT EXISTS ix_marcacoes_func_datahora ON dbo.marcacoes (mrc_func, mrc_datahora);
        CREATE INDEX IF NOT EXISTS ix_marcacoes_func_dataap ON dbo.marcacoes (mrc_func, mrc_dataap);
        CREATE INDEX IF NOT EXISTS ix_marcacoes_grupo_cracha_datahora ON dbo.marcacoes (mrc_grupo, mrc_cracha, mrc_datahora)
            WHERE mrc_cracha IS NOT NULL;
        CREATE INDEX IF NOT EXISTS ix_marcacoes_grupo_pis_datahora ON dbo.marcacoes (mrc_grupo, mrc_pis, mrc_datahora)
            WHERE mrc_pis IS NOT NULL;
        -- the punches the punch grid shows apart (typed, disregarded, outside every band), by their
        -- day: the one they were filed into, else their own; few, so a department's day reads them
        -- in one range. The statuses are named here and stored as their numbers: an index on the
        -- stored code's functions would hang on them and be built again by every install of the
        -- stored code; the queries name them too and come to the same constants.
        EXECUTE format('CREATE INDEX IF NOT EXISTS ix_marcacoes_ocorrencias_dia '
                       'ON dbo.marcacoes ((coalesce(mrc_dataap, mrc_datahora))) '
                       'WHERE (mrc_status IN (%s, %s) AND mrc_cracha IS NULL AND nullif(btrim(mrc_pis), %L) IS NULL) '
                       'OR mrc_status IN (%s, %s)',
                       dbo.tk_mrc_entrada(), dbo.tk_mrc_saida(), '', dbo.tk_mrc_fora_das_faixas(),
                       dbo.tk_mrc_desconsiderada());
    END IF;
    IF to_regclass('dbo.ferias') IS NOT NULL THEN
        CREATE INDEX IF NOT EXISTS ix_ferias_func_data ON dbo.ferias (fer_func, fer_data1);
    END IF;
    IF to_regclass('dbo.horaescala') IS NOT NULL THEN
        CREATE INDEX IF NOT EXISTS ix_horaescala_func_data ON dbo.horaescala (hre_func, hre_datainicial);
    END IF;
    IF to_regclass('dbo.bcohoras') IS NOT NULL THEN
        CREATE INDEX IF NOT EXISTS ix_bcohoras_func_data ON dbo.bcohoras (bco_func, bco_data);
    END IF;
END
$$;
GO
