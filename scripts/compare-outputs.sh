#!/bin/sh
# Byte-for-byte comparison of tavik-calc's output against the tavik-calc of
# an earlier revision, on generated rows (ordinary, failing and absurd), in
# the C locale and in a comma locale, with one and with several jobs.  Exit
# status and output must both be identical, except on the input's empty
# lines (and those starting with "#"), which a base from before tavik-calc
# copied them answered with an error line: there the output must be the
# input line, and the script counts them.  It times nothing.
#
#   scripts/compare-outputs.sh [--base REV] [--rows N] [--jobs "1 2 3"] [--keep]
#                              [--mode classic|precise|events] [-- OPTION...]
#
#   --base REV   revision to compare against (default ea7593c, the last one
#                before the fast number texts and the block engine)
#   --rows N     rows per generated file (default 1000000)
#   --jobs LIST  job counts to run the current tool with (default "1 2 3")
#   --keep       keep the generated files and outputs (in build/compare)
#   --mode M     the rows' mode: classic (default), precise (--precise) or
#                events (--events); the sky modes' rows name bodies too and
#                reach the poles and leap seconds (gen_rows.py --sky)
#   -- OPTION... further options for both tools (--pressure 1010, --nights 3)
#
# The base is built from `git archive REV` in build/compare/base-REV (kept
# for the next run); the current tree's tool in build/compare/current.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
base=ea7593c
rows=1000000
jobs_list="1 2 3"
keep=0
mode=classic
while [ $# -gt 0 ]; do
    case $1 in
        --base) base=$2; shift 2 ;;
        --rows) rows=$2; shift 2 ;;
        --jobs) jobs_list=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --mode) mode=$2; shift 2 ;;
        --) shift; break ;;
        -h|--help) usage "$0"; exit 0 ;;
        *) echo "compare-outputs.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done

tool_options="$*"  # words without blanks: --pressure 1010 --nights 3
case $mode in
    classic) mode_options= ; gen_options= ;;
    precise) mode_options=--precise; gen_options=--sky ;;
    events) mode_options=--events; gen_options=--sky ;;
    *) echo "compare-outputs.sh: unknown mode '$mode'" >&2; exit 2 ;;
esac

# Without the German locale LC_ALL would fall back to C without a word, and
# the comma comparisons would check nothing of the decimal comma.
[ "$(LC_ALL=de_DE.UTF-8 locale decimal_point 2>/dev/null)" = "," ] || {
    echo "FAIL: no de_DE.UTF-8 locale with a decimal comma (scripts/deps.sh installs locales-all)" >&2
    exit 2
}

work=$root/build/compare
mkdir -p "$work"
rev=$(git -C "$root" rev-parse --short=12 "$base^{commit}") || {
    echo "FAIL: unknown revision '$base'" >&2
    exit 2
}

build_tool() {  # SOURCE_DIR BUILD_DIR
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_BUILD_GUI=OFF \
        -DTAVIK_BUILD_BATCH=ON -DTAVIK_BUILD_TESTS=OFF -DTAVIK_BUILD_BENCH=OFF >/dev/null
    cmake --build "$2" -j2 --target tavik-calc >/dev/null
}

base_dir=$work/base-$rev
if [ ! -x "$base_dir/build/batch/tavik-calc" ]; then
    echo "building tavik-calc of $rev"
    rm -rf "$base_dir"
    mkdir -p "$base_dir/src"
    git -C "$root" archive "$rev" | tar -x -C "$base_dir/src"
    build_tool "$base_dir/src" "$base_dir/build" || { echo "FAIL: cannot build revision $rev" >&2; exit 2; }
fi
echo "building tavik-calc of the working tree"
build_tool "$root" "$work/current" || { echo "FAIL: cannot build the working tree" >&2; exit 2; }
old=$base_dir/build/batch/tavik-calc
new=$work/current/batch/tavik-calc

# Whether new.out differs from old.out only where INPUT's line is empty or
# starts with "#", new.out holding that line there (without a final CR);
# says how many such lines there are.
copied_lines_only() {  # INPUT
    python3 - "$1" "$work/old.out" "$work/new.out" <<'PY'
import sys
inputs, old, new = (open(name, "rb").read().split(b"\n") for name in sys.argv[1:])
if inputs and inputs[-1] == b"":
    inputs.pop()
if len(old) != len(new) or len(old) != len(inputs) + 1:
    print("  line counts differ", file=sys.stderr)
    sys.exit(1)
copied = 0
for number, (line, was, now) in enumerate(zip(inputs, old, new), 1):
    text = line[:-1] if line.endswith(b"\r") else line
    if text == b"" or text.startswith(b"#"):
        copied += 1
        if now != text:
            print(f"  line {number}: a copied line differs", file=sys.stderr)
            sys.exit(1)
    elif was != now:
        print(f"  line {number}: differs", file=sys.stderr)
        sys.exit(1)
print(f"  ({copied} empty or comment lines copied where the base gave an error line)")
PY
}

failures=0
compare() {  # LOCALE INPUT LABEL
    locale=$1 input=$2 label=$3
    status=0
    LC_ALL=$locale "$old" $mode_options $tool_options "$input" >"$work/old.out" 2>"$work/old.err" || status=$?
    lines=$(wc -l <"$work/old.out")
    stopped=$(grep -c '^error' "$work/old.out" || true)
    echo "$label, $locale: $lines lines, $stopped stopped, exit status $status"
    for jobs in $jobs_list; do
        got=0
        LC_ALL=$locale "$new" $mode_options $tool_options --jobs "$jobs" "$input" >"$work/new.out" 2>"$work/new.err" || got=$?
        if [ "$got" -ne "$status" ]; then
            echo "FAIL: $label, $locale, --jobs $jobs: exit status $got, the base gave $status" >&2
            failures=$((failures + 1))
        elif ! cmp -s "$work/old.out" "$work/new.out" && ! copied_lines_only "$input"; then
            echo "FAIL: $label, $locale, --jobs $jobs: output differs:" >&2
            cmp "$work/old.out" "$work/new.out" >&2 || true
            failures=$((failures + 1))
        elif ! cmp -s "$work/old.err" "$work/new.err"; then
            echo "FAIL: $label, $locale, --jobs $jobs: standard error differs" >&2
            failures=$((failures + 1))
        else
            echo "  --jobs $jobs: identical"
        fi
    done
    # Standard input, in one piece through a pipe, with the default jobs.
    got=0
    cat "$input" | LC_ALL=$locale "$new" $mode_options $tool_options >"$work/new.out" 2>"$work/new.err" || got=$?
    if [ "$got" -ne "$status" ] || { ! cmp -s "$work/old.out" "$work/new.out" && ! copied_lines_only "$input"; }; then
        echo "FAIL: $label, $locale, from a pipe: status $got or output differs" >&2
        failures=$((failures + 1))
    else
        echo "  from a pipe, default jobs: identical"
    fi
}

gen() {  # OUTPUT ARGS...
    out=$1
    shift
    [ -s "$out" ] || python3 "$root/bench/gen_rows.py" "$rows" --output "$out.tmp" $gen_options "$@"
    [ -s "$out" ] || mv "$out.tmp" "$out"
}
files=$mode-$rows
gen "$work/ordinary-$files.tsv"
gen "$work/mixed-$files.tsv" --mixed --seed 11
gen "$work/mixed-comma-$files.tsv" --mixed --comma --seed 12

compare C "$work/ordinary-$files.tsv" "ordinary rows"
compare C "$work/mixed-$files.tsv" "mixed rows"
compare de_DE.UTF-8 "$work/mixed-comma-$files.tsv" "mixed rows, comma"
compare de_DE.UTF-8 "$work/mixed-$files.tsv" "mixed rows, full stops"

rm -f "$work/old.out" "$work/new.out" "$work/old.err" "$work/new.err"
[ "$keep" -eq 1 ] || rm -f "$work"/*.tsv
if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures comparison(s) differ" >&2
    exit 1
fi
echo "all identical to $rev"
