-- The department a session's login is bound to, and the one check every writer of an employee's
-- rows passes. The program sets the binding on each of its connections for a login (at login, at a
-- change of group, and on every further connection of that login: the period run's and the punch
-- import's), as the setting tavrino.departamento: the department's key, empty for a login bound to
-- none. Only the program's own roads reach the database as that login, and none of them sets it
-- otherwise.

-- The session's department; NULL when the login may reach every department.
CREATE FUNCTION dbo.fn_departamento_sessao()
RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT nullif(current_setting('tavrino.departamento', true), '')::integer
$$;
GO

-- Whether a department lies in the session's subtree (the department itself or below it).
CREATE FUNCTION dbo.fn_departamento_permitido(p_depto integer)
RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT dbo.fn_departamento_sessao() IS NULL
        OR dbo.fn_departamentopertencente(p_depto, dbo.fn_departamento_sessao()) = 1
$$;
GO

-- A job the program runs over the whole group, whatever the session's department (the clock-file
-- import: a clock's file is filed whole, or punches would be lost; the default registers of the
-- staff sheet, which re-point every employee's parameter table), marks its transaction; the checks
-- below let it pass until the transaction ends, or until the job unmarks it (p_ligado false).
CREATE FUNCTION dbo.tk_trabalho_do_grupo(p_ligado boolean DEFAULT true)
RETURNS void
LANGUAGE sql AS $$
    SELECT set_config('tavrino.grupo_inteiro', CASE WHEN p_ligado THEN 'on' ELSE '' END, true)
$$;
GO

-- Refuses, before anything is written, employees that lie outside the session's subtree, with the
-- message of a department the user may not see. Keys of no employee pass (nothing of theirs exists).
CREATE FUNCTION dbo.verificar_funcionarios_sessao(p_funcs integer[])
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_depto integer := dbo.fn_departamento_sessao();
BEGIN
    IF v_depto IS NULL OR current_setting('tavrino.grupo_inteiro', true) = 'on' THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT 1 FROM dbo.funcionarios f
                WHERE f.func_ind = ANY (p_funcs)
                  AND dbo.fn_departamentopertencente(f.func_empresa, v_depto) IS DISTINCT FROM 1) THEN
        RAISE EXCEPTION 'Departamento não permitido';
    END IF;
END
$$;
GO

-- The same for a department the caller writes into (a sheet's employees, a new department below it).
CREATE FUNCTION dbo.verificar_departamento_sessao(p_depto integer)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_depto IS NOT NULL AND NOT dbo.fn_departamento_permitido(p_depto)
       AND current_setting('tavrino.grupo_inteiro', true) IS DISTINCT FROM 'on' THEN
        RAISE EXCEPTION 'Departamento não permitido';
    END IF;
END
$$;
GO

-- The employee's lock, as the day builders, the day edits and the punch import take it; NULL takes
-- none. Every writer of an employee's rows takes it here, so the session's department is checked
-- first (verificar_funcionarios_sessao): a window that forgets its own check is refused all the
-- same. The weekly-rest settlement locks without the check (p_verificar false): its windows were
-- registered by writes that passed it. The wait is bounded by 8 s (unless the session set a bound of
-- its own, which then holds for the rest of the transaction), and a lock still held then ends the
-- transaction with SQLSTATE 55P03 and the message that names the busy employee.
CREATE FUNCTION dbo.tk_bloquear_funcionario(p_func integer, p_verificar boolean DEFAULT true)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_nome text;
BEGIN
    IF p_verificar AND dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(ARRAY[p_func]);
    END IF;
    IF p_func IS NULL OR pg_try_advisory_xact_lock(dbo.trava_funcionario(), p_func) THEN
        RETURN 0;
    END IF;
    IF current_setting('lock_timeout') = '0' THEN
        PERFORM set_config('lock_timeout', '8s', true);
    END IF;
    BEGIN
        PERFORM pg_advisory_xact_lock(dbo.trava_funcionario(), p_func);
    EXCEPTION WHEN lock_not_available THEN
        SELECT rtrim(f.func_nome) INTO v_nome FROM dbo.funcionarios f WHERE f.func_ind = p_func;
        RAISE EXCEPTION 'Os dias de % estão em uso por outra sessão (processamento do apontamento ou importação de marcações em andamento). Nada foi alterado; tente novamente em instantes.',
            coalesce(v_nome, 'funcionário ' || p_func) USING ERRCODE = 'lock_not_available';
    END;
    RETURN 0;
END
$$;
GO

-- The same check for the rows a window writes by itself (the employee, his badges, schedules,
-- registers and history, his justifications, observations and requests): a trigger on each table of
-- an employee's rows that no day builder writes, so a plain INSERT, UPDATE or DELETE of an outside
-- employee's row is refused as the stored writers refuse it. The column that holds the employee is
-- the trigger's argument; the old row's employee and the new one's are both checked. The tables the
-- day builders and the punch import write for every day (aponta, calculo, preaponta, marcacoes,
-- bcohoras, apontaimpressao, marcacoestemp) carry none: their writers are the stored functions
-- above, which check at their top, and the program's own edits of them go through the employee's
-- lock (EditarDiasFuncionarios), which checks too.
CREATE FUNCTION dbo.tg_departamento_sessao()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        PERFORM dbo.verificar_funcionarios_sessao(
            ARRAY[(to_jsonb(OLD) ->> TG_ARGV[0])::integer, (to_jsonb(NEW) ->> TG_ARGV[0])::integer]);
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
GO

-- The employee's own row: the department he is in and the one he moves to or is created in.
CREATE FUNCTION dbo.tg_departamento_sessao_funcionario()
RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF dbo.fn_departamento_sessao() IS NOT NULL THEN
        IF TG_OP <> 'INSERT' THEN
            PERFORM dbo.verificar_departamento_sessao(OLD.func_empresa);
        END IF;
        IF TG_OP <> 'DELETE' THEN
            PERFORM dbo.verificar_departamento_sessao(NEW.func_empresa);
        END IF;
    END IF;
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
GO

CREATE TRIGGER trg_funcionarios_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.funcionarios
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao_funcionario();
GO
CREATE TRIGGER trg_acidentes_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.acidentes
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('aci_func');
GO
CREATE TRIGGER trg_afastamentos_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.afastamentos
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('afa_func');
GO
CREATE TRIGGER trg_alteracoes_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.alteracoes
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('alt_func');
GO
CREATE TRIGGER trg_bcohorasdesconsiderados_departamento BEFORE INSERT OR UPDATE OR DELETE
    ON dbo.bcohorasdesconsiderados
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('bcod_func');
GO
CREATE TRIGGER trg_biometrias_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.biometrias
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('bio_func');
GO
CREATE TRIGGER trg_crachas_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.crachas
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('cra_func');
GO
CREATE TRIGGER trg_emails_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.emails
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('email_funcionario');
GO
CREATE TRIGGER trg_ferias_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.ferias
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('fer_func');
GO
CREATE TRIGGER trg_hmovel_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.hmovel
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('hrm_func');
GO
CREATE TRIGGER trg_hora_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.hora
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('hr_func');
GO
CREATE TRIGGER trg_horaescala_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.horaescala
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('hre_func');
GO
CREATE TRIGGER trg_justificativas_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.justificativas
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('jus_func');
GO
CREATE TRIGGER trg_justificativaspedidos_departamento BEFORE INSERT OR UPDATE OR DELETE
    ON dbo.justificativaspedidos
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('jusped_func');
GO
CREATE TRIGGER trg_memorandos_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.memorandos
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('memo_func');
GO
CREATE TRIGGER trg_observacoes_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.observacoes
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('obs_func');
GO
CREATE TRIGGER trg_registro_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.registro
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('reg_func');
GO
CREATE TRIGGER trg_terminaisfuncionarios_departamento BEFORE INSERT OR UPDATE OR DELETE
    ON dbo.terminaisfuncionarios
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('trmf_func');
GO
CREATE TRIGGER trg_variaveis_departamento BEFORE INSERT OR UPDATE OR DELETE ON dbo.variaveis
    FOR EACH ROW EXECUTE FUNCTION dbo.tg_departamento_sessao('var_func');
GO
