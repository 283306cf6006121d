#!/usr/bin/env bash
# Runs one test program in folders of its own, so that no test sees another's settings,
# documents or session bus, and nothing touches the real user's files.
#   run-isolated.sh plain|dbus|xvfb PROGRAM [ARGS...]
set -euo pipefail
launcher=$1; shift
root=$(mktemp -d "${TMPDIR:-/tmp}/morvek-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
export HOME="$root/home"
export XDG_CONFIG_HOME="$root/config"
export XDG_DATA_HOME="$root/data"
export XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
export TMPDIR="$root/tmp"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset VOVOZARURA DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
case "$launcher" in
    plain) "$@" ;;
    dbus) dbus-run-session -- "$@" ;;
    xvfb) QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" dbus-run-session -- "$@" ;;
    *) echo "run-isolated.sh: unknown launcher '$launcher'" >&2; exit 2 ;;
esac
