-- The start-up procedure every connection runs after the upgrade, and its twin for the tables of
-- the other client. Every step tests the database's state first, so a second run changes nothing.
--
-- Both take the upgrade's advisory lock for the rest of the caller's transaction: two workstations
-- connecting to an empty database at the same moment seed it once, the second waits and then finds
-- the rows. The lock is re-entrant, so a caller already holding it does not wait on itself.

CREATE FUNCTION dbo.inicializar()
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_grupo integer;
BEGIN
    PERFORM pg_advisory_xact_lock(dbo.trava_atualizacao());

    -- 1. A group when there is none.
    IF NOT EXISTS (SELECT 1 FROM dbo.grupos) THEN
        INSERT INTO dbo.grupos (gru_descricao) VALUES ('Grupo');
    END IF;

    -- 2. A settings row, all defaults, for every group that has none.
    INSERT INTO dbo.config (cfg_grupo)
    SELECT g.gru_ind
      FROM dbo.grupos g
     WHERE NOT EXISTS (SELECT 1 FROM dbo.config c WHERE c.cfg_grupo = g.gru_ind)
     ORDER BY g.gru_ind
    ON CONFLICT DO NOTHING;

    SELECT g.gru_ind INTO v_grupo FROM dbo.grupos g ORDER BY g.gru_ind LIMIT 1;

    -- 3. A first company of the first group when there is none.
    IF NOT EXISTS (SELECT 1 FROM dbo.empresas) THEN
        INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome) VALUES (v_grupo, '1', 'Empresa')
        ON CONFLICT DO NOTHING;
    END IF;

    -- Steps 4 to 10 convert databases in older forms: a job-title code column and its
    -- index, a maintenance column of Config, badge numbers kept as text, a holiday table without
    -- identity key, two obsolete indexes, a terminal maker that refused NULL, badge numbers as
    -- int. The tables script of this program creates none of those states, so they never apply.

    -- 11. PIS numbers lose their leading zeros and their punctuation.
    UPDATE dbo.marcacoes SET mrc_pis = dbo.fn_pis_trim(mrc_pis)
     WHERE mrc_pis LIKE '0%' AND dbo.fn_pis_trim(mrc_pis) <> mrc_pis;
    UPDATE dbo.funcionarios SET func_pis = dbo.fn_pis_trim(func_pis::text)
     WHERE func_pis LIKE '0%' AND dbo.fn_pis_trim(func_pis::text) <> func_pis::text;

    -- Steps 12 and 13 (punch badges as int, a job-title key that cascades) likewise never apply.

    -- 14. Users without a group (NULL or 0 means none) get the first group.
    UPDATE dbo.usuarios SET usu_grupo = v_grupo
     WHERE (usu_grupo IS NULL OR usu_grupo = 0) AND v_grupo IS NOT NULL;

    -- Steps 15 to 19 (terminal flags that allowed NULL, an obsolete hour-bank index, supervisor
    -- fields as int, the old home address column before tables version 95, a 15-character
    -- terminal address) never apply either: the tables script creates the current forms.
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.inicializar_w()
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_grupo integer;
    v_ano integer := extract(year FROM localtimestamp)::integer;
    h record;
BEGIN
    PERFORM pg_advisory_xact_lock(dbo.trava_atualizacao());

    -- Uploaded files expire.
    DELETE FROM dbo.temporaryfiles WHERE temp_date < localtimestamp;

    -- The conversions of older forms of the other client's tables (a justification user that refused
    -- NULL, texts of limited length, an obsolete memo column, an old foreign key name, request times
    -- as datetime) never apply here: the tables script creates the current forms.

    -- The movable holidays of the current year, for the first group, where no group has a
    -- holiday on that date yet.
    SELECT g.gru_ind INTO v_grupo FROM dbo.grupos g ORDER BY g.gru_ind LIMIT 1;
    IF v_grupo IS NULL THEN
        RETURN 0;
    END IF;
    FOR h IN
        SELECT dbo.fn_holiday(t.tipo, v_ano) AS dia, t.descricao
          FROM (VALUES (0, 'Páscoa'), (1, 'Sexta-feria Paixão'), (2, 'Carnaval'), (3, 'Corpus Christi'))
               AS t(tipo, descricao)
         ORDER BY t.tipo
    LOOP
        IF NOT EXISTS (SELECT 1 FROM dbo.feriados f
                        WHERE f.fer_data >= h.dia AND f.fer_data < h.dia + interval '1 day') THEN
            INSERT INTO dbo.feriados (fer_grupo, fer_data, fer_descricao) VALUES (v_grupo, h.dia, h.descricao);
        END IF;
    END LOOP;
    RETURN 0;
END
$$;
GO
