#!/usr/bin/env bash
# Writes the stored results of a built period to one text file, every table in a fixed order, so
# that two builds of the same company can be compared row by row with diff:
#   bash scripts/dump-results.sh DATABASE OUT   (connection: TAVRINO_TEST_PGHOST/PORT/USER/PASSWORD)
# Every column but the build's fingerprints (they hold a digest of the stored code itself).
set -euo pipefail
db=${1:?database}
out=${2:?output file}
export PGHOST=${TAVRINO_TEST_PGHOST:?} PGPORT=${TAVRINO_TEST_PGPORT:-5432} PGUSER=${TAVRINO_TEST_PGUSER:?}
export PGPASSWORD=${TAVRINO_TEST_PGPASSWORD:-}
q() {
  # $1 table, $2 columns left out, $3 order
  local cols
  cols=$(psql -XAtq -d "$db" -c "SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position)
      FROM information_schema.columns WHERE table_schema = 'dbo' AND table_name = '$1'
       AND column_name <> ALL (string_to_array('$2', ','))")
  echo "== $1"
  psql -XAtq -d "$db" -c "SELECT $cols FROM dbo.$1 ORDER BY $3"
}
{
  q aponta "" "apo_func, apo_data"
  q calculo "" "cal_func, cal_data"
  q preaponta "" "papo_func, papo_data"
  q bcohoras "" "bco_func, bco_data, bco_status, bco_divisao, bco_valor"
  q bcohorasdesconsiderados "" "bcod_func, bcod_data"
  q apontaimpressao apoi_impressao "apoi_func, apoi_data"
  q variaveis "" "var_func, var_evento, var_mes, var_ano"
  q marcacoes "" "mrc_ind"
} > "$out"
wc -l < "$out"
