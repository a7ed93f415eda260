/*
 * Prepares a PostgreSQL connection to run translated Oracle SQL. It stores two session settings,
 * then creates helper functions in pg_temp, the connection's own temporary schema. Because that
 * schema belongs to one connection, this must run on every new connection before translated
 * statements use the helpers. The helpers treat dates as double day numbers: ora_day turns one
 * into a timestamp and ora_number turns it back, and most text helpers give NULL for an empty
 * result.
 */
#include "ora/PgDialect.h"

#include <ctime>
#include <string>

namespace ora {

namespace {

// Each function mirrors its twin of OraDialect.cpp.
const char* const kFunctions = R"SQL(
CREATE FUNCTION pg_temp.ora_text(v anyelement) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF pg_typeof(v) IN ('numeric'::regtype, 'double precision'::regtype, 'real'::regtype, 'bigint'::regtype,
                      'integer'::regtype, 'smallint'::regtype) THEN
    RETURN trim_scale(v::numeric)::text;
  END IF;
  RETURN NULLIF(v::text, '');
END $$;
CREATE FUNCTION pg_temp.ora_day(x double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS
$$ SELECT timestamp '1899-12-30' + make_interval(secs => round(x * 86400000) / 1000.0) $$;
CREATE FUNCTION pg_temp.ora_number(t timestamp) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT extract(epoch FROM (t - timestamp '1899-12-30'))::double precision / 86400 $$;
CREATE FUNCTION pg_temp.ora_to_char(x double precision, fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  u text := upper(fmt);
  d int := 0;
  p int;
  r text;
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  IF fmt IS NULL THEN RETURN pg_temp.ora_text(x); END IF;
  IF u ~ '^[90.,DGFM$ ]+$' THEN
    p := greatest(position('.' IN u), position('D' IN u));
    IF p > 0 THEN d := length(substring(u FROM p + 1) ) - length(ltrim(substring(u FROM p + 1), '90')); END IF;
    IF p > 0 THEN d := length(substring(substring(u FROM p + 1) FROM '^[90]*')); END IF;
    r := trim(to_char(round(x::numeric, d), 'FM999999999999999990' || CASE WHEN d > 0 THEN '.' || repeat('0', d) ELSE '' END));
    IF position('FM' IN u) = 0 AND x >= 0 THEN r := ' ' || r; END IF;
    RETURN r;
  END IF;
  RETURN NULLIF(to_char(pg_temp.ora_day(x), fmt), '');
END $$;
CREATE FUNCTION pg_temp.ora_to_date(t text, fmt text) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN NULLIF(t, '') IS NULL THEN NULL
          ELSE pg_temp.ora_number(to_timestamp(t, coalesce(fmt, 'DD.MM.YYYY'))::timestamp) END $$;
CREATE FUNCTION pg_temp.ora_to_number(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT CAST(NULLIF(trim(t), '') AS double precision) $$;
CREATE FUNCTION pg_temp.ora_trunc(x double precision, d double precision DEFAULT 0) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(x * power(10::double precision, trunc(coalesce(d, 0))))
  / power(10::double precision, trunc(coalesce(d, 0))) $$;
CREATE FUNCTION pg_temp.ora_trunc_date(x double precision, f text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE u text := upper(f);
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  IF u IN ('DD', 'DDD', 'J') THEN RETURN floor(x); END IF;
  IF u IN ('MM', 'MON', 'MONTH', 'RM') THEN RETURN pg_temp.ora_number(date_trunc('month', pg_temp.ora_day(x))); END IF;
  IF u IN ('YYYY', 'YEAR', 'YY', 'Y', 'SYYYY') THEN RETURN pg_temp.ora_number(date_trunc('year', pg_temp.ora_day(x))); END IF;
  IF u = 'Q' THEN RETURN pg_temp.ora_number(date_trunc('quarter', pg_temp.ora_day(x))); END IF;
  IF u IN ('HH', 'HH24') THEN RETURN floor(x * 24 + 1e-9) / 24; END IF;
  IF u = 'MI' THEN RETURN floor(x * 1440 + 1e-9) / 1440; END IF;
  RAISE EXCEPTION 'TRUNC with the date format "%"', f;
END $$;
CREATE FUNCTION pg_temp.ora_round(x double precision, d double precision DEFAULT 0) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT sign(x) * floor(abs(x) * power(10::double precision, trunc(coalesce(d, 0))) + 0.5)
  / power(10::double precision, trunc(coalesce(d, 0))) $$;
CREATE FUNCTION pg_temp.ora_round_date(x double precision, f text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN RAISE EXCEPTION 'invalid number "%"', f; END $$;
CREATE FUNCTION pg_temp.ora_add_months(x double precision, n double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$ SELECT pg_temp.ora_number(pg_temp.ora_day(x) + make_interval(months => trunc(n)::int)) $$;
CREATE FUNCTION pg_temp.ora_last_day(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS
$$ SELECT pg_temp.ora_number(date_trunc('month', pg_temp.ora_day(x)) + interval '1 month' - interval '1 day') + (x - floor(x)) $$;
CREATE FUNCTION pg_temp.ora_months_between(a double precision, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE AS $$
  SELECT (extract(year FROM pg_temp.ora_day(a)) - extract(year FROM pg_temp.ora_day(b))) * 12
       + (extract(month FROM pg_temp.ora_day(a)) - extract(month FROM pg_temp.ora_day(b)))
       + (extract(day FROM pg_temp.ora_day(a)) - extract(day FROM pg_temp.ora_day(b))) / 31.0 $$;
CREATE FUNCTION pg_temp.ora_upper(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper(t COLLATE "und-x-icu") $$;
CREATE FUNCTION pg_temp.ora_lower(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower(t COLLATE "und-x-icu") $$;
CREATE FUNCTION pg_temp.ora_initcap(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT initcap(t COLLATE "und-x-icu") $$;
CREATE FUNCTION pg_temp.ora_length(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT length(NULLIF(t, '')) $$;
CREATE FUNCTION pg_temp.ora_mod(a numeric, b numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN b = 0 THEN a ELSE mod(a, b) END $$;
CREATE FUNCTION pg_temp.ora_substr(s text, p double precision, l double precision DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE n int := length(s); q int := trunc(p); k int;
BEGIN
  IF s IS NULL OR p IS NULL THEN RETURN NULL; END IF;
  IF q = 0 THEN q := 1; END IF;
  IF q < 0 THEN q := n + q + 1; END IF;
  IF q < 1 OR q > n THEN RETURN NULL; END IF;
  k := CASE WHEN l IS NULL THEN n ELSE trunc(l) END;
  IF k < 1 THEN RETURN NULL; END IF;
  RETURN NULLIF(substr(s, q, k), '');
END $$;
CREATE FUNCTION pg_temp.ora_instr(s text, t text, st double precision, occ double precision) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE f int := greatest(trunc(st), 1); o int := trunc(occ); at int;
BEGIN
  IF s IS NULL OR t IS NULL OR st IS NULL OR occ IS NULL THEN RETURN NULL; END IF;
  LOOP
    at := strpos(substr(s, f), t);
    IF at = 0 THEN RETURN 0; END IF;
    o := o - 1;
    IF o <= 0 THEN RETURN f + at - 1; END IF;
    f := f + at;
  END LOOP;
END $$;
CREATE FUNCTION pg_temp.ora_lpad(s text, w double precision, p text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN s IS NULL OR w IS NULL OR p IS NULL OR trunc(w) <= 0 OR p = '' THEN NULL
          ELSE NULLIF(lpad(s, trunc(w)::int, p), '') END $$;
CREATE FUNCTION pg_temp.ora_rpad(s text, w double precision, p text) RETURNS text LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN s IS NULL OR w IS NULL OR p IS NULL OR trunc(w) <= 0 OR p = '' THEN NULL
          ELSE NULLIF(rpad(s, trunc(w)::int, p), '') END $$;
CREATE FUNCTION pg_temp.ora_sysdate() RETURNS double precision LANGUAGE sql STABLE AS
$$ SELECT (extract(epoch FROM statement_timestamp()) + current_setting('ora.utc_offset')::double precision) / 86400 + 25569 $$;
CREATE FUNCTION pg_temp.ora_user() RETURNS text LANGUAGE sql STABLE AS
$$ SELECT NULLIF(current_setting('ora.user', true), '') $$;
)SQL";

}  // namespace

void InstallPgDialect(IEngineConnection& c) {
    // The offset is taken once, when the dialect is installed, and every later ora_sysdate call on
    // this connection uses it.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant POSIX form. tm_gmtoff gives the local offset in seconds east of
    // UTC.
    localtime_r(&now, &local);
    // With false as the third argument, set_config keeps the values for the whole session, not
    // just the current transaction. ora_sysdate reads ora.utc_offset without a fallback, so it
    // needs this setting to exist. For example, at two hours east of UTC the text is '7200', which
    // ora_sysdate adds to the epoch seconds before dividing by 86400, one twelfth of a day.
    // ora.user starts empty, and ora_user turns that into NULL.
    c.Execute("SELECT set_config('ora.utc_offset', '" + std::to_string(local.tm_gmtoff) +
              "', false), set_config('ora.user', '', false)");
    // The whole script runs in one call. Each CREATE FUNCTION names pg_temp, so the functions
    // disappear when the connection closes.
    c.Execute(kFunctions);
}

}  // namespace ora
