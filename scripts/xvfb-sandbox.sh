#!/usr/bin/env bash
# Private virtual X display for tests (Xvfb, 1280x1024x24, 96 dpi, no TCP).
#
#   xvfb-sandbox.sh start DIR [WxH]  starts Xvfb on a free display (a screen of
#                               W by H pixels, 1280x1024 if not given); writes its
#                               pid to DIR/xvfb.pid and the display (":N") to
#                               DIR/display, and prints "export DISPLAY=:N" on stdout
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

start() {
    local dir=$1 size=${2:-1280x1024}
    [[ $size =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || die "screen size must be WIDTHxHEIGHT, not '$size'"
    command -v Xvfb >/dev/null || die "Xvfb not found; run scripts/deps.sh"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd -P)
    if pid_alive "$dir/xvfb.pid"; then
        die "already running in $dir (pid $(cat "$dir/xvfb.pid"))"
    fi
    rm -f "$dir/xvfb.pid" "$dir/display" "$dir/xvfb.displayfd"

    # Xvfb picks a free display number itself and writes it to the file
    # behind -displayfd once it accepts connections.  -noreset: by default an
    # X server resets when its last client leaves, and a client that connects
    # during the reset is turned away ("Can't open display"); one program
    # started right after another (the benchmarks' start-ups, xdotool calls
    # with no window open) met that now and then.
    exec 3>"$dir/xvfb.displayfd"
    Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${size}x24" -dpi 96 \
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
    echo ":$num" > "$dir/display"
    echo "export DISPLAY=:$num"
}

stop() {
    local dir=$1
    [[ -d "$dir" ]] || return 0
    stop_pid_file "$dir/xvfb.pid" 50
    rm -f "$dir/xvfb.pid" "$dir/display" "$dir/xvfb.displayfd"
}

case "${1:-}:$#" in
    start:2 | start:3) start "$2" "${3:-}" ;;
    stop:2) stop "$2" ;;
    *) usage_error ;;
esac
