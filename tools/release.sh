#!/usr/bin/env bash
# Builds the release from scratch and writes dist/:
#   Quantora-<version>-windows-x64.zip  Quantora.exe, LICENSE.txt, README.md and
#                                       THIRD-PARTY-NOTICES.txt, for use without an installer
#   Quantora-<version>-windows-x64.msi  a per-user installer of the same files
#   quantora_<version>-1_amd64.deb      the native Linux program for Debian 12 (tools/release/deb.sh)
#   SHA256SUMS                          the checksums of all three
# Every file is byte-identical for every build of one commit, wherever and whenever it is
# built: all dates are the commit's (SOURCE_DATE_EPOCH, unless it is set already), and the
# installer's package code is derived from its content and the commit.
#
# Signing (Authenticode, SHA-256): set QUANTORA_SIGN_CERT (the certificate chain, PEM)
# and QUANTORA_SIGN_KEY (its private key), with QUANTORA_SIGN_PASS if the key has a password
# and QUANTORA_SIGN_TIMESTAMP_URL for an RFC 3161 time-stamp server. Quantora.exe is signed
# before it is packaged, the MSI after. The signing time is the commit's, so signing the same
# commit with the same key gives the same bytes (unless a time stamp is asked for).
# Without a certificate and key the files are unsigned, and the script says so.
#
# bash tools/release.sh --verify FOLDER checks published files (FOLDER holds the zip and the
# MSI) against a build of this commit: it takes the signatures off the published Quantora.exe
# and MSI, puts them onto its own build, and compares the results byte for byte. Putting a
# signature on checks it against the system's trusted roots, or the certificates in the file
# QUANTORA_VERIFY_CAFILE names.
#
# The version is the one in CMakeLists.txt's project(); QUANTORA_RELEASE_VERSION overrides it
# for the installer (tests build an older installer that way). QUANTORA_RELEASE_OUT sets the
# output folder (default dist/), QUANTORA_JOBS the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/install-deps.sh release

version=$(sed -n 's/^project(Quantora VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt's project()" >&2; exit 1; }
version=${QUANTORA_RELEASE_VERSION:-$version}
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "release: version '$version' is not MAJOR.MINOR.PATCH" >&2; exit 1; }

published=""
case "${1:-}" in
"") ;;
--verify)
    [ -d "${2:-}" ] || { echo "usage: tools/release.sh [--verify FOLDER]" >&2; exit 2; }
    published=$(cd "$2" && pwd)
    ;;
*) echo "usage: tools/release.sh [--verify FOLDER]" >&2; exit 2 ;;
esac

commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct HEAD)}
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: warning: the working tree has changes that are not committed; this build is not $commit's"
fi

sign=0
if [ -n "${QUANTORA_SIGN_CERT:-}${QUANTORA_SIGN_KEY:-}" ]; then
    for f in "${QUANTORA_SIGN_CERT:-}" "${QUANTORA_SIGN_KEY:-}"; do
        [ -n "$f" ] && [ -f "$f" ] || { echo "release: QUANTORA_SIGN_CERT and QUANTORA_SIGN_KEY must both name files" >&2; exit 1; }
    done
    sign=1
fi

build=$root/build/release
out=${QUANTORA_RELEASE_OUT:-$root/dist}
name=Quantora-$version-windows-x64
rm -rf "$build"
mkdir -p "$build/stage"
exe_signature=""
msi_signature=""
if [ -n "$published" ]; then
    [ "$sign" = 0 ] || { echo "release: --verify signs nothing: unset QUANTORA_SIGN_CERT and QUANTORA_SIGN_KEY" >&2; exit 1; }
    for f in "$name.zip" "$name.msi"; do
        [ -f "$published/$f" ] || { echo "release: no $f in $published" >&2; exit 1; }
    done
    out=$build/verify
    mkdir -p "$build/published"
    python3 -c 'import sys, zipfile; open(sys.argv[3], "wb").write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
        "$published/$name.zip" "Quantora-$version/Quantora.exe" "$build/published/Quantora.exe"
    # Unsigned files have no signature to take: they are compared as they are.
    if osslsigncode extract-signature -in "$build/published/Quantora.exe" -out "$build/published/exe.sig" >/dev/null 2>&1; then
        exe_signature=$build/published/exe.sig
    fi
    if osslsigncode extract-signature -in "$published/$name.msi" -out "$build/published/msi.sig" >/dev/null 2>&1; then
        msi_signature=$build/published/msi.sig
    fi
fi
attach=(osslsigncode attach-signature)
[ -z "${QUANTORA_VERIFY_CAFILE:-}" ] || attach+=(-CAfile "$QUANTORA_VERIFY_CAFILE")
mkdir -p "$out"
rm -f "$out/$name.zip" "$out/$name.msi" "$out/SHA256SUMS"

# The settings of the windows preset, in a build folder of this script's own.
cmake -S . -B "$build/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUANTORA_SOFT_EXTENDED=ON -DQUANTORA_TESTS=OFF >/dev/null
cmake --build "$build/windows" -j "${QUANTORA_JOBS:-$(nproc)}" --target Quantora >/dev/null

# sign IN OUT: an Authenticode SHA-256 signature made at the commit's time.
sign() {
    local args=(-certs "$QUANTORA_SIGN_CERT" -key "$QUANTORA_SIGN_KEY" -h sha256 -n Quantora
        -time "$SOURCE_DATE_EPOCH")
    [ -z "${QUANTORA_SIGN_PASS:-}" ] || args+=(-pass "$QUANTORA_SIGN_PASS")
    [ -z "${QUANTORA_SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$QUANTORA_SIGN_TIMESTAMP_URL")
    osslsigncode sign "${args[@]}" -in "$1" -out "$2" >/dev/null
}

# finish IN OUT SIGNATURE: OUT is IN signed (with a key given), or IN with the published
# SIGNATURE put on it (with --verify), or IN as it is.
finish() {
    if [ "$sign" = 1 ]; then
        sign "$1" "$2"
    elif [ -n "$3" ]; then
        "${attach[@]}" -sigin "$3" -in "$1" -out "$2" >/dev/null ||
            { echo "${2##*/}: the published signature does not fit this commit's build"; exit 1; }
    else
        cp "$1" "$2"
    fi
}

stage=$build/stage
finish "$build/windows/src/Quantora.exe" "$stage/Quantora.exe" "$exe_signature"
cp LICENSE "$stage/LICENSE.txt"
cp README.md THIRD-PARTY-NOTICES.txt "$stage/"
cp resources/Quantora.ico "$build/Quantora.ico"
# The installer's cabinet keeps its files' times.
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/* "$build/Quantora.ico"

python3 tools/release/make_zip.py "$out/$name.zip" "Quantora-$version" "$SOURCE_DATE_EPOCH" \
    "$stage/Quantora.exe" "$stage/LICENSE.txt" "$stage/README.md" "$stage/THIRD-PARTY-NOTICES.txt"

# One product code for each version; the upgrade code, in the .wxs, for all of them.
product=$(python3 -c 'import sys, uuid; print(str(uuid.uuid5(uuid.UUID("3d0f6e1a-9b2c-4c57-8a14-6e5b2f9d0c71"), "Quantora " + sys.argv[1])).upper())' "$version")
msi=$build/$name.msi
# wixl takes only relative paths to its files.
(cd "$build" && wixl -a x64 -o "$msi" -D Version="$version" -D ProductCode="$product" \
    -D Exe=stage/Quantora.exe -D License=stage/LICENSE.txt -D Readme=stage/README.md \
    -D Notices=stage/THIRD-PARTY-NOTICES.txt -D Icon=Quantora.ico "$root/tools/release/Quantora.wxs")
python3 tools/release/msi_summary.py "$msi" "$SOURCE_DATE_EPOCH" "Quantora $version $commit"
finish "$msi" "$out/$name.msi" "$msi_signature"

(cd "$out" && sha256sum "$name.zip" "$name.msi" >SHA256SUMS)
deb=$(bash tools/release/deb.sh "$build/linux" "$version" "$out")
(cd "$out" && sha256sum "${deb##*/}" >>SHA256SUMS)
if [ -n "$published" ]; then
    status=0
    for f in "$name.zip" "$name.msi"; do
        if cmp -s "$out/$f" "$published/$f"; then
            echo "$f: the same bytes as this commit's build"
        else
            echo "$f: DIFFERS from this commit's build ($out/$f)"
            status=1
        fi
    done
    exit "$status"
fi
if [ "$sign" = 1 ]; then
    echo "Signed Quantora.exe and the installer with $QUANTORA_SIGN_CERT"
else
    echo "Unsigned: set QUANTORA_SIGN_CERT and QUANTORA_SIGN_KEY to sign Quantora.exe and the installer"
fi
echo "Quantora $version from $commit in $out:"
(cd "$out" && cat SHA256SUMS)
