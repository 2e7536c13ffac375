#!/usr/bin/env bash
# A Firebird 4 server for the tests, from a minimal Debian 13 root in a folder (Debian 12 packages only 3.0).
#   firebird4-server.sh setup   builds the root once (minutes); skipped when the root is already there
#   firebird4-server.sh start   sets the test SYSDBA password, starts the server as user firebird
#   firebird4-server.sh stop    stops the server started here, by its PID
# Settings come from scripts/test-env.sh (root folder, port, password, data folder inside the root).
# The Firebird 3 test server on its own port is left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=test-env.sh
source "$here/test-env.sh"

ROOT=$TARNWICK_TEST_FB4_ROOT
SUITE=trixie
PIDFILE=/tmp/tarnwick-fb4server.pid
LOGFILE=/tmp/tarnwick-fb4server.log
CONFDIR=$ROOT/etc/firebird/4.0
SECDB=/var/lib/firebird/4.0/system/security4.fdb
DONE=$ROOT/.tarnwick-root-ready

die() { echo "firebird4-server.sh: $*" >&2; exit 1; }

# The Debian archive this machine already installs from, read from its apt sources
# (deb822 .sources files and one-line .list files); security and ports archives do not carry the suite.
debian_archive() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
         /^[[:space:]]*$/ { if (deb && uri != "" && suites !~ /-security/) { print uri; done = 1; exit } deb = 0; uri = ""; suites = ""; next }
         /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
         /^URIs:/ { uri = $2 }
         /^Suites:/ { suites = $0 }
         END { if (!done && deb && uri != "" && suites !~ /-security/) print uri }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                       if ($(i + 1) !~ /-security/) print $i }' "$f"
  done
}

pick_archive() {
  local uri
  while read -r uri; do
    case "$uri" in
      *debian-security* | *security.debian.org*) continue ;;
      */debian | */debian/) echo "${uri%/}"; return 0 ;;
    esac
  done < <(debian_archive)
  return 1
}

in_root() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 chroot "$ROOT" "$@"; }

setup() {
  if [ -f "$DONE" ]; then
    echo "Firebird 4 root $ROOT is ready"
    return 0
  fi
  command -v debootstrap >/dev/null || die "debootstrap is not installed (run scripts/deps.sh)"
  [ "$(id -u)" -eq 0 ] || die "building the Firebird 4 root needs root (debootstrap, chroot)"
  local archive
  archive=$(pick_archive) || die "no Debian archive found in /etc/apt/sources.list or /etc/apt/sources.list.d"
  mkdir -p "$(dirname "$ROOT")"
  local log=$ROOT.setup.log

  # The base system goes in whole or not at all; an interrupted package step is taken up again.
  if [ ! -f "$ROOT/.tarnwick-base-ready" ]; then
    local partial=$ROOT.partial
    rm -rf "$partial" "$ROOT"
    echo "building a Debian $SUITE root in $ROOT from $archive (takes minutes)"
    debootstrap --variant=minbase "$SUITE" "$partial" "$archive" >"$log" 2>&1 ||
      die "debootstrap failed; see $log: $(tail -n 3 "$log" | tr '\n' ' ')"
    touch "$partial/.tarnwick-base-ready"
    mv "$partial" "$ROOT"
  fi

  # The packages' maintainer scripts would start a server on the default port: no service starts in here.
  printf '#!/bin/sh\nexit 101\n' >"$ROOT/usr/sbin/policy-rc.d"
  chmod 0755 "$ROOT/usr/sbin/policy-rc.d"
  # The server package's postinst reads /proc while it configures.
  mount -t proc proc "$ROOT/proc" || die "could not mount /proc inside $ROOT"
  trap 'umount "$ROOT/proc" 2>/dev/null || true' EXIT
  echo "installing firebird4.0-server and firebird4.0-utils into the root"
  {
    in_root dpkg --configure -a &&
      in_root apt-get -q update &&
      in_root apt-get -q install -y --no-install-recommends firebird4.0-server firebird4.0-utils
  } >>"$log" 2>&1 ||
    die "installing firebird4.0-server into the root failed; see $log: $(tail -n 3 "$log" | tr '\n' ' ')"
  in_root apt-get -q clean >/dev/null 2>&1 || true
  umount "$ROOT/proc"
  trap - EXIT
  [ -x "$ROOT/usr/sbin/firebird" ] || die "no /usr/sbin/firebird in the root after installing"
  touch "$DONE"
  echo "Firebird 4 root ready in $ROOT"
}

running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid=$(cat "$PIDFILE")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

port_open() { (exec 3<>"/dev/tcp/$TARNWICK_TEST_FB4_HOST/$TARNWICK_TEST_FB4_PORT") 2>/dev/null; }

set_conf() { # file key value: one uncommented line per key
  local file=$1 key=$2 value=$3
  touch "$file"
  if grep -qE "^[[:space:]]*${key}[[:space:]]*=" "$file"; then
    sed -i -E "s|^[[:space:]]*${key}[[:space:]]*=.*|$key = $value|" "$file"
  else
    printf '%s = %s\n' "$key" "$value" >>"$file"
  fi
}

stop() {
  local pid
  if pid=$(running_pid); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
    echo "firebird 4 server (pid $pid) stopped"
  fi
  rm -f "$PIDFILE"
}

start() {
  stop
  [ -f "$DONE" ] || die "no Firebird 4 root in $ROOT (run: $0 setup)"
  if port_open; then
    die "port $TARNWICK_TEST_FB4_PORT on $TARNWICK_TEST_FB4_HOST is taken by a server this script did not start; stop it first"
  fi

  # Debian's firebird.conf includes service-port.conf, which sets the port again after it.
  set_conf "$CONFDIR/firebird.conf" RemoteBindAddress "$TARNWICK_TEST_FB4_HOST"
  set_conf "$CONFDIR/firebird.conf" RemoteServicePort "$TARNWICK_TEST_FB4_PORT"
  if [ -f "$CONFDIR/service-port.conf" ] || grep -q service-port.conf "$CONFDIR/firebird.conf"; then
    set_conf "$CONFDIR/service-port.conf" RemoteServicePort "$TARNWICK_TEST_FB4_PORT"
  fi

  # The security database takes the password while no server holds it open; the root's own isql opens it.
  mkdir -p "$ROOT/tmp/firebird"
  printf "create or alter user SYSDBA password '%s';\ncommit;\n" "$TARNWICK_TEST_FB4_PASSWORD" |
    in_root /usr/bin/isql-fb -q -user SYSDBA "$SECDB" >/dev/null ||
    die "could not set the SYSDBA password in the root's $SECDB"
  in_root chown -R firebird:firebird /tmp/firebird "$SECDB"

  local datadir=$ROOT$TARNWICK_TEST_FB4_DATADIR
  mkdir -p "$datadir"
  in_root chown firebird:firebird "$TARNWICK_TEST_FB4_DATADIR"
  chmod 0770 "$datadir"

  env -i "$(command -v setsid)" "$(command -v chroot)" --userspec=firebird:firebird "$ROOT" /usr/sbin/firebird >"$LOGFILE" 2>&1 </dev/null &
  echo $! >"$PIDFILE"
  for _ in $(seq 1 150); do
    if port_open; then
      echo "firebird 4 server (pid $(cat "$PIDFILE")) listening on $TARNWICK_TEST_FB4_HOST:$TARNWICK_TEST_FB4_PORT"
      return 0
    fi
    running_pid >/dev/null || break
    sleep 0.2
  done
  echo "firebird 4 server did not start; its output:" >&2
  cat "$LOGFILE" >&2 || true
  stop
  exit 1
}

case "${1:-}" in
  setup) setup ;;
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 setup|start|stop" >&2; exit 2 ;;
esac
