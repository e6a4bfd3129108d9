-- Stored objects of the registers: the department tree, badge and PIS look-ups, holidays,
-- admission and divergences, the spreadsheet imports and the name trigger of Empresas.
--
-- Department codes are dotted codes of three-digit parts; a node's parent is its code up to the
-- last dot, and a node lies under another only when its code begins with the other's code and a
-- dot. Codes are handled as whole texts (no fixed widths) and trailing blanks of the fixed-width
-- column never count. Look-ups of the imports stay inside the group they are given.

-- Company and department names are stored with the first letter of each word in upper case.
CREATE FUNCTION dbo.trg_empresas()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.emp_nome := dbo.fn_capital(NEW.emp_nome);
    RETURN NEW;
END
$$;
GO

CREATE TRIGGER trg_empresas BEFORE INSERT OR UPDATE ON dbo.empresas
    FOR EACH ROW EXECUTE FUNCTION dbo.trg_empresas();
GO

-- The level of a code: its number of dots.
CREATE FUNCTION dbo.fn_niveldepto(p_cod text)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT length(p_cod) - length(replace(p_cod, '.', ''))
$$;
GO

-- The code of the next node under p_pai (NULL: the next top-level code of the database), as
-- three digits. The highest part is taken by its number, so '1' and '002' or '999' and '1000'
-- order as numbers, not as texts (text order would give back a code already in use).
CREATE FUNCTION dbo.fn_get_proximo_codigo_depto(p_pai integer)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_pai text;
    v_max bigint;
BEGIN
    IF p_pai IS NULL THEN
        SELECT max(rtrim(e.emp_cod)::bigint) INTO v_max
          FROM dbo.empresas e
         WHERE rtrim(e.emp_cod) ~ '^[0-9]+$';
        RETURN dbo.fn_zerodigit(coalesce(v_max, 0) + 1, 3);
    END IF;
    SELECT rtrim(e.emp_cod) INTO v_pai FROM dbo.empresas e WHERE e.emp_ind = p_pai;
    IF v_pai IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT max(substr(rtrim(e.emp_cod), length(v_pai) + 2)::bigint) INTO v_max
      FROM dbo.empresas e
     WHERE starts_with(rtrim(e.emp_cod), v_pai || '.')
       AND substr(rtrim(e.emp_cod), length(v_pai) + 2) ~ '^[0-9]+$';
    RETURN v_pai || '.' || dbo.fn_zerodigit(coalesce(v_max, 0) + 1, 3);
END
$$;
GO

-- The parent node: code up to the last dot; NULL for a top-level node or a missing parent.
CREATE FUNCTION dbo.fn_get_depto_pai(p_depto integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT p.emp_ind
      FROM dbo.empresas d
      JOIN dbo.empresas p ON p.emp_cod = regexp_replace(rtrim(d.emp_cod), '\.[^.]*$', '')::bpchar
     WHERE d.emp_ind = p_depto
       AND position('.' IN rtrim(d.emp_cod)) > 0
$$;
GO

-- 1 when the node is the ancestor itself or lies under it (code, dot and more), else 0.
CREATE FUNCTION dbo.fn_departamentopertencente(p_depto integer, p_depto_pai integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_depto = p_depto_pai THEN 1
                WHEN EXISTS (SELECT 1 FROM dbo.empresas d, dbo.empresas a
                              WHERE d.emp_ind = p_depto AND a.emp_ind = p_depto_pai
                                AND starts_with(rtrim(d.emp_cod), rtrim(a.emp_cod) || '.')) THEN 1
                ELSE 0 END
$$;
GO

-- The company of a node: the nearest of the node itself and its ancestors that has a CNPJ.
CREATE FUNCTION dbo.fn_getempresa(p_depto integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT a.emp_ind
      FROM dbo.empresas d
     CROSS JOIN LATERAL string_to_array(rtrim(d.emp_cod), '.') AS p(partes)
     CROSS JOIN LATERAL generate_series(cardinality(p.partes), 1, -1) AS n(nivel)
      JOIN dbo.empresas a ON a.emp_cod = array_to_string(p.partes[1:n.nivel], '.')::bpchar
     WHERE d.emp_ind = p_depto
       AND a.emp_cnpj IS NOT NULL
     ORDER BY n.nivel DESC
     LIMIT 1
$$;
GO

CREATE FUNCTION dbo.fn_getempresafuncionario(p_func integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_getempresa(f.func_empresa) FROM dbo.funcionarios f WHERE f.func_ind = p_func
$$;
GO

CREATE FUNCTION dbo.fn_get_grupo_funcionario(p_func integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT e.emp_grupo
      FROM dbo.funcionarios f JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
     WHERE f.func_ind = p_func
$$;
GO

-- The employee of the group holding the badge on that day (valid through its last day); the badge
-- that started last wins; -1 when none.
CREATE FUNCTION dbo.fn_funcionario_cracha(p_grupo integer, p_cracha bigint, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT c.cra_func
          FROM dbo.crachas c
          JOIN dbo.funcionarios f ON f.func_ind = c.cra_func
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
         WHERE c.cra_numero = p_cracha
           AND c.cra_datainicial::date <= p_data::date
           AND (c.cra_datafinal IS NULL OR c.cra_datafinal::date >= p_data::date)
           AND e.emp_grupo = p_grupo
           AND f.func_marcado_exclusao = 0
         ORDER BY c.cra_datainicial DESC, c.cra_ind DESC
         LIMIT 1), -1)
$$;
GO

-- The first employee (by key) of the group, not marked for deletion, whose PIS equals the given
-- one once both are trimmed; -1 when none. An empty PIS identifies nobody.
-- PL/pgSQL keeps the plan for the session: the import calls it once per punch.
CREATE FUNCTION dbo.fn_funcionario_pis(p_grupo integer, p_pis text, p_data timestamp DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_func integer;
BEGIN
    SELECT f.func_ind INTO v_func
      FROM dbo.funcionarios f
      JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
     WHERE e.emp_grupo = p_grupo
       AND f.func_marcado_exclusao = 0
       AND dbo.fn_pis_trim(f.func_pis::text) = nullif(dbo.fn_pis_trim(p_pis), '')
     ORDER BY f.func_ind
     LIMIT 1;
    RETURN coalesce(v_func, -1);
END
$$;
GO

-- Every imported punch looks its worker up by PIS or badge: index look-ups, not scans of all
-- employees. The PIS index is on the normalised PIS the look-ups compare (fn_pis_trim is pure).
DO $$
BEGIN
    IF to_regclass('dbo.funcionarios') IS NOT NULL THEN
        CREATE INDEX IF NOT EXISTS ix_funcionarios_pis ON dbo.funcionarios (dbo.fn_pis_trim(func_pis::text));
    END IF;
    IF to_regclass('dbo.crachas') IS NOT NULL THEN
        CREATE INDEX IF NOT EXISTS ix_crachas_numero ON dbo.crachas (cra_numero);
    END IF;
END
$$;
GO

-- The employee import finds existing employees by register number, compared as the look-up does.
DO $$
BEGIN
    IF to_regclass('dbo.funcionarios') IS NOT NULL THEN
        CREATE INDEX IF NOT EXISTS ix_funcionarios_reg_lower ON dbo.funcionarios (lower(rtrim(func_reg)));
    END IF;
END
$$;
GO

-- 1 when a holiday of the employee's group falls on the date and applies to him: for the whole
-- group, for his department, or for his company.
CREATE FUNCTION dbo.fn_data_eh_feriado(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (
        SELECT 1
          FROM dbo.funcionarios f
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
          JOIN dbo.feriados h ON h.fer_grupo = e.emp_grupo
         WHERE f.func_ind = p_func
           AND ((h.fer_mes = extract(month FROM p_data) AND h.fer_dia = extract(day FROM p_data))
                OR h.fer_data::date = p_data::date)
           AND (h.fer_empresa IS NULL OR h.fer_empresa = f.func_empresa
                OR h.fer_empresa = dbo.fn_getempresa(f.func_empresa)))
    THEN 1 ELSE 0 END
$$;
GO

-- With a start date: 1 when admitted before the end date and not dismissed by it. Without one:
-- 1 when the employee has a dismissal date.
CREATE FUNCTION dbo.fn_funcionario_admitido(p_func integer, p_data_inicial timestamp, p_data_final timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce((
        SELECT CASE
                   WHEN p_data_inicial IS NULL THEN CASE WHEN f.func_dt_dem IS NOT NULL THEN 1 ELSE 0 END
                   WHEN f.func_dt_adm < p_data_final AND (f.func_dt_dem IS NULL OR f.func_dt_dem > p_data_final)
                       THEN 1
                   ELSE 0
               END
          FROM dbo.funcionarios f WHERE f.func_ind = p_func), 0)
$$;
GO

-- The codes of a rotation's days, in order, each followed by a blank.
CREATE FUNCTION dbo.fn_string_expedientes_escala(p_escala integer)
RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    e record;
    v_dias integer[];
    v_out text := '';
    v_dia integer;
BEGIN
    SELECT * INTO e FROM dbo.escalas WHERE esc_ind = p_escala;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    v_dias := ARRAY[e.esc_dia1, e.esc_dia2, e.esc_dia3, e.esc_dia4, e.esc_dia5, e.esc_dia6, e.esc_dia7,
                    e.esc_dia8, e.esc_dia9, e.esc_dia10, e.esc_dia11, e.esc_dia12, e.esc_dia13, e.esc_dia14];
    FOREACH v_dia IN ARRAY v_dias LOOP
        IF v_dia IS NOT NULL THEN
            v_out := v_out || coalesce(dbo.fn_get_codigo_expediente(v_dia)::text, '') || ' ';
        END IF;
    END LOOP;
    RETURN v_out;
END
$$;
GO

-- 2 no schedule assigned by the start date; 1 some open day of the range, not after today, with
-- discount, overtime or an hour-bank entry; 0 otherwise.
CREATE FUNCTION dbo.fn_funcionario_tem_divergencias(p_func integer, p_data_inicial timestamp, p_data_final timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE
        WHEN NOT EXISTS (SELECT 1 FROM dbo.hora h WHERE h.hr_func = p_func AND h.hr_datainicial <= p_data_inicial)
         AND NOT EXISTS (SELECT 1 FROM dbo.horaescala h WHERE h.hre_func = p_func AND h.hre_datainicial <= p_data_inicial)
            THEN 2
        WHEN EXISTS (
            SELECT 1 FROM dbo.calculo c
             WHERE c.cal_func = p_func
               AND c.cal_data >= p_data_inicial AND c.cal_data <= p_data_final
               AND c.cal_data <= localtimestamp
               AND c.cal_apontado = 0
               AND (dbo.sdt_minutes(c.cal_desconto) > 0 OR dbo.sdt_minutes(c.cal_extra) > 0
                    OR dbo.sdt_minutes(c.cal_extraf) > 0 OR dbo.sdt_minutes(c.cal_extran) > 0
                    OR dbo.sdt_minutes(c.cal_extranf) > 0
                    OR EXISTS (SELECT 1 FROM dbo.bcohoras b
                                WHERE b.bco_func = p_func AND b.bco_data::date = c.cal_data::date)))
            THEN 1
        ELSE 0
    END
$$;
GO

-- Finds or creates the group's schedule for the times of a spreadsheet row ("h:mm" texts):
-- one time a variable schedule, two times one fixed period, four times two fixed periods.
-- A time earlier than the one before lies on the next day. The result is the schedule's key,
-- 0 when the times match none of the three forms (nothing is created).
CREATE FUNCTION dbo.importar_horarios(p_grupo integer,
    p_hora1 text DEFAULT NULL, p_hora2 text DEFAULT NULL, p_hora3 text DEFAULT NULL, p_hora4 text DEFAULT NULL,
    p_faixa11 text DEFAULT '1:00', p_faixa12 text DEFAULT '1:00', p_faixa21 text DEFAULT '1:00',
    p_faixa22 text DEFAULT '1:00', p_faixa31 text DEFAULT '1:00', p_faixa32 text DEFAULT '1:00',
    p_faixa41 text DEFAULT '1:00', p_faixa42 text DEFAULT '1:00')
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_t text[] := ARRAY[nullif(btrim(p_hora1), ''), nullif(btrim(p_hora2), ''),
                        nullif(btrim(p_hora3), ''), nullif(btrim(p_hora4), '')];
    v_antes integer[] := ARRAY[dbo.fn_hourlongtominute(p_faixa11), dbo.fn_hourlongtominute(p_faixa21),
                               dbo.fn_hourlongtominute(p_faixa31), dbo.fn_hourlongtominute(p_faixa41)];
    v_depois integer[] := ARRAY[dbo.fn_hourlongtominute(p_faixa12), dbo.fn_hourlongtominute(p_faixa22),
                                dbo.fn_hourlongtominute(p_faixa32), dbo.fn_hourlongtominute(p_faixa42)];
    v_h timestamp[] := ARRAY[NULL, NULL, NULL, NULL]::timestamp[];
    v_fi timestamp[] := ARRAY[NULL, NULL, NULL, NULL]::timestamp[];
    v_ff timestamp[] := ARRAY[NULL, NULL, NULL, NULL]::timestamp[];
    v_ant integer[] := ARRAY[0, 0, 0, 0];
    v_n integer;
    v_hv text;
    v_ind integer;
    v_cod integer;
BEGIN
    IF v_t[1] IS NOT NULL AND v_t[2] IS NULL AND v_t[3] IS NULL AND v_t[4] IS NULL THEN
        -- Variable: hours to work as 'hh:mm'.
        v_hv := lpad(split_part(v_t[1], ':', 1), greatest(2, length(split_part(v_t[1], ':', 1))), '0')
             || ':' || split_part(v_t[1], ':', 2);
        SELECT e.int_ind INTO v_ind
          FROM dbo.expedientes e
         WHERE e.int_grupo = p_grupo AND e.int_tipotempo = 'V'
           AND dbo.fn_format_time(rtrim(e.int_hv)) = dbo.fn_format_time(v_hv)
         ORDER BY e.int_ind LIMIT 1;
        IF v_ind IS NOT NULL THEN
            RETURN v_ind;
        END IF;
        SELECT coalesce(max(e.int_cod), 0) + 1 INTO v_cod FROM dbo.expedientes e WHERE e.int_grupo = p_grupo;
        INSERT INTO dbo.expedientes (int_grupo, int_cod, int_descricao, int_hv, int_tipotempo, int_periodo_unico,
                                     int_faixa11, int_faixa12, int_faixa21, int_faixa22,
                                     int_faixa31, int_faixa32, int_faixa41, int_faixa42)
        VALUES (p_grupo, v_cod, v_hv, v_hv, 'V', 0,
                dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(1439), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(1439),
                dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(1439), dbo.sdt_from_minutes(0), dbo.sdt_from_minutes(1439))
        RETURNING int_ind INTO v_ind;
        RETURN v_ind;
    END IF;

    IF v_t[1] IS NOT NULL AND v_t[2] IS NOT NULL AND v_t[3] IS NULL AND v_t[4] IS NULL THEN
        v_n := 2;
    ELSIF v_t[1] IS NOT NULL AND v_t[2] IS NOT NULL AND v_t[3] IS NOT NULL AND v_t[4] IS NOT NULL THEN
        v_n := 4;
    ELSE
        RETURN 0;
    END IF;

    FOR i IN 1 .. v_n LOOP
        v_h[i] := dbo.sdt_from_minutes(dbo.fn_hourlongtominute(v_t[i]));
        IF i > 1 AND v_h[i] < v_h[i - 1] THEN
            v_h[i] := v_h[i] + interval '1 day';
        END IF;
        v_fi[i] := dbo.sdt_add(v_h[i], -v_antes[i]);
        v_ff[i] := dbo.sdt_add(v_h[i], v_depois[i]);
        -- A window that starts before the base day is kept on it with the previous-day mark.
        IF v_fi[i] < timestamp '1900-01-01' THEN
            v_fi[i] := v_fi[i] + interval '1 day';
            v_ant[i] := 1;
        END IF;
    END LOOP;

    SELECT e.int_ind INTO v_ind
      FROM dbo.expedientes e
     WHERE e.int_grupo = p_grupo AND e.int_tipotempo = 'F'
       AND e.int_hora1 = v_h[1] AND e.int_hora2 = v_h[2]
       AND e.int_hora3 IS NOT DISTINCT FROM v_h[3] AND e.int_hora4 IS NOT DISTINCT FROM v_h[4]
     ORDER BY e.int_ind LIMIT 1;
    IF v_ind IS NOT NULL THEN
        RETURN v_ind;
    END IF;

    SELECT coalesce(max(e.int_cod), 0) + 1 INTO v_cod FROM dbo.expedientes e WHERE e.int_grupo = p_grupo;
    INSERT INTO dbo.expedientes (int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
                                 int_hora1, int_hora2, int_hora3, int_hora4,
                                 int_faixa11, int_faixa12, int_faixa21, int_faixa22,
                                 int_faixa31, int_faixa32, int_faixa41, int_faixa42,
                                 int_ant_faixa11, int_ant_faixa21, int_ant_faixa31, int_ant_faixa41)
    VALUES (p_grupo, v_cod, array_to_string(v_t[1:v_n], '-'), 'F', CASE WHEN v_n = 2 THEN 1 ELSE 0 END,
            v_h[1], v_h[2], v_h[3], v_h[4],
            v_fi[1], v_ff[1], v_fi[2], v_ff[2], v_fi[3], v_ff[3], v_fi[4], v_ff[4],
            v_ant[1], v_ant[2], v_ant[3], v_ant[4])
    RETURNING int_ind INTO v_ind;
    RETURN v_ind;
END
$$;
GO

-- The DSR value a new employee gets, by the sheet import and by the employee window: the legal
-- week of 44 hours over its six working days, 7:20. Neither road knows a week of the employee's
-- own when it creates him (the window saves him before any schedule is given).
CREATE FUNCTION dbo.fn_valor_dsr_padrao()
RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.sdt_from_minutes(44 * 60 / 6)
$$;
GO

-- One row of the employee spreadsheet. Department (by name), job title (by description) and
-- employee (by register number) are looked up without regard to case and only inside p_grupo,
-- as is the parameter table; what is missing is created in that group. The result is the
-- employee's key.
CREATE FUNCTION dbo.importar_funcionarios(p_grupo integer, p_empresa integer,
    p_ignorar_registro_repetido integer DEFAULT 1, p_registro text DEFAULT NULL, p_nome text DEFAULT NULL,
    p_cargo text DEFAULT NULL, p_depto text DEFAULT NULL, p_cnpj text DEFAULT NULL,
    p_admissao timestamp DEFAULT NULL, p_pis text DEFAULT NULL, p_cracha bigint DEFAULT NULL,
    p_hora1 text DEFAULT NULL, p_hora2 text DEFAULT NULL, p_hora3 text DEFAULT NULL, p_hora4 text DEFAULT NULL,
    p_sab_hora1 text DEFAULT NULL, p_sab_hora2 text DEFAULT NULL, p_sab_hora3 text DEFAULT NULL,
    p_sab_hora4 text DEFAULT NULL,
    p_dom_hora1 text DEFAULT NULL, p_dom_hora2 text DEFAULT NULL, p_dom_hora3 text DEFAULT NULL,
    p_dom_hora4 text DEFAULT NULL,
    p_faixa11 text DEFAULT '1:00', p_faixa12 text DEFAULT '1:00', p_faixa21 text DEFAULT '1:00',
    p_faixa22 text DEFAULT '1:00', p_faixa31 text DEFAULT '1:00', p_faixa32 text DEFAULT '1:00',
    p_faixa41 text DEFAULT '1:00', p_faixa42 text DEFAULT '1:00')
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_param integer;
    v_depto integer;
    -- the name and the job title as the sheet has them (a name is the person's own, often as the
    -- payroll writes it); the job title is found again whatever its case
    v_cargo_txt text := coalesce(btrim(p_cargo), '');
    v_cargo integer;
    v_func integer;
    v_horarios integer[];
    v_tipos integer[] := ARRAY[0, 7, 1];
BEGIN
    -- a session bound to a department stores only into its subtree: the sheet's employees go below
    -- p_empresa, a department or register of the sheet found only outside it refuses the row (-1)
    PERFORM dbo.verificar_departamento_sessao(p_empresa);
    SELECT p.par_ind INTO v_param FROM dbo.parametros p WHERE p.par_grupo = p_grupo ORDER BY p.par_ind LIMIT 1;

    IF nullif(btrim(p_depto), '') IS NOT NULL THEN
        SELECT e.emp_ind INTO v_depto
          FROM dbo.empresas e
         WHERE e.emp_grupo = p_grupo AND lower(rtrim(e.emp_nome)) = lower(btrim(p_depto))
         ORDER BY dbo.fn_departamento_permitido(e.emp_ind) DESC, e.emp_ind LIMIT 1;
        IF v_depto IS NOT NULL AND NOT dbo.fn_departamento_permitido(v_depto) THEN
            RETURN -1;
        END IF;
        IF v_depto IS NULL THEN
            INSERT INTO dbo.empresas (emp_grupo, emp_cod, emp_nome, emp_cnpj)
            VALUES (p_grupo, dbo.fn_get_proximo_codigo_depto(p_empresa), btrim(p_depto), p_cnpj)
            RETURNING emp_ind INTO v_depto;
        END IF;
    ELSE
        v_depto := p_empresa;
    END IF;

    SELECT c.car_ind INTO v_cargo
      FROM dbo.cargos c
     WHERE c.car_grupo = p_grupo AND lower(rtrim(c.car_descricao)) = lower(v_cargo_txt)
     ORDER BY c.car_ind LIMIT 1;
    IF v_cargo IS NULL THEN
        INSERT INTO dbo.cargos (car_grupo, car_descricao) VALUES (p_grupo, v_cargo_txt)
        RETURNING car_ind INTO v_cargo;
    END IF;

    v_horarios := ARRAY[
        CASE WHEN nullif(btrim(p_hora1), '') IS NOT NULL THEN
            dbo.importar_horarios(p_grupo, p_hora1, p_hora2, p_hora3, p_hora4, p_faixa11, p_faixa12,
                                  p_faixa21, p_faixa22, p_faixa31, p_faixa32, p_faixa41, p_faixa42) END,
        CASE WHEN nullif(btrim(p_sab_hora1), '') IS NOT NULL THEN
            dbo.importar_horarios(p_grupo, p_sab_hora1, p_sab_hora2, p_sab_hora3, p_sab_hora4, p_faixa11, p_faixa12,
                                  p_faixa21, p_faixa22, p_faixa31, p_faixa32, p_faixa41, p_faixa42) END,
        CASE WHEN nullif(btrim(p_dom_hora1), '') IS NOT NULL THEN
            dbo.importar_horarios(p_grupo, p_dom_hora1, p_dom_hora2, p_dom_hora3, p_dom_hora4, p_faixa11, p_faixa12,
                                  p_faixa21, p_faixa22, p_faixa31, p_faixa32, p_faixa41, p_faixa42) END];

    IF coalesce(p_ignorar_registro_repetido, 1) <> 0 THEN
        SELECT f.func_ind INTO v_func
          FROM dbo.funcionarios f
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
         WHERE e.emp_grupo = p_grupo AND lower(rtrim(f.func_reg)) = lower(btrim(p_registro))
         ORDER BY dbo.fn_departamento_permitido(f.func_empresa) DESC, f.func_ind LIMIT 1;
        IF v_func IS NOT NULL AND NOT dbo.fn_departamento_permitido(
               (SELECT f.func_empresa FROM dbo.funcionarios f WHERE f.func_ind = v_func)) THEN
            RETURN -1;
        END IF;
    END IF;
    IF v_func IS NULL THEN
        INSERT INTO dbo.funcionarios (func_empresa, func_reg, func_nome, func_cargo, func_dt_adm, func_pis,
                                      func_tabparam, func_valordsr)
        VALUES (v_depto, btrim(p_registro), btrim(p_nome), v_cargo,
                coalesce(p_admissao, timestamp '2000-01-01'), dbo.fn_pis_trim(p_pis), v_param,
                dbo.fn_valor_dsr_padrao())
        RETURNING func_ind INTO v_func;
    END IF;

    FOR i IN 1 .. 3 LOOP
        IF coalesce(v_horarios[i], 0) > 0
           AND NOT EXISTS (SELECT 1 FROM dbo.hora h WHERE h.hr_func = v_func AND h.hr_tipo = v_tipos[i]) THEN
            INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario)
            VALUES (v_func, v_tipos[i], timestamp '2000-01-01', v_horarios[i]);
        END IF;
    END LOOP;

    IF p_cracha IS NOT NULL AND NOT EXISTS (
           SELECT 1 FROM dbo.crachas c
             JOIN dbo.funcionarios f ON f.func_ind = c.cra_func
             JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
            WHERE c.cra_numero = p_cracha AND e.emp_grupo = p_grupo) THEN
        INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (v_func, p_cracha, timestamp '2000-01-01');
    END IF;
    RETURN v_func;
END
$$;
GO

-- One row of the hour-bank spreadsheet: the employee of the group with that PIS, else (without a
-- PIS) with that register number; one of the department's subtree comes first where the group
-- holds the same PIS or register twice. Only employees of p_grupo are matched, and for a session
-- bound to a department only those of its subtree. The result is the employee's key when the entry
-- was written, 0 when no employee matched and -1 when only one outside the session's subtree did
-- (nothing written for either), so the window can list the lines it could not post.
CREATE FUNCTION dbo.importar_banco_horas(p_grupo integer, p_depto integer, p_registro text DEFAULT NULL,
    p_pis text DEFAULT NULL, p_data timestamp DEFAULT NULL, p_valor text DEFAULT NULL, p_descricao text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_func integer;
    v_pis text := nullif(dbo.fn_pis_trim(btrim(p_pis)), '');
    v_reg text := nullif(btrim(p_registro), '');
BEGIN
    IF v_pis IS NOT NULL THEN
        SELECT f.func_ind INTO v_func
          FROM dbo.funcionarios f
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
         WHERE e.emp_grupo = p_grupo
           AND dbo.fn_pis_trim(f.func_pis::text) = v_pis
         ORDER BY dbo.fn_departamento_permitido(f.func_empresa) DESC,
                  CASE WHEN coalesce(p_depto, 0) = 0 OR dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1
                       THEN 0 ELSE 1 END,
                  f.func_ind
         LIMIT 1;
    ELSIF v_reg IS NOT NULL THEN
        SELECT f.func_ind INTO v_func
          FROM dbo.funcionarios f
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
         WHERE e.emp_grupo = p_grupo
           AND lower(rtrim(f.func_reg)) = lower(v_reg)
         ORDER BY dbo.fn_departamento_permitido(f.func_empresa) DESC,
                  CASE WHEN coalesce(p_depto, 0) = 0 OR dbo.fn_departamentopertencente(f.func_empresa, p_depto) = 1
                       THEN 0 ELSE 1 END,
                  f.func_ind
         LIMIT 1;
    END IF;
    IF v_func IS NULL THEN
        RETURN 0;
    END IF;
    IF NOT dbo.fn_departamento_permitido((SELECT f.func_empresa FROM dbo.funcionarios f WHERE f.func_ind = v_func)) THEN
        RETURN -1;
    END IF;
    INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao)
    VALUES (v_func, p_data, btrim(p_valor), dbo.tk_bco_avulso(), p_descricao);
    RETURN v_func;
END
$$;
GO

-- Objects that only the other client of the database calls.

-- Key 0 inserts the employee, any other key updates him; then his register row is created when
-- missing and updated. The result is the employee's key.
CREATE FUNCTION dbo.funcionario_salvar(
    p_func_ind integer, p_func_nome text, p_func_reg text, p_func_pis text, p_func_dt_adm timestamp,
    p_func_dt_dem timestamp, p_func_cargo integer, p_func_email text, p_func_tabparam integer,
    p_func_bcohoras integer, p_func_descdsr integer, p_reg_dom_cep text, p_reg_dom_uf text,
    p_reg_dom_cidade text, p_reg_dom_logradouro text, p_reg_dom_numero text, p_reg_dom_complemento text,
    p_reg_dom_bairro text, p_reg_dom_tel1_ddd text, p_reg_dom_tel1 text, p_reg_dom_tel2_ddd text,
    p_reg_dom_tel2 text, p_reg_sexo text, p_reg_est_civil text, p_reg_instrucao text, p_reg_nasc_cidade text,
    p_reg_nasc_uf text, p_reg_nasc_nacionalidade integer, p_reg_fil_pai text, p_reg_fil_mae text,
    p_reg_rg_numero text, p_reg_rg_data timestamp, p_reg_rg_orgao text, p_reg_rg_uf text,
    p_reg_cpf_numero text, p_reg_ct_numero text, p_reg_ct_serie text, p_reg_ct_data timestamp,
    p_reg_pis_numero text, p_reg_pis_data timestamp, p_reg_pis_banco text, p_reg_pis_agencia text,
    p_reg_cons_habilitacao text, p_reg_cons_nome text, p_reg_cons_sigla text, p_reg_cons_numero text,
    p_reg_cons_regiao text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_func integer := p_func_ind;
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func_ind]);
    END IF;
    IF coalesce(v_func, 0) = 0 THEN
        -- No department is given: the insert fails on the required department, as it always did.
        INSERT INTO dbo.funcionarios (func_nome, func_reg, func_pis, func_dt_adm, func_dt_dem, func_cargo, func_email,
                                      func_tabparam, func_bcohoras, func_descdsr)
        VALUES (p_func_nome, p_func_reg, p_func_pis, p_func_dt_adm, p_func_dt_dem, p_func_cargo, p_func_email,
                p_func_tabparam, coalesce(p_func_bcohoras, 0), coalesce(p_func_descdsr, 0))
        RETURNING func_ind INTO v_func;
    ELSE
        UPDATE dbo.funcionarios
           SET func_nome = p_func_nome, func_reg = p_func_reg, func_pis = p_func_pis, func_dt_adm = p_func_dt_adm,
               func_dt_dem = p_func_dt_dem, func_cargo = p_func_cargo, func_email = p_func_email,
               func_tabparam = p_func_tabparam, func_bcohoras = coalesce(p_func_bcohoras, 0),
               func_descdsr = coalesce(p_func_descdsr, 0)
         WHERE func_ind = v_func;
    END IF;

    INSERT INTO dbo.registro (reg_func) VALUES (v_func) ON CONFLICT DO NOTHING;
    UPDATE dbo.registro
       SET reg_dom_cep = p_reg_dom_cep, reg_dom_uf = p_reg_dom_uf, reg_dom_cidade = p_reg_dom_cidade,
           reg_dom_logradouro = p_reg_dom_logradouro, reg_dom_numero = p_reg_dom_numero,
           reg_dom_complemento = p_reg_dom_complemento, reg_dom_bairro = p_reg_dom_bairro,
           reg_dom_tel1_ddd = p_reg_dom_tel1_ddd, reg_dom_tel1 = p_reg_dom_tel1, reg_dom_tel2_ddd = p_reg_dom_tel2_ddd,
           reg_dom_tel2 = p_reg_dom_tel2, reg_sexo = p_reg_sexo, reg_est_civil = p_reg_est_civil,
           reg_instrucao = p_reg_instrucao, reg_nasc_cidade = p_reg_nasc_cidade, reg_nasc_uf = p_reg_nasc_uf,
           reg_nasc_nacionalidade = p_reg_nasc_nacionalidade, reg_fil_pai = p_reg_fil_pai, reg_fil_mae = p_reg_fil_mae,
           reg_rg_numero = p_reg_rg_numero, reg_rg_orgao = p_reg_rg_orgao, reg_rg_uf = p_reg_rg_uf,
           reg_rg_data = p_reg_rg_data, reg_cpf_numero = p_reg_cpf_numero, reg_ct_numero = p_reg_ct_numero,
           reg_ct_serie = p_reg_ct_serie, reg_ct_data = p_reg_ct_data, reg_pis_numero = p_reg_pis_numero,
           reg_pis_data = p_reg_pis_data, reg_pis_banco = p_reg_pis_banco, reg_pis_agencia = p_reg_pis_agencia,
           reg_cons_habilitacao = p_reg_cons_habilitacao, reg_cons_nome = p_reg_cons_nome,
           reg_cons_sigla = p_reg_cons_sigla, reg_cons_numero = p_reg_cons_numero, reg_cons_regiao = p_reg_cons_regiao
     WHERE reg_func = v_func;
    RETURN v_func;
END
$$;
GO

CREATE FUNCTION dbo.foto_upload(p_ind integer, p_arquivo bytea)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_ind]);
    END IF;
    UPDATE dbo.funcionarios SET func_image = p_arquivo, func_image_data = localtimestamp(0) WHERE func_ind = p_ind;
    RETURN 0;
END
$$;
GO

-- Finger numbers: 0 right thumb, 1 left thumb, 2 right index, 3 left index, 4 right middle,
-- 5 left middle, 6 right ring, 7 left ring, 8 right little, 9 left little.
CREATE FUNCTION dbo.biometria_salvar(p_func integer, p_dedo integer, p_template text)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    UPDATE dbo.biometrias SET bio_template = p_template WHERE bio_func = p_func AND bio_dedo = p_dedo;
    IF NOT FOUND THEN
        INSERT INTO dbo.biometrias (bio_func, bio_dedo, bio_template) VALUES (p_func, p_dedo, p_template);
    END IF;
    RETURN 0;
END
$$;
GO

CREATE FUNCTION dbo.biometria_excluir(p_func integer, p_dedo integer DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    DELETE FROM dbo.biometrias WHERE bio_func = p_func AND (p_dedo IS NULL OR bio_dedo = p_dedo);
    RETURN 0;
END
$$;
GO

-- 1 when another employee of the group holds a badge with the number that is open-ended, starts
-- inside the given period, or covers its start; else 0.
CREATE FUNCTION dbo.fn_cracha_em_uso(p_grupo integer, p_func integer, p_numero bigint,
    p_data_inicial timestamp, p_data_final timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (
        SELECT 1
          FROM dbo.crachas c
          JOIN dbo.funcionarios f ON f.func_ind = c.cra_func
          JOIN dbo.empresas e ON e.emp_ind = f.func_empresa
         WHERE e.emp_grupo = p_grupo AND c.cra_func <> p_func AND c.cra_numero = p_numero
           AND (c.cra_datafinal IS NULL
                OR (c.cra_datainicial > p_data_inicial AND c.cra_datainicial < p_data_final)
                OR (c.cra_datainicial <= p_data_inicial AND c.cra_datafinal >= p_data_inicial)))
    THEN 1 ELSE 0 END
$$;
GO

-- The group's highest top-level code plus 1 (1 when none), as plain digits.
CREATE FUNCTION dbo.fn_get_proximo_codigo_grupo(p_grupo integer)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT (coalesce(max(rtrim(e.emp_cod)::bigint), 0) + 1)::text
      FROM dbo.empresas e
     WHERE e.emp_grupo = p_grupo AND rtrim(e.emp_cod) ~ '^[0-9]+$'
$$;
GO

CREATE FUNCTION dbo.fn_funcionario_esta_no_terminal(p_terminal integer, p_func integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.terminaisfuncionarios t
                              WHERE t.trmf_terminal = p_terminal AND t.trmf_func = p_func
                                AND t.trmf_armazenado_no_terminal = 1)
           THEN 1 ELSE 0 END
$$;
GO

-- The parent node's key; 0 for a top-level node.
CREATE FUNCTION dbo.fn_departamento_responsavel(p_depto integer)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT coalesce(dbo.fn_get_depto_pai(p_depto), 0)
$$;
GO

-- The employee's department, or the nearest of at most five ancestors with a responsible login
-- (the last one reached when none has).
CREATE FUNCTION dbo.fn_departamento_responsavel_funcionario(p_func integer)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_depto integer;
    v_pai integer;
    v_tem boolean;
BEGIN
    SELECT f.func_empresa INTO v_depto FROM dbo.funcionarios f WHERE f.func_ind = p_func;
    FOR n IN 0 .. 5 LOOP
        SELECT (e.emp_responsavel1_login IS NOT NULL OR e.emp_responsavel2_login IS NOT NULL) INTO v_tem
          FROM dbo.empresas e WHERE e.emp_ind = v_depto;
        EXIT WHEN coalesce(v_tem, false) OR n = 5;
        v_pai := dbo.fn_get_depto_pai(v_depto);
        EXIT WHEN v_pai IS NULL;
        v_depto := v_pai;
    END LOOP;
    RETURN v_depto;
END
$$;
GO

-- The first responsible login of the node or of the nearest of at most five ancestors that has one.
CREATE FUNCTION dbo.fn_departamento_login_responsavel(p_depto integer, p_login integer)
RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_depto integer := p_depto;
    v_login integer;
BEGIN
    FOR n IN 0 .. 5 LOOP
        SELECT CASE WHEN p_login = 2 THEN e.emp_responsavel2_login ELSE e.emp_responsavel1_login END INTO v_login
          FROM dbo.empresas e WHERE e.emp_ind = v_depto;
        EXIT WHEN v_login IS NOT NULL;
        v_depto := dbo.fn_get_depto_pai(v_depto);
        EXIT WHEN v_depto IS NULL;
    END LOOP;
    RETURN v_login;
END
$$;
GO

-- 1 when the employee is dismissed, or has a vacation or a leave starting after the date.
CREATE FUNCTION dbo.fn_funcionario_afastado(p_func integer, p_data timestamp)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM dbo.funcionarios f WHERE f.func_ind = p_func AND f.func_dt_dem IS NOT NULL)
                  OR EXISTS (SELECT 1 FROM dbo.ferias v WHERE v.fer_func = p_func AND v.fer_data1 > p_data)
                  OR EXISTS (SELECT 1 FROM dbo.afastamentos a WHERE a.afa_func = p_func AND a.afa_data1 > p_data)
           THEN 1 ELSE 0 END
$$;
GO
