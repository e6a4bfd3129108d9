-- General functions of the stored code: base-day arithmetic, hour texts, date texts, padding,
-- names of months and weekdays, movable holidays and list splitting. None of them reads a
-- table; they come first so that every later object can call them.
--
-- Parameters that hold short codes and texts are text here: PostgreSQL
-- ignores a parameter's length, and truncating them would lose characters (a formatted PIS,
-- deep department codes). Small-integer parameters are integer so integer literals match.
--
-- The small SQL functions are declared so that the planner puts their bodies into the calling
-- statement instead of calling them row by row (a call costs several times the work): a STRICT
-- function whose body holds CASE, COALESCE or NULLIF is not put inline, so those that give NULL
-- for NULL anyway are not STRICT; and an IMMUTABLE function calling a STABLE one (to_char of a
-- timestamp) is not put inline either: the hot time texts are built from date_part or from the
-- time of day's text, both IMMUTABLE, and the other to_char texts are declared STABLE.

-- Base-day arithmetic. Times of day and durations are timestamps counted from 1900-01-01 00:00;
-- every computation goes through whole minutes.

-- Minutes since 1900-01-01 00:00 (seconds dropped); NULL stays NULL. In double precision: it is
-- exact to the microsecond for centuries around the base day, and several times faster than the
-- numeric that extract() returns (every day computation calls it hundreds of times).
CREATE FUNCTION dbo.sdt_minutes(p_valor timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT floor(date_part('epoch', p_valor - timestamp '1900-01-01') / 60)::integer
$$;
GO

-- The base-day timestamp of a number of minutes (1500 gives 1900-01-02 01:00).
CREATE FUNCTION dbo.sdt_from_minutes(p_minutos bigint)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT timestamp '1900-01-01' + p_minutos * interval '1 minute'
$$;
GO

-- A timestamp moved by a number of minutes.
CREATE FUNCTION dbo.sdt_add(p_valor timestamp, p_minutos bigint)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT p_valor + p_minutos * interval '1 minute'
$$;
GO

-- Weekday number, 1 = Sunday ... 7 = Saturday, whatever the session's settings.
CREATE FUNCTION dbo.fn_weekday(p_data timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT extract(dow FROM p_data)::integer + 1
$$;
GO

-- Hour texts: an optional "-", the hours, ":" and two digits of minutes.

-- Minutes of an hour text; 0 for NULL, blanks or a text without ":".
-- Parts around ":" that are not numbers raise a conversion error; an empty part counts as 0.
CREATE FUNCTION dbo.fn_hourlongtominute(p_hora1 text)
RETURNS bigint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    v_txt text := btrim(p_hora1);
    v_neg boolean;
    v_horas text;
    v_minutos text;
BEGIN
    IF v_txt IS NULL OR position(':' IN v_txt) = 0 THEN
        RETURN 0;
    END IF;
    v_neg := left(v_txt, 1) = '-';
    IF v_neg THEN
        v_txt := substr(v_txt, 2);
    END IF;
    v_horas := btrim(split_part(v_txt, ':', 1));
    v_minutos := btrim(left(substr(v_txt, position(':' IN v_txt) + 1), 2));
    RETURN (CASE WHEN v_neg THEN -1 ELSE 1 END)
         * (coalesce(nullif(v_horas, ''), '0')::bigint * 60 + coalesce(nullif(v_minutos, ''), '0')::bigint);
END
$$;
GO

-- Hour text of a number of minutes: 0 gives '0:00', 61 '1:01', -61 '-1:01'.
CREATE FUNCTION dbo.fn_minutetohourlong(p_minutos bigint)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_minutos < 0 THEN '-' ELSE '' END
        || (abs(p_minutos) / 60)::text || ':' || lpad((abs(p_minutos) % 60)::text, 2, '0')
$$;
GO

-- As fn_minutetohourlong, NULL instead of '0:00'.
CREATE FUNCTION dbo.fn_minutetohourlong_null(p_minutos bigint)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_minutos = 0 THEN NULL ELSE dbo.fn_minutetohourlong(p_minutos) END
$$;
GO

-- Sum of two hour texts.
CREATE FUNCTION dbo.fn_addhourlong(p_hora1 text, p_hora2 text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.fn_minutetohourlong(dbo.fn_hourlongtominute(p_hora1) + dbo.fn_hourlongtominute(p_hora2))
$$;
GO

-- The hour text without a leading "-"; NULL stays NULL.
CREATE FUNCTION dbo.fn_abshourlong(p_hora text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT CASE WHEN left(btrim(p_hora), 1) = '-' THEN substr(btrim(p_hora), 2) ELSE btrim(p_hora) END
$$;
GO

-- The hour text without a leading "-" and without blanks.
CREATE FUNCTION dbo.fn_hourlongtrim(p_hora text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT btrim(CASE WHEN left(btrim(p_hora), 1) = '-' THEN substr(btrim(p_hora), 2) ELSE p_hora END)
$$;
GO

-- NULL for '0:00', the text otherwise.
CREATE FUNCTION dbo.fn_hourlongnullzero(p_data text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT nullif(btrim(p_data), '0:00')
$$;
GO

-- The hour text as a time of the base day; 24:00 and more give 23:59. A negative text is no time
-- of day: it gives 00:00, the other end of the same clamp.
CREATE FUNCTION dbo.fn_hourlongtosmalldatetime(p_hora text)
RETURNS timestamp
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.sdt_from_minutes(least(greatest(dbo.fn_hourlongtominute(p_hora), 0), 1439))
$$;
GO

-- Minutes of a duration kept as a timestamp counted from 1900-01-01 00:00; NULL gives 0.
-- Counted from the base day itself, so durations of a month or more do not wrap.
CREATE FUNCTION dbo.fn_smalldatetimetominute(p_hora timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT coalesce(dbo.sdt_minutes(p_hora), 0)
$$;
GO

-- The minutes a justification excuses: the day's whole excused time when it covers the whole day
-- (the day computation hands the day's discount, the reports the day's stored excused hours), else
-- its own value. The day computation and every report of justified time read it here.
CREATE FUNCTION dbo.fn_justificativa_minutos(p_jus_tudo integer, p_dia timestamp, p_jus_valor timestamp)
RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_jus_tudo = 1 THEN dbo.fn_smalldatetimetominute(p_dia)
                ELSE dbo.fn_smalldatetimetominute(p_jus_valor) END
$$;
GO

CREATE FUNCTION dbo.fn_smalldatetimetohourlong(p_hora timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT dbo.fn_minutetohourlong(dbo.fn_smalldatetimetominute(p_hora))
$$;
GO

-- 'hh:mm' without its colon ('08:30' gives '0830'); callers pass two-digit hours.
CREATE FUNCTION dbo.fn_format_time(p_hora text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT substr(p_hora, 1, 2) || substr(p_hora, 4, 2)
$$;
GO

-- Times and dates as texts (fixed formats, independent of the session's settings).

-- 'h:mm': '09:05' gives '9:05', '00:30' gives '0:30'.
CREATE FUNCTION dbo.fn_gettime(p_data timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT date_part('hour', p_data)::integer::text || ':' || lpad(date_part('minute', p_data)::integer::text, 2, '0')
$$;
GO

-- 'hh:mm': the time of day's own text (always hh:mm:ss, whatever the session's DateStyle) cut
-- after the minutes; a third of the work of building it from its parts, and grids show it for
-- every punch and schedule time of thousands of rows.
CREATE FUNCTION dbo.fn_gettimefull(p_data timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT left(p_data::time::text, 5)
$$;
GO

CREATE FUNCTION dbo.fn_gettime5nullzero(p_data timestamp)
RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT nullif(to_char(p_data, 'HH24:MI'), '00:00')
$$;
GO

CREATE FUNCTION dbo.fn_gettimenullzero(p_data timestamp)
RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT nullif(to_char(p_data, 'HH24:MI'), '00:00')
$$;
GO

CREATE FUNCTION dbo.fn_timetostr(p_datahora timestamp)
RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
    SELECT to_char(p_datahora, 'FMHH24:MI')
$$;
GO

CREATE FUNCTION dbo.fn_getdate(p_data timestamp)
RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
    SELECT to_char(p_data, 'DD/MM/YYYY')
$$;
GO

CREATE FUNCTION dbo.fn_getdatetime(p_datahora timestamp)
RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
    SELECT to_char(p_datahora, 'DD/MM/YYYY HH24:MI')
$$;
GO

CREATE FUNCTION dbo.fn_format_ddmmyyyy(p_data timestamp)
RETURNS text
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
    SELECT to_char(p_data, 'DDMMYYYY')
$$;
GO

-- '5/Jan': the day without leading zero and the month's short name.
CREATE FUNCTION dbo.fn_getdatespecial(p_data timestamp)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT extract(day FROM p_data)::integer::text || '/'
        || (ARRAY['Jan', 'Fev', 'Mar', 'Abr', 'Mai', 'Jun', 'Jul', 'Ago', 'Set', 'Out', 'Nov', 'Dez'])
           [extract(month FROM p_data)::integer]
$$;
GO

CREATE FUNCTION dbo.fn_monthname(p_month integer)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT (ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro',
                  'Outubro', 'Novembro', 'Dezembro'])[p_month]
$$;
GO

-- Short weekday name of a weekday number (1 = Sunday).
CREATE FUNCTION dbo.fn_weekname(p_weekday integer)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT (ARRAY['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb'])[p_weekday]
$$;
GO

-- Dates.

CREATE FUNCTION dbo.fn_getdatepart(p_datahora timestamp)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT date_trunc('day', p_datahora)
$$;
GO

CREATE FUNCTION dbo.fn_primeiro_dia_mes(p_data timestamp)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT date_trunc('month', p_data)
$$;
GO

CREATE FUNCTION dbo.fn_ultimo_dia_mes(p_data timestamp)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT date_trunc('month', p_data) + interval '1 month' - interval '1 day'
$$;
GO

-- The date of a year, month and day; a day past the month's end becomes its last day
-- (31 February 2009 gives 28/02/2009).
CREATE FUNCTION dbo.fn_encode_date(p_ano integer, p_mes integer, p_dia integer)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT make_date(p_ano, p_mes,
               least(p_dia, extract(day FROM make_date(p_ano, p_mes, 1) + interval '1 month' - interval '1 day')::integer)
           )::timestamp
$$;
GO

-- The nearest date on or before (p_delta 0) or on or after (otherwise) p_data that falls on
-- weekday p_semana (1 = Sunday); p_data itself when it already does.
CREATE FUNCTION dbo.fn_dia_semana(p_data timestamp, p_semana integer, p_delta integer)
RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT CASE WHEN p_delta = 0
                THEN p_data - ((dbo.fn_weekday(p_data) - p_semana + 7) % 7) * interval '1 day'
                ELSE p_data + ((p_semana - dbo.fn_weekday(p_data) + 7) % 7) * interval '1 day'
           END
$$;
GO

-- Movable holidays: 0 Easter Sunday, 1 Good Friday, 2 Carnival Tuesday, 3 Corpus Christi.
-- Easter by the Gregorian computus in integer arithmetic.
CREATE FUNCTION dbo.fn_holiday(p_tipo integer, p_ano integer)
RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    c integer := p_ano / 100;
    g integer := p_ano % 19;
    k integer := (c - 17) / 25;
    i integer;
    j integer;
    l integer;
    v_mes integer;
    v_dia integer;
    v_pascoa timestamp;
BEGIN
    i := (c - c / 4 - (c - k) / 3 + 19 * g + 15) % 30;
    i := i - (i / 28) * (1 - (i / 28) * (29 / (i + 1)) * ((21 - g) / 11));
    j := (p_ano + p_ano / 4 + i + 2 - c + c / 4) % 7;
    l := i - j;
    v_mes := 3 + (l + 40) / 44;
    v_dia := l + 28 - 31 * (v_mes / 4);
    v_pascoa := dbo.fn_encode_date(p_ano, v_mes, v_dia);
    RETURN CASE p_tipo
        WHEN 0 THEN v_pascoa
        WHEN 1 THEN v_pascoa - interval '2 days'
        WHEN 2 THEN v_pascoa - interval '47 days'
        WHEN 3 THEN v_pascoa + interval '60 days'
    END;
END
$$;
GO

-- Texts and numbers.

-- The number with zeros in front up to p_digitos characters (the sign counts and the zeros go
-- before it); a longer number is left whole, never cut.
CREATE FUNCTION dbo.fn_zerodigit(p_numero bigint, p_digitos integer)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN length(p_numero::text) >= p_digitos THEN p_numero::text
                ELSE lpad(p_numero::text, p_digitos, '0') END
$$;
GO

-- Right-aligned: the fill character repeated in front up to p_tam characters; a longer text is
-- cut to its first p_tam characters. The fill is text so a blank fill is not lost.
CREATE FUNCTION dbo.fn_rpadch(p_s text, p_tam integer, p_char text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN length(p_s) < p_tam THEN repeat(left(p_char, 1), p_tam - length(p_s)) || p_s
                ELSE left(p_s, greatest(p_tam, 0)) END
$$;
GO

-- Left-aligned: the text without trailing blanks, then the fill character up to p_tam characters;
-- a longer text is cut to its first p_tam characters.
CREATE FUNCTION dbo.fn_lpadch(p_s text, p_tam integer, p_char text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN length(p_s) < p_tam
                THEN rtrim(p_s) || repeat(left(p_char, 1), p_tam - length(rtrim(p_s)))
                ELSE left(p_s, greatest(p_tam, 0)) END
$$;
GO

-- Lower case except the first character and each one after a blank; blanks at both ends removed.
-- Only a blank starts a word ('d''ávila-souza' gives 'D''ávila-souza'), unlike initcap.
CREATE FUNCTION dbo.fn_capital(p_word text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v_out text := '';
    v_ch text;
    v_prev text := ' ';
BEGIN
    FOR n IN 1 .. length(p_word) LOOP
        v_ch := substr(p_word, n, 1);
        IF v_prev = ' ' THEN
            v_out := v_out || upper(v_ch);
        ELSE
            v_out := v_out || lower(v_ch);
        END IF;
        v_prev := v_ch;
    END LOOP;
    RETURN btrim(v_out, ' ');
END
$$;
GO

-- Leading zeros removed while more than one character remains, then every "." and "-";
-- trailing blanks of a fixed-width column do not count. Pure: the PIS index of Funcionarios
-- (register objects) is built on it.
CREATE FUNCTION dbo.fn_pis_trim(p_pis text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT translate(regexp_replace(rtrim(p_pis), '^0+(?=.)', ''), '.-', '')
$$;
GO

-- Whether the PIS, as fn_pis_trim leaves it and with the leading zeros it lost, is 11 digits, not all
-- the same, whose check digit is right (weights 3, 2, 9, 8, 7, 6, 5, 4, 3, 2; 11 minus the remainder
-- of 11, 0 for 10 or 11), as the program's PisValido checks it.
CREATE FUNCTION dbo.fn_pis_valido(p_pis text)
RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT CASE WHEN t !~ '^[0-9]{1,11}$' OR lpad(t, 11, '0') ~ '^(.)\1*$' THEN false
                ELSE (SELECT CASE WHEN r >= 10 THEN 0 ELSE r END = substr(d, 11, 1)::integer
                        FROM (SELECT lpad(t, 11, '0') AS d) x
                        CROSS JOIN LATERAL (SELECT 11 - sum(substr(x.d, p.i::integer, 1)::integer * p.w) % 11 AS r
                                              FROM unnest(ARRAY[3, 2, 9, 8, 7, 6, 5, 4, 3, 2]) WITH ORDINALITY
                                                   AS p(w, i)) s) END
      FROM (SELECT dbo.fn_pis_trim(p_pis) AS t) v
$$;
GO

-- Two decimals with a decimal comma ('12,50'); a longer amount is kept whole rather than cut.
CREATE FUNCTION dbo.fn_moneytostring(p_valor numeric)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT replace(round(p_valor, 2)::text, '.', ',')
$$;
GO

-- Level of a dotted department code: its number of dots.
CREATE FUNCTION dbo.fn_nivelcodigo(p_cod text)
RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT length(p_cod) - length(replace(p_cod, '.', ''))
$$;
GO

CREATE FUNCTION dbo.fn_singular_plural(p_value integer, p_msg_none text, p_msg_singular text, p_msg_plural text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_value = 0 THEN p_msg_none
                WHEN p_value = 1 THEN '1 ' || p_msg_singular
                WHEN p_value > 1 THEN p_value::text || ' ' || p_msg_plural
           END
$$;
GO

-- The text trimmed, keeping ASCII digits, ASCII letters, the letters of Latin-1 (À-Ö, Ø-ö, ø-ÿ)
-- and blanks. Stated by code point so it does not depend on the database's collation.
CREATE FUNCTION dbo.fn_remove_simbols_except_spaces(p_string text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT regexp_replace(btrim(p_string), '[^0-9A-Za-zÀ-ÖØ-öø-ÿ ]', '', 'g')
$$;
GO

-- The comma-separated items of a list, trimmed, empty ones skipped, as integers in list order.
CREATE FUNCTION dbo.fn_stringlist_to_table(p_list text)
RETURNS TABLE (item integer)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT btrim(t.x)::integer
      FROM unnest(string_to_array(p_list, ',')) WITH ORDINALITY AS t(x, n)
     WHERE btrim(t.x) <> ''
     ORDER BY t.n
$$;
GO
