#!/usr/bin/env bash
# Private CUPS server for tests: its own config, spool, logs and state, reachable
# only through the Unix socket DIR/cups.sock (no TCP port, no browsing, no
# DNS-SD), so it never meets a system cupsd.
#
#   cups-sandbox.sh start DIR [--no-printer]
#       Starts cupsd, waits until it answers and (unless --no-printer) adds the
#       default printer "TavikPDF" (cups-pdf backend) that writes one PDF per
#       job into DIR/pdf, named job_<job id>-<title>.pdf. A file appears there
#       only once it is complete.
#       Prints one line on stdout:  export CUPS_SERVER=DIR/cups.sock
#   cups-sandbox.sh add-printer DIR
#       Adds that default printer to the server already running in DIR (as a
#       user installs one while programs run; the server is not restarted).
#   cups-sandbox.sh stop DIR
#
# Needs root: the cups-pdf backend refuses to run otherwise. DIR must not
# contain white space. Outside /etc/cups/cups-pdf-tavik-*.conf (cups-pdf reads
# its settings only from /etc/cups) nothing of the system is changed.
set -euo pipefail

PRINTER=TavikPDF
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
CUPSD=/usr/sbin/cupsd

die() { echo "cups-sandbox: $*" >&2; exit 1; }

usage_error() {
    echo "usage: $0 start DIR [--no-printer] | add-printer DIR | stop DIR" >&2
    exit 2
}

# cups-pdf reads its settings from /etc/cups/cups-pdf-<instance>.conf, where
# <instance> is the part of the device URI after "cups-pdf:/". Each sandbox
# gets its own instance, named after its directory.
instance_of() {
    local hash
    hash=$(printf '%s' "$1" | sha1sum | cut -c1-12)
    echo "tavik-$hash"
}

# shellcheck source=scripts/sandbox-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/sandbox-lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$root/scripts/lib.sh"
help_if_asked "$0" "$@"
sandbox_name_failures cups-sandbox

reachable_by_lp() {
    setpriv --reuid=lp --regid=lp --clear-groups test -x "$1" 2>/dev/null
}

start() {
    local dir=$1 with_printer=$2
    [[ $(id -u) -eq 0 ]] || die "must run as root (the cups-pdf backend only runs as root)"
    [[ -x $CUPSD ]] || die "$CUPSD not found; run scripts/deps.sh"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd -P)
    [[ "$dir" != *[[:space:]]* ]] || die "DIR must not contain white space: $dir"
    (( ${#dir} < 90 )) || die "DIR is too long for a Unix socket path: $dir"

    if pid_alive "$dir/cupsd.pid"; then
        die "already running in $dir (pid $(cat "$dir/cupsd.pid"))"
    fi
    stop "$dir"
    rm -rf "$dir/log" "$dir/cups-pdf-spool" "$dir/pdf-partial"
    mkdir -p "$dir/log" "$dir/pdf" "$dir/pdf-partial"
    chmod 0755 "$dir" "$dir/pdf"

    # cupsd's filters run as user lp and need its configuration and spool. If
    # a parent of DIR is private, those live in a directory of their own.
    local srv=$dir
    if ! reachable_by_lp "$dir"; then
        srv=$(mktemp -d /tmp/tavik-cups.XXXXXX)
        chmod 0755 "$srv"
        echo "$srv" > "$dir/cups-root"
    fi
    rm -rf "${srv:?}/etc" "$srv/spool" "$srv/cache" "$srv/state"
    mkdir -p "$srv/etc/ppd" "$srv/spool/tmp" "$srv/cache" "$srv/state"
    local sock=$srv/cups.sock
    if [[ $srv != "$dir" ]]; then
        ln -s "$sock" "$dir/cups.sock"
    fi

    local inst
    inst=$(instance_of "$dir")
    echo "$inst" > "$dir/cups-pdf-instance"
    # Ghostscript writes into pdf-partial; the post-processing step then moves
    # the finished file into pdf/, so a PDF that shows up there is complete.
    cat > "$srv/etc/pdf-done" <<SCRIPT
#!/bin/sh
exec mv -f "\$1" "$dir/pdf/"
SCRIPT
    chmod 0755 "$srv/etc/pdf-done"
    # Label 1: every file is named job_<id>-<title>.pdf, also when the title
    # is empty. TitlePref 1: the job title wins over the document's own.
    cat > "/etc/cups/cups-pdf-$inst.conf" <<CONF
# Written by cups-sandbox.sh for the private CUPS server in $dir.
Out $dir/pdf-partial
AnonDirName $dir/pdf-partial
PostProcessing $srv/etc/pdf-done
Spool $dir/cups-pdf-spool
Log $dir/log
LogType 3
Grp lp
UserUMask 0022
AnonUMask 0022
Label 1
TitlePref 1
CONF

    cat > "$srv/etc/cups-files.conf" <<CONF
ServerRoot $srv/etc
RequestRoot $srv/spool
TempDir $srv/spool/tmp
CacheDir $srv/cache
StateDir $srv/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
LogFilePerm 0644
ConfigFilePerm 0644
FileDevice No
Sandboxing Relaxed
User lp
Group lp
SystemGroup root
CONF

    cat > "$srv/etc/cupsd.conf" <<CONF
LogLevel warn
MaxLogSize 0
Listen $sock
Browsing No
BrowseLocalProtocols none
BrowseWebIF No
WebInterface No
DefaultShared No
DefaultAuthType None
PreserveJobHistory No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
DefaultPolicy default
CONF

    if ! "$CUPSD" -t -c "$srv/etc/cupsd.conf" -s "$srv/etc/cups-files.conf" \
            >"$dir/log/cupsd-check" 2>&1; then
        cat "$dir/log/cupsd-check" >&2
        stop "$dir"
        die "cupsd rejected the generated configuration"
    fi

    # -f: stay in the foreground, so $! is cupsd itself.
    env -u CUPS_SERVER "$CUPSD" -f -c "$srv/etc/cupsd.conf" -s "$srv/etc/cups-files.conf" \
        </dev/null >>"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$dir/cupsd.pid"

    export CUPS_SERVER=$dir/cups.sock
    local i
    for ((i = 0; i < 200; i++)); do
        if ! pid_alive "$dir/cupsd.pid"; then
            tail -n 20 "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
            stop "$dir"
            die "cupsd exited during start-up"
        fi
        if [[ -S $sock ]] && lpstat -r >/dev/null 2>&1; then
            break
        fi
        sleep 0.1
    done
    lpstat -r >/dev/null 2>&1 || { stop "$dir"; die "cupsd did not answer within 20 s"; }

    if [[ $with_printer -eq 1 ]]; then
        # In a subshell: its failure (die) ends only that, and the server
        # is stopped before this script ends.
        ( add_printer "$dir" ) || { stop "$dir"; die "no printer, so the server is stopped"; }
    fi

    echo "export CUPS_SERVER=$dir/cups.sock"
}

# Adds the default printer to the server running in DIR.
add_printer() {
    local dir=$1 inst
    dir=$(cd "$dir" && pwd -P)
    pid_alive "$dir/cupsd.pid" || die "no server running in $dir"
    [[ -f $PPD ]] || die "$PPD missing; install printer-driver-cups-pdf"
    inst=$(cat "$dir/cups-pdf-instance")
    export CUPS_SERVER=$dir/cups.sock
    # pdftocairo turns the submitted PDF into PostScript for cups-pdf while
    # keeping the text extractable (pdftotext); the default renderer
    # (Ghostscript) turns text into unmapped Type 3 glyphs.
    # lpadmin warns that PPD drivers are deprecated; that is expected here.
    local status=0
    lpadmin -p "$PRINTER" -E -v "cups-pdf:/$inst" -P "$PPD" \
        -o pdftops-renderer-default=pdftocairo -o printer-is-shared=false \
        >"$dir/log/lpadmin.out" 2>&1 || status=$?
    grep -v 'deprecated' "$dir/log/lpadmin.out" >&2 || true
    ((status == 0)) || die "lpadmin could not add printer $PRINTER (status $status)"
    if ! { lpadmin -d "$PRINTER" && cupsenable "$PRINTER" && cupsaccept "$PRINTER" \
           && lpstat -p "$PRINTER" >/dev/null 2>&1; }; then
        die "could not make $PRINTER the default printer, enabled and accepting"
    fi
}

stop() {
    local dir=$1
    [[ -d "$dir" ]] || return 0
    dir=$(cd "$dir" && pwd -P)
    stop_pid_file "$dir/cupsd.pid" 100
    rm -f "$dir/cupsd.pid" "$dir/cups.sock"
    if [[ -f "$dir/cups-pdf-instance" ]]; then
        rm -f "/etc/cups/cups-pdf-$(cat "$dir/cups-pdf-instance").conf"
        rm -f "$dir/cups-pdf-instance"
    fi
    if [[ -f "$dir/cups-root" ]]; then
        local srv
        srv=$(cat "$dir/cups-root")
        [[ $srv == /tmp/tavik-cups.* ]] && rm -rf "$srv"
        rm -f "$dir/cups-root"
    fi
}

[[ $# -ge 2 ]] || usage_error
case "$1" in
    start)
        with_printer=1
        if [[ $# -eq 3 && $3 == --no-printer ]]; then
            with_printer=0
        elif [[ $# -ne 2 ]]; then
            usage_error
        fi
        start "$2" "$with_printer"
        ;;
    add-printer)
        [[ $# -eq 2 ]] || usage_error
        add_printer "$2"
        ;;
    stop)
        [[ $# -eq 2 ]] || usage_error
        stop "$2"
        ;;
    *) usage_error ;;
esac
