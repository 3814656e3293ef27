#!/usr/bin/env bash
# The soak (tests/soak/soak.cpp): cycles of typing, calculating and appending
# in the real window on the offscreen platform, the data file checked byte
# for byte, memory sampled along the way.  Takes minutes; not part of CI.
#
#   scripts/soak.sh [--asan | --valgrind] [SOAK-OPTION...]
#     (default)   dev preset, 10,000 cycles: checks and memory figures
#     --asan      asan preset: the same under AddressSanitizer, LeakSanitizer
#                 and UBSan, with the options of the asan test preset
#                 (its memory figures are the sanitizer's, not the program's)
#     --valgrind  dev preset under valgrind's leak check (300 cycles unless
#                 --cycles is given)
#   SOAK-OPTIONs go to the program: --cycles N, --seed S, --warmup N,
#   --calc-only N, --check-every N, --reset-history.
# Exit status: the program's (0 all checks held), 86 for a sanitizer or
# valgrind report.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"

mode=dev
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
