# Every test here carries the label "gui" (ctest -L gui; scripts/soak.sh --e2e
# runs them again and again under load).
# Window, data file and printing tests on the offscreen platform, with the
# real widgets.  Each runs in its own process with the application object.
function(tavik_gui_test name)
  qt_add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tavik_mainform tavik_testsupport Qt6::Test)
  target_compile_definitions(${name} PRIVATE TAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  tavik_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" LABELS gui)
endfunction()

# An end-to-end script run on the real program: tavik_e2e_test(NAME TIMEOUT)
# runs tests/NAME.sh with the program and the scripts folder; status 77
# (a missing tool) counts as skipped, which CI turns into a failure.
function(tavik_e2e_test name timeout)
  add_test(NAME ${name}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/${name}.sh $<TARGET_FILE:tavik> ${PROJECT_SOURCE_DIR}/scripts)
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout} LABELS gui)
endfunction()

tavik_gui_test(mainform_test mainform_test.cpp)
tavik_gui_test(datafile_test datafile_test.cpp)
tavik_gui_test(printing_test printing_test.cpp pdf_reader.h)

# Replacing the data file, watched through a seam over its system calls.
add_executable(replacefile_tests replacefile_test.cpp)
target_link_libraries(replacefile_tests PRIVATE tavik_platform tavik_testsupport GTest::gtest_main)
tavik_warnings(replacefile_tests)
gtest_discover_tests(replacefile_tests DISCOVERY_TIMEOUT 60)

# The real program under a private X server, driven with xdotool.
tavik_e2e_test(e2e_window 120)

# The real program under a window manager (openbox): closing, the help
# window on a small screen and at scale 2, keys, boxes, a dark style.
tavik_e2e_test(e2e_desktop 300)

# The real program on Wayland: weston headless for the start and the
# missing plugin, nested in Xvfb for the title bar's clicks.
tavik_e2e_test(e2e_wayland 180)

# The real program through the accessibility bus (pyatspi) in a private
# session bus: results, frames and the help window as a screen reader meets them.
tavik_e2e_test(e2e_accessibility 120)

# Both print commands through a private CUPS server with a PDF printer.
tavik_e2e_test(e2e_print 240)
tavik_gui_test(badinput_test badinput_test.cpp)
# The soak drives the window and checks its rows against tavik-calc's core.
if(TAVIK_BUILD_BATCH)
  add_subdirectory(soak)
endif()

# The real program where no display can be opened.
add_test(NAME no_display
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/no_display.sh $<TARGET_FILE:tavik>)
set_tests_properties(no_display PROPERTIES TIMEOUT 60 LABELS gui)

# The virtual display of scripts/run.sh, served through VNC to its owner only.
add_test(NAME e2e_vnc
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e_vnc.sh ${PROJECT_SOURCE_DIR}/scripts)
set_tests_properties(e2e_vnc PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS gui)

# The same display and its VNC server as another local user meets them: refused.
add_test(NAME display_privacy
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/display_privacy.sh ${PROJECT_SOURCE_DIR}/scripts)
set_tests_properties(display_privacy PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS gui)

# tavik-sky: the window's parts that need no display (pasted places, the
# tz table's cities, the night in a zone) and its answers against tavik-calc.
if(TARGET tavik_skywindow)
  add_executable(sky_window_core_tests sky_window_core_test.cpp)
  target_link_libraries(sky_window_core_tests PRIVATE tavik_skywindow tavik_batch tavik_testsupport GTest::gtest)
  target_compile_definitions(sky_window_core_tests PRIVATE TAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  tavik_warnings(sky_window_core_tests)
  gtest_discover_tests(sky_window_core_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8")

  # tavik-sky's window with its real widgets.
  add_executable(sky_window_tests sky_window_test.cpp)
  target_link_libraries(sky_window_tests PRIVATE tavik_skywindow Qt6::Test GTest::gtest)
  tavik_warnings(sky_window_tests)
  gtest_discover_tests(sky_window_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" LABELS gui)

  # tavik-sky for real, on X11 (openbox) and Wayland (weston), through the
  # accessibility bus.
  add_test(NAME e2e_sky
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e_sky.sh $<TARGET_FILE:tavik-sky> ${PROJECT_SOURCE_DIR}/scripts)
  set_tests_properties(e2e_sky PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS gui)

  # tavik-sky where no display can be opened: one line, status 1.
  add_test(NAME no_display_sky
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/no_display.sh $<TARGET_FILE:tavik-sky>)
  set_tests_properties(no_display_sky PROPERTIES TIMEOUT 60 LABELS gui)
endif()
