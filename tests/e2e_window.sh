#!/usr/bin/env bash
# The real tavik binary in a real X server (a private Xvfb), driven with
# xdotool as a user would: type the fields, calculate, append to the data
# file, meet the error box, close.
#   e2e_window.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
source "$(dirname "$0")/e2e_lib.sh"
e2e_need Xvfb xdotool

work=$(mktemp -d)
cleanup() {
    e2e_finish "$1"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
    e2e_stop_x
    rm -rf "$work"
}
trap 'cleanup $?' EXIT
e2e_start_x
mkdir "$work/run" && cd "$work/run" || e2e_fail "no folder to run in"
printf 'from an earlier run' > tavik.dat

e2e_launch "$tavik"
[[ ! -e tavik.dat ]] || { echo "FAIL: the old data file is still there"; exit 1; }
e2e_type_and_calculate 2002 12 2 21 30 0 51.48 0 5 55 10 7 24 25
e2e_file_menu 3
expected=$'\r\nyear\r\n2002\r\nmonth\r\n12\r\nday\r\n2\r\ntime/hr mn\r\n21\r\n30\r\ntime zone\r\n0\r\nlatitude\r\n51.48\r\nlongitude\r\n0\r\nra hr mn sec\r\n5\r\n55\r\n10\r\ndecl deg mn sec\r\n7\r\n24\r\n25\r\njulian day\r\n2452611.39583333\r\ndays since epoch\r\n4719.89583333349\r\nsidereal time\r\n2.3289225666494\r\naltitude\r\n27.7174746074193\r\nazimuth\r\n115.227924101003\r\n'
for ((k = 0; k < 50; k++)); do [[ -s tavik.dat ]] && break; sleep 0.1; done
if [[ "$(cat tavik.dat; printf x)" != "${expected}x" ]]; then
    echo "FAIL: tavik.dat differs from the expected record"; od -c tavik.dat | head -40; exit 1
fi
echo "ok: calculated and appended ($(stat -c %s tavik.dat) bytes)"

# A text that is not a number: the error box, captioned with the program's
# title.  Tab from the button through the memo back to the year field.
e2e_xdo "focus the main window" windowfocus --sync "$win"
e2e_xdo "press Tab twice" key --delay 50 Tab Tab
e2e_type_and_calculate abc 12 2 21 30 0 51.48 0 5 55 10 7 24 25
e2e_expect_box tavik
echo "ok: error box 'tavik' shown"

e2e_close
[[ -s tavik.dat ]] || { echo "FAIL: data file gone"; exit 1; }
echo "ok: Close ended the program"
