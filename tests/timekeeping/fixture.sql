-- Small company for the day-computation tests: one group, one department, a parameter table
-- with every default, schedules S1..S7, V8 and SE, employee 1001 on S1 from 01/01/2018 and the
-- open period 01/01/2019 - 31/01/2019.
INSERT INTO dbo.grupos (gru_ind, gru_descricao) VALUES (1000, 'Grupo');
INSERT INTO dbo.empresas (emp_ind, emp_grupo, emp_cod, emp_nome) VALUES (1000, 1000, '900', 'Empresa');
INSERT INTO dbo.parametros (par_ind, par_grupo, par_descricao) VALUES (1000, 1000, 'P0');
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico,
    int_hora1, int_hora2, int_hora3, int_hora4, int_faixa11, int_faixa12, int_faixa21, int_faixa22,
    int_faixa31, int_faixa32, int_faixa41, int_faixa42) VALUES
 (1001, 1000, 1, 'S1', 'F', 0, '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
  '1900-01-01 05:00', '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 12:40',
  '1900-01-01 12:41', '1900-01-01 15:00', '1900-01-01 15:01', '1900-01-01 23:59'),
 (1002, 1000, 2, 'S2', 'F', 1, '1900-01-01 14:00', '1900-01-01 22:00', NULL, NULL,
  '1900-01-01 12:00', '1900-01-01 16:00', '1900-01-01 20:00', '1900-01-01 23:59', NULL, NULL, NULL, NULL),
 (1003, 1000, 3, 'S3', 'F', 1, '1900-01-01 06:00', '1900-01-01 14:00', NULL, NULL,
  '1900-01-01 03:00', '1900-01-01 07:00', '1900-01-01 12:00', '1900-01-01 16:00', NULL, NULL, NULL, NULL),
 (1004, 1000, 4, 'S4', 'F', 1, '1900-01-01 22:00', '1900-01-01 06:00', NULL, NULL,
  '1900-01-01 20:00', '1900-01-01 23:59', '1900-01-02 04:00', '1900-01-02 09:00', NULL, NULL, NULL, NULL),
 (1005, 1000, 5, 'S5', 'F', 1, '1900-01-01 12:00', '1900-01-01 20:00', NULL, NULL,
  '1900-01-01 10:00', '1900-01-01 13:00', '1900-01-01 18:00', '1900-01-02 07:00', NULL, NULL, NULL, NULL),
 (1006, 1000, 6, 'S6', 'F', 1, '1900-01-01 16:00', '1900-01-02 00:00', NULL, NULL,
  '1900-01-01 14:00', '1900-01-01 18:00', '1900-01-01 22:00', '1900-01-02 02:00', NULL, NULL, NULL, NULL),
 (1007, 1000, 7, 'S7', 'F', 1, '1900-01-01 23:00', '1900-01-02 07:00', NULL, NULL,
  '1900-01-01 20:00', '1900-01-01 23:59', '1900-01-02 05:00', '1900-01-02 09:00', NULL, NULL, NULL, NULL),
 (1013, 1000, 13, 'SE', 'F', 1, '1900-01-01 08:00', '1900-01-01 12:00', NULL, NULL,
  '1900-01-01 05:00', '1900-01-01 10:00', '1900-01-01 10:01', '1900-01-01 23:59', NULL, NULL, NULL, NULL);
INSERT INTO dbo.expedientes (int_ind, int_grupo, int_cod, int_descricao, int_tipotempo, int_periodo_unico, int_hv,
    int_faixa11, int_faixa12) VALUES
 (1008, 1000, 8, 'V8', 'V', 0, '8:00', '1900-01-01 05:00', '1900-01-01 23:59');
UPDATE dbo.expedientes SET int_calcextra = 1 WHERE int_ind = 1013;
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_pwd, func_tabparam, func_valordsr, func_pis)
VALUES (1001, 1000, 'Ana Teste', '2018-01-01', '', 1000, '1900-01-01 07:20', '12345678901'),
       (1002, 1000, 'Bruno Teste', '2018-01-01', '', 1000, '1900-01-01 07:20', '98765432100');
INSERT INTO dbo.crachas (cra_func, cra_numero, cra_datainicial) VALUES (1001, 501, '2018-01-01'), (1002, 502, '2018-01-01');
INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES (1001, 0, '2018-01-01', 1001), (1002, 0, '2018-01-01', 1001);
INSERT INTO dbo.apontamentomeses (apom_ind, apom_grupo, apom_datainicial, apom_datafinal, apom_iniciado_em, apom_iniciado_por)
VALUES (1000, 1000, '2019-01-01', '2019-01-31', '2019-01-01', 1);
INSERT INTO dbo.config (cfg_grupo, cfg_apontamentomes) VALUES (1000, 1000);
