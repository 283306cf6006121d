#!/usr/bin/env bash
# Builds and runs every test, headless, under its own session bus and temporary XDG folders:
#   1. the fuzz targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer), each for a bounded time;
#   2. the base and core without the windows, under both sanitizers;
#   3. everything with GCC, warnings as errors;
#   4. the Debian packages, built from a Release build of their own and checked (packaging/test-packages.sh).
# ./test.sh --quick runs only the third.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
quick=0
[ "${1:-}" = "--quick" ] && quick=1

run_ctest() {
    local build=$1; shift
    local runtime
    runtime=$(mktemp -d)
    chmod 0700 "$runtime"
    XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
        dbus-run-session -- ctest --test-dir "$build" --output-on-failure -j2 "$@"
    rm -rf "$runtime"
}

if [ $quick -eq 0 ]; then
    echo "== Fuzz targets (clang)"
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMORVEK_UI=OFF -DMORVEK_FUZZ=ON -DMORVEK_TESTS=OFF >/dev/null
    cmake --build build-fuzz -j2
    for target in build-fuzz/bin/fuzz_*; do
        fuzz/run-fuzzer.sh "$target" "${MORVEK_FUZZ_SECONDS:-60}"
    done

    echo "== Base and core without windows, AddressSanitizer and UndefinedBehaviorSanitizer"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVEK_UI=OFF \
        -DMORVEK_ASAN=ON -DMORVEK_UBSAN=ON -DMORVEK_WERROR=ON >/dev/null
    cmake --build build-asan -j2
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan
fi

echo "== Everything, warnings as errors"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVEK_WERROR=ON >/dev/null
cmake --build build -j2
run_ctest build

if [ $quick -eq 0 ]; then
    echo "== Debian packages"
    packaging/test-packages.sh
fi
