# Shared by the test sandboxes (cups-sandbox.sh, xvfb-sandbox.sh); sourced.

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
