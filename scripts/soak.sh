#!/usr/bin/env bash
# The soak (tests/soak/soak.cpp): cycles of typing, calculating and appending
# in the real window on the offscreen platform, the data file checked byte
# for byte, memory sampled along the way.  Takes minutes; not part of CI.
# With --e2e, the window and end-to-end tests (ctest's label "gui") instead,
# each run again and again on a busy machine.
#
#   scripts/soak.sh [--asan | --valgrind] [SOAK-OPTION...]
#   scripts/soak.sh --e2e [--runs N] [--load N] [--jobs N] [CTEST-ARGUMENT...]
#     (default)   dev preset, 10,000 cycles: checks and memory figures
#     --asan      asan preset: the same under AddressSanitizer, LeakSanitizer
#                 and UBSan, with the options of the asan test preset
#                 (its memory figures are the sanitizer's, not the program's)
#     --valgrind  dev preset under valgrind's leak check (300 cycles unless
#                 --cycles is given)
#     --e2e       dev preset: every test labelled "gui" run N times (20 if
#                 not given; the first failure of a test ends its runs),
#                 --jobs of them at once (4), beside --load busy loops (one
#                 per core if not given); prints the runs, the failures and
#                 the load average seen (sampled every 10 s)
#   SOAK-OPTIONs go to the program: --cycles N, --seed S, --warmup N,
#   --calc-only N, --check-every N, --reset-history.
# Exit status: the program's (0 all checks held), 86 for a sanitizer or
# valgrind report; with --e2e, ctest's (0 every run passed).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"

# The end-to-end soak: soak_e2e [--runs N] [--load N] [--jobs N] [CTEST-ARGUMENT...]
soak_e2e() {
    local runs=20 load jobs=4
    load=$(nproc)
    while [[ $# -gt 0 ]]; do
        case $1 in
            --runs|--load|--jobs)
                [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "soak.sh: $1 needs a number" >&2; exit 2; }
                case $1 in --runs) runs=$2 ;; --load) load=$2 ;; --jobs) jobs=$2 ;; esac
                shift 2 ;;
            *) break ;;
        esac
    done
    need_packages
    build_preset dev

    local k status=0
    # Global: the EXIT trap ends the busy loops and the sampler.
    soak_pids=()
    soak_samples=$(mktemp)
    # shellcheck disable=SC2317  # called through the EXIT trap
    stop_load() {
        local p
        for p in "${soak_pids[@]}"; do kill "$p" 2>/dev/null || true; done
        for p in "${soak_pids[@]}"; do wait "$p" 2>/dev/null || true; done
        rm -f "$soak_samples"
    }
    trap stop_load EXIT
    for ((k = 0; k < load; k++)); do
        (while :; do :; done) &
        soak_pids+=($!)
    done
    (while :; do cut -d' ' -f1 /proc/loadavg >>"$soak_samples"; sleep 10; done) &
    soak_pids+=($!)
    sleep 20   # the load average takes its time to climb
    : >"$soak_samples"
    local started=$SECONDS
    ctest --preset dev -L gui -j "$jobs" --repeat "until-fail:$runs" --output-on-failure "$@" || status=$?
    local tests
    tests=$(ctest --preset dev -L gui -N "$@" | sed -n 's/^Total Tests: //p')
    echo "soak.sh: ${tests:-?} tests, each up to $runs runs ($jobs at once) beside $load busy loops, in $((SECONDS - started)) s;" \
        "ctest status $status; load average (1 min) from $(sort -n "$soak_samples" | head -n1) to $(sort -n "$soak_samples" | tail -n1)," \
        "on $(nproc) cores"
    return "$status"
}

mode=dev
if [[ ${1:-} == --e2e ]]; then
    shift
    case ${1:-} in -h|--help) usage "$0"; exit 0 ;; esac
    soak_e2e "$@"
    exit
fi
if [[ ${1:-} == --asan || ${1:-} == --valgrind ]]; then
    mode=${1#--}
    shift
fi
case ${1:-} in -h|--help) usage "$0"; exit 0 ;; esac

preset=dev
[[ $mode == asan ]] && preset=asan
if [[ $mode == valgrind ]]; then
    need_packages valgrind
else
    need_packages
fi
build_preset "$preset" tavik_soak
soak="$root/build/$preset/tests/soak/tavik_soak"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
case $mode in
dev)
    exec "$soak" "$@"
    ;;
asan)
    # The sanitizer options of the asan test preset, taken from the one
    # place they are written down.
    while IFS= read -r assignment; do
        export "$assignment"
    done < <(python3 - "$root" <<'PY'
import json, sys
root = sys.argv[1]
presets = json.load(open(f"{root}/CMakePresets.json"))["testPresets"]
env = next(p for p in presets if p["name"] == "asan")["environment"]
for name, value in env.items():
    print(f"{name}={value.replace('${sourceDir}', root)}")
PY
    )
    exec "$soak" "$@"
    ;;
valgrind)
    args=("$@")
    [[ " ${args[*]} " == *" --cycles "* ]] || args=(--cycles 300 --calc-only 100 --check-every 100 "${args[@]}")
    exec valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
        --error-exitcode=86 --num-callers=40 \
        "$soak" "${args[@]}"
    ;;
esac
