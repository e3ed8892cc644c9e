#!/usr/bin/env bash
# cmake --install of the Linux program into a prefix of its own: the program, a menu entry
# that desktop-file-validate accepts and that starts the installed program by its icon, the
# icon at every size of the theme, a software-centre description that appstreamcli accepts
# and that launches the menu entry, the manual page, the licence.
# Usage: tests/install_test.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
    cat "$prefix.log" >&2
    rm -f "$prefix.log"
    fail "cmake --install failed"
}
rm -f "$prefix.log"

[ -x "$prefix/bin/quantora" ] || fail "no program at bin/quantora"
desktop="$prefix/share/applications/quantora.desktop"
[ -f "$desktop" ] || fail "no share/applications/quantora.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the menu entry"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = quantora ] || fail "Exec is '$(entry Exec)', not the installed program's name"
[ "$(entry Icon)" = quantora ] || fail "Icon is '$(entry Icon)'"
[ "$(entry Name)" = Quantora ] || fail "Name is '$(entry Name)'"
for category in Utility Calculator; do
    case ";$(entry Categories)" in
    *";$category;"*) ;;
    *) fail "Categories '$(entry Categories)' lacks $category" ;;
    esac
done

# Each size a PNG of that size: width and height are the IHDR's first eight bytes.
for size in 16 24 32 48 64 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/quantora.png"
    [ -f "$png" ] || fail "no icon at ${size}x${size}"
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "the ${size}x${size} icon is no PNG"
    dimensions=$(od -An -j16 -N8 -tu1 "$png" | tr -s ' ' | sed 's/^ //')
    expected="$((size >> 24 & 255)) $((size >> 16 & 255)) $((size >> 8 & 255)) $((size & 255))"
    [ "$dimensions" = "$expected $expected" ] ||
        fail "the ${size}x${size} icon measures '$dimensions'"
done

metainfo="$prefix/share/metainfo/org.quantora.Quantora.metainfo.xml"
[ -f "$metainfo" ] || fail "no share/metainfo/org.quantora.Quantora.metainfo.xml"
appstreamcli validate --no-net --explain "$metainfo" >"$prefix/validate.log" 2>&1 || {
    cat "$prefix/validate.log" >&2
    fail "appstreamcli refuses the software-centre description"
}
grep -q '<launchable type="desktop-id">quantora.desktop</launchable>' "$metainfo" ||
    fail "the software-centre description does not launch quantora.desktop"
[ -f "$prefix/share/man/man1/quantora.1" ] || fail "no manual page at share/man/man1/quantora.1"

cmp -s "$prefix/share/doc/quantora/LICENSE" "$root/LICENSE" || fail "no licence at share/doc/quantora"
echo "cmake --install puts the program, its menu entry, its description, its icons, its manual page and its licence in place"
