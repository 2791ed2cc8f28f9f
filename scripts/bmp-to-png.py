#!/usr/bin/env python3
"""Converts the BMP files that kelhost writes (1, 4, 8, 16, 24 or 32 bits,
uncompressed or with bit fields) to PNG, enlarged by a whole factor with
plain pixel repetition so that small pictures stay sharp.

    bmp-to-png.py [--scale N] IN.bmp OUT.png

Only the standard library. It goes once kelhost writes PNG itself."""
import struct
import sys
import zlib


def read_bmp(path):
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        raise SystemExit(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header_size, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    colors_used = struct.unpack_from("<I", data, 46)[0]
    top_down = height < 0
    height = abs(height)
    table_at = 14 + header_size
    if compression == 3 and header_size == 40:  # bit-field masks follow the header
        masks = struct.unpack_from("<III", data, table_at)
        table_at += 12
    elif bits == 16:
        masks = (0x7C00, 0x03E0, 0x001F)
    else:
        masks = (0xFF0000, 0x00FF00, 0x0000FF)
    palette = []
    if bits <= 8:
        for k in range(colors_used or (1 << bits)):
            b, g, r, _ = data[table_at + 4 * k: table_at + 4 * k + 4]
            palette.append((r, g, b))
    stride = (width * bits + 31) // 32 * 4

    def channel(value, mask):
        if mask == 0:
            return 0
        shift = (mask & -mask).bit_length() - 1
        top = mask >> shift
        return ((value & mask) >> shift) * 255 // top

    rows = []
    for y in range(height):
        memory_row = y if top_down else height - 1 - y
        row = data[offset + memory_row * stride: offset + (memory_row + 1) * stride]
        pixels = []
        for x in range(width):
            if bits < 8:
                byte = row[x * bits // 8]
                shift = 8 - bits - (x * bits) % 8
                pixels.append(palette[(byte >> shift) & ((1 << bits) - 1)])
            elif bits == 8:
                pixels.append(palette[row[x]])
            elif bits == 24:
                b, g, r = row[3 * x: 3 * x + 3]
                pixels.append((r, g, b))
            else:
                size = bits // 8
                value = int.from_bytes(row[size * x: size * x + size], "little")
                pixels.append(tuple(channel(value, mask) for mask in masks))
        rows.append(pixels)
    return width, height, rows


def write_png(path, width, height, rows, scale):
    raw = bytearray()
    for pixels in rows:
        line = bytearray([0])  # filter type: none
        for r, g, b in pixels:
            line += bytes((r, g, b)) * scale
        raw += bytes(line) * scale

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                  + chunk(b"IEND", b""))


def main(args):
    scale = 1
    if args[:1] == ["--scale"]:
        scale = int(args[1])
        args = args[2:]
    if len(args) != 2 or scale < 1:
        raise SystemExit("usage: bmp-to-png.py [--scale N] IN.bmp OUT.png")
    width, height, rows = read_bmp(args[0])
    write_png(args[1], width, height, rows, scale)


if __name__ == "__main__":
    main(sys.argv[1:])
