#!/usr/bin/env python3
"""Makes an MSI that wixl wrote reproducible: its summary information carries a random package
code and the time of the build. This rewrites them in place: both times become the given one,
and the package code a name-based GUID of the given text and of the package's own bytes
(hashed with the package code blanked out), so equal inputs give an equal package and any
change to its content gives a new package code.

Usage: msi_summary.py FILE.msi UNIX-TIME TEXT
"""
import hashlib
import struct
import sys
import uuid

SUMMARY = "\x05SummaryInformation"
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 30, 64
END_OF_CHAIN = 0xFFFFFFFE
# A namespace of this program's own for the package codes it derives.
NAMESPACE = uuid.UUID("8a6f3c2e-5d41-4b7a-9e0c-2f1d7b6a4c93")


class CompoundFile:
    """Just enough of the compound file format to find where a stream's bytes lie."""

    def __init__(self, data):
        if data[:8] != bytes.fromhex("d0cf11e0a1b11ae1"):
            raise ValueError("not a compound file")
        self.data = data
        self.sector = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini = 1 << struct.unpack_from("<H", data, 0x20)[0]
        fat_count, dir_start = struct.unpack_from("<II", data, 0x2C)
        self.cutoff, minifat_start, _, difat_start, difat_count = struct.unpack_from("<IIIII", data, 0x38)
        difat = list(struct.unpack_from("<109I", data, 0x4C))
        sector = difat_start
        for _ in range(difat_count):
            words = struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(sector))
            difat += words[:-1]
            sector = words[-1]
        self.fat = []
        for s in difat[:fat_count]:
            self.fat += struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(s))
        self.minifat = []
        for s in self.chain(minifat_start):
            self.minifat += struct.unpack_from(f"<{self.sector // 4}I", data, self.offset(s))
        self.entries = {}
        root = None
        for s in self.chain(dir_start):
            for i in range(self.sector // 128):
                at = self.offset(s) + i * 128
                length, kind = struct.unpack_from("<HB", data, at + 64)
                if kind == 0:
                    continue
                name = data[at : at + max(length - 2, 0)].decode("utf-16-le")
                start, size = struct.unpack_from("<II", data, at + 116)
                if kind == 5:
                    root = (start, size)
                else:
                    self.entries[name] = (start, size)
        self.mini_sectors = [self.offset(s) for s in self.chain(root[0])] if root else []

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        out = []
        while start != END_OF_CHAIN and start < len(table):
            out.append(start)
            start = table[start]
        return out

    def stream_offsets(self, name):
        """The file offset of each byte of the stream."""
        start, size = self.entries[name]
        offsets = []
        if size < self.cutoff:
            per = self.sector // self.mini
            for m in self.chain(start, self.minifat):
                base = self.mini_sectors[m // per] + (m % per) * self.mini
                offsets += range(base, base + self.mini)
        else:
            for s in self.chain(start):
                offsets += range(self.offset(s), self.offset(s) + self.sector)
        if len(offsets) < size:
            raise ValueError(f"the stream {name!r} is cut short")
        return offsets[:size]


def properties(stream):
    """Offsets in the stream of the values of the first property set, by property id."""
    (section,) = struct.unpack_from("<I", stream, 28 + 16)
    _, count = struct.unpack_from("<II", stream, section)
    found = {}
    for i in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * i)
        found[pid] = section + at
    return found


def main():
    path, when, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    data = bytearray(open(path, "rb").read())
    cf = CompoundFile(bytes(data))
    where = cf.stream_offsets(SUMMARY)
    stream = bytearray(data[o] for o in where)
    props = properties(stream)

    def put(at, value):
        stream[at : at + len(value)] = value

    filetime = (when + 11644473600) * 10_000_000
    for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
        at = props[pid]
        if struct.unpack_from("<I", stream, at)[0] != VT_FILETIME:
            raise ValueError(f"summary property {pid} is not a time")
        put(at + 4, struct.pack("<Q", filetime))
    at = props[PID_REVNUMBER]
    kind, length = struct.unpack_from("<II", stream, at)
    if kind != VT_LPSTR or length < 38:
        raise ValueError("the package code is not a GUID string")
    put(at + 8, b"{00000000-0000-0000-0000-000000000000}")
    for o, b in zip(where, stream):
        data[o] = b
    code = uuid.uuid5(NAMESPACE, text + "\n" + hashlib.sha256(data).hexdigest())
    put(at + 8, ("{%s}" % code).upper().encode("ascii"))
    for o, b in zip(where, stream):
        data[o] = b
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
