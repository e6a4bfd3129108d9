-- The numbers of the law, the punch statuses and the hour bank's statuses, each named once, and
-- the punch statuses' captions. Every name is a constant SQL function (IMMUTABLE, a single
-- SELECT): the planner puts its value in place of the call, in PL/pgSQL expressions as in
-- statements and index predicates, so a name costs nothing at run time. Minutes are counted as
-- the day computation counts them (tipos_dia.sql). The statuses are stored: never change one.

-- The day's turn: the minutes of one day.
CREATE FUNCTION dbo.tk_dia_minutos()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1440 $$;
GO

-- The night starts at 22:00 (minutes of the day) ...
CREATE FUNCTION dbo.tk_noturno_inicio()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1320 $$;
GO

-- ... and ends at the parameter table's night end, 5:00 when it gives none (minutes of the day).
CREATE FUNCTION dbo.tk_noturno_fim_padrao()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 300 $$;
GO

-- A schedule's extended night ("Noturno Extendido") still counts night hours for six hours past
-- the night's end (minutes).
CREATE FUNCTION dbo.tk_noturno_prorrogacao()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 360 $$;
GO

-- The reduced night hour: a night hour lasts 52 minutes 30 seconds, so clock time becomes night
-- time as seconds of a clock hour to seconds of a night hour.
CREATE FUNCTION dbo.tk_hora_segundos()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3600 $$;
GO

CREATE FUNCTION dbo.tk_hora_noturna_segundos()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3150 $$;
GO

-- Punch statuses (MRC_STATUS).
-- Left to be filed.
CREATE FUNCTION dbo.tk_mrc_a_arquivar()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 0 $$;
GO

-- Filed into an entry slot (odd).
CREATE FUNCTION dbo.tk_mrc_entrada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 $$;
GO

-- Filed into an exit slot (even).
CREATE FUNCTION dbo.tk_mrc_saida()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 2 $$;
GO

-- The status of a punch filed into slot p_slot: an odd slot holds an entry, an even one an exit.
CREATE FUNCTION dbo.tk_mrc_do_slot(p_slot integer)
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_slot % 2 = 1 THEN dbo.tk_mrc_entrada() ELSE dbo.tk_mrc_saida() END
$$;
GO

-- Filed into a day: an entry or an exit.
CREATE FUNCTION dbo.tk_mrc_no_dia(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_status IN (dbo.tk_mrc_entrada(), dbo.tk_mrc_saida()) $$;
GO

-- Outside every band: in no day.
CREATE FUNCTION dbo.tk_mrc_fora_das_faixas()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3 $$;
GO

-- A punch the filing places, wherever it went: still to be filed, filed into a day, or outside
-- every band (not disregarded, nor of nobody).
CREATE FUNCTION dbo.tk_mrc_arquivavel(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT p_status IN (dbo.tk_mrc_a_arquivar(), dbo.tk_mrc_entrada(), dbo.tk_mrc_saida(), dbo.tk_mrc_fora_das_faixas())
$$;
GO

-- A badge no employee holds.
CREATE FUNCTION dbo.tk_mrc_cracha_invalido()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 4 $$;
GO

-- Disregarded by a person.
CREATE FUNCTION dbo.tk_mrc_desconsiderada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 5 $$;
GO

-- Pre-assigned.
CREATE FUNCTION dbo.tk_mrc_pre_assinalada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 6 $$;
GO

-- Already imported: a punch stored before.
CREATE FUNCTION dbo.tk_mrc_ja_importada()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 7 $$;
GO

-- A PIS no employee holds.
CREATE FUNCTION dbo.tk_mrc_pis_invalido()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 8 $$;
GO

-- Included on a day off.
CREATE FUNCTION dbo.tk_mrc_incluida_folga()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 9 $$;
GO

-- The import's own code for a filing that raised an error (never stored).
CREATE FUNCTION dbo.tk_mrc_erro()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 20 $$;
GO

-- The captions of each punch status: the filing's text (importar_marcacao's r_statusdescricao,
-- the import's log) and the short text of the lists of other clients; none for a status left to
-- be filed.
CREATE FUNCTION dbo.tk_mrc_legendas()
RETURNS TABLE (status integer, texto varchar(25), descricao varchar(20))
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT l.status, l.texto::varchar(25), l.descricao::varchar(20)
      FROM (VALUES (dbo.tk_mrc_entrada(), 'ENTRADA OK', 'Entrada'),
                   (dbo.tk_mrc_saida(), 'SAIDA OK', 'Saída'),
                   (dbo.tk_mrc_fora_das_faixas(), 'FORA DA FAIXA PERMITIDA', 'Fora do intervalo'),
                   (dbo.tk_mrc_cracha_invalido(), 'CRACHÁ INVALIDO', 'Crachá inválido'),
                   (dbo.tk_mrc_desconsiderada(), 'DESCONSIDERADO', 'Desconsiderada'),
                   (dbo.tk_mrc_pre_assinalada(), 'PRÉ-ASSINALADO', 'Pré-assinalada'),
                   (dbo.tk_mrc_ja_importada(), 'MARCAÇÃO JÁ IMPORTADA', 'Já importada'),
                   (dbo.tk_mrc_pis_invalido(), 'PIS INVÁLIDO', 'Pis inválido'),
                   (dbo.tk_mrc_incluida_folga(), 'MARCAÇÃO INCLUIDA EM FOLGA', 'Marcação em folga'),
                   (dbo.tk_mrc_erro(), 'ERRO', 'Erro')) l(status, texto, descricao)
$$;
GO

-- Hour-bank statuses (BCO_STATUS).
-- A loose value, by hand or from a spreadsheet: no day's result moves.
CREATE FUNCTION dbo.tk_bco_avulso()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 0 $$;
GO

-- The automatic entries of a computed day: its day overtime, night overtime, overtime on a
-- holiday or day off and its night (credits, in the order of the day's overtime values) ...
CREATE FUNCTION dbo.tk_bco_extd()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 $$;
GO

CREATE FUNCTION dbo.tk_bco_extn()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 2 $$;
GO

CREATE FUNCTION dbo.tk_bco_extf()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3 $$;
GO

CREATE FUNCTION dbo.tk_bco_extnf()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 4 $$;
GO

-- ... and its absence and discount (debits).
CREATE FUNCTION dbo.tk_bco_falta()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 10 $$;
GO

CREATE FUNCTION dbo.tk_bco_desc()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 11 $$;
GO

-- An automatic entry (1 to 11): every recalculation of its day writes it again.
CREATE FUNCTION dbo.tk_bco_automatico(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_status BETWEEN dbo.tk_bco_extd() AND dbo.tk_bco_desc() $$;
GO

-- An automatic credit (1 to 4).
CREATE FUNCTION dbo.tk_bco_extra_automatica(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_status BETWEEN dbo.tk_bco_extd() AND dbo.tk_bco_extnf() $$;
GO

-- A day's results moved into the bank by hand, kind by kind as the automatic ones (credits) ...
CREATE FUNCTION dbo.tk_bco_extd_manual()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 71 $$;
GO

CREATE FUNCTION dbo.tk_bco_extn_manual()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 72 $$;
GO

CREATE FUNCTION dbo.tk_bco_extf_manual()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 73 $$;
GO

CREATE FUNCTION dbo.tk_bco_extnf_manual()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 74 $$;
GO

-- ... (debits: the whole missed day, else a discount).
CREATE FUNCTION dbo.tk_bco_falta_manual()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 80 $$;
GO

CREATE FUNCTION dbo.tk_bco_desc_manual()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 81 $$;
GO

-- A day's result moved by hand (71 to 81): the day's recalculation takes it off the day's totals.
CREATE FUNCTION dbo.tk_bco_manual(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_status BETWEEN dbo.tk_bco_extd_manual() AND dbo.tk_bco_desc_manual() $$;
GO

-- A credit by hand (71 to 74).
CREATE FUNCTION dbo.tk_bco_extra_manual(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT p_status BETWEEN dbo.tk_bco_extd_manual() AND dbo.tk_bco_extnf_manual() $$;
GO

-- A balance posted to payroll, or a loose entry of another client: a credit or a debit.
CREATE FUNCTION dbo.tk_bco_avulso_credito()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 100 $$;
GO

CREATE FUNCTION dbo.tk_bco_avulso_debito()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 101 $$;
GO

-- An entry that moves no day's result: a loose value or a payroll posting (0, 100, 101).
CREATE FUNCTION dbo.tk_bco_sem_dia(p_status integer)
RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT p_status IN (dbo.tk_bco_avulso(), dbo.tk_bco_avulso_credito(), dbo.tk_bco_avulso_debito())
$$;
GO

-- Requests of the other client (MEMO_STATUS): open, accepted, rejected.
CREATE FUNCTION dbo.tk_memo_aberto()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 $$;
GO

CREATE FUNCTION dbo.tk_memo_aceito()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 2 $$;
GO

CREATE FUNCTION dbo.tk_memo_rejeitado()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3 $$;
GO

-- Their kinds (MEMO_TIPO): an excuse, overtime, hour bank, vacation, punches to include.
CREATE FUNCTION dbo.tk_memo_abono()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 1 $$;
GO

CREATE FUNCTION dbo.tk_memo_horas_extras()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 2 $$;
GO

CREATE FUNCTION dbo.tk_memo_banco_horas()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 3 $$;
GO

CREATE FUNCTION dbo.tk_memo_ferias()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 4 $$;
GO

CREATE FUNCTION dbo.tk_memo_inclusao_marcacoes()
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 5 $$;
GO
