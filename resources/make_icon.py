#!/usr/bin/env python3
"""Writes Quantora.ico: one 32 x 32 image at 32 bits per pixel with a 1-bit mask and an
empty alpha channel, so that the mask alone makes the transparent pixels.

The picture: a slate calculator body with rounded corners, a pale display line showing a
digit, and a keypad of four rows of light keys with an amber key for the result."""
import struct
import sys

SIZE = 32
SLATE = (0x3B, 0x4A, 0x5C)
EDGE = (0x23, 0x2D, 0x38)
DISPLAY = (0xDC, 0xEE, 0xD8)
DIGIT = (0x22, 0x33, 0x22)
KEY = (0xF2, 0xF2, 0xEE)
AMBER = (0xF0, 0xA0, 0x30)


def picture():
    pixels = [[None] * SIZE for _ in range(SIZE)]
    left, top, right, bottom = 4, 1, 27, 30  # body, inclusive
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            corner = min(x - left, right - x) + min(y - top, bottom - y)
            if (min(x - left, right - x) < 2 and min(y - top, bottom - y) < 2 and corner < 2):
                continue  # rounded corner stays transparent
            edge = x in (left, right) or y in (top, bottom) or corner < 3
            pixels[y][x] = EDGE if edge else SLATE
    for y in range(4, 10):
        for x in range(7, 25):
            pixels[y][x] = DISPLAY
    # A small "0" at the right of the display.
    for y in range(5, 9):
        for x in (20, 23):
            pixels[y][x] = DIGIT
    for x in (21, 22):
        pixels[5][x] = DIGIT
        pixels[8][x] = DIGIT
    # Keypad: 4 rows of 4 keys, each 4 x 3, the last key of the bottom row amber.
    for row in range(4):
        for col in range(4):
            colour = AMBER if (row, col) == (3, 3) else KEY
            x0, y0 = 7 + col * 5, 13 + row * 4
            for y in range(y0, y0 + 3):
                for x in range(x0, x0 + 4):
                    pixels[y][x] = colour
    return pixels


def ico(pixels):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            p = pixels[y][x]
            if p is None:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (SIZE - 1 - x)
            else:
                r, g, b = p
                xor += bytes((b, g, r, 0))  # alpha left empty
        mask += bits.to_bytes(SIZE // 8, "big")
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask),
                        0, 0, 0, 0) + xor + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "Quantora.ico"
    with open(out, "wb") as f:
        f.write(ico(picture()))
