#!/bin/sh
# The uninstall target on a small project in a folder of its own: it removes
# the installed files and the folders the install made for them, and leaves
# what was there before (the prefix's bin, share and share/man, another
# program's file in a shared folder).
#   uninstall.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# As on a fresh Debian 12: /usr/local/share/man is there, empty; another
# program's entry sits in share/applications.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share/man" "$prefix/share/applications" "$work/project"
echo other >"$prefix/share/applications/other.desktop"
(cd "$prefix" && find . | LC_ALL=C sort) >"$work/before.txt"

cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(uninstall_check NONE)
include(GNUInstallDirs)
file(WRITE "\${PROJECT_BINARY_DIR}/f" "x")
install(PROGRAMS "\${PROJECT_BINARY_DIR}/f" DESTINATION \${CMAKE_INSTALL_BINDIR} RENAME tool)
install(FILES "\${PROJECT_BINARY_DIR}/f" DESTINATION \${CMAKE_INSTALL_DATADIR}/tool)
install(FILES "\${PROJECT_BINARY_DIR}/f" DESTINATION \${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES "\${PROJECT_BINARY_DIR}/f" DESTINATION \${CMAKE_INSTALL_MANDIR}/man1 RENAME tool.1.gz)
install(FILES "\${PROJECT_BINARY_DIR}/f" DESTINATION \${CMAKE_INSTALL_DATADIR}/applications RENAME tool.desktop)
foreach(size IN ITEMS 32 48)
  install(FILES "\${PROJECT_BINARY_DIR}/f" DESTINATION \${CMAKE_INSTALL_DATADIR}/icons/hicolor/\${size}x\${size}/apps
          RENAME tool.png)
endforeach()
include("$src/cmake/Uninstall.cmake")
CMAKE

{
    cmake -S "$work/project" -B "$work/build" -DCMAKE_INSTALL_PREFIX="$prefix" &&
        cmake --install "$work/build"
} >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "the small project did not install"; exit 1; }
installed=$(grep -c "" "$work/build/install_manifest.txt")
[ "$installed" -eq 7 ] || fail "the install wrote $installed files, expected 7"

cmake --build "$work/build" --target uninstall >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log" >&2; fail "the uninstall target failed"; }
(cd "$prefix" && find . | LC_ALL=C sort) >"$work/after.txt"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
    fail "the prefix differs from before the install (<: only before, >: only after):"
    diff "$work/before.txt" "$work/after.txt" >&2
fi
grep -q "7 files and 10 empty folders removed" "$work/uninstall.log" ||
    fail "the uninstall's summary: $(grep Uninstalled "$work/uninstall.log")"

# A second run finds nothing to remove and says so without failing.
cmake --build "$work/build" --target uninstall >"$work/again.log" 2>&1 ||
    { cat "$work/again.log" >&2; fail "a second uninstall failed"; }
grep -q "0 files and 0 empty folders removed" "$work/again.log" || fail "a second uninstall removed something"

[ "$failures" -eq 0 ] || exit 1
echo "the uninstall target left the prefix as it was before the install"
