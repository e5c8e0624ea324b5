# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that listfill needs, from the one list of them, debian/control's
# Build-Depends, read by apt-get or dpkg themselves with their build profiles: those marked <!nocheck> are
# only for testing, and of those, the ones also marked <pkg.listfill.run> are what the program loads at
# run time (the package's Depends and Recommends, which packaging/check-package.sh holds to them) and the
# ones marked <pkg.listfill.demo> what showing it at work on a virtual display takes. Sourced by the
# scripts from the top of the source tree.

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

# The Build-Depends under the build profiles given (comma-separated), as dpkg's own parser reduces them,
# without the Debian packaging's tools (debhelper and its dh-* helpers, which bring autoconf, libtool and
# gettext along): building the program alone uses none of them. (debhelper reads its compatibility level
# only from a debhelper-compat relation without a profile, so no profile can leave it out.)
program_relations() {
    perl -MDpkg::Control::Info -MDpkg::Deps -e '
        my $source = Dpkg::Control::Info->new("debian/control")->get_source;
        my $relations = deps_parse($source->{"Build-Depends"}, build_dep => 1, reduce_restrictions => 1,
                                   build_profiles => [split /,/, $ARGV[0]]);
        my $packaging = qr/^(debhelper|debhelper-compat|dh-.*)$/;
        print join(", ", map { $_->output } grep { ($_->{package} // "") !~ $packaging } $relations->get_deps)' "$1"
}

# Installs the relations given, as apt-get satisfy takes them, unless they hold already.
install_relations() {
    already_there satisfy "$1" && return 0
    update_once
    apt_get satisfy -y --no-install-recommends "$1"
}

# What building the program and running it need: no test tool, and nothing for making the Debian package.
# build-essential comes first, as apt-get build-dep would install it: the compiler, and dpkg's parser.
install_program_deps() {
    install_relations build-essential
    install_relations "$(program_relations nocheck,pkg.listfill.run)"
}

# Those, and what showing the program at work on a virtual display takes (scripts/demo.py).
install_demo_deps() {
    install_program_deps
    install_relations "$(program_relations nocheck,pkg.listfill.run,pkg.listfill.demo)"
}

# The archives for a fresh root of Debian release $1 (bookworm, trixie), as mmdebstrap takes them, one a
# line: the main archive with the release's updates, and its security archive, from the mirrors that this
# machine's apt uses (MIRROR=<url> chooses the main one), so that a root is made from where this machine's
# packages come; Debian's own where this machine names none.
release_sources() {
    local release=$1 main=${MIRROR:-} security=
    local found
    found=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
        BEGIN { RS = ""; FS = "\n" }
        {
            types = uris = suites = ""
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^Types:/) types = $i
                if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris); split(uris, u, /[ \t]+/); uris = u[1] }
                if ($i ~ /^Suites:/) suites = $i
            }
            if (types !~ /[ \t]deb([ \t]|$)/ || uris == "") next
            print (suites ~ /-security/ ? "security" : "main"), uris
        }' || true
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | awk '
        $1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                      print ($(i + 1) ~ /-security/ ? "security" : "main"), $i }' || true)
    [ -n "$main" ] || main=$(awk '$1 == "main" { print $2; exit }' <<<"$found")
    security=$(awk '$1 == "security" { print $2; exit }' <<<"$found")
    echo "deb ${main:-http://deb.debian.org/debian} $release main"
    echo "deb ${main:-http://deb.debian.org/debian} $release-updates main"
    echo "deb ${security:-http://deb.debian.org/debian-security} $release-security main"
}
