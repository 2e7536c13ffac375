#!/usr/bin/env bash
# Builds the program, tarnwick-cli and its manual page (release configuration) into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TESTS=OFF -DTARNWICK_BENCH=OFF -DTARNWICK_WERROR=OFF
cmake --build build -j"$(nproc)" --target tarnwick tarnwick-cli tarnwick-cli-manpage
