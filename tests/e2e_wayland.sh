#!/usr/bin/env bash
# The real tavik binary on Wayland (weston with Qt's Wayland plugin), as a
# user of a Wayland desktop meets it:
#   - weston headless: the program starts natively on a Wayland-only session
#     (app id and title), and with the Wayland plugin hidden it names the
#     missing plugin (one line, status 1), or falls back to X with one line;
#   - weston nested in a private X server, clicked with xdotool: fields
#     typed, "calculate", the title bar's maximise button (Qt draws it on
#     Wayland) clicked to maximise and to restore, the fields and results
#     still there (appended to the data file), File, Close with status 0.
#   e2e_wayland.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
source "$(dirname "$0")/e2e_lib.sh"
# The test is about weston: without it the test fails, it is not skipped.
command -v weston >/dev/null || e2e_fail "weston is not installed (Debian: weston); run scripts/deps.sh"
[[ -n $(ls /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland* 2>/dev/null || true) ]] ||
    e2e_fail "Qt's Wayland plugin is not installed (Debian: qt6-wayland); run scripts/deps.sh"
e2e_need Xvfb xdotool import convert python3

work=$(mktemp -d)
weston_pid=
cleanup() {
    local status=$1
    e2e_finish "$status" "$work/weston.log" "$work/wayland.log"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
    stop_weston
    e2e_stop_x
    rm -rf "$work"
}
trap 'cleanup $?' EXIT

# A private runtime folder: weston's socket lives there, out of reach of
# other users and of any other compositor.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
socket=tavik-wayland-$$

# A solid background and no panel, so the window is found by its pixels;
# no on-screen keyboard; no key repeat (weston tells its clients the rate,
# and 0 turns repeating off: a release that comes late on a loaded machine
# would otherwise type a key again).
cat >"$work/weston.ini" <<'EOF'
[core]
idle-time=0
[keyboard]
repeat-rate=0
[shell]
background-color=0xff204060
panel-position=none
locking=false
[input-method]
path=/bin/true
EOF

# Starts weston with the given backend and further arguments.
start_weston() {
    weston --config="$work/weston.ini" --socket="$socket" --backend="$1" "${@:2}" \
        </dev/null >>"$work/weston.log" 2>&1 &
    weston_pid=$!
    local k
    for ((k = 0; k < 100; k++)); do
        [[ -S $XDG_RUNTIME_DIR/$socket ]] && return 0
        kill -0 "$weston_pid" 2>/dev/null || e2e_fail "weston ($1) ended during start-up" "$work/weston.log"
        sleep 0.1
    done
    e2e_fail "weston ($1) opened no socket within 10 s" "$work/weston.log"
}

stop_weston() {
    if [[ -n $weston_pid ]]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
        weston_pid=
    fi
}

# Runs the program on the Wayland display; sets $pid.  Further arguments
# are NAME=VALUE settings (the first may name another binary: BINARY=...).
launch() {
    local binary=$tavik
    if [[ ${1:-} == BINARY=* ]]; then binary=${1#BINARY=}; shift; fi
    env -u DISPLAY LC_ALL=C.UTF-8 WAYLAND_DISPLAY="$socket" "$@" "$binary" \
        >>"$work/log" 2>>"$work/stderr" &
    pid=$!
}

# Fails unless the program still runs: expect_running WHAT
expect_running() {
    kill -0 "$pid" 2>/dev/null && return 0
    local status=0
    wait "$pid" || status=$?
    pid=
    e2e_fail "$1: the program ended with status $status" "$work/stderr"
}

# A copy of the program that finds only Qt's X platform plugin (qt.conf
# beside it names a plugin folder without the Wayland plugin).
without_wayland_plugin() {
    mkdir -p "$work/nowayland/bin" "$work/nowayland/plugins/platforms"
    cp "$tavik" "$work/nowayland/bin/tavik"
    ln -s /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so "$work/nowayland/plugins/platforms/"
    printf '[Paths]\nPlugins=%s\n' "$work/nowayland/plugins" >"$work/nowayland/bin/qt.conf"
    echo "$work/nowayland/bin/tavik"
}

mkdir "$work/run" && cd "$work/run" || e2e_fail "no folder to run in"

# ---- Headless: the start on a Wayland-only session
start_weston headless-backend.so --width=1024 --height=768
: >"$work/stderr"
launch WAYLAND_DEBUG=client
for ((k = 0; k < 100; k++)); do
    grep -q 'set_app_id("org.tavik.Tavik")' "$work/stderr" && break
    expect_running "start on weston (headless)"
    sleep 0.1
done
grep -q 'set_app_id("org.tavik.Tavik")' "$work/stderr" ||
    e2e_fail "no Wayland window with app id org.tavik.Tavik within 10 s" "$work/stderr"
grep -q 'set_title("Kestrane")' "$work/stderr" || e2e_fail "the Wayland window is not titled Kestrane" "$work/stderr"
sleep 1
expect_running "1 s after the window came"
# Qt's only words on standard error are the protocol log asked for.
others=$(grep -v '^\[ *[0-9.]*\] ' "$work/stderr" || true)
[[ -z $others ]] || e2e_fail "lines on standard error at a Wayland start: $others"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "ok: weston headless: a native window, app id org.tavik.Tavik, title Kestrane, nothing on standard error"

# Without the Wayland plugin on a Wayland-only session, and with the
# platform "wayland" named: one line that names the plugin, status 1.
nowayland=$(without_wayland_plugin)
for setting in QT_QPA_PLATFORM= QT_QPA_PLATFORM=wayland; do
    : >"$work/stderr"
    status=0
    env -u DISPLAY "$setting" WAYLAND_DISPLAY="$socket" LC_ALL=C.UTF-8 \
        timeout 20 "$nowayland" >"$work/log" 2>"$work/stderr" || status=$?
    [[ $status == 1 ]] || e2e_fail "no Wayland plugin ($setting): status $status, not 1" "$work/stderr"
    [[ $(wc -l <"$work/stderr") == 1 ]] ||
        e2e_fail "no Wayland plugin ($setting): not one line on standard error" "$work/stderr"
    grep -qF 'the Qt Wayland plugin is not installed (Debian: qt6-wayland)' "$work/stderr" ||
        e2e_fail "no Wayland plugin ($setting): the line does not name the plugin" "$work/stderr"
    echo "ok: no Wayland plugin ($setting): $(cat "$work/stderr")"
done
stop_weston

# ---- Nested in a private X server: the clicks
e2e_start_x 1280x1024
start_weston x11-backend.so --width=1200 --height=960
wx_w=1200 wx_h=960

# The fallback to X: a Wayland display that cannot be opened, or no plugin,
# with a working DISPLAY gives one line of ours and a window on X.
for case in broken noplugin; do
    : >"$work/stderr"
    if [[ $case == broken ]]; then
        LC_ALL=C.UTF-8 XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=tavik-nowhere-$$ "$tavik" >"$work/log" 2>"$work/stderr" &
    else
        LC_ALL=C.UTF-8 XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket" "$nowayland" >"$work/log" 2>"$work/stderr" &
    fi
    pid=$!
    win=$(e2e_wait_window 20 --name '^Kestrane$' || true)
    [[ -n $win ]] || e2e_fail "fallback to X ($case): no window on X within 20 s" "$work/stderr"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    [[ $(wc -l <"$work/stderr") == 1 ]] || e2e_fail "fallback to X ($case): not one line on standard error" "$work/stderr"
    grep -qF "using the X display \"$DISPLAY\"" "$work/stderr" ||
        e2e_fail "fallback to X ($case): the line does not say the X display is used" "$work/stderr"
    echo "ok: fallback to X ($case): $(cat "$work/stderr")"
done

# Weston's X11 backend was seen to keep its pointer where it was while the
# X pointer moved on (the window then got no motion, button or leave event
# at all), until the X pointer left weston's window and came back: an entry
# sets weston's pointer to the X pointer's place.  So the pointer leaves
# weston's window (the X screen is larger) before every screenshot, and every
# click below enters it anew.  There is no window manager, so X's keyboard
# focus follows the pointer: it is put back inside before keys are sent.
pointer_out() {
    xdotool mousemove $((wx_w + 40)) $((wx_h + 40)) || e2e_fail "xdotool cannot move the pointer out of weston's window"
}
pointer_in() {
    xdotool mousemove $((wx_w / 2)) $((wx_h - 5)) || e2e_fail "xdotool cannot move the pointer into weston's window"
    sleep 0.3
}

# The window in weston's output: prints "LEFT TOP RIGHT BOTTOM" of the
# window's frame (its title bar included), found as the pixels that are not
# the background; the pointer is out of weston's window, so not in the picture.
window_box() {
    pointer_out
    sleep 0.4
    import -window root -crop "${wx_w}x${wx_h}+0+0" +repage "$work/output.png" || e2e_fail "no screenshot of weston's output"
    python3 - "$work/output.png" "$wx_w" <<'EOF'
import subprocess, sys
data = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
width = int(sys.argv[2])
background = bytes((0x20, 0x40, 0x60))
rows = []
for y in range(len(data) // (3 * width)):
    row = data[3 * width * y:3 * width * (y + 1)]
    xs = [x for x in range(width) if row[3 * x:3 * x + 3] != background]
    if len(xs) > 300:  # wider than the pointer, narrower than the window
        rows.append((y, min(xs), max(xs)))
if rows:
    print(rows[0][1], rows[0][0], rows[0][2], rows[-1][0])
EOF
}

# Clicks the maximise button of the title bar Qt draws: 18 pixels square,
# its centre 40 pixels left of the frame's right edge and 15 below its top.
click_maximise() {
    e2e_xdo "click the maximise button" mousemove "$(($3 - 40))" "$(($2 + 15))" click 1
}

# The maximised window shows the form as designed and nothing else (the
# line store once stood right of it): right of the designed client area and
# below it, down to the window's border, every pixel has the window's colour.
# Qt's title bar is 30 pixels high and its border 3 wide, maximised or not;
# the designed frame is $1 x $2 pixels, the client area 564 x 317 at its
# bottom.  The pointer waits in the bottom right corner, left out.  What it
# found goes to $work/maximised.txt; $3 names the step.
expect_form_alone() {
    pointer_in
    xdotool mousemove $((wx_w - 2)) $((wx_h - 2)) || e2e_fail "xdotool cannot move the pointer"
    sleep 0.3
    pointer_out
    sleep 0.4
    import -window root -crop "${wx_w}x${wx_h}+0+0" +repage "$work/maximised.png" || e2e_fail "no screenshot of weston's output"
    python3 - "$work/maximised.png" "$wx_w" "$wx_h" "$1" "$2" >"$work/maximised.txt" <<'EOF' && return 0
import subprocess, sys
from collections import Counter
data = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
width, height, frame_w, frame_h = (int(v) for v in sys.argv[2:6])
border, client_w, client_h = 3, 564, 317
client_right, client_bottom = border + client_w, frame_h - border
client_top = client_bottom - client_h
def at(x, y):
    k = 3 * (y * width + x)
    return data[k:k + 3]
corner = lambda x, y: x >= width - 44 and y >= height - 44  # the pointer
points = [(x, y) for y in range(client_top, height - border) for x in range(client_right, width - border)]
points += [(x, y) for y in range(client_bottom, height - border) for x in range(border, client_right)]
points = [p for p in points if not corner(*p)]
window = Counter(at(x, y) for x, y in points).most_common(1)[0][0]
others = [(x, y) for x, y in points if at(x, y) != window]
if others:
    xs, ys = [x for x, _ in others], [y for _, y in others]
    print(f"{len(others)} pixels of another colour than the window's {tuple(window)}, "
          f"from {min(xs)},{min(ys)} to {max(xs)},{max(ys)}")
    sys.exit(1)
print(f"{len(points)} pixels beside and below the form, all {tuple(window)}")
EOF
    e2e_fail "$3: more than the form in the maximised window" "$work/maximised.txt"
}

# Waits up to 20 s, as weston and a loaded machine take their time, until
# the window's frame is WIDTHxHEIGHT (at LEFT,TOP too where given); sets
# l t r b to the last box seen either way: wait_box WIDTH HEIGHT [LEFT TOP]
wait_box() {
    local k
    for ((k = 0; k < 40; k++)); do
        sleep 0.5
        kill -0 "$pid" 2>/dev/null || return 0
        read -r l t r b <<<"$(window_box)"
        [[ -n $l ]] || continue
        if ((r - l + 1 == $1 && b - t + 1 == $2)) && [[ $# -lt 3 || "$l $t" == "$3 $4" ]]; then
            return 0
        fi
    done
}

: >"$work/stderr"
launch QT_QPA_PLATFORM=wayland
# The first box seen twice in a row: weston fades a new window in.
box= seen=
for ((k = 0; k < 40; k++)); do
    sleep 0.5
    expect_running "start on weston (nested)"
    seen=$box
    box=$(window_box)
    [[ -n $box && $box == "$seen" ]] && break
done
[[ -n $box ]] || e2e_fail "no window in weston's output within 20 s"
read -r left top right bottom <<<"$box"
echo "ok: window at $left,$top to $right,$bottom in weston's output"

# Focus in the window; the year field has it at start.
e2e_xdo "click the window's picture" mousemove "$((right - 60))" "$((top + 90))" click 1
sleep 0.3
# A lone Alt does nothing here (a Wayland compositor closes a menu that
# opens on a key's release, and the menu bar then kept the keys): what is
# typed next goes into the fields.
pointer_in
e2e_xdo "press a lone Alt" key alt
sleep 1
typed=(2002 12 2 21 30 0 51.48 0 5 55 10 7 24 25)
e2e_type_and_calculate "${typed[@]}"
# What was typed arrived: F10 opens File; Append Data to File.
e2e_xdo "append the data (F10, Down x3, Return)" key --delay 150 F10 Down Down Down Return
e2e_expect_typed tavik.dat 1 "${typed[@]}"
echo "ok: after a lone Alt the fields hold what was typed"

for round in 1 2; do
    click_maximise "$left" "$top" "$right"
    wait_box "$wx_w" "$wx_h" 0 0
    expect_running "maximise click $round"
    [[ "$l $t $r $b" == "0 0 $((wx_w - 1)) $((wx_h - 1))" ]] ||
        e2e_fail "maximise click $round: the window is at $l,$t to $r,$b, not over the whole output"
    expect_form_alone $((right - left + 1)) $((bottom - top + 1)) "maximise click $round"
    echo "ok: maximise click $round: the program runs, the window fills the output and shows the form alone ($(cat "$work/maximised.txt"))"
    click_maximise "$l" "$t" "$r"
    wait_box $((right - left + 1)) $((bottom - top + 1))
    expect_running "restore click $round"
    (((r - l) == (right - left) && (b - t) == (bottom - top))) ||
        e2e_fail "restore click $round: the window is $((r - l + 1))x$((b - t + 1)), not $((right - left + 1))x$((bottom - top + 1))"
    left=$l top=$t right=$r bottom=$b
    echo "ok: restore click $round: the window has its designed size again"
done

# The fields and results survived: appended again, the same record.
pointer_in
e2e_xdo "append the data (F10, Down x3, Return)" key --delay 150 F10 Down Down Down Return
for ((k = 0; k < 50; k++)); do (($(wc -l <tavik.dat) >= 67)) && break; sleep 0.1; done
(($(wc -l <tavik.dat) >= 67)) || e2e_fail "Append Data to File wrote no second record after the maximise clicks" tavik.dat
expected=$'\r\nyear\r\n2002\r\nmonth\r\n12\r\nday\r\n2\r\ntime/hr mn\r\n21\r\n30\r\ntime zone\r\n0\r\nlatitude\r\n51.48\r\nlongitude\r\n0\r\nra hr mn sec\r\n5\r\n55\r\n10\r\ndecl deg mn sec\r\n7\r\n24\r\n25\r\njulian day\r\n2452611.39583333\r\ndays since epoch\r\n4719.89583333349\r\nsidereal time\r\n2.3289225666494\r\naltitude\r\n27.7174746074193\r\nazimuth\r\n115.227924101003\r\n'
[[ "$(cat tavik.dat; printf x)" == "${expected}${expected#$'\r\n'}x" ]] ||
    e2e_fail "the data file after the maximise clicks differs from the expected two records" tavik.dat
echo "ok: fields and results kept through the clicks (data file appended, $(stat -c %s tavik.dat) bytes)"

# File, Close: status 0, and no protocol error on the way.
e2e_xdo "choose File, Close (F10, Down x2, Return)" key --delay 150 F10 Down Down Return
e2e_wait_end "File, Close"
status=0
wait "$pid" || status=$?
pid=
[[ $status == 0 ]] || e2e_fail "exit status $status after File, Close" "$work/stderr"
! grep -q 'Protocol error\|xdg_wm_base' "$work/stderr" || e2e_fail "a Wayland protocol error" "$work/stderr"
echo "ok: File, Close ended the program with status 0"
