#!/usr/bin/env bash
# The headless road of scripts/run.sh: the virtual display is served through
# VNC to its owner only.  A client that offers no password is refused at the
# protocol's first step, one with a wrong password is refused, and the owner's
# password (the one the script shows) gets a picture of the screen.
#   e2e_vnc.sh SCRIPTS_DIR
set -euo pipefail
scripts=$(readlink -f "$1")
work=$(mktemp -d /tmp/tavik-e2e-vnc.XXXXXX)
source "$(dirname "$0")/e2e_lib.sh"
e2e_need Xvfb x11vnc vncsnapshot

cleanup() {
    e2e_finish "$1"
    "$scripts/vnc-sandbox.sh" stop "$work" >/dev/null 2>&1 || true
    e2e_stop_x
    rm -rf "$work"
}
trap 'cleanup $?' EXIT
e2e_start_x
out=$("$scripts/vnc-sandbox.sh" start "$work") || { echo "FAIL: x11vnc did not start"; e2e_logs "$work"/*.log; exit 1; }
eval "$out"
[[ ! -e $work/x11vnc.pass ]] || { echo "FAIL: the password file was left behind"; exit 1; }

# RFB 3.3: the server sends its version, the client answers with its own,
# then the server names the one security type it requires as a 32-bit
# number: 1 would let anyone in without a password, 2 asks for one.
exec 3<>"/dev/tcp/127.0.0.1/$VNC_PORT" || { echo "FAIL: cannot connect to 127.0.0.1:$VNC_PORT"; exit 1; }
IFS= read -r -t 10 -u 3 version || { echo "FAIL: no protocol version from x11vnc"; exit 1; }
[[ $version == "RFB "* ]] || { echo "FAIL: not a VNC server: $version"; exit 1; }
printf 'RFB 003.003\n' >&3
security=$(timeout 10 head -c 4 <&3 | od -An -tu1 | tr -s ' ' | sed 's/^ //; s/ $//') || true
exec 3<&-
[[ $security == "0 0 0 2" ]] ||
    { echo "FAIL: a client without a password is not asked for one (security type bytes: '$security')"; exit 1; }
echo "ok: a client without the password is asked for it"

# vncsnapshot takes the password from a file in the VNC format.
display=$((VNC_PORT - 5900))
x11vnc -storepasswd "not-$VNC_PASSWORD" "$work/wrong.passwd" >/dev/null 2>&1 ||
    { echo "FAIL: x11vnc -storepasswd"; exit 1; }
x11vnc -storepasswd "$VNC_PASSWORD" "$work/owner.passwd" >/dev/null 2>&1 ||
    { echo "FAIL: x11vnc -storepasswd"; exit 1; }
if timeout 30 vncsnapshot -quiet -passwd "$work/wrong.passwd" "127.0.0.1:$display" "$work/wrong.jpg" \
        </dev/null >"$work/wrong.out" 2>&1; then
    echo "FAIL: a wrong password was let in"; cat "$work/wrong.out"; exit 1
fi
grep -q 'authentication failed' "$work/wrong.out" ||
    { echo "FAIL: the wrong password did not fail in authentication"; cat "$work/wrong.out"; exit 1; }
[[ ! -s $work/wrong.jpg ]] || { echo "FAIL: a wrong password got a picture"; exit 1; }
echo "ok: a wrong password is refused"

timeout 30 vncsnapshot -quiet -passwd "$work/owner.passwd" "127.0.0.1:$display" "$work/owner.jpg" \
    </dev/null >"$work/owner.out" 2>&1 ||
    { echo "FAIL: the owner's password was refused"; cat "$work/owner.out"; e2e_logs "$work"/*.log; exit 1; }
[[ -s $work/owner.jpg ]] || { echo "FAIL: no picture for the owner"; exit 1; }
echo "ok: the owner's password gets the screen ($(stat -c %s "$work/owner.jpg") bytes of JPEG)"
