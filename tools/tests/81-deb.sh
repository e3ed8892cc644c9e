#!/usr/bin/env bash
# The Debian package as a user gets it: tools/release/deb.sh run in two clones of the commit in
# folders of different names gives the same bytes; lintian finds no error and no warning; the
# package holds the program, its manual page, menu entry, icons, a software-centre description
# that appstreamcli accepts, a machine-readable copyright file and a changelog; apt installs it
# on this machine, the installed program opens its window "Quantora" on a desktop and ends with
# status 0 when the window is closed, and a purge leaves no file behind.
# Needs root (or sudo) for apt; local changes to tracked files are carried into the clones.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
work=$root/build/deb-test
fail() {
    echo "deb: $*" >&2
    exit 1
}
bash "$root/tools/install-deps.sh" all
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
version=$(sed -n 's/^project(Quantora VERSION \([0-9][0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
deb=quantora_$version-1_$(dpkg --print-architecture).deb

rm -rf "$work"
mkdir -p "$work"
# 1. Two clones of the commit, in folders of different names, with the local changes.
for folder in first another-package-folder; do
    git clone -q "$root" "$work/$folder"
    if ! git -C "$root" diff --quiet HEAD; then
        git -C "$root" diff HEAD --binary | git -C "$work/$folder" apply --whitespace=nowarn
    fi
    (cd "$work/$folder" && bash tools/release/deb.sh build/deb "$version" "$work/dist-$folder" >/dev/null) ||
        fail "tools/release/deb.sh failed in $work/$folder"
done
package=$work/dist-first/$deb
[ -s "$package" ] || fail "tools/release/deb.sh wrote no $deb"
cmp "$package" "$work/dist-another-package-folder/$deb" ||
    fail "two builds of the package from one commit differ (diffoscope can show where)"

# 2. lintian: no error, no warning; only the overrides that the package explains.
lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian finds errors or warnings"
}
lintian --fail-on none --show-overrides "$package" >"$work/lintian-overrides.log" 2>&1
if grep -v '^O: quantora: initial-upload-closes-no-bugs ' "$work/lintian-overrides.log" | grep -E '^[EWO]:'; then
    fail "lintian reports more than the one explained override"
fi

# 3. What the package holds.
tree=$work/tree
dpkg-deb -x "$package" "$tree"
[ "$(dpkg-deb -f "$package" Version)" = "$version-1" ] || fail "the package's version is not $version-1"
for f in usr/bin/quantora usr/share/man/man1/quantora.1.gz usr/share/applications/quantora.desktop \
    usr/share/metainfo/org.quantora.Quantora.metainfo.xml usr/share/doc/quantora/copyright \
    usr/share/doc/quantora/changelog.Debian.gz usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,256x256}/apps/quantora.png; do
    [ -s "$tree/$f" ] || fail "no /$f in the package"
done
desktop-file-validate "$tree/usr/share/applications/quantora.desktop" || fail "desktop-file-validate refuses the menu entry"
metainfo=$tree/usr/share/metainfo/org.quantora.Quantora.metainfo.xml
appstreamcli validate --no-net --explain "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "appstreamcli refuses the software-centre description"
}
for element in '<launchable type="desktop-id">quantora.desktop</launchable>' \
    "<release version=\"$version\" " '<content_rating type="oars-1.1"' '<screenshot type="default">'; do
    grep -qF "$element" "$metainfo" || fail "the software-centre description lacks $element"
done
head -1 "$tree/usr/share/doc/quantora/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
zcat "$tree/usr/share/doc/quantora/changelog.Debian.gz" | head -1 | grep -q "^quantora ($version-1) " ||
    fail "the changelog's first entry is not $version-1"
[ "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$tree/usr/share/man/man1/quantora.1.gz" 2>&1 >/dev/null)" = "" ] ||
    fail "the manual page does not render cleanly"

# 4. Installed by apt on this machine, started from the installed path, purged without a trace.
#    The snapshot is every path outside what changes by itself (logs, caches, apt's lists, homes
#    and this checkout).
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/tmp -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
        -o -path /root -o -path /home -o -path /work -o -path "$root" \) -prune -o -print |
        LC_ALL=C sort >"$work/$1.files"
}
if dpkg-query -W -f='${Status}' quantora 2>/dev/null | grep -q 'install ok installed'; then
    echo "deb: quantora is installed already: purging it first"
    "${sudo[@]}" apt-get purge -y -qq quantora >/dev/null
fi
snapshot before
export DEBIAN_FRONTEND=noninteractive
apt() { "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 -y -qq --no-install-recommends "$@" </dev/null; }
purged=0
purge() {
    [ "$purged" = 0 ] || return 0
    purged=1
    apt purge quantora >"$work/purge.log" 2>&1
}
trap 'purge || true' EXIT
apt install "$package" >"$work/install.log" 2>&1 || {
    cat "$work/install.log" >&2
    fail "apt-get install refuses the package"
}
[ "$(/usr/bin/quantora --version)" = "quantora $version" ] || fail "the installed program is not version $version"
status=0
"$root/tools/with-xvfb.sh" --wm --no-wine \
    bash "$root/tests/gui/installed_window_test.sh" /usr/bin/quantora || status=$?
[ "$status" = 0 ] || fail "the installed program did not open and close its window as it should"
purge || {
    cat "$work/purge.log" >&2
    fail "apt-get purge failed"
}
snapshot after
if ! diff "$work/before.files" "$work/after.files" >"$work/left.diff"; then
    cat "$work/left.diff" >&2
    fail "installing and purging the package changed the file system's paths"
fi
echo "$deb: byte-identical from two folders ($(sha256sum "$package" | cut -d' ' -f1)), lintian clean, installs, opens its window, purges without a trace"
