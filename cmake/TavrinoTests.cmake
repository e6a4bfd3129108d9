# tavrino_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [DB] [FIXTURE file.sql] [LABELS l ...])
# One gtest executable per call, registered with ctest under the name given.
# FIXTURE (relative to the calling CMakeLists.txt) reaches the test as the absolute path TK_FIXTURE.
# DB tests get the private cluster's settings from the environment (scripts/test.sh sets them)
# and depend on the fixture that builds the template database.
# GoogleTest and the Qt headers nearly every test reads are compiled once into a precompiled header
# that all the tests reuse: about a third of a test file's compile time, with over a hundred test
# executables. The tests link Qt Widgets so that a header the compiler refuses to reuse (it says
# so) is read as text. The fuzz build keeps plain headers.
if(NOT TAVRINO_FUZZ)
  add_library(tavrino_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
  target_link_libraries(tavrino_test_pch PRIVATE GTest::gtest Qt6::Widgets)
  target_precompile_headers(tavrino_test_pch PRIVATE <gtest/gtest.h> <QtWidgets>)
endif()

function(tavrino_add_test)
  cmake_parse_arguments(T "DB;GUI" "NAME;FIXTURE" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gtest_main)
  if(TARGET tavrino_test_pch)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Widgets)
    target_precompile_headers(${T_NAME} REUSE_FROM tavrino_test_pch)
  endif()
  if(T_FIXTURE)
    get_filename_component(fixture ${T_FIXTURE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${T_NAME} PRIVATE TK_FIXTURE="${fixture}")
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "TAVRINO_TEST_NAME=${T_NAME}")
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_DB)
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED db_template)
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# tavrino_add_sql_tests(PREFIX prefix [DIR folder] [FIXTURE file.sql] [LABELS l ...])
# One ctest test per name.sql in DIR (default "sql", beside the calling CMakeLists.txt), named prefix_name: psql
# runs it on a copy of the template database (after FIXTURE, when given) and what it prints must equal
# name.expected in the same folder (cmake/SqlGoldenTest.cmake). Adding a test is adding those two files.
set(TAVRINO_SQL_GOLDEN_RUNNER ${CMAKE_CURRENT_LIST_DIR}/SqlGoldenTest.cmake)
file(GLOB _tavrino_pg_bins /usr/lib/postgresql/*/bin)
find_program(TAVRINO_PSQL psql HINTS ${_tavrino_pg_bins})
function(tavrino_add_sql_tests)
  cmake_parse_arguments(T "" "PREFIX;DIR;FIXTURE" "LABELS" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR sql)
  endif()
  get_filename_component(dir ${T_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(fixture "")
  if(T_FIXTURE)
    get_filename_component(fixture ${T_FIXTURE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(psql ${TAVRINO_PSQL})
  if(NOT psql)
    set(psql psql)
  endif()
  file(GLOB sqls CONFIGURE_DEPENDS ${dir}/*.sql)
  foreach(f IN LISTS sqls)
    get_filename_component(n ${f} NAME_WE)
    set(name ${T_PREFIX}_${n})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DPSQL=${psql} -DSQL=${f} -DEXPECTED=${dir}/${n}.expected
                     -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${n}.out -DTEMPLATE=tavrino_template -DNAME=${name}
                     -DFIXTURE=${fixture} -P ${TAVRINO_SQL_GOLDEN_RUNNER})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED db_template TIMEOUT 600)
    if(T_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
  endforeach()
endfunction()
