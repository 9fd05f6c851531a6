#!/usr/bin/env python3
"""Writes the application icon in the hicolor theme's sizes: the tray icon's drawing (a brand-green
rounded square with a white bell, see make_tray_icon.py) scaled to each size, as RGBA PNGs in
<folder>/<n>x<n>/apps/tolvane.png. Standard library only; the output is fully determined.

    python3 scripts/assets/make_app_icon.py assets/icons/hicolor
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_tray_icon as tray  # noqa: E402  (the drawing, in the tray icon's 64-unit square)

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def pixel(px, py, size):
    samples = tray.SAMPLES
    unit = tray.SIZE / size  # the drawing's units per pixel
    square = bell = 0
    for sy in range(samples):
        for sx in range(samples):
            x = (px + (sx + 0.5) / samples) * unit
            y = (py + (sy + 0.5) / samples) * unit
            if tray.in_rounded_rect(x, y, 2, 2, tray.SIZE - 2, tray.SIZE - 2, 14):
                square += 1
                if tray.in_bell(x, y):
                    bell += 1
    if square == 0:
        return (0, 0, 0, 0)
    t = bell / square
    rgb = tuple(round(g + (w - g) * t) for g, w in zip(tray.GREEN, tray.WHITE))
    return rgb + (round(255 * square / (samples * samples)),)


def write(path, size):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size))
    png = b"\x89PNG\r\n\x1a\n"
    png += tray.chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += tray.chunk(b"IDAT", zlib.compress(rows, 9))
    png += tray.chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png)


def main(folder):
    for size in SIZES:
        write(os.path.join(folder, f"{size}x{size}", "apps", "tolvane.png"), size)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "hicolor")
