-- Night hours. The night runs from 22:00 to the parameter table's night end (5:00 by default);
-- a night hour lasts 52 minutes 30 seconds (constantes.sql names these numbers). The working forms
-- take and give whole minutes counted from 1900-01-01 00:00 (p_dia is the day at 00:00, p_fim the
-- night end as minutes of the day).

-- The night's end as minutes of the day, from the parameter table's time (none: the default).
CREATE FUNCTION dbo.tk_noturno_fim(p_noturno_termino timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT coalesce(dbo.sdt_minutes(p_noturno_termino) % dbo.tk_dia_minutos(), dbo.tk_noturno_fim_padrao())
$$;
GO

-- Night minutes between t1 and t2.
CREATE FUNCTION dbo.tk_noturno_min(p_dia integer, t1 integer, t2 integer, p_ext integer, p_fim integer)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    ni integer;
    nf integer;
    r integer;
    s integer;
    stretched boolean := false;
BEGIN
    IF t1 IS NULL OR t2 IS NULL THEN
        RETURN 0;
    END IF;
    ni := p_dia + dbo.tk_noturno_inicio();
    nf := p_dia + dbo.tk_dia_minutos() + coalesce(p_fim, dbo.tk_noturno_fim_padrao());
    IF p_ext = 1 THEN
        nf := nf + dbo.tk_noturno_prorrogacao();
    END IF;
    LOOP
        r := CASE
            WHEN t1 <= ni AND ni <= t2 AND t2 <= nf THEN t2 - ni
            WHEN t1 <= ni AND t2 >= nf THEN nf - ni
            WHEN t1 >= ni AND t2 <= nf THEN t2 - t1
            WHEN t1 >= ni AND t2 >= nf AND nf > t1 THEN nf - t1
        END;
        IF r IS NULL AND NOT stretched THEN
            -- the night that ends on the morning of the date
            ni := ni - dbo.tk_dia_minutos();
            nf := nf - dbo.tk_dia_minutos();
            r := CASE
                WHEN t1 <= ni AND ni <= t2 AND t2 <= nf THEN t2 - ni
                WHEN t1 <= ni AND t2 >= nf THEN nf - ni
                WHEN t1 >= ni AND t2 <= nf THEN t2 - t1
                WHEN t1 >= ni AND t2 >= nf AND nf > t1 THEN nf - t1
            END;
        END IF;
        IF r IS NULL THEN
            RETURN coalesce(s, 0);
        END IF;
        s := r;
        IF s > 0 AND p_ext = 1 AND NOT stretched THEN
            stretched := true;
            nf := nf + dbo.tk_noturno_prorrogacao();
        ELSE
            RETURN s;
        END IF;
    END LOOP;
END
$$;
GO

-- Night minutes of the punched pair m1..m2 that fall inside the scheduled times s1..s2.
CREATE FUNCTION dbo.tk_noturno_trab_min(p_dia integer, m1 integer, m2 integer, s1 integer, s2 integer,
                                        p_ext integer, p_fim integer)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    ni integer;
    nf integer;
    a integer;
    b integer;
    r integer := 0;
BEGIN
    IF m1 IS NULL OR m2 IS NULL THEN
        RETURN 0;
    END IF;
    ni := p_dia + dbo.tk_noturno_inicio();
    nf := p_dia + dbo.tk_dia_minutos() + coalesce(p_fim, dbo.tk_noturno_fim_padrao());
    IF m2 > ni THEN
        a := greatest(m1, s1, ni);
        b := least(m2, s2, nf);
        IF b > a THEN
            r := b - a;
        END IF;
    END IF;
    IF r = 0 THEN
        ni := ni - dbo.tk_dia_minutos();
        nf := nf - dbo.tk_dia_minutos();
        IF m2 > ni AND m1 < nf THEN
            a := greatest(m1, s1, ni);
            b := least(m2, s2, nf);
            IF b > a THEN
                r := b - a;
            END IF;
        END IF;
    END IF;
    IF r > 0 AND p_ext = 1 THEN
        nf := nf + dbo.tk_noturno_prorrogacao();
        IF m2 > ni THEN
            a := greatest(m1, s1, ni);
            b := least(m2, s2, nf);
            IF b > a THEN
                r := b - a;
            END IF;
        END IF;
    END IF;
    RETURN r;
END
$$;
GO

CREATE FUNCTION dbo.fn_noturno(p_data timestamp, p_hora1 timestamp, p_hora2 timestamp,
                               p_extendido integer DEFAULT 0, p_noturno_termino timestamp DEFAULT NULL)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN dbo.sdt_from_minutes(dbo.tk_noturno_min(
        dbo.sdt_minutes(date_trunc('day', p_data)::timestamp), dbo.sdt_minutes(p_hora1), dbo.sdt_minutes(p_hora2),
        p_extendido, dbo.tk_noturno_fim(p_noturno_termino)));
END
$$;
GO

CREATE FUNCTION dbo.fn_noturno_trab(p_data timestamp, p_marcacao1 timestamp, p_marcacao2 timestamp,
                                    p_hora1 timestamp, p_hora2 timestamp,
                                    p_extendido integer DEFAULT 0, p_noturno_termino timestamp DEFAULT NULL)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN dbo.sdt_from_minutes(dbo.tk_noturno_trab_min(
        dbo.sdt_minutes(date_trunc('day', p_data)::timestamp), dbo.sdt_minutes(p_marcacao1), dbo.sdt_minutes(p_marcacao2),
        dbo.sdt_minutes(p_hora1), dbo.sdt_minutes(p_hora2),
        p_extendido, dbo.tk_noturno_fim(p_noturno_termino)));
END
$$;
GO

-- Splits a span at the night's start; the night's end plays no part.
CREATE FUNCTION dbo.noturno_inicio_fim(p_inicio timestamp, p_fim timestamp, p_noturno_inicio timestamp,
    OUT r_dia_inicio timestamp, OUT r_dia_fim timestamp, OUT r_noturno_inicio timestamp, OUT r_noturno_fim timestamp)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF p_inicio IS NULL OR p_fim IS NULL THEN
        RETURN;
    END IF;
    IF p_inicio < p_noturno_inicio AND p_noturno_inicio < p_fim THEN
        r_dia_inicio := p_inicio;
        r_dia_fim := p_noturno_inicio;
        r_noturno_inicio := p_noturno_inicio;
        r_noturno_fim := p_fim;
    ELSIF p_inicio > p_noturno_inicio THEN
        r_noturno_inicio := p_inicio;
        r_noturno_fim := p_fim;
    ELSE
        r_dia_inicio := p_inicio;
        r_dia_fim := p_fim;
    END IF;
END
$$;
GO

-- Clock minutes to night minutes (times the seconds of a clock hour over those of a night hour,
-- truncated), of the value's time of day.
-- One SQL expression naming the value once, so the planner puts it inline in every caller's
-- expression (the clock minutes are the whole minutes of the time of day).
CREATE FUNCTION dbo.fn_horanoturna(p_valor timestamp)
RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.sdt_from_minutes(floor(extract(epoch FROM p_valor::time) / 60)::integer
                                * dbo.tk_hora_segundos() / dbo.tk_hora_noturna_segundos())
$$;
GO
