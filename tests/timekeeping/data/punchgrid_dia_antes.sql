-- The department day of the punch grid as it was read before it went through the (employee,
-- date) indexes: every row of the day by an array of the department's employees, each day's kind
-- of schedule asked with the row's own date, the times of day written from their hours and
-- minutes. The test of the punch grid compares the two over a month.
CREATE FUNCTION dbo.fn_gettimefull_antes(p_data timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $$
    SELECT lpad(date_part('hour', p_data)::integer::text, 2, '0') || ':'
        || lpad(date_part('minute', p_data)::integer::text, 2, '0')
$$;

CREATE FUNCTION dbo.rst_apontamento_data_antes(p_data timestamp, p_depto integer)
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
-- planned for each call's employees: a plan kept for any list of them reads every row of the day
LANGUAGE plpgsql STABLE SET plan_cache_mode = force_custom_plan AS $$
#variable_conflict use_column
DECLARE
    v_dia date := p_data::date;
    v_grupo integer := (SELECT e.emp_grupo FROM dbo.empresas e WHERE e.emp_ind = p_depto);
    v_funcs integer[];
BEGIN
    -- the employees: the departments that belong first (far fewer than employees), then theirs
    SELECT coalesce(array_agg(fu.func_ind), '{}') INTO v_funcs
      FROM dbo.funcionarios fu
     WHERE fu.func_empresa = p_depto
        OR fu.func_empresa IN (SELECT e.emp_ind FROM dbo.empresas e
                                WHERE dbo.fn_departamentopertencente(e.emp_ind, p_depto) = 1);

    RETURN QUERY
    WITH fer AS MATERIALIZED (
        -- the holiday flag depends on the employee's department alone: asked once per department
        SELECT d.depto, dbo.fn_data_eh_feriado(d.func, v_dia::timestamp) = 1 AS feriado
          FROM (SELECT DISTINCT ON (fu.func_empresa) fu.func_empresa AS depto, fu.func_ind AS func
                  FROM dbo.funcionarios fu WHERE fu.func_ind = ANY (v_funcs)
                 ORDER BY fu.func_empresa, fu.func_ind) d
    ), oc AS MATERIALIZED (
        -- punches shown apart: filed into the day, or of the day and filed into none (two index
        -- ranges rather than one test over every punch of the department)
        SELECT m.* FROM dbo.marcacoes m
         WHERE m.mrc_func = ANY (v_funcs) AND m.mrc_dataap >= v_dia AND m.mrc_dataap < v_dia + 1
        UNION ALL
        SELECT m.* FROM dbo.marcacoes m
         WHERE m.mrc_func = ANY (v_funcs) AND m.mrc_dataap IS NULL
           AND m.mrc_datahora >= v_dia AND m.mrc_datahora < v_dia + 1
    ), dia AS (
        SELECT a.apo_data::date AS dt, a.*,
               dbo.sdt_minutes(c.cal_trab) AS m_trab, dbo.sdt_minutes(c.cal_trabn) AS m_trabn,
               dbo.sdt_minutes(c.cal_atrb) AS m_atrb, dbo.sdt_minutes(c.cal_extra) AS m_extra,
               dbo.sdt_minutes(c.cal_extran) AS m_extran, dbo.sdt_minutes(c.cal_extraf) AS m_extraf,
               dbo.sdt_minutes(c.cal_extranf) AS m_extranf, dbo.sdt_minutes(c.cal_desconto) AS m_desconto,
               dbo.sdt_minutes(c.cal_abono) + dbo.sdt_minutes(c.cal_abono_noturno) AS m_abono,
               dbo.sdt_minutes(c.cal_noturno) AS m_noturno, dbo.sdt_minutes(c.cal_dsr) AS m_dsr,
               dbo.sdt_minutes(c.cal_ddsr) AS m_ddsr, c.cal_apontado,
               e.int_cod, e.int_tipotempo, s.cred, s.deb, tp.tipo AS tipo_exp
          FROM dbo.aponta a
          LEFT JOIN dbo.calculo c ON c.cal_func = a.apo_func AND c.cal_data = a.apo_data
          LEFT JOIN dbo.expedientes e ON e.int_ind = a.apo_h
          LEFT JOIN LATERAL (
                SELECT sum(CASE WHEN x.m > 0 THEN x.m END) AS cred, abs(sum(CASE WHEN x.m < 0 THEN x.m END)) AS deb
                  FROM dbo.bcohoras b CROSS JOIN LATERAL (SELECT dbo.fn_hourlongtominute(b.bco_valor) AS m) x
                 WHERE b.bco_func = a.apo_func AND b.bco_data >= v_dia AND b.bco_data < v_dia + 1) s ON true
          LEFT JOIN dbo.funcionarios fe ON fe.func_ind = a.apo_func
          LEFT JOIN fer ON fer.depto = fe.func_empresa
          CROSS JOIN LATERAL dbo.tk_tipo_expediente(a.apo_func, a.apo_data, fer.feriado) tp
         WHERE a.apo_func = ANY (v_funcs) AND a.apo_data >= v_dia AND a.apo_data < v_dia + 1
    ), linhas AS (
        SELECT d.dt AS l_data, 1 AS l_tipo, 0::bigint AS l_ord,
               CASE d.apo_h WHEN -990 THEN 'FOLGA' WHEN -996 THEN 'FÉRIAS'
                    WHEN -998 THEN 'AFASTAMENTO'
                    WHEN -994 THEN 'FERIADO: ' || dbo.tk_grade_feriado(v_grupo, d.dt,
                        (SELECT fu.func_empresa FROM dbo.funcionarios fu WHERE fu.func_ind = d.apo_func))
                    ELSE '' END AS l_descricao,
               CASE WHEN d.int_tipotempo = 'V' THEN '[' || dbo.fn_gettimefull_antes(d.apo_hv) || ']' ELSE dbo.fn_gettimefull_antes(d.apo_h1) END AS l_h1,
               dbo.fn_gettimefull_antes(d.apo_h2) AS l_h2, dbo.fn_gettimefull_antes(d.apo_h3) AS l_h3,
               dbo.fn_gettimefull_antes(d.apo_h4) AS l_h4, dbo.fn_gettimefull_antes(d.apo_marcacao1) AS l_m1,
               dbo.fn_gettimefull_antes(d.apo_marcacao2) AS l_m2, dbo.fn_gettimefull_antes(d.apo_marcacao3) AS l_m3,
               dbo.fn_gettimefull_antes(d.apo_marcacao4) AS l_m4, dbo.fn_gettimefull_antes(d.apo_marcacao5) AS l_m5,
               dbo.fn_gettimefull_antes(d.apo_marcacao6) AS l_m6, dbo.fn_gettimefull_antes(d.apo_marcacao7) AS l_m7,
               dbo.fn_gettimefull_antes(d.apo_marcacao8) AS l_m8, d.m_trab::bigint AS s_trab, d.m_trabn::bigint AS s_trabn,
               d.m_atrb::bigint AS s_atrb, d.m_extra::bigint AS s_extra, d.m_extran::bigint AS s_extran,
               d.m_extraf::bigint AS s_extraf, d.m_extranf::bigint AS s_extranf, d.m_desconto::bigint AS s_atraso,
               d.m_abono::bigint AS s_abono, d.m_noturno::bigint AS s_noturno, d.m_dsr::bigint AS s_dsr,
               d.m_ddsr::bigint AS s_ddsr, d.cred::bigint AS s_credito, d.deb::bigint AS s_debito,
               NULL::bigint AS s_saldo, CASE WHEN d.apo_h = -999 THEN 'DSR' ELSE rpad(d.int_cod::text, 5) END AS l_h,
               d.apo_h AS l_int_ind, d.tipo_exp AS l_tipo_exp,
               NULL::integer AS l_oc_ind, NULL::text AS l_oc_marc, NULL::text AS l_oc_status, NULL::text AS l_oc_obs,
               d.cal_apontado::integer AS l_apontado, NULL::integer AS x1, NULL::integer AS x2, NULL::integer AS x3,
               NULL::integer AS x4, NULL::integer AS a1, NULL::integer AS a2, NULL::integer AS a3,
               NULL::integer AS a4, d.apo_func AS fi
          FROM dia d
        UNION ALL
        SELECT coalesce(m.mrc_dataap, m.mrc_datahora)::date, 3,
               (extract(epoch FROM m.mrc_datahora)::bigint / 60) * 10000000000 + m.mrc_ind, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, m.mrc_ind,
               dbo.fn_gettimefull_antes(m.mrc_datahora), m.mrc_status::text, dbo.fn_marcacao_observacao(m.mrc_ind)::text,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, m.mrc_func
          FROM oc m
         WHERE (m.mrc_status IN (1, 2) AND m.mrc_cracha IS NULL AND nullif(btrim(m.mrc_pis), '') IS NULL)
            OR m.mrc_status IN (3, 5)
        UNION ALL
        SELECT j.jus_data::date, 2, j.jus_ind, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               NULL, NULL, NULL, j.jus_ind,
               (SELECT dbo.fn_gettimefull_antes(dbo.sdt_from_minutes(dbo.sdt_minutes(c.cal_abono)
                                                               + dbo.sdt_minutes(c.cal_abono_noturno)))
                  FROM dbo.calculo c WHERE c.cal_func = j.jus_func AND c.cal_data::date = j.jus_data::date LIMIT 1),
               NULL, 'Justificativa: ' || j.jus_descricao, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
               j.jus_func
          FROM dbo.justificativas j
         WHERE j.jus_func = ANY (v_funcs) AND j.jus_data >= v_dia AND j.jus_data < v_dia + 1
    )
    SELECT p_data::date::timestamp, rtrim(fu.func_nome), fu.func_ind, l.l_descricao, l.l_h1, l.l_h2, l.l_h3, l.l_h4,
           l.l_m1, l.l_m2, l.l_m3, l.l_m4, l.l_m5, l.l_m6, l.l_m7, l.l_m8,
           dbo.tk_grade_hora(l.s_trab), dbo.tk_grade_hora(l.s_trabn), dbo.tk_grade_hora(l.s_atrb),
           dbo.tk_grade_hora(l.s_extra), dbo.tk_grade_hora(l.s_extran), dbo.tk_grade_hora(l.s_extraf),
           dbo.tk_grade_hora(l.s_extranf), dbo.tk_grade_hora(l.s_atraso), dbo.tk_grade_hora(l.s_abono),
           dbo.tk_grade_hora(l.s_noturno), dbo.tk_grade_hora(l.s_dsr), dbo.tk_grade_hora(l.s_ddsr),
           dbo.tk_grade_hora(l.s_credito), dbo.tk_grade_hora(l.s_debito), NULL::text,
           NULL::text, l.l_h, l.l_int_ind, l.l_tipo::smallint, l.l_tipo_exp, l.l_oc_ind, l.l_oc_marc,
           l.l_oc_status, l.l_oc_obs, l.l_apontado
      -- every row is of an employee of the department: the name by key, not a second pass over the set
      FROM linhas l JOIN dbo.funcionarios fu ON fu.func_ind = l.fi
     ORDER BY rtrim(fu.func_nome), fu.func_ind, l.l_oc_obs NULLS FIRST, l.l_tipo, l.l_ord;
END
$$;
