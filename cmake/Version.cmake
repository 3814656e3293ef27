# The release: its number comes from project(VERSION) and nowhere else; the
# date and the note below go with it.  Everything that shows a version (the
# tavik-calc --version text, the manual pages, the AppStream release, the
# Debian package and its changelog) is generated from these values.

set(TAVIK_RELEASE_DATE "2026-12-16")
set(TAVIK_RELEASE_NOTE
    "Installs as a desktop application with its icon, help file and manual pages, and comes as a Debian package; tavik-calc tells its version.")

# The date in the forms the generated files need.
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _tavik_date_ok "${TAVIK_RELEASE_DATE}")
if(NOT _tavik_date_ok)
  message(FATAL_ERROR "TAVIK_RELEASE_DATE must be YYYY-MM-DD, not '${TAVIK_RELEASE_DATE}'")
endif()
set(_tavik_year "${CMAKE_MATCH_1}")
math(EXPR _tavik_month "${CMAKE_MATCH_2}")
math(EXPR _tavik_day "${CMAKE_MATCH_3}")

# Manual pages: a hyphen in roff text is written \-.
string(REPLACE "-" "\\-" TAVIK_RELEASE_DATE_ROFF "${TAVIK_RELEASE_DATE}")

# Debian changelog: RFC 5322 date.  Day of the week by Zeller's congruence
# (January and February count as months 13 and 14 of the year before).
set(_y ${_tavik_year})
set(_m ${_tavik_month})
if(_m LESS 3)
  math(EXPR _m "${_m} + 12")
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _weekday "(${_tavik_day} + (13 * (${_m} + 1)) / 5 + ${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400) % 7")
set(_weekdays Sat Sun Mon Tue Wed Thu Fri)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _weekdays ${_weekday} _wd)
math(EXPR _mi "${_tavik_month} - 1")
list(GET _months ${_mi} _mn)
set(TAVIK_RELEASE_DATE_RFC5322 "${_wd}, ${_tavik_day} ${_mn} ${_tavik_year} 12:00:00 +0000")

# tavik/version.h for the programs.
set(TAVIK_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/version.h.in" "${TAVIK_GENERATED_DIR}/tavik/version.h" @ONLY)
add_library(tavik_version INTERFACE)
target_include_directories(tavik_version INTERFACE "${TAVIK_GENERATED_DIR}")
