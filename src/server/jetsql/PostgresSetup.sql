-- What statements translated for PostgreSQL need in the database: the
-- case-insensitive text type, a check of the sort order, and the functions
-- that carry the dialect's meaning where PostgreSQL's built-ins differ.
-- Idempotent. The functions are created in the first schema of the
-- search_path (the account set's schema); citext lives in public.

CREATE EXTENSION IF NOT EXISTS citext SCHEMA public;
-- Trigram indexes serve contains-matches (Like '*x*') on the goods' codes
-- and names.
CREATE EXTENSION IF NOT EXISTS pg_trgm SCHEMA public;

DO $$
BEGIN
  IF (SELECT daticulocale FROM pg_database WHERE datname = current_database())
     IS DISTINCT FROM 'zh-u-kr-zzzz-ks-level2' THEN
    RAISE EXCEPTION 'database % must be created with LOCALE_PROVIDER icu ICU_LOCALE ''zh-u-kr-zzzz-ks-level2'' TEMPLATE template0 (the pinyin sort order)',
      current_database();
  END IF;
END $$;

-- ---- values as the dialect sees them ---------------------------------------

-- A number as the dialect writes it as text: 15 significant digits.
CREATE OR REPLACE FUNCTION jet_text(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE SET extra_float_digits = 0
AS $$ SELECT CASE WHEN v = 0 THEN '0' ELSE replace(v::text, 'e', 'E') END $$;
CREATE OR REPLACE FUNCTION jet_text(v bigint) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION jet_text(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v $$;

-- Comparison operand: text without regard to case, numbers as they are.
CREATE OR REPLACE FUNCTION jet_ci(v text) RETURNS public.citext
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::public.citext $$;
CREATE OR REPLACE FUNCTION jet_ci(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION jet_ci(v bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;

-- The whole text as a number (blanks around it allowed), or Null.
CREATE OR REPLACE FUNCTION jet_number(t text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE s text := btrim(t, E' \t\n\r\f\v');
BEGIN
  IF s = '' OR s ~ '[^0-9.eE+-]' THEN RETURN NULL; END IF;
  RETURN s::double precision;
EXCEPTION WHEN others THEN RETURN NULL;
END $$;

-- A date text yyyy-mm-dd[ hh:mm:ss] as a timestamp, or Null.
CREATE OR REPLACE FUNCTION jet_date(t text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF t !~ '^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$' THEN RETURN NULL; END IF;
  RETURN make_timestamp(substr(t, 1, 4)::int, substr(t, 6, 2)::int, substr(t, 9, 2)::int,
                        coalesce(nullif(substr(t, 12, 2), '')::int, 0), coalesce(nullif(substr(t, 15, 2), '')::int, 0),
                        coalesce(nullif(substr(t, 18, 2), '')::int, 0));
EXCEPTION WHEN others THEN RETURN NULL;
END $$;

CREATE OR REPLACE FUNCTION jet_date_text(d timestamp) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE WHEN d::time = '00:00:00' THEN to_char(d, 'YYYY-MM-DD') ELSE to_char(d, 'YYYY-MM-DD HH24:MI:SS') END $$;

-- A date moved by a number of days (fractions are hours), to the second.
CREATE OR REPLACE FUNCTION jet_date_add(d timestamp, days double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT jet_date_text(d + make_interval(secs => round(days * 86400))) $$;

-- ---- operators ---------------------------------------------------------------

-- a + b: texts concatenate, numbers add, a numeric text adds to a number, a
-- date and a number of days give a date; Null gives Null.
CREATE OR REPLACE FUNCTION jet_add(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a || b $$;
CREATE OR REPLACE FUNCTION jet_add(a double precision, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a + b $$;
-- Whole numbers stay whole (max(ID) + 1 is an integer, as on SQLite).
CREATE OR REPLACE FUNCTION jet_add(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a + b $$;
CREATE OR REPLACE FUNCTION jet_add(a text, b double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE d timestamp := jet_date(a); n double precision;
BEGIN
  IF d IS NOT NULL THEN RETURN jet_date_add(d, b); END IF;
  n := jet_number(a);
  IF n IS NULL THEN RAISE EXCEPTION 'type mismatch in +'; END IF;
  RETURN jet_text(n + b);
END $$;
CREATE OR REPLACE FUNCTION jet_add(a double precision, b text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_add(b, a) $$;

-- a - b: numbers and numeric texts subtract; a date minus days is a date, a
-- date minus a date the days between them; Null gives Null.
CREATE OR REPLACE FUNCTION jet_sub(a double precision, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION jet_sub(a bigint, b bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT a - b $$;
CREATE OR REPLACE FUNCTION jet_sub(a text, b text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE da timestamp := jet_date(a); db timestamp := jet_date(b); x double precision; y double precision;
BEGIN
  IF da IS NOT NULL AND db IS NOT NULL THEN RETURN extract(epoch FROM da - db) / 86400; END IF;
  x := jet_number(a); y := jet_number(b);
  IF x IS NULL OR y IS NULL THEN RAISE EXCEPTION 'type mismatch in -'; END IF;
  RETURN x - y;
END $$;
CREATE OR REPLACE FUNCTION jet_sub(a text, b double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE d timestamp := jet_date(a); n double precision;
BEGIN
  IF d IS NOT NULL THEN RETURN jet_date_add(d, -b); END IF;
  n := jet_number(a);
  IF n IS NULL THEN RAISE EXCEPTION 'type mismatch in -'; END IF;
  RETURN jet_text(n - b);
END $$;
CREATE OR REPLACE FUNCTION jet_sub(a double precision, b text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE n double precision := jet_number(b);
BEGIN
  IF n IS NULL THEN RAISE EXCEPTION 'type mismatch in -'; END IF;
  RETURN a - n;
END $$;

-- Round half to even at a number of decimals, on the number as written
-- (15 significant digits: 1.005 * 100 is 100.5).
CREATE OR REPLACE FUNCTION jet_round(v double precision, decimals integer DEFAULT 0) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE k integer := greatest(0, least(decimals, 15)); s numeric; fl numeric; diff numeric; r numeric;
BEGIN
  IF decimals < 0 THEN RAISE EXCEPTION 'invalid argument to round()'; END IF;
  IF v = 'NaN' OR v = 'Infinity' OR v = '-Infinity' THEN RETURN v; END IF;
  s := (v * power(10::double precision, k))::numeric;
  fl := floor(s);
  diff := s - fl;
  IF diff > 0.5 THEN r := fl + 1;
  ELSIF diff < 0.5 THEN r := fl;
  ELSIF mod(fl, 2) = 0 THEN r := fl;
  ELSE r := fl + 1;
  END IF;
  RETURN (r / power(10::numeric, k))::double precision;
END $$;

-- \ and Mod: operands rounded to whole numbers first; division by zero is an error.
CREATE OR REPLACE FUNCTION jet_idiv(a double precision, b double precision) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE x bigint := jet_round(a)::bigint; y bigint := jet_round(b)::bigint;
BEGIN
  IF y = 0 THEN RAISE EXCEPTION 'division by zero'; END IF;
  RETURN x / y;
END $$;
CREATE OR REPLACE FUNCTION jet_mod(a double precision, b double precision) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE x bigint := jet_round(a)::bigint; y bigint := jet_round(b)::bigint;
BEGIN
  IF y = 0 THEN RAISE EXCEPTION 'division by zero'; END IF;
  RETURN x % y;
END $$;

CREATE OR REPLACE FUNCTION jet_int(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT floor(v) $$;
CREATE OR REPLACE FUNCTION jet_fix(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT trunc(v) $$;

-- Right(s, n) counts characters; a negative count is an error.
CREATE OR REPLACE FUNCTION jet_right(s text, n integer) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF n < 0 THEN RAISE EXCEPTION 'invalid argument to right()'; END IF;
  RETURN right(s, n);
END $$;

-- Val(): the leading number of a text; blanks anywhere are skipped; 0 when none.
CREATE OR REPLACE FUNCTION jet_val(t text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE s text := regexp_replace(t, '[ \t\n\r]', '', 'g'); m text; base integer; r bigint := 0; i integer; c text; dv integer;
BEGIN
  IF s ~* '^&[ho]' THEN
    base := CASE WHEN lower(substr(s, 2, 1)) = 'h' THEN 16 ELSE 8 END;
    FOR i IN 3 .. least(length(s), 17) LOOP
      c := lower(substr(s, i, 1));
      dv := strpos('0123456789abcdef', c) - 1;
      EXIT WHEN dv < 0 OR dv >= base;
      r := r * base + dv;
    END LOOP;
    RETURN r;
  END IF;
  m := substring(s FROM '^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eEdD](?:[+-]\d{1,4}|\d{1,5}))?');
  IF m IS NULL THEN RETURN 0; END IF;
  RETURN translate(m, 'dD', 'ee')::double precision;
EXCEPTION WHEN others THEN RETURN 0;
END $$;
CREATE OR REPLACE FUNCTION jet_val(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v $$;

-- Like with the dialect's wildcards: * and % any run, ? and _ one character,
-- # one digit, [list], [!list], ranges; letters without regard to case.
CREATE OR REPLACE FUNCTION jet_like(t text, p text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE re text := '^'; i integer := 1; n integer := length(p); c text; j integer; k integer; neg boolean; body text;
BEGIN
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    IF c IN ('*', '%') THEN re := re || '.*';
    ELSIF c IN ('?', '_') THEN re := re || '.';
    ELSIF c = '#' THEN re := re || '[0-9]';
    ELSIF c = '[' THEN
      j := i + 1;
      neg := substr(p, j, 1) = '!';
      IF neg THEN j := j + 1; END IF;
      k := j;
      WHILE k <= n AND (substr(p, k, 1) <> ']' OR k = j) LOOP k := k + 1; END LOOP;
      IF k > n THEN
        re := re || '\[';
      ELSE
        body := regexp_replace(substr(p, j, k - j), '([\\\[\]^])', '\\\1', 'g');
        re := re || '[' || CASE WHEN neg THEN '^' ELSE '' END || body || ']';
        i := k;
      END IF;
    ELSIF ascii(c) < 128 AND c !~ '[A-Za-z0-9]' THEN re := re || '\' || c;
    ELSE re := re || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN t ~* (re || '$');
END $$;

-- Year(), Month(), ... of a date text; Null when it is no date.
CREATE OR REPLACE FUNCTION jet_datepart(field text, t text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE field WHEN 'year' THEN extract(year FROM d) WHEN 'month' THEN extract(month FROM d)
                        WHEN 'day' THEN extract(day FROM d) WHEN 'hour' THEN extract(hour FROM d)
                        WHEN 'minute' THEN extract(minute FROM d) ELSE extract(second FROM d) END::integer
      FROM (SELECT jet_date(t) AS d) x $$;

-- ---- Format() --------------------------------------------------------------

-- Splits a number pattern at ';' outside quotes.
CREATE OR REPLACE FUNCTION jet_format_sections(p text) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE r text[] := ARRAY['']; quoted boolean := false; i integer := 1; c text; n integer := length(p);
BEGIN
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    IF c = '"' THEN quoted := NOT quoted; END IF;
    IF c = '\' AND i < n THEN
      r[array_length(r, 1)] := r[array_length(r, 1)] || c || substr(p, i + 1, 1);
      i := i + 2;
      CONTINUE;
    END IF;
    IF c = ';' AND NOT quoted THEN r := r || ''::text;
    ELSE r[array_length(r, 1)] := r[array_length(r, 1)] || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN r;
END $$;

-- One section of a number pattern: 0 # . , % and literals.
CREATE OR REPLACE FUNCTION jet_format_section(v double precision, s text, with_sign boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  prefix text := ''; suffix text := ''; in_suffix boolean := false;
  min_int integer := 0; min_dec integer := 0; max_dec integer := 0;
  thousands boolean := false; percent boolean := false; has_digits boolean := false;
  in_digits boolean := false; after_digits boolean := false; in_fraction boolean := false;
  i integer := 1; n integer := length(s); c text; close integer; lit text;
  a double precision; k integer; scaled numeric; int_digits text; frac text; body text; grouped text := '';
BEGIN
  WHILE i <= n LOOP
    c := substr(s, i, 1);
    lit := NULL;
    IF c = '"' THEN
      close := strpos(substr(s, i + 1), '"');
      IF close = 0 THEN lit := substr(s, i + 1); i := n;
      ELSE lit := substr(s, i + 1, close - 1); i := i + close;
      END IF;
    ELSIF c = '\' AND i < n THEN
      lit := substr(s, i + 1, 1); i := i + 1;
    ELSIF c IN ('0', '#') AND NOT after_digits THEN
      in_digits := true; has_digits := true;
      IF in_fraction THEN
        max_dec := max_dec + 1;
        IF c = '0' THEN min_dec := max_dec; END IF;
      ELSIF c = '0' THEN min_int := min_int + 1;
      END IF;
    ELSIF c = '.' AND NOT after_digits AND NOT in_fraction THEN
      in_fraction := true; in_digits := true; has_digits := true;
    ELSIF c = ',' AND in_digits AND NOT in_fraction AND NOT after_digits THEN
      thousands := true;
    ELSE
      IF in_digits THEN after_digits := true; in_suffix := true; END IF;
      IF c = '%' THEN percent := true; END IF;
      lit := c;
    END IF;
    IF lit IS NOT NULL THEN
      IF in_suffix THEN suffix := suffix || lit; ELSE prefix := prefix || lit; END IF;
    END IF;
    i := i + 1;
  END LOOP;
  IF NOT has_digits THEN RETURN prefix || suffix; END IF;
  a := abs(v);
  IF percent THEN a := a * 100; END IF;
  k := least(max_dec, 15);
  scaled := floor((a * power(10::double precision, k))::numeric + 0.5);  -- half away from zero
  int_digits := div(scaled, power(10::numeric, k))::text;
  frac := CASE WHEN k = 0 THEN '' ELSE lpad(mod(scaled, power(10::numeric, k)::numeric)::bigint::text, k, '0') END;
  WHILE length(frac) > min_dec AND right(frac, 1) = '0' LOOP frac := left(frac, -1); END LOOP;
  IF int_digits = '0' THEN int_digits := ''; END IF;
  IF length(int_digits) < min_int THEN int_digits := lpad(int_digits, min_int, '0'); END IF;
  IF thousands THEN
    FOR i IN 1 .. length(int_digits) LOOP
      IF i > 1 AND (length(int_digits) - i + 1) % 3 = 0 THEN grouped := grouped || ','; END IF;
      grouped := grouped || substr(int_digits, i, 1);
    END LOOP;
    int_digits := grouped;
  END IF;
  body := int_digits || CASE WHEN frac <> '' THEN '.' || frac ELSE '' END;
  RETURN CASE WHEN with_sign AND v < 0 AND body ~ '[1-9]' THEN '-' ELSE '' END || prefix || body || suffix;
END $$;

CREATE OR REPLACE FUNCTION jet_format_number(v double precision, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE p text := pattern; l text := lower(pattern); secs text[];
BEGIN
  IF l = '' OR l = 'general number' THEN RETURN jet_text(v); END IF;
  IF l = 'fixed' THEN p := '0.00';
  ELSIF l IN ('standard', 'currency') THEN p := '#,##0.00';
  ELSIF l = 'percent' THEN p := '0.00%';
  ELSIF l = 'yes/no' THEN RETURN CASE WHEN v <> 0 THEN 'Yes' ELSE 'No' END;
  ELSIF l = 'true/false' THEN RETURN CASE WHEN v <> 0 THEN 'True' ELSE 'False' END;
  ELSIF l = 'on/off' THEN RETURN CASE WHEN v <> 0 THEN 'On' ELSE 'Off' END;
  END IF;
  secs := jet_format_sections(p);
  IF v = 0 AND array_length(secs, 1) >= 3 AND secs[3] <> '' THEN RETURN jet_format_section(v, secs[3], false); END IF;
  IF v < 0 AND array_length(secs, 1) >= 2 AND secs[2] <> '' THEN RETURN jet_format_section(v, secs[2], false); END IF;
  RETURN jet_format_section(v, secs[1], true);
END $$;

-- Date patterns: y m d h n s (m after h is minutes), quoted literals, named formats.
CREATE OR REPLACE FUNCTION jet_format_date(t text, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  d timestamp := jet_date(t); p text := pattern; l text := lower(pattern); r text := ''; i integer := 1; n integer;
  c text; run integer; after_hour boolean := false; close integer;
BEGIN
  IF d IS NULL THEN RETURN NULL; END IF;
  IF l IN ('short date', 'long date', 'medium date') THEN p := 'yyyy-mm-dd';
  ELSIF l = 'short time' THEN p := 'hh:nn';
  ELSIF l IN ('long time', 'medium time') THEN p := 'hh:nn:ss';
  ELSIF l = 'general date' THEN p := CASE WHEN length(t) > 10 THEN 'yyyy-mm-dd hh:nn:ss' ELSE 'yyyy-mm-dd' END;
  END IF;
  n := length(p);
  WHILE i <= n LOOP
    c := lower(substr(p, i, 1));
    run := 1;
    WHILE i + run <= n AND lower(substr(p, i + run, 1)) = c LOOP run := run + 1; END LOOP;
    IF c = 'y' THEN
      r := r || CASE WHEN run >= 3 THEN extract(year FROM d)::integer::text ELSE to_char(d, 'YY') END;
    ELSIF c = 'm' THEN
      IF after_hour THEN r := r || CASE WHEN run >= 2 THEN to_char(d, 'MI') ELSE extract(minute FROM d)::integer::text END;
      ELSE r := r || CASE WHEN run >= 2 THEN to_char(d, 'MM') ELSE extract(month FROM d)::integer::text END;
      END IF;
      after_hour := false;
    ELSIF c = 'd' THEN r := r || CASE WHEN run >= 2 THEN to_char(d, 'DD') ELSE extract(day FROM d)::integer::text END;
    ELSIF c = 'h' THEN
      r := r || CASE WHEN run >= 2 THEN to_char(d, 'HH24') ELSE extract(hour FROM d)::integer::text END;
      after_hour := true;
    ELSIF c = 'n' THEN r := r || CASE WHEN run >= 2 THEN to_char(d, 'MI') ELSE extract(minute FROM d)::integer::text END;
    ELSIF c = 's' THEN r := r || CASE WHEN run >= 2 THEN to_char(d, 'SS') ELSE extract(second FROM d)::integer::text END;
    ELSIF c = '"' THEN
      close := strpos(substr(p, i + 1), '"');
      IF close = 0 THEN r := r || substr(p, i + 1); i := n + 1;
      ELSE r := r || substr(p, i + 1, close - 1); i := i + close + 1;
      END IF;
      CONTINUE;
    ELSE
      r := r || substr(p, i, run);
      IF c <> ':' AND c <> ' ' THEN after_hour := false; END IF;
    END IF;
    i := i + run;
  END LOOP;
  RETURN r;
END $$;

CREATE OR REPLACE FUNCTION jet_format(v double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_text(v) $$;
CREATE OR REPLACE FUNCTION jet_format(v text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT v $$;
CREATE OR REPLACE FUNCTION jet_format(v double precision, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN v IS NULL THEN NULL WHEN coalesce(pattern, '') = '' THEN jet_text(v) ELSE jet_format_number(v, pattern) END $$;
CREATE OR REPLACE FUNCTION jet_format(v text, pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN v IS NULL THEN NULL WHEN coalesce(pattern, '') = '' THEN v
                  ELSE coalesce(jet_format_date(v, pattern), jet_format_number(jet_number(v), pattern), v) END $$;
