#!/usr/bin/env bash
# Builds the asan preset (AddressSanitizer and UndefinedBehaviorSanitizer,
# Debug at -O1) and runs the whole test suite under it.  The test preset
# sets the sanitizer options: leak checking on, third-party leak
# suppressions from tests/sanitizers/lsan.supp, and exit status 86 for any
# sanitizer report, so that no test (nor tavik-calc's own status 1) can
# mistake a report for a pass.  Extra arguments are passed to ctest.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"

need_packages
build_preset asan
ctest --preset asan --output-on-failure "$@"
