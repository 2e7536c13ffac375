#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarnwick. On the first run it creates an
# embedded demo database and opens the program on it; later runs start as left.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/deps.sh
bash scripts/build.sh

data_home=${XDG_DATA_HOME:-$HOME/.local/share}/tarnwick
demo="$data_home/demo.fdb"
args=()
if [ ! -f "$demo" ]; then
  mkdir -p "$data_home"
  bash scripts/make-demo-db.sh "$demo"
  args=("$demo")
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; starting Tarnwick on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/src/app/tarnwick" "${args[@]}"
fi
exec "$root/build/src/app/tarnwick" "${args[@]}"
