#!/usr/bin/env bash
# Builds the Debian packages from a Release build of their own (build-deb/, with ccache):
#   morvek-tapi-monitor, libmorvek-tapi-monitor1, libmorvek-tapi-monitor-dev
# into build-deb/packages/, and prints their paths. Debian's hardening flags (dpkg-buildflags)
# go into the build; dpkg-shlibdeps finds the dependencies.
#   packaging/make-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-deb}")
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DMORVEK_TESTS=OFF -DMORVEK_BENCH=OFF -DMORVEK_DEBIAN_DOCS=ON \
    -DMORVEK_SYSTEMD_SYSTEM_UNIT_DIR=/lib/systemd/system >/dev/null
cmake --build "$build" -j2
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B "$PWD/packages" >/dev/null)
rm -rf "$build/packages/_CPack_Packages"
ls "$build/packages/"*.deb
