#!/usr/bin/env bash
# Starts or stops the Firebird server the tests reach over TCP on 127.0.0.1.
#   firebird-server.sh start   sets the test SYSDBA password, starts the server as user firebird
#   firebird-server.sh stop    stops the server started here, by its PID
# Settings come from scripts/test-env.sh (password, port, data folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=test-env.sh
source "$here/test-env.sh"

PIDFILE=/tmp/tarnwick-fbserver.pid
LOGFILE=/tmp/tarnwick-fbserver.log
CONF=/etc/firebird/3.0/firebird.conf
SECDB=/var/lib/firebird/3.0/system/security3.fdb

running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid
  pid=$(cat "$PIDFILE")
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

port_open() { (exec 3<>"/dev/tcp/$TARNWICK_TEST_FB_HOST/$TARNWICK_TEST_FB_PORT") 2>/dev/null; }

set_conf() { # key value: one uncommented line per key
  local key=$1 value=$2
  if grep -qE "^[[:space:]]*$key[[:space:]]*=" "$CONF"; then
    sed -i -E "s|^[[:space:]]*$key[[:space:]]*=.*|$key = $value|" "$CONF"
  else
    printf '%s = %s\n' "$key" "$value" >>"$CONF"
  fi
}

stop() {
  local pid
  if pid=$(running_pid); then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
    echo "firebird server (pid $pid) stopped"
  fi
  rm -f "$PIDFILE"
}

start() {
  stop
  if port_open; then
    echo "port $TARNWICK_TEST_FB_PORT on $TARNWICK_TEST_FB_HOST is taken by a server this script did not start; stop it first" >&2
    exit 1
  fi
  [ -x /usr/sbin/firebird ] || { echo "firebird3.0-server is not installed (run scripts/deps.sh)" >&2; exit 1; }

  set_conf RemoteBindAddress "$TARNWICK_TEST_FB_HOST"
  set_conf RemoteServicePort "$TARNWICK_TEST_FB_PORT"

  # The security database takes the password while no server holds it open.
  mkdir -p /tmp/firebird
  printf "create or alter user SYSDBA password '%s';\ncommit;\n" "$TARNWICK_TEST_FB_PASSWORD" |
    isql-fb -q -user SYSDBA "$SECDB" >/dev/null
  chown -R firebird:firebird /tmp/firebird "$SECDB"

  mkdir -p "$TARNWICK_TEST_FB_DATADIR"
  chown firebird:firebird "$TARNWICK_TEST_FB_DATADIR"
  chmod 0770 "$TARNWICK_TEST_FB_DATADIR"

  setsid setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird >"$LOGFILE" 2>&1 </dev/null &
  echo $! >"$PIDFILE"
  for _ in $(seq 1 150); do
    if port_open; then
      echo "firebird server (pid $(cat "$PIDFILE")) listening on $TARNWICK_TEST_FB_HOST:$TARNWICK_TEST_FB_PORT"
      return 0
    fi
    running_pid >/dev/null || break
    sleep 0.2
  done
  echo "firebird server did not start; its output:" >&2
  cat "$LOGFILE" >&2 || true
  stop
  exit 1
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
