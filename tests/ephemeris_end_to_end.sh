#!/bin/sh
# tavik-calc --events and its ephemeris: DE405 by default where it is
# installed, ERFA's theories with --ephemeris erfa (today's outputs, byte
# for byte: tests/data/events_erfa.*), outside DE405's span and without the
# data (one line on standard error saying so); stars the same with either.
# Usage: ephemeris_end_to_end.sh TAVIK_CALC DATA_DIR
set -u
tool=$1 data=$2
LC_ALL=C
export LC_ALL
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check NAME EXPECTED_STATUS COMMAND...: stdout and stderr to files in $work.
check() {
    name=$1 want=$2
    shift 2
    "$@" >"$work/$name.out" 2>"$work/$name.err"
    got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want"
}

columns=rise,rise_az,transit,transit_alt,set,set_az,state
rows=$data/events_erfa.tsv

# --ephemeris erfa: what ERFA's theories gave before DE405 came, exactly
# (as the model has them since its slow terms come from a table: the last
# digits moved, by 2e-12 degree at most).
check erfa 0 "$tool" --events --nights 3 --columns $columns --ephemeris erfa "$rows"
cmp -s "$work/erfa.out" "$data/events_erfa.expected" ||
    { fail "erfa: output differs from before"; diff "$data/events_erfa.expected" "$work/erfa.out" >&2; }
[ -s "$work/erfa.err" ] && fail "erfa: unexpected text on stderr"

# The default: DE405 for the bodies from 1960 to 2059, named by the column
# ephemeris; ERFA's theories outside (the rows of 1950 and 2075), giving
# their outputs exactly; the stars (no ephemeris named) as with erfa.
check default 0 "$tool" --events --nights 3 --columns $columns,ephemeris "$rows"
check erfa_named 0 "$tool" --events --nights 3 --columns $columns,ephemeris --ephemeris erfa "$rows"
[ -s "$work/default.err" ] && fail "default: unexpected text on stderr"
awk -F '\t' 'NR == FNR { year[FNR] = $1; body[FNR] = $9; next }
    { row = int((FNR - 1) / 3) + 1
      want = body[row] ~ /^[0-9.]+$/ ? "" : (year[row] >= 1960 && year[row] < 2060 ? "de405" : "erfa")
      if ($NF != want) { print "line " FNR ": ephemeris \"" $NF "\", expected \"" want "\""; bad = 1 } }
    END { exit bad }' "$rows" "$work/default.out" >&2 || fail "default: the column ephemeris"
awk -F '\t' 'NR == FNR { old[FNR] = $0; next }
    { if ($NF != "de405" && $0 != old[FNR]) { print "line " FNR " differs"; bad = 1 }
      if ($NF == "de405" && $0 == old[FNR]) { print "line " FNR " is ERFA'"'"'s to every digit"; bad = 1 } }
    END { exit bad }' \
    "$work/erfa_named.out" "$work/default.out" >&2 ||
    fail "default: the rows outside DE405 and the stars must be ERFA's, those inside DE405's"

# Without the data (the program alone in a folder): ERFA's theories, one
# line on standard error saying so and what brings DE405; --ephemeris de405
# then fails.
mkdir "$work/bin" && cp "$tool" "$work/bin/tavik-calc"
check missing 0 "$work/bin/tavik-calc" --events --nights 3 --columns $columns,ephemeris "$rows"
cmp -s "$work/missing.out" "$work/erfa_named.out" || fail "missing: not ERFA's outputs"
[ "$(wc -l <"$work/missing.err")" -eq 1 ] && grep -q "installing casacore-data-jpl-de405 brings DE405" \
    "$work/missing.err" && grep -q "ERFA's theories" "$work/missing.err" ||
    fail "missing: standard error: $(cat "$work/missing.err")"
check missing_de405 2 "$work/bin/tavik-calc" --events --ephemeris de405 "$rows"
grep -q "casacore-data-jpl-de405" "$work/missing_de405.err" || fail "missing_de405: no word of the package"
check missing_erfa 0 "$work/bin/tavik-calc" --events --nights 3 --columns $columns --ephemeris erfa "$rows"
[ -s "$work/missing_erfa.err" ] && fail "missing_erfa: unexpected text on stderr"

# A file that is not the ephemeris is refused, not read.
mkdir -p "$work/share/tavik" && printf 'not an ephemeris\n' >"$work/share/tavik/de405.eph"
check broken 2 "$work/bin/tavik-calc" --events --ephemeris de405 "$rows"
grep -q "not an ephemeris file\|not a usable ephemeris file" "$work/broken.err" ||
    fail "broken: $(cat "$work/broken.err")"

# The option's errors.
check bad_name 2 "$tool" --events --ephemeris jpl "$rows"
grep -q "needs de405 or erfa, not 'jpl'" "$work/bad_name.err" || fail "bad_name: $(cat "$work/bad_name.err")"
check no_mode 2 "$tool" --ephemeris erfa "$rows"
grep -q "'--ephemeris' needs --precise or --events" "$work/no_mode.err" || fail "no_mode: $(cat "$work/no_mode.err")"

[ "$failures" -eq 0 ] && echo "ephemeris end to end: all checks passed"
[ "$failures" -eq 0 ]
