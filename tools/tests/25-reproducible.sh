#!/usr/bin/env bash
# Quantora.exe is reproducible: built from scratch in two folders of different names, the two
# program files are the same byte for byte, so anyone can check a published Quantora.exe
# against the source it claims.
# shellcheck source=tools/tests/stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/stage.sh"
work=build/reproducible
rm -rf "$work"
for folder in first another-build-folder; do
    cmake -S . -B "$work/$folder" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DQUANTORA_TESTS=OFF >/dev/null
    cmake --build "$work/$folder" -j "$jobs" --target Quantora >/dev/null
done
a=$work/first/src/Quantora.exe
b=$work/another-build-folder/src/Quantora.exe
if ! cmp "$a" "$b"; then
    cmp -l "$a" "$b" | head -20 >&2
    echo "two builds of the same sources differ" >&2
    exit 1
fi
echo "Quantora.exe built twice, byte-identical: $(sha256sum "$a" | cut -d' ' -f1)"
