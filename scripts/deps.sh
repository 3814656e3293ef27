#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Tavik.
# Only calls apt-get (and `apt-get update`) when something is missing.
# The one list of the packages the scripts need.
# Usage: scripts/deps.sh [--run-only] [--headless] [--bench] [--fuzz] [--package] [EXTRA-PACKAGE...]
#   (no option)  everything: build, run, tests, benchmarks, fuzzing
#   --run-only   only what is needed to build and run the program
#   --headless   that, and the virtual display served by VNC (run.sh without a display)
#   --bench      that, and what the benchmarks need (bench.sh, bench/window_bench.sh)
#   --fuzz       that, and clang with libFuzzer (fuzz.sh)
#   --package    that, and the Debian packaging tools (package.sh)
#   --print      print the packages of the groups asked for, one a line, and
#                install nothing
#   EXTRA-PACKAGE  further packages to make sure of
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/lib.sh"

all=1
print=0
groups=()
extra=()
for arg in "$@"; do
    case "$arg" in
        --run-only) all=0 ;;
        --print) print=1 ;;
        --headless|--bench|--fuzz|--package) all=0; groups+=("${arg#--}") ;;
        -h|--help) usage "$0"; exit 0 ;;
        -*) echo "deps.sh: unknown option: $arg" >&2; exit 2 ;;
        *) extra+=("$arg") ;;
    esac
done

# Build and run.  JPL's DE405 comes from Debian's casacore table, converted
# once by the build with casacore's own reader (cmake/De405.cmake).
run_pkgs=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libfontconfig-dev tzdata
    liberfa-dev
    libhowardhinnant-date-dev tzdata
    casacore-data-jpl-de405 python3-casacore
    fonts-liberation fonts-dejavu-core
    x11-utils
    qt6-wayland
)

# The virtual display, its cookie (xauth) and key settings (xset), and its
# VNC server (also used by the tests).
headless_pkgs=(xvfb xauth x11-xserver-utils x11vnc)

# Benchmarks: Google Benchmark and hyperfine, the first-paint probe (XCB
# DAMAGE) on Xvfb, pdftotext for the printout at scale, python3 for the
# figures (the tests use these too), Astropy for the precise mode's plan
# against its AltAz, tools/astropy_compare.py and tests/bodies_astropy.py,
# astroplan for the events' rise and set against its planner
# (bench/events_bench.sh); skyfield and jplephem for the bodies and their
# events against DE405 (tests/bodies_skyfield.py, tools/events_skyfield.py);
# PyEphem for random-date rows against its loop (bench/random_rows.py).
bench_pkgs=(
    libbenchmark-dev hyperfine python3 python3-astropy python3-astroplan
    python3-skyfield python3-jplephem python3-ephem
    xvfb libxcb-damage0-dev poppler-utils
)

# Fuzzing, and the sanitizer builds: clang with its runtime.
fuzz_pkgs=(clang libclang-rt-14-dev)

# The Debian package: dpkg-shlibdeps (the Depends field) and dpkg-buildflags,
# file (CPack's test for which files are programs), lintian; debootstrap for
# its check on a fresh root (fresh-debian-check.sh --package).
package_pkgs=(dpkg-dev file lintian debootstrap)

# Tests: GoogleTest, the X and VNC clients that drive and view the real
# program and read its clipboard, a window manager and its tools with
# screenshots, GNOME's dark style through Qt's GTK theme, a Wayland
# compositor (weston), the accessibility bus and its Python client, a CUPS
# server with a PDF printer, the soak run's tools, the desktop entry's
# validator.
test_pkgs=(
    libgtest-dev libgmock-dev
    xdotool xclip vncsnapshot
    openbox wmctrl imagemagick qt6-gtk-platformtheme
    cups cups-client cups-bsd printer-driver-cups-pdf ghostscript
    weston
    time
    locales-all
    at-spi2-core python3-pyatspi dbus
    desktop-file-utils
)

wanted=("${run_pkgs[@]}")
if [[ $all -eq 1 ]]; then
    groups=(headless bench fuzz test)
fi
for group in "${groups[@]}"; do
    case $group in
        headless) wanted+=("${headless_pkgs[@]}") ;;
        bench) wanted+=("${bench_pkgs[@]}") ;;
        fuzz) wanted+=("${fuzz_pkgs[@]}") ;;
        package) wanted+=("${package_pkgs[@]}") ;;
        test) wanted+=("${test_pkgs[@]}") ;;
    esac
done
wanted+=("${extra[@]}")
if [[ $print -eq 1 ]]; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != installed ]]; then
        missing+=("$pkg")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "deps.sh: installing: ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        echo "deps.sh: not root and no sudo; please install: ${missing[*]}" >&2
        exit 1
    fi
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
# Recommends are left out: they would pull in avahi, colord and cups-browsed,
# none of which the build or the tests use.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
