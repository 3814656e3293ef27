#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Tavik.
# Only calls apt-get (and `apt-get update`) when something is missing.
# Usage: scripts/deps.sh [--run-only] [EXTRA-PACKAGE...]
#   --run-only  only what is needed to build and run the program (no test tools)
#   EXTRA-PACKAGE  further packages to make sure of (used by run.sh)
set -euo pipefail

run_only=0
extra=()
for arg in "$@"; do
    case "$arg" in
        --run-only) run_only=1 ;;
        -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
        -*) echo "deps.sh: unknown option: $arg" >&2; exit 2 ;;
        *) extra+=("$arg") ;;
    esac
done

# Build and run.
run_pkgs=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    liberfa-dev
    fonts-liberation fonts-dejavu-core
    x11-utils
)

# Tests, fuzzing and benchmarks.
test_pkgs=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool
    cups cups-client cups-bsd printer-driver-cups-pdf ghostscript
    poppler-utils libxcb-damage0-dev time
    locales-all
    hyperfine
    python3
    at-spi2-core
)

wanted=("${run_pkgs[@]}")
if [[ $run_only -eq 0 ]]; then
    wanted+=("${test_pkgs[@]}")
fi
wanted+=("${extra[@]}")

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
    apt-get install -y -q --no-install-recommends "${missing[@]}"
