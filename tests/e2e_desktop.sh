#!/usr/bin/env bash
# The real tavik binary under a window manager (openbox on a private Xvfb),
# tried as a user on a desktop would: what the window manager shows of it,
# the keyboard, the About and error boxes, the help window on a small screen
# and at scale 2, every way of closing with and without the help window
# open, the results in a dark desktop style, and the main window on a screen
# too small for its designed place.
#   e2e_desktop.sh TAVIK_BINARY SCRIPTS_DIR
set -euo pipefail
tavik=$(readlink -f "$1")
scripts=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/e2e_lib.sh"
e2e_need Xvfb xdotool openbox wmctrl xprop xwininfo xmessage import convert compare identify python3

work=$(mktemp -d)
wm_pid=
ref=
cleanup() {
    local status=$1
    e2e_finish "$status" "$work/openbox.log"
    [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null || true
    [[ -n $ref ]] && kill "$ref" 2>/dev/null || true
    stop_desktop
    rm -rf "$work"
}
trap 'cleanup $?' EXIT

# A desktop: a private X server with a screen of $1 pixels, and openbox.
start_desktop() {
    e2e_start_x "$1"
    screen_w=${1%x*}
    screen_h=${1#*x}
    mkdir -p "$work/config" "$work/cache"
    XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache openbox --sm-disable \
        </dev/null >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    local k probe id
    for ((k = 0; k < 100; k++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || e2e_fail "openbox ended during start-up"
        sleep 0.1
    done
    ((k < 100)) || e2e_fail "openbox did not take the screen within 10 s"
    # openbox announces itself a little before it manages windows, and on a
    # busy machine a window mapped in between was seen to stay unmapped: wait
    # until it shows a probe window, mapping a new one if one is missed.
    for ((k = 0; k < 3; k++)); do
        xmessage -name tavikprobe probe </dev/null >/dev/null 2>&1 &
        probe=$!
        id=$(e2e_wait_window 5 --classname '^tavikprobe$' || true)
        kill "$probe" 2>/dev/null || true
        wait "$probe" 2>/dev/null || true
        if [[ -n $id ]]; then
            ((k == 0)) || echo "note: openbox missed $k probe window(s) at start-up"
            return 0
        fi
    done
    screen_report
    e2e_fail "openbox shows no window 15 s after start-up" "$work/screen.txt"
}

stop_desktop() {
    if [[ -n $wm_pid ]]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
        wm_pid=
    fi
    e2e_stop_x
}

# The frame of a managed window: sets fx, fy, fw, fh (its place and size)
# and ft (its title bar's height) from the client area and the borders the
# window manager reports (_NET_FRAME_EXTENTS).
frame_of() {
    local info x y w h extents l r t b
    info=$(xwininfo -id "$1") || e2e_fail "no geometry for window $1"
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^.*= //p' | tr -d ' ')
    [[ -n $extents ]] || e2e_fail "the window manager gave window $1 no frame"
    IFS=, read -r l r t b <<<"$extents"
    fx=$((x - l)) fy=$((y - t)) fw=$((w + l + r)) fh=$((h + t + b)) ft=$t
}

# Fails unless the frame of window $1 lies wholly inside the screen.
expect_inside_screen() {
    frame_of "$1"
    if ((fx < 0 || fy < 0 || fx + fw > screen_w || fy + fh > screen_h)); then
        e2e_fail "$2: frame ${fw}x${fh} at $fx,$fy runs off the ${screen_w}x${screen_h} screen"
    fi
    echo "ok: $2: frame ${fw}x${fh} at $fx,$fy inside the ${screen_w}x${screen_h} screen"
}

# What is on the screen, for a failure: the top-level windows with their
# names, and whether the window manager still runs.
screen_report() {
    {
        echo "---- windows on the screen"
        xwininfo -root -children 2>&1 | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\)$/\1 \2/p' | head -n 40
        kill -0 "$wm_pid" 2>/dev/null && echo "openbox runs" || echo "openbox is gone"
    } >"$work/screen.txt" 2>&1
}

# Makes window $1 the active one and waits until the window manager says it
# is (a window the program raised a moment ago could take it back).
activate() {
    local k
    for ((k = 0; k < 50; k++)); do
        timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null || true
        sleep 0.1
        [[ $(xdotool getactivewindow 2>/dev/null || true) == "$1" ]] && return 0
    done
    e2e_fail "window $1 does not become the active window"
}

# Waits for a visible window named exactly $1; prints its id.
wait_window() {
    local id
    id=$(e2e_wait_window 20 --name "^$1\$" || true)
    # Called as $(wait_window ...): the failure goes to standard error.
    [[ -n $id ]] || { screen_report; e2e_fail "no window named '$1'" "$work/screen.txt"; } >&2
    echo "$id"
}

# Opens the Info menu from the keyboard (F10 opens File, Right moves on to
# Info with its first item marked) and chooses About (1) or Help (2).
info_menu() {
    activate "$win"
    e2e_xdo "open the Info menu" key --delay 150 F10 Right
    local k
    for ((k = 1; k < $1; k++)); do e2e_xdo "move down the Info menu" key --delay 100 Down; done
    e2e_xdo "choose Info menu item $1" key Return
}

open_help() {
    info_menu 2
    help=$(wait_window "Kestrane Help")
    # The program activates the help window; wait for that before going on.
    local k
    for ((k = 0; k < 50; k++)); do
        [[ $(xdotool getactivewindow 2>/dev/null || true) == "$help" ]] && return 0
        sleep 0.1
    done
    e2e_fail "the help window did not become active"
}

# Waits for the program to end after a close request ($1 says which) and
# checks its status and that none of its windows is left.  A run that does
# not end takes no longer than 5 s to find out (the machine may be busy);
# the time taken is shown.
expect_end() {
    local start k status left
    start=$(date +%s%N)
    e2e_wait_end "$1"
    wait "$pid" && status=0 || status=$?
    pid=
    [[ $status == 0 ]] || e2e_fail "$1: exit status $status"
    left=$(e2e_search --class '^tavik$')
    [[ -z $left ]] || e2e_fail "$1: windows left behind: $left"
    echo "ok: $1: ended with status 0 in $((($(date +%s%N) - start) / 1000000)) ms, no window left"
}

# The title bar of window $1, active, as an image in $2: taken again until
# two shots agree, so a title bar still being redrawn is not used.
title_bar() {
    local k
    activate "$1"
    frame_of "$1"
    rm -f "$2"
    for ((k = 0; k < 10; k++)); do
        sleep 0.3
        import -window root -crop "${fw}x${ft}+${fx}+${fy}" +repage "$2.next.png" ||
            e2e_fail "no screenshot of a title bar"
        if [[ -f $2 ]] && cmp -s <(convert "$2" rgb:-) <(convert "$2.next.png" rgb:-); then
            rm -f "$2.next.png"
            return 0
        fi
        mv "$2.next.png" "$2"
    done
    e2e_fail "the title bar of window $1 did not settle within 3 s"
}

# The caption "About" as the window manager draws it on a wide window: the
# difference between a title bar with it and the same one without it.
reference_caption() {
    xmessage -title About -geometry 360x60+500+560 reference </dev/null >>"$work/xmessage.log" 2>&1 &
    ref=$!
    local id
    id=$(e2e_wait_window 20 --class '^Xmessage$' || true)
    if [[ -z $id ]]; then
        screen_report
        kill -0 "$ref" 2>/dev/null && echo "xmessage runs" >>"$work/screen.txt"
        e2e_fail "no reference window (xmessage)" "$work/xmessage.log" "$work/screen.txt"
    fi
    title_bar "$id" "$work/with.png"
    xprop -id "$id" -f WM_NAME 8s -set WM_NAME " " || e2e_fail "cannot clear the reference window's title"
    sleep 0.3
    title_bar "$id" "$work/without.png"
    kill "$ref" 2>/dev/null || true
    wait "$ref" 2>/dev/null || true
    ref=
    local box
    box=$(convert "$work/with.png" "$work/without.png" -compose difference -composite -threshold 8% \
        -format '%@' info:) || e2e_fail "cannot compare the reference title bars"
    [[ $box =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ && ${box%%x*} -gt 4 ]] ||
        e2e_fail "no caption found in the reference title bar ($box)"
    convert "$work/with.png" -crop "$box" +repage "$work/caption.png" || e2e_fail "cannot cut out the caption"
}

# Fails unless the title bar of window $1 shows the reference caption whole.
expect_caption_whole() {
    title_bar "$1" "$work/box-title.png"
    local found
    found=$(compare -metric AE -fuzz 10% -dissimilarity-threshold 1 -subimage-search "$work/box-title.png" "$work/caption.png" null: 2>&1 ||
        true)
    local differing=${found%% *}
    [[ $differing =~ ^[0-9.e+]+$ ]] || e2e_fail "$2: cannot search the title bar ($found)"
    if [[ ${differing%%.*} -gt 3 ]]; then
        e2e_keep "$work/box-title.png"
        e2e_fail "$2: the caption is not shown whole in the title bar ($differing pixels differ; TAVIK_E2E_KEEP=DIR keeps the title bar's picture)"
    fi
    echo "ok: $2: the caption is shown whole ($(identify -format '%w' "$work/box-title.png") pixels wide)"
}

# Checks the five results in a screenshot of the main window: the darkest
# text on aqua against aqua (WCAG 2 contrast, 4.5:1 at least).  With
# "dark", the window's own background must be dark (the desktop's palette)
# and the edges of the fields at rest (the focus is on "calculate") and of
# the frames must stand out from it, 3:1 at least at every pixel of every
# side (the first and last fields, the first frame and the results' frame,
# at their designed places below the menu bar).
expect_readable_results() {
    import -window "$win" "$work/window.png" || e2e_fail "no screenshot of the main window"
    convert "$work/window.png" -depth 8 ppm:"$work/window.ppm" || e2e_fail "cannot convert the screenshot"
    python3 - "$work/window.ppm" "$1" <<'EOF' || e2e_fail "results in the $1 style are hard to read (see above)"
import sys
from collections import Counter

data = open(sys.argv[1], "rb").read()
fields, pos = [], 0
while len(fields) < 4:  # magic, width, height, maximum
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
width, height = int(fields[1]), int(fields[2])
pixels = data[pos:]
def at(x, y):
    k = 3 * (y * width + x)
    return tuple(pixels[k:k + 3])
def luminance(c):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b
def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)

aqua = (0, 255, 255)
rows = [y for y in range(height) if sum(at(x, y) == aqua for x in range(width)) >= 100]
if len(rows) < 20:
    print("FAIL: no aqua result fields in the window")
    sys.exit(1)
xs = [x for x in range(width) if at(x, rows[0]) == aqua]
text = [at(x, y) for y in rows for x in range(min(xs), max(xs) + 1) if at(x, y) != aqua]
if len(text) < 100:
    print("FAIL: no result text on the aqua fields")
    sys.exit(1)
best = max(text, key=lambda c: contrast(c, aqua))
ratio = contrast(best, aqua)
background = Counter(at(x, y) for y in range(0, height, 3) for x in range(0, width, 3)).most_common(1)[0][0]
style = sys.argv[2]
print(f"ok: {style} style: result text {best} on aqua, contrast {ratio:.1f}:1; window background {background}")
if ratio < 4.5:
    print(f"FAIL: result text contrast {ratio:.2f}:1 is below 4.5:1")
    sys.exit(1)
if style == "dark" and luminance(background) > 0.2:
    print("FAIL: the window did not take the dark desktop palette (is qt6-gtk-platformtheme installed?)")
    sys.exit(1)
if style != "dark":
    sys.exit(0)
bar = height - 317  # the menu bar above the client area
window = at(2, bar + 2)
boxes = {"year field": (80, 40, 57, 21), "last field": (368, 64, 57, 21),
         "date frame": (72, 32, 73, 105), "results frame": (288, 152, 161, 129)}
failed = False
for name, (left, top, w, h) in boxes.items():
    right, bottom = left + w - 1, top + h - 1
    # Each side without its corners (a style may round them).
    sides = {"left": [(left, y) for y in range(top + 2, bottom - 1)],
             "right": [(right, y) for y in range(top + 2, bottom - 1)],
             "top": [(x, top) for x in range(left + 2, right - 1)],
             "bottom": [(x, bottom) for x in range(left + 2, right - 1)]}
    worst = min((contrast(at(x, bar + y), window), side) for side, points in sides.items() for x, y in points)
    print(f"{'ok' if worst[0] >= 3 else 'FAIL'}: dark style: {name} edges at least {worst[0]:.2f}:1 "
          f"against the window {window} (least on the {worst[1]})")
    failed = failed or worst[0] < 3
sys.exit(1 if failed else 0)
EOF
}

mkdir "$work/run" && cd "$work/run" || e2e_fail "no folder to run in"
[[ -f $(dirname "$tavik")/Tavik.hlp ]] || e2e_fail "no help file beside the program"
example=(12 2 21 30 0 51.48 0 5 55 10 7 24 25)

# ---- A 1024x768 screen
start_desktop 1024x768
reference_caption

e2e_launch "$tavik"
# What the window manager shows: title, class and icon for the task bar,
# the designed place, no maximise on a window that cannot grow.
name=$(xprop -id "$win" _NET_WM_NAME | sed -n 's/^.*= "\(.*\)"$/\1/p')
[[ $name == Kestrane ]] || e2e_fail "main window title '$name', not 'Kestrane'"
class=$(xprop -id "$win" WM_CLASS | sed -n 's/^.*", "\(.*\)"$/\1/p')
wmclass=$(sed -n 's/^StartupWMClass=//p' "$here/../desktop/org.tavik.Tavik.desktop")
[[ -n $class && $class == "$wmclass" ]] || e2e_fail "window class '$class' is not the desktop entry's '$wmclass'"
xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || e2e_fail "the main window has no 32x32 icon"
xprop -id "$win" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && e2e_fail "the fixed-size window can be maximised"
# Motif hints (flags, functions, decorations): window managers that draw
# buttons from them show no maximise button when 0x10 / 0x40 are clear.
read -r mflags mfunctions mdecorations _ <<<"$(xprop -id "$win" _MOTIF_WM_HINTS | sed -n 's/^.*= //p' | tr -d ',')"
if ((mflags & 1 && mfunctions & 0x10)) || ((mflags & 2 && mdecorations & 0x40)); then
    e2e_fail "the window asks for a maximise button (_MOTIF_WM_HINTS $mflags $mfunctions $mdecorations)"
fi
frame_of "$win"
[[ "$fx,$fy" == 56,82 ]] || e2e_fail "main window frame at $fx,$fy, not 56,82"
echo "ok: title Kestrane, class $class as the desktop entry, icon, no maximise, frame at 56,82"

# Alt+F in the year field types nothing; then F10 and the arrow keys
# append the data, so the data file shows what the field held.
e2e_xdo "type the year" type --delay 20 2002
e2e_xdo "press Alt+F" key alt+f
e2e_xdo "press Tab" key Tab
e2e_type_and_calculate "${example[@]}"
[[ -z $(e2e_find_box tavik) ]] ||
    e2e_fail "an error box after Alt+F in the year field: Alt+F typed into it"
expect_readable_results light
e2e_xdo "open the File menu with F10 and choose Append Data to File" key --delay 100 F10 Down Down Down Return
for ((k = 0; k < 50; k++)); do [[ -s tavik.dat ]] && break; sleep 0.1; done
[[ -s tavik.dat ]] || e2e_fail "F10, Down, Down, Down, Return did not append to the data file"
e2e_expect_typed tavik.dat 1 2002 "${example[@]}"
echo "ok: Alt+F typed nothing into the field; F10 opened the File menu"

# The About box: its caption whole in its title bar.
info_menu 1
box=$(wait_window About)
expect_inside_screen "$box" "About box"
expect_caption_whole "$box" "About box"
activate "$box"
e2e_xdo "dismiss the About box" key Return
sleep 0.4

# The error box: captioned with the program's title, with an icon.  Tab
# after "calculate" goes round to the year field.
activate "$win"
e2e_xdo "Tab past calculate to the year field" key Tab
e2e_type_and_calculate abc "${example[@]}"
box=
for ((k = 0; k < 100; k++)); do
    box=$(e2e_find_box tavik)
    [[ -n $box ]] && break
    sleep 0.1
done
[[ -n $box ]] || e2e_fail "no error box 'tavik' for a year of 'abc'"
xprop -id "$box" _NET_WM_ICON | grep -q 'Icon (' || e2e_fail "the error box has no icon for the window manager"
expect_inside_screen "$box" "error box"
activate "$box"
e2e_xdo "dismiss the error box" key Return
sleep 0.4
echo "ok: error box 'tavik' with its icon"

# The help window: inside the screen, closed by Escape.
open_help
expect_inside_screen "$help" "help window"
activate "$help"
e2e_xdo "press Escape in the help window" key Escape
for ((k = 0; k < 50; k++)); do xwininfo -id "$help" >/dev/null 2>&1 || break; sleep 0.1; done
xwininfo -id "$help" >/dev/null 2>&1 && e2e_fail "Escape did not close the help window"
kill -0 "$pid" 2>/dev/null || e2e_fail "the program ended with the help window"
echo "ok: Escape closed the help window"

# Every way of closing the main window ends the run, help window or not.
open_help
wmctrl -i -c "$win" || e2e_fail "wmctrl could not ask to close the main window"
expect_end "close request with the help window open"

e2e_launch "$tavik"
open_help
activate "$win"
e2e_xdo "press Alt+F4" key alt+F4
expect_end "Alt+F4 with the help window open"

e2e_launch "$tavik"
wmctrl -i -c "$win" || e2e_fail "wmctrl could not ask to close the main window"
expect_end "close request"

e2e_launch "$tavik"
e2e_xdo "press Alt+F4" key alt+F4
expect_end "Alt+F4"

# File, Close with the help window open, the menu reached by a lone Alt.
e2e_launch "$tavik"
open_help
activate "$win"
e2e_xdo "press Alt alone, then choose Close" key --delay 150 alt Down Down Return
expect_end "File, Close (by a lone Alt) with the help window open"

# ---- The dark GTK style: results readable, the rest dark.
e2e_launch "$tavik" QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
e2e_type_and_calculate 2002 "${example[@]}"
expect_readable_results dark
wmctrl -i -c "$win" || e2e_fail "wmctrl could not ask to close the main window"
expect_end "close request in the dark style"
stop_desktop

# ---- A screen too small for the designed place: the window moves in.
start_desktop 600x400
e2e_launch "$tavik"
expect_inside_screen "$win" "main window on a 600x400 screen"
wmctrl -i -c "$win" || e2e_fail "wmctrl could not ask to close the main window"
expect_end "close request on a 600x400 screen"
stop_desktop

# ---- Scale 2 on a 1280x1024 screen
start_desktop 1280x1024
e2e_launch "$tavik" QT_SCALE_FACTOR=2
expect_inside_screen "$win" "main window at scale 2"
open_help
expect_inside_screen "$help" "help window at scale 2"
wmctrl -i -c "$win" || e2e_fail "wmctrl could not ask to close the main window"
expect_end "close request at scale 2 with the help window open"
