#!/usr/bin/env bash
# Runs bus_hostile.py against a headless monitor (Release build) on a private session bus, in a
# private folder of its own. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ "${MORVEK_BENCH_BUS:-}" != 1 ]; then
    exec env MORVEK_BENCH_BUS=1 dbus-run-session -- "$0" "$@"
fi
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEK_TESTS=OFF >/dev/null
cmake --build build-release -j2 >/dev/null
work=$(mktemp -d)
trap 'kill $monitor 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config VOVOZARURA=$work/private
mkdir -p "$VOVOZARURA"
build-release/bin/morvek-tapi-monitor --headless 2>"$work/monitor.log" &
monitor=$!
for _ in $(seq 50); do build-release/bin/morvek-line list >/dev/null 2>&1 && break; sleep 0.2; done
APP_SECONDS=${APP_SECONDS:-60} /usr/bin/python3 bench/bus_hostile.py build-release/bin/morvek-line "$VOVOZARURA/Calls.TXT" "$monitor"
grep -c "failed 3 times in a row; it is detached" "$work/monitor.log" | sed 's/^/log lines "detached": /'
