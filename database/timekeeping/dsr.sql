-- Weekly paid rest (DSR). While days are recomputed, the windows they touch are recorded in the
-- caller's session table dbtdescdsr; the batch at the end of the bracket pays or discounts the
-- DSR of each window once.

-- Opens the bracket on this session: the table of the DSR windows touched by recomputed days.
-- The caller closes it with dsr_calcular_desconto_lote and DROP TABLE pg_temp.dbtdescdsr.
CREATE FUNCTION dbo.dsr_criar_tabela()
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    CREATE TEMP TABLE IF NOT EXISTS dbtdescdsr (
        tdsr_func integer,
        tdsr_anterior timestamp(0),
        tdsr_posterior timestamp(0),
        UNIQUE NULLS NOT DISTINCT (tdsr_func, tdsr_anterior, tdsr_posterior));
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.dsr_datas(p_func integer, p_data timestamp,
    OUT r_dsranterior timestamp, OUT r_dsrposterior timestamp)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_modo integer;
    v_adm date;
    v_dia date := p_data::date;
    d date;
    x date;
BEGIN
    SELECT coalesce(p.par_modo_calculo_ddsr, 0), f.func_dt_adm::date INTO v_modo, v_adm
      FROM dbo.funcionarios f LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
     WHERE f.func_ind = p_func;
    IF coalesce(v_modo, 0) = 0 THEN
        -- Monday to Sunday; a Sunday belongs to the week it ends
        d := CASE WHEN extract(dow FROM v_dia) = 0 THEN v_dia - 1 ELSE v_dia END;
        d := d - (extract(isodow FROM d)::integer - 1);
        r_dsranterior := d::timestamp;
        r_dsrposterior := (d + 6)::timestamp;
        RETURN;
    END IF;
    SELECT min(a.apo_data)::date INTO x FROM dbo.aponta a
     WHERE a.apo_func = p_func AND a.apo_data >= v_dia AND a.apo_dsr = 1;
    IF x IS NULL THEN
        RETURN;
    END IF;
    r_dsrposterior := x::timestamp;
    SELECT max(a.apo_data)::date INTO x FROM dbo.aponta a
     WHERE a.apo_func = p_func AND a.apo_data < v_dia AND a.apo_dsr = 1;
    IF x IS NOT NULL THEN
        r_dsranterior := (x + 1)::timestamp;
    ELSIF v_adm < v_dia THEN
        r_dsranterior := v_adm::timestamp;
    END IF;
END
$$;
GO

CREATE FUNCTION dbo.dsr_adicionar_data(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    w record;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM dbo.funcionarios f WHERE f.func_ind = p_func AND f.func_descdsr = 1) THEN
        RETURN 0;
    END IF;
    IF to_regclass('pg_temp.dbtdescdsr') IS NULL THEN
        RAISE EXCEPTION 'A tabela temporária dbtdescdsr não existe: o recálculo de dias precisa ser feito dentro do cálculo do DSR.'
            USING ERRCODE = '42P01';
    END IF;
    SELECT * INTO w FROM dbo.dsr_datas(p_func, p_data);
    IF w.r_dsrposterior IS NULL THEN
        RETURN 0;
    END IF;
    INSERT INTO dbtdescdsr (tdsr_func, tdsr_anterior, tdsr_posterior)
    SELECT p_func, w.r_dsranterior, w.r_dsrposterior
     WHERE NOT EXISTS (SELECT 1 FROM dbtdescdsr t
                        WHERE t.tdsr_func = p_func
                          AND t.tdsr_anterior IS NOT DISTINCT FROM w.r_dsranterior
                          AND t.tdsr_posterior IS NOT DISTINCT FROM w.r_dsrposterior);
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.dsr_calcular_desconto_lote()
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    t record;
    v_valor integer;
    v_fim date;
    v_ini date;
    v_fer integer;
    v_pago boolean;
    v_soma bigint;
    v_dias integer;
    v_func integer;
BEGIN
    IF to_regclass('pg_temp.dbtdescdsr') IS NULL THEN
        RAISE EXCEPTION 'A tabela temporária dbtdescdsr não existe: o recálculo de dias precisa ser feito dentro do cálculo do DSR.'
            USING ERRCODE = '42P01';
    END IF;
    FOR t IN
        SELECT d.tdsr_func, d.tdsr_anterior::date AS ini, d.tdsr_posterior::date AS fim,
               f.func_valordsr, p.par_valor_dsr_feriado, p.par_minddsr, p.par_minddsr_dias,
               coalesce(p.par_calculo_ddsr_em_dias, 0) AS em_dias,
               (SELECT am.apom_datafinal::date FROM dbo.config cf JOIN dbo.apontamentomeses am ON am.apom_ind = cf.cfg_apontamentomes
                 WHERE cf.cfg_grupo = em.emp_grupo ORDER BY cf.cfg_ind LIMIT 1) AS periodo_fim
          FROM dbtdescdsr d
          JOIN dbo.funcionarios f ON f.func_ind = d.tdsr_func
          LEFT JOIN dbo.empresas em ON em.emp_ind = f.func_empresa
          LEFT JOIN dbo.parametros p ON p.par_ind = f.func_tabparam
         ORDER BY d.tdsr_func, d.tdsr_anterior NULLS FIRST, d.tdsr_posterior
    LOOP
        -- each employee's lock before his rows, in key order, as the import takes them (the window
        -- was registered by a write that passed the session's check)
        IF v_func IS DISTINCT FROM t.tdsr_func THEN
            v_func := t.tdsr_func;
            PERFORM dbo.tk_bloquear_funcionario(v_func, p_verificar => false);
        END IF;
        v_ini := t.ini;
        v_fim := t.fim;
        v_valor := NULL;
        IF v_fim IS NOT NULL AND dbo.fn_data_eh_feriado(t.tdsr_func, v_fim::timestamp) = 1
           AND t.par_valor_dsr_feriado IS NOT NULL AND trim(t.par_valor_dsr_feriado) <> '' THEN
            v_valor := dbo.fn_hourlongtominute(t.par_valor_dsr_feriado);
        END IF;
        v_valor := coalesce(v_valor, dbo.sdt_minutes(t.func_valordsr), 0);
        IF t.periodo_fim IS NOT NULL AND v_fim > t.periodo_fim THEN
            v_fim := t.periodo_fim;
        END IF;
        IF v_ini IS NULL OR v_fim IS NULL THEN
            CONTINUE;
        END IF;
        IF v_fim > v_ini THEN
            IF t.em_dias = 0 THEN
                SELECT coalesce(sum(dbo.sdt_minutes(c.cal_desconto)), 0) INTO v_soma FROM dbo.calculo c
                 WHERE c.cal_func = t.tdsr_func AND c.cal_data BETWEEN v_ini AND v_fim;
                v_pago := v_soma <= coalesce(dbo.fn_hourlongtominute(t.par_minddsr), 0);
            ELSE
                SELECT count(*) INTO v_dias FROM dbo.calculo c
                 WHERE c.cal_func = t.tdsr_func AND c.cal_data BETWEEN v_ini AND v_fim
                   AND dbo.sdt_minutes(c.cal_faltahora) > 0;
                v_pago := v_dias < coalesce(t.par_minddsr_dias, 0);
            END IF;
        ELSE
            v_pago := true;
        END IF;
        -- closed days keep their values
        UPDATE dbo.calculo c SET
            cal_dsr = dbo.sdt_from_minutes(CASE WHEN v_pago THEN v_valor ELSE 0 END),
            cal_ddsr = dbo.sdt_from_minutes(CASE WHEN v_pago THEN 0 ELSE v_valor END)
          FROM dbo.aponta a
         WHERE a.apo_func = t.tdsr_func AND a.apo_data BETWEEN v_ini AND v_fim AND a.apo_dsr = 1
           AND c.cal_func = a.apo_func AND c.cal_data = a.apo_data AND c.cal_apontado = 0;
    END LOOP;
    RETURN 0;
END
$$;
GO
