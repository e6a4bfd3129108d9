-- Foreign keys of the whole schema, after every table exists.
--
-- Each key is added when no constraint of that name exists. NOT VALID: rows of an older
-- database that already break a key do not stop the upgrade; new rows are checked.

PRINT 'FK_Alteracoes_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_alteracoes_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Alteracoes ADD CONSTRAINT FK_Alteracoes_Funcionarios FOREIGN KEY (ALT_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_MarcacoesMemorando_Memorandos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_marcacoesmemorando_memorandos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.MarcacoesMemorando ADD CONSTRAINT FK_MarcacoesMemorando_Memorandos FOREIGN KEY (MRCM_MEMORANDO)
            REFERENCES dbo.Memorandos (MEMO_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_TerminaisFuncionarios_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_terminaisfuncionarios_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.TerminaisFuncionarios ADD CONSTRAINT FK_TerminaisFuncionarios_Funcionarios FOREIGN KEY (TRMF_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Acidentes_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_acidentes_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Acidentes ADD CONSTRAINT FK_Acidentes_Funcionarios FOREIGN KEY (ACI_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_HMovel_Funcionarios1'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_hmovel_funcionarios1' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.HMovel ADD CONSTRAINT FK_HMovel_Funcionarios1 FOREIGN KEY (HRM_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_ConfigVariaveis_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_configvariaveis_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.ConfigVariaveis ADD CONSTRAINT FK_ConfigVariaveis_Grupos FOREIGN KEY (LVA_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_HoraEscala_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_horaescala_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.HoraEscala ADD CONSTRAINT FK_HoraEscala_Funcionarios FOREIGN KEY (HRE_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Afastamentos_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_afastamentos_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Afastamentos ADD CONSTRAINT FK_Afastamentos_Funcionarios FOREIGN KEY (AFA_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Usuarios_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_usuarios_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Usuarios ADD CONSTRAINT FK_Usuarios_Grupos FOREIGN KEY (USU_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_UsuariosRegistry_Usuarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_usuariosregistry_usuarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.UsuariosRegistry ADD CONSTRAINT FK_UsuariosRegistry_Usuarios FOREIGN KEY (USUREG_LOGIN)
            REFERENCES dbo.Usuarios (USU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Ferias_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_ferias_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Ferias ADD CONSTRAINT FK_Ferias_Funcionarios FOREIGN KEY (FER_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_JustificativasPedidos_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_justificativaspedidos_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.JustificativasPedidos ADD CONSTRAINT FK_JustificativasPedidos_Funcionarios FOREIGN KEY (JUSPED_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE NO ACTION NOT VALID;
    END IF;
END $$;

PRINT 'FK_Empresa_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_empresa_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Empresas ADD CONSTRAINT FK_Empresa_Grupos FOREIGN KEY (EMP_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Empresas_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_empresas_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Funcionarios ADD CONSTRAINT FK_Empresas_Funcionarios FOREIGN KEY (FUNC_EMPRESA)
            REFERENCES dbo.Empresas (EMP_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Crachas_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_crachas_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Crachas ADD CONSTRAINT FK_Crachas_Funcionarios FOREIGN KEY (CRA_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_TerminaisFuncionarios_Terminais'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_terminaisfuncionarios_terminais' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.TerminaisFuncionarios ADD CONSTRAINT FK_TerminaisFuncionarios_Terminais FOREIGN KEY (TRMF_TERMINAL)
            REFERENCES dbo.Terminais (TRM_IND) ON DELETE NO ACTION NOT VALID;
    END IF;
END $$;

PRINT 'FK_LoginsInternosDeptos_LoginsInternos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_loginsinternosdeptos_loginsinternos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.LoginsInternosDeptos ADD CONSTRAINT FK_LoginsInternosDeptos_LoginsInternos FOREIGN KEY (LOGIDEP_LOGIN_INTERNO)
            REFERENCES dbo.LoginsInternos (LOGI_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_LoginsInternosDeptos_Empresas'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_loginsinternosdeptos_empresas' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.LoginsInternosDeptos ADD CONSTRAINT FK_LoginsInternosDeptos_Empresas FOREIGN KEY (LOGIDEP_DEPTO)
            REFERENCES dbo.Empresas (EMP_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Marcacoes_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_marcacoes_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Marcacoes ADD CONSTRAINT FK_Marcacoes_Grupos FOREIGN KEY (MRC_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_ConfigPonto_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_configponto_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.ConfigPonto ADD CONSTRAINT FK_ConfigPonto_Grupos FOREIGN KEY (CFGP_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Biometrias_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_biometrias_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Biometrias ADD CONSTRAINT FK_Biometrias_Funcionarios FOREIGN KEY (BIO_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE NO ACTION NOT VALID;
    END IF;
END $$;

PRINT 'FK_Memorandos_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_memorandos_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Memorandos ADD CONSTRAINT FK_Memorandos_Funcionarios FOREIGN KEY (MEMO_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE NO ACTION NOT VALID;
    END IF;
END $$;

PRINT 'FK_MemorandosTextos_Memorandos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_memorandostextos_memorandos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.MemorandosTextos ADD CONSTRAINT FK_MemorandosTextos_Memorandos FOREIGN KEY (MEMOT_MEMORANDO)
            REFERENCES dbo.Memorandos (MEMO_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Variavel_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_variavel_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Variaveis ADD CONSTRAINT FK_Variavel_Funcionarios FOREIGN KEY (VAR_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Expedientes_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_expedientes_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Expedientes ADD CONSTRAINT FK_Expedientes_Grupos FOREIGN KEY (INT_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE NO ACTION NOT VALID;
    END IF;
END $$;

PRINT 'FK_Aponta_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_aponta_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Aponta ADD CONSTRAINT FK_Aponta_Funcionarios FOREIGN KEY (APO_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Calculo_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_calculo_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Calculo ADD CONSTRAINT FK_Calculo_Funcionarios FOREIGN KEY (CAL_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE NO ACTION NOT VALID;
    END IF;
END $$;

PRINT 'FK_Motivos_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_motivos_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Motivos ADD CONSTRAINT FK_Motivos_Grupos FOREIGN KEY (MOT_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_BcoHorasDesconsiderados_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_bcohorasdesconsiderados_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.BcoHorasDesconsiderados ADD CONSTRAINT FK_BcoHorasDesconsiderados_Funcionarios FOREIGN KEY (BCOD_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Funcionarios_Cargos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_funcionarios_cargos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Funcionarios ADD CONSTRAINT FK_Funcionarios_Cargos FOREIGN KEY (FUNC_CARGO)
            REFERENCES dbo.Cargos (CAR_IND) ON DELETE SET NULL NOT VALID;
    END IF;
END $$;

PRINT 'FK_BcoHoras_Funcionarios'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_bcohoras_funcionarios' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.BcoHoras ADD CONSTRAINT FK_BcoHoras_Funcionarios FOREIGN KEY (BCO_FUNC)
            REFERENCES dbo.Funcionarios (FUNC_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_Eventos_Grupos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_eventos_grupos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.Eventos ADD CONSTRAINT FK_Eventos_Grupos FOREIGN KEY (EVE_GRUPO)
            REFERENCES dbo.Grupos (GRU_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_HistoricoDetalhes_Historico'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_historicodetalhes_historico' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.HistoricoDetalhes ADD CONSTRAINT FK_HistoricoDetalhes_Historico FOREIGN KEY (HISD_HISTORICO)
            REFERENCES dbo.Historico (HIS_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

PRINT 'FK_LoginsInternosRegistry_LoginsInternos'
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'fk_loginsinternosregistry_loginsinternos' AND connamespace = 'dbo'::regnamespace) THEN
        ALTER TABLE dbo.LoginsInternosRegistry ADD CONSTRAINT FK_LoginsInternosRegistry_LoginsInternos FOREIGN KEY (LOGIREG_LOGIN)
            REFERENCES dbo.LoginsInternos (LOGI_IND) ON DELETE CASCADE NOT VALID;
    END IF;
END $$;

GO
