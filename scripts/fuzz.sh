#!/bin/sh
# Builds the libFuzzer targets (preset "fuzz", clang with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each one from its seed corpus.
#
#   scripts/fuzz.sh [--runs N | --seconds S] [TARGET...]
#
#   --runs N      executions of each fast target (default 200000); a slow
#                 one runs its share of them (below)
#   --seconds S   run each target for S seconds instead
#   TARGET        strtofloat_fuzz, calculation_fuzz, rowfields_fuzz,
#                 coordinates_fuzz (default: all four)
#
# An execution of coordinates_fuzz (a pasted place through QString, read
# back from its list line and its name) costs about two of the calculation
# core's, one of rowfields_fuzz (a new --precise or --events calculator for
# each input, rows through ERFA and the event search) about fifty: they run
# N/4 and N/100, and end before the fast targets.
#
# The targets run side by side, one process each.  The seeds in
# fuzz/corpus/<target>/ are only read; what the fuzzer finds on the way goes
# to <build>/corpus/<target>/, a failing input to <build>/artifacts/.  The build directory is build/fuzz, or
# $TAVIK_FUZZ_BUILD_DIR.  Exit status 0 when no target found anything.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
build=${TAVIK_FUZZ_BUILD_DIR:-$root/build/fuzz}
runs=200000
seconds=
targets=

while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; seconds=; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        -h|--help) usage "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option '$1'" >&2; exit 2 ;;
        *) targets="$targets $1"; shift ;;
    esac
done
[ -n "$targets" ] || targets="strtofloat_fuzz calculation_fuzz rowfields_fuzz coordinates_fuzz"

# A target's share of --runs: N divided by this.
runs_divisor() {
    case $1 in
        coordinates_fuzz) echo 4 ;;
        rowfields_fuzz) echo 100 ;;
        *) echo 1 ;;
    esac
}

# clang with its runtime (libFuzzer and the sanitizers), cmake and ninja.
need_packages --fuzz

cd "$root"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j2 --target $targets

# The targets run side by side, one process each.
pids=
trap 'kill $pids 2>/dev/null; exit 130' INT TERM HUP
for target in $targets; do
    if [ -n "$seconds" ]; then
        limit="-max_total_time=$seconds"
    else
        limit="-runs=$(( (runs + $(runs_divisor "$target") - 1) / $(runs_divisor "$target") ))"
    fi
    work="$build/corpus/$target"
    mkdir -p "$work" "$build/artifacts"
    echo "== $target ($limit)"
    # A run of one input that takes over 10 s is a hang.
    "$build/fuzz/$target" "$limit" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$work" "$root/fuzz/corpus/$target" \
        >"$build/$target.log" 2>&1 &
    pids="$pids $!"
done

status=0
summary=
set -- $pids
for target in $targets; do
    pid=$1
    shift
    log="$build/$target.log"
    if wait "$pid"; then
        result=ok
    else
        result="FAILED (see $log and $build/artifacts)"
        status=1
        tail -n 40 "$log" >&2
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
    line=$(printf '%-18s %s executions, %s exec/s, %s: %s' "$target" "${execs:-?}" "${speed:-?}" "${cov:-cov: ?}" "$result")
    echo "$line"
    summary="$summary$line
"
done
echo
echo "Summary:"
printf '%s' "$summary"
exit $status
