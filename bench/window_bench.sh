#!/usr/bin/env bash
# The window's benchmarks: start-up and peak memory against an empty Qt
# Widgets window, side by side in one run, and the data file and its
# printout at scale.
#
#   bench/window_bench.sh [--runs N] [--appends N] [--quick]
#
#   --runs N     start-ups of each program (default 20), alternating which
#                goes first, after two discarded warm-up runs of each
#   --appends N  appends in the scale run (default 1000)
#   --quick      3 start-ups and 100 appends (a smoke test)
#
# Start-up is the time from exec to the first frame drawn into the window on
# a private Xvfb display, seen from outside by first_paint_probe (DAMAGE
# extension); peak memory is VmHWM at that moment and 0.5 s later.  Goals:
# start-up within 1.2 times the empty window, peak memory within 1.3 times;
# one append and the printout of the data file within 1 s each.
#
# The build (preset "bench") is in build/bench, or $TAVIK_WINDOW_BENCH_BUILD_DIR;
# the build type Release, or $TAVIK_BENCH_BUILD_TYPE.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
build=${TAVIK_WINDOW_BENCH_BUILD_DIR:-$root/build/bench}
build_type=${TAVIK_BENCH_BUILD_TYPE:-Release}
runs=20
appends=1000
hold=0.5

while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --appends) appends=$2; shift 2 ;;
        --quick) runs=3; appends=100; shift ;;
        -h|--help) usage "$0"; exit 0 ;;
        *) echo "window_bench.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

need_packages --bench
build_bench "$build" "$build_type" tavik empty_window first_paint_probe scale_bench

work=$(mktemp -d)
cleanup() {
    "$root/scripts/xvfb-sandbox.sh" stop "$work/x" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
out=$("$root/scripts/xvfb-sandbox.sh" start "$work/x") || { echo "window_bench.sh: no X server" >&2; exit 1; }
eval "$out"
mkdir -p "$work/cwd" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

probe=$build/bench/first_paint_probe
# probe TITLE PROGRAM: one start-up, its figures on stdout.
probe() {
    (cd "$work/cwd" && "$probe" --hold "$hold" --title "$1" -- "$2") 2>>"$work/log" || {
        echo "window_bench.sh: no first paint of $2" >&2
        tail -n 20 "$work/log" >&2
        exit 1
    }
}
start_tavik() { probe Kestrane "$build/app/tavik"; }
start_empty() { probe "Empty window" "$build/bench/empty_window"; }

echo
echo "== Start-up on Xvfb $DISPLAY: exec to first paint ($runs runs each, alternating, $build_type)"
for ((k = 0; k < 2; k++)); do
    start_tavik >/dev/null
    start_empty >/dev/null
done
for ((k = 0; k < runs; k++)); do
    if ((k % 2 == 0)); then
        start_tavik >>"$work/tavik.txt"
        start_empty >>"$work/empty.txt"
    else
        start_empty >>"$work/empty.txt"
        start_tavik >>"$work/tavik.txt"
    fi
done

# The probe against the baseline's own view of its first paint.
for ((k = 0; k < 5; k++)); do
    line=$(cd "$work/cwd" && TAVIK_BENCH_PAINT_STAMP=1 "$probe" --hold 0.1 --title "Empty window" -- \
        "$build/bench/empty_window" 2>"$work/stamp.err")
    echo "$line $(tr '\n' ' ' <"$work/stamp.err")" >>"$work/stamp.txt"
done

python3 - "$work/tavik.txt" "$work/empty.txt" "$work/stamp.txt" <<'PY'
import statistics, sys

def load(path):
    rows = []
    for line in open(path):
        rows.append({k: v for k, v in (f.split("=", 1) for f in line.split() if "=" in f)})
    return rows

tavik, empty, stamp = (load(p) for p in sys.argv[1:4])

def med(rows, key):
    return statistics.median(float(r[key]) for r in rows)

def spread(rows, key):
    values = sorted(float(r[key]) for r in rows)
    return values[0], values[-1]

print(f"{'':28}{'tavik':>10}{'empty':>10}{'ratio':>8}   goal")
def row(label, key, scale=1.0, goal=None, unit=""):
    a, b = med(tavik, key) / scale, med(empty, key) / scale
    ratio = a / b
    verdict = ""
    if goal is not None:
        verdict = f"<= {goal:.1f}x: {'met' if ratio <= goal else 'MISSED'}"
    print(f"{label:28}{a:10.1f}{b:10.1f}{ratio:8.2f}   {verdict}")
row("first paint, median (ms)", "first_paint_ms", goal=1.2)
lo_t, hi_t = spread(tavik, "first_paint_ms")
lo_e, hi_e = spread(empty, "first_paint_ms")
print(f"{'  range (ms)':28}{lo_t:5.0f}-{hi_t:<4.0f}{lo_e:5.0f}-{hi_e:<4.0f}")
row("window mapped (ms)", "map_ms")
row("CPU to first paint (ms)", "cpu_ms_at_paint")
row("peak RSS at paint (MB)", "vmhwm_kb_at_paint", 1024, goal=1.3)
row("peak RSS 0.5 s later (MB)", "vmhwm_kb_after_hold", 1024, goal=1.3)
row("anonymous RSS at paint (MB)", "rssanon_kb_at_paint", 1024)
print(f"{'window, first damage':28}{tavik[0]['window']:>10}{empty[0]['window']:>10}"
      f"   (first damage {tavik[0]['first_damage']} / {empty[0]['first_damage']})")

lag_event = statistics.median((int(r["paint_monotonic_ns"]) - int(r["paint_event_ns"])) / 1e6 for r in stamp)
lag_flush = statistics.median((int(r["paint_monotonic_ns"]) - int(r["after_flush_ns"])) / 1e6 for r in stamp)
print(f"probe check (empty window): the server saw the first frame {lag_event:.1f} ms after its first"
      f" paint event, {lag_flush:.1f} ms after that event's processing ended (medians of {len(stamp)})")
PY

echo
echo "== Data at scale: $appends appends and Print Data File (offscreen platform)"
status=0
QT_QPA_PLATFORM=offscreen "$build/bench/scale_bench" --appends "$appends" --pdf "$work/datafile.pdf" || status=$?
if [[ $status -ne 0 ]]; then
    echo "window_bench.sh: the scale run failed a check (status $status)" >&2
    exit 1
fi
