#!/usr/bin/env bash
# Every developer script answers --help (and -h) with the comment block at
# its top and does nothing else: exit status 0, no other output, no build
# started, nothing installed, nothing run.
#   scripts_help.sh SOURCE_DIR
set -uo pipefail
src=$(readlink -f "$1")
failed=0
for script in "$src"/scripts/*.sh "$src"/bench/*.sh; do
    case ${script##*/} in lib.sh | sandbox-lib.sh) continue ;; esac
    want=$(sed -n '1d; /^#/!q; s/^# \{0,1\}//p' "$script")
    for flag in --help -h; do
        status=0
        # A script that went on to install, build or run would print more
        # (or fail in the empty environment).
        got=$(cd /tmp && timeout 20 env -i PATH=/usr/bin:/bin HOME=/nonexistent bash "$script" "$flag" 2>&1) || status=$?
        if ((status != 0)); then
            echo "FAIL: ${script#"$src"/} $flag ended with status $status: $(head -n 3 <<<"$got")"
            failed=1
        elif [[ $got != "$want" || -z $want ]]; then
            echo "FAIL: ${script#"$src"/} $flag printed more or less than its usage:"
            diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | head -n 10
            failed=1
        fi
    done
done
((failed == 0)) && echo "every script printed its usage for --help and -h, and nothing else"
exit "$failed"
