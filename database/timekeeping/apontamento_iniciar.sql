-- Starting or re-opening a period: each group keeps one ApontamentoMeses row per start month,
-- and the group's Config row points at the current one. Day rows are not touched here.

-- p_limpar, p_manter_incluidas and p_manter_justificativas are accepted for old callers and ignored.
CREATE FUNCTION dbo.apontamento_iniciar(p_grupo integer, p_datainicial timestamp, p_datafinal timestamp,
    p_limpar integer DEFAULT 0, p_manter_incluidas integer DEFAULT 0, p_manter_justificativas integer DEFAULT 0,
    p_usuario integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ind integer;
BEGIN
    -- two workstations starting the same month at once must not make two rows of it
    PERFORM pg_advisory_xact_lock(dbo.trava_periodo_grupo(), p_grupo);
    SELECT am.apom_ind INTO v_ind
      FROM dbo.apontamentomeses am
     WHERE am.apom_grupo = p_grupo
       AND extract(year FROM am.apom_datainicial) = extract(year FROM p_datainicial)
       AND extract(month FROM am.apom_datainicial) = extract(month FROM p_datainicial)
     ORDER BY am.apom_ind
     LIMIT 1;
    IF v_ind IS NULL THEN
        INSERT INTO dbo.apontamentomeses (apom_grupo, apom_datainicial, apom_datafinal, apom_iniciado_em, apom_iniciado_por)
        VALUES (p_grupo, p_datainicial, p_datafinal, localtimestamp(0), coalesce(p_usuario, 0))
        RETURNING apom_ind INTO v_ind;
    ELSE
        UPDATE dbo.apontamentomeses
           SET apom_datainicial = p_datainicial, apom_datafinal = p_datafinal,
               apom_iniciado_em = localtimestamp(0), apom_iniciado_por = coalesce(p_usuario, 0)
         WHERE apom_ind = v_ind;
    END IF;
    UPDATE dbo.config SET cfg_apontamentomes = v_ind WHERE cfg_grupo = p_grupo;
    IF NOT FOUND THEN
        -- a group without its settings row would otherwise never see its period open
        INSERT INTO dbo.config (cfg_grupo, cfg_apontamentomes) VALUES (p_grupo, v_ind);
    END IF;
    RETURN 0;
END
$$;
GO
