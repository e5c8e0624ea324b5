#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package, installs it with apt-get into a clean Debian 12 root made by debootstrap
# (minbase), and there starts the installed listfill from the PATH under Xvfb, checks its window and
# closes it, expecting exit code 0. Needs root (it uses sudo otherwise) and the Debian mirror that apt's
# sources name (or MIRROR=<url>); takes a few minutes, most of them in debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh
deb=$(echo build/release/listfill_*.deb)
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

# The URI that apt's sources give for suite $1 (bookworm, bookworm-security), in either format.
apt_source() {
    python3 - "$1" <<'PY'
import glob, re, sys
suite = sys.argv[1]
for name in glob.glob("/etc/apt/sources.list") + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    for line in open(name, errors="replace"):
        words = re.sub(r"\[[^]]*\]", "", line.split("#")[0]).split()
        if len(words) >= 3 and words[0] == "deb" and words[2] == suite:
            sys.exit(print(words[1]))
for name in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(name, errors="replace").read()):
        fields = dict(re.findall(r"^([\w-]+):[ \t]*(.*)$", stanza, re.M))
        if "deb" in fields.get("Types", "").split() and suite in fields.get("Suites", "").split():
            sys.exit(print(fields["URIs"].split()[0]))
PY
}
mirror=${MIRROR:-$(apt_source bookworm)}
mirror=${mirror:-http://deb.debian.org/debian}
security=$(apt_source bookworm-security)

work=$(mktemp -d "${TMPDIR:-/tmp}/listfill-package-test.XXXXXX")
root=$work/root
cleanup() {
    if mountpoint -q "$root/proc"; then "${as_root[@]}" umount "$root/proc"; fi
    mountpoint -q "$root/proc" || "${as_root[@]}" rm -rf "$work"
}
trap cleanup EXIT
in_root() { "${as_root[@]}" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
# apt-get in the root, without the pseudo-terminal for its log that the root has none of
root_apt() { in_root apt-get -o Dpkg::Use-Pty=0 "$@"; }

started=$SECONDS
echo "== debootstrap bookworm from $mirror"
"${as_root[@]}" debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" \
    || { tail -20 "$work/debootstrap.log"; exit 1; }
"${as_root[@]}" mount -t proc proc "$root/proc"
{
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
} | "${as_root[@]}" tee "$root/etc/apt/sources.list" >/dev/null
"${as_root[@]}" cp "$deb" tests/window/session.py tests/window/harness.py tests/window/test_start_and_close.py "$root/tmp/"

echo "== apt-get install ./$(basename "$deb")"
root_apt update -q
in_root sh -c "cd /tmp && apt-get -o Dpkg::Use-Pty=0 install -y -q --no-install-recommends ./$(basename "$deb")"

# Everything the program and Qt's X11 platform plugin load comes with the package's dependencies,
# before any test tool brings libraries of its own.
libraries=$(in_root sh -c 'set -e; for file in "$(command -v listfill)" /usr/lib/*/qt6/plugins/platforms/libqxcb.so
                              do ldd "$file"; done') || { echo "FAILED: the program or Qt's X11 plugin is missing"; exit 1; }
! grep "not found" <<<"$libraries" || { echo "FAILED: libraries not found"; exit 1; }

version=$(in_root listfill --version) || { echo "FAILED: listfill --version"; exit 1; }
echo "$version"
echo "== the window, under Xvfb"
root_apt install -y -q --no-install-recommends xvfb xauth python3 python3-xlib >/dev/null
in_root sh -c 'cd /tmp && python3 session.py --x -- python3 test_start_and_close.py listfill'
echo "package test passed in $((SECONDS - started)) s"
