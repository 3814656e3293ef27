# Steps shared by the developer scripts (test.sh, run.sh, package.sh and the
# others in scripts/ and bench/); sourced after setting $root, the
# checkout.  Plain POSIX sh, so that sh and bash scripts can both use it.
: "${root:?scripts/lib.sh is sourced after setting root}"

# Prints the comment block at the top of a script (its usage): usage FILE.
usage() {
    sed -n '1d; /^#/!q; s/^# \{0,1\}//p' "$1"
}

# For scripts whose arguments are not options of their own (commands,
# folders, the program's arguments): prints the usage and ends the script
# when the first argument is -h or --help.  Called before anything else:
# help_if_asked FILE "$@"
help_if_asked() {
    case ${2:-} in
        -h|--help) usage "$1"; exit 0 ;;
    esac
}

# Makes sure the Debian packages are installed (all of them, or the groups
# and extra packages named; see deps.sh): need_packages [OPTION] [PACKAGE...]
need_packages() {
    bash "$root/scripts/deps.sh" "$@"
}

# Configures and builds a preset: build_preset PRESET [TARGET...].
build_preset() {
    (
        cd "$root" || exit 1
        preset=$1
        shift
        cmake --preset "$preset" &&
            if [ $# -gt 0 ]; then
                cmake --build --preset "$preset" -j2 --target "$@"
            else
                cmake --build --preset "$preset" -j2
            fi
    )
}

# As build_preset, with the output of configure and build going into LOG
# (made anew) instead of the terminal, and one line on standard error that
# says what was done and names the log; on failure the log's last lines too:
# build_preset_logged LOG PRESET [TARGET...].
build_preset_logged() {
    log=$1
    shift
    mkdir -p "$(dirname "$log")"
    started=$(date +%s)
    if build_preset "$@" >"$log" 2>&1; then
        steps=$(grep -c '^\[[0-9]*/[0-9]*\] ' "$log" || true)
        if [ "$steps" -eq 0 ]; then
            done_text="configured, the build up to date,"
        else
            done_text="configured and built ($steps build steps)"
        fi
        echo "${0##*/}: the $1 preset: $done_text in $(($(date +%s) - started)) s (log: $log)" >&2
    else
        echo "${0##*/}: FAIL: configuring or building the $1 preset failed; the end of $log:" >&2
        tail -n 40 "$log" | sed 's/^/    /' >&2
        return 1
    fi
}

# Configures the bench preset in a folder and builds benchmark programs
# there: build_bench DIR BUILD-TYPE TARGET...
build_bench() {
    (
        dir=$1 type=$2
        shift 2
        cd "$root" &&
            cmake --preset bench -B "$dir" -DCMAKE_BUILD_TYPE="$type" >/dev/null &&
            cmake --build "$dir" -j2 --target "$@"
    )
}
