# Shared steps of the end-to-end tests: a private X server, the real tavik
# binary, and typing and menu choices made with xdotool as a user would.
# Sourced; expects $scripts (the repository's scripts folder) and $work.
#
# No step ends a script in silence: each says "FAIL: <what>" when it fails,
# and any command that fails outside such a check (set -e would end the
# script there) is named by the ERR trap below.  On a failure the script's
# cleanup prints the servers' and the program's logs (e2e_finish).

set -E
trap 'echo "FAIL: step \"$BASH_COMMAND\" ended with status $? (${BASH_SOURCE[0]##*/} line $LINENO)" >&2' ERR

# Fails the test with a message: e2e_fail WHAT [FILE...] (files are shown).
e2e_fail() {
    echo "FAIL: $1"
    shift
    (($# == 0)) || e2e_logs "$@"
    exit 1
}

# Ends the test as skipped (status 77, ctest's "Skipped") because something
# it needs is missing here: e2e_skip WHY.  Where everything the tests need is
# meant to be installed (CI and the fresh-root check set TAVIK_FAIL_ON_SKIP=1)
# a skip would hide a fault, so it fails instead.
e2e_skip() {
    if [[ ${TAVIK_FAIL_ON_SKIP:-0} == 1 ]]; then
        echo "FAIL: $1 (a skip counts as a failure: TAVIK_FAIL_ON_SKIP=1)"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}

# Skips the test unless every program named is installed: e2e_need PROGRAM...
e2e_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_skip "$tool is not installed"
    done
}

# Prints the given log files, each under its name (for a failure).
e2e_logs() {
    local file
    for file in "$@"; do
        [[ -f $file ]] || continue
        echo "---- $file"
        tail -n 60 "$file" || true
    done
}

# Keeps copies of the given files (pictures of a failure) in the folder that
# TAVIK_E2E_KEEP names, if it is set, and says where; otherwise they go with
# the test's own folder, as a test writes nowhere else: e2e_keep FILE...
e2e_keep() {
    [[ -n ${TAVIK_E2E_KEEP:-} ]] || return 0
    mkdir -p "$TAVIK_E2E_KEEP" || return 0
    local file copy
    for file in "$@"; do
        [[ -f $file ]] || continue
        copy=$TAVIK_E2E_KEEP/${0##*/}-$$-${file##*/}
        cp "$file" "$copy" && echo "kept: $copy"
    done
    return 0
}

# Called first in a script's EXIT trap with the exit status: on a failure
# prints the program's log, the logs of the private servers under $work and
# the further files named, and keeps a screenshot (see e2e_keep):
# e2e_finish STATUS [FILE...].
e2e_finish() {
    local status=$1
    shift
    ((status == 0 || status == 77)) && return 0
    if [[ -n ${TAVIK_E2E_KEEP:-} && -n ${DISPLAY:-} ]] && command -v import >/dev/null; then
        import -window root "$work/failure.png" 2>/dev/null && e2e_keep "$work/failure.png"
    fi
    echo "---- exit status $status; logs follow"
    e2e_logs "$work/log" "$work/x/xvfb.log" "$work"/cups/log/error_log "$work"/cups/log/cupsd.out \
        "$work"/cups/log/page_log "$work"/cups/log/cups-pdf*_log "$work"/x11vnc.log "$@"
    return 0
}

# Starts a private X server; $1, if given, is the screen size (WxH).
e2e_start_x() {
    local out
    out=$("$scripts/xvfb-sandbox.sh" start "$work/x" ${1:+"$1"}) || e2e_fail "no X server"
    eval "$out"
}

# Starts a private CUPS server in $1 (extra arguments go to the sandbox).
e2e_start_cups() {
    local out
    out=$("$scripts/cups-sandbox.sh" start "$@") || e2e_fail "no CUPS server in $1"
    eval "$out"
    unset PRINTER LPDEST
}

# Adds the default printer to the private CUPS server running in $1.
e2e_add_printer() {
    "$scripts/cups-sandbox.sh" add-printer "$1" || e2e_fail "adding a printer to the CUPS server in $1"
}

e2e_stop_x() {
    "$scripts/xvfb-sandbox.sh" stop "$work/x" >/dev/null 2>&1 || true
}

# Starts the program in the current folder; sets $pid and $win.  Further
# arguments are NAME=VALUE settings of the program's environment.
e2e_launch() {
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb env "${@:2}" "$1" >>"$work/log" 2>&1 &
    pid=$!
    local k status
    win=
    for ((k = 0; k < 40; k++)); do
        win=$(e2e_wait_window 0 --name '^Kestrane$' || true)
        [[ -n $win ]] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && status=0 || status=$?
            pid=
            e2e_fail "the program ended at start with status $status, no window"
        fi
        sleep 0.5
    done
    [[ -n $win ]] || e2e_fail "no window within 20 s"
    e2e_xdo "focus the main window" windowfocus --sync "$win"
    sleep 0.3
}

# Runs xdotool with the given arguments: e2e_xdo WHAT ARGUMENTS...  Its
# --sync waits have no end of their own (focus that never comes, a window
# never shown): 20 s is the limit.
e2e_xdo() {
    local what=$1 status=0
    shift
    timeout 20 xdotool "$@" || status=$?
    ((status != 124)) || e2e_fail "xdotool could not $what within 20 s (xdotool $*)"
    ((status == 0)) || e2e_fail "xdotool could not $what (xdotool $*)"
}

# xdotool search with the given arguments; prints the ids found, one a line.
# xdotool ends with an X error (BadWindow) when a window goes away while it
# looks, as windows come and go on a busy desktop: such a search is made
# again rather than taken as "nothing found".
e2e_search() {
    local out k
    for ((k = 0; k < 20; k++)); do
        out=$(xdotool search "$@" 2>"$work/search.err" || true)
        if ! grep -q 'X Error' "$work/search.err"; then
            [[ -z $out ]] || printf '%s\n' "$out"
            return 0
        fi
        sleep 0.05
    done
    echo "FAIL: xdotool search $* keeps ending with: $(head -n1 "$work/search.err")" >&2
    return 0
}

# Waits up to $1 seconds for a visible window that the further search
# arguments find; prints its id, or fails (status 1) when none comes.
e2e_wait_window() {
    local deadline=$((SECONDS + $1)) id
    shift
    while :; do
        id=$(e2e_search --onlyvisible "$@" | head -n1)
        [[ -n $id ]] && { echo "$id"; return 0; }
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The shown message box captioned $1, if any.  The program's menus carry its
# title too, so only a dialog window counts.
e2e_find_box() {
    local w
    for w in $(e2e_search --onlyvisible --name "^$1\$"); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
            { echo "$w"; return 0; }
    done
    return 0
}

# Fails when a message box is open that no step expects.
e2e_no_box() {
    [[ -z $(e2e_find_box tavik) ]] || e2e_fail "an unexpected message box 'tavik' is open $1"
}

# Types the fourteen texts from the year field on (where the focus is at
# start, or after a Tab from "calculate"), then presses "calculate".  The first
# character is held down for a second, longer than any repeat delay: every
# server and compositor the tests start has key auto-repeat off (a release
# that comes late on a loaded machine would otherwise type a key again), and
# where one had it on the character would arrive many times over.
e2e_type_and_calculate() {
    local first=1 text
    for text in "$@"; do
        if [[ $first == 1 ]]; then
            e2e_xdo "press '${text:0:1}'" keydown -- "${text:0:1}"
            sleep 1
            e2e_xdo "release '${text:0:1}'" keyup -- "${text:0:1}"
            text=${text:1}
        else
            e2e_xdo "press Tab" key --delay 20 Tab
        fi
        first=0
        [[ -z $text ]] || e2e_xdo "type '$text'" type --delay 20 -- "$text"
    done
    e2e_xdo "press calculate" key --delay 50 Tab space
    sleep 0.3
}

# Fails unless record N (from 1) of the data file FILE holds the fourteen
# texts given, so that what was typed is known to have arrived before the
# test goes on: e2e_expect_typed FILE N TEXT...  The file starts with an
# empty line; a record is 33 lines, each caption followed by its field texts
# or its result.
e2e_expect_typed() {
    local file=$1 n=$2 k
    shift 2
    local -a lines got=()
    for ((k = 0; k < 50; k++)); do (($(wc -l <"$file" 2>/dev/null || echo 0) >= 1 + 33 * n)) && break; sleep 0.1; done
    mapfile -t lines < <(tr -d '\r' <"$file" 2>/dev/null)
    for k in 2 4 6 8 9 11 13 15 17 18 19 21 22 23; do got+=("${lines[33 * (n - 1) + k]:-}"); done
    [[ "${got[*]}" == "$*" ]] ||
        e2e_fail "the fields held '${got[*]}' after '$*' was typed (record $n of the data file)" "$file"
}

# Opens the File menu and chooses its N-th item (1 Print Current Data,
# 2 Close, 3 Append Data to File, 4 Print Data File).
e2e_file_menu() {
    kill -0 "$pid" 2>/dev/null || e2e_fail "the program is gone before File menu item $1"
    e2e_no_box "before File menu item $1"
    e2e_xdo "focus the main window" windowfocus --sync "$win"
    e2e_xdo "open the File menu" mousemove --window "$win" 16 10 click 1
    sleep 0.4
    local k
    for ((k = 0; k < $1; k++)); do e2e_xdo "move down the File menu" key --delay 50 Down; done
    e2e_xdo "choose File menu item $1" key Return
    sleep 0.4
}

# Waits for a box captioned $1 and dismisses it with Return; fails when none
# comes or when it stays open.  The next step must not meet a box left open
# (its window could never take the focus), so Return is pressed again while
# the box is still shown.
e2e_expect_box() {
    local box="" k
    for ((k = 0; k < 100; k++)); do
        box=$(e2e_find_box "$1")
        [[ -n $box ]] && break
        sleep 0.1
    done
    [[ -n $box ]] || e2e_fail "no box captioned $1 within 10 s"
    for ((k = 0; k < 10; k++)); do
        # A box that closes meanwhile makes xdotool fail; the check after tells.
        timeout 10 xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
        e2e_box_gone "$box" && return 0
    done
    e2e_fail "the box $1 stays open after Return"
}

# True once the window $1 is no longer shown (waits up to 2 s).
e2e_box_gone() {
    local k
    for ((k = 0; k < 20; k++)); do
        e2e_search --onlyvisible --name '.' | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

# Waits for the program ($pid) to end after WHAT, and fails if it still
# runs 20 s on: e2e_wait_end WHAT.  Its window goes at once, but on a loaded
# machine the process was seen to take over 5 s to end.
e2e_wait_end() {
    local k
    for ((k = 0; k < 200; k++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            ((k < 50)) || echo "note: $1: the program took $((k / 10)) s to end"
            return 0
        fi
        sleep 0.1
    done
    # Where it waits, for the failure's report.
    if command -v gdb >/dev/null; then
        timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt' </dev/null 2>&1 |
            grep -E '^(Thread|#)' | cut -c1-200 >"$work/stacks" || true
    fi
    e2e_fail "$1: the program still runs 20 s after it" "$work/stacks"
}

# Chooses Close and checks that the program ends with status 0.
e2e_close() {
    e2e_file_menu 2
    local status
    e2e_wait_end "Close"
    wait "$pid" && status=0 || status=$?
    pid=
    [[ $status == 0 ]] || e2e_fail "exit status $status after Close"
}

# Switches assistive technology on in the session bus, as a screen reader
# does when it starts (run inside the test's private session bus).
e2e_accessibility_on() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
        e2e_fail "cannot switch the accessibility bus on (is at-spi2-core installed?)"
}
