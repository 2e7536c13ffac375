#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan) and runs every
# test through ctest, with Firebird 3 and Firebird 4 servers on 127.0.0.1 for the tests that need one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/deps.sh

build=${TARNWICK_TEST_BUILD_DIR:-$root/build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_SANITIZE=ON -DTARNWICK_WERROR=ON -DTARNWICK_BENCH=ON
cmake --build "$build" -j"$(nproc)"

# shellcheck source=test-env.sh
source scripts/test-env.sh
trap 'bash "$root/scripts/firebird-server.sh" stop; bash "$root/scripts/firebird4-server.sh" stop' EXIT
bash scripts/firebird-server.sh start
# Firebird 4 from a Debian 13 root in a folder: built once (minutes), then started in a second.
bash scripts/firebird4-server.sh setup
bash scripts/firebird4-server.sh start

# The client library keeps some process-wide allocations until exit; they are not ours.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$build"
ctest --output-on-failure --timeout 600 -j2 "$@"
