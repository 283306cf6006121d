# Sourced by run.sh and test.sh: installs the Debian packages that are missing, and nothing
# when all are there. Root installs directly, anyone else through sudo.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || {
            echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
            return 1
        }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building the program needs. Qt Charts' CMake package needs Qt OpenGL's, which
# qt6-charts-dev does not pull in on Debian 12. The translation tools build the catalogues; Qt's
# own catalogues (qt6-translations-l10n) give its standard buttons the desktop's language.
BUILD_PACKAGES=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libmosquitto-dev qtkeychain-qt6-dev libxtst-dev fonts-dejavu-core scdoc man-db qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
# What the tests need besides: a session bus, an X server for the window tests, clang for the
# fuzzers, and the softphone baresip, its private broker mosquitto and sipp as its remote party
# for the SIP line tests, the registrar Kamailio for the SIP registration tests, a desktop keyring
# for the SIP passwords, D-Bus for Python for the automation example, and for the site's broker
# tests mosquitto again with its clients (mosquitto_sub, mosquitto_pub) and openssl for the
# certificates of its TLS listener. The Debian packages are made with CPack and dpkg's tools and
# checked with lintian, AppStream's and the desktop entries' validators and systemd-analyze.
TEST_PACKAGES=(dpkg-dev file binutils lintian appstream desktop-file-utils systemd dbus xvfb xauth libxtst-dev x11-utils clang libclang-rt-14-dev baresip-core mosquitto mosquitto-clients openssl sip-tester kamailio poppler-utils gnome-keyring python3-dbus python3-gi)
