#!/usr/bin/env bash
# A release tag names the version it releases: vMAJOR.MINOR.PATCH, equal to CMakeLists.txt's
# project(VERSION). Usage: tools/release/check_tag.sh TAG; exit status 1, with the reason,
# when they differ.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# = 1 ] || { echo "usage: tools/release/check_tag.sh TAG" >&2; exit 2; }
version=$(sed -n 's/^project(Quantora VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "check_tag: no version in CMakeLists.txt's project()" >&2; exit 1; }
if [ "$1" != "v$version" ]; then
    echo "check_tag: the tag '$1' is not v$version, the version in CMakeLists.txt's project(): retag, or change the version first" >&2
    exit 1
fi
echo "The tag $1 is project(VERSION) $version"
