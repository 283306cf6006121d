#!/usr/bin/env bash
# Installs the project from its build tree into a fresh prefix, builds the C++ example against
# that install through find_package(MorvekTapiMonitor), and runs it.
#   run-library-example.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/morvek-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
# The bus starts the monitor from where it was installed, not from the configured prefix.
grep -qx "Exec=$prefix/bin/morvek-tapi-monitor --automation" "$prefix/share/dbus-1/services/com.morvek.TapiMonitor.service"
test -f "$prefix/share/doc/morvek-tapi-monitor/README.md"
test -f "$prefix/lib/cmake/MorvekTapiMonitor/MorvekTapiMonitorConfig.cmake" ||
    test -n "$(find "$prefix" -name MorvekTapiMonitorConfig.cmake)"
cmake -S "$source/examples/cpp" -B "$prefix/example-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/example-build" >/dev/null
output=$("$prefix/example-build/morvek-library-example")
echo "$output"
grep -q '^call: Call finished  from Anna Berg (0301234567)$' <<<"$output"
grep -q '^concatenated: Morvek TAPI Monitor (19 bytes)$' <<<"$output"
grep -q '^keys: down 16, down 65, up 65, up 16, down 16, down 66, up 66, up 16, down 67, up 67, down 13, up 13$' <<<"$output"
