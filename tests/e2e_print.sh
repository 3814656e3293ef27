#!/usr/bin/env bash
# Both print commands of the real program through a real (private) CUPS
# server: first without a printer, where printing tells why; then with a
# default printer that writes PDF files, added while the program runs,
# read back with pdftotext.
#   e2e_print.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
source "$(dirname "$0")/e2e_lib.sh"
e2e_need Xvfb xdotool cupsd pdftotext lpadmin
[[ $(id -u) == 0 ]] || e2e_skip "the cups-pdf backend needs root"
[[ -x /usr/lib/cups/backend/cups-pdf ]] || e2e_skip "printer-driver-cups-pdf is not installed"

work=$(mktemp -d /tmp/tavik-e2e-print.XXXXXX)
chmod 755 "$work"
cleanup() {
    e2e_finish "$1"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
    e2e_stop_x
    "$scripts/cups-sandbox.sh" stop "$work/cups" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap 'cleanup $?' EXIT
e2e_start_x
mkdir "$work/run" && cd "$work/run" || e2e_fail "no folder to run in"

# CUPS running, but no printer: the error box, and the program goes on.
e2e_start_cups "$work/cups" --no-printer
e2e_launch "$tavik"
e2e_type_and_calculate 2002 12 2 21 30 -5 40 75 5 35 17.3 -5 -23 -28
e2e_file_menu 1
e2e_expect_box tavik
echo "ok: no printer is told in the error box"

# A printer installed as the default while the program runs is found by the
# next command, without a restart of the program.  The server keeps running,
# as it does when a user adds a printer.
e2e_add_printer "$work/cups"
e2e_file_menu 1   # Print Current Data
e2e_file_menu 3   # Append Data to File
e2e_file_menu 4   # Print Data File
e2e_close

# Both jobs arrive as PDF files, in order.
for ((k = 0; k < 600; k++)); do
    (($(find "$work/cups/pdf" -name '*.pdf' 2>/dev/null | wc -l) >= 2)) && break
    sleep 0.1
done
# Job numbers give the order (an empty job title gives no useful name).
mapfile -t pdfs < <(ls "$work/cups/pdf"/*.pdf 2>/dev/null | sort -t_ -k2 -n)
((${#pdfs[@]} == 2)) || e2e_fail "expected 2 printed files, got ${#pdfs[@]}"
sleep 0.5   # let the backend finish writing
current=$(pdftotext -layout "${pdfs[0]}" - | tr -d '\f' | sed 's/  */ /g; s/^ //; s/ $//' | grep -v '^$') ||
    e2e_fail "no text in the printout of the current data (${pdfs[0]})"
for line in "year 2002" "time/hr mn 21 30" "ra hr mn sec 5 35 17.3" "decl deg mn sec -5 -23 -28" \
    "julian day 2452611.39583333" "azimuth 122.642358270162"; do
    grep -qxF "$line" <<<"$current" || { echo "FAIL: '$line' not printed"; echo "$current"; exit 1; }
done
[[ $(wc -l <<<"$current") == 14 ]] || { echo "FAIL: not 14 lines"; echo "$current"; exit 1; }
datafile=$(pdftotext -layout "${pdfs[1]}" - | tr -d '\f' | sed 's/^ *//; s/ *$//' | grep -v '^$') ||
    e2e_fail "no text in the printout of the data file (${pdfs[1]})"
[[ $(head -n1 <<<"$datafile") == year && $(tail -n1 <<<"$datafile") == 122.642358270162 ]] ||
    { echo "FAIL: data file printout"; echo "$datafile"; exit 1; }
[[ $(wc -l <<<"$datafile") == 33 ]] || { echo "FAIL: data file printout is not 33 lines"; exit 1; }
echo "ok: both commands printed through CUPS on a printer added while running"

