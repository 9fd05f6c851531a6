#!/usr/bin/env python3
"""Writes the tray icon: a 64x64 RGBA PNG, a brand-green rounded square with a white bell.

Drawn by testing 4x4 sample points per pixel against simple shapes (anti-aliased coverage) and
written with zlib, so it needs nothing beyond Python's standard library. The output is fully
determined by the numbers below.

    python3 scripts/assets/make_tray_icon.py assets/images/tray.png
"""
import math
import struct
import sys
import zlib

SIZE = 64
GREEN = (0x0B, 0x8F, 0x55)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def in_bell(x, y):
    cx = SIZE / 2
    # knob on top
    if (x - cx) ** 2 + (y - 15.5) ** 2 <= 3.2 ** 2:
        return True
    # dome: a half circle, then flanks widening towards the rim
    dome_y, dome_r = 30.0, 13.0
    if dome_y - dome_r <= y <= dome_y:
        half = math.sqrt(max(0.0, dome_r ** 2 - (dome_y - y) ** 2))
        if abs(x - cx) <= half:
            return True
    if dome_y <= y <= 43.0:
        half = dome_r + (y - dome_y) * 0.36
        if abs(x - cx) <= half:
            return True
    # rim
    if in_rounded_rect(x, y, cx - 20, 41.5, cx + 20, 46.5, 2.5):
        return True
    # clapper
    return (x - cx) ** 2 + (y - 50.0) ** 2 <= 4.6 ** 2


def pixel(px, py):
    square = bell = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if in_rounded_rect(x, y, 2, 2, SIZE - 2, SIZE - 2, 14):
                square += 1
                if in_bell(x, y):
                    bell += 1
    n = SAMPLES * SAMPLES
    if square == 0:
        return (0, 0, 0, 0)
    t = bell / square  # share of white inside the square
    rgb = tuple(round(g + (w - g) * t) for g, w in zip(GREEN, WHITE))
    return rgb + (round(255 * square / n),)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tray.png")
