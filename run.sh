#!/usr/bin/env bash
# Builds the monitor and starts it on its embedded defaults: the simulated lines, with the demo
# calls, and the per-user settings file. Arguments replace the defaults and go to the program
# (for example ./run.sh --settings, or ./run.sh --help). Ctrl-C stops the monitor.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_TESTS=OFF -DMORVEK_BENCH=OFF >/dev/null
cmake --build build-run -j2
# On a desktop the call table opens; without a display the monitor runs headless, its log and
# its call table's rows on standard error.
if [ $# -eq 0 ]; then
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        set -- --demo
    else
        set -- --headless --demo
    fi
fi
exec ./build-run/bin/morvek-tapi-monitor "$@"
