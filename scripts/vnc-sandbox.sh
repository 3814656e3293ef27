#!/usr/bin/env bash
# Serves an X display through VNC to the person who started it, and no one
# else: x11vnc listens on 127.0.0.1 only and asks for a fresh random
# password, which goes to the caller alone (on stdout) and is never written
# where another user could read it (x11vnc reads it from a file in the
# private DIR and removes that file at once).
#
#   vnc-sandbox.sh start DIR   serves $DISPLAY (with the cookie in $XAUTHORITY,
#                              as xvfb-sandbox.sh gives them); DIR must be
#                              private (mode 0700, as mktemp -d makes it).  Writes x11vnc's pid to
#                              DIR/x11vnc.pid and prints on stdout:
#                                VNC_PORT=<port on 127.0.0.1>
#                                VNC_PASSWORD=<the password>
#   vnc-sandbox.sh stop DIR
#
# A VNC password is at most 8 characters long (the protocol's limit); 8
# random letters and digits give about 47 bits.
set -euo pipefail

die() { echo "vnc-sandbox: $*" >&2; exit 1; }

usage_error() {
    echo "usage: $0 start DIR | stop DIR" >&2
    exit 2
}

# shellcheck source=scripts/sandbox-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/sandbox-lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$root/scripts/lib.sh"
help_if_asked "$0" "$@"
sandbox_name_failures vnc-sandbox

start() {
    local dir=$1
    command -v x11vnc >/dev/null || die "x11vnc not found; run scripts/deps.sh"
    [[ -n ${DISPLAY:-} ]] || die "DISPLAY is not set"
    [[ -d "$dir" && -O "$dir" ]] || die "$dir is not a folder of yours"
    dir=$(cd "$dir" && pwd -P)
    [[ $(stat -c %a "$dir") == 700 ]] || die "$dir must have mode 0700"
    if pid_alive "$dir/x11vnc.pid"; then
        die "already running in $dir (pid $(cat "$dir/x11vnc.pid"))"
    fi

    local password
    password=$(head -c 64 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9' | cut -c1-8)
    [[ ${#password} == 8 ]] || die "could not make a password"
    (umask 077 && printf '%s\n' "$password" > "$dir/x11vnc.pass")

    # "rm:" makes x11vnc delete the file once it has read the password.
    # x11vnc takes the first free port from 5900 on and reports it as PORT=N.
    : > "$dir/x11vnc.out"
    x11vnc -display "$DISPLAY" ${XAUTHORITY:+-auth "$XAUTHORITY"} -localhost -passwdfile "rm:$dir/x11vnc.pass" \
        -forever -shared -quiet </dev/null >"$dir/x11vnc.out" 2>>"$dir/x11vnc.log" &
    local pid=$!
    echo "$pid" > "$dir/x11vnc.pid"

    local i port=""
    for ((i = 0; i < 300; i++)); do
        port=$(sed -n 's/^PORT=\([0-9]*\)$/\1/p' "$dir/x11vnc.out" 2>/dev/null || true)
        [[ -n $port ]] && break
        if ! running "$pid"; then
            tail -n 20 "$dir/x11vnc.log" >&2 || true
            rm -f "$dir/x11vnc.pid" "$dir/x11vnc.pass"
            die "x11vnc exited during start-up"
        fi
        sleep 0.1
    done
    [[ -n $port ]] || { tail -n 20 "$dir/x11vnc.log" >&2 || true; stop "$dir"; die "x11vnc did not report a port within 30 s"; }
    echo "VNC_PORT=$port"
    echo "VNC_PASSWORD=$password"
}

stop() {
    local dir=$1
    [[ -d "$dir" ]] || return 0
    stop_pid_file "$dir/x11vnc.pid" 50
    rm -f "$dir/x11vnc.pid" "$dir/x11vnc.pass" "$dir/x11vnc.out"
}

[[ $# -eq 2 ]] || usage_error
case "$1" in
    start) start "$2" ;;
    stop) stop "$2" ;;
    *) usage_error ;;
esac
