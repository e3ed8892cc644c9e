#!/usr/bin/python3
"""Measures what a screenshot shows (the picture read through ImageMagick's convert).

  pixels.py ink PNG LEFT TOP WIDTH HEIGHT
      The text's ink inside a display whose outer rectangle is given, 2 pixels in from its
      edges (its frame left out): prints the ink's left and top offsets from the rectangle's
      left and top edges, and the rows between the ink and the bottom edge. Ink is a pixel
      whose grey differs by more than 96 from the rectangle's most common grey.
  pixels.py contrast PNG LEFT TOP WIDTH HEIGHT INSET
      The lowest contrast (relative luminance, as accessibility guidelines define it) of the
      one-pixel ring INSET pixels inside a button's rectangle against the button's face (its
      most common colour 3 pixels in); prints it, the face and that ring pixel.
"""
import collections
import subprocess
import sys


def load(path):
    data = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "-strip", "ppm:-"],
                          check=True, capture_output=True).stdout
    magic, width, height, _, pixels = data.split(maxsplit=4)
    if magic != b"P6":
        raise SystemExit("not a colour picture: " + path)
    return int(width), int(height), pixels


def main():
    what, path = sys.argv[1], sys.argv[2]
    width, height, pixels = load(path)
    left, top, w, h = (int(v) for v in sys.argv[3:7])
    if left < 0 or top < 0 or left + w > width or top + h > height:
        raise SystemExit("the rectangle lies outside the %dx%d picture" % (width, height))

    def at(x, y):
        i = 3 * (y * width + x)
        return tuple(pixels[i:i + 3])

    if what == "ink":
        grey = lambda c: (c[0] * 299 + c[1] * 587 + c[2] * 114) // 1000
        cells = [(x, y) for y in range(top + 2, top + h - 2) for x in range(left + 2, left + w - 2)]
        background = collections.Counter(grey(at(x, y)) for x, y in cells).most_common(1)[0][0]
        ink = [(x, y) for x, y in cells if abs(grey(at(x, y)) - background) > 96]
        if not ink:
            raise SystemExit("no ink in the display")
        print(min(x for x, _ in ink) - left, min(y for _, y in ink) - top,
              top + h - 1 - max(y for _, y in ink))
    elif what == "contrast":
        inset = int(sys.argv[7])

        def luminance(colour):
            def linear(v):
                v /= 255
                return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
            r, g, b = (linear(v) for v in colour)
            return 0.2126 * r + 0.7152 * g + 0.0722 * b

        def ratio(a, b):
            la, lb = luminance(a), luminance(b)
            return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)

        face = collections.Counter(at(x, y) for y in range(top + 3, top + h - 3)
                                   for x in range(left + 3, left + w - 3)).most_common(1)[0][0]
        l, t, r, b = left + inset, top + inset, left + w - 1 - inset, top + h - 1 - inset
        ring = [(x, y) for x in range(l, r + 1) for y in (t, b)]
        ring += [(x, y) for y in range(t, b + 1) for x in (l, r)]
        worst = min(ring, key=lambda p: ratio(at(*p), face))
        print("%.2f #%02x%02x%02x #%02x%02x%02x" % ((ratio(at(*worst), face),) + face + at(*worst)))
    else:
        raise SystemExit("unknown measure " + what)


main()
