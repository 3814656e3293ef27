#!/usr/bin/env bash
# Checks the README's two commands on a fresh Debian 12 machine: builds a
# throw-away Debian 12 (bookworm) root with debootstrap, clones this repository
# into it and, as root inside the chroot,
#   1. runs scripts/run.sh without a display: it must say so in one line, start
#      Tavik on a private virtual display (the window must appear there) and
#      keep running until it is stopped;
#   2. runs scripts/test.sh --no-skip: it must pass, with no test skipped
#      (everything the tests need is installed there, so a skip is a fault).
# With --package DEB it checks the Debian package instead, in a root without the
# clone (scripts/deb-install-check.sh, run inside the root): `apt-get install
# ./DEB` pulls every dependency, the README's tavik-calc example gives exactly
# the README's line, tavik shows its window on a virtual display and finds its
# help in the installed place, and `apt-get purge tavik` leaves no file of the
# package behind (the root's files are listed before and after).
# Everything is downloaded from the Debian mirror this machine's apt uses.
# It needs root and debootstrap; CI (.ci/run) runs the package check (about
# five minutes), the two commands take a few GB of downloads and disk.
#
# Usage: scripts/fresh-debian-check.sh [OPTION]...
#   --dir DIR      make the root in DIR (must not exist; default: a new
#                  directory under /var/tmp)
#   --keep         keep the root afterwards (default: delete it)
#   --mirror URL   Debian mirror (default: the one configured for bookworm in
#                  /etc/apt/sources.list[.d], else http://deb.debian.org/debian)
#   --ref REF      check out REF after cloning (default: the current branch)
#   --worktree     also copy the uncommitted and untracked (not ignored) files
#                  of the working tree over the clone, to check work before it
#                  is committed
#   --skip-run     do not run scripts/run.sh
#   --skip-test    do not run scripts/test.sh --no-skip
#   --package DEB  check the Debian package DEB (see above) instead of the
#                  two commands
#   --sizes        instead, tell how much scripts/deps.sh installs on a fresh
#                  root for run.sh (--run-only --headless) and for test.sh
#                  (everything): packages, download and disk, from apt's own
#                  figures, installing nothing
# Logs go to the root's /root/*.log and are printed on failure.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# lib.sh wants the checkout in $root while it is read; below, $root is the
# new system's root.
root=$src source "$src/scripts/lib.sh"
suite=bookworm
root=""
keep=0
mirror=""
ref=""
worktree=0
do_run=1
do_test=1
package=""
sizes=0
# Deps and the release build come before the window appears; allow for a slow mirror.
run_start_limit=${RUN_START_LIMIT:-5400}
# How long the program must stay up on the virtual display.
run_hold=${RUN_HOLD:-10}
test_limit=${TEST_LIMIT:-14400}

say() { echo "fresh-debian-check: $*" >&2; }
die() { say "$*"; exit 1; }

while [[ $# -gt 0 ]]; do
    case "$1" in
        --dir) root=${2:?--dir needs a directory}; shift ;;
        --keep) keep=1 ;;
        --mirror) mirror=${2:?--mirror needs a URL}; shift ;;
        --ref) ref=${2:?--ref needs a ref}; shift ;;
        --worktree) worktree=1 ;;
        --skip-run) do_run=0 ;;
        --skip-test) do_test=0 ;;
        --package) package=${2:?--package needs a .deb file}; shift ;;
        --sizes) sizes=1 ;;
        -h|--help) usage "$0"; exit 0 ;;
        *) die "unknown argument: $1 (see --help)" ;;
    esac
    shift
done

[[ $(id -u) -eq 0 ]] || die "must run as root (debootstrap, chroot and mounts)"
command -v debootstrap >/dev/null || die "debootstrap not found: apt-get install debootstrap"
if [[ -n $package ]]; then
    [[ -f $package && $package == *.deb ]] || die "--package: $package is not a .deb file"
    package=$(cd "$(dirname "$package")" && pwd -P)/$(basename "$package")
elif [[ $sizes -eq 0 ]]; then
    git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || die "$src is not a git repository"
fi

# The mirror apt on this machine uses for bookworm itself (not -updates or
# -security), from deb822 .sources files or one-line .list files.
configured_mirror() {
    local want=$1 f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk -v want="$want" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " want " ") && uris != "") {
                    split(uris, u, " "); print u[1]; found = 1; exit
                }
                types = ""; suites = ""; uris = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            tolower($1) == "types:"  { $1 = ""; types = $0 }
            tolower($1) == "suites:" { $1 = ""; suites = $0 }
            tolower($1) == "uris:"   { $1 = ""; uris = $0; sub(/^ +/, "", uris) }
            END { if (!found) flush() }
        ' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        # deb [options] URI SUITE COMPONENT...
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" |
            awk -v want="$want" '$1 == "deb" && $3 == want { print $2 }'
    done
}

if [[ -z $mirror ]]; then
    mirror=$(configured_mirror "$suite" | head -n 1)
    mirror=${mirror:-http://deb.debian.org/debian}
fi
security=$(configured_mirror "$suite-security" | head -n 1)
security=${security:-http://deb.debian.org/debian-security}
mirror=${mirror%/}
security=${security%/}

if [[ -z $root ]]; then
    root=$(mktemp -d /var/tmp/tavik-fresh.XXXXXX)
else
    [[ -e $root ]] && die "$root already exists"
    mkdir -p "$root"
fi
root=$(cd "$root" && pwd -P)
[[ $root != / ]] || die "refusing to use / as the root"
# The root's "/" as on a real machine: mktemp makes it 0700, and then the
# users that services drop to (lp for CUPS's filters) could not reach a file.
chmod 755 "$root"

mounts=()   # mounted points, in mounting order

chroot_pids() {
    local p link
    for p in /proc/[0-9]*; do
        link=$(readlink "$p/root" 2>/dev/null) || continue
        if [[ $link == "$root" || $link == "$root"/* ]]; then
            echo "${p#/proc/}"
        fi
    done
}

cleanup() {
    local status=$? pids i
    set +e
    # Everything still running inside the root was started by this script.
    mapfile -t pids < <(chroot_pids)
    if [[ ${#pids[@]} -gt 0 ]]; then
        say "stopping what still runs in the root: ${pids[*]}"
        kill -TERM "${pids[@]}" 2>/dev/null
        for ((i = 0; i < 50; i++)); do
            mapfile -t pids < <(chroot_pids)
            [[ ${#pids[@]} -eq 0 ]] && break
            sleep 0.1
        done
        if [[ ${#pids[@]} -gt 0 ]]; then
            kill -KILL "${pids[@]}" 2>/dev/null
            sleep 0.5
        fi
    fi
    rm -f "$root.debootstrap.log"
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
            say "could not unmount ${mounts[i]}"
    done
    if awk -v r="$root" '$5 == r || index($5, r "/") == 1 { found = 1 } END { exit !found }' \
        /proc/self/mountinfo; then
        say "something is still mounted under $root; leaving it in place"
    elif [[ $keep -eq 1 ]]; then
        say "kept the root in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

bind_mount() {   # bind_mount SOURCE TARGET [ro]
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounts+=("$2")
    if [[ ${3:-} == ro ]]; then
        mount -o remount,bind,ro "$2"
    fi
}

# A clean environment, as a root login on a new machine has it: no DISPLAY,
# no WAYLAND_DISPLAY, no locale settings.
clean_env=(/usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
in_root() {
    chroot "$root" "${clean_env[@]}" "$@"
}

show_log() {
    say "last lines of $1:"
    tail -n "${2:-60}" "$root$1" >&2 || true
}

# 1. The root.
include=git,ca-certificates
[[ -n $package || $sizes -eq 1 ]] && include=ca-certificates
say "making a Debian 12 root in $root from $mirror (minbase, $include)"
started_at=$(date +%s)
debootstrap --variant=minbase --include="$include" \
    "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 40 "$root.debootstrap.log" >&2
    rm -f "$root.debootstrap.log"
    die "debootstrap failed"
}
rm -f "$root.debootstrap.log"
say "  debootstrap took $(($(date +%s) - started_at)) s"

# The same apt sources a fresh install from that mirror gets.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main
EOF
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
echo tavik-fresh >"$root/etc/hostname"
# As in Debian's container images: packages do not start system services in
# the chroot (there is no init here; the tests run their own private servers).
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mkdir -p "$root/proc" "$root/sys" "$root/dev"
mount -t proc proc "$root/proc"; mounts+=("$root/proc")
mount -t sysfs sysfs "$root/sys"; mounts+=("$root/sys")
bind_mount /dev "$root/dev"
bind_mount /dev/pts "$root/dev/pts"
if mountpoint -q /dev/shm; then
    # A private /dev/shm, so nothing in the root meets the host's.
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"; mounts+=("$root/dev/shm")
fi

# The sizes: apt's figures for what deps.sh would install, and nothing
# installed.
if [[ $sizes -eq 1 ]]; then
    in_root apt-get update -q >"$root/root/update.log" 2>&1 || { show_log /root/update.log; die "apt-get update failed"; }
    for what in "run.sh:--run-only --headless" "test.sh:"; do
        # shellcheck disable=SC2086  # the options, split
        mapfile -t pkgs < <(bash "$src/scripts/deps.sh" ${what#*:} --print)
        # --assume-no: apt says what it would do, then ends with status 1.
        figures=$( (in_root apt-get install --no-install-recommends --assume-no "${pkgs[@]}" 2>&1 || true) |
            sed -n 's/.* \([0-9]*\) newly installed.*/\1 packages;/p; s/^Need to get \([^ ]* [^ ]*\).*/download \1;/p
                     s/^After this operation, \([^ ]* [^ ]*\).*/disk \1/p' | tr '\n' ' ')
        say "${what%%:*} (deps.sh ${what#*:}): ${figures:-apt gave no figures}"
    done
    exit 0
fi

# The package check: everything happens inside the root.
if [[ -n $package ]]; then
    check=/root/check
    mkdir -p "$root$check"
    cp "$package" "$root$check/"
    cp "$src/scripts/deb-install-check.sh" "$src/scripts/lib.sh" "$root$check/"
    # The README's tavik-calc example: the first command under "## tavik-calc"
    # and the line shown after it.
    awk -v dir="$root$check" '
        /^## / { section = $0 }
        section == "## tavik-calc" && /^    \$ / && !done {
            sub(/^    \$ /, ""); print > (dir "/example.sh"); want = 1; next
        }
        want { sub(/^    /, ""); print > (dir "/example.want"); want = 0; done = 1 }
    ' "$src/README.md"
    [[ -s $root$check/example.sh && -s $root$check/example.want ]] ||
        die "no tavik-calc example found in $src/README.md"
    say "checking $(basename "$package") (log: $check/check.log in the root):"
    say "  README example: $(cat "$root$check/example.sh")"
    if in_root bash "$check/deb-install-check.sh" "$check/$(basename "$package")" "$check" 2>&1 |
        tee "$root$check/check.log" | sed -u 's/^/    /' >&2; then
        say "all package checks passed on a fresh Debian 12 root"
        exit 0
    fi
    say "FAIL: the package check failed"
    exit 1
fi

# 2. The clone, from the host's repository mounted read-only.
say "cloning $src into the root"
bind_mount "$src" "$root/mnt/tavik-origin" ro
in_root git clone -q /mnt/tavik-origin /root/tavik
if [[ -n $ref ]]; then
    in_root git -C /root/tavik checkout -q "$ref"
fi
umount "$root/mnt/tavik-origin"; unset 'mounts[-1]'
say "cloned $(in_root git -C /root/tavik log -1 --format='%h %s')"

if [[ $worktree -eq 1 ]]; then
    say "copying the working tree's uncommitted and untracked files over the clone"
    (cd "$src" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [[ -e $f || -L $f ]] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -xf - -C "$root/root/tavik"
fi

for cmd in scripts/run.sh scripts/test.sh; do
    [[ -f $root/root/tavik/$cmd ]] || die "the clone has no $cmd (not committed yet? try --worktree)"
done

failed=0

# 3. The run command, without a display.
if [[ $do_run -eq 1 ]]; then
    say "running scripts/run.sh without a display (log: /root/run.log)"
    chroot "$root" "${clean_env[@]}" bash -c 'cd /root/tavik && exec scripts/run.sh' \
        </dev/null >"$root/root/run.log" 2>&1 &
    run_pid=$!
    started=0
    for ((i = 0; i < run_start_limit; i++)); do
        if grep -q 'VNC on 127\.0\.0\.1:' "$root/root/run.log"; then
            started=1
            break
        fi
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 1
    done
    if [[ $started -eq 0 ]]; then
        failed=1
        if kill -0 "$run_pid" 2>/dev/null; then
            say "FAIL: run.sh did not start the virtual display within ${run_start_limit}s"
        else
            wait "$run_pid" && status=0 || status=$?
            say "FAIL: run.sh ended with status $status before the display was up"
        fi
        show_log /root/run.log
    else
        sleep "$run_hold"
        # The program's own process inside the root, and the display it draws on.
        app_pid=""
        for p in $(chroot_pids); do
            if [[ $(readlink "/proc/$p/exe" 2>/dev/null) == */build/release/app/tavik ]]; then
                app_pid=$p
                break
            fi
        done
        explain=$(grep -c 'no graphical display' "$root/root/run.log" || true)
        window=""
        if [[ -n $app_pid ]]; then
            display=$(tr '\0' '\n' <"/proc/$app_pid/environ" | sed -n 's/^DISPLAY=//p')
            # The display takes only clients with its cookie: the program's.
            xauthority=$(tr '\0' '\n' <"/proc/$app_pid/environ" | sed -n 's/^XAUTHORITY=//p')
            window=$(in_root env XAUTHORITY="$xauthority" xwininfo -display "$display" -root -tree 2>/dev/null |
                grep '"Kestrane"' || true)
        fi
        if [[ -z $app_pid ]]; then
            failed=1
            say "FAIL: after ${run_hold}s Tavik is not running on the virtual display"
            show_log /root/run.log
        elif [[ $explain -ne 1 ]]; then
            failed=1
            say "FAIL: run.sh did not print its one no-display line exactly once"
            show_log /root/run.log
        elif [[ -z $window ]]; then
            failed=1
            say "FAIL: no window captioned Kestrane on display $display"
            show_log /root/run.log
        else
            say "PASS: run.sh explained the missing display and Tavik shows its window on private display $display:"
            grep '^run.sh:' "$root/root/run.log" | sed 's/^/    /' >&2
            say "    window: ${window#"${window%%[! ]*}"}"
        fi
        # Stopping run.sh must stop the program and the virtual display with it.
        kill -TERM "$run_pid" 2>/dev/null || true
        wait "$run_pid" 2>/dev/null || true
        sleep 1
        if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then
            failed=1
            say "FAIL: Tavik still runs after run.sh was stopped"
        fi
    fi
fi

# 4. The test command.
if [[ $do_test -eq 1 ]]; then
    say "running scripts/test.sh --no-skip (log: /root/test.log)"
    if timeout --signal=TERM --kill-after=60 "$test_limit" \
        chroot "$root" "${clean_env[@]}" bash -c 'cd /root/tavik && exec scripts/test.sh --no-skip' </dev/null >"$root/root/test.log" 2>&1; then
        say "PASS: scripts/test.sh --no-skip: $(grep -E 'tests passed|tests failed' "$root/root/test.log" | tail -n 1), $(grep -E '^test.sh: no test skipped' "$root/root/test.log" | tail -n 1 | sed 's/^test.sh: //')"
    else
        status=$?
        failed=1
        say "FAIL: scripts/test.sh --no-skip ended with status $status"
        show_log /root/test.log 100
    fi
fi

if [[ $failed -ne 0 ]]; then
    [[ $keep -eq 1 ]] || say "(use --keep to look at the root afterwards)"
    exit 1
fi
say "all checks passed on a fresh Debian 12 root"
