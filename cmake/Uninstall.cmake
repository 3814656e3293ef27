# The uninstall target: `cmake --build BUILD --target uninstall` removes the
# files that `cmake --install` listed in the build folder's
# install_manifest.txt, and the folders it made for them
# (uninstall_files.cmake).
add_custom_target(uninstall
  COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt"
          "-DPREFIX=${CMAKE_INSTALL_PREFIX}"
          "-DKEEP=${CMAKE_INSTALL_BINDIR}:${CMAKE_INSTALL_DATAROOTDIR}:${CMAKE_INSTALL_MANDIR}"
          -P "${CMAKE_CURRENT_LIST_DIR}/uninstall_files.cmake"
  VERBATIM)
