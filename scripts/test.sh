#!/usr/bin/env bash
# Installs what the tests need, builds the dev preset and runs the test suite.
# Extra arguments are passed to ctest (e.g. -R Printing, -j2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash "$root/scripts/deps.sh"
cmake --preset dev
cmake --build --preset dev -j2
ctest --preset dev --output-on-failure "$@"
