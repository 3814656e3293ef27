# Steps shared by the developer scripts (test.sh, asan.sh, run.sh, soak.sh,
# fuzz.sh, bench.sh, bench/window_bench.sh); sourced after setting $root, the
# checkout.  Plain POSIX sh, so that sh and bash scripts can both use it.
: "${root:?scripts/lib.sh is sourced after setting root}"

# Prints the comment block at the top of a script (its usage): usage FILE.
usage() {
    sed -n '1d; /^#/!q; s/^# \{0,1\}//p' "$1"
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

# Configures and builds benchmark programs in a folder of their own:
# build_bench DIR BUILD-TYPE GUI BATCH TARGET...  (GUI and BATCH: ON or OFF,
# whether the window or the batch tool is built).
build_bench() {
    (
        dir=$1 type=$2 gui=$3 batch=$4
        shift 4
        cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
            -DTAVIK_BUILD_GUI="$gui" -DTAVIK_BUILD_BATCH="$batch" -DTAVIK_BUILD_TESTS=OFF \
            -DTAVIK_BUILD_BENCH=ON >/dev/null &&
            cmake --build "$dir" -j2 --target "$@"
    )
}
