#!/bin/sh
# Benchmarks of tavik-calc --events: the Google benchmarks of the solver
# against a bisection on eraAtco13 per instant (bench/events_bench.cpp),
# then the real program with hyperfine on 1,000 stars x 3,650 nights (one
# site, text in and out) and the Sun's twilights over 3,650 nights, the
# nine bodies over 365 nights from DE405 and from ERFA's theories side by
# side (one job; the goal: DE405 not slower than 1.5 times ERFA's), its peak
# memory for more nights and more rows, and astroplan's rise, set and
# transit on the same stars (bench/astroplan_events.py).
#
#   bench/events_bench.sh [--quick]
#
# The build directory is build/bench, or $TAVIK_BENCH_BUILD_DIR.  Goals:
# 1,000 stars x 3,650 nights under 60 s on this 2-core machine; the Sun's
# twilights for 3,650 nights under 1 s; at least 100 times the bisection;
# peak memory the same for 10 times the nights (to 8,189) or the rows; 100 stars x 36,500 nights in ten
# times the time of x 3,650; the library's chart of 50 objects over a night
# at 2-minute steps under 5 ms.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
build=${TAVIK_BENCH_BUILD_DIR:-$root/build/bench}
runs=3
min_time=1
stars=30
case ${1:-} in
    --quick) runs=1; min_time=0.1; stars=5 ;;
    -h|--help) usage "$0"; exit 0 ;;
    "") ;;
    *) echo "events_bench.sh: unknown argument '$1'" >&2; exit 2 ;;
esac

need_packages --bench
build_bench "$build" Release events_bench tavik-calc
calc="$build/batch/tavik-calc"
echo "== load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

echo
echo "== Google benchmarks (items: object-nights)"
"$build/bench/events_bench" --benchmark_min_time=$min_time

data="$build/events-rows"
mkdir -p "$data"
python3 - "$data" <<'PY'
import math, random, sys
rng = random.Random(1)
with open(sys.argv[1] + "/stars1000.tsv", "w") as f:
    for _ in range(1000):
        ra, dec = rng.uniform(0, 24), math.degrees(math.asin(rng.uniform(-1, 1)))
        f.write(f"2027\t1\t1\t12\t0\t1\t50\t10\t{ra:.6f}\t0\t0\t{dec:.6f}\t0\t0\n")
with open(sys.argv[1] + "/stars100.tsv", "w") as f:
    f.writelines(open(sys.argv[1] + "/stars1000.tsv").readlines()[:100])
with open(sys.argv[1] + "/sun.tsv", "w") as f:
    f.write("2027\t1\t1\t12\t0\t1\t50\t10\tsun\n")
with open(sys.argv[1] + "/bodies.tsv", "w") as f:
    for body in ("sun", "moon", "mercury", "venus", "mars", "jupiter", "saturn", "uranus", "neptune"):
        f.write(f"2027\t1\t1\t12\t0\t1\t50\t10\t{body}\n")
PY

echo
echo "== tavik-calc --events on files (hyperfine, $runs runs; every core the process may use)"
twilights=rise,transit,set,civil_dusk,nautical_dusk,astro_dusk,astro_dawn,nautical_dawn,civil_dawn
LC_ALL=C hyperfine --style basic --runs $runs \
    "$calc --events --nights 3650 $data/stars1000.tsv >/dev/null" \
    "$calc --events --nights 3650 --columns $twilights $data/sun.tsv >/dev/null"

echo
echo "== 100 stars x 3,650 and x 36,500 nights (the second should take ten times the first)"
LC_ALL=C hyperfine --style basic --runs $runs \
    "$calc --events --nights 3650 $data/stars100.tsv >/dev/null" \
    "$calc --events --nights 36500 $data/stars100.tsv >/dev/null"

echo
echo "== the nine bodies x 365 nights, DE405 and ERFA's theories (hyperfine, one job)"
LC_ALL=C hyperfine --style basic --runs $((runs * 3)) \
    "$calc --events --jobs 1 --nights 365 --ephemeris de405 $data/bodies.tsv >/dev/null" \
    "$calc --events --jobs 1 --nights 365 --ephemeris erfa $data/bodies.tsv >/dev/null"

echo
echo "== peak memory (KB): 100 stars x 365 and x 3,650 nights, 1,000 stars x 365 nights"
/usr/bin/time -f "100 x 365: %M KB" "$calc" --events --nights 365 "$data/stars100.tsv" >/dev/null
/usr/bin/time -f "100 x 3650: %M KB" "$calc" --events --nights 3650 "$data/stars100.tsv" >/dev/null
/usr/bin/time -f "1000 x 365: %M KB" "$calc" --events --nights 365 "$data/stars1000.tsv" >/dev/null

echo
echo "== astroplan 0.7's rise, set and transit on $stars stars x 3 nights (one core)"
if /usr/bin/python3 -c "import astroplan" 2>/dev/null; then
    /usr/bin/python3 "$root/bench/astroplan_events.py" "$calc" "$stars" 3
else
    echo "astroplan missing (Debian: python3-astroplan)" >&2
    exit 1
fi
