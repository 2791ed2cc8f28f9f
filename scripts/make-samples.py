#!/usr/bin/env python3
"""Writes the sample images that the README's demo runs the filters on.

An asymmetric "F" over a gradient, at an odd size, so that a flip, a turn or
a swap of red and blue is visible at a glance. One 24-bit image, one 8-bit
grey image with its palette, each as BMP and as PNG (the PNGs are the
pictures the README shows beside the filters' outputs).
"""
import os
import struct
import zlib

WIDTH, HEIGHT = 61, 45


def is_letter(x, y):
    # The "F": a stem and two bars, drawn in picture coordinates (y from the top).
    stem = 12 <= x < 20 and 8 <= y < 38
    top = 12 <= x < 46 and 8 <= y < 15
    middle = 12 <= x < 36 and 20 <= y < 26
    return stem or top or middle


def write_bmp(path, bits, rows, table=b""):
    stride = (WIDTH * bits + 31) // 32 * 4
    pixels = b"".join(row.ljust(stride, b"\0") for row in reversed(rows))  # bottom-up
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, bits, 0, len(pixels), 2835, 2835,
                       len(table) // 4, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + pixels)


def write_png(path, colour_type, rows):
    """colour_type 2 takes rows of blue, green, red bytes; 0 takes grey bytes."""
    if colour_type == 2:  # PNG stores red first
        rows = [bytes(b for i in range(0, len(row), 3) for b in row[i:i + 3][::-1]) for row in rows]
    raw = b"".join(b"\0" + row for row in rows)  # each row with filter type "none"

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")
    colour_rows, grey_rows = [], []
    for y in range(HEIGHT):
        colour, grey = bytearray(), bytearray()
        for x in range(WIDTH):
            if is_letter(x, y):
                colour += bytes((200, 40, 20))  # blue, green, red
                grey.append(250)
            else:
                colour += bytes((x * 4 % 256, y * 5 % 256, 90))
                grey.append((x + y) * 2 % 200)
        colour_rows.append(bytes(colour))
        grey_rows.append(bytes(grey))
    write_bmp(os.path.join(here, "sample24.bmp"), 24, colour_rows)
    grey_table = b"".join(bytes((k, k, k, 0)) for k in range(256))
    write_bmp(os.path.join(here, "sample8.bmp"), 8, grey_rows, grey_table)
    write_png(os.path.join(here, "sample24.png"), 2, colour_rows)
    write_png(os.path.join(here, "sample8.png"), 0, grey_rows)


if __name__ == "__main__":
    main()
