#!/bin/sh
# Builds the benchmarks and the batch tool (preset "bench"), runs the Google benchmarks of the
# calculation core (five repetitions, medians reported) and times tavik-calc
# on a generated file of a million rows with hyperfine: on one core, then one
# job against two jobs side by side (when the process may use two cores).
#
#   scripts/bench.sh [--rows N] [--quick]
#
#   --rows N   rows in the generated file (default 1000000)
#   --quick    one repetition and a short hyperfine run (a smoke test)
#
# The build directory is build/bench, or $TAVIK_BENCH_BUILD_DIR; the build
# type Release, or $TAVIK_BENCH_BUILD_TYPE.  Goals: one calculation from
# fourteen texts to five (BM_CalculateTexts) at most 1 us (median);
# tavik-calc at least 1,000,000 rows/s on one core, reading and writing
# included; two jobs at least 1.8 times one job's throughput on two cores.
# The load average is printed first: on a shared machine the figures are
# only as good as the ratios measured side by side.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
build=${TAVIK_BENCH_BUILD_DIR:-$root/build/bench}
build_type=${TAVIK_BENCH_BUILD_TYPE:-Release}
rows=1000000
repetitions=5
hyperfine_runs=5

while [ $# -gt 0 ]; do
    case $1 in
        --rows) rows=$2; shift 2 ;;
        --quick) repetitions=1; hyperfine_runs=2; shift ;;
        -h|--help) usage "$0"; exit 0 ;;
        *) echo "bench.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

need_packages --bench
build_bench "$build" "$build_type" calc_bench tavik-calc

# Everything on one core, the same one each time.
pin=
command -v taskset >/dev/null 2>&1 && pin="taskset -c 0"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores available"
echo
echo "== Google benchmarks ($repetitions repetitions, $build_type)"
$pin "$build/bench/calc_bench" --benchmark_repetitions=$repetitions \
    --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_out="$build/calc_bench.json" --benchmark_out_format=json >/dev/null
python3 - "$build/calc_bench.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
goals = {"BM_CalculateTexts": 1000.0}
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
# Wall-clock and CPU medians: on a busy machine the CPU time is the steadier.
for b in data["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    name = b.get("run_name", b["name"])
    real = b["real_time"] * scale[b["time_unit"]]
    cpu = b["cpu_time"] * scale[b["time_unit"]]
    line = f"{name:20} median {real:9.1f} ns (CPU {cpu:9.1f} ns)"
    if "items_per_second" in b:
        line += f"   {1e9 / b['items_per_second']:7.1f} ns CPU per conversion"
    if name in goals:
        line += f"   goal < {goals[name]:.0f} ns: {'met' if real < goals[name] else 'MISSED'}"
    print(line)
PY

input="$build/rows-$rows.tsv"
if [ ! -s "$input" ]; then
    python3 "$root/bench/gen_rows.py" "$rows" --output "$input.tmp"
    mv "$input.tmp" "$input"
fi

echo
echo "== tavik-calc on $rows rows"
status=0
LC_ALL=C "$build/batch/tavik-calc" "$input" >"$build/rows.out" || status=$?
stopped=$(grep -c '^error' "$build/rows.out" || true)
echo "exit status $status, $stopped of $rows lines stopped with an error"
LC_ALL=C hyperfine --style basic --warmup 1 --runs $hyperfine_runs -i \
    --export-json "$build/hyperfine.json" \
    "$pin $build/batch/tavik-calc --jobs 1 $input >/dev/null"
python3 - "$build/hyperfine.json" "$rows" <<'PY'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
rows = int(sys.argv[2])
median = result["median"]
cpu = result["user"] + result["system"]
rate = rows / median
print(f"one core: median {median:.3f} s: {rate:,.0f} rows/s   goal >= 1,000,000 rows/s: {'met' if rate >= 1e6 else 'MISSED'}")
print(f"mean CPU time {cpu:.3f} s (user + system): {rows / cpu:,.0f} rows per CPU second")
PY

if [ "$(nproc)" -ge 2 ]; then
    echo
    echo "== tavik-calc, one job against two jobs (alternating runs)"
    LC_ALL=C hyperfine --style basic --warmup 1 --runs $hyperfine_runs -i \
        --export-json "$build/hyperfine-jobs.json" \
        "$build/batch/tavik-calc --jobs 1 $input >/dev/null" \
        "$build/batch/tavik-calc --jobs 2 $input >/dev/null"
    python3 - "$build/hyperfine-jobs.json" "$rows" <<'PY'
import json, sys
one, two = json.load(open(sys.argv[1]))["results"]
rows = int(sys.argv[2])
ratio = one["median"] / two["median"]
print(f"one job {rows / one['median']:,.0f} rows/s, two jobs {rows / two['median']:,.0f} rows/s: "
      f"{ratio:.2f} x   goal >= 1.8 x: {'met' if ratio >= 1.8 else 'MISSED'}")
PY
fi
