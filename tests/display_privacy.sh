#!/usr/bin/env bash
# The private virtual display (scripts/xvfb-sandbox.sh, as scripts/run.sh
# and the end-to-end tests start it) and its VNC server (scripts/vnc-sandbox.sh)
# let in their owner only:
#   - the owner's clients, with the cookie, get in; a client of the owner's
#     own user without the cookie is refused (the server checks the cookie,
#     not who asks);
#   - another local user (nobody) with DISPLAY set is refused by both local
#     sockets (the file in /tmp/.X11-unix and its twin in the abstract
#     namespace, which exist and take connections), by xdpyinfo and by
#     xdotool, and cannot read the cookie; no TCP port is open;
#   - the same user reaches the VNC port but is asked for the password, and
#     a wrong one is refused;
#   - key auto-repeat is off on the display.
# The other user's part needs root (runuser), as CI and scripts/test.sh have.
#   display_privacy.sh SCRIPTS_DIR
set -euo pipefail
scripts=$(readlink -f "$1")
source "$(dirname "$0")/e2e_lib.sh"
work=$(mktemp -d) || e2e_fail "cannot make a temporary folder"
public=
e2e_need Xvfb xauth xset xdpyinfo xdotool x11vnc vncsnapshot python3

cleanup() {
    e2e_finish "$1" "$work/x11vnc.log"
    "$scripts/vnc-sandbox.sh" stop "$work" >/dev/null 2>&1 || true
    e2e_stop_x
    rm -rf "$work" ${public:+"$public"}
}
trap 'cleanup $?' EXIT
# xauth seen through a wrapper that notes its command lines, which every
# local user could read in /proc while it runs.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/xauth.args"\nexec %q "$@"\n' "$work" "$(command -v xauth)" >"$work/bin/xauth"
chmod +x "$work/bin/xauth"
PATH=$work/bin:$PATH e2e_start_x 640x480
n=${DISPLAY#:}
cookie_file=$XAUTHORITY
cookie=$(xauth -f "$cookie_file" list | awk '{print $3}')
[[ $cookie =~ ^[0-9a-f]{32}$ ]] || e2e_fail "no cookie in $cookie_file"
[[ -s $work/xauth.args ]] || e2e_fail "the display started without xauth's wrapper: the check would prove nothing"
! grep -qF "$cookie" "$work/xauth.args" || e2e_fail "the cookie was on xauth's command line" "$work/xauth.args"
echo "ok: the cookie never was on a command line"

[[ $(stat -c %a "$work/x") == 700 ]] || e2e_fail "the display's folder has mode $(stat -c %a "$work/x"), not 700"
[[ $(stat -c %a "$cookie_file") == 600 ]] || e2e_fail "the cookie file has mode $(stat -c %a "$cookie_file"), not 600"
xdpyinfo >/dev/null 2>"$work/owner.err" || e2e_fail "the owner with the cookie cannot open $DISPLAY" "$work/owner.err"
if XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>"$work/nocookie.err"; then
    e2e_fail "a client of the owner's user without the cookie got into $DISPLAY"
fi
echo "ok: the owner's client with the cookie gets in, one without it is refused ($(head -n1 "$work/nocookie.err"))"

xset q | grep -q 'auto repeat: *off' || e2e_fail "key auto-repeat is on: $(xset q | grep 'auto repeat:')"
echo "ok: key auto-repeat is off"

# No TCP: nothing takes a connection on the display's port.
if (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null; then
    e2e_fail "the display listens on TCP port $((6000 + n))"
fi
echo "ok: no TCP port $((6000 + n))"

[[ $(id -u) == 0 ]] || e2e_skip "acting as another user (runuser -u nobody) needs root"
id nobody >/dev/null 2>&1 || e2e_skip "there is no user nobody"
# Runs a command as nobody, in /, with the display named and no cookie of ours.
as_nobody() {
    runuser -u nobody -- env -C / -u XAUTHORITY HOME=/nonexistent DISPLAY="$DISPLAY" "$@"
}

# The X protocol's first step on each local socket, as nobody: a client that
# brings no cookie is told "Failed" (0), where an open server says
# "Success" (1).
as_nobody python3 - "$n" <<'EOF' >"$work/sockets.out" 2>&1 || e2e_fail "the other user's raw connection" "$work/sockets.out"
import socket, struct, sys
n = sys.argv[1]
for name, address in (("socket file", f"/tmp/.X11-unix/X{n}"), ("abstract socket", f"\0/tmp/.X11-unix/X{n}")):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(10)
    try:
        s.connect(address)
    except OSError as e:
        print(f"FAIL: the {name} takes no connection ({e}): the check would prove nothing")
        sys.exit(1)
    s.sendall(b"l\0" + struct.pack("<HHHH", 11, 0, 0, 0) + b"\0\0")
    reply = s.recv(8)
    s.close()
    if not reply or reply[0] != 0:
        print(f"FAIL: the {name} let a client without the cookie in (reply {reply!r})")
        sys.exit(1)
    print(f"ok: the {name} exists and answers a client without the cookie with Failed")
EOF
cat "$work/sockets.out"

if as_nobody xdpyinfo >"$work/nobody.out" 2>&1; then
    e2e_fail "another user (nobody) opened $DISPLAY with xdpyinfo" "$work/nobody.out"
fi
grep -q 'Authorization required' "$work/nobody.out" ||
    e2e_fail "xdpyinfo as nobody failed, but not for want of authorization" "$work/nobody.out"
if as_nobody xdotool search --name . >"$work/nobody.out" 2>&1; then
    e2e_fail "another user (nobody) searched the windows of $DISPLAY with xdotool" "$work/nobody.out"
fi
if as_nobody env XAUTHORITY="$cookie_file" xdpyinfo >"$work/nobody.out" 2>&1; then
    e2e_fail "another user (nobody) opened $DISPLAY with the cookie file's path" "$work/nobody.out"
fi
if as_nobody cat "$cookie_file" >/dev/null 2>&1; then
    e2e_fail "another user (nobody) can read the cookie file $cookie_file"
fi
echo "ok: another user (nobody) with DISPLAY=$DISPLAY is refused by xdpyinfo and xdotool and cannot read the cookie"

# ---- VNC
out=$("$scripts/vnc-sandbox.sh" start "$work") || e2e_fail "x11vnc did not start" "$work/x11vnc.log"
eval "$out"
! grep -qF "$VNC_PASSWORD" "/proc/$(cat "$work/x11vnc.pid")/cmdline" ||
    e2e_fail "the VNC password is on x11vnc's command line"
as_nobody bash -c '
    exec 3<>"/dev/tcp/127.0.0.1/$1" || { echo "FAIL: cannot reach 127.0.0.1:$1"; exit 1; }
    IFS= read -r -t 10 -u 3 version || { echo "FAIL: no protocol version"; exit 1; }
    [[ $version == "RFB "* ]] || { echo "FAIL: not a VNC server: $version"; exit 1; }
    printf "RFB 003.003\n" >&3
    security=$(timeout 10 head -c 4 <&3 | od -An -tu1 | tr -s " " | sed "s/^ //; s/ $//") || true
    [[ $security == "0 0 0 2" ]] || { echo "FAIL: not asked for a password (security type bytes: $security)"; exit 1; }
' _ "$VNC_PORT" >"$work/vnc.out" 2>&1 || e2e_fail "another user (nobody) at the VNC port" "$work/vnc.out"
# A wrong password in VNC's form, in a folder that nobody may read and write.
public=$(mktemp -d)
chmod 777 "$public"
# (A password of its own: a VNC password is cut to 8 characters, and one
# made from the right one would show part of it on the command line.)
wrong=wrong123
[[ $VNC_PASSWORD != "$wrong" ]] || wrong=wrong456
x11vnc -storepasswd "$wrong" "$public/wrong.passwd" >/dev/null 2>&1 || e2e_fail "x11vnc -storepasswd"
chmod 644 "$public/wrong.passwd"
as_nobody test -r "$public/wrong.passwd" ||
    e2e_fail "nobody cannot reach $public (a temporary folder under a private TMPDIR?): the check would prove nothing"
status=0
as_nobody timeout 30 vncsnapshot -quiet -passwd "$public/wrong.passwd" "127.0.0.1:$((VNC_PORT - 5900))" \
    "$public/shot.jpg" </dev/null >"$work/vnc.out" 2>&1 || status=$?
((status != 0)) || e2e_fail "another user (nobody) with a wrong password got into VNC" "$work/vnc.out"
grep -q 'authentication failed' "$work/vnc.out" ||
    e2e_fail "vncsnapshot as nobody with a wrong password did not fail in authentication" "$work/vnc.out"
[[ ! -s $public/shot.jpg ]] || e2e_fail "another user (nobody) got a picture of the screen"
echo "ok: another user (nobody) reaches the VNC port on 127.0.0.1:$VNC_PORT, is asked for the password and refused with a wrong one"
