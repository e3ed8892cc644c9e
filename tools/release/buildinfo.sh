#!/usr/bin/env bash
# The release's build record: what a rebuild needs to give the same bytes.
#   buildinfo.sh write VERSION COMMIT SOURCE_DATE_EPOCH   prints the record
#   buildinfo.sh tools PUBLISHED LOCAL                    names the tools whose versions differ,
#                                                         one "NAME: PUBLISHED / LOCAL" a line
# A record is "Field: value" lines: Format, Source, Version, Commit, Source-Date-Epoch, then
# one "Tool NAME: VERSION" for every tool that shapes the bytes, its own version line and, on
# Debian, the package that holds it with that package's exact version. A tool that is not
# installed is recorded as "none" (dpkg-deb, for one, builds only the Debian package).
set -euo pipefail

# tool NAME COMMAND [PACKAGE]: the record's line of a tool; PACKAGE when no file holds it.
tool() {
    local name=$1 command=$2 package=${3:-} line path
    if ! path=$(command -v "$command"); then
        echo "Tool $name: none"
        return
    fi
    case "$name" in
    # Its version and the OpenSSL it was built with and runs with: both shape a signature.
    osslsigncode) line=$("$command" --version 2>&1 | head -2 | tr -s '\t\n' '  ' | sed 's/ *$//') ;;
    # Without a version option of its own: the package's version tells it.
    msibuild) line=msibuild ;;
    python3) line=$("$command" -c 'import sys, zlib; print("Python", sys.version.split()[0], "zlib", zlib.ZLIB_RUNTIME_VERSION)') ;;
    *) line=$("$command" --version 2>&1 | head -1) || { echo "buildinfo: $command --version failed" >&2; exit 1; } ;;
    esac
    if [ -z "$package" ] && command -v dpkg-query >/dev/null; then
        package=$(dpkg-query -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1) || package=""
    fi
    if [ -n "$package" ] && command -v dpkg-query >/dev/null; then
        line+=" ($package $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo unknown))"
    fi
    echo "Tool $name: $line"
}

case "${1:-}" in
write)
    [ $# = 4 ] || { echo "usage: buildinfo.sh write VERSION COMMIT SOURCE_DATE_EPOCH" >&2; exit 2; }
    echo "Format: 1"
    echo "Source: Quantora"
    echo "Version: $2"
    echo "Commit: $3"
    echo "Source-Date-Epoch: $4"
    tool cmake cmake
    tool make make
    tool g++ x86_64-w64-mingw32-g++-posix
    tool binutils x86_64-w64-mingw32-ld
    tool windres x86_64-w64-mingw32-windres
    # The run time and headers that are linked in come as files of no command.
    if command -v dpkg-query >/dev/null; then
        for package in mingw-w64-x86-64-dev gcc-mingw-w64-x86-64-posix-runtime; do
            echo "Tool $package: $(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo none)"
        done
    fi
    tool wixl wixl
    tool msibuild msibuild
    tool osslsigncode osslsigncode
    # The zip writer is Python's zipfile over zlib.
    tool python3 python3
    tool dpkg-deb dpkg-deb
    ;;
tools)
    [ $# = 3 ] || { echo "usage: buildinfo.sh tools PUBLISHED LOCAL" >&2; exit 2; }
    # Each tool of either record whose line is not in the other.
    awk -F': ' '/^Tool / { name = substr($1, 6); value = substr($0, length($1) + 3)
                          if (FILENAME == ARGV[1]) published[name] = value; else local[name] = value
                          names[name] = 1 }
                END { for (n in names) if (published[n] != local[n])
                          printf "%s: %s / %s\n", n, (n in published) ? published[n] : "not recorded",
                                 (n in local) ? local[n] : "not recorded" }' "$2" "$3" | LC_ALL=C sort
    ;;
*)
    echo "usage: buildinfo.sh write VERSION COMMIT SOURCE_DATE_EPOCH | tools PUBLISHED LOCAL" >&2
    exit 2
    ;;
esac
