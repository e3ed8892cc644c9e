#!/usr/bin/env bash
# Builds the native Linux program and packages it for Debian 12 and its derivatives:
# OUT/quantora_VERSION-1_amd64.deb with the program, its manual page, its menu entry, its
# icons, its software-centre description, the copyright file and a changelog.
# The bytes are the same for every build of one commit in any folder: the program is built
# without folder names in it, and every date is SOURCE_DATE_EPOCH (the commit's, unless set).
# Usage: tools/release/deb.sh BUILD_DIR VERSION OUT_DIR
#   BUILD_DIR holds the build (native/) and the package's tree (quantora-VERSION/), both made
#   afresh; nothing else in it is touched.
#   QUANTORA_JOBS sets the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# -eq 3 ] || { echo "usage: tools/release/deb.sh BUILD_DIR VERSION OUT_DIR" >&2; exit 2; }
version=$2
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "deb: version '$version' is not MAJOR.MINOR.PATCH" >&2; exit 1; }
mkdir -p "$1" "$3"
build=$(cd "$1" && pwd)
out=$(cd "$3" && pwd)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct HEAD)}
revision=$version-1
deb=quantora_${revision}_$(dpkg --print-architecture).deb
rm -rf "$build/native" "$build/quantora-$version" "$build/${deb:?}"
rm -f "$out/$deb"

# Debian's hardening flags (stack protector, fortified functions, read-only relocations, bound
# at start), without their folder maps: the project maps its own folders away.
flags() {
    DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath" \
        dpkg-buildflags --get "$1"
}
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Release -DQUANTORA_SOFT_EXTENDED=ON \
    -DQUANTORA_TESTS=OFF -DQUANTORA_VERSION="$version" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build/native" -j "${QUANTORA_JOBS:-$(nproc)}" --target quantora >/dev/null

# The package's source: the debian/ folder and a changelog of this version, dated at the commit.
source=$build/quantora-$version
mkdir -p "$source"
cp -r "$root/tools/release/debian" "$source/"
maintainer=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
cat >"$source/debian/changelog" <<CHANGELOG
quantora ($revision) stable; urgency=medium

  * Quantora $version.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
CHANGELOG

# No separate debugging-symbols package: the release ships none.
(cd "$source" && QUANTORA_BUILD="$build/native" DEB_BUILD_OPTIONS=noddebs \
    debian/rules binary >"$build/package.log" 2>&1) || {
    cat "$build/package.log" >&2
    echo "deb: packaging failed" >&2
    exit 1
}
cp "$build/$deb" "$out/$deb"
echo "$out/$deb"
