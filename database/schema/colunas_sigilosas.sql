-- The columns that hold secrets: passwords of the program's users (hash), of their e-mail server,
-- of the other client's logins and employees, and of the clocks. The report role reads every other
-- column of dbo and none of these; each new secret column goes here.
CREATE FUNCTION dbo.fn_colunas_sigilosas()
RETURNS TABLE (tabela name, coluna name)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    VALUES ('usuarios'::name, 'usu_pwd'::name),
           ('usuarios', 'usu_email_p'),
           ('loginsinternos', 'logi_pwd'),
           ('funcionarios', 'func_pwd'),
           ('crachas', 'cra_teclado_password'),
           ('terminais', 'trm_senha'),
           ('terminais', 'trm_supervisor_senha'),
           ('terminais', 'trm_operador_senha'),
           ('terminais', 'trm_autenticacao_senha'),
           ('terminaisfuncionarios', 'trmf_teclado_password')
$$;
GO
