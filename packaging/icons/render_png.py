#!/usr/bin/env python3
"""Renders the flat icon (rounded square, quill, nib, line) to PNG sizes with
4x4 supersampling, so the PNGs match the SVG without an SVG renderer.
Usage: render_png.py SIZE OUT.png"""
import struct
import sys
import zlib

BG, QUILL, GOLD = (0x2F, 0x3E, 0x5C), (0xF3, 0xE9, 0xD2), (0xD9, 0xA4, 0x41)
SHAPES = [  # painted in order, in the SVG's 256-unit space
    ("rrect", (16, 16, 240, 240, 48), BG),
    ("poly", [(196, 40), (120, 120), (92, 184), (136, 148), (212, 64)], QUILL),
    ("poly", [(92, 184), (72, 216), (80, 220), (100, 188)], GOLD),
    ("rrect", (56, 204, 200, 216, 6), GOLD),
]


def in_rrect(x, y, r):
    x0, y0, x1, y1, rad = r
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + rad), x1 - rad)
    cy = min(max(y, y0 + rad), y1 - rad)
    return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad


def in_poly(x, y, pts):
    inside = False
    for i, (ax, ay) in enumerate(pts):
        bx, by = pts[i - 1]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return inside


def render(size):
    rows = []
    n = 4
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * 256 / size
                    y = (py + (sy + 0.5) / n) * 256 / size
                    colour = None
                    for kind, geo, fill in SHAPES:
                        if (in_rrect(x, y, geo) if kind == "rrect" else in_poly(x, y, geo)):
                            colour = fill
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 255
            k = n * n
            a = acc[3] // k
            row += bytes([acc[0] * 255 // max(acc[3], 1), acc[1] * 255 // max(acc[3], 1),
                          acc[2] * 255 // max(acc[3], 1), a] if a else [0, 0, 0, 0])
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, data):
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    size = int(sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        out.write(png(size, render(size)))
