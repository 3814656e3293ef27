# Desktop integration, manual pages and the Debian package.
#
# The programs and Tavik.hlp install themselves (app/, batch/). The help engine
# looks for Tavik.hlp in ${CMAKE_INSTALL_FULL_DATADIR}/tavik as compiled in, so
# install into the prefix the build was configured with; for the Debian package
# configure with -DCMAKE_INSTALL_PREFIX=/usr.

set(TAVIK_APP_ID org.tavik.Tavik)
set(_tavik_desktop_dir "${PROJECT_SOURCE_DIR}/desktop")
set(_tavik_man1_dir "${CMAKE_INSTALL_MANDIR}/man1")

# Manual pages go in gzip-compressed, as Debian's policy asks, when gzip is at
# hand; man reads them either way.
find_program(TAVIK_GZIP gzip)
mark_as_advanced(TAVIK_GZIP)
function(tavik_install_man page)
  set(source "${_tavik_desktop_dir}/${page}")
  if(TAVIK_GZIP)
    set(packed "${PROJECT_BINARY_DIR}/man/${page}.gz")
    add_custom_command(OUTPUT "${packed}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/man"
      COMMAND "${TAVIK_GZIP}" -9 -n -c "${source}" > "${packed}"
      DEPENDS "${source}"
      COMMENT "Compressing the manual page ${page}")
    add_custom_target("tavik_man_${page}" ALL DEPENDS "${packed}")
    install(FILES "${packed}" DESTINATION "${_tavik_man1_dir}")
  else()
    install(FILES "${source}" DESTINATION "${_tavik_man1_dir}")
  endif()
endfunction()

if(TAVIK_BUILD_GUI)
  install(FILES "${_tavik_desktop_dir}/${TAVIK_APP_ID}.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${_tavik_desktop_dir}/${TAVIK_APP_ID}.metainfo.xml"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  foreach(size IN ITEMS 32 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/assets/tavik-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${TAVIK_APP_ID}.png")
  endforeach()
  install(FILES "${PROJECT_SOURCE_DIR}/assets/tavik.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
          RENAME "${TAVIK_APP_ID}.svg")
  tavik_install_man(tavik.1)
endif()
if(TAVIK_BUILD_BATCH)
  tavik_install_man(tavik-calc.1)
endif()

# Debian package: `cpack` in the build directory.
set(TAVIK_PACKAGE_MAINTAINER "Tavik developers" CACHE STRING
    "Maintainer field of the Debian package (\"Name <address>\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavik)
set(CPACK_PACKAGE_VENDOR "Tavik developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TAVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sky position calculator for observers")
set(CPACK_STRIP_FILES ON)
# The package installs where the programs were built to look for their data.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "Debian package: installs under ${CMAKE_INSTALL_PREFIX}; "
                 "configure with -DCMAKE_INSTALL_PREFIX=/usr to package for /usr")
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above becomes the first line of the Description field.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tavik turns a date, a local clock time, the time zone, the observer's
latitude and longitude and an object's right ascension and declination into
the Julian day, the days since the epoch (1989 December 31 at 0 h), the local
sidereal time and the object's altitude and azimuth.

The window (tavik) shows inputs and results side by side, prints them,
collects them in a data file for the session and prints that file page by
page. The batch tool tavik-calc computes many rows of tab-separated input
exactly as the window does, or (--precise) observed places to the
milliarcsecond with ERFA.")
# Library packages from dpkg-shlibdeps; the window's font besides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")

include(CPack)
