#!/usr/bin/env bash
# tavik-sky's benchmarks: start-up and peak memory against the Kestrane
# window (tavik), side by side in one run, and the redraw of a change with
# 20 objects.
#
#   bench/sky_window_bench.sh [--runs N] [--quick]
#
#   --runs N   start-ups of each program (default 20), alternating which goes
#              first, after two discarded warm-up runs of each
#   --quick    3 start-ups and 10 changes (a smoke test)
#
# Start-up is the time from exec to the first frame drawn into the window on
# a private Xvfb display, seen from outside by first_paint_probe (DAMAGE
# extension); tavik-sky starts as a user finds it the second time: Berlin,
# with Vega, Arcturus and Antares kept from the run before.  Peak memory is
# VmHWM at that moment and 0.5 s later.  Goals: start-up within 1.2 times
# the Kestrane window's, peak memory within 1.5 times; a change of time,
# site or list redrawn within a frame (16 ms, sky_redraw_bench).
#
# The build (preset "bench") is in build/bench, or $TAVIK_WINDOW_BENCH_BUILD_DIR;
# the build type Release, or $TAVIK_BENCH_BUILD_TYPE.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
build=${TAVIK_WINDOW_BENCH_BUILD_DIR:-$root/build/bench}
build_type=${TAVIK_BENCH_BUILD_TYPE:-Release}
runs=20
changes=60
hold=0.5

while [[ $# -gt 0 ]]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --quick) runs=3; changes=10; shift ;;
        -h|--help) usage "$0"; exit 0 ;;
        *) echo "sky_window_bench.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

need_packages --bench
build_bench "$build" "$build_type" tavik tavik-sky first_paint_probe sky_redraw_bench

work=$(mktemp -d)
cleanup() {
    "$root/scripts/xvfb-sandbox.sh" stop "$work/x" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
out=$("$root/scripts/xvfb-sandbox.sh" start "$work/x") || { echo "sky_window_bench.sh: no X server" >&2; exit 1; }
eval "$out"
mkdir -p "$work/cwd" "$work/runtime" "$work/config/tavik"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
cat >"$work/config/tavik/tavik-sky.conf" <<'CONF'
[General]
objects=Vega, Arcturus, Antares
geometry=@ByteArray()
[site]
name=Berlin
zone=Europe/Berlin
latitude=52.5
longitude=13.3667
height=0
CONF

probe=$build/bench/first_paint_probe
# probe TITLE PROGRAM: one start-up, its figures on stdout.
probe() {
    (cd "$work/cwd" && "$probe" --hold "$hold" --title "$1" -- "$2") 2>>"$work/log" || {
        echo "sky_window_bench.sh: no first paint of $2" >&2
        tail -n 20 "$work/log" >&2
        exit 1
    }
}
start_sky() { probe "Berlin — Tavik Sky" "$build/app/tavik-sky"; }
start_kestrane() { probe Kestrane "$build/app/tavik"; }

echo
echo "== Start-up on Xvfb $DISPLAY: exec to first paint ($runs runs each, alternating, $build_type)"
for ((k = 0; k < 2; k++)); do
    start_sky >/dev/null
    start_kestrane >/dev/null
done
for ((k = 0; k < runs; k++)); do
    if ((k % 2 == 0)); then
        start_sky >>"$work/sky.txt"
        start_kestrane >>"$work/kestrane.txt"
    else
        start_kestrane >>"$work/kestrane.txt"
        start_sky >>"$work/sky.txt"
    fi
done

python3 - "$work/sky.txt" "$work/kestrane.txt" <<'PY'
import statistics, sys

def load(path):
    return [{k: v for k, v in (f.split("=", 1) for f in line.split() if "=" in f)} for line in open(path)]

sky, kestrane = (load(p) for p in sys.argv[1:3])

def med(rows, key):
    return statistics.median(float(r[key]) for r in rows)

print(f"{'':28}{'tavik-sky':>10}{'Kestrane':>10}{'ratio':>8}   goal")
def row(label, key, scale=1.0, goal=None):
    a, b = med(sky, key) / scale, med(kestrane, key) / scale
    ratio = a / b
    verdict = f"<= {goal:.1f}x: {'met' if ratio <= goal else 'MISSED'}" if goal is not None else ""
    print(f"{label:28}{a:10.1f}{b:10.1f}{ratio:8.2f}   {verdict}")
row("first paint, median (ms)", "first_paint_ms", goal=1.2)
lo_s, hi_s = min(float(r["first_paint_ms"]) for r in sky), max(float(r["first_paint_ms"]) for r in sky)
lo_k, hi_k = min(float(r["first_paint_ms"]) for r in kestrane), max(float(r["first_paint_ms"]) for r in kestrane)
print(f"{'  range (ms)':28}{lo_s:5.0f}-{hi_s:<4.0f}{lo_k:5.0f}-{hi_k:<4.0f}")
row("window mapped (ms)", "map_ms")
row("CPU to first paint (ms)", "cpu_ms_at_paint")
row("peak RSS at paint (MB)", "vmhwm_kb_at_paint", 1024, goal=1.5)
row("peak RSS 0.5 s later (MB)", "vmhwm_kb_after_hold", 1024, goal=1.5)
PY

echo
echo "== Redraw after a change (offscreen platform)"
QT_QPA_PLATFORM=offscreen "$build/bench/sky_redraw_bench" --changes "$changes"
echo "load: $(uptime | sed 's/.*load average/load average/')"
