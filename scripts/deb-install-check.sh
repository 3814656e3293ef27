#!/bin/bash
# Installs the Debian package as a user would, uses it, purges it, and checks
# that nothing of it is left. Meant for a throw-away Debian 12 root:
# scripts/fresh-debian-check.sh --package DEB runs it in one.
#
# Usage: deb-install-check.sh DEB WORKDIR   (lib.sh beside it)
#   WORKDIR holds example.sh (the README's tavik-calc command) and
#   example.want (the line the README shows for it); logs and file lists go
#   there too.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
help_if_asked "$0" "$@"
export DEBIAN_FRONTEND=noninteractive
deb=$1
work=$2
failed=0
say() { echo "deb-install-check: $*"; }
fail() { echo "FAIL: $*"; failed=1; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# Every file and folder of the root, except the kernel's and device file
# systems, scratch places, the logs and caches of apt, and root's home (the
# program's per-user settings and this check's own files live there).
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/tmp -o -path /root -o -path "$work" -o -path /var/log -o -path /var/cache/apt \
        -o -path /var/cache/debconf -o -path /var/lib/apt/lists \) -prune -o -print |
        LC_ALL=C sort
}

apt-get update -q >"$work/update.log" 2>&1 || { tail -n 20 "$work/update.log"; fail "apt-get update"; exit 1; }
# The test tools come first, so that the listing before the package has them.
say "installing the test tools (xvfb, xauth, xdotool, x11-utils)"
apt-get install -y -q --no-install-recommends xvfb xauth xdotool x11-utils >"$work/tools.log" 2>&1 ||
    { tail -n 30 "$work/tools.log"; fail "the test tools did not install"; exit 1; }
dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-before.txt"
snapshot >"$work/files-before.txt"
say "$(wc -l <"$work/files-before.txt") files and folders before the package"

# 1. Install as the README says, from the folder where the package is: apt
# pulls every dependency.
start=$(now)
if (cd "$(dirname "$deb")" && apt-get install -y "./$(basename "$deb")") >"$work/install.log" 2>&1; then
    say "apt-get install ./$(basename "$deb") (in $(dirname "$deb")): $(since "$start") s"
else
    tail -n 40 "$work/install.log"
    fail "apt-get install $deb"
    exit 1
fi
dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-installed.txt"
pulled=$(LC_ALL=C comm -13 "$work/packages-before.txt" "$work/packages-installed.txt" | grep -vx tavik | wc -l)
say "  pulled in $pulled other packages; $(grep -E '^(Need to get|After this operation)' "$work/install.log" | tr '\n' ' ')"
version=$(dpkg-query -W -f='${Version}' tavik)
dpkg -L tavik | LC_ALL=C sort >"$work/package-files.txt"
say "  tavik $version: $(wc -l <"$work/package-files.txt") paths"
for f in /usr/bin/tavik /usr/bin/tavik-calc /usr/share/tavik/Tavik.hlp \
    /usr/share/applications/org.tavik.Tavik.desktop /usr/share/metainfo/org.tavik.Tavik.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.tavik.Tavik.svg /usr/share/icons/hicolor/48x48/apps/org.tavik.Tavik.png \
    /usr/share/man/man1/tavik.1.gz /usr/share/man/man1/tavik-calc.1.gz \
    /usr/bin/tavik-sky /usr/share/applications/org.tavik.TavikSky.desktop \
    /usr/share/icons/hicolor/scalable/apps/org.tavik.TavikSky.svg /usr/share/icons/hicolor/48x48/apps/org.tavik.TavikSky.png \
    /usr/share/man/man1/tavik-sky.1.gz \
    /usr/share/doc/tavik/copyright /usr/share/doc/tavik/changelog.gz /usr/share/tavik/de405.eph; do
    [[ -f $f ]] || fail "the package has no $f"
done

# 2. The README's tavik-calc example, exactly as printed there.
mkdir -p "$work/calc"
if (cd "$work/calc" && bash "$work/example.sh") >"$work/example.got" 2>"$work/example.err" &&
    cmp -s "$work/example.got" "$work/example.want"; then
    say "README example: tavik-calc printed the README's line exactly"
else
    fail "README example: tavik-calc printed '$(cat "$work/example.got" "$work/example.err")', the README says '$(cat "$work/example.want")'"
fi
# DE405 comes with the package: the Moon's events from it, nothing on stderr.
got=$(printf '2027\t3\t14\t12\t0\t1\t50\t10\tmoon\n' | tavik-calc --events --columns ephemeris 2>&1)
[[ $got == de405 ]] && say "tavik-calc --events: the Moon from DE405" ||
    fail "tavik-calc --events --columns ephemeris printed '$got' for the Moon, expected 'de405'"
got=$(tavik-calc --version 2>&1)
[[ $got == "tavik-calc $version" ]] && say "tavik-calc --version: $got" ||
    fail "tavik-calc --version printed '$got', expected 'tavik-calc $version'"
# The manual pages, through man (man-db, which the package recommends): man
# finds each by its name and shows it (from the file it found: a page shown
# by name would also be kept formatted in man's cache, /var/cache/man).
for page in tavik tavik-calc tavik-sky; do
    if found=$(man -w "$page" 2>"$work/man.err") && man -P cat -l "$found" 2>>"$work/man.err" | grep -q '^NAME'; then
        say "man $page: shows $found"
    else
        fail "man $page: $(head -n 3 "$work/man.err")"
    fi
done
man_version=$(zcat /usr/share/man/man1/tavik-calc.1.gz | sed -n '1s/.*"Tavik \([^"]*\)".*/\1/p')
[[ $man_version == "$version" ]] || fail "the manual page says version '$man_version', the package $version"
grep -q "<release version=\"$version\"" /usr/share/metainfo/org.tavik.Tavik.metainfo.xml ||
    fail "the metainfo has no release $version"

# 3. The window on a virtual display, and its help from the installed place.
# Xvfb picks a free display itself (the root shares the machine's abstract
# X sockets) and writes its number once it accepts connections.  It takes
# only clients with a cookie made for it, as scripts/xvfb-sandbox.sh's
# display does, since the machine's other users reach those sockets too;
# the cookie goes to xauth on its standard input, never on a command line.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
(umask 077 && : >"$work/xvfb.auth" &&
    printf 'add :0 MIT-MAGIC-COOKIE-1 %s\n' "$cookie" | xauth -q -f "$work/xvfb.auth" source -) ||
    { fail "xauth could not write the display's cookie"; exit 1; }
Xvfb -displayfd 3 -auth "$work/xvfb.auth" -nolisten tcp -screen 0 1280x1024x24 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for ((i = 0; i < 300; i++)); do [[ -s $work/xvfb.display ]] && break; sleep 0.1; done
[[ -s $work/xvfb.display ]] || { cat "$work/xvfb.log"; fail "Xvfb did not start within 30 s"; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$work/xvfb.display")
export XAUTHORITY=$work/xauthority
(umask 077 && : >"$XAUTHORITY" &&
    printf 'add %s MIT-MAGIC-COOKIE-1 %s\n' "$DISPLAY" "$cookie" | xauth -q -f "$XAUTHORITY" source -) ||
    { fail "xauth could not write $XAUTHORITY"; exit 1; }
unset cookie
if XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1; then
    fail "Xvfb on $DISPLAY takes a client without its cookie"
fi
xdpyinfo >/dev/null 2>&1 || { cat "$work/xvfb.log"; fail "Xvfb on $DISPLAY does not answer"; exit 1; }
# A folder without Tavik.hlp and a home of its own, as a user starting it
# from the menu would have.
mkdir -p "$work/run" "$work/home"
start=$(now)
(cd "$work/run" && HOME=$work/home exec tavik) >"$work/tavik.log" 2>&1 &
app=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kestrane$' 2>/dev/null | head -n 1)
if [[ -n $win ]]; then
    say "tavik: window 'Kestrane' shown $(since "$start") s after start ($(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} /Map State:/ {m=$3} END {print w "x" h ", " m}'))"
    # Info is the second menu: open File with a click, move right to Info,
    # then up to its last item, Help (from the first item, or from none).
    xdotool windowfocus --sync "$win"
    sleep 0.5
    xdotool mousemove --window "$win" 16 10 click 1
    sleep 0.5
    xdotool key --delay 100 Right Up Return
    help=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kestrane Help$' 2>/dev/null | head -n 1)
    missing=$(xdotool search --onlyvisible --name '^Help$' 2>/dev/null | head -n 1)
    if [[ -n $help && -z $missing && ! -e $work/run/Tavik.hlp && ! -e /usr/bin/Tavik.hlp ]]; then
        say "help: Info > Help opened Tavik.hlp from /usr/share/tavik"
    else
        fail "help: Info > Help did not open Tavik.hlp (help window: '${help}', 'Help' box: '${missing}')"
    fi
else
    fail "tavik: no window captioned Kestrane within 60 s"
    cat "$work/tavik.log"
fi
kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
# tavik-sky as its menu entry starts it, with the home's own settings.
start=$(now)
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.tavik.TavikSky.desktop)
(cd "$work/run" && HOME=$work/home exec $exec_line) >"$work/tavik-sky.log" 2>&1 &
app=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --name 'Tavik Sky$' 2>/dev/null | head -n 1)
if [[ -n $win ]]; then
    say "tavik-sky: window '$(xdotool getwindowname "$win")' shown $(since "$start") s after start from its menu entry"
else
    fail "tavik-sky: no window titled Tavik Sky within 60 s"
    cat "$work/tavik-sky.log"
fi
kill "$app" 2>/dev/null; wait "$app" 2>/dev/null
kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
# Started as root without a session's runtime folder, it makes its own and
# says nothing of it.
if grep -q 'XDG_RUNTIME_DIR' "$work/tavik.log"; then
    fail "tavik, started without XDG_RUNTIME_DIR, printed: $(grep 'XDG_RUNTIME_DIR' "$work/tavik.log")"
else
    say "tavik: no line about XDG_RUNTIME_DIR (started as root without one)"
fi

# 4. Purge: nothing of the package may stay.
start=$(now)
if apt-get purge -y tavik >"$work/purge.log" 2>&1; then
    say "apt-get purge tavik: $(since "$start") s"
else
    tail -n 40 "$work/purge.log"
    fail "apt-get purge tavik"
fi
dpkg-query -W -f='${db:Status-Abbrev}' tavik 2>/dev/null | grep -q . &&
    fail "dpkg still knows tavik: $(dpkg-query -W -f='${db:Status-Abbrev}' tavik)"
snapshot >"$work/files-after-purge.txt"
# The package's paths that were not there before and are there now, unless a
# package still installed (a dependency) owns them too, such as the icon
# theme's folders; and any new path named after the program.
LC_ALL=C comm -13 "$work/files-before.txt" "$work/package-files.txt" >"$work/package-new.txt"
: >"$work/left.txt"
while IFS= read -r path; do
    dpkg -S "$path" >/dev/null 2>&1 && continue
    echo "$path" >>"$work/left.txt"
done < <(LC_ALL=C comm -12 "$work/package-new.txt" "$work/files-after-purge.txt")
LC_ALL=C comm -13 "$work/files-before.txt" "$work/files-after-purge.txt" | grep -i tavik >>"$work/left.txt"
if [[ -s $work/left.txt ]]; then
    fail "after the purge $(LC_ALL=C sort -u "$work/left.txt" | wc -l) paths of the package are left:"
    LC_ALL=C sort -u "$work/left.txt" | sed 's/^/    /'
else
    shared=$(LC_ALL=C comm -12 "$work/package-new.txt" "$work/files-after-purge.txt" | wc -l)
    say "  none of the package's $(wc -l <"$work/package-new.txt") new paths is left (but $shared folders the dependencies still own), no path named tavik"
fi

# 5. The dependencies go too (autoremove, then whatever apt keeps because a
# package that was there before suggests it): the root's packages are as
# before, and the files that differ are listed (left by the dependencies'
# own maintainer scripts, not by this package).
start=$(now)
apt-get autoremove --purge -y >"$work/autoremove.log" 2>&1 || fail "apt-get autoremove --purge"
dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-after.txt"
kept=$(LC_ALL=C comm -13 "$work/packages-before.txt" "$work/packages-after.txt" | tr '\n' ' ')
if [[ -n $kept ]]; then
    say "  autoremove kept: $kept(purged now)"
    # shellcheck disable=SC2086  # package names
    apt-get purge -y $kept >>"$work/autoremove.log" 2>&1 || fail "apt-get purge $kept"
    dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-after.txt"
fi
cmp -s "$work/packages-before.txt" "$work/packages-after.txt" ||
    fail "the packages differ from before: $(LC_ALL=C comm -3 "$work/packages-before.txt" "$work/packages-after.txt" | tr -d '\t' | tr '\n' ' ')"
snapshot >"$work/files-after.txt"
LC_ALL=C comm -3 "$work/files-before.txt" "$work/files-after.txt" >"$work/files-diff.txt"
say "removing the $pulled dependencies: $(since "$start") s; files and folders before: $(wc -l <"$work/files-before.txt"), after: $(wc -l <"$work/files-after.txt"), differing: $(wc -l <"$work/files-diff.txt")"
if [[ -s $work/files-diff.txt ]]; then
    say "  differing paths (left-aligned: only before; indented: only after):"
    sed 's/^/    /' "$work/files-diff.txt"
fi
if grep -i tavik "$work/files-diff.txt" || LC_ALL=C comm -12 "$work/package-new.txt" <(tr -d '\t' <"$work/files-diff.txt" | LC_ALL=C sort) | grep .; then
    fail "paths of the package are left after the dependencies went too"
fi
exit "$failed"
