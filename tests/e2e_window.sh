#!/usr/bin/env bash
# The real tavik binary in a real X server (a private Xvfb), driven with
# xdotool as a user would: type the fields, calculate, append to the data
# file, meet the error box, close.
#   e2e_window.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
cleanup() {
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
    "$scripts/xvfb-sandbox.sh" stop "$work/x" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
eval "$("$scripts/xvfb-sandbox.sh" start "$work/x")"
mkdir "$work/run" && cd "$work/run"
printf 'from an earlier run' > tavik.dat

LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$tavik" >"$work/log" 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kestrane$' | head -n1 || true)
[[ -n $win ]] || { echo "FAIL: no window"; cat "$work/log"; exit 1; }
[[ ! -e tavik.dat ]] || { echo "FAIL: the old data file is still there"; exit 1; }
xdotool windowfocus --sync "$win"
sleep 0.3

# The focus starts in the year field; Tab runs through the fields in order.
first=1
for text in 2002 12 2 21 30 0 51.48 0 5 55 10 7 24 25; do
    [[ $first == 1 ]] || xdotool key --delay 20 Tab
    first=0
    xdotool type --delay 20 "$text"
done
xdotool key --delay 50 Tab space   # to "calculate", press it
sleep 0.3

# File menu: the third item is "Append Data to File".
menu() {
    xdotool mousemove --window "$win" 16 10 click 1
    sleep 0.4
    for ((k = 0; k < $1; k++)); do xdotool key --delay 50 Down; done
    xdotool key Return
    sleep 0.4
}
menu 3
expected=$'\r\nyear\r\n2002\r\nmonth\r\n12\r\nday\r\n2\r\ntime/hr mn\r\n21\r\n30\r\ntime zone\r\n0\r\nlatitude\r\n51.48\r\nlongitude\r\n0\r\nra hr mn sec\r\n5\r\n55\r\n10\r\ndecl deg mn sec\r\n7\r\n24\r\n25\r\njulian day\r\n2452611.39583333\r\ndays since epoch\r\n4719.89583333349\r\nsidereal time\r\n2.3289225666494\r\naltitude\r\n27.7174746074193\r\nazimuth\r\n115.227924101003\r\n'
for ((k = 0; k < 50; k++)); do [[ -s tavik.dat ]] && break; sleep 0.1; done
if [[ "$(cat tavik.dat; printf x)" != "${expected}x" ]]; then
    echo "FAIL: tavik.dat differs from the expected record"; od -c tavik.dat | head -40; exit 1
fi
echo "ok: calculated and appended ($(stat -c %s tavik.dat) bytes)"

# A text that is not a number: the error box, captioned with the program's
# title.  Tab from the button through the memo back to the year field.
xdotool windowfocus --sync "$win"
xdotool key --delay 50 Tab Tab
xdotool type --delay 20 "abc"
for ((k = 0; k < 14; k++)); do xdotool key --delay 20 Tab; done
xdotool key space
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^tavik$' | head -n1 || true)
[[ -n $box ]] || { echo "FAIL: no error box captioned tavik"; exit 1; }
echo "ok: error box 'tavik' shown"
xdotool windowfocus --sync "$box" key Return
sleep 0.4

# Close ends the program with status 0; the data file stays.
menu 2
for ((k = 0; k < 50; k++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running after Close"; exit 1; fi
wait "$pid"; status=$?; pid=
[[ $status == 0 ]] || { echo "FAIL: exit status $status"; exit 1; }
[[ -s tavik.dat ]] || { echo "FAIL: data file gone"; exit 1; }
echo "ok: Close ended the program"
