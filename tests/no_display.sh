#!/usr/bin/env bash
# The real program started where no display can be opened: one line on
# standard error that says what is missing and what to do, exit status 1,
# no abort.  A platform the user names in QT_QPA_PLATFORM is still used.
#   no_display.sh TAVIK_BINARY
set -uo pipefail
tavik=$(readlink -f "$1")
work=$(mktemp -d) || { echo "FAIL: cannot make a temporary folder"; exit 1; }
trap 'rm -rf "$work"' EXIT

# A display number no X server here answers on.
free=""
for ((n = 90; n < 200; n++)); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { free=$n; break; }
done
[[ -n $free ]] || { echo "FAIL: no free display number"; exit 1; }

failed=0
# expect_no_display LABEL WORDS-THE-LINE-NAMES ENV-ASSIGNMENTS...
expect_no_display() {
    local label=$1 names=$2
    shift 2
    local status=0
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        "$@" "$tavik" >"$work/out" 2>"$work/err") || status=$?
    if [[ $status != 1 ]]; then
        echo "FAIL: $label: exit status $status, not 1"; cat "$work/err"; failed=1; return
    fi
    if [[ $(wc -l <"$work/err") != 1 || -s "$work/out" ]]; then
        echo "FAIL: $label: not exactly one line on standard error and none on standard output"
        cat "$work/out" "$work/err"; failed=1; return
    fi
    local want
    for want in "$names" '"ssh -X"' 'scripts/run.sh' 'desktop session'; do
        grep -qF -- "$want" "$work/err" ||
            { echo "FAIL: $label: the line does not name $want"; cat "$work/err"; failed=1; return; }
    done
    if ls "$work" | grep -q '^core'; then echo "FAIL: $label: core file written"; failed=1; return; fi
    echo "ok: $label: $(cat "$work/err")"
}

# No variable at all names the missing ones; an unreachable display is named.
expect_no_display "nothing set" "neither DISPLAY nor WAYLAND_DISPLAY is set"
expect_no_display "unreachable DISPLAY" "\":$free\" (DISPLAY)" DISPLAY=":$free"
expect_no_display "empty DISPLAY" "neither DISPLAY nor WAYLAND_DISPLAY is set" DISPLAY=
expect_no_display "unreachable WAYLAND_DISPLAY" '"tavik-nowhere-0" (WAYLAND_DISPLAY)' \
    WAYLAND_DISPLAY=tavik-nowhere-0 XDG_RUNTIME_DIR="$work"

# The user's QT_QPA_PLATFORM is used: offscreen needs no display and runs
# until it is stopped.
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    timeout 3 "$tavik" >"$work/out" 2>&1) || status=$?
if [[ $status == 124 ]]; then
    echo "ok: QT_QPA_PLATFORM=offscreen runs without a display"
else
    echo "FAIL: QT_QPA_PLATFORM=offscreen ended with status $status"; cat "$work/out"; failed=1
fi

# Without XDG_RUNTIME_DIR (root in a console or over ssh) the program makes
# its runtime folder itself, private, and Qt says nothing about it.
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR TMPDIR="$work" QT_QPA_PLATFORM=offscreen \
    timeout 3 "$tavik" >"$work/out" 2>&1) || status=$?
runtime="$work/runtime-$(id -un)"
if [[ $status != 124 ]]; then
    echo "FAIL: without XDG_RUNTIME_DIR: ended with status $status"; cat "$work/out"; failed=1
elif [[ -s $work/out ]]; then
    echo "FAIL: without XDG_RUNTIME_DIR: it printed:"; cat "$work/out"; failed=1
elif [[ $(stat -c '%a %u' "$runtime" 2>/dev/null) != "700 $(id -u)" ]]; then
    echo "FAIL: without XDG_RUNTIME_DIR: no private folder $runtime ($(stat -c '%a %u' "$runtime" 2>&1))"; failed=1
else
    echo "ok: without XDG_RUNTIME_DIR: no warning, private runtime folder made"
fi
exit $failed
