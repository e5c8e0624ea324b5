# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that listfill needs, from the one list of them, debian/control: its
# Build-Depends, of which those marked <!nocheck> are only for testing, and the Depends and Recommends
# of the package, which the program needs to run. Sourced by the scripts from the top of the source tree.

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
apt_get() { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }

# The package lists, fetched once a run, before the first install.
apt_updated=
update_once() {
    [ -n "$apt_updated" ] || apt_get update
    apt_updated=1
}

# Whether apt-get, asked to simulate the command given, would install nothing. (Where it cannot tell, as
# on a fresh machine without package lists, it would.)
already_there() {
    local plan
    plan=$(apt-get -s "$@" 2>/dev/null) && ! grep -q '^Inst ' <<<"$plan"
}

# Installs what is missing of the build dependencies, with the build profiles given (such as -P nocheck).
# apt-get reads debian/control and its build profiles itself: nothing needs installing first.
install_build_deps() {
    already_there build-dep "$@" ./ && return 0
    update_once
    apt_get build-dep -y --no-install-recommends "$@" ./
}

# The listfill package's relations of one kind (Depends, Recommends), without debhelper's substitutions.
package_relations() {
    awk -v start="^$1:" '
        NF == 0 { inside = 0 }
        /^Package: listfill$/ { inside = 1 }
        inside && /^[A-Za-z-]+:/ { collecting = match($0, start) }
        inside && collecting && !/^#/ { sub(start, ""); printf "%s", $0 }
    ' debian/control | sed -E 's/\$\{[^}]*\},?//g; s/[[:space:]]+/ /g; s/^ //; s/,? *$//'
}

# Installs what building listfill and running it need: the build dependencies without those for testing,
# and what the program loads at run time.
install_program_deps() {
    install_build_deps -P nocheck
    local relations
    relations="$(package_relations Depends), $(package_relations Recommends)"
    already_there satisfy "$relations" && return 0
    update_once
    apt_get satisfy -y --no-install-recommends "$relations"
}
