# Test settings shared by the test scripts (sourced, not run).
# The SYSDBA password of the test server is a test setting; the program never holds one.
export TARNWICK_TEST_FB_HOST=${TARNWICK_TEST_FB_HOST:-127.0.0.1}
export TARNWICK_TEST_FB_PORT=${TARNWICK_TEST_FB_PORT:-3050}
export TARNWICK_TEST_FB_PASSWORD=${TARNWICK_TEST_FB_PASSWORD:-tarnwick-test}
export TARNWICK_TEST_FB_DATADIR=${TARNWICK_TEST_FB_DATADIR:-/var/lib/tarnwick-test}
