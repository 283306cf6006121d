#!/usr/bin/env bash
# Builds the monitor and starts it. Arguments are passed on to the program
# (for example ./run.sh --settings, or ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_TESTS=OFF >/dev/null
cmake --build build-run -j2
exec ./build-run/bin/morvek-tapi-monitor "$@"
