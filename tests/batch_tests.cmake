# tavik-calc: the line contract through tavik_batch, and the real program
# over the sample file shipped with it.
# The locale's decimal separator that tavik-calc reads without Qt, against
# the window's QLocale (locale_probe prints both under given settings).
add_executable(locale_probe locale_probe.cpp)
target_link_libraries(locale_probe PRIVATE tavik_batch Qt6::Core)
tavik_warnings(locale_probe)

add_executable(batch_tests batch_test.cpp locale_test.cpp)
target_link_libraries(batch_tests PRIVATE tavik_batch tavik_testsupport Qt6::Core GTest::gtest_main)
target_compile_definitions(batch_tests PRIVATE TAVIK_CALC_EXE="$<TARGET_FILE:tavik-calc>"
                                               TAVIK_LOCALE_PROBE="$<TARGET_FILE:locale_probe>")
add_dependencies(batch_tests tavik-calc locale_probe)
tavik_warnings(batch_tests)
gtest_discover_tests(batch_tests DISCOVERY_TIMEOUT 60)

add_test(NAME tavik_calc_end_to_end
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/batch_end_to_end.sh
          $<TARGET_FILE:tavik-calc>
          ${PROJECT_SOURCE_DIR}/batch/sample.tsv
          ${PROJECT_SOURCE_DIR}/batch/sample.expected
          ${PROJECT_VERSION}
          ${PROJECT_SOURCE_DIR}/desktop/tavik-calc.1.in)

# tavik-calc --precise against direct ERFA calls.
add_executable(precise_tests precise_test.cpp)
target_link_libraries(precise_tests PRIVATE tavik_batch Erfa::erfa GTest::gtest_main)
target_compile_definitions(precise_tests PRIVATE TAVIK_CALC_EXE="$<TARGET_FILE:tavik-calc>")
add_dependencies(precise_tests tavik-calc)
tavik_warnings(precise_tests)
gtest_discover_tests(precise_tests DISCOVERY_TIMEOUT 60)

# Observed places of the Sun, the Moon and the planets, against Astropy's
# (a table made by bodies_astropy.py); bodies_probe feeds that script.
add_executable(bodies_tests bodies_test.cpp)
target_link_libraries(bodies_tests PRIVATE tavik_sky GTest::gtest_main)
tavik_warnings(bodies_tests)
gtest_discover_tests(bodies_tests DISCOVERY_TIMEOUT 60)

# The DE405 reader.
add_executable(ephemeris_tests ephemeris_test.cpp)
target_link_libraries(ephemeris_tests PRIVATE tavik_sky GTest::gtest_main)
target_compile_definitions(ephemeris_tests PRIVATE TAVIK_DE405_FILE="${TAVIK_DE405_FILE}")
tavik_warnings(ephemeris_tests)
gtest_discover_tests(ephemeris_tests DISCOVERY_TIMEOUT 60)

add_executable(bodies_probe bodies_probe.cpp)
target_link_libraries(bodies_probe PRIVATE tavik_sky)
tavik_warnings(bodies_probe)

# --precise --eop: the IERS files against astropy's tables, and rows with
# them against direct ERFA calls.
add_executable(eop_tests eop_test.cpp)
target_link_libraries(eop_tests PRIVATE tavik_batch Erfa::erfa GTest::gtest_main)
target_compile_definitions(eop_tests PRIVATE TAVIK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
tavik_warnings(eop_tests)
gtest_discover_tests(eop_tests DISCOVERY_TIMEOUT 60)

# tavik-calc --events against a bisection on per-instant ERFA.
add_executable(events_tests events_test.cpp)
target_link_libraries(events_tests PRIVATE tavik_batch Erfa::erfa GTest::gtest_main)
tavik_warnings(events_tests)
gtest_discover_tests(events_tests DISCOVERY_TIMEOUT 60)

# --events against Astropy with the same definitions (offline).
add_test(NAME events_astropy COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/events_astropy.py
                                     $<TARGET_FILE:tavik-calc>)
set_tests_properties(events_astropy PROPERTIES TIMEOUT 300)

# The sky library through its typed interface, against ERFA.
add_executable(sky_tests sky_test.cpp)
target_link_libraries(sky_tests PRIVATE tavik_sky GTest::gtest_main)
tavik_warnings(sky_tests)
gtest_discover_tests(sky_tests DISCOVERY_TIMEOUT 60)

# The table of the model's slow terms against ERFA over its span.
add_executable(slow_terms_tests slow_terms_test.cpp)
target_link_libraries(slow_terms_tests PRIVATE tavik_tables GTest::gtest_main)
tavik_warnings(slow_terms_tests)
gtest_discover_tests(slow_terms_tests DISCOVERY_TIMEOUT 60)

# The observed-place model with the table against the model without it.
add_executable(observed_table_tests observed_table_test.cpp)
target_link_libraries(observed_table_tests PRIVATE tavik_sky GTest::gtest_main)
tavik_warnings(observed_table_tests)
gtest_discover_tests(observed_table_tests DISCOVERY_TIMEOUT 60)

# The bodies from DE405 against skyfield on the same DE405 (an SPK file
# tests/de405_spk.py writes from Debian's table): within 1 mas at 1,000
# instants 1960-2059.
add_test(NAME bodies_skyfield COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/bodies_skyfield.py
                                      $<TARGET_FILE:bodies_probe> ${TAVIK_DE405_FILE})
set_tests_properties(bodies_skyfield PROPERTIES TIMEOUT 300)

# --events and --ephemeris: DE405, ERFA's theories (today's outputs), the
# fallback outside DE405's span and without the data.
add_test(NAME ephemeris_end_to_end
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/ephemeris_end_to_end.sh $<TARGET_FILE:tavik-calc> ${CMAKE_CURRENT_SOURCE_DIR}/data)
set_tests_properties(ephemeris_end_to_end PROPERTIES TIMEOUT 120)

# Rise, transit and set of the Moon and the planets against skyfield on
# DE405, at ordinary and polar sites: within 0.52 s (times in whole seconds).
add_test(NAME events_skyfield COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/events_skyfield.py
                                      $<TARGET_FILE:tavik-calc>)
set_tests_properties(events_skyfield PROPERTIES TIMEOUT 300)

# The rows' texts, the named stars and the time zones.
add_executable(rowtext_tests rowtext_test.cpp)
target_link_libraries(rowtext_tests PRIVATE tavik_batch GTest::gtest_main)
tavik_warnings(rowtext_tests)
gtest_discover_tests(rowtext_tests DISCOVERY_TIMEOUT 60)

# Rows as observers paste them: names, catalogue signs, space motion, --tz.
add_executable(catalogue_rows_tests catalogue_rows_test.cpp)
target_link_libraries(catalogue_rows_tests PRIVATE tavik_batch Erfa::erfa GTest::gtest_main)
target_compile_definitions(catalogue_rows_tests PRIVATE TAVIK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
tavik_warnings(catalogue_rows_tests)
gtest_discover_tests(catalogue_rows_tests DISCOVERY_TIMEOUT 60)
