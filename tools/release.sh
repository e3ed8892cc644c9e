#!/usr/bin/env bash
# Builds the release from scratch and writes dist/:
#   Quantora-<version>-windows-x64.zip  Quantora.exe, LICENSE.txt, README.txt and
#                                       THIRD-PARTY-NOTICES.txt, for use without an installer
#   Quantora-<version>-windows-x64.msi  a per-user installer of the same files
#   quantora_<version>-1_amd64.deb      the native Linux program for Debian 12 (tools/release/deb.sh)
#   BUILDINFO                           the commit, SOURCE_DATE_EPOCH and the exact version of
#                                       every tool that shaped the bytes
#   SHA256SUMS                          the checksums of all of them
# Every file is byte-identical for every build of one commit with the same tools, wherever and
# whenever it is built: all dates are the commit's (SOURCE_DATE_EPOCH, unless it is set
# already), and the installer's package code is derived from its content and the commit.
# The text files are written with CRLF line ends, as Windows programs expect them.
#
# Signing (Authenticode, SHA-256): QUANTORA_SIGN_CERT names the certificate chain (PEM) and
# QUANTORA_SIGN_KEY the private key: either a key file, or a key on a token or HSM as a
# PKCS#11 URI ("pkcs11:token=...;object=...;type=private") with QUANTORA_SIGN_PKCS11_MODULE
# naming the token's PKCS#11 module. OpenSSL's pkcs11 engine is found in OpenSSL's engines
# folder; QUANTORA_SIGN_PKCS11_ENGINE names one elsewhere (osslsigncode 2.9 and later only:
# 2.5 cannot load an engine from a path). The key's password or the token's PIN is
# read from the file QUANTORA_SIGN_PASS_FILE names, or taken from QUANTORA_SIGN_PASS; it is
# handed to osslsigncode in a file of its own (-readpass), never on a command line, which
# every user of the machine can read; a URI with a pin-value is refused for the same reason.
# With QUANTORA_SIGN_TIMESTAMP_URL every signature carries an RFC 3161 time stamp from that
# server, so that it stays valid after the certificate expires. Quantora.exe is signed before
# it is packaged, the MSI after. Without a time stamp the signing time is the commit's, so
# signing the same commit with the same key and osslsigncode gives the same bytes. Without a
# certificate and key the files are unsigned, and the script says so.
#
# bash tools/release.sh --verify FOLDER checks published files (FOLDER holds the zip, the MSI
# and BUILDINFO) against a build of this commit: it compares the build records first, builds
# with the published SOURCE_DATE_EPOCH, puts the published signatures onto its own build and
# compares the results byte for byte, naming the tools whose versions differ when bytes do.
# The signatures are checked against the system's trusted roots, or the certificates in the
# file QUANTORA_VERIFY_CAFILE names (also for the time stamps' signers).
#
# From a source tree that is not a git clone (git archive), set SOURCE_DATE_EPOCH to the
# commit's time (git log -1 --format=%ct COMMIT); the commit is read from the archive.
# The version is the one in CMakeLists.txt's project(); QUANTORA_RELEASE_VERSION overrides it
# for the installer (tests build an older installer that way). QUANTORA_PROJECT_URL overrides
# the project's web page that Add/Remove Programs links to (QUANTORA_PROJECT_URL in
# CMakeLists.txt; empty for none). QUANTORA_RELEASE_OUT sets the output folder (default
# dist/), QUANTORA_JOBS the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
usage="usage: tools/release.sh [--verify FOLDER]"
published=""
case "${1:-}" in
"") ;;
--verify)
    [ -d "${2:-}" ] || { echo "$usage" >&2; exit 2; }
    published=$(cd "$2" && pwd)
    ;;
*) echo "$usage" >&2; exit 2 ;;
esac
bash tools/install-deps.sh release

version=$(sed -n 's/^project(Quantora VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt's project()" >&2; exit 1; }
version=${QUANTORA_RELEASE_VERSION:-$version}
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: version '$version' is not MAJOR.MINOR.PATCH" >&2; exit 1; }
project_url=$(sed -n 's/^set(QUANTORA_PROJECT_URL "\([^"]*\)".*/\1/p' CMakeLists.txt)
project_url=${QUANTORA_PROJECT_URL-$project_url}
# It goes into the installer's tables as it is: a plain web address only.
url_pattern='^https?://[^][:space:]"<>&'"'"'[]+$'
[ -z "$project_url" ] || [[ "$project_url" =~ $url_pattern ]] ||
    { echo "release: the project URL '$project_url' is not an http(s) address" >&2; exit 1; }

# The commit: from git in a clone; in a git archive, from the file that git archive fills in.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    commit=$(git rev-parse HEAD)
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct HEAD)}
    if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
        echo "release: warning: the working tree has changes that are not committed; this build is not $commit's"
    fi
else
    commit=$(tr -d '\n' <tools/release/commit.txt)
    [[ "$commit" =~ ^[0-9a-f]{40}$ ]] || commit=unknown
    published_epoch=""
    [ -z "$published" ] || published_epoch=$(sed -n 's/^Source-Date-Epoch: //p' "$published/BUILDINFO" 2>/dev/null)
    if [ -z "${SOURCE_DATE_EPOCH:-}${published_epoch}" ]; then
        cat >&2 <<MESSAGE
release: $root is not a git clone, so the commit's time is unknown, and every date in the
release is made from it. Set SOURCE_DATE_EPOCH to it to build the same bytes as a clone:
    SOURCE_DATE_EPOCH=\$(git log -1 --format=%ct ${commit/unknown/COMMIT}) bash tools/release.sh
MESSAGE
        exit 1
    fi
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$published_epoch}
    [ "$commit" != unknown ] || echo "release: warning: not a git clone, and the commit is not recorded in tools/release/commit.txt: BUILDINFO names none"
fi
[[ "$SOURCE_DATE_EPOCH" =~ ^[0-9]+$ ]] || { echo "release: SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a number of seconds" >&2; exit 1; }

build=$root/build/release
out=${QUANTORA_RELEASE_OUT:-$root/dist}
name=Quantora-$version-windows-x64
rm -rf "$build"
mkdir -p "$build/stage" "$build/private"
chmod 700 "$build/private"
trap 'rm -rf "$build/private"' EXIT

# Signing settings, checked before anything is built.
sign=0
signer=()
if [ -n "${QUANTORA_SIGN_CERT:-}${QUANTORA_SIGN_KEY:-}" ]; then
    [ -z "$published" ] || { echo "release: --verify signs nothing: unset QUANTORA_SIGN_CERT and QUANTORA_SIGN_KEY" >&2; exit 1; }
    [ -f "${QUANTORA_SIGN_CERT:-}" ] || { echo "release: QUANTORA_SIGN_CERT must name the certificate file" >&2; exit 1; }
    key=${QUANTORA_SIGN_KEY:-}
    signer=(-certs "$QUANTORA_SIGN_CERT" -key "$key")
    if [[ "$key" == pkcs11:* ]]; then
        [[ "$key" != *pin-value* ]] ||
            { echo "release: the key's URI holds the PIN (pin-value), which every user can read in the process list: put it in QUANTORA_SIGN_PASS_FILE instead" >&2; exit 1; }
        [ -f "${QUANTORA_SIGN_PKCS11_MODULE:-}" ] ||
            { echo "release: a pkcs11: key needs QUANTORA_SIGN_PKCS11_MODULE, the token's PKCS#11 module (for example /usr/lib/softhsm/libsofthsm2.so)" >&2; exit 1; }
        engine=${QUANTORA_SIGN_PKCS11_ENGINE:-$(openssl version -e | sed -n 's/^ENGINESDIR: "\(.*\)"$/\1/p')/pkcs11.so}
        [ -f "$engine" ] || { echo "release: no OpenSSL pkcs11 engine at $engine (Debian's libengine-pkcs11-openssl)" >&2; exit 1; }
        signer+=(-pkcs11module "$QUANTORA_SIGN_PKCS11_MODULE")
        # By its name from the engines folder unless named: osslsigncode 2.5 (Debian 12) fails
        # to load any engine by its path ("bad engine id").
        [ -z "${QUANTORA_SIGN_PKCS11_ENGINE:-}" ] || signer+=(-pkcs11engine "$engine")
    else
        [ -f "$key" ] || { echo "release: QUANTORA_SIGN_KEY must name the key file or be a pkcs11: URI" >&2; exit 1; }
    fi
    if [ -n "${QUANTORA_SIGN_PASS_FILE:-}" ]; then
        [ -f "$QUANTORA_SIGN_PASS_FILE" ] || { echo "release: QUANTORA_SIGN_PASS_FILE names no file" >&2; exit 1; }
        signer+=(-readpass "$QUANTORA_SIGN_PASS_FILE")
    elif [ -n "${QUANTORA_SIGN_PASS:-}" ]; then
        (umask 077 && printf '%s' "$QUANTORA_SIGN_PASS" >"$build/private/pass")
        signer+=(-readpass "$build/private/pass")
    fi
    [ -z "${QUANTORA_SIGN_TIMESTAMP_URL:-}" ] || signer+=(-ts "$QUANTORA_SIGN_TIMESTAMP_URL")
    sign=1
fi

# The published files' signatures and build record, for --verify.
exe_signature=""
msi_signature=""
if [ -n "$published" ]; then
    for f in "$name.zip" "$name.msi"; do
        [ -f "$published/$f" ] || { echo "release: no $f in $published" >&2; exit 1; }
    done
    if [ -f "$published/BUILDINFO" ]; then
        published_commit=$(sed -n 's/^Commit: //p' "$published/BUILDINFO")
        if [ "$published_commit" != "$commit" ]; then
            echo "release: the published files are of commit $published_commit, this is $commit: check that commit out to verify them" >&2
            exit 1
        fi
        published_epoch=$(sed -n 's/^Source-Date-Epoch: //p' "$published/BUILDINFO")
        if [ -n "$published_epoch" ] && [ "$published_epoch" != "$SOURCE_DATE_EPOCH" ]; then
            echo "release: built with the published SOURCE_DATE_EPOCH $published_epoch (here $SOURCE_DATE_EPOCH)"
            export SOURCE_DATE_EPOCH=$published_epoch
        fi
    else
        echo "release: warning: no BUILDINFO in $published: the tools that made it are unknown"
    fi
    out=$build/verify
    mkdir -p "$build/published"
    python3 -c 'import sys, zipfile; open(sys.argv[3], "wb").write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
        "$published/$name.zip" "Quantora-$version/Quantora.exe" "$build/published/Quantora.exe"
    # Unsigned files have no signature to take: they are compared as they are. As PEM: in DER,
    # osslsigncode 2.5 keeps the exe's certificate-table header, which openssl cannot read.
    if osslsigncode extract-signature -pem -in "$build/published/Quantora.exe" -out "$build/published/exe.pem" >/dev/null 2>&1; then
        exe_signature=$build/published/exe.pem
    fi
    if osslsigncode extract-signature -pem -in "$published/$name.msi" -out "$build/published/msi.pem" >/dev/null 2>&1; then
        msi_signature=$build/published/msi.pem
    fi
fi
trust=()
[ -z "${QUANTORA_VERIFY_CAFILE:-}" ] || trust=(-CAfile "$QUANTORA_VERIFY_CAFILE" -TSA-CAfile "$QUANTORA_VERIFY_CAFILE")
mkdir -p "$out"
# The release's files, in SHA256SUMS's order: each packaging step below adds its own.
files=()
for f in "$name.zip" "$name.msi" BUILDINFO SHA256SUMS; do
    rm -f "${out:?}/$f"
done

# The settings of the windows preset, in a build folder of this script's own.
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUANTORA_SOFT_EXTENDED=ON -DQUANTORA_TESTS=OFF >/dev/null
cmake --build "$build/windows" -j "${QUANTORA_JOBS:-$(nproc)}" --target Quantora >/dev/null

untrusted=()
# finish IN OUT SIGNATURE: OUT is IN signed (with a key given), or IN with the published
# SIGNATURE put on it (with --verify), or IN as it is.
finish() {
    if [ "$sign" = 1 ]; then
        # Without a time stamp, signed at the commit's time: the same bytes each time.
        local when=()
        [ -n "${QUANTORA_SIGN_TIMESTAMP_URL:-}" ] || when=(-time "$SOURCE_DATE_EPOCH")
        osslsigncode sign "${signer[@]}" -h sha256 -n Quantora "${when[@]}" -in "$1" -out "$2" >"$build/sign.log" 2>&1 ||
            { cat "$build/sign.log" >&2; echo "release: signing ${2##*/} failed" >&2; exit 1; }
    elif [ -n "$3" ]; then
        # Putting a signature on checks it. When that fails for want of a trusted root alone,
        # the signature's own certificates as roots tell whether it fits these bytes.
        if ! osslsigncode attach-signature "${trust[@]}" -sigin "$3" -in "$1" -out "$2" >"$build/attach.log" 2>&1; then
            openssl pkcs7 -in "$3" -print_certs -out "$build/published/own-certs.pem" 2>/dev/null || true
            rm -f "$2"
            if [ -s "$build/published/own-certs.pem" ] &&
                osslsigncode attach-signature -CAfile "$build/published/own-certs.pem" -sigin "$3" -in "$1" -out "$2" \
                    >/dev/null 2>&1; then
                untrusted+=("${2##*/}")
            else
                # Nothing to compare: the bytes comparison below reports the file as different.
                echo "${2##*/}: the published signature does not fit this build (osslsigncode: $(grep -m1 -i 'fail\|error' "$build/attach.log" || echo 'no reason given'))"
                : >"$2"
            fi
        fi
    else
        cp "$1" "$2"
    fi
}

# text IN OUT: IN with CRLF line ends.
text() { sed -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"; }

stage=$build/stage
finish "$build/windows/src/Quantora.exe" "$stage/Quantora.exe" "$exe_signature"
text LICENSE "$stage/LICENSE.txt"
text tools/release/README.txt "$stage/README.txt"
text THIRD-PARTY-NOTICES.txt "$stage/THIRD-PARTY-NOTICES.txt"
cp resources/Quantora.ico "$build/Quantora.ico"
# The installer's cabinet keeps its files' times.
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/* "$build/Quantora.ico"

python3 tools/release/make_zip.py "$out/$name.zip" "Quantora-$version" "$SOURCE_DATE_EPOCH" \
    "$stage/Quantora.exe" "$stage/LICENSE.txt" "$stage/README.txt" "$stage/THIRD-PARTY-NOTICES.txt"
files+=("$name.zip")

# One product code for each version; the upgrade code, in the .wxs, for all of them.
product=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("3d0f6e1a-9b2c-4c57-8a14-6e5b2f9d0c71"), "Quantora " + sys.argv[1])).upper())' "$version")
msi=$build/$name.msi
# wixl takes only relative paths to its files.
(cd "$build" && wixl -a x64 -o "$msi" -D Version="$version" -D ProductCode="$product" \
    -D Exe=stage/Quantora.exe -D License=stage/LICENSE.txt -D Readme=stage/README.txt \
    -D Notices=stage/THIRD-PARTY-NOTICES.txt -D Icon=Quantora.ico -D ProjectUrl="$project_url" \
    "$root/tools/release/Quantora.wxs")
# wixl leaves the program's file version out of the File table: Windows Installer compares it
# to decide whether to replace an installed file.
exe_version=$(python3 tools/release/file_version.py "$stage/Quantora.exe")
msibuild "$msi" -q "UPDATE File SET Version = '$exe_version', Language = '1033' WHERE File = 'QuantoraExe'"
python3 tools/release/msi_summary.py "$msi" "$SOURCE_DATE_EPOCH" "Quantora $version $commit"
finish "$msi" "$out/$name.msi" "$msi_signature"
files+=("$name.msi")

deb=$(bash tools/release/deb.sh "$build/linux" "$version" "$out")
files+=("${deb##*/}")

bash tools/release/buildinfo.sh write "$version" "$commit" "$SOURCE_DATE_EPOCH" >"$out/BUILDINFO"
files+=(BUILDINFO)
(cd "$out" && sha256sum "${files[@]}" >SHA256SUMS)

if [ -n "$published" ]; then
    status=0
    differing_tools=""
    [ ! -f "$published/BUILDINFO" ] || differing_tools=$(bash tools/release/buildinfo.sh tools "$published/BUILDINFO" "$out/BUILDINFO")
    verified=("$name.zip" "$name.msi")
    # The Debian package carries no signature: compared as it is, where it was published.
    [ ! -f "$published/${deb##*/}" ] || verified+=("${deb##*/}")
    for f in "${verified[@]}"; do
        if cmp -s "$out/$f" "$published/$f"; then
            echo "$f: the same bytes as this commit's build"
        elif [ -n "$differing_tools" ]; then
            echo "$f: DIFFERS from this commit's build ($out/$f), made with other versions of these tools (published / here):"
            awk '{ print "    " $0 }' <<<"$differing_tools"
            status=1
        else
            echo "$f: DIFFERS from this commit's build ($out/$f), made with the same tools"
            status=1
        fi
    done
    for f in "${untrusted[@]}"; do
        echo "$f: not trusted: set QUANTORA_VERIFY_CAFILE to the file of the certificates of the signer's root (and the time-stamp server's)"
        status=1
    done
    exit "$status"
fi
if [ "$sign" = 1 ]; then
    echo "Signed Quantora.exe and the installer with $QUANTORA_SIGN_CERT${QUANTORA_SIGN_TIMESTAMP_URL:+, time-stamped by $QUANTORA_SIGN_TIMESTAMP_URL}"
else
    echo "Unsigned: set QUANTORA_SIGN_CERT and QUANTORA_SIGN_KEY to sign Quantora.exe and the installer"
fi
echo "Quantora $version from $commit in $out:"
(cd "$out" && cat SHA256SUMS)
