#!/usr/bin/env bash
# Builds Tavik (release preset) and starts it; arguments go to the program.
# Without a reachable graphical display it runs the program on a private
# virtual display (Xvfb) that can be viewed through VNC on 127.0.0.1 only.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash "$root/scripts/deps.sh" --run-only
cmake --preset release
cmake --build --preset release
app="$root/build/release/app/tavik"

if [[ -z "${WAYLAND_DISPLAY:-}" ]] && { [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; }; then
    echo "run.sh: no graphical display found (DISPLAY unset or unreachable), so Tavik runs on a private virtual display that you can view with VNC." >&2
    bash "$root/scripts/deps.sh" --run-only xvfb x11vnc

    vdir=$(mktemp -d /tmp/tavik-display.XXXXXX)
    vnc_pid=""
    app_pid=""
    # shellcheck disable=SC2317  # called through the EXIT trap
    cleanup() {
        if [[ -n "$app_pid" ]]; then
            kill "$app_pid" 2>/dev/null || true
            wait "$app_pid" 2>/dev/null || true
        fi
        if [[ -n "$vnc_pid" ]]; then
            kill "$vnc_pid" 2>/dev/null || true
            wait "$vnc_pid" 2>/dev/null || true
        fi
        bash "$root/scripts/xvfb-sandbox.sh" stop "$vdir" || true
        rm -rf "$vdir"
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM HUP

    eval "$(bash "$root/scripts/xvfb-sandbox.sh" start "$vdir")"
    export DISPLAY

    # x11vnc takes the first free port from 5900 on and reports it as PORT=N.
    x11vnc -display "$DISPLAY" -localhost -nopw -forever -shared -quiet \
        </dev/null >"$vdir/x11vnc.out" 2>"$vdir/x11vnc.log" &
    vnc_pid=$!
    port=""
    for ((i = 0; i < 300; i++)); do
        port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$vdir/x11vnc.out")
        [[ -n "$port" ]] && break
        kill -0 "$vnc_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z "$port" ]]; then
        tail -n 20 "$vdir/x11vnc.log" >&2 || true
        echo "run.sh: x11vnc did not start" >&2
        exit 1
    fi
    echo "run.sh: the display is served by VNC on 127.0.0.1:$port only (no password; reachable only from this machine)." >&2
    echo "run.sh: from your own computer run:  ssh -L 5900:127.0.0.1:$port ${USER:-$(id -un)}@$(hostname -f 2>/dev/null || hostname)" >&2
    echo "run.sh: then point a VNC viewer at localhost:5900. Closing Tavik stops the virtual display." >&2

    # Run in the background and wait, so that a signal to this script ends
    # the program and the virtual display at once.
    "$app" "$@" <&0 &
    app_pid=$!
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    exit "$status"
fi

exec "$app" "$@"
