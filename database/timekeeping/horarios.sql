-- Schedule assignments of employees: a schedule of one kind from a date (0 main, 1 to 7 a weekday,
-- Sunday first), a rotation for a period, and per-day exceptions. Each call writes one row: the row
-- of that employee and date (and kind) is updated when it exists, else inserted. No day is
-- recomputed here: the period run or the caller does.

CREATE FUNCTION dbo.horario_funcionario_salvar(p_func integer, p_data timestamp, p_tipo integer, p_horario integer)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_data timestamp := coalesce(p_data, '2000-01-01'::timestamp);
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_tipo IS NULL OR p_tipo < 0 OR p_tipo > 7 THEN
        RAISE EXCEPTION 'Tipo de horário inválido: %', p_tipo;
    END IF;
    UPDATE dbo.hora SET hr_horario = p_horario
     WHERE hr_func = p_func AND hr_tipo = p_tipo AND hr_datainicial = v_data;
    IF NOT FOUND THEN
        INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (p_func, p_tipo, v_data, p_horario);
    END IF;
END
$$;
GO

CREATE FUNCTION dbo.escala_funcionario_salvar(p_func integer, p_data timestamp, p_datafinal timestamp DEFAULT NULL,
    p_escala integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_datafinal IS NOT NULL AND p_datafinal < p_data THEN
        RAISE EXCEPTION 'A data final da escala deve ser maior ou igual à data inicial';
    END IF;
    UPDATE dbo.horaescala SET hre_escala = p_escala, hre_datafinal = p_datafinal
     WHERE hre_func = p_func AND hre_datainicial = p_data;
    IF NOT FOUND THEN
        INSERT INTO dbo.horaescala (hre_func, hre_datainicial, hre_datafinal, hre_escala)
        VALUES (p_func, p_data, p_datafinal, p_escala);
    END IF;
END
$$;
GO

-- p_horario 0 deletes the day's exception; otherwise each argument given is written and the
-- others stay as they are (a new row takes the columns' defaults for them).
CREATE FUNCTION dbo.horario_movel_funcionario_salvar(p_func integer, p_data timestamp, p_horario integer DEFAULT NULL,
    p_tipoextra char(1) DEFAULT NULL, p_dsr integer DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_horario = 0 THEN
        DELETE FROM dbo.hmovel WHERE hrm_func = p_func AND hrm_data = p_data;
        RETURN;
    END IF;
    UPDATE dbo.hmovel SET hrm_horario = coalesce(p_horario, hrm_horario),
                          hrm_tipoextra = coalesce(p_tipoextra, hrm_tipoextra),
                          hrm_dsr = coalesce(p_dsr, hrm_dsr)
     WHERE hrm_func = p_func AND hrm_data = p_data;
    IF NOT FOUND THEN
        INSERT INTO dbo.hmovel (hrm_func, hrm_data, hrm_horario, hrm_tipoextra, hrm_dsr)
        VALUES (p_func, p_data, p_horario, coalesce(p_tipoextra, ''), coalesce(p_dsr, 0));
    END IF;
END
$$;
GO
