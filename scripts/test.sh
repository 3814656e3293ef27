#!/usr/bin/env bash
# Installs what the tests need, builds the dev preset and runs the test suite.
#
# Usage: scripts/test.sh [--asan] [--no-skip] [CTEST-ARGUMENT...]
#   --asan     build the asan preset instead (AddressSanitizer and
#              UndefinedBehaviorSanitizer, Debug at -O1) and run the suite
#              under it.  Its test preset sets the sanitizer options: leak
#              checking on, third-party leak suppressions from
#              tests/sanitizers/lsan.supp, and exit status 86 for any
#              sanitizer report, so that no test (nor tavik-calc's own
#              status 1) can mistake a report for a pass.
#   --no-skip  a skipped test fails the run, as on a machine where everything
#              the tests need is installed a skip hides a fault (CI and the
#              fresh-root check run so; TAVIK_FAIL_ON_SKIP=1 in the
#              environment does the same): the end-to-end tests fail where
#              they would skip, and any test that ctest, GoogleTest or Qt Test
#              reports as skipped is named and fails the run.
#   CTEST-ARGUMENT  passed to ctest (e.g. -R Printing, -j2)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"

# Lists the tests that a JUnit file of ctest shows as skipped, by ctest
# itself (status 77 of an end-to-end test, a disabled test) or inside a test
# program that passed (GoogleTest's "[  SKIPPED ]", Qt Test's "SKIP   :"),
# one "NAME: WHY" a line: skipped_tests FILE.
skipped_tests() {
    python3 - "$1" <<'PY'
import re, sys
import xml.etree.ElementTree as ET

# GoogleTest names a skipped test twice, the second time under a count.
inner = re.compile(r"^\[  SKIPPED \] (?!\d+ tests?,)(\S+)|^SKIP   : (.*)$", re.M)
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    name = case.get("name")
    for skip in case.iter("skipped"):
        print(f"{name}: {skip.get('message', '')}")
    for out in case.iter("system-out"):
        seen = set()
        for match in inner.finditer(out.text or ""):
            what = match.group(1) or match.group(2)
            if what not in seen:
                seen.add(what)
                print(f"{name}: {what}")
PY
}

preset=dev
while [[ $# -gt 0 ]]; do
    case $1 in
        --asan) preset=asan ;;
        --no-skip) export TAVIK_FAIL_ON_SKIP=1 ;;
        -h|--help) usage "$0"; exit 0 ;;
        --) shift; break ;;
        *) break ;;
    esac
    shift
done

need_packages
# The run's own home and XDG folders (tests/CMakeLists.txt makes them anew
# when the preset is configured): empty at the start of every run.
rm -rf "$root/build/$preset/Testing/run"
build_preset "$preset"

if [[ ${TAVIK_FAIL_ON_SKIP:-0} != 1 ]]; then
    exec ctest --preset "$preset" --output-on-failure "$@"
fi

# Every test's output goes into the JUnit file, whole, for the skip check.
results="$root/build/$preset/test-results.xml"
rm -f "$results"
status=0
ctest --preset "$preset" --output-on-failure --output-junit "$results" \
    --test-output-size-passed 100000000 --test-output-size-failed 100000000 "$@" || status=$?
[[ -f $results ]] || { echo "test.sh: FAIL: ctest wrote no results to $results" >&2; exit 1; }
if ! skipped=$(skipped_tests "$results"); then
    echo "test.sh: FAIL: could not read $results" >&2
    exit 1
fi
if [[ -n $skipped ]]; then
    echo "test.sh: FAIL: skipped tests (TAVIK_FAIL_ON_SKIP=1: a skip counts as a failure):" >&2
    printf '%s\n' "$skipped" | sed 's/^/    /' >&2
    ((status != 0)) || status=1
else
    echo "test.sh: no test skipped"
fi
exit "$status"
