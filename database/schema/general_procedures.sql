-- Small general procedures: the catalogue test of the start-up procedure and two procedures
-- that only the other client of the database calls.

-- 1 when the column of the table (both in schema dbo, names without regard to case) has a
-- default, else 0. The column is looked up in its own table only.
CREATE FUNCTION dbo.fn_check_contraint(p_tabela text, p_campo text)
RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (
               SELECT 1
                 FROM pg_catalog.pg_attribute a
                 JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
                 JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
                WHERE c.relnamespace = 'dbo'::regnamespace
                  AND c.relname = lower(p_tabela)
                  AND a.attname = lower(p_campo)
                  AND NOT a.attisdropped)
           THEN 1 ELSE 0 END
$$;
GO

-- Stores an uploaded file of the other client; the result is the new key.
CREATE FUNCTION dbo.arquivo_temporario_upload(p_nome text, p_arquivo bytea, p_usuario integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ind integer;
BEGIN
    INSERT INTO dbo.temporaryfiles (temp_user, temp_filename, temp_content)
    VALUES (p_usuario, p_nome, p_arquivo)
    RETURNING temp_ind INTO v_ind;
    RETURN v_ind;
END
$$;
GO

-- Creates or updates a login of the other client, found by its e-mail address (without regard
-- to case). The password is written only for a new login; that client keeps it as it sends it.
-- The result is the login's key.
CREATE FUNCTION dbo.login_interno_salvar(p_nome text, p_email text, p_pwd text DEFAULT NULL,
    p_depto_permissao integer DEFAULT NULL, p_permissoes text DEFAULT NULL)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_ind integer;
    v_depto integer := p_depto_permissao;
BEGIN
    IF v_depto IS NULL THEN
        SELECT e.emp_ind INTO v_depto
          FROM dbo.empresas e
         WHERE position('.' IN rtrim(e.emp_cod)) = 0
         ORDER BY e.emp_ind
         LIMIT 1;
    END IF;

    SELECT l.logi_ind INTO v_ind
      FROM dbo.loginsinternos l
     WHERE lower(rtrim(l.logi_email)) = lower(btrim(p_email))
     ORDER BY l.logi_ind
     LIMIT 1;

    IF v_ind IS NULL THEN
        INSERT INTO dbo.loginsinternos (logi_nome, logi_email, logi_pwd, logi_depto_permissao, logi_permissoes)
        VALUES (p_nome, p_email, p_pwd, v_depto, p_permissoes)
        RETURNING logi_ind INTO v_ind;
    ELSE
        UPDATE dbo.loginsinternos
           SET logi_nome = p_nome,
               logi_email = p_email,
               logi_depto_permissao = v_depto,
               logi_permissoes = coalesce(p_permissoes, logi_permissoes)
         WHERE logi_ind = v_ind;
    END IF;
    RETURN v_ind;
END
$$;
GO
