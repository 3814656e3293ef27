# Shared steps of the end-to-end tests: a private X server, the real tavik
# binary, and typing and menu choices made with xdotool as a user would.
# Sourced; expects $scripts (the repository's scripts folder) and $work.

e2e_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# Prints the given log files, each under its name (for a failure).
e2e_logs() {
    local file
    for file in "$@"; do
        [[ -f $file ]] || continue
        echo "---- $file"
        tail -n 50 "$file"
    done
}

e2e_start_x() {
    local out
    out=$("$scripts/xvfb-sandbox.sh" start "$work/x") || { echo "FAIL: no X server"; exit 1; }
    eval "$out"
}

# Starts a private CUPS server in $1 (extra arguments go to the sandbox).
e2e_start_cups() {
    local out
    out=$("$scripts/cups-sandbox.sh" start "$@") || { echo "FAIL: no CUPS server"; exit 1; }
    eval "$out"
    unset PRINTER LPDEST
}

e2e_stop_x() {
    "$scripts/xvfb-sandbox.sh" stop "$work/x" >/dev/null 2>&1 || true
}

# Starts the program in the current folder; sets $pid and $win.
e2e_launch() {
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb "$1" >>"$work/log" 2>&1 &
    pid=$!
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kestrane$' | head -n1 || true)
    [[ -n $win ]] || { echo "FAIL: no window"; cat "$work/log"; exit 1; }
    xdotool windowfocus --sync "$win"
    sleep 0.3
}

# Types the fourteen texts from the year field on (where the focus is at
# start, or after a Tab from the memo), then presses "calculate".
e2e_type_and_calculate() {
    local first=1 text
    for text in "$@"; do
        [[ $first == 1 ]] || xdotool key --delay 20 Tab
        first=0
        xdotool type --delay 20 -- "$text"
    done
    xdotool key --delay 50 Tab space
    sleep 0.3
}

# Opens the File menu and chooses its N-th item (1 Print Current Data,
# 2 Close, 3 Append Data to File, 4 Print Data File).
e2e_file_menu() {
    xdotool windowfocus --sync "$win"
    xdotool mousemove --window "$win" 16 10 click 1
    sleep 0.4
    local k
    for ((k = 0; k < $1; k++)); do xdotool key --delay 50 Down; done
    xdotool key Return
    sleep 0.4
}

# Waits for a box captioned $1 and dismisses it; fails when none comes.
e2e_expect_box() {
    local box
    box=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1 || true)
    [[ -n $box ]] || { echo "FAIL: no box captioned $1"; exit 1; }
    xdotool windowfocus --sync "$box" key Return
    sleep 0.4
}

# Chooses Close and checks that the program ends with status 0.
e2e_close() {
    e2e_file_menu 2
    local k status
    for ((k = 0; k < 50; k++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then echo "FAIL: still running after Close"; exit 1; fi
    wait "$pid" && status=0 || status=$?
    pid=
    [[ $status == 0 ]] || { echo "FAIL: exit status $status"; exit 1; }
}
