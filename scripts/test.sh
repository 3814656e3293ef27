#!/usr/bin/env bash
# Installs what the tests need, builds the dev preset and runs the test suite.
# Extra arguments are passed to ctest (e.g. -R Printing, -j2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"

need_packages
build_preset dev
ctest --preset dev --output-on-failure "$@"
