-- Hour-bank totals per employee and the day sums of the bank, on the day-computation company
-- (fixture.sql) with a job title, registrations and bank entries inside and outside January 2019.
INSERT INTO dbo.cargos (car_ind, car_grupo, car_descricao) VALUES (3000, 1000, 'Analista');
UPDATE dbo.funcionarios SET func_reg = CASE func_ind WHEN 1001 THEN '20' ELSE '10' END, func_cargo = 3000;
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_reg, func_dt_adm, func_dt_dem, func_pwd, func_tabparam, func_valordsr) VALUES
 (1003, 1000, 'Carla Sem Banco', '30', '2018-01-01', NULL, '', 1000, '1900-01-01 07:20'),
 (1004, 1000, 'Davi Demitido', '40', '2018-01-01', '2019-01-10', '', 1000, '1900-01-01 07:20'),
 (1005, 1000, 'Elsa Zerada', '50', '2018-01-01', NULL, '', 1000, '1900-01-01 07:20');
INSERT INTO dbo.bcohoras (bco_func, bco_data, bco_valor, bco_status, bco_descricao) VALUES
 (1001, '1989-12-31', '2:00', 71, 'antigo'), (1001, '1999-12-31', '9:00', 71, 'fim do século'),
 (1001, '2000-01-01', '1:00', 71, 'ano 2000'), (1001, '2019-01-14', '1:30', 71, 'c1'),
 (1001, '2019-01-14', '0:45', 72, 'c2'), (1001, '2019-01-14', '-0:20', 80, 'd1'),
 (1001, '2019-01-15', '-2:00', 80, 'd2'), (1001, '2019-01-15', '-1:10', 81, 'd3'),
 (1001, '2019-01-18', '30:00', 71, 'grande'),
 (1001, '2051-01-01', '5:00', 71, 'futuro'),
 (1002, '2019-01-14', '-1:00', 80, 'b1'), (1002, '2019-01-20', '-0:30', 80, 'b2'),
 (1004, '2019-01-05', '1:00', 71, 'antes da demissão'),
 (1005, '2019-01-14', '1:00', 71, 'mais'), (1005, '2019-01-15', '-1:00', 80, 'menos');

-- The group's employees with entries, by name: the one dismissed before the end of the period and
-- the one without entries are left out; credits and debits that cancel out still show.
SELECT * FROM dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31');
-- by registration
SELECT * FROM dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-31', 2);
-- the employee dismissed on the last day of the period is still in
SELECT * FROM dbo.rst_banco_horas_totalizado(1000, '2019-01-01', '2019-01-10');
-- without a group: the caller's list, dismissed or not
CREATE TEMP TABLE dbtfuncionarios (func integer);
INSERT INTO dbtfuncionarios VALUES (1004), (1002);
SELECT * FROM dbo.rst_banco_horas_totalizado(NULL, '2019-01-01', '2019-01-31');
DROP TABLE dbtfuncionarios;
-- without dates: from 1/1/2000 to 31/12/2050
SELECT "Nome", "Saldo" FROM dbo.rst_banco_horas_totalizado(p_grupo => 1000) LIMIT 1;

-- Day sums: credits, debits (their absolute sum) and debit minutes; NULL for none; hours past 24.
SELECT d AS dia, dbo.fn_get_banco_creditos_dia(1001, d) AS creditos, dbo.fn_get_banco_debitos_dia(1001, d) AS debitos,
       dbo.fn_get_banco_debitos_dia_minutos(1001, d) AS minutos
FROM unnest('{2019-01-14,2019-01-14 15:30,2019-01-15,2019-01-17,2019-01-18}'::timestamp[]) AS d;
