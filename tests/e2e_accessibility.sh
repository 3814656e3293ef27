#!/usr/bin/env bash
# The real tavik binary as a screen reader meets it: through the AT-SPI
# accessibility bus (at-spi2-core) with pyatspi, in a private X server and a
# private session bus, so no desktop's bus is touched.  Reads the results
# after "calculate" (names, values, change events), the frames' names, and
# the help window's role, contents and a link reached with Tab.
#   e2e_accessibility.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
# pyatspi is a Debian package: it is for the system's Python.
debian_python=/usr/bin/python3

# The part that runs inside the private session bus.
if [[ ${3:-} == --inside-bus ]]; then
    work=$4
    cleanup_inside() {
        [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
        [[ -n ${pid:-} ]] && wait "$pid" 2>/dev/null || true
        return 0
    }
    trap cleanup_inside EXIT
    e2e_accessibility_on
    cd "$work/run"
    e2e_launch "$tavik"
    "$debian_python" "$here/a11y_probe.py" results || e2e_fail "the results as a screen reader reads them"

    e2e_xdo "focus the main window" windowfocus --sync "$win"
    e2e_xdo "choose Info, Help (F10, Right, Down, Return)" key --delay 150 F10 Right Down Return
    help=$(e2e_wait_window 20 --name '^Kestrane Help$' || true)
    [[ -n $help ]] || e2e_fail "no help window"
    "$debian_python" "$here/a11y_probe.py" help || e2e_fail "the help window as a screen reader reads it"
    e2e_xdo "focus the help window" windowfocus --sync "$help"
    sleep 0.3
    "$debian_python" "$here/a11y_probe.py" help-link || e2e_fail "a link of the help contents reached with Tab"
    e2e_xdo "close the help window" key Escape
    e2e_close
    echo "ok: File, Close ended the program with status 0"
    exit 0
fi

for tool in Xvfb xdotool dbus-run-session dbus-send; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed; run scripts/deps.sh"
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || e2e_fail "at-spi2-core is not installed; run scripts/deps.sh"
"$debian_python" -c "import pyatspi" 2>/dev/null || e2e_fail "pyatspi is not installed (Debian: python3-pyatspi); run scripts/deps.sh"

work=$(mktemp -d)
cleanup() {
    e2e_finish "$1" "$work/bus.log"
    e2e_stop_x
    rm -rf "$work"
}
trap 'cleanup $?' EXIT
e2e_start_x
mkdir "$work/run" "$work/runtime"
chmod 700 "$work/runtime"
[[ -f $(dirname "$tavik")/Tavik.hlp ]] || e2e_fail "no help file beside the program"
# Everything of the session bus (and the accessibility bus it starts) stays
# under $work and ends with it.
XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON= NO_AT_BRIDGE= \
    dbus-run-session -- "$BASH" "$0" "$tavik" "$scripts" --inside-bus "$work" 2>>"$work/bus.log"
