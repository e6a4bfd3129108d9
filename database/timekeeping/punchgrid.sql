-- Rows of the main window's punch grid: one employee over a range of days, or every employee of a
-- department on one day, and the three figures of the result panel beside it. They only read, and
-- the grid takes the columns by position, so their order is part of the interface.

-- A duration in minutes as the grid shows it: an hour text (hours may pass 24), nothing for zero.
CREATE FUNCTION dbo.tk_grade_hora(p_minutos bigint)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_minutos IS NULL OR p_minutos = 0 THEN NULL ELSE dbo.fn_minutetohourlong(p_minutos) END
$$;
GO

-- The holiday of a group on a day, by month and day or by exact date; a dated one wins. Given the
-- employee's department, a holiday that applies to it (group-wide, that department or its company)
-- comes before another department's holiday of the same day.
CREATE FUNCTION dbo.tk_grade_feriado(p_grupo integer, p_data date, p_empresa integer DEFAULT NULL)
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT rtrim(f.fer_descricao) FROM dbo.feriados f
     WHERE f.fer_grupo = p_grupo
       AND ((f.fer_mes = extract(month FROM p_data) AND f.fer_dia = extract(day FROM p_data))
            OR f.fer_data::date = p_data)
     ORDER BY CASE WHEN p_empresa IS NULL OR f.fer_empresa IS NULL OR f.fer_empresa = p_empresa
                        OR f.fer_empresa = dbo.fn_getempresa(p_empresa) THEN 0 ELSE 1 END,
              f.fer_data DESC NULLS LAST, f.fer_ind
     LIMIT 1
$$;
GO

-- One employee from the first to the last day, ordered by date and row kind: 0 admission, 1 day,
-- 2 justification, 3 punch shown apart, 5 week total (on Sundays), 7 observation, 9 dismissal,
-- 20 month heading.
CREATE FUNCTION dbo.rst_apontamento(p_func integer, p_datainicial timestamp, p_datafinal timestamp,
                                    p_exibir_pre_assinalados integer DEFAULT 1)
RETURNS TABLE (apo_data timestamp, func_nome text, func_ind integer, apo_descricao text,
               apo_h1 text, apo_h2 text, apo_h3 text, apo_h4 text,
               apo_marcacao1 text, apo_marcacao2 text, apo_marcacao3 text, apo_marcacao4 text,
               apo_marcacao5 text, apo_marcacao6 text, apo_marcacao7 text, apo_marcacao8 text,
               apo_trab text, apo_trabn text, apo_atrb text, apo_extra text, apo_extran text, apo_extraf text,
               apo_extranf text, apo_atraso text, apo_abono text, apo_noturno text, apo_dsr text, apo_ddsr text,
               apo_credito text, apo_debito text, apo_saldo text, apo_space text, apo_h text, apo_int_ind integer,
               apo_tipo_detalhe smallint, apo_tipo_expediente integer, apo_ocorrencia_ind integer,
               apo_ocorrencia_marcacao text, apo_ocorrencia_status text, apo_ocorrencia_obs text,
               apo_apontado integer, apo_marc_extra1 integer, apo_marc_extra2 integer, apo_marc_extra3 integer,
               apo_marc_extra4 integer, apo_marc_atraso1 integer, apo_marc_atraso2 integer,
               apo_marc_atraso3 integer, apo_marc_atraso4 integer, apo_arquivo_nome text)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
    d1 date := p_datainicial::date;
    d2 date := p_datafinal::date;
    v_grupo integer := dbo.fn_get_grupo_funcionario(p_func);
    v_saldo0 bigint;
BEGIN
    SELECT coalesce(sum(dbo.fn_hourlongtominute(b.bco_valor)), 0) INTO v_saldo0
      FROM dbo.bcohoras b WHERE b.bco_func = p_func AND b.bco_data::date < d1;

    RETURN QUERY
    WITH f AS (
        SELECT fu.func_ind AS fi, rtrim(fu.func_nome) AS fn, fu.func_dt_adm::date AS adm, fu.func_dt_dem::date AS dem
          FROM dbo.funcionarios fu WHERE fu.func_ind = p_func
    ), banco AS MATERIALIZED (
        SELECT b.bco_data::date AS dia,
               sum(CASE WHEN x.m > 0 THEN x.m END) AS cred,
               abs(sum(CASE WHEN x.m < 0 THEN x.m END)) AS deb,
               sum(x.m) AS tot,
               min(nullif(btrim(b.bco_descricao), '')) FILTER (WHERE b.bco_status = dbo.tk_bco_falta()) AS falta
          FROM dbo.bcohoras b CROSS JOIN LATERAL (SELECT dbo.fn_hourlongtominute(b.bco_valor) AS m) x
         WHERE b.bco_func = p_func AND b.bco_data >= d1 AND b.bco_data < d2 + 1
         GROUP BY 1
    ), saldo AS MATERIALIZED (
        SELECT bk.dia, bk.cred, bk.deb, bk.falta, v_saldo0 + sum(bk.tot) OVER (ORDER BY bk.dia) AS saldo
          FROM banco bk
    ), dia AS (
        SELECT a.apo_data::date AS dt, a.*, c.cal_ind IS NOT NULL AS tem_calculo,
               dbo.sdt_minutes(c.cal_trab) AS m_trab, dbo.sdt_minutes(c.cal_trabn) AS m_trabn,
               dbo.sdt_minutes(c.cal_atrb) AS m_atrb, dbo.sdt_minutes(c.cal_extra) AS m_extra,
               dbo.sdt_minutes(c.cal_extran) AS m_extran, dbo.sdt_minutes(c.cal_extraf) AS m_extraf,
               dbo.sdt_minutes(c.cal_extranf) AS m_extranf, dbo.sdt_minutes(c.cal_desconto) AS m_desconto,
               dbo.sdt_minutes(c.cal_abono) + dbo.sdt_minutes(c.cal_abono_noturno) AS m_abono,
               dbo.sdt_minutes(c.cal_noturno) AS m_noturno, dbo.sdt_minutes(c.cal_dsr) AS m_dsr,
               dbo.sdt_minutes(c.cal_ddsr) AS m_ddsr,
               c.cal_apontado, c.cal_marc_extra1, c.cal_marc_extra2, c.cal_marc_extra3, c.cal_marc_extra4,
               c.cal_marc_atraso1, c.cal_marc_atraso2, c.cal_marc_atraso3, c.cal_marc_atraso4,
               e.int_cod, e.int_tipotempo, s.cred, s.deb, s.falta, s.saldo,
               -- the total that takes this day: the next Sunday among the day rows
               min(CASE WHEN extract(dow FROM a.apo_data) = 0 THEN a.apo_data::date END)
                   OVER (ORDER BY a.apo_data ROWS BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING) AS semana
          FROM dbo.aponta a
          LEFT JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
          LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
          LEFT JOIN saldo s ON s.dia = a.apo_data::date
         WHERE a.apo_func = p_func AND a.apo_data >= d1 AND a.apo_data < d2 + 1
    ), linhas AS (
        SELECT d.dt AS l_data, 1 AS l_tipo, 0::bigint AS l_ord,
               CASE d.apo_h WHEN -990 THEN 'FOLGA' WHEN -996 THEN 'FÉRIAS'
                    WHEN -998 THEN (SELECT rtrim(x.afa_descricao_sistema) FROM dbo.afastamentos x
                                     WHERE x.afa_func = d.apo_func AND d.dt >= x.afa_data1::date
                                       AND (x.afa_data2 IS NULL OR d.dt <= x.afa_data2::date)
                                     ORDER BY x.afa_data1 DESC LIMIT 1)
                    WHEN -994 THEN 'FERIADO: ' || dbo.tk_grade_feriado(v_grupo, d.dt,
                        (SELECT fu.func_empresa FROM dbo.funcionarios fu WHERE fu.func_ind = d.apo_func))
                    ELSE '' END AS l_descricao,
               CASE WHEN d.int_tipotempo = 'V' THEN '[' || dbo.fn_gettimefull(d.apo_hv) || ']' ELSE dbo.fn_gettimefull(d.apo_h1) END AS l_h1,
               dbo.fn_gettimefull(d.apo_h2) AS l_h2, dbo.fn_gettimefull(d.apo_h3) AS l_h3,
               dbo.fn_gettimefull(d.apo_h4) AS l_h4,
               CASE WHEN coalesce(d.apo_marcacao1, d.apo_marcacao2, d.apo_marcacao3, d.apo_marcacao4) IS NOT NULL
                    THEN dbo.fn_gettimefull(d.apo_marcacao1)
                    WHEN d.falta IS NOT NULL THEN d.falta
                    WHEN d.apo_dsr = 1 THEN 'DSR' END AS l_m1,
               dbo.fn_gettimefull(d.apo_marcacao2) AS l_m2, dbo.fn_gettimefull(d.apo_marcacao3) AS l_m3,
               dbo.fn_gettimefull(d.apo_marcacao4) AS l_m4, dbo.fn_gettimefull(d.apo_marcacao5) AS l_m5,
               dbo.fn_gettimefull(d.apo_marcacao6) AS l_m6, dbo.fn_gettimefull(d.apo_marcacao7) AS l_m7,
               dbo.fn_gettimefull(d.apo_marcacao8) AS l_m8, d.m_trab::bigint AS s_trab, d.m_trabn::bigint AS s_trabn,
               d.m_atrb::bigint AS s_atrb, d.m_extra::bigint AS s_extra, d.m_extran::bigint AS s_extran,
               d.m_extraf::bigint AS s_extraf, d.m_extranf::bigint AS s_extranf, d.m_desconto::bigint AS s_atraso,
               d.m_abono::bigint AS s_abono, d.m_noturno::bigint AS s_noturno, d.m_dsr::bigint AS s_dsr,
               d.m_ddsr::bigint AS s_ddsr, d.cred::bigint AS s_credito, d.deb::bigint AS s_debito,
               d.saldo::bigint AS s_saldo, rpad(d.int_cod::text, 5) AS l_h, d.apo_h AS l_int_ind,
               dbo.fn_get_tipo_expediente(d.apo_func, d.apo_data) AS l_tipo_exp, NULL::integer AS l_oc_ind,
               NULL::text AS l_oc_marc, NULL::text AS l_oc_status, NULL::text AS l_oc_obs,
               d.cal_apontado::integer AS l_apontado, d.cal_marc_extra1::integer AS x1,
               d.cal_marc_extra2::integer AS x2, d.cal_marc_extra3::integer AS x3, d.cal_marc_extra4::integer AS x4,
               d.cal_marc_atraso1::integer AS a1, d.cal_marc_atraso2::integer AS a2,
               d.cal_marc_atraso3::integer AS a3, d.cal_marc_atraso4::integer AS a4
          FROM dia d
        UNION ALL
        -- week totals; a day without its calculation leaves the hours of its week empty
        SELECT w.semana, 5, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_trab)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_trabn)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_atrb)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_extra)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_extran)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_extraf)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_extranf)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_desconto)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_abono)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_noturno)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_dsr)::bigint END,
               CASE WHEN bool_and(w.tem_calculo) THEN sum(w.m_ddsr)::bigint END, sum(w.cred)::bigint,
               sum(w.deb)::bigint, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL
          FROM dia w
         WHERE w.semana IS NOT NULL
         GROUP BY w.semana
        UNION ALL
        -- typed, disregarded (on the day they were filed into) and out-of-band punches (on their own date)
        SELECT coalesce(m.mrc_dataap, m.mrc_datahora)::date, 3,
               (extract(epoch FROM m.mrc_datahora)::bigint / 60) * 10000000000 + m.mrc_ind, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, m.mrc_ind,
               dbo.fn_gettimefull(m.mrc_datahora), m.mrc_status::text, dbo.fn_marcacao_observacao(m.mrc_ind)::text,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
          FROM dbo.marcacoes m
         WHERE m.mrc_func = p_func
           AND (   (dbo.tk_mrc_no_dia(m.mrc_status) AND m.mrc_cracha IS NULL AND nullif(btrim(m.mrc_pis), '') IS NULL
                    AND m.mrc_dataap::date BETWEEN d1 AND d2)
                OR (m.mrc_status = dbo.tk_mrc_desconsiderada() AND m.mrc_dataap::date BETWEEN d1 AND d2)
                OR (m.mrc_status = dbo.tk_mrc_fora_das_faixas()
                    AND m.mrc_datahora BETWEEN d1::timestamp AND (d2 + 1)::timestamp))
        UNION ALL
        -- pre-assigned slots 2 and 3, after the day's punches
        SELECT d.dt, 3, 9000000000000000000 + k.slot, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL,
               dbo.fn_gettimefull(CASE k.slot WHEN 2 THEN d.apo_marcacao2 ELSE d.apo_marcacao3 END), '6',
               '[MARCAÇÃO PRÉ-ASSINALADA]', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
          FROM dia d CROSS JOIN (VALUES (2), (3)) k(slot)
         WHERE p_exibir_pre_assinalados = 1
           AND CASE k.slot WHEN 2 THEN d.apo_ocorrencia2 ELSE d.apo_ocorrencia3 END = 'P'
        UNION ALL
        SELECT j.jus_data::date, 2, j.jus_ind, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, j.jus_ind,
               (SELECT dbo.fn_gettimefull(dbo.sdt_from_minutes(dbo.sdt_minutes(c.cal_abono)
                                                               + dbo.sdt_minutes(c.cal_abono_noturno)))
                  FROM dbo.calculo c WHERE c.cal_func = j.jus_func AND c.cal_data::date = j.jus_data::date LIMIT 1),
               NULL, j.jus_descricao, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
          FROM dbo.justificativas j
         WHERE j.jus_func = p_func AND j.jus_data::date BETWEEN d1 AND d2
        UNION ALL
        -- observations show their first line
        SELECT o.obs_data::date, 7, o.obs_ind, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, o.obs_ind, NULL, NULL, substring(o.obs_descricao FROM '^[^\r\n]*'), NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL
          FROM dbo.observacoes o
         WHERE o.obs_func = p_func AND o.obs_data::date BETWEEN d1 AND d2
        UNION ALL
        -- admission and dismissal that fall in the range
        SELECT v.dt, v.tipo, 0, v.txt, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
          FROM f CROSS JOIN LATERAL (VALUES (f.adm, 0, 'Admissão'), (f.dem, 9, 'Demissão')) v(dt, tipo, txt)
         WHERE v.dt BETWEEN d1 AND d2
        UNION ALL
        -- month headings: before the first day, and after the first month's last day when the range
        -- reaches into the next month
        SELECT h.dt, 20, 0, dbo.fn_monthname(extract(month FROM h.mes)::integer) || ' ' || to_char(h.mes, 'YYYY'),
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL
          FROM (VALUES (d1 - 1, d1),
                       (CASE WHEN date_trunc('month', d1) <> date_trunc('month', d2)
                             THEN (date_trunc('month', d1) + interval '1 month - 1 day')::date END, d2)) h(dt, mes)
         WHERE h.dt IS NOT NULL
    )
    SELECT l.l_data::timestamp, f.fn, f.fi, l.l_descricao, l.l_h1, l.l_h2, l.l_h3, l.l_h4,
           l.l_m1, l.l_m2, l.l_m3, l.l_m4, l.l_m5, l.l_m6, l.l_m7, l.l_m8,
           dbo.tk_grade_hora(l.s_trab), dbo.tk_grade_hora(l.s_trabn), dbo.tk_grade_hora(l.s_atrb),
           dbo.tk_grade_hora(l.s_extra), dbo.tk_grade_hora(l.s_extran), dbo.tk_grade_hora(l.s_extraf),
           dbo.tk_grade_hora(l.s_extranf), dbo.tk_grade_hora(l.s_atraso), dbo.tk_grade_hora(l.s_abono),
           dbo.tk_grade_hora(l.s_noturno), dbo.tk_grade_hora(l.s_dsr), dbo.tk_grade_hora(l.s_ddsr),
           dbo.tk_grade_hora(l.s_credito), dbo.tk_grade_hora(l.s_debito), dbo.tk_grade_hora(l.s_saldo),
           NULL::text, l.l_h, l.l_int_ind, l.l_tipo::smallint, l.l_tipo_exp, l.l_oc_ind, l.l_oc_marc,
           l.l_oc_status, l.l_oc_obs, l.l_apontado, l.x1, l.x2, l.x3, l.x4, l.a1, l.a2, l.a3, l.a4,
           (SELECT max(rtrim(j.jus_arquivo_nome)) FROM dbo.justificativas j
             WHERE j.jus_func = p_func AND j.jus_data::date = l.l_data)
      FROM linhas l CROSS JOIN f
     ORDER BY l.l_data, l.l_tipo, l.l_ord;
END
$$;
GO

-- Every employee of the department and its sub-departments on one day: day rows, punches shown
-- apart and justifications, by employee name with each employee's day row first.
CREATE FUNCTION dbo.rst_apontamento_data(p_data timestamp, p_depto integer)
RETURNS TABLE (apo_data timestamp, func_nome text, func_ind integer, apo_descricao text,
               apo_h1 text, apo_h2 text, apo_h3 text, apo_h4 text,
               apo_marcacao1 text, apo_marcacao2 text, apo_marcacao3 text, apo_marcacao4 text,
               apo_marcacao5 text, apo_marcacao6 text, apo_marcacao7 text, apo_marcacao8 text,
               apo_trab text, apo_trabn text, apo_atrb text, apo_extra text, apo_extran text, apo_extraf text,
               apo_extranf text, apo_atraso text, apo_abono text, apo_noturno text, apo_dsr text, apo_ddsr text,
               apo_credito text, apo_debito text, apo_saldo text, apo_space text, apo_h text, apo_int_ind integer,
               apo_tipo_detalhe smallint, apo_tipo_expediente integer, apo_ocorrencia_ind integer,
               apo_ocorrencia_marcacao text, apo_ocorrencia_status text, apo_ocorrencia_obs text,
               apo_apontado integer)
-- a short statement whose estimate (many index look-ups) would start the JIT compiler, which
-- costs far more than the statement
LANGUAGE plpgsql STABLE SET jit = off AS $$
#variable_conflict use_column
DECLARE
    v_dia date := p_data::date;
    v_grupo integer := (SELECT e.emp_grupo FROM dbo.empresas e WHERE e.emp_ind = p_depto);
BEGIN
    -- The day rows are read employee by employee through the (employee, date) indexes: each
    -- LATERAL read below is kept apart (OFFSET 0), so the planner cannot turn it into a scan of the
    -- whole table, and one day costs in proportion to the department's employees, not to the
    -- months the tables hold. What is rare on a day (punches shown apart, justifications) is read
    -- for the day once, through an index on the day, and joined to the employees.
    RETURN QUERY
    WITH fu AS MATERIALIZED (
        -- the employees: the departments that belong first (far fewer than employees), then theirs
        SELECT f.func_ind AS fi, f.func_empresa AS depto, rtrim(f.func_nome) AS nome
          FROM dbo.funcionarios f
         WHERE f.func_empresa = p_depto
            OR f.func_empresa IN (SELECT e.emp_ind FROM dbo.empresas e
                                   WHERE dbo.fn_departamentopertencente(e.emp_ind, p_depto) = 1)
    ), fer AS MATERIALIZED (
        -- the holiday flag and name depend on the employee's department alone: asked once per department
        SELECT d.depto, dbo.fn_data_eh_feriado(d.fi, v_dia::timestamp) = 1 AS feriado,
               dbo.tk_grade_feriado(v_grupo, v_dia, d.depto) AS descricao
          FROM (SELECT fu.depto, min(fu.fi) AS fi FROM fu GROUP BY fu.depto) d
    ), dia AS (
        SELECT fu.fi, fu.nome, v_dia AS dt, a.*, e.int_cod, e.int_tipotempo, tp.tipo AS tipo_exp,
               fer.descricao AS fer_descricao
          FROM fu
          JOIN fer ON fer.depto = fu.depto
          CROSS JOIN LATERAL (
                SELECT a.apo_func, a.apo_data, a.apo_h, a.apo_hv, a.apo_h1, a.apo_h2, a.apo_h3, a.apo_h4,
                       a.apo_marcacao1, a.apo_marcacao2, a.apo_marcacao3, a.apo_marcacao4, a.apo_marcacao5,
                       a.apo_marcacao6, a.apo_marcacao7, a.apo_marcacao8,
                       dbo.sdt_minutes(c.cal_trab) AS m_trab, dbo.sdt_minutes(c.cal_trabn) AS m_trabn,
                       dbo.sdt_minutes(c.cal_atrb) AS m_atrb, dbo.sdt_minutes(c.cal_extra) AS m_extra,
                       dbo.sdt_minutes(c.cal_extran) AS m_extran, dbo.sdt_minutes(c.cal_extraf) AS m_extraf,
                       dbo.sdt_minutes(c.cal_extranf) AS m_extranf, dbo.sdt_minutes(c.cal_desconto) AS m_desconto,
                       dbo.sdt_minutes(c.cal_abono) + dbo.sdt_minutes(c.cal_abono_noturno) AS m_abono,
                       dbo.sdt_minutes(c.cal_noturno) AS m_noturno, dbo.sdt_minutes(c.cal_dsr) AS m_dsr,
                       dbo.sdt_minutes(c.cal_ddsr) AS m_ddsr, c.cal_apontado, s.cred, s.deb
                  FROM dbo.aponta a
                  LEFT JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
                  LEFT JOIN LATERAL (
                        SELECT sum(CASE WHEN x.m > 0 THEN x.m END) AS cred,
                               abs(sum(CASE WHEN x.m < 0 THEN x.m END)) AS deb
                          FROM dbo.bcohoras b CROSS JOIN LATERAL (SELECT dbo.fn_hourlongtominute(b.bco_valor) AS m) x
                         WHERE b.bco_func = a.apo_func AND b.bco_data >= v_dia AND b.bco_data < v_dia + 1) s ON true
                 WHERE a.apo_func = fu.fi AND a.apo_data >= v_dia AND a.apo_data < v_dia + 1
                OFFSET 0) a
          -- few schedules for many days: joined once, not looked up in every day's read
          LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
          -- the day given as the date, not as the row's column: each register's rows on the day are
          -- then read once and hashed, not looked up for every employee
          CROSS JOIN LATERAL dbo.tk_tipo_expediente(a.apo_func, v_dia::timestamp, fer.feriado) tp
    ), oc AS (
        -- punches shown apart, whose day is the date: the day they were filed into, or their own
        -- date when filed into none (the index of such punches by that day)
        SELECT fu.fi, fu.nome, m.mrc_ind, m.mrc_datahora, m.mrc_dataap, m.mrc_status
          FROM dbo.marcacoes m
          JOIN fu ON fu.fi = m.mrc_func
         WHERE coalesce(m.mrc_dataap, m.mrc_datahora) >= v_dia AND coalesce(m.mrc_dataap, m.mrc_datahora) < v_dia + 1
           AND ((dbo.tk_mrc_no_dia(m.mrc_status) AND m.mrc_cracha IS NULL AND nullif(btrim(m.mrc_pis), '') IS NULL)
                OR m.mrc_status IN (dbo.tk_mrc_fora_das_faixas(), dbo.tk_mrc_desconsiderada()))
    ), jus AS (
        SELECT fu.fi, fu.nome, j.jus_ind, j.jus_data, j.jus_descricao,
               (SELECT dbo.fn_gettimefull(dbo.sdt_from_minutes(dbo.sdt_minutes(c.cal_abono)
                                                               + dbo.sdt_minutes(c.cal_abono_noturno)))
                  FROM dbo.calculo c
                 WHERE c.cal_func = j.jus_func AND c.cal_data >= j.jus_data::date
                   AND c.cal_data < j.jus_data::date + 1
                 LIMIT 1) AS abono
          FROM dbo.justificativas j
          JOIN fu ON fu.fi = j.jus_func
         WHERE j.jus_data >= v_dia AND j.jus_data < v_dia + 1
    ), linhas AS (
        SELECT d.dt AS l_data, 1 AS l_tipo, 0::bigint AS l_ord,
               CASE d.apo_h WHEN -990 THEN 'FOLGA' WHEN -996 THEN 'FÉRIAS'
                    WHEN -998 THEN 'AFASTAMENTO'
                    WHEN -994 THEN 'FERIADO: ' || d.fer_descricao
                    ELSE '' END AS l_descricao,
               CASE WHEN d.int_tipotempo = 'V' THEN '[' || dbo.fn_gettimefull(d.apo_hv) || ']' ELSE dbo.fn_gettimefull(d.apo_h1) END AS l_h1,
               dbo.fn_gettimefull(d.apo_h2) AS l_h2, dbo.fn_gettimefull(d.apo_h3) AS l_h3,
               dbo.fn_gettimefull(d.apo_h4) AS l_h4, dbo.fn_gettimefull(d.apo_marcacao1) AS l_m1,
               dbo.fn_gettimefull(d.apo_marcacao2) AS l_m2, dbo.fn_gettimefull(d.apo_marcacao3) AS l_m3,
               dbo.fn_gettimefull(d.apo_marcacao4) AS l_m4, dbo.fn_gettimefull(d.apo_marcacao5) AS l_m5,
               dbo.fn_gettimefull(d.apo_marcacao6) AS l_m6, dbo.fn_gettimefull(d.apo_marcacao7) AS l_m7,
               dbo.fn_gettimefull(d.apo_marcacao8) AS l_m8, d.m_trab::bigint AS s_trab, d.m_trabn::bigint AS s_trabn,
               d.m_atrb::bigint AS s_atrb, d.m_extra::bigint AS s_extra, d.m_extran::bigint AS s_extran,
               d.m_extraf::bigint AS s_extraf, d.m_extranf::bigint AS s_extranf, d.m_desconto::bigint AS s_atraso,
               d.m_abono::bigint AS s_abono, d.m_noturno::bigint AS s_noturno, d.m_dsr::bigint AS s_dsr,
               d.m_ddsr::bigint AS s_ddsr, d.cred::bigint AS s_credito, d.deb::bigint AS s_debito,
               NULL::bigint AS s_saldo, CASE WHEN d.apo_h = -999 THEN 'DSR' ELSE rpad(d.int_cod::text, 5) END AS l_h,
               d.apo_h AS l_int_ind, d.tipo_exp AS l_tipo_exp,
               NULL::integer AS l_oc_ind, NULL::text AS l_oc_marc, NULL::text AS l_oc_status, NULL::text AS l_oc_obs,
               d.cal_apontado::integer AS l_apontado, d.fi, d.nome
          FROM dia d
        UNION ALL
        SELECT coalesce(m.mrc_dataap, m.mrc_datahora)::date, 3,
               (extract(epoch FROM m.mrc_datahora)::bigint / 60) * 10000000000 + m.mrc_ind, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, m.mrc_ind,
               dbo.fn_gettimefull(m.mrc_datahora), m.mrc_status::text, dbo.fn_marcacao_observacao(m.mrc_ind)::text,
               NULL, m.fi, m.nome
          FROM oc m
        UNION ALL
        SELECT j.jus_data::date, 2, j.jus_ind, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, j.jus_ind, j.abono, NULL, 'Justificativa: ' || j.jus_descricao, NULL, j.fi,
               j.nome
          FROM jus j
    )
    SELECT p_data::date::timestamp, l.nome, l.fi, l.l_descricao, l.l_h1, l.l_h2, l.l_h3, l.l_h4,
           l.l_m1, l.l_m2, l.l_m3, l.l_m4, l.l_m5, l.l_m6, l.l_m7, l.l_m8,
           dbo.tk_grade_hora(l.s_trab), dbo.tk_grade_hora(l.s_trabn), dbo.tk_grade_hora(l.s_atrb),
           dbo.tk_grade_hora(l.s_extra), dbo.tk_grade_hora(l.s_extran), dbo.tk_grade_hora(l.s_extraf),
           dbo.tk_grade_hora(l.s_extranf), dbo.tk_grade_hora(l.s_atraso), dbo.tk_grade_hora(l.s_abono),
           dbo.tk_grade_hora(l.s_noturno), dbo.tk_grade_hora(l.s_dsr), dbo.tk_grade_hora(l.s_ddsr),
           dbo.tk_grade_hora(l.s_credito), dbo.tk_grade_hora(l.s_debito), NULL::text,
           NULL::text, l.l_h, l.l_int_ind, l.l_tipo::smallint, l.l_tipo_exp, l.l_oc_ind, l.l_oc_marc,
           l.l_oc_status, l.l_oc_obs, l.l_apontado
      -- every row carries its employee's name from the list read first
      FROM linhas l
     ORDER BY l.nome, l.fi, l.l_oc_obs NULLS FIRST, l.l_tipo, l.l_ord;
END
$$;
GO

-- The result panel's figures of one employee's days: overtime, the lateness of days without an
-- absence, and the number of absent days.
CREATE FUNCTION dbo.resultados_resumo(p_func integer, p_datainicial timestamp, p_datafinal timestamp)
RETURNS TABLE (extras char(7), descontos char(7), faltas integer)
LANGUAGE sql STABLE AS $$
    SELECT rpad(dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_smalldatetimetominute(c.cal_extra)
                                                   + dbo.fn_smalldatetimetominute(c.cal_extraf)
                                                   + dbo.fn_smalldatetimetominute(c.cal_extran)
                                                   + dbo.fn_smalldatetimetominute(c.cal_extranf)), 0)), 7)::char(7),
           rpad(dbo.fn_minutetohourlong(coalesce(sum(dbo.fn_smalldatetimetominute(c.cal_desconto)
                                                   - dbo.fn_smalldatetimetominute(c.cal_faltahora))
                                                 FILTER (WHERE dbo.fn_smalldatetimetominute(c.cal_faltahora) = 0), 0)), 7)::char(7),
           (count(*) FILTER (WHERE dbo.fn_smalldatetimetominute(c.cal_faltahora) > 0))::integer
      FROM dbo.calculo c
     WHERE c.cal_func = p_func AND c.cal_data::date BETWEEN p_datainicial::date AND p_datafinal::date
$$;
GO
