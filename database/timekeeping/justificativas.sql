-- A deleted justification no longer excuses its day: the day is recalculated at once. Per
-- statement over the deleted rows, so a delete of several rows recalculates each of their days;
-- inside a weekly-rest bracket the days' weeks are registered too, so their DSR is settled again.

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
        PERFORM dbo.calcular_apontamento(r.func, r.dia::timestamp, r.dia::timestamp,
                                         CASE WHEN to_regclass('pg_temp.dbtdescdsr') IS NULL THEN 0 ELSE 1 END);
    END LOOP;
    RETURN NULL;
END
$$;
GO

CREATE TRIGGER trg_justificativas_delete AFTER DELETE ON dbo.justificativas
    REFERENCING OLD TABLE AS deleted FOR EACH STATEMENT EXECUTE FUNCTION dbo.trg_justificativas_delete();
GO

-- A justification of one employee's day: the day hours, night hours and night overtime it
-- excuses, or the whole discount of the day. Returns the new key, 0 when nothing was stored (a
-- closed day, or with p_ignorardescontozero a day without discount). It replaces the day's earlier
-- justification and removes the day's automatic absence and discount entries of the hour bank;
-- with p_criar_apontamento the day is recalculated at once. Justified times are durations within a
-- day: 24:00 or more is refused.
CREATE FUNCTION dbo.justificar(p_func integer, p_data timestamp, p_valor text DEFAULT '0:00',
    p_valornoturno text DEFAULT '0:00', p_extran text DEFAULT '0:00', p_descricao text DEFAULT NULL,
    p_tudo integer DEFAULT 1, p_abonadopor integer DEFAULT NULL, p_ignorardescontozero integer DEFAULT 0,
    p_obs text DEFAULT NULL, p_motivo integer DEFAULT NULL, p_arquivo bytea DEFAULT NULL,
    p_arquivo_nome text DEFAULT NULL, p_arquivo_extensao text DEFAULT '', p_criar_apontamento integer DEFAULT 0)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_dia date := p_data::date;
    v_ind integer;
    v_t text;
BEGIN
    IF p_func IS NULL OR v_dia IS NULL THEN
        RETURN 0;
    END IF;
    FOREACH v_t IN ARRAY ARRAY[p_valor, p_valornoturno, p_extran] LOOP
        IF dbo.fn_hourlongtominute(coalesce(v_t, '0:00')) NOT BETWEEN 0 AND 1439 THEN
            RAISE EXCEPTION 'O tempo justificado (%) deve ficar entre 0:00 e 23:59.', btrim(v_t) USING ERRCODE = '22008';
        END IF;
    END LOOP;
    -- the same lock as every writer of this employee's days
    PERFORM dbo.tk_bloquear_funcionario(p_func);
    IF EXISTS (SELECT 1 FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia AND cal_apontado = 1) THEN
        RETURN 0;
    END IF;
    -- the trigger recalculates the day without the old justification
    DELETE FROM dbo.justificativas WHERE jus_func = p_func AND jus_data::date = v_dia;
    IF p_ignorardescontozero = 1 AND NOT EXISTS (
           SELECT 1 FROM dbo.calculo WHERE cal_func = p_func AND cal_data = v_dia
              AND (dbo.sdt_minutes(cal_desconto) > 0 OR dbo.sdt_minutes(cal_faltahora) > 0)) THEN
        RETURN 0;
    END IF;
    INSERT INTO dbo.justificativas (jus_func, jus_data, jus_valor, jus_valornoturno, jus_extran, jus_tudo, jus_descricao,
                                    jus_abonadopor, jus_obs, jus_motivo, jus_arquivo, jus_arquivo_nome, jus_arquivo_extensao)
    VALUES (p_func, v_dia::timestamp, dbo.sdt_from_minutes(dbo.fn_hourlongtominute(coalesce(p_valor, '0:00'))),
            dbo.sdt_from_minutes(dbo.fn_hourlongtominute(coalesce(p_valornoturno, '0:00'))),
            dbo.sdt_from_minutes(dbo.fn_hourlongtominute(coalesce(p_extran, '0:00'))),
            CASE WHEN coalesce(p_tudo, 0) = 0 THEN 0 ELSE 1 END, left(btrim(p_descricao), 50), p_abonadopor, p_obs,
            p_motivo, p_arquivo, left(p_arquivo_nome, 50), left(coalesce(p_arquivo_extensao, ''), 5))
    RETURNING jus_ind INTO v_ind;
    DELETE FROM dbo.bcohoras WHERE bco_func = p_func AND bco_data::date = v_dia
       AND bco_status IN (dbo.tk_bco_falta(), dbo.tk_bco_desc());
    IF p_criar_apontamento = 1 THEN
        PERFORM dbo.calcular_apontamento(p_func, v_dia::timestamp, v_dia::timestamp,
                                         CASE WHEN to_regclass('pg_temp.dbtdescdsr') IS NULL THEN 0 ELSE 1 END);
    END IF;
    RETURN v_ind;
END
$$;
GO
