#!/usr/bin/env bash
# Starts the real program under a real X server (Xvfb) with an empty settings store:
# checks the title, closes it through its menu and checks the stored main-window values,
# then starts it again and ends it with SIGTERM, which must end it cleanly within 2 s.
set -euo pipefail
app=${1:?usage: app_under_x.sh path/to/tarnwick}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# Leak checks belong to the unit tests; here the X and font libraries' own caches would count.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
settings="$XDG_CONFIG_HOME/tarnwick/settings.json"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

title="Tarnwick - FireBird Database Manager Tool"
find_window() {
  local wid=""
  for _ in $(seq 1 200); do
    wid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
wait_exit() { # pid seconds -> exit status, or 124 on time-out
  local pid=$1 limit=$2 waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.05
    waited=$((waited + 5))
    [ "$waited" -ge $((limit * 100)) ] && return 124
  done
  wait "$pid"
}

# Run 1: title, close through File > Exit, stored values.
"$app" >"$work/run1.log" 2>&1 &
app_pid=$!
wid=$(find_window) || { cat "$work/run1.log" >&2; fail "no window titled '$title'"; }
[ "$(xdotool getwindowname "$wid")" = "$title" ] || fail "title is '$(xdotool getwindowname "$wid")'"
echo "window up: $title"
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key Up Return
status=0
wait_exit "$app_pid" 10 || status=$?
app_pid=""
[ "$status" -eq 0 ] || { cat "$work/run1.log" >&2; fail "closing through File > Exit gave status $status"; }
for name in Filter DefaultTable DefaultTableTopIndex DefaultDB InternalTables DefaultComboFilter; do
  grep -q "\"$name\"" "$settings" || fail "value $name not stored at close"
done
echo "closed through the menu; six values stored"

# Run 2: SIGTERM ends it within 2 seconds, cleanly, storing the values again.
rm -f "$settings"
"$app" >"$work/run2.log" 2>&1 &
app_pid=$!
find_window >/dev/null || { cat "$work/run2.log" >&2; fail "no window on the second run"; }
kill -TERM "$app_pid"
status=0
wait_exit "$app_pid" 2 || status=$?
[ "$status" -ne 124 ] || fail "still running 2 s after SIGTERM"
app_pid=""
[ "$status" -eq 0 ] || { cat "$work/run2.log" >&2; fail "SIGTERM exit status $status"; }
grep -q '"DefaultComboFilter"' "$settings" || fail "values not stored after SIGTERM"
echo "SIGTERM ended it cleanly within 2 s"
