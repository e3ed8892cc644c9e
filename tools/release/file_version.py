#!/usr/bin/env python3
"""Prints a Windows program's file version (as 1.2.3.4) from the fixed part of its version
information, so that the installer's File table carries the version the program itself has.

Usage: file_version.py PROGRAM.exe
"""
import struct
import sys

SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def main():
    data = open(sys.argv[1], "rb").read()
    at = data.find(SIGNATURE)
    if at < 0:
        sys.exit(f"{sys.argv[1]}: no version information")
    # dwSignature, dwStrucVersion, dwFileVersionMS, dwFileVersionLS
    ms, ls = struct.unpack_from("<II", data, at + 8)
    print(f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}")


if __name__ == "__main__":
    main()
