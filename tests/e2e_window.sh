#!/usr/bin/env bash
# The real tavik binary in a real X server (a private Xvfb), driven with
# xdotool as a user would: type the fields, calculate, Tab past "calculate"
# round to the year field and meet the error box there, fill the fields
# again, append to the data file, copy results to the clipboard (read with
# xclip), close.
#   e2e_window.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
source "$(dirname "$0")/e2e_lib.sh"
e2e_need Xvfb xdotool xwininfo xclip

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

# Tab past "calculate" goes round to the year field: what is typed next is
# the year, so "calculate" meets 'xyz' there (the error box, captioned with
# the program's title).  Nothing typed reaches the data file's lines.
e2e_xdo "press Tab after calculate" key Tab
e2e_type_and_calculate xyz 12 2 21 30 0 51.48 0 5 55 10 7 24 25
e2e_expect_box tavik
echo "ok: Tab after calculate went to the year field (error box 'tavik' for 'xyz')"

# The fields filled again (Tab selects each field's text), calculated and
# appended: the file holds the record alone.
e2e_xdo "focus the main window" windowfocus --sync "$win"
e2e_xdo "press Tab after calculate" key Tab
e2e_type_and_calculate 2002 12 2 21 30 0 51.48 0 5 55 10 7 24 25
e2e_file_menu 3
expected=$'\r\nyear\r\n2002\r\nmonth\r\n12\r\nday\r\n2\r\ntime/hr mn\r\n21\r\n30\r\ntime zone\r\n0\r\nlatitude\r\n51.48\r\nlongitude\r\n0\r\nra hr mn sec\r\n5\r\n55\r\n10\r\ndecl deg mn sec\r\n7\r\n24\r\n25\r\njulian day\r\n2452611.39583333\r\ndays since epoch\r\n4719.89583333349\r\nsidereal time\r\n2.3289225666494\r\naltitude\r\n27.7174746074193\r\nazimuth\r\n115.227924101003\r\n'
for ((k = 0; k < 50; k++)); do [[ -s tavik.dat ]] && break; sleep 0.1; done
if [[ "$(cat tavik.dat; printf x)" != "${expected}x" ]]; then
    echo "FAIL: tavik.dat differs from the expected record"; od -c tavik.dat | head -40; exit 1
fi
echo "ok: calculated and appended, the file as without the Tab and the typing ($(stat -c %s tavik.dat) bytes)"

# Copying results: an object below the horizon (right ascension 17 h), so
# the altitude has a sign.  Results are placed by the design (client pixels)
# below the menu bar, whose height is what the window has beyond 317.
e2e_xdo "focus the main window" windowfocus --sync "$win"
e2e_xdo "press Tab after calculate" key Tab
e2e_type_and_calculate 2002 12 2 21 30 0 51.48 0 17 55 10 7 24 25
bar=$(($(xwininfo -id "$win" | awk '/^ *Height:/ {print $2}') - 317))
# Waits for the clipboard to hold $2 (xclip reads it from the program).
expect_clipboard() {
    local k got
    for ((k = 0; k < 20; k++)); do
        got=$(xclip -o -selection clipboard 2>/dev/null; printf x)
        [[ $got == "$2x" ]] && { echo "ok: $1"; return 0; }
        sleep 0.1
    done
    echo "FAIL: $1: the clipboard holds '${got%x}', not '$2'"
    exit 1
}
# A double click on the digits after the separator, then Ctrl+C.
e2e_xdo "double-click the altitude" mousemove --window "$win" 320 $((bar + 238)) click --repeat 2 --delay 80 1
e2e_xdo "press Ctrl+C" key ctrl+c
expect_clipboard "a double click and Ctrl+C copy the whole altitude, sign included" -15.2711301720868
# The menu of the Julian day: its second item, Copy All Results.
e2e_xdo "open the menu of the Julian day" mousemove --window "$win" 320 $((bar + 166)) click 3
sleep 0.4
e2e_xdo "choose Copy All Results" key --delay 100 Down Down Return
expect_clipboard "Copy All Results copies five lines of caption, TAB and value" \
    $'julian day\t2452611.39583333\ndays since epoch\t4719.89583333349\nsidereal time\t2.3289225666494\naltitude\t-15.2711301720868\nazimuth\t303.887795357699\n'

e2e_close
[[ -s tavik.dat ]] || { echo "FAIL: data file gone"; exit 1; }
echo "ok: Close ended the program"
