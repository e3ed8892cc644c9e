#!/usr/bin/env bash
# The release as a user gets it: tools/release.sh run in two clones of the commit in folders of
# different names, one after the other, gives the same bytes; the installer installs, upgrades,
# refuses a downgrade and uninstalls without a trace under Wine, in a fresh prefix of this
# stage's own on a display of its own; a signature made with a throwaway certificate verifies,
# breaks with one changed byte, and comes off to give the unsigned bytes back.
# Local changes to tracked files are carried into the clones; new files must be committed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$root/build/release-test

fail() {
    echo "release: $*" >&2
    exit 1
}

# await SECONDS DESCRIPTION CONDITION...: polls the condition until the deadline.
await() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "$what did not happen in time"
        sleep 0.1
    done
}

# Under Wine, on the display that tools/with-xvfb.sh made: install, upgrade, refuse, remove.
under_wine() {
    local tools=$root/tools
    export WINEPREFIX=$QUANTORA_WINEPREFIX WINEDEBUG=-all
    local new=$work/dist-first/Quantora-1.0.0-windows-x64.msi old=$work/dist-old/Quantora-0.9.0-windows-x64.msi
    local exe=$work/built/Quantora-1.0.0/Quantora.exe logs=$work/logs
    mkdir -p "$logs"
    msiexec() { "$tools/wine-run" msiexec "$@" </dev/null; }
    winpath() { winepath -w "$1" 2>/dev/null; }
    unixpath() { winepath -u "$1" 2>/dev/null; }
    local appdata programs
    appdata=$(unixpath "$("$tools/wine-run" cmd /c echo %LOCALAPPDATA% </dev/null | tr -d '\r')")
    programs=$(unixpath "$("$tools/wine-run" cmd /c echo %APPDATA% </dev/null | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
    [ -d "$appdata" ] && [ -d "$programs" ] || fail "no per-user folders in $WINEPREFIX ($appdata, $programs)"
    local folder=$appdata/Programs/Quantora shortcut=$programs/Quantora.lnk

    # Windows Installer makes its own bookkeeping keys and folders on first use, as they are
    # on any Windows: a throwaway package installed and removed first makes them.
    mkdir -p "$work/warmup"
    cp "$root/resources/Quantora.ico" "$work/warmup/"
    cat >"$work/warmup/warmup.wxs" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Warm-up" Language="1033" Version="1.0.0" Manufacturer="Test"
           UpgradeCode="0B6C1F3A-2D4E-4A5B-8C7D-9E0F1A2B3C4D">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser" />
    <Icon Id="w.ico" SourceFile="Quantora.ico" />
    <Property Id="ARPPRODUCTICON" Value="w.ico" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Component Id="C" Guid="5A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9">
        <RegistryValue Root="HKCU" Key="Software\QuantoraWarmup" Name="x" Type="integer" Value="1" KeyPath="yes" />
      </Component>
    </Directory>
    <Feature Id="F" Level="1"><ComponentRef Id="C" /></Feature>
  </Product>
</Wix>
EOF
    (cd "$work/warmup" && wixl -a x64 -o warmup.msi warmup.wxs)
    msiexec /i "$(winpath "$work/warmup/warmup.msi")" /qn || fail "the warm-up package did not install"
    msiexec /x "$(winpath "$work/warmup/warmup.msi")" /qn || fail "the warm-up package did not uninstall"

    # snapshot NAME: every file and folder of the prefix's drive and the Software keys.
    snapshot() {
        (cd "$WINEPREFIX/drive_c" && find . -xdev | LC_ALL=C sort) >"$logs/$1.files"
        local hive
        for hive in HKCU HKLM; do
            "$tools/wine-run" reg export "$hive\\Software" "$(winpath "$logs/$1.$hive.reg")" /y </dev/null >/dev/null ||
                fail "could not export $hive\\Software"
            # Less what Wine itself records as programs run: its own settings and the
            # machine's network cards.
            iconv -f utf-16 -t utf-8 "$logs/$1.$hive.reg" | tr -d '\r' |
                awk '/^\[/ { skip = $0 ~ /^\[HKEY_CURRENT_USER\\Software\\Wine[]\\]/ ||
                                     $0 ~ /\\Windows NT\\CurrentVersion\\NetworkCards[]\\]/ } !skip' \
                    >"$logs/$1.$hive.txt"
        done
    }
    same_as_before() {
        snapshot "$1"
        local what status=0
        for what in files HKCU.txt HKLM.txt; do
            if ! diff "$logs/before.$what" "$logs/$1.$what" >"$logs/$1.$what.diff"; then
                head -40 "$logs/$1.$what.diff" >&2
                status=1
            fi
        done
        [ "$status" = 0 ] || fail "$1: the uninstall left traces of the install (above)"
        # Nor in what was left out of the comparison: no key or value that names the product's
        # codes, as they are or in the packed form that Windows Installer uses in key names.
        local codes
        codes=$(msiinfo export "$new" Property | awk -F'\t' '$1 == "ProductCode" || $1 == "UpgradeCode" { print $2 }' |
            python3 -c 'import sys
for g in sys.stdin.read().split():
    h = g.strip("{}").replace("-", "")
    print(g.strip("{}")); print(h[7::-1] + h[11:7:-1] + h[15:11:-1] + "".join(h[i + 1] + h[i] for i in range(16, 32, 2)))' |
            paste -sd'|')
        if iconv -f utf-16 -t utf-8 "$logs/$1.HKCU.reg" "$logs/$1.HKLM.reg" | grep -i -E "$codes" >&2; then
            fail "$1: the uninstall left the above"
        fi
    }
    snapshot before

    # entries: the uninstall entries named Quantora, as "{code}|version|publisher|location".
    entries() {
        local key
        "$tools/wine-run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' </dev/null |
            tr -d '\r' | grep -o '{[0-9A-F-]*}$' | while read -r key; do
            local values
            values=$("$tools/wine-run" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" </dev/null | tr -d '\r')
            value() { sed -n "s/^ *$1 *REG_SZ *//p" <<<"$values"; }
            [ "$(value DisplayName)" = Quantora ] || continue
            echo "$key|$(value DisplayVersion)|$(value Publisher)|$(value InstallLocation)"
        done
    }
    installed_as() {
        local got
        got=$(entries)
        [ "$(wc -l <<<"$got")" = 1 ] || fail "expected one uninstall entry of Quantora, found: ${got:-none}"
        local version publisher location
        IFS='|' read -r _ version publisher location <<<"$got"
        [ "$version" = "$1" ] || fail "the uninstall entry says version $version, not $1"
        [ "$publisher" = "The Quantora authors" ] || fail "the uninstall entry's publisher is '$publisher'"
        [ "$(unixpath "$location")" = "$folder/" ] || fail "the uninstall entry's location is $location"
    }

    installed_code() { entries | cut -d'|' -f1; }

    # 1. A fresh install: the files, the shortcut, the entry with its icon; the shortcut starts
    #    the window. Then the uninstall leaves the prefix as it was.
    msiexec /i "$(winpath "$new")" /qn /l*v "$(winpath "$logs/install.log")" || fail "msiexec /i failed (log: $logs/install.log)"
    cmp "$exe" "$folder/Quantora.exe" || fail "the installed Quantora.exe is not the built one"
    for f in LICENSE.txt README.md THIRD-PARTY-NOTICES.txt; do
        cmp "$work/built/Quantora-1.0.0/$f" "$folder/$f" || fail "the installed $f is not the released one"
    done
    [ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
    installed_as 1.0.0
    local icon
    icon=$("$tools/wine-run" reg query 'HKCU\Software\Microsoft\Installer\Products' /s </dev/null | tr -d '\r' |
        sed -n 's/^ *ProductIcon *REG_SZ *//p')
    [ -n "$icon" ] && cmp -s "$(unixpath "$icon")" "$root/resources/Quantora.ico" ||
        fail "Add/Remove Programs has no icon of Quantora (ProductIcon '$icon')"

    "$tools/wine-run" start /unix "$shortcut" </dev/null >/dev/null 2>&1 || fail "the shortcut did not start"
    window() { xdotool search --name '^Quantora$' >/dev/null 2>&1; }
    no_window() { ! window; }
    await 20 "the window from the Start-menu shortcut" window
    "$tools/wine-run" taskkill /im Quantora.exe </dev/null >/dev/null 2>&1 || fail "taskkill could not close Quantora"
    await 20 "closing the window" no_window

    msiexec /x "$(winpath "$new")" /qn || fail "msiexec /x failed"
    same_as_before "after-uninstall"

    # 2. An older version installed first is replaced by the newer one; the older one is then
    #    refused over it, with its message, and leaves the newer one as it was.
    msiexec /i "$(winpath "$old")" /qn || fail "the older installer did not install"
    installed_as 0.9.0
    msiexec /i "$(winpath "$new")" /qn || fail "the newer installer did not upgrade the older"
    installed_as 1.0.0
    cmp "$exe" "$folder/Quantora.exe" || fail "after the upgrade Quantora.exe is not the new one"
    local status=0
    msiexec /i "$(winpath "$old")" /qn /l*v "$(winpath "$logs/downgrade.log")" || status=$?
    [ "$status" != 0 ] || fail "the older installer installed over the newer one"
    # Wine logs no message text in a silent install: the log shows the newer product found and
    # the launch condition failing, and the package holds the message of that condition.
    grep -q "WIX_DOWNGRADE_DETECTED = $(installed_code)" "$logs/downgrade.log" &&
        grep -q 'LaunchConditions. Return value 0' "$logs/downgrade.log" ||
        fail "the downgrade was not refused by its launch condition (log: $logs/downgrade.log)"
    msiinfo export "$old" LaunchCondition | grep -q $'^NOT WIX_DOWNGRADE_DETECTED\tA newer version of Quantora is already installed' ||
        fail "the refused downgrade has no clear message"
    installed_as 1.0.0
    cmp "$exe" "$folder/Quantora.exe" || fail "the refused downgrade changed Quantora.exe"
    [ -f "$shortcut" ] || fail "the refused downgrade removed the shortcut"
    msiexec /x "$(winpath "$new")" /qn || fail "msiexec /x after the upgrade failed"
    same_as_before "after-upgrade-uninstall"
    echo "installer: install, shortcut and window, entry, upgrade, refused downgrade, clean uninstall"
}

if [ "${1:-}" = --under-wine ]; then
    under_wine
    exit 0
fi

cd "$root"
bash tools/install-deps.sh all
rm -rf "$work"
mkdir -p "$work"
# Two clones of the commit, in folders of different names, with the local changes.
for folder in first another-release-folder; do
    git clone -q "$root" "$work/$folder"
    if ! git diff --quiet HEAD; then
        git diff HEAD --binary | git -C "$work/$folder" apply --whitespace=nowarn
    fi
done
export QUANTORA_JOBS=${QUANTORA_JOBS:-$(nproc)}
QUANTORA_RELEASE_OUT=$work/dist-first bash "$work/first/tools/release.sh" >"$work/first.log"
# Built later, elsewhere: the same bytes all the same.
QUANTORA_RELEASE_OUT=$work/dist-another bash "$work/another-release-folder/tools/release.sh" >"$work/another.log"
for f in Quantora-1.0.0-windows-x64.zip Quantora-1.0.0-windows-x64.msi SHA256SUMS; do
    [ -s "$work/dist-first/$f" ] || fail "tools/release.sh wrote no $f"
    cmp "$work/dist-first/$f" "$work/dist-another/$f" || fail "$f differs between two builds of one commit"
done
(cd "$work/dist-first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
grep -q '^Unsigned: ' "$work/first.log" || fail "an unsigned build did not say so"
mkdir -p "$work/built"
unzip -q "$work/dist-first/Quantora-1.0.0-windows-x64.zip" -d "$work/built"
[ "$(cd "$work/built" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = \
    "./Quantora-1.0.0/LICENSE.txt ./Quantora-1.0.0/Quantora.exe ./Quantora-1.0.0/README.md ./Quantora-1.0.0/THIRD-PARTY-NOTICES.txt " ] ||
    fail "the zip does not hold exactly Quantora.exe, LICENSE.txt, README.md and THIRD-PARTY-NOTICES.txt"
cmp "$work/built/Quantora-1.0.0/Quantora.exe" "$work/first/build/release/windows/src/Quantora.exe" ||
    fail "the zip's Quantora.exe is not the built one"
cmp "$work/built/Quantora-1.0.0/LICENSE.txt" LICENSE || fail "the zip's licence is not LICENSE"
grep -q 'winpthreads' "$work/built/Quantora-1.0.0/THIRD-PARTY-NOTICES.txt" || fail "the notices lack winpthreads"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$work/built/Quantora-1.0.0/THIRD-PARTY-NOTICES.txt" || fail "the notices lack the GCC exception"
msiinfo suminfo "$work/dist-first/Quantora-1.0.0-windows-x64.msi" >"$work/suminfo"
grep -q '^Security: 2' "$work/suminfo" && grep -q '^Source: 10' "$work/suminfo" ||
    fail "the installer does not ask for a per-user install without elevation: $(cat "$work/suminfo")"
! msiinfo export "$work/dist-first/Quantora-1.0.0-windows-x64.msi" Property | grep -q '^ALLUSERS' ||
    fail "the installer sets ALLUSERS"
echo "release built twice, byte-identical:"
cat "$work/dist-first/SHA256SUMS"

# An older version of the same installer, for the upgrade and the refused downgrade.
QUANTORA_RELEASE_VERSION=0.9.0 QUANTORA_RELEASE_OUT=$work/dist-old \
    bash "$work/another-release-folder/tools/release.sh" >"$work/old.log"

export QUANTORA_WINEPREFIX=$work/wineprefix
"$root/tools/with-xvfb.sh" bash "$root/tools/tests/80-release.sh" --under-wine

# Signing with a throwaway certificate of the test's own.
keys=$work/keys
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" -days 2 \
    -subj "/CN=Quantora test signer" -addext "extendedKeyUsage=codeSigning" \
    -addext "keyUsage=critical,digitalSignature" 2>/dev/null
QUANTORA_SIGN_CERT=$keys/cert.pem QUANTORA_SIGN_KEY=$keys/key.pem QUANTORA_RELEASE_OUT=$work/dist-signed \
    bash "$work/first/tools/release.sh" >"$work/signed.log"
grep -q '^Signed ' "$work/signed.log" || fail "a signed build did not say so"
mkdir -p "$work/signed"
unzip -q "$work/dist-signed/Quantora-1.0.0-windows-x64.zip" -d "$work/signed"
signed_exe=$work/signed/Quantora-1.0.0/Quantora.exe
signed_msi=$work/dist-signed/Quantora-1.0.0-windows-x64.msi
for f in "$signed_exe" "$signed_msi"; do
    osslsigncode verify -CAfile "$keys/cert.pem" -in "$f" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log" >&2; fail "${f##*/}: the signature does not verify"; }
    grep -q '^Message digest algorithm *: *SHA256' "$work/verify.log" || fail "${f##*/}: the signature is not SHA-256"
    # One changed byte in the middle of the signed content.
    python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[len(d) // 3] ^= 1; open(sys.argv[2], "wb").write(d)' \
        "$f" "$work/tampered"
    if osslsigncode verify -CAfile "$keys/cert.pem" -in "$work/tampered" >/dev/null 2>&1; then
        fail "${f##*/}: the signature still verifies after a byte was changed"
    fi
done
osslsigncode remove-signature -in "$signed_exe" -out "$work/unsigned.exe" >/dev/null
cmp "$work/unsigned.exe" "$work/built/Quantora-1.0.0/Quantora.exe" || fail "removing the signature does not give the unsigned Quantora.exe"
# Anyone can check the published files against a build of their own: the published signatures
# put onto a build elsewhere give the published bytes, and a changed file is told apart.
QUANTORA_VERIFY_CAFILE=$keys/cert.pem bash "$work/another-release-folder/tools/release.sh" --verify "$work/dist-signed" >"$work/verify-published.log" ||
    { cat "$work/verify-published.log" >&2; fail "the signed release does not check out against another build"; }
mkdir -p "$work/changed"
cp "$work/dist-signed"/*.msi "$work/changed/"
python3 "$root/tools/release/make_zip.py" "$work/changed/Quantora-1.0.0-windows-x64.zip" Quantora-1.0.0 0 \
    "$signed_exe" "$root/LICENSE" "$root/README.md"
if QUANTORA_VERIFY_CAFILE=$keys/cert.pem bash "$work/another-release-folder/tools/release.sh" --verify "$work/changed" >"$work/verify-changed.log"; then
    fail "a zip that lacks the notices checks out as the release"
fi
grep -q '^Quantora-1.0.0-windows-x64.zip: DIFFERS' "$work/verify-changed.log" || fail "the check did not name the changed zip"
echo "signing: verifies with the test's root, fails after one changed byte, comes off, and the published signatures on another build give the published bytes"
echo "release: passed"
