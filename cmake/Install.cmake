# Desktop integration, manual pages, copyright and changelog, and the Debian
# package.
#
# The programs and Tavik.hlp install themselves (app/, batch/). The help engine
# looks for Tavik.hlp in ${CMAKE_INSTALL_FULL_DATADIR}/tavik as compiled in, so
# install into the prefix the build was configured with; scripts/package.sh
# configures with -DCMAKE_INSTALL_PREFIX=/usr for the Debian package.

set(TAVIK_APP_ID org.tavik.Tavik)
set(_tavik_desktop_dir "${PROJECT_SOURCE_DIR}/desktop")
set(_tavik_man1_dir "${CMAKE_INSTALL_MANDIR}/man1")
set(_tavik_generated "${PROJECT_BINARY_DIR}/generated")

# Maintainer of the Debian package, signer of its changelog and contact in its
# copyright file.
set(TAVIK_PACKAGE_MAINTAINER "Tavik developers <developers@tavik.org>")

# Manual pages go in gzip-compressed, as Debian's policy asks, when gzip is at
# hand; man reads them either way.
find_program(TAVIK_GZIP gzip)
mark_as_advanced(TAVIK_GZIP)
function(tavik_install_man page)
  set(source "${_tavik_generated}/${page}")
  configure_file("${_tavik_desktop_dir}/${page}.in" "${source}" @ONLY)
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

# copyright: the machine-readable form, with the licence text from LICENSE
# (one space before each line, a lone "." for an empty one).
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" _tavik_license)
string(REGEX MATCH "Copyright \\(c\\) ([0-9][-0-9, ]*[0-9])" _tavik_match "${_tavik_license}")
set(TAVIK_COPYRIGHT_YEARS "${CMAKE_MATCH_1}")
string(FIND "${_tavik_license}" "Permission is hereby granted" _tavik_at)
string(SUBSTRING "${_tavik_license}" ${_tavik_at} -1 _tavik_license)
string(STRIP "${_tavik_license}" _tavik_license)
string(REGEX REPLACE "\n\n" "\n.\n" _tavik_license "${_tavik_license}")
string(REGEX REPLACE "\n" "\n " TAVIK_LICENSE_TEXT_DEP5 " ${_tavik_license}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in" "${_tavik_generated}/copyright" @ONLY)
install(FILES "${_tavik_generated}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# changelog.gz: the release note wrapped after at most 76 characters (its own
# semicolons stand aside while the words are a list).
string(REPLACE ";" "%3B" _tavik_words "${TAVIK_RELEASE_NOTE}")
string(REPLACE " " ";" _tavik_words "${_tavik_words}")
set(TAVIK_RELEASE_NOTE_WRAPPED "")
set(_tavik_line "")
foreach(word IN LISTS _tavik_words)
  string(LENGTH "    ${_tavik_line} ${word}" _tavik_length)
  if(_tavik_line STREQUAL "")
    set(_tavik_line "${word}")
  elseif(_tavik_length GREATER 76)
    string(APPEND TAVIK_RELEASE_NOTE_WRAPPED "${_tavik_line}\n    ")
    set(_tavik_line "${word}")
  else()
    string(APPEND _tavik_line " ${word}")
  endif()
endforeach()
string(APPEND TAVIK_RELEASE_NOTE_WRAPPED "${_tavik_line}")
string(REPLACE "%3B" ";" TAVIK_RELEASE_NOTE_WRAPPED "${TAVIK_RELEASE_NOTE_WRAPPED}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in" "${_tavik_generated}/changelog" @ONLY)
if(TAVIK_GZIP)
  add_custom_command(OUTPUT "${_tavik_generated}/changelog.gz"
    COMMAND "${TAVIK_GZIP}" -9 -n -c "${_tavik_generated}/changelog" > "${_tavik_generated}/changelog.gz"
    DEPENDS "${_tavik_generated}/changelog"
    COMMENT "Compressing the changelog")
  add_custom_target(tavik_changelog ALL DEPENDS "${_tavik_generated}/changelog.gz")
  install(FILES "${_tavik_generated}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
else()
  install(FILES "${_tavik_generated}/changelog" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
endif()

if(TAVIK_BUILD_GUI)
  install(FILES "${_tavik_desktop_dir}/${TAVIK_APP_ID}.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  configure_file("${_tavik_desktop_dir}/${TAVIK_APP_ID}.metainfo.xml.in"
                 "${_tavik_generated}/${TAVIK_APP_ID}.metainfo.xml" @ONLY)
  install(FILES "${_tavik_generated}/${TAVIK_APP_ID}.metainfo.xml"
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
  # tavik-sky: its entry, icon and manual page.
  install(FILES "${_tavik_desktop_dir}/org.tavik.TavikSky.desktop"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  foreach(size IN ITEMS 32 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/assets/tavik-sky-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "org.tavik.TavikSky.png")
  endforeach()
  install(FILES "${PROJECT_SOURCE_DIR}/assets/tavik-sky.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
          RENAME "org.tavik.TavikSky.svg")
  tavik_install_man(tavik-sky.1)
endif()
if(TAVIK_BUILD_BATCH)
  tavik_install_man(tavik-calc.1)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake")

# Debian package: `cpack -G DEB` in the build directory (scripts/package.sh
# configures, builds, packages and runs lintian).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavik)
set(CPACK_PACKAGE_VENDOR "Tavik developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${TAVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sky position calculator for observers")
set(CPACK_STRIP_FILES ON)
# A Debian package installs under /usr, whatever prefix the build was
# configured with: the help engine also looks in ../share/tavik beside the
# program, so the help is found there too. scripts/package.sh configures
# with /usr, so the compiled-in data folder is that one as well.
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")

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
milliarcsecond with ERFA, and (--events) rise, transit and set; the Sun,
the Moon and the planets come from JPL's DE405 (1960 to 2059). The
observing window (tavik-sky) picks the site by city with its time zone and
summer time and shows, for a list of objects, rise, transit and set,
twilight, the Moon, the span of the night each can be observed, and an
altitude chart of the night.")
# Library packages from dpkg-shlibdeps; the window's font and Qt's Wayland
# plugin (a native window on Wayland desktops) and the tz database (the
# cities and zones of tavik-sky) besides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-wayland, tzdata")
# The manual pages need man to be read; a minimal system has none.  The
# package carries DE405 converted (usr/share/tavik/de405.eph, from
# casacore-data-jpl-de405 at build time): the programs never read Debian's
# table, so they neither depend on nor recommend it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "man-db")

include(CPack)
