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
