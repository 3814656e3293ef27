# Shared by the sandboxes (cups-sandbox.sh, xvfb-sandbox.sh, vnc-sandbox.sh); sourced.

# A process counts as running until it has exited; an exited child that its
# new parent has not reaped yet (a zombie) counts as gone.
running() {
    local state
    state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
    [[ -n $state && $state != Z ]]
}

# The process whose pid the file holds is running.
pid_alive() {
    [[ -f "$1" ]] && running "$(cat "$1")"
}

# Ends the process whose pid the file holds: TERM, up to TENTHS tenths of a
# second to exit, then KILL.  stop_pid_file FILE TENTHS
stop_pid_file() {
    pid_alive "$1" || return 0
    local pid i
    pid=$(cat "$1")
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < $2; i++)); do
        running "$pid" || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

# Makes every step of the sourcing script that fails unguarded (set -e would
# end the script there) say so on stderr: sandbox_name_failures NAME.
sandbox_name_failures() {
    set -E
    # shellcheck disable=SC2064  # NAME is meant to be expanded now
    trap "echo \"$1: FAIL: step \\\"\$BASH_COMMAND\\\" ended with status \$? (line \$LINENO)\" >&2" ERR
}
