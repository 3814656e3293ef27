#!/bin/sh
# The real tavik-calc over the sample file: output text and exit statuses.
# Usage: batch_end_to_end.sh TAVIK_CALC SAMPLE.tsv SAMPLE.expected VERSION MANPAGE
set -u
tool=$1 sample=$2 expected=$3 version=$4 manpage=$5
LC_ALL=C
export LC_ALL
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check NAME EXPECTED_STATUS COMMAND...: runs COMMAND with stdout and stderr
# to files in $work and checks its status.
check() {
    name=$1 want=$2
    shift 2
    "$@" >"$work/$name.out" 2>"$work/$name.err"
    got=$?
    [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want"
}

# The sample holds stopped lines: status 1, the expected text, nothing on stderr.
check file 1 "$tool" "$sample"
cmp -s "$work/file.out" "$expected" || { fail "file: output differs"; diff "$expected" "$work/file.out" >&2; }
[ -s "$work/file.err" ] && fail "file: unexpected text on stderr"

# Standard input, and "-" for it, give the same.
check stdin 1 sh -c '"$1" <"$2"' sh "$tool" "$sample"
cmp -s "$work/stdin.out" "$expected" || fail "stdin: output differs"
check dash 1 sh -c '"$1" - <"$2"' sh "$tool" "$sample"
cmp -s "$work/dash.out" "$expected" || fail "dash: output differs"

# Files are read in order.
check twice 1 "$tool" "$sample" "$sample"
cat "$expected" "$expected" >"$work/twice.want"
cmp -s "$work/twice.out" "$work/twice.want" || fail "twice: output differs"

# Only completed lines: status 0.
grep -v '^error' "$expected" >"$work/good.want"
lines=$(wc -l <"$work/good.want")
head -n "$lines" "$sample" >"$work/good.tsv"
check good 0 "$tool" "$work/good.tsv"
cmp -s "$work/good.out" "$work/good.want" || fail "good: output differs (the sample's completed lines come first)"

# An empty input gives no output and status 0.
check empty 0 "$tool" /dev/null
[ -s "$work/empty.out" ] && fail "empty: unexpected output"

# Help.
check help 0 "$tool" --help
grep -q '^Usage: tavik-calc' "$work/help.out" || fail "help: no usage line"
check help_short 0 "$tool" -h
cmp -s "$work/help.out" "$work/help_short.out" || fail "help: -h and --help differ"
grep -q -- '--version' "$work/help.out" || fail "help: --version not listed"
grep -q 'man tavik-calc' "$work/help.out" || fail "help: does not name the manual page"
# The short help leaves the rest to the manual page: every option it names
# is there, and every option the page names is one the program takes.
help_options=$(grep -o -- '--[a-z0-9]\+\(-[a-z0-9]\+\)*' "$work/help.out" | sort -u)
# (--name=VALUE stands for every option.)
man_options=$(grep -o -- '\\-\\-[a-z0-9]\+\(\\-[a-z0-9]\+\)*=\?' "$manpage" | grep -v '=$' | tr -d '\\' | sort -u)
for option in $help_options; do
    printf '%s\n' "$man_options" | grep -qx -- "$option" || fail "help: $option is not in the manual page"
done
for option in $man_options; do
    [ "$option" = -- ] && continue
    (cd "$work" && "$tool" "$option" 1 </dev/null >/dev/null 2>option_known.err)
    grep -q "unknown option" "$work/option_known.err" && fail "manual page: $option is not an option"
done

# Version: the project's, alone on one line, and nothing is read.
check version 0 sh -c '"$1" --version </dev/null' sh "$tool"
[ "$(cat "$work/version.out")" = "tavik-calc $version" ] ||
    fail "version: printed '$(cat "$work/version.out")', expected 'tavik-calc $version'"
[ "$(wc -l <"$work/version.out")" -eq 1 ] || fail "version: not exactly one line"

# Usage and file errors: status 2 and a message on stderr.
check missing 2 "$tool" "$work/no-such-file.tsv"
[ -s "$work/missing.err" ] || fail "missing: no message on stderr"
check missing_after 2 "$tool" "$sample" "$work/no-such-file.tsv"
[ -s "$work/missing_after.err" ] || fail "missing_after: no message on stderr"
check option 2 "$tool" --frobnicate
[ -s "$work/option.err" ] || fail "option: no message on stderr"
check directory 2 "$tool" "$work"
[ -s "$work/directory.err" ] || fail "directory: no message on stderr"

# Several jobs: the same text in the same order, the same status; a read
# error and bad job counts give status 2.
check jobs 1 "$tool" --jobs 3 "$sample" "$sample"
cmp -s "$work/jobs.out" "$work/twice.want" || fail "jobs: output differs from one job"
check jobs_eq 1 "$tool" --jobs=2 "$sample"
cmp -s "$work/jobs_eq.out" "$expected" || fail "jobs_eq: output differs from one job"
check jobs_good 0 "$tool" --jobs 2 "$work/good.tsv"
check jobs_directory 2 "$tool" --jobs 2 "$work"
[ -s "$work/jobs_directory.err" ] || fail "jobs_directory: no message on stderr"
for bad in 0 -1 x 1.5 257 ''; do
    check jobs_bad 2 "$tool" --jobs "$bad" "$sample"
    grep -q "jobs" "$work/jobs_bad.err" || fail "jobs_bad '$bad': no message naming --jobs"
    [ -s "$work/jobs_bad.out" ] && fail "jobs_bad '$bad': unexpected output"
done
check jobs_missing 2 "$tool" --jobs

# After "--" a name starting with "-" is a file.
cp "$sample" "$work/-dash.tsv"
check dashdash 1 sh -c 'cd "$1" && "$2" -- -dash.tsv' sh "$work" "$tool"
cmp -s "$work/dashdash.out" "$expected" || fail "dashdash: output differs"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
