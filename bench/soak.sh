#!/bin/sh
# Soak benchmark (not part of ./test.sh): the headless server for 10 minutes with 50 LAN clients
# that come and go, 200,000 calls from the simulated lines and 20,000 names, then kill -9.
# Usage: bench/soak.sh [BUILD_DIR] [soak.py options]
set -e
here=$(dirname "$0")
build=${1:-$here/../build-release}
[ $# -gt 0 ] && shift
exec python3 "$here/soak.py" "$build/bin/morvek-tapi-monitor" "$build/bin/morvek-line" "$@"
