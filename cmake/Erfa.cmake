# ERFA, the IAU's fundamental astronomy routines (Debian: liberfa-dev), as
# the imported target Erfa::erfa.
include_guard(GLOBAL)
find_path(ERFA_INCLUDE_DIR erfa.h)
find_library(ERFA_LIBRARY erfa)
if(NOT ERFA_INCLUDE_DIR OR NOT ERFA_LIBRARY)
  message(FATAL_ERROR "ERFA not found (erfa.h and liberfa; Debian: apt-get install liberfa-dev)")
endif()
add_library(Erfa::erfa UNKNOWN IMPORTED GLOBAL)
set_target_properties(Erfa::erfa PROPERTIES
  IMPORTED_LOCATION "${ERFA_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${ERFA_INCLUDE_DIR}")
