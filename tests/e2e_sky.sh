#!/usr/bin/env bash
# The real tavik-sky as a new user and a screen reader meet it, through the
# AT-SPI accessibility bus (pyatspi) in a private session bus:
#   - X11: a private X server with openbox; Berlin picked by typing, Vega,
#     Arcturus and Antares found by typing, their answers and the hourly
#     table read (sky_a11y_probe.py); night mode by its key, seen red on
#     black; Quit with status 0; started again: the site, the objects and
#     the night mode kept; started at scale 2;
#   - Wayland: weston headless, the native window (app id, title), the same
#     path through the bus alone.
#   e2e_sky.sh TAVIK_SKY_BINARY SCRIPTS_DIR
set -euo pipefail
sky=$(readlink -f "$1")
scripts=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
# pyatspi is a Debian package: it is for the system's Python.
debian_python=/usr/bin/python3

# The window's mean colour as "R G B" (0-255): mean_colour WINDOW FILE
mean_colour() {
    import -window "$1" "$2" || e2e_fail "no screenshot of the window"
    convert "$2" -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]\n' info:
}

# Starts tavik-sky on X; sets $pid and $win.  Further arguments are
# NAME=VALUE settings.
launch_x() {
    LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb env "$@" "$sky" >>"$work/log" 2>&1 &
    pid=$!
    win=$(e2e_wait_window 30 --name 'Tavik Sky' || true)
    [[ -n $win ]] || e2e_fail "no window titled Tavik Sky within 30 s"
    e2e_xdo "focus the window" windowactivate --sync "$win"
    sleep 0.3
}

# Quits with Ctrl+Q and expects status 0.
quit_x() {
    e2e_xdo "focus the window" windowactivate --sync "$win"
    e2e_xdo "press Ctrl+Q" key ctrl+q
    local status=0
    timeout 20 tail --pid="$pid" -f /dev/null || e2e_fail "the program did not end within 20 s of Ctrl+Q"
    wait "$pid" || status=$?
    pid=
    ((status == 0)) || e2e_fail "Ctrl+Q ended the program with status $status"
}

if [[ ${3:-} == --inside-bus ]]; then
    work=$4
    phase=$5
    cleanup_inside() {
        [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
        [[ -n ${pid:-} ]] && wait "$pid" 2>/dev/null || true
        [[ -n ${wm_pid:-} ]] && kill "$wm_pid" 2>/dev/null || true
        [[ -n ${weston_pid:-} ]] && kill "$weston_pid" 2>/dev/null || true
        return 0
    }
    trap cleanup_inside EXIT
    e2e_accessibility_on
    cd "$work/run"
    if [[ $phase == x11 ]]; then
        XDG_CONFIG_HOME=$work/wm-config openbox --sm-disable </dev/null >>"$work/openbox.log" 2>&1 &
        wm_pid=$!
        for ((k = 0; k < 100; k++)); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            kill -0 "$wm_pid" 2>/dev/null || e2e_fail "openbox ended during start-up" "$work/openbox.log"
            sleep 0.1
        done
        ((k < 100)) || e2e_fail "openbox did not take the screen within 10 s"
        sleep 0.5

        launch_x XDG_CONFIG_HOME="$work/config-x11"
        "$debian_python" "$here/sky_a11y_probe.py" berlin keys || e2e_fail "Berlin, Vega, Arcturus, Antares on X11"
        e2e_xdo "press Ctrl+Shift+N (night mode)" key ctrl+shift+n
        sleep 0.5
        read -r r g b < <(mean_colour "$win" "$work/night.png")
        ((r > 2 * g && r > 2 * b && g < 24 && b < 24)) ||
            e2e_fail "night mode is not red on black (mean colour $r $g $b)"
        echo "ok: night mode by Ctrl+Shift+N: red on black (mean colour $r $g $b)"
        quit_x
        echo "ok: Ctrl+Q ended the program with status 0"

        launch_x XDG_CONFIG_HOME="$work/config-x11"
        "$debian_python" "$here/sky_a11y_probe.py" kept || e2e_fail "the site and objects after a restart"
        read -r r g b < <(mean_colour "$win" "$work/night-again.png")
        ((r > 2 * g && r > 2 * b && g < 24 && b < 24)) ||
            e2e_fail "night mode not kept after a restart (mean colour $r $g $b)"
        echo "ok: night mode kept after a restart"
        e2e_xdo "press Ctrl+Shift+N (night mode off)" key ctrl+shift+n
        quit_x

        launch_x XDG_CONFIG_HOME="$work/config-x11" QT_SCALE_FACTOR=2
        "$debian_python" "$here/sky_a11y_probe.py" kept || e2e_fail "the answers at scale 2"
        import -window "$win" "$work/scale2.png"
        echo "ok: at scale 2 the window reads as at scale 1 ($(identify -format '%wx%h' "$work/scale2.png") pixels)"
        quit_x
    else
        weston --config="$work/weston.ini" --socket="tavik-sky-$$" --backend=headless-backend.so \
            --width=1600 --height=1200 </dev/null >>"$work/weston.log" 2>&1 &
        weston_pid=$!
        for ((k = 0; k < 100; k++)); do
            [[ -S $XDG_RUNTIME_DIR/tavik-sky-$$ ]] && break
            kill -0 "$weston_pid" 2>/dev/null || e2e_fail "weston ended during start-up" "$work/weston.log"
            sleep 0.1
        done
        ((k < 100)) || e2e_fail "weston opened no socket within 10 s" "$work/weston.log"
        env -u DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 WAYLAND_DISPLAY="tavik-sky-$$" WAYLAND_DEBUG=client \
            XDG_CONFIG_HOME="$work/config-wayland" "$sky" >>"$work/log" 2>"$work/wayland.log" &
        pid=$!
        "$debian_python" "$here/sky_a11y_probe.py" berlin bus || e2e_fail "Berlin, Vega, Arcturus, Antares on Wayland"
        grep -q 'set_app_id("org.tavik.TavikSky")' "$work/wayland.log" ||
            e2e_fail "no Wayland window with app id org.tavik.TavikSky"
        grep -q "set_title(\"Berlin — Tavik Sky\")" "$work/wayland.log" ||
            e2e_fail "the Wayland window is not titled 'Berlin — Tavik Sky' ($(grep -o "set_title([^)]*)" "$work/wayland.log" | tail -n 2 | tr "\n" " "))"
        echo "ok: weston: a native window, app id org.tavik.TavikSky, title 'Berlin — Tavik Sky'"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        pid=
    fi
    exit 0
fi

for tool in Xvfb xdotool dbus-run-session dbus-send openbox weston import convert identify xprop; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed; run scripts/deps.sh"
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || e2e_fail "at-spi2-core is not installed; run scripts/deps.sh"
"$debian_python" -c "import pyatspi" 2>/dev/null || e2e_fail "pyatspi is not installed (Debian: python3-pyatspi); run scripts/deps.sh"

work=$(mktemp -d)
cleanup() {
    e2e_finish "$1" "$work/bus.log" "$work/openbox.log" "$work/weston.log"
    e2e_stop_x
    rm -rf "$work"
}
trap 'cleanup $?' EXIT
mkdir "$work/run" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
locking=false
[keyboard]
repeat-rate=0
[input-method]
path=/bin/true
INI
# Everything of the session bus (and the accessibility bus it starts) stays
# under $work and ends with it.
run_phase() {
    XDG_RUNTIME_DIR=$work/runtime XDG_CACHE_HOME=$work/cache \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON= NO_AT_BRIDGE= \
        dbus-run-session -- "$BASH" "$0" "$sky" "$scripts" --inside-bus "$work" "$1" 2>>"$work/bus.log"
}
e2e_start_x 1400x1000
run_phase x11
e2e_stop_x
(unset DISPLAY; run_phase wayland)
