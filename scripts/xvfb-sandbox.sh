#!/usr/bin/env bash
# Private virtual X display (Xvfb, 1280x1024x24, 96 dpi), for the tests and
# for scripts/run.sh without a display.  It lets in only its owner: no TCP,
# and every client must show a cookie made for this server alone, kept in
# DIR (mode 0700) where no other user can read it.  The local sockets
# (/tmp/.X11-unix/XN, and its twin in the abstract namespace) are open to
# all, as X's sockets are, but turn away a client without the cookie.  Key
# auto-repeat is off: a key release that comes late (a loaded machine) would
# otherwise type a character again.
#
#   xvfb-sandbox.sh start DIR [WxH]  starts Xvfb on a free display (a screen of
#                               W by H pixels, 1280x1024 if not given); DIR is
#                               made if missing and must be yours (it is given
#                               mode 0700).  Writes the pid to DIR/xvfb.pid, the
#                               display (":N") to DIR/display, the clients'
#                               cookie to DIR/xauthority, and prints
#                               "export DISPLAY=:N XAUTHORITY=DIR/xauthority"
#   xvfb-sandbox.sh stop DIR
set -euo pipefail

die() { echo "xvfb-sandbox: $*" >&2; exit 1; }

usage_error() {
    echo "usage: $0 start DIR [WxH] | stop DIR" >&2
    exit 2
}

# shellcheck source=scripts/sandbox-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/sandbox-lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$root/scripts/lib.sh"
help_if_asked "$0" "$@"
sandbox_name_failures xvfb-sandbox

# Writes a file of one cookie for DISPLAY, readable by its owner alone:
# write_cookie FILE DISPLAY COOKIE.  The cookie reaches xauth on its standard
# input: on its command line any local user could read it in /proc while
# xauth runs.
write_cookie() {
    (umask 077 && : >"$1" && printf 'add %s MIT-MAGIC-COOKIE-1 %s\n' "$2" "$3" | xauth -q -f "$1" source -)
}

start() {
    local dir=$1 size=${2:-1280x1024}
    [[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || die "screen size must be WIDTHxHEIGHT, not '$size'"
    local tool
    for tool in Xvfb xauth mcookie xset; do
        command -v "$tool" >/dev/null || die "$tool not found; run scripts/deps.sh"
    done
    mkdir -p "$dir"
    [[ -O "$dir" ]] || die "$dir is not a folder of yours"
    chmod 700 "$dir"
    dir=$(cd "$dir" && pwd -P)
    if pid_alive "$dir/xvfb.pid"; then
        die "already running in $dir (pid $(cat "$dir/xvfb.pid"))"
    fi
    rm -f "$dir/xvfb.pid" "$dir/display" "$dir/xvfb.displayfd" "$dir/xvfb.auth" "$dir/xauthority"

    # The server reads its cookies from a file of its own (it takes every
    # entry, whatever display the entry names); the clients' file gets the
    # cookie under the display's number once the server has picked it, so
    # that no client hands it to another display.
    local cookie
    cookie=$(mcookie)
    [[ $cookie =~ ^[0-9a-f]{32}$ ]] || die "mcookie made no cookie"
    write_cookie "$dir/xvfb.auth" :0 "$cookie" || die "xauth could not write $dir/xvfb.auth"

    # Xvfb picks a free display number itself and writes it to the file
    # behind -displayfd once it accepts connections.  -noreset: by default an
    # X server resets when its last client leaves, and a client that connects
    # during the reset is turned away ("Can't open display"); one program
    # started right after another (the benchmarks' start-ups, xdotool calls
    # with no window open) met that now and then.
    exec 3>"$dir/xvfb.displayfd"
    Xvfb -displayfd 3 -auth "$dir/xvfb.auth" -nolisten tcp -noreset -screen 0 "${size}x24" -dpi 96 \
        </dev/null >>"$dir/xvfb.log" 2>&1 &
    local pid=$!
    exec 3>&-
    echo "$pid" > "$dir/xvfb.pid"

    local i num=""
    for ((i = 0; i < 200; i++)); do
        num=$(tr -dc '0-9' < "$dir/xvfb.displayfd")
        [[ -n $num ]] && break
        if ! running "$pid"; then
            tail -n 20 "$dir/xvfb.log" >&2 || true
            rm -f "$dir/xvfb.pid"
            die "Xvfb exited during start-up"
        fi
        sleep 0.1
    done
    [[ -n $num ]] || { stop "$dir"; die "Xvfb did not report a display within 20 s"; }
    rm -f "$dir/xvfb.displayfd"
    write_cookie "$dir/xauthority" ":$num" "$cookie" || { stop "$dir"; die "xauth could not write $dir/xauthority"; }
    DISPLAY=:$num XAUTHORITY=$dir/xauthority xset r off ||
        { stop "$dir"; die "xset could not turn key auto-repeat off on :$num"; }
    echo ":$num" > "$dir/display"
    printf 'export DISPLAY=:%s XAUTHORITY=%q\n' "$num" "$dir/xauthority"
}

stop() {
    local dir=$1
    [[ -d "$dir" ]] || return 0
    stop_pid_file "$dir/xvfb.pid" 50
    rm -f "$dir/xvfb.pid" "$dir/display" "$dir/xvfb.displayfd" "$dir/xvfb.auth" "$dir/xauthority"
}

case "${1:-}:$#" in
    start:2 | start:3) start "$2" "${3:-}" ;;
    stop:2) stop "$2" ;;
    *) usage_error ;;
esac
