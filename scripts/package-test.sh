#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package's own test, of the commit checked out (HEAD): builds its Debian package in two fresh clones,
# in folders of different lengths and with another time zone and umask, and checks that the .deb files
# of the two (the package and its debug symbols) are byte for byte the same; then runs the package's autopkgtest (debian/tests) on one of them in
# a clean root of this machine's Debian release (whose libraries the package was built against), which
# autopkgtest's unshare backend unpacks from a tarball that mmdebstrap makes (kept in
# build/package-test-root/ for a day), and throws away after. Takes a few minutes, most
# of them in the two builds and in installing the package's dependencies in the root.
#
# The unshare backend runs the root in a user namespace, for which the user needs subordinate ids in
# /etc/subuid and /etc/subgid; where they have none, as root on a fresh machine, they are added (with
# sudo when not root), as adduser adds them for every new user. The root comes from the archives that this
# machine's apt uses, with their updates and security suites (MIRROR=<url> chooses the main one), and
# takes nothing of this machine's apt or dpkg settings.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_build_deps
started=$SECONDS
work=build/package-test
rm -rf "$work"
mkdir -p "$work"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=listfill_${version}_${arch}.deb

# Builds the package in a fresh clone in folder $1, with umask $2 and time zone $3, and cleans the tree
# after. The tests are left out: scripts/test.sh runs them, and the package is the same without them.
build_in_clone() {
    local folder=$1 mask=$2 zone=$3
    git clone --quiet --no-local --no-hardlinks . "$folder/listfill"
    (cd "$folder/listfill" && umask "$mask" && TZ=$zone DEB_BUILD_OPTIONS=nocheck \
        dpkg-buildpackage -us -uc -b -Pnocheck --post-clean >../build.log 2>&1) \
        || { tail -30 "$folder/build.log"; echo "FAILED: the package build in $folder"; exit 1; }
}
echo "== two builds of $(git rev-parse --short HEAD), in two fresh clones (their output: $work/*/build.log)"
build_in_clone "$work/first" 0022 UTC
build_in_clone "$work/a-second-clone-at-a-longer-path" 0002 Pacific/Kiritimati
for package in "$work"/first/*.deb; do
    name=$(basename "$package")
    (cd "$work" && sha256sum "first/$name" "a-second-clone-at-a-longer-path/$name")
    cmp --quiet "$package" "$work/a-second-clone-at-a-longer-path/$name" \
        || { echo "FAILED: the two builds of one commit make different $name"; exit 1; }
done

# The clean root, as a tarball; autopkgtest's own sbuild-style cache is not used, so that the test keeps
# to this tree.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?this machine names no Debian release}")
root=$PWD/build/package-test-root/$release-$arch.tar
if [ -z "$(find "$root" -mmin -1440 2>/dev/null)" ]; then
    echo "== a clean Debian $release root, by mmdebstrap"
    mapfile -t sources < <(release_sources "$release")
    rm -rf "$(dirname "$root")"
    mkdir -p "$(dirname "$root")"
    # (mmdebstrap tells a tarball from a folder by the name's ending)
    mmdebstrap --quiet --variant=apt --include=apt-utils "$release" "${root%.tar}.partial.tar" "${sources[@]}"
    mv "${root%.tar}.partial.tar" "$root"
fi
user=$(id -un)
if ! grep -q "^$user:" /etc/subuid || ! grep -q "^$user:" /etc/subgid; then
    echo "== subordinate user and group ids for $user, which autopkgtest's unshare backend maps the root's onto"
    start=$(cat /etc/subuid /etc/subgid 2>/dev/null | awk -F: 'BEGIN { end = 100000 }
        $2 + $3 > end { end = $2 + $3 } END { print end }')
    "${as_root[@]}" usermod --add-subuids "$start-$((start + 65535))" --add-subgids "$start-$((start + 65535))" "$user"
fi

echo "== autopkgtest in a clean Debian $release root (its output goes to $work/autopkgtest.log)"
status=0
autopkgtest --apt-upgrade --no-built-binaries --output-dir "$work/autopkgtest" --summary-file "$work/summary" \
    "$work/first/$deb" "$work/first/listfill/" -- unshare --release "$release" --arch "$arch" --tarball "$root" \
    >"$work/autopkgtest.log" 2>&1 || status=$?
cat "$work/summary" 2>/dev/null || tail -30 "$work/autopkgtest.log"
[ "$status" -eq 0 ] || { echo "FAILED: autopkgtest, exit status $status (see $work/autopkgtest.log)"; exit 1; }
echo "package test passed in $((SECONDS - started)) s"
