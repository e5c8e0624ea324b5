# SPDX-License-Identifier: MIT
# The Debian 12 packages that building, running and testing listfill need: the one list of them.
# Sourced by run.sh, bench.sh and test.sh from the top of the source tree.
LISTFILL_PACKAGES=(
    # build
    cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    # build: the translations (lupdate, lrelease) and the icon's sizes drawn from its drawing
    qt6-tools-dev qt6-l10n-tools librsvg2-bin
    # run: the window system plugins (X and others; Wayland), the gothic face that stands in for the
    # window's font, and Qt's own words in the user's language
    qt6-qpa-plugins qt6-wayland fonts-ipafont-gothic qt6-translations-l10n
    # test and benchmark
    libgtest-dev libgmock-dev qt6-base-private-dev
    xvfb xauth python3 python3-xlib
    at-spi2-core dbus-daemon python3-gi gir1.2-atspi-2.0
    weston fonts-dejavu-core
    # the screen reader that the real-window accessibility test runs
    orca
    # test: the validators of the installed files, and the Japanese locale's source for localedef
    desktop-file-utils appstream man-db file locales
    # the Debian package (dpkg-shlibdeps), its check, and its test in a clean Debian root
    dpkg-dev lintian debootstrap
    # the session manager that the session test drives, and prlimit for the memory test
    libsm-dev libice-dev util-linux
)

install_missing_packages() {
    local missing=() package
    for package in "${LISTFILL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' \
            || missing+=("$package")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# Installs what is missing, then configures the release preset and builds the targets given in it.
build_release_target() {
    install_missing_packages
    cmake --preset release >/dev/null
    cmake --build --preset release --target "$@"
}
