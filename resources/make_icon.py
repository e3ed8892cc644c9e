#!/usr/bin/env python3
"""Writes Quantora.ico: the picture at every size that the shell asks for, each drawn at its
own size on whole pixels, so that no size is a scaled copy of another: 16, 20 and 24 for the
title bar at 96, 120 and 144 pixels per inch, 32, 40 and 48 for the task bar and the
Alt+Tab list, 64 and 256 for the file's large views. Up to 64 an image is 32 bits per pixel
with a 1-bit mask and an empty alpha channel, so that the mask alone makes the transparent
pixels; the 256 one is a PNG whose alpha is 0 or 255 by the same rule.

The picture: a slate calculator body with rounded corners, a pale display line showing a
digit, and a keypad of four rows of light keys with an amber key for the result.

With --png DIR it writes the same pictures as PNG files for a desktop's icon theme instead:
DIR/<N>x<N>/apps/quantora.png for each size that the freedesktop hicolor theme has a folder
for (16, 24, 32, 48, 64 and 256), transparent where the mask is. With --rgba FILE it writes a
C++ header with the 16, 32 and 48 pictures as RGBA rows, top down, for a window's own icon
(no icon theme to load at start)."""
import os
import struct
import sys
import zlib
from typing import NamedTuple

SLATE = (0x3B, 0x4A, 0x5C)
EDGE = (0x23, 0x2D, 0x38)
DISPLAY = (0xDC, 0xEE, 0xD8)
DIGIT = (0x22, 0x33, 0x22)
KEY = (0xF2, 0xF2, 0xEE)
AMBER = (0xF0, 0xA0, 0x30)

Box = tuple[int, int, int, int]  # left, top, right, bottom, inclusive


class Geometry(NamedTuple):
    body: Box
    corner: int  # radius of the body's corners
    edge: int  # width of its outline
    display: Box
    digit: Box  # the "0", an outline of stroke width
    stroke: int
    digit_corner: int
    keys: tuple[int, int]  # left and top of the top left key
    key_size: tuple[int, int]
    key_gap: tuple[int, int]
    key_corner: int = 0


# One layout for each size, on whole pixels. A body of odd width sits one pixel left of the
# middle, so that what is inside it keeps equal margins.
GEOMETRY = {
    16: Geometry(body=(0, 0, 14, 15), corner=1, edge=1, display=(2, 2, 12, 5),
                 digit=(10, 3, 11, 4), stroke=1, digit_corner=0,
                 keys=(2, 7), key_size=(2, 1), key_gap=(1, 1)),
    20: Geometry(body=(2, 0, 16, 19), corner=2, edge=1, display=(4, 2, 14, 5),
                 digit=(11, 3, 13, 4), stroke=1, digit_corner=0,
                 keys=(4, 7), key_size=(2, 2), key_gap=(1, 1)),
    24: Geometry(body=(2, 0, 20, 23), corner=2, edge=1, display=(4, 2, 18, 7),
                 digit=(15, 3, 17, 6), stroke=1, digit_corner=0,
                 keys=(4, 10), key_size=(3, 2), key_gap=(1, 1)),
    # The first image of the program, kept as it was drawn.
    32: Geometry(body=(4, 1, 27, 30), corner=2, edge=1, display=(7, 4, 24, 9),
                 digit=(20, 5, 23, 8), stroke=1, digit_corner=0,
                 keys=(7, 13), key_size=(4, 3), key_gap=(1, 1)),
    40: Geometry(body=(4, 1, 34, 38), corner=3, edge=1, display=(8, 4, 30, 11),
                 digit=(26, 5, 29, 10), stroke=1, digit_corner=0,
                 keys=(8, 16), key_size=(5, 4), key_gap=(1, 1)),
    48: Geometry(body=(5, 1, 41, 46), corner=3, edge=2, display=(10, 6, 36, 14),
                 digit=(31, 7, 35, 13), stroke=1, digit_corner=0,
                 keys=(10, 19), key_size=(6, 5), key_gap=(1, 1)),
    64: Geometry(body=(8, 2, 55, 61), corner=4, edge=2, display=(13, 8, 50, 19),
                 digit=(43, 10, 48, 17), stroke=2, digit_corner=1,
                 keys=(13, 26), key_size=(8, 6), key_gap=(2, 2)),
    256: Geometry(body=(32, 8, 223, 247), corner=18, edge=6, display=(52, 32, 203, 79),
                  digit=(168, 40, 191, 71), stroke=6, digit_corner=8,
                  keys=(52, 104), key_size=(32, 24), key_gap=(8, 8), key_corner=3),
}


def inside_rounded(x, y, box, radius):
    """Whether the pixel lies in the box with corners of the given radius, rounded about the
    pixel centres: radius 1 leaves out the corner pixel, 2 the three at each corner."""
    left, top, right, bottom = box
    if not (left <= x <= right and top <= y <= bottom):
        return False
    dx = min(x - left, right - x)
    dy = min(y - top, bottom - y)
    if dx >= radius or dy >= radius:
        return True
    return (radius - dx - 0.5) ** 2 + (radius - dy - 0.5) ** 2 <= (radius - 0.5) ** 2


def inset(box, by):
    left, top, right, bottom = box
    return (left + by, top + by, right - by, bottom - by)


def fill(pixels, box, radius, colour):
    left, top, right, bottom = box
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if inside_rounded(x, y, box, radius):
                pixels[y][x] = colour


def outline(pixels, box, radius, width, colour):
    """The ring between the box and the box inset by width, the inner corners rounded less."""
    inner = inset(box, width)
    inner_radius = max(radius - width, 0)
    left, top, right, bottom = box
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if inside_rounded(x, y, box, radius) and not inside_rounded(x, y, inner,
                                                                        inner_radius):
                pixels[y][x] = colour


def picture(size):
    g = GEOMETRY[size]
    pixels = [[None] * size for _ in range(size)]  # None: transparent
    fill(pixels, g.body, g.corner, SLATE)
    outline(pixels, g.body, g.corner, g.edge, EDGE)
    fill(pixels, g.display, 0, DISPLAY)
    outline(pixels, g.digit, g.digit_corner, g.stroke, DIGIT)
    # Keypad: 4 rows of 4 keys, the last key of the bottom row amber.
    (x0, y0), (width, height), (gap_x, gap_y) = g.keys, g.key_size, g.key_gap
    for row in range(4):
        for col in range(4):
            colour = AMBER if (row, col) == (3, 3) else KEY
            left, top = x0 + col * (width + gap_x), y0 + row * (height + gap_y)
            fill(pixels, (left, top, left + width - 1, top + height - 1), g.key_corner, colour)
    return pixels


def bitmap_image(pixels):
    """The icon image as a DIB: colours bottom-up, then the mask, 1 for transparent."""
    size = len(pixels)
    stride = (size + 31) // 32 * 4  # mask rows are padded to 32 bits
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            p = pixels[y][x]
            if p is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (stride * 8 - 1 - x)
            else:
                r, g, b = p
                xor += bytes((b, g, r, 0))  # alpha left empty
        mask += bits.to_bytes(stride, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    return header + xor + mask


def png_image(pixels):
    size = len(pixels)
    rows = bytearray()
    for row in pixels:
        rows.append(0)  # no filter
        for p in row:
            rows += bytes((0, 0, 0, 0)) if p is None else bytes((*p, 0xFF))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def ico():
    sizes = sorted(GEOMETRY)
    images = [png_image(picture(s)) if s == 256 else bitmap_image(picture(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        side = size % 256  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


# The sizes that the hicolor icon theme has folders for.
THEME_SIZES = (16, 24, 32, 48, 64, 256)


def theme_pngs(folder):
    for size in THEME_SIZES:
        apps = os.path.join(folder, f"{size}x{size}", "apps")
        os.makedirs(apps, exist_ok=True)
        with open(os.path.join(apps, "quantora.png"), "wb") as f:
            f.write(png_image(picture(size)))


# The sizes of a window's own icon: its title bar and task bar at common resolutions.
WINDOW_SIZES = (16, 32, 48)


def rgba_header():
    lines = ["// Written by resources/make_icon.py --rgba: the window icon's pictures, RGBA rows",
             "// from the top, transparent where alpha is 0.",
             "#pragma once", "", "#include <cstdint>", "", "namespace quantora_icon {", ""]
    for size in WINDOW_SIZES:
        data = bytearray()
        for row in picture(size):
            for p in row:
                data += bytes((0, 0, 0, 0)) if p is None else bytes((*p, 0xFF))
        lines.append(f"inline constexpr std::uint8_t rgba{size}[] = {{")
        for start in range(0, len(data), 16):
            lines.append("    " + ", ".join(str(b) for b in data[start:start + 16]) + ",")
        lines.append("};")
        lines.append("")
    lines.append("} // namespace quantora_icon")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--png":
        theme_pngs(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "--rgba":
        with open(sys.argv[2], "w") as f:
            f.write(rgba_header())
    else:
        out = sys.argv[1] if len(sys.argv) > 1 else "Quantora.ico"
        with open(out, "wb") as f:
            f.write(ico())
