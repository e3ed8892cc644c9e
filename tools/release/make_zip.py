#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on its files' content: entries in the order given,
each with the given time, fixed permissions and no extra fields.

Usage: make_zip.py OUT.zip FOLDER UNIX-TIME FILE...
"""
import sys
import time
import zipfile


def main():
    out, folder, when, files = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    # Zip times are local times without a zone, from 1980 on: the UTC time is written.
    stamp = time.gmtime(max(when, 315532800))[:6]
    with zipfile.ZipFile(out, "w") as z:
        for path in files:
            info = zipfile.ZipInfo(f"{folder}/{path.rsplit('/', 1)[-1]}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0x20  # the archive attribute of an ordinary file
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)


if __name__ == "__main__":
    main()
