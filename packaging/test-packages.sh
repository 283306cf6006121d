#!/usr/bin/env bash
# Builds the Debian packages (packaging/make-deb.sh) and checks them as an installation sees them:
# unpacked into a scratch root, their files, their control data, lintian (no error; warnings are
# shown), the AppStream data, the desktop entry, both systemd units (verify, and the system
# unit's exposure), and the manual pages.
#   packaging/test-packages.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

mapfile -t debs < <(packaging/make-deb.sh "$@" | grep '\.deb$')
root=$(mktemp -d "${TMPDIR:-/tmp}/morvek-debroot.XXXXXX")
trap 'rm -rf "$root"' EXIT
declare -A deb_of
for deb in "${debs[@]}"; do
    name=$(dpkg-deb -f "$deb" Package)
    deb_of[$name]=$deb
    dpkg-deb -x "$deb" "$root"
done
for name in morvek-tapi-monitor libmorvek-tapi-monitor1 libmorvek-tapi-monitor-dev; do
    [ -n "${deb_of[$name]:-}" ] || fail "no package $name"
done
[ $failed -eq 0 ] || exit 1

echo "== Files"
expect() {
    local package=$1; shift
    local listing
    listing=$(dpkg-deb -c "${deb_of[$package]}" | awk '{print $6}' | sed 's#^\./#/#')
    for path in "$@"; do
        grep -qxF "$path" <<<"$listing" || fail "$package lacks $path"
    done
}
expect morvek-tapi-monitor /usr/bin/morvek-tapi-monitor /usr/bin/morvek-line \
    /usr/share/applications/com.morvek.TapiMonitor.desktop \
    /usr/share/metainfo/com.morvek.TapiMonitor.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/morvek-tapi-monitor.svg \
    /usr/share/dbus-1/services/com.morvek.TapiMonitor.service \
    /usr/share/dbus-1/interfaces/com.morvek.TapiMonitor._TapiMonitor.xml \
    /usr/share/man/man1/morvek-tapi-monitor.1.gz /usr/share/man/man1/morvek-line.1.gz \
    /lib/systemd/system/morvek-tapi-monitor-server.service /usr/lib/systemd/user/morvek-tapi-monitor.service \
    /usr/share/doc/morvek-tapi-monitor/README.md /usr/share/doc/morvek-tapi-monitor/copyright \
    /usr/share/doc/morvek-tapi-monitor/changelog.gz
# The catalogues the build made are embedded in the program's code (resources under :/i18n, whose
# names are stored as UTF-16): each must be found in the unpacked program or library.
build=$(realpath -m "${1:-build-deb}")
while IFS= read -r catalogue; do
    python3 -c 'import sys
name = sys.argv[1].encode("utf-16-be")
sys.exit(0 if any(name in open(f, "rb").read() for f in sys.argv[2:]) else 1)' \
        "$(basename "$catalogue")" "$root"/usr/bin/* "$root"/usr/lib/*/libmorvek-tapi-monitor.so.* ||
        fail "morvek-tapi-monitor lacks the translation $(basename "$catalogue")"
done < <(find "$build" -name '*.qm' -not -path '*/_CPack_Packages/*')
libdir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expect libmorvek-tapi-monitor1 "$libdir/libmorvek-tapi-monitor.so.1" "$libdir/libmorvek-tapi-monitor.so.1.0.0" \
    /usr/share/doc/libmorvek-tapi-monitor1/copyright /usr/share/doc/libmorvek-tapi-monitor1/changelog.gz
expect libmorvek-tapi-monitor-dev "$libdir/libmorvek-tapi-monitor.so" \
    /usr/include/MorvekTapiMonitor/clsCallInfo.h \
    "$libdir/cmake/MorvekTapiMonitor/MorvekTapiMonitorConfig.cmake" \
    /usr/share/doc/libmorvek-tapi-monitor-dev/copyright
# Every file of the program's package but the library's belongs to one package only, and none
# names the build machine's folders.
dpkg-deb -c "${deb_of[libmorvek-tapi-monitor1]}" | grep -q '/include/' && fail "the library package holds headers"
grep -rlF "$PWD" "$root/usr/share" "$root/lib" && fail "installed files name the build folder"
soname=$(objdump -p "$root$libdir/libmorvek-tapi-monitor.so.1.0.0" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libmorvek-tapi-monitor.so.1 ] || fail "the library's SONAME is '$soname'"

echo "== Control data"
field() { dpkg-deb -f "${deb_of[$1]}" "$2"; }
field morvek-tapi-monitor Depends | grep -q 'libqt6core6' || fail "the program does not depend on Qt (dpkg-shlibdeps)"
field morvek-tapi-monitor Recommends | grep -q 'baresip-core' || fail "no Recommends of baresip-core"
field libmorvek-tapi-monitor-dev Depends | grep -q 'libmorvek-tapi-monitor1 (= ' ||
    fail "the dev package does not depend on its library's version"
dpkg-deb -I "${deb_of[libmorvek-tapi-monitor1]}" shlibs | grep -q '^libmorvek-tapi-monitor 1 ' ||
    fail "the library package has no shlibs"
for name in "${!deb_of[@]}"; do
    echo "$name: $(field "$name" Version); Depends: $(field "$name" Depends)"
done

echo "== lintian"
lintian_output=$(lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v 'running with root privileges' || true)
echo "$lintian_output"
grep -q '^E: ' <<<"$lintian_output" && fail "lintian reports errors"

echo "== AppStream, desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.morvek.TapiMonitor.metainfo.xml" ||
    fail "the AppStream data does not validate"
desktop-file-validate "$root/usr/share/applications/com.morvek.TapiMonitor.desktop" ||
    fail "the desktop entry does not validate"
grep -qx 'Icon=morvek-tapi-monitor' "$root/usr/share/applications/com.morvek.TapiMonitor.desktop" ||
    fail "the desktop entry names another icon"

echo "== systemd units"
# Verified where the package put the program: a copy of each unit starts the unpacked one.
export MANPATH="$root/usr/share/man"
runtime=$(mktemp -d)
chmod 0700 "$runtime"
mkdir "$root/verify"
for unit in lib/systemd/system/morvek-tapi-monitor-server.service usr/lib/systemd/user/morvek-tapi-monitor.service; do
    grep -qE '^ExecStart=/usr/bin/morvek-tapi-monitor( |$)' "$root/$unit" || fail "$unit starts another program"
    copy="$root/verify/$(basename "$unit")"
    sed "s#=/usr/bin/morvek-tapi-monitor#=$root/usr/bin/morvek-tapi-monitor#" "$root/$unit" >"$copy"
    scope=--system
    [[ $unit == */user/* ]] && scope=--user
    XDG_RUNTIME_DIR="$runtime" systemd-analyze "$scope" verify "$copy" || fail "systemd-analyze verify $unit"
done
rm -rf "$runtime"
exposure=$(systemd-analyze security --offline=yes "$root/lib/systemd/system/morvek-tapi-monitor-server.service" |
    grep 'Overall exposure level')
echo "$exposure"
grep -qE ': [0-9.]+ (SAFE|OK)' <<<"$exposure" || fail "the server unit's exposure is worse than OK"

echo "== Manual pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

[ $failed -eq 0 ] && echo "The packages are sound"
exit $failed
