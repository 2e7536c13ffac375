# Test settings shared by the test scripts (sourced, not run).
# The SYSDBA password of the test server is a test setting; the program never holds one.
export TARNWICK_TEST_FB_HOST=${TARNWICK_TEST_FB_HOST:-127.0.0.1}
export TARNWICK_TEST_FB_PORT=${TARNWICK_TEST_FB_PORT:-3050}
export TARNWICK_TEST_FB_PASSWORD=${TARNWICK_TEST_FB_PASSWORD:-tarnwick-test}
export TARNWICK_TEST_FB_DATADIR=${TARNWICK_TEST_FB_DATADIR:-/var/lib/tarnwick-test}
# The Firebird 4 server of scripts/firebird4-server.sh, from a Debian 13 root in a folder; its data folder is a
# path inside that root, as the server sees it.
export TARNWICK_TEST_FB4_HOST=${TARNWICK_TEST_FB4_HOST:-127.0.0.1}
export TARNWICK_TEST_FB4_PORT=${TARNWICK_TEST_FB4_PORT:-3051}
export TARNWICK_TEST_FB4_PASSWORD=${TARNWICK_TEST_FB4_PASSWORD:-tarnwick-test4}
export TARNWICK_TEST_FB4_ROOT=${TARNWICK_TEST_FB4_ROOT:-/var/lib/tarnwick-fb4/root}
export TARNWICK_TEST_FB4_DATADIR=${TARNWICK_TEST_FB4_DATADIR:-/var/lib/tarnwick-test}
