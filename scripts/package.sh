#!/usr/bin/env bash
# Builds the Debian package build/package/tavik_<version>_amd64.deb (installing
# under /usr, binaries stripped, built with Debian's hardening flags) and checks
# it with lintian: any error or warning fails the script, and so does a
# program in it that carries a run path (RPATH or RUNPATH).
#
# Usage: scripts/package.sh [--no-lintian]
# Prints the package's path as its last line.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"
run_lintian=1
for arg in "$@"; do
    case "$arg" in
        --no-lintian) run_lintian=0 ;;
        -h|--help) usage "$0"; exit 0 ;;
        *) echo "package.sh: unknown argument: $arg" >&2; exit 2 ;;
    esac
done

need_packages --package

umask 022
build="$root/build/package"
# Debian's flags with every hardening feature (bindnow too).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_STRIP="$root/cmake/debian/strip.sh" \
    -DBUILD_TESTING=OFF -DTAVIK_BUILD_TESTS=OFF -DTAVIK_BUILD_BENCH=OFF \
    --no-warn-unused-cli
cmake --build "$build" -j2
rm -f "$build"/tavik_*.deb
(cd "$build" && cpack -G DEB)

debs=("$build"/tavik_*_amd64.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || { echo "package.sh: FAIL: no single tavik_*_amd64.deb in $build" >&2; exit 1; }
deb=${debs[0]}

# The programs find their libraries in the system's folders: no run path.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
    if readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)' >&2; then
        echo "package.sh: FAIL: /usr/bin/${program##*/} carries a run path" >&2
        exit 1
    fi
done
echo "package.sh: no run path in $(find "$unpacked/usr/bin" -type f | wc -l) programs" >&2

if [[ $run_lintian -eq 1 ]]; then
    echo "package.sh: lintian $(lintian --version | awk '{print $2}') on $(basename "$deb"):" >&2
    # Informational tags are shown; errors and warnings fail.
    if ! lintian --display-info --fail-on error,warning "$deb" >&2; then
        echo "package.sh: FAIL: lintian reports errors or warnings" >&2
        exit 1
    fi
    echo "package.sh: lintian: no error, no warning" >&2
fi
echo "$deb"
