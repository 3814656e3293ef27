# JPL's DE405 as Tavik's ephemeris file, share/tavik/de405.eph in the build
# tree (where the programs find it, one folder above their own) and in the
# installed data folder.  tools/de405_convert.py writes it from Debian's
# casacore-data-jpl-de405 with casacore's own reader (python3-casacore),
# once per build tree: scripts/deps.sh installs both.  Without them the
# programs are built all the same and use ERFA's theories, saying so.
set(TAVIK_DE405_TABLE "/usr/share/casacore/data/ephemerides/DE405" CACHE PATH
    "Debian's casacore table of JPL's DE405 (casacore-data-jpl-de405)")
find_program(TAVIK_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
mark_as_advanced(TAVIK_SYSTEM_PYTHON)
set(TAVIK_DE405_FILE "${PROJECT_BINARY_DIR}/share/tavik/de405.eph")
set(_tavik_de405_ok OFF)
if(TAVIK_SYSTEM_PYTHON AND EXISTS "${TAVIK_DE405_TABLE}/table.dat")
  execute_process(COMMAND "${TAVIK_SYSTEM_PYTHON}" -c "import casacore.tables"
                  RESULT_VARIABLE _tavik_casacore ERROR_QUIET OUTPUT_QUIET)
  if(_tavik_casacore EQUAL 0)
    set(_tavik_de405_ok ON)
  endif()
endif()
if(_tavik_de405_ok)
  add_custom_command(OUTPUT "${TAVIK_DE405_FILE}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/share/tavik"
    COMMAND "${TAVIK_SYSTEM_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/de405_convert.py"
            "${TAVIK_DE405_TABLE}" "${TAVIK_DE405_FILE}"
    DEPENDS "${PROJECT_SOURCE_DIR}/tools/de405_convert.py" "${TAVIK_DE405_TABLE}/table.f0i"
    COMMENT "Converting JPL's DE405 from ${TAVIK_DE405_TABLE}")
  add_custom_target(tavik_de405 ALL DEPENDS "${TAVIK_DE405_FILE}")
  install(FILES "${TAVIK_DE405_FILE}" DESTINATION "${CMAKE_INSTALL_DATADIR}/tavik")
else()
  message(WARNING "DE405 not converted (needs casacore-data-jpl-de405 and python3-casacore for "
                  "/usr/bin/python3): the programs will use ERFA's theories for the bodies")
endif()
