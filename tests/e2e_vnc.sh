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
out=$("$scripts/vnc-sandbox.sh" start "$work") || e2e_fail "x11vnc did not start"
eval "$out"
[[ ! -e $work/x11vnc.pass ]] || e2e_fail "the password file was left behind"

# RFB 3.3: the server sends its version, the client answers with its own,
# then the server names the one security type it requires as a 32-bit
# number: 1 would let anyone in without a password, 2 asks for one.
exec 3<>"/dev/tcp/127.0.0.1/$VNC_PORT" || e2e_fail "cannot connect to 127.0.0.1:$VNC_PORT"
IFS= read -r -t 10 -u 3 version || e2e_fail "no protocol version from x11vnc"
[[ $version == "RFB "* ]] || e2e_fail "not a VNC server: $version"
printf 'RFB 003.003\n' >&3
security=$(timeout 10 head -c 4 <&3 | od -An -tu1 | tr -s ' ' | sed 's/^ //; s/ $//') || true
exec 3<&-
[[ $security == "0 0 0 2" ]] ||
    e2e_fail "a client without a password is not asked for one (security type bytes: '$security')"
echo "ok: a client without the password is asked for it"

# vncsnapshot takes the password from a file in the VNC format.
display=$((VNC_PORT - 5900))
x11vnc -storepasswd "not-$VNC_PASSWORD" "$work/wrong.passwd" >/dev/null 2>&1 ||
    e2e_fail "x11vnc -storepasswd"
x11vnc -storepasswd "$VNC_PASSWORD" "$work/owner.passwd" >/dev/null 2>&1 ||
    e2e_fail "x11vnc -storepasswd"
if timeout 30 vncsnapshot -quiet -passwd "$work/wrong.passwd" "127.0.0.1:$display" "$work/wrong.jpg" \
        </dev/null >"$work/wrong.out" 2>&1; then
    e2e_fail "a wrong password was let in" "$work/wrong.out"
fi
grep -q 'authentication failed' "$work/wrong.out" ||
    e2e_fail "the wrong password did not fail in authentication" "$work/wrong.out"
[[ ! -s $work/wrong.jpg ]] || e2e_fail "a wrong password got a picture"
echo "ok: a wrong password is refused"

timeout 30 vncsnapshot -quiet -passwd "$work/owner.passwd" "127.0.0.1:$display" "$work/owner.jpg" \
    </dev/null >"$work/owner.out" 2>&1 ||
    e2e_fail "the owner's password was refused" "$work/owner.out"
[[ -s $work/owner.jpg ]] || e2e_fail "no picture for the owner"
echo "ok: the owner's password gets the screen ($(stat -c %s "$work/owner.jpg") bytes of JPEG)"
