-- Employees of a schedule, on the day-computation company (fixture.sql): by kind of assignment
-- (the main one, then the weekdays from Sunday) and name; a later assignment of the same kind
-- still counts, a dismissed employee too, another schedule's employees do not.
INSERT INTO dbo.funcionarios (func_ind, func_empresa, func_nome, func_dt_adm, func_dt_dem, func_pwd, func_tabparam, func_valordsr) VALUES
 (1003, 1000, 'Ana Teste', '2018-01-01', NULL, '', 1000, '1900-01-01 07:20'),
 (1004, 1000, 'Aaron Demitido', '2018-01-01', '2018-06-30', '', 1000, '1900-01-01 07:20');
INSERT INTO dbo.hora (hr_func, hr_tipo, hr_datainicial, hr_horario) VALUES
 (1002, 0, '2019-01-01', 1001),
 (1003, 0, '2018-01-01', 1001), (1004, 0, '2018-01-01', 1001),
 (1001, 1, '2018-01-01', 1001), (1002, 3, '2018-01-01', 1001), (1001, 7, '2018-01-01', 1001),
 (1002, 7, '2018-01-01', 1002), (1003, 2, '2018-01-01', 1008);
SELECT * FROM dbo.rst_expediente_funcionarios(1001);
SELECT * FROM dbo.rst_expediente_funcionarios(1008);
-- a schedule nobody has
SELECT * FROM dbo.rst_expediente_funcionarios(1003);
