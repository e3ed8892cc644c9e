#!/usr/bin/env bash
# Builds the release from scratch and writes dist/:
#   Quantora-<version>-windows-x64.zip  Quantora.exe, LICENSE.txt, README.md and
#                                       THIRD-PARTY-NOTICES.txt, for use without an installer
#   Quantora-<version>-windows-x64.msi  a per-user installer of the same files
#   SHA256SUMS                          the checksums of both
# Every file is byte-identical for every build of one commit, wherever and whenever it is
# built: all dates are the commit's (SOURCE_DATE_EPOCH, unless it is set already), and the
# installer's package code is derived from its content and the commit.
#
# Signing (Authenticode, SHA-256): set QUANTORA_SIGN_CERT (the certificate chain, PEM or DER)
# and QUANTORA_SIGN_KEY (its private key), with QUANTORA_SIGN_PASS if the key has a password
# and QUANTORA_SIGN_TIMESTAMP_URL for an RFC 3161 time-stamp server. Quantora.exe is signed
# before it is packaged, the MSI after. The signing time is the commit's, so signing the same
# commit with the same key gives the same bytes (unless a time stamp is asked for).
# Without a certificate and key the files are unsigned, and the script says so.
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
mkdir -p "$build/stage" "$out"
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

stage=$build/stage
if [ "$sign" = 1 ]; then
    sign "$build/windows/src/Quantora.exe" "$stage/Quantora.exe"
else
    cp "$build/windows/src/Quantora.exe" "$stage/Quantora.exe"
fi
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
if [ "$sign" = 1 ]; then
    sign "$msi" "$out/$name.msi"
else
    cp "$msi" "$out/$name.msi"
fi

(cd "$out" && sha256sum "$name.zip" "$name.msi" >SHA256SUMS)
if [ "$sign" = 1 ]; then
    echo "Signed Quantora.exe and the installer with $QUANTORA_SIGN_CERT"
else
    echo "Unsigned: set QUANTORA_SIGN_CERT and QUANTORA_SIGN_KEY to sign Quantora.exe and the installer"
fi
echo "Quantora $version from $commit in $out:"
(cd "$out" && cat SHA256SUMS)
