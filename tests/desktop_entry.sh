#!/usr/bin/env bash
# The desktop entry as menus read it: desktop-file-validate finds no error,
# warning or hint in it (a second main category, for one, would list the
# program twice in some menus).
#   desktop_entry.sh DESKTOP_FILE
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
command -v desktop-file-validate >/dev/null || e2e_skip "desktop-file-validate (desktop-file-utils) is not installed"
status=0
out=$(desktop-file-validate "$1" 2>&1) || status=$?
if ((status != 0)) || [[ -n $out ]]; then
    echo "FAIL: desktop-file-validate $1 (status $status):"
    printf '%s\n' "$out"
    exit 1
fi
echo "desktop-file-validate: nothing to say about $1"
