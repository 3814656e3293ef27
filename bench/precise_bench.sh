#!/bin/sh
# Benchmarks of tavik-calc --precise: the Google benchmarks of the line
# processing against a direct eraAtco13 call per row (bench/precise_bench.cpp),
# then the real program on generated files with hyperfine, on one core, with
# its peak memory for the track and for ten times the track.
#
#   bench/precise_bench.sh [--quick]
#
# The build directory is build/bench, or $TAVIK_BENCH_BUILD_DIR.  Goals: the
# night plan (1,000 objects x 100 instants) at least 1,000,000 rows/s; the
# track (one object every 10 s, 250,000 rows) at least 10 times a direct
# call per row (with --eop too: BM_*PreciseEop); the plan on one core, text
# in and out, at least as fast as astropy's AltAz vectorised over it
# (bench/astropy_plan.py); memory the same whatever the number of rows.
# Random-date rows (20,000, each its own UTC instant 1975-2030, site and
# star, no refraction), CPU time on one core, side by side: at least 10
# times a direct eraAtco13 call per row, 3 times astropy's AltAz over the
# same rows as arrays, and faster than PyEphem's loop over them
# (bench/random_rows.py).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
build=${TAVIK_BENCH_BUILD_DIR:-$root/build/bench}
runs=5
min_time=2
case ${1:-} in
    --quick) runs=2; min_time=0.2 ;;
    -h|--help) usage "$0"; exit 0 ;;
    "") ;;
    *) echo "precise_bench.sh: unknown argument '$1'" >&2; exit 2 ;;
esac

need_packages --bench
build_bench "$build" Release precise_bench tavik-calc

pin=
command -v taskset >/dev/null 2>&1 && pin="taskset -c 0"
echo "== load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

echo
echo "== Google benchmarks (CPU time is the steadier figure on a busy machine)"
$pin "$build/bench/precise_bench" --benchmark_min_time=$min_time

data="$build/precise-rows"
mkdir -p "$data"
for kind in plan track random; do
    [ -s "$data/$kind.tsv" ] || python3 "$root/bench/gen_precise_rows.py" $kind --output "$data/$kind.tsv"
done
[ -s "$data/random5k.tsv" ] || python3 "$root/bench/gen_precise_rows.py" random --rows 5000 --output "$data/random5k.tsv"
[ -s "$data/random20k.tsv" ] ||
    python3 "$root/bench/gen_precise_rows.py" random --rows 20000 --years 1975 2030 --output "$data/random20k.tsv"

echo
echo "== tavik-calc --precise on files (hyperfine, $runs runs)"
calc="$build/batch/tavik-calc"
LC_ALL=C hyperfine --style basic --warmup 1 --runs $runs --export-json "$data/hyperfine.json" \
    "$pin $calc --precise $data/plan.tsv >/dev/null" \
    "$pin $calc --precise $data/track.tsv >/dev/null" \
    "$pin $calc --precise $data/random5k.tsv >/dev/null"
python3 - "$data/hyperfine.json" <<'PY'
import json, sys
rows = {"plan": 100000, "track": 250000, "random5k": 5000}
for r in json.load(open(sys.argv[1]))["results"]:
    kind = next(k for k in rows if f"/{k}.tsv" in r["command"])
    cpu = r["user"] + r["system"]
    print(f"{kind:9} {rows[kind] / r['median']:12,.0f} rows/s (wall, median)  {rows[kind] / cpu:12,.0f} rows per CPU second")
PY

echo
echo "== the plan against astropy's AltAz vectorised over it (arrays in memory, the"
echo "   transform alone; tavik-calc above: one core, process, text in and out)"
if /usr/bin/python3 -c "import astropy" 2>/dev/null; then
    $pin /usr/bin/python3 "$root/bench/astropy_plan.py" "$data/plan.tsv"
else
    echo "astropy missing (Debian: python3-astropy)" >&2
    exit 1
fi

echo
echo "== random-date rows side by side (20,000 rows 1975-2030; CPU time, one core)"
LC_ALL=C hyperfine --style basic -N --warmup 1 --runs 3 --export-json "$data/random20k.json" \
    "$pin $calc --precise --jobs 1 $data/random20k.tsv" >/dev/null
$pin "$build/bench/precise_bench" --benchmark_filter='^BM_RandomDirect$' --benchmark_min_time=$min_time \
    --benchmark_format=json >"$data/direct.json"
$pin /usr/bin/python3 "$root/bench/random_rows.py" "$data/random20k.tsv" >"$data/others.txt"
python3 - "$data/random20k.json" "$data/direct.json" "$data/others.txt" <<'PY'
import json, re, sys
runs = json.load(open(sys.argv[1]))["results"][0]
ours = (runs["user"] + runs["system"]) / 20000 * 1e6
direct = next(b for b in json.load(open(sys.argv[2]))["benchmarks"] if b["name"] == "BM_RandomDirect")
erfa = 1e6 / direct["items_per_second"]
print(f"{'tavik-calc --precise --jobs 1':32} {ours:8.2f} us a row (CPU, mean of 3, text in and out)")
print(f"{'eraAtco13, a call per row':32} {erfa:8.2f} us a row   ({erfa / ours:5.1f} x tavik-calc's time; goal 10)")
for line in open(sys.argv[3]):
    name, us = re.match(r"(.*?)\s+([0-9.]+) us a row", line).groups()
    goal = {"astropy": " goal 3", "pyephem": " goal 1"}.get(name.split()[0].rstrip(","), "")
    print(f"{name:32} {float(us):8.2f} us a row   ({float(us) / ours:5.1f} x tavik-calc's time;{goal or ' -'})")
PY

echo
echo "== peak memory (KB): the track, and the track ten times"
for k in 1 2 3 4 5 6 7 8 9 10; do cat "$data/track.tsv"; done >"$data/track10.tsv"
for file in track track10; do
    /usr/bin/time -f "$file: %M KB, %U s user" "$calc" --precise "$data/$file.tsv" >/dev/null
done
rm -f "$data/track10.tsv"
