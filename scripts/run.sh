#!/usr/bin/env bash
# Builds Tavik (release preset) and starts it; arguments go to the program.
# Without a reachable graphical display it runs the program on a private
# virtual display (Xvfb) served through VNC on 127.0.0.1 only, behind a fresh
# password shown once on this terminal.
#
# Configure and build print one line, naming the log they went into
# (build/run-build.log); on failure the log's last lines.
#
# Usage: scripts/run.sh [-h | --help] [--verbose] [--] [PROGRAM-ARGUMENT...]
#   -h, --help  print this and do nothing else
#   --verbose   show configure's and the build's whole output as they go
#   --          what follows goes to the program, even -h or --help
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source "$root/scripts/lib.sh"
help_if_asked "$0" "$@"
verbose=0
while [[ $# -gt 0 ]]; do
    case $1 in
        --verbose) verbose=1; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done

# A display that answers: Wayland's, or an X display xdpyinfo reaches.
have_display() {
    [[ -n "${WAYLAND_DISPLAY:-}" ]] || { [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; }
}

# One apt run, decided now: the virtual display's packages too when there
# is no display (or xdpyinfo, which tells, is not installed yet).
if have_display; then
    need_packages --run-only
else
    need_packages --run-only --headless
fi
if [[ $verbose -eq 1 ]]; then
    build_preset release
else
    build_preset_logged "$root/build/run-build.log" release
fi
app="$root/build/release/app/tavik"

if ! have_display; then
    echo "run.sh: no graphical display found (DISPLAY unset or unreachable), so Tavik runs on a private virtual display that you can view with VNC." >&2

    vdir=$(mktemp -d /tmp/tavik-display.XXXXXX)   # mode 0700: yours alone
    app_pid=""
    # shellcheck disable=SC2317  # called through the EXIT trap
    cleanup() {
        if [[ -n "$app_pid" ]]; then
            kill "$app_pid" 2>/dev/null || true
            wait "$app_pid" 2>/dev/null || true
        fi
        bash "$root/scripts/vnc-sandbox.sh" stop "$vdir" || true
        bash "$root/scripts/xvfb-sandbox.sh" stop "$vdir/x" || true
        rm -rf "$vdir"
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM HUP

    eval "$(bash "$root/scripts/xvfb-sandbox.sh" start "$vdir/x")"
    export DISPLAY

    # VNC on 127.0.0.1 only, with a fresh password that only this terminal sees.
    vnc=$(bash "$root/scripts/vnc-sandbox.sh" start "$vdir") || {
        echo "run.sh: x11vnc did not start" >&2
        exit 1
    }
    VNC_PORT=$(sed -n 's/^VNC_PORT=//p' <<<"$vnc")
    VNC_PASSWORD=$(sed -n 's/^VNC_PASSWORD=//p' <<<"$vnc")
    unset vnc
    echo "run.sh: the display is served by VNC on 127.0.0.1:$VNC_PORT only; the password, made for this run alone, is:" >&2
    echo "" >&2
    echo "    $VNC_PASSWORD" >&2
    echo "" >&2
    echo "run.sh: from your own computer run:  ssh -L 5900:127.0.0.1:$VNC_PORT ${USER:-$(id -un)}@$(hostname -f 2>/dev/null || hostname)" >&2
    echo "run.sh: then point a VNC viewer at localhost:5900 and give it the password. Closing Tavik stops the virtual display." >&2
    unset VNC_PASSWORD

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
