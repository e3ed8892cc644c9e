#!/usr/bin/env bash
# The release as a user gets it: tools/release.sh run in two clones of the commit in folders of
# different names, one after the other, gives the same bytes, and a git archive of the commit
# the same program; the files are what a Windows user opens (CRLF text, a README for users),
# the program starts on Windows 7 SP1 as far as its imports tell, and the installer's tables
# are as Windows packagers make them; the installer installs, upgrades, refuses a downgrade and
# uninstalls without a trace under Wine, in a fresh prefix of this stage's own on a display of
# its own. Signing with a key on a SoftHSM2 token of the stage's own, time-stamped by a server
# on the loopback: the signatures and their time stamps verify, break with one changed byte,
# and come off to give the unsigned bytes back; another clone's --verify gives the published
# bytes, tells an untrusted root from a changed file, and names the tool whose version differs.
# Local changes to tracked files are carried into the clones; new files must be committed.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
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
    for f in LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt; do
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
export QUANTORA_JOBS=$jobs
QUANTORA_RELEASE_OUT=$work/dist-first bash "$work/first/tools/release.sh" >"$work/first.log"
# Built later, elsewhere: the same bytes all the same.
QUANTORA_RELEASE_OUT=$work/dist-another bash "$work/another-release-folder/tools/release.sh" >"$work/another.log"
for f in Quantora-1.0.0-windows-x64.zip Quantora-1.0.0-windows-x64.msi BUILDINFO SHA256SUMS; do
    [ -s "$work/dist-first/$f" ] || fail "tools/release.sh wrote no $f"
    cmp "$work/dist-first/$f" "$work/dist-another/$f" || fail "$f differs between two builds of one commit"
done
(cd "$work/dist-first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
grep -q '^Unsigned: ' "$work/first.log" || fail "an unsigned build did not say so"
mkdir -p "$work/built"
unzip -q "$work/dist-first/Quantora-1.0.0-windows-x64.zip" -d "$work/built"
[ "$(cd "$work/built" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = \
    "./Quantora-1.0.0/LICENSE.txt ./Quantora-1.0.0/Quantora.exe ./Quantora-1.0.0/README.txt ./Quantora-1.0.0/THIRD-PARTY-NOTICES.txt " ] ||
    fail "the zip does not hold exactly Quantora.exe, LICENSE.txt, README.txt and THIRD-PARTY-NOTICES.txt"
cmp "$work/built/Quantora-1.0.0/Quantora.exe" "$work/first/build/release/windows/src/Quantora.exe" ||
    fail "the zip's Quantora.exe is not the built one"
# The text files as Notepad of any Windows shows them: every line ends in CRLF, and the text is
# the source's. The installed ones are compared with these under Wine.
for pair in LICENSE.txt:LICENSE README.txt:tools/release/README.txt THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES.txt; do
    shipped=$work/built/Quantora-1.0.0/${pair%%:*}
    if grep -q $'[^\r]$\\|^$' "$shipped" || [ "$(tail -c 2 "$shipped" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
        fail "${pair%%:*} has a line that does not end in CRLF"
    fi
    tr -d '\r' <"$shipped" | cmp -s - "${pair#*:}" || fail "${pair%%:*} is not ${pair#*:} with CRLF line ends"
done
readme=$work/built/Quantora-1.0.0/README.txt
for words in Backspace Escape 'decimal comma' 'regional settings' uninstall 'MIT licence' 0,999999999999999; do
    grep -q "$words" "$readme" || fail "README.txt says nothing of '$words'"
done
[ "$(wc -c <"$readme")" -lt 8000 ] || fail "README.txt is not the short one for users"
# What lets Quantora.exe start on Windows 7 SP1: its imports and headers.
python3 tests/windows7_imports_test.py x86_64-w64-mingw32-objdump "$work/built/Quantora-1.0.0/Quantora.exe"

# The build record: the commit, its time, and the exact version of every tool that shaped the
# bytes.
buildinfo=$work/dist-first/BUILDINFO
grep -qx "Commit: $(git -C "$work/first" rev-parse HEAD)" "$buildinfo" || fail "BUILDINFO does not name the commit: $(cat "$buildinfo")"
grep -qx "Source-Date-Epoch: $(git -C "$work/first" log -1 --format=%ct)" "$buildinfo" || fail "BUILDINFO does not give SOURCE_DATE_EPOCH"
for tool in cmake g++ binutils windres mingw-w64-x86-64-dev wixl msibuild osslsigncode python3 dpkg-deb; do
    grep -q "^Tool $tool: [^ ]" "$buildinfo" || fail "BUILDINFO has no version of $tool"
done
grep -q "^Tool osslsigncode: osslsigncode $(osslsigncode --version | sed -n '1s/^osslsigncode \([0-9.]*\).*/\1/p')" "$buildinfo" ||
    fail "BUILDINFO gives another version of osslsigncode than this one"
if command -v dpkg-deb >/dev/null; then
    grep -q "^Tool dpkg-deb: .*$(dpkg-query -W -f='${Version}' dpkg)" "$buildinfo" || fail "BUILDINFO lacks dpkg-deb's version"
fi

# The installer's tables, as Windows packagers make them: a component for each file with the
# file as its key path, the program's file version, the shortcut's description.
msi=$work/dist-first/Quantora-1.0.0-windows-x64.msi
table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
table File >"$work/File.idt"
table Component >"$work/Component.idt"
[ "$(wc -l <"$work/File.idt")" = 4 ] || fail "the installer does not hold 4 files: $(cat "$work/File.idt")"
while IFS=$'\t' read -r file component _; do
    awk -F'\t' -v c="$component" -v f="$file" '$1 == c && $6 == f { found = 1 } END { exit !found }' "$work/Component.idt" ||
        fail "the file $file is not the key path of its component $component"
    [ "$(awk -F'\t' -v c="$component" '$2 == c' "$work/File.idt" | wc -l)" = 1 ] || fail "the component $component holds more than one file"
done <"$work/File.idt"
[ "$(awk -F'\t' '$3 == "Quantora.exe" { print $5 }' "$work/File.idt")" = \
    "$(python3 tools/release/file_version.py "$work/built/Quantora-1.0.0/Quantora.exe")" ] ||
    fail "the installer's File table lacks Quantora.exe's version: $(cat "$work/File.idt")"
[ "$(table Shortcut | cut -f7)" = "Quantora, a desktop calculator" ] || fail "the shortcut's description is: $(table Shortcut | cut -f7)"
! { table Shortcut; msiinfo suminfo "$msi"; } | grep -qi exact || fail "the installer calls Quantora exact"
# Without a project page, no links in Add/Remove Programs (the older installer below has one).
! table Property | grep -q '^ARP\(URLINFOABOUT\|HELPLINK\)' || fail "the installer links to a page without a project URL"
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
QUANTORA_RELEASE_VERSION=0.9.0 QUANTORA_RELEASE_OUT=$work/dist-old QUANTORA_PROJECT_URL=https://example.org/quantora \
    bash "$work/another-release-folder/tools/release.sh" >"$work/old.log"
for property in ARPURLINFOABOUT ARPHELPLINK; do
    msiinfo export "$work/dist-old/Quantora-0.9.0-windows-x64.msi" Property | tr -d '\r' | grep -qx "$property"$'\thttps://example.org/quantora' ||
        fail "the installer with a project URL has no $property"
done
if QUANTORA_PROJECT_URL='https://example.org/"><x' QUANTORA_RELEASE_OUT=$work/dist-bad-url \
    bash "$work/another-release-folder/tools/release.sh" >"$work/bad-url.log" 2>&1; then
    fail "a project URL with markup in it went into the installer"
fi

# A git archive of the commit, without git: refused with what is missing, and with the
# commit's time given, the same program and zip (and all files when the tree is the commit's).
archive=$work/archive
mkdir -p "$archive"
archived=$(git -C "$work/first" stash create)
archived=${archived:-HEAD}
git -C "$work/first" archive "$archived" | tar -x -C "$archive"
status=0
env -u SOURCE_DATE_EPOCH QUANTORA_RELEASE_OUT="$work/dist-archive" bash "$archive/tools/release.sh" >"$work/archive.log" 2>&1 ||
    status=$?
[ "$status" != 0 ] && grep -q 'not a git clone' "$work/archive.log" && grep -q 'Set SOURCE_DATE_EPOCH' "$work/archive.log" ||
    fail "a release from a git archive without SOURCE_DATE_EPOCH did not say what is missing: $(cat "$work/archive.log")"
SOURCE_DATE_EPOCH=$(git -C "$work/first" log -1 --format=%ct) QUANTORA_RELEASE_OUT=$work/dist-archive \
    bash "$archive/tools/release.sh" >"$work/archive.log" 2>&1 || { cat "$work/archive.log" >&2; fail "the release from a git archive failed"; }
cmp "$archive/build/release/windows/src/Quantora.exe" "$work/first/build/release/windows/src/Quantora.exe" ||
    fail "Quantora.exe from a git archive differs from the clone's"
cmp "$work/dist-archive/Quantora-1.0.0-windows-x64.zip" "$work/dist-first/Quantora-1.0.0-windows-x64.zip" ||
    fail "the zip from a git archive differs from the clone's"
if [ "$archived" = HEAD ]; then
    cmp "$work/dist-archive/SHA256SUMS" "$work/dist-first/SHA256SUMS" || fail "the release from a git archive differs from the clone's"
fi

export QUANTORA_WINEPREFIX=$work/wineprefix
"$root/tools/with-xvfb.sh" bash "$root/tools/tests/80-release.sh" --under-wine

# Signing with a key that never leaves a token: a SoftHSM2 token of the stage's own, its PIN in
# a file (never on a command line of release.sh), and a certificate of the test's own for it.
keys=$work/keys
mkdir -p "$keys/tokens"
chmod 700 "$keys"
export SOFTHSM2_CONF=$keys/softhsm2.conf
printf 'directories.tokendir = %s\nobjectstore.backend = file\nlog.level = ERROR\n' "$keys/tokens" >"$SOFTHSM2_CONF"
module=/usr/lib/softhsm/libsofthsm2.so
engine=$(openssl version -e | sed -n 's/^ENGINESDIR: "\(.*\)"$/\1/p')/pkcs11.so
printf '%s' 4711 >"$keys/pin"
# A throwaway token: its PINs on these two command lines tell nobody anything.
softhsm2-util --init-token --free --label quantora-test --pin 4711 --so-pin 271828 >/dev/null
pkcs11-tool --module "$module" --token-label quantora-test --login --pin 4711 --keypairgen --key-type rsa:3072 \
    --id 01 --label signing-key >/dev/null 2>&1 || fail "pkcs11-tool could not make a key on the token"
key_uri="pkcs11:token=quantora-test;object=signing-key;type=private"
printf '%s\n' 'openssl_conf = init' '[init]' 'engines = engines' '[engines]' 'pkcs11 = pkcs11' '[pkcs11]' \
    'engine_id = pkcs11' "dynamic_path = $engine" "MODULE_PATH = $module" 'init = 0' '[req]' \
    'distinguished_name = dn' '[dn]' >"$keys/openssl.cnf"
OPENSSL_CONF=$keys/openssl.cnf openssl req -new -x509 -engine pkcs11 -keyform engine -key "$key_uri" \
    -passin "file:$keys/pin" -out "$keys/cert.pem" -days 2 -subj "/CN=Quantora test signer" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" >/dev/null 2>&1 ||
    fail "no certificate for the token's key"

# A time-stamp server on the loopback: openssl ts -reply with a time-stamping certificate of
# the test's own, for 10 minutes at most.
tsa=$keys/tsa
mkdir -p "$tsa"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tsa/key.pem" -out "$tsa/cert.pem" -days 2 \
    -subj "/CN=Quantora test time stamps" -addext "extendedKeyUsage=critical,timeStamping" \
    -addext "keyUsage=critical,digitalSignature" 2>/dev/null
echo 01 >"$tsa/serial"
printf '%s\n' '[tsa]' 'default_tsa = tsa_config' '[tsa_config]' "serial = $tsa/serial" \
    "signer_cert = $tsa/cert.pem" "signer_key = $tsa/key.pem" 'signer_digest = sha256' \
    'default_policy = 1.3.6.1.4.1.99999.1' 'digests = sha256, sha384, sha512, sha1' 'accuracy = secs:1' \
    'ess_cert_id_alg = sha256' >"$tsa/ts.cnf"
python3 "$root/tools/tests/timestamp_responder.py" "$tsa/ts.cnf" "$tsa/port" 600 &
responder=$!
trap 'kill "$responder" 2>/dev/null || true' EXIT
has_port() { [ -s "$tsa/port" ]; }
await 20 "the time-stamp server's start" has_port
cat "$keys/cert.pem" "$tsa/cert.pem" >"$keys/roots.pem"

QUANTORA_SIGN_CERT=$keys/cert.pem QUANTORA_SIGN_KEY=$key_uri QUANTORA_SIGN_PKCS11_MODULE=$module \
    QUANTORA_SIGN_PASS_FILE=$keys/pin QUANTORA_SIGN_TIMESTAMP_URL=http://127.0.0.1:$(cat "$tsa/port")/ \
    QUANTORA_RELEASE_OUT=$work/dist-signed bash "$work/first/tools/release.sh" >"$work/signed.log" 2>&1 ||
    { cat "$work/signed.log" >&2; fail "the release signed on the token failed"; }
grep -q '^Signed .*time-stamped' "$work/signed.log" || fail "a signed build did not say so"
# The PIN in the key's URI, where ps shows it to everyone, is refused.
if QUANTORA_SIGN_CERT=$keys/cert.pem QUANTORA_SIGN_KEY="$key_uri;pin-value=4711" QUANTORA_SIGN_PKCS11_MODULE=$module \
    QUANTORA_RELEASE_OUT=$work/dist-pin bash "$work/first/tools/release.sh" >"$work/pin.log" 2>&1; then
    fail "a PIN in the key's URI was taken"
fi
grep -q 'pin-value' "$work/pin.log" || fail "the refused PIN in the URI was not named: $(cat "$work/pin.log")"
mkdir -p "$work/signed"
unzip -q "$work/dist-signed/Quantora-1.0.0-windows-x64.zip" -d "$work/signed"
signed_exe=$work/signed/Quantora-1.0.0/Quantora.exe
signed_msi=$work/dist-signed/Quantora-1.0.0-windows-x64.msi
for f in "$signed_exe" "$signed_msi"; do
    osslsigncode verify -CAfile "$keys/cert.pem" -TSA-CAfile "$tsa/cert.pem" -in "$f" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log" >&2; fail "${f##*/}: the signature does not verify"; }
    grep -q '^Message digest algorithm *: *SHA256' "$work/verify.log" || fail "${f##*/}: the signature is not SHA-256"
    # "Issuer: " in osslsigncode 2.9, "Issuer : " in 2.5.
    grep -Eq 'Issuer ?: /CN=Quantora test time stamps' "$work/verify.log" &&
        grep -q '^Timestamp Server Signature verification: ok' "$work/verify.log" ||
        fail "${f##*/}: no valid time stamp of the loopback server's: $(cat "$work/verify.log")"
    # One changed byte in the middle of the signed content.
    python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[len(d) // 3] ^= 1; open(sys.argv[2], "wb").write(d)' \
        "$f" "$work/tampered"
    if osslsigncode verify -CAfile "$keys/cert.pem" -TSA-CAfile "$tsa/cert.pem" -in "$work/tampered" >/dev/null 2>&1; then
        fail "${f##*/}: the signature still verifies after a byte was changed"
    fi
done
osslsigncode remove-signature -in "$signed_exe" -out "$work/unsigned.exe" >/dev/null
cmp "$work/unsigned.exe" "$work/built/Quantora-1.0.0/Quantora.exe" || fail "removing the signature does not give the unsigned Quantora.exe"

# Anyone can check the published files against a build of their own: the published signatures
# put onto a build elsewhere give the published bytes.
QUANTORA_VERIFY_CAFILE=$keys/roots.pem bash "$work/another-release-folder/tools/release.sh" --verify "$work/dist-signed" >"$work/verify-published.log" ||
    { cat "$work/verify-published.log" >&2; fail "the signed release does not check out against another build"; }
# Without the root that signed them: the same bytes, but not trusted, and said so.
if bash "$work/another-release-folder/tools/release.sh" --verify "$work/dist-signed" >"$work/verify-untrusted.log" 2>&1; then
    fail "the release checks out without a trusted root"
fi
grep -q '^Quantora-1.0.0-windows-x64.zip: the same bytes' "$work/verify-untrusted.log" &&
    grep -q '^Quantora-1.0.0-windows-x64.msi: the same bytes' "$work/verify-untrusted.log" &&
    grep -q '^Quantora.exe: not trusted: set QUANTORA_VERIFY_CAFILE' "$work/verify-untrusted.log" ||
    fail "an untrusted root was not told apart: $(cat "$work/verify-untrusted.log")"
# A changed file, from a build record whose osslsigncode differs: the file and the tool named.
# No release of it is numbered 0.1, so it differs from whichever this machine has.
mkdir -p "$work/changed"
cp "$work/dist-signed"/*.msi "$work/changed/"
sed 's/^\(Tool osslsigncode: osslsigncode\) [0-9.]*/\1 0.1/' "$work/dist-signed/BUILDINFO" >"$work/changed/BUILDINFO"
python3 "$root/tools/release/make_zip.py" "$work/changed/Quantora-1.0.0-windows-x64.zip" Quantora-1.0.0 0 \
    "$signed_exe" "$root/LICENSE" "$root/README.md"
if QUANTORA_VERIFY_CAFILE=$keys/roots.pem bash "$work/another-release-folder/tools/release.sh" --verify "$work/changed" >"$work/verify-changed.log"; then
    fail "a zip that lacks the notices checks out as the release"
fi
grep -q '^Quantora-1.0.0-windows-x64.zip: DIFFERS.*other versions' "$work/verify-changed.log" &&
    grep -q '^ *osslsigncode: osslsigncode 0.1' "$work/verify-changed.log" ||
    fail "the check did not name the changed zip and the tool: $(cat "$work/verify-changed.log")"
grep -q '^Quantora-1.0.0-windows-x64.msi: the same bytes' "$work/verify-changed.log" || fail "the unchanged MSI did not check out"
echo "signing: on a token, time-stamped; verifies, fails after one changed byte, comes off; the published signatures on another build give the published bytes; an untrusted root and a changed file are told apart"
echo "release: passed"
