-- The previous version's tables as a PostgreSQL stand-in for its SQL Server database.
-- Only the columns the import reads are here. No real old schema is at hand, so the types are
-- assumed: a column that keeps its name takes the current table's type; the old keys (*_INC) are
-- int; FUNC_VALORDSR is a short hour text with "." or ":" ("7.20"); money columns (ALT_SALARIO,
-- ALT_CONTRIBUICAOSINDICAL, REG_SALARIO) are numeric(19,4) for SQL Server's money; flags are
-- boolean for SQL Server's bit; CRA_NUMERO is int; datetime/smalldatetime are timestamp(0), with
-- an empty date stored as 1900-01-01; department codes are dotted and unpadded ("1.2").
-- BCO_VALOR holds hour texts "h:mm" ("-" in front for a debit).

CREATE TABLE Empresa (EMP_INC int PRIMARY KEY, EMP_COD varchar(50), EMP_NOME varchar(100));
CREATE TABLE Cargos (CAR_INC int PRIMARY KEY, CAR_DESC varchar(50));
CREATE TABLE Expedien (
    INT_INC int PRIMARY KEY, INT_COD int, INT_DESCRICAO char(30), INT_HV char(5),
    INT_HORA1 timestamp(0), INT_HORA2 timestamp(0), INT_HORA3 timestamp(0), INT_HORA4 timestamp(0),
    INT_FAIXA11 timestamp(0), INT_FAIXA12 timestamp(0), INT_FAIXA21 timestamp(0), INT_FAIXA22 timestamp(0),
    INT_FAIXA31 timestamp(0), INT_FAIXA32 timestamp(0), INT_FAIXA41 timestamp(0), INT_FAIXA42 timestamp(0),
    INT_MINEXT1 char(5), INT_MINATR1 char(5), INT_MINEXT2 char(5), INT_MINATR2 char(5),
    INT_MINEXT3 char(5), INT_MINATR3 char(5), INT_MINEXT4 char(5), INT_MINATR4 char(5),
    INT_CALCEXTRA boolean, INT_CALCEXTRAFER boolean, INT_CALCDSR boolean, INT_TIPOTEMPO char(1),
    INT_ANT_HORA1 boolean, INT_ANT_HORA2 boolean, INT_ANT_HORA3 boolean, INT_ANT_HORA4 boolean,
    INT_ANT_FAIXA11 boolean, INT_ANT_FAIXA12 boolean, INT_ANT_FAIXA21 boolean, INT_ANT_FAIXA22 boolean,
    INT_ANT_FAIXA31 boolean, INT_ANT_FAIXA32 boolean, INT_ANT_FAIXA41 boolean, INT_ANT_FAIXA42 boolean);
CREATE TABLE Escalas (
    ESC_INC int PRIMARY KEY, ESC_DESC varchar(100), ESC_INICIO timestamp(0), ESC_NDIAS int,
    ESC_DIA1 int, ESC_DIA2 int, ESC_DIA3 int, ESC_DIA4 int, ESC_DIA5 int, ESC_DIA6 int, ESC_DIA7 int,
    ESC_DIA8 int, ESC_DIA9 int, ESC_DIA10 int, ESC_DIA11 int, ESC_DIA12 int, ESC_DIA13 int, ESC_DIA14 int,
    ESC_SOBREPORFER boolean);
CREATE TABLE Func (
    FUNC_INC int PRIMARY KEY, FUNC_EMPRESA int, FUNC_NOME char(50), FUNC_REG char(15), FUNC_ESCALA int,
    FUNC_DT_ADM timestamp(0), FUNC_DT_DEM timestamp(0), FUNC_RECEXTRA boolean, FUNC_DESCDSR boolean,
    FUNC_BCOHORAS boolean, FUNC_AVULSO boolean, FUNC_VALORDSR varchar(5), FUNC_CARGO int);
CREATE TABLE Crachas (CRA_INC int PRIMARY KEY, CRA_FUNC int, CRA_NUMERO int, CRA_DATAINICIAL timestamp(0), CRA_DATAFINAL timestamp(0));
CREATE TABLE Eventos (EVE_INC int PRIMARY KEY, EVE_COD int, EVE_DESC varchar(50));
CREATE TABLE Hora (HR_FUNC int, HR_TIPO int, HR_DATAINICIAL timestamp(0), HR_HORARIO int);
CREATE TABLE Registro (
    REG_FUNC int, REG_EST_CIVIL char(1), REG_SEXO char(1), REG_INSTRUCAO char(1), REG_DOM_ENDER char(40),
    REG_DOM_CIDADE char(50), REG_DOM_BAIRRO char(50), REG_DOM_UF char(2), REG_DOM_CEP char(9), REG_DOM_TEL1 char(15),
    REG_DOM_TEL2 char(15), REG_DOC_CARTPROF char(18), REG_DOC_CIC char(15), REG_SALARIO numeric(19,4),
    REG_FIL_PAI char(40), REG_FIL_MAE char(40), REG_NASC_NATURAL char(50), REG_NASC_NACIONAL char(25),
    REG_NASC_DATA timestamp(0), REG_RG_NUMERO char(15), REG_RG_ORGAO char(9), REG_RG_UF char(2), REG_RG_DATA timestamp(0),
    REG_CT_NUMERO char(15), REG_CT_SERIE char(9), REG_CT_DATA timestamp(0), REG_EST_RG_NUMERO char(15),
    REG_EST_RG_VALIDADE timestamp(0), REG_EST_TIPOVISTO char(20), REG_EST_CT_NUMERO char(15), REG_EST_CT_SERIE char(9),
    REG_EST_CT_DATA timestamp(0), REG_EST_CT_VALIDADE timestamp(0), REG_PIS_NUMERO char(12), REG_PIS_DATA timestamp(0),
    REG_PIS_BANCO char(15), REG_PIS_AGENCIA char(10), REG_CONS_HABILITACAO char(25), REG_CONS_NOME char(40),
    REG_CONS_SIGLA char(10), REG_CONS_NUMERO char(10), REG_CONS_REGIAO char(15), REG_OBS text);
CREATE TABLE Altera (ALT_FUNC int, ALT_DATA timestamp(0), ALT_CARGO int, ALT_SALARIO numeric(19,4),
    ALT_CONTRIBUICAOSINDICAL numeric(19,4), ALT_OBS text);
CREATE TABLE Ferias (FER_FUNC int, FER_DATA1 timestamp(0), FER_DATA2 timestamp(0), FER_OBS text, FER_TIPO char(1));
CREATE TABLE Afasta (AFA_FUNC int, AFA_DATA1 timestamp(0), AFA_DATA2 timestamp(0), AFA_EVENTO int, AFA_TEXTOESPELHO varchar(50));
CREATE TABLE BcoHoras (BCO_FUNC int, BCO_DATA timestamp(0), BCO_VALOR char(7));

-- Codes 1 and 1.1 (no dot in the first: a root is made), 1.2 under 1; key 10000 is the root's (refused, logged).
INSERT INTO Empresa VALUES (1, '1', 'Matriz'), (2, '1.1', 'Produção'), (3, '1.2', 'Escritório'), (10000, '2', 'Filial');
INSERT INTO Cargos VALUES (1, 'Operador'), (2, 'Auxiliar administrativo');
INSERT INTO Expedien VALUES (5, 1, 'Comercial', 'F',
    '1900-01-01 08:00', '1900-01-01 12:00', '1900-01-01 13:00', '1900-01-01 17:00',
    NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
    '0:05', '0:10', '0:05', '0:10', '0:00', '0:00', '0:00', '0:00',
    true, false, true, 'N',
    false, false, false, false, false, false, false, false, false, false, false, false);
INSERT INTO Escalas VALUES (3, '12x36', '2024-01-01', 2, 5, -1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, true);
-- 20: job title 1, no dismissal (1900-01-01), DSR "7.20"; 21: unknown job title 99, no scale (0);
-- 22: department 77 does not exist (refused by the target, logged; the others go on); 0: skipped.
INSERT INTO Func VALUES
    (20, 2, 'Ana Souza', '0001', 3, '2020-03-02', '1900-01-01', true, false, true, false, '7.20', 1),
    (21, 3, 'Bruno Lima', '0002', 0, '2021-06-01', '2023-05-31', false, true, false, false, '7:20', 99),
    (22, 77, 'Carla Dias', '0003', 3, '2022-01-10', '1900-01-01', false, false, false, false, '', 1),
    (0, 2, 'Sem código', '', 0, '2020-01-01', '1900-01-01', false, false, false, false, '', NULL);
INSERT INTO Crachas VALUES (7, 20, 1234, '2020-03-02', '1900-01-01'), (8, 21, 5678, '2021-06-01', '2023-05-31');
INSERT INTO Eventos VALUES (4, 100, 'Falta justificada');
-- Schedule 5 exists; schedule 9 did not come over (removed); the day code -1 stays.
INSERT INTO Hora VALUES (20, 0, '2020-03-02', 5), (21, 0, '2021-06-01', 9), (21, 1, '2021-07-01', -1);
-- Bruno's PIS has a wrong check digit: his row is refused and logged.
INSERT INTO Registro (REG_FUNC, REG_SEXO, REG_DOC_CIC, REG_SALARIO, REG_PIS_NUMERO, REG_NASC_DATA, REG_OBS) VALUES
    (20, 'F', '123.456.789-09', 2500.5000, '12345678900', '1990-04-15', 'Registro da Ana'),
    (21, 'M', '987.654.321-00', NULL, '10987654321', NULL, NULL),
    (0, 'M', '', NULL, '', NULL, NULL);
INSERT INTO Altera VALUES (20, '2022-01-01', 1, 2750.2500, 35.1000, 'Reajuste');
INSERT INTO Ferias VALUES (20, '2023-01-02', '2023-01-31', 'Férias de janeiro', 'C');
INSERT INTO Afasta VALUES (21, '2022-08-01', '2022-08-03', 4, 'ATESTADO');
-- Ana: 2:30 - 0:45 + 1:05 (after the balance date: left out) = 1:45; Bruno: 1:00 - 1:00 = 0.
INSERT INTO BcoHoras VALUES (20, '2024-05-10', '2:30'), (20, '2024-05-20', '-0:45'), (20, '2024-07-01', '1:05'),
    (21, '2024-05-10', '1:00'), (21, '2024-05-11', '-1:00');
