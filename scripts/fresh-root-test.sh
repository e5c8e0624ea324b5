#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's commands as a new user would, on a fresh Debian root that mmdebstrap makes, of the
# commit checked out (HEAD): a clone of it in the home of a user with sudo, and no display, no desktop
# session and nothing else of this machine's. By default bash scripts/run.sh twice (the first without a
# display shows the program on a virtual one; the second must install nothing), then bash scripts/test.sh;
# or the commands given, each one argument. Tells each one's exit code, time and the packages it
# installed, and ends with a non-zero exit code if any failed or if the second run.sh installed anything.
#
# The root is made the root of a mount and PID namespace of its own (pivot_root), not a chroot, where the
# kernel would refuse the user namespaces that some tests make. It needs root for that and for
# mmdebstrap's root mode (sudo when not root), and the Debian mirror (MIRROR=<url> chooses one). The
# root and each command's output stay in build/fresh-root/; it takes five to ten minutes.
#
#     scripts/fresh-root-test.sh [--release bookworm|trixie] [COMMAND...]
#
# The release is Debian 12 (bookworm) or Debian 13 (trixie); by default this machine's own where it is one
# of them, else bookworm. The archives are the ones this machine's apt uses (release_sources in deps.sh).
# Nothing of this machine's apt or dpkg settings goes into the root: it is Debian's as installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ "$release" == bookworm || "$release" == trixie ]] || release=bookworm
if [ "${1:-}" = --release ]; then
    release=${2:-}
    shift 2 || true
fi
case "$release" in
    bookworm | trixie) ;;
    *)
        echo "usage: scripts/fresh-root-test.sh [--release bookworm|trixie] [COMMAND...]" >&2
        exit 2
        ;;
esac
install_build_deps
default=
[ $# -gt 0 ] || { set -- "bash scripts/run.sh" "bash scripts/run.sh" "bash scripts/test.sh" && default=1; }
work=$PWD/build/fresh-root
root=$work/root
"${as_root[@]}" rm -rf "$work"
mkdir -p "$work"
mapfile -t sources < <(release_sources "$release")
echo "== a fresh Debian $release root, by mmdebstrap, from ${sources[0]#deb }"
# useradd is in passwd, which no required package brings along in every release.
# apt in the root tries a download again where the mirror fails it for a moment.
"${as_root[@]}" mmdebstrap --quiet --variant=apt --include=passwd,sudo,git,ca-certificates \
    --aptopt='Acquire::Retries "5"' \
    --customize-hook='chroot "$1" useradd --create-home --shell /bin/bash --groups sudo user' \
    --customize-hook='echo "user ALL=(ALL) NOPASSWD:ALL" >"$1/etc/sudoers.d/user"' \
    "$release" "$root" "${sources[@]}"
"${as_root[@]}" cp /etc/resolv.conf "$root/etc/resolv.conf" # the host's name servers, for apt
"${as_root[@]}" git clone --quiet --no-local . "$root/home/user/listfill"
"${as_root[@]}" chroot "$root" chown -R user:user /home/user/listfill

# In the root: each command as the user, in a shell with only PATH and HOME, its output in a log of its
# own, the packages it installed in another, and a line for it in /summary.
"${as_root[@]}" unshare --mount --pid --fork --propagation private bash -c '
    root=$1
    shift
    mount --bind "$root" "$root"
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    chmod 1777 "$root/tmp"
    cd "$root" && mkdir -p .host && pivot_root . .host && cd / && /.host/usr/bin/umount -l /.host || exit 1
    number=0
    for command in "$@"; do
        number=$((number + 1))
        dpkg-query -W -f "\${Package}\n" | sort >/before
        start=$(date +%s)
        status=0
        runuser -u user -- env -i HOME=/home/user PATH=/usr/local/bin:/usr/bin:/bin \
            bash -c "cd ~/listfill && $command" >"/command-$number.log" 2>&1 || status=$?
        dpkg-query -W -f "\${Package}\n" | sort >/after
        comm -13 /before /after >"/packages-$number.txt"
        echo "$command: exit code $status after $(($(date +%s) - start)) s, $(wc -l <"/packages-$number.txt")" \
            "packages installed (build/fresh-root/root/packages-$number.txt; output: command-$number.log)" >>/summary
    done
' - "$root" "$@"
echo "== on Debian $release:"
cat "$root/summary"
failed=0
grep -q ': exit code [1-9]' "$root/summary" && failed=1
# The second run of run.sh installs nothing.
if [ -n "$default" ] && ! sed -n 2p "$root/summary" | grep -q ', 0 packages installed'; then
    echo "FAILED: the second run of scripts/run.sh installed packages"
    failed=1
fi
exit "$failed"
