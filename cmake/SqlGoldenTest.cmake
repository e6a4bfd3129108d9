# One SQL golden-file test, run by ctest as `cmake -P`: copies the test template database, runs FIXTURE (when
# given, its output not compared) and then SQL with psql, echoing every line, and compares what psql printed
# (errors included, NULL printed as NULL) with EXPECTED. The output is kept in OUT; to accept it, copy OUT over
# EXPECTED.
# The cluster's settings come from TAVRINO_TEST_PG* as for every database test; the password reaches psql
# through its environment, never its command line.
foreach(v PSQL SQL EXPECTED OUT TEMPLATE NAME)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "SqlGoldenTest: ${v} not given")
  endif()
endforeach()
if("$ENV{TAVRINO_TEST_PGHOST}" STREQUAL "")
  message(FATAL_ERROR "No test PostgreSQL cluster: run the tests through scripts/test.sh (TAVRINO_TEST_PGHOST is not set)")
endif()
set(ENV{PGHOST} "$ENV{TAVRINO_TEST_PGHOST}")
set(ENV{PGPORT} "$ENV{TAVRINO_TEST_PGPORT}")
set(ENV{PGUSER} "$ENV{TAVRINO_TEST_PGUSER}")
set(ENV{PGPASSWORD} "$ENV{TAVRINO_TEST_PGPASSWORD}")
set(ENV{PGCLIENTENCODING} "UTF8")
set(ENV{PGAPPNAME} "tavrino-tests")
set(ENV{PGTZ} "UTC")
set(ENV{PSQLRC} "/dev/null")
# The session settings every connection of the program makes.
set(ENV{PGOPTIONS} "-c DateStyle=ISO,DMY -c search_path=dbo,public -c client_min_messages=warning")

string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" _tag)
string(TOLOWER "t_sql_${NAME}_${_tag}" _db)
string(REGEX REPLACE "[^a-z0-9_]" "_" _db "${_db}")
string(SUBSTRING "${_db}" 0 63 _db)

function(_psql_admin sql)
  execute_process(COMMAND ${PSQL} -X -q -v ON_ERROR_STOP=1 -d postgres -c "${sql}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "psql: ${sql}\n${out}")
  endif()
endfunction()

_psql_admin("CREATE DATABASE \"${_db}\" TEMPLATE \"${TEMPLATE}\"")
if(DEFINED FIXTURE AND NOT FIXTURE STREQUAL "")
  execute_process(COMMAND ${PSQL} -X -q -v ON_ERROR_STOP=1 -d ${_db} -f ${FIXTURE}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    _psql_admin("DROP DATABASE IF EXISTS \"${_db}\" WITH (FORCE)")
    message(FATAL_ERROR "fixture ${FIXTURE} failed:\n${_out}")
  endif()
endif()
# From standard input, so messages name "<stdin>" and a line, not a path of this machine; errors go to the
# same pipe as the results so that they stand where they happened.
execute_process(COMMAND sh -c "\"$0\" \"$@\" 2>&1" ${PSQL} -X -a -q -v VERBOSITY=terse -P null=NULL -d ${_db}
                INPUT_FILE ${SQL} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out)
_psql_admin("DROP DATABASE IF EXISTS \"${_db}\" WITH (FORCE)")
file(WRITE ${OUT} "${_out}")
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "psql ended with ${_rc}:\n${_out}")
endif()
if(NOT EXISTS ${EXPECTED})
  message(FATAL_ERROR "${EXPECTED} is missing; the output is in ${OUT}")
endif()
file(READ ${EXPECTED} _expected)
if(NOT _out STREQUAL _expected)
  execute_process(COMMAND diff -u ${EXPECTED} ${OUT} OUTPUT_VARIABLE _diff ERROR_VARIABLE _diff)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${_diff}\nTo accept it: cp ${OUT} ${EXPECTED}")
endif()
