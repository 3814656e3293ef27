# Removes what `cmake --install` wrote: every file listed in the install
# manifest, then each folder those files were in, and its parents, that is
# left empty, up to the prefix (never the prefix itself nor the folders every
# prefix has, bin, share and share/man: those were there before).  A folder
# that still holds anything stays.  Run by the uninstall target:
#   cmake -DMANIFEST=FILE -DPREFIX=DIR -DKEEP=DIR:DIR... -P uninstall_files.cmake
# (KEEP's folders relative to the prefix).
# DESTDIR in the environment is put before PREFIX and KEEP, as the install
# put it before every path.
cmake_policy(VERSION 3.25)
foreach(variable IN ITEMS MANIFEST PREFIX)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "uninstall_files.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "no ${MANIFEST}: nothing was installed from this build folder")
endif()

set(prefix "$ENV{DESTDIR}${PREFIX}")
cmake_path(NORMAL_PATH prefix)
string(REGEX REPLACE "/$" "" prefix "${prefix}")
set(kept "${prefix}")
string(REPLACE ":" ";" KEEP "${KEEP}")
foreach(folder IN LISTS KEEP)
  set(folder "${prefix}/${folder}")
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "/$" "" folder "${folder}")
  list(APPEND kept "${folder}")
endforeach()

file(STRINGS "${MANIFEST}" files)
set(folders "")
set(removed 0)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    math(EXPR removed "${removed} + 1")
  endif()
  # The file's folder and its parents, below the prefix and not kept.
  cmake_path(GET file PARENT_PATH folder)
  while(folder MATCHES "^${prefix}/" AND NOT folder IN_LIST kept)
    list(APPEND folders "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)

# The deepest first, so that a folder is empty once its own are gone.
set(by_depth "")
foreach(folder IN LISTS folders)
  string(REGEX REPLACE "[^/]" "" slashes "${folder}")
  string(LENGTH "${slashes}" depth)
  math(EXPR depth "1000 + ${depth}")
  list(APPEND by_depth "${depth}|${folder}")
endforeach()
list(SORT by_depth ORDER DESCENDING)
set(gone 0)
foreach(entry IN LISTS by_depth)
  string(REGEX REPLACE "^[0-9]+\\|" "" folder "${entry}")
  # rmdir removes only an empty folder.
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    execute_process(COMMAND rmdir -- "${folder}" RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
      math(EXPR gone "${gone} + 1")
    endif()
  endif()
endforeach()
message(STATUS "Uninstalled: ${removed} files and ${gone} empty folders removed from ${prefix}")
