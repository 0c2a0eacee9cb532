#!/usr/bin/env python3
"""Writes the small image fixtures of this folder: metafiles as a drawing program writes them, BMP files of
every supported depth and header form, and PNG/GIF pictures. photo.jpg was encoded once with libjpeg from a
synthetic landscape and is kept as it is."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def wmf_record(function, *words, raw=b""):
    params = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words) + raw
    if len(params) % 2:
        params += b"\0"
    return struct.pack("<IH", 3 + len(params) // 2, function) + params


def write_wmf():
    text = b"ZANT"
    records = [
        wmf_record(0x020B, 0, 0),                 # window origin
        wmf_record(0x020C, 2000, 4000),           # window extent (y, x)
        wmf_record(0x0103, 8),                    # anisotropic mapping
        wmf_record(0x02FA, 0, 20, 0, 0x00FF, 0),  # pen: solid, 20 wide, red
        wmf_record(0x012D, 0),
        wmf_record(0x02FC, 0, 0xFF00, 0x00FF, 0),  # brush: solid, yellow-ish
        wmf_record(0x012D, 1),
        wmf_record(0x041B, 1800, 3800, 200, 200),  # rectangle (bottom, right, top, left)
        wmf_record(0x0418, 1500, 3000, 500, 1000),  # ellipse
        wmf_record(0x0325, 3, 100, 100, 2000, 1900, 3900, 100),  # polyline
        wmf_record(0x0521, len(text), raw=text + struct.pack("<hh", 900, 1600)),  # text out
        wmf_record(0x01F0, 1),
        wmf_record(0x01F0, 0),
        wmf_record(0x0000),
    ]
    body = b"".join(records)
    max_record = max(struct.unpack_from("<I", r)[0] for r in records)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 2, max_record, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 4000, 2000, 1440, 0)
    checksum = 0
    for (w,) in struct.iter_unpack("<H", placeable):
        checksum ^= w
    (HERE / "drawing.wmf").write_bytes(placeable + struct.pack("<H", checksum) + header + body)


def emf_record(kind, payload):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def write_emf():
    records = [
        emf_record(17, struct.pack("<I", 1)),                                  # map mode
        emf_record(38, struct.pack("<IIiiI", 1, 0, 3, 0, 0x000000FF)),         # create pen
        emf_record(37, struct.pack("<I", 1)),                                  # select it
        emf_record(43, struct.pack("<iiii", 10, 10, 190, 90)),                 # rectangle
        emf_record(42, struct.pack("<iiii", 40, 20, 160, 80)),                 # ellipse
        emf_record(87, struct.pack("<iiiiI", 0, 0, 199, 99, 3) + struct.pack("<6h", 0, 0, 100, 99, 199, 0)),
        emf_record(14, struct.pack("<III", 0, 16, 20)),                        # end
    ]
    body = b"".join(records)
    header_size = 108
    total = header_size + len(body)
    header = struct.pack(
        "<II4i4iIIIIHHIIIiiiiIIIii",
        1, header_size, 0, 0, 199, 99, 0, 0, 5291, 2645,
        0x464D4520, 0x10000, total, len(records) + 1, 2, 0, 0, 0, 0,
        1920, 1080, 508, 286, 0, 0, 0, 508000, 286000)
    assert len(header) == header_size
    (HERE / "drawing.emf").write_bytes(header + body)


def bmp(name, width, height, bpp, palette, pixel, top_down=False, core=False):
    stride = ((width * bpp + 31) // 32) * 4
    rows = []
    for y in range(height):
        row = bytearray()
        bits = 0
        nbits = 0
        for x in range(width):
            value = pixel(x, y)
            if bpp >= 24:
                row += bytes(value)
            else:
                bits = (bits << bpp) | value
                nbits += bpp
                if nbits == 8:
                    row.append(bits)
                    bits = nbits = 0
        if nbits:
            row.append(bits << (8 - nbits))
        rows.append(bytes(row.ljust(stride, b"\0")))
    if not top_down:
        rows.reverse()
    if core:
        info = struct.pack("<IHHHH", 12, width, height, 1, bpp)
        pal = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bpp, 0,
                           stride * height, 3780, 3780, len(palette), 0)
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + len(info) + len(pal)
    data = b"BM" + struct.pack("<IHHI", offset + stride * height, 0, 0, offset) + info + pal + b"".join(rows)
    (HERE / name).write_bytes(data)


def write_bmps():
    bmp("mono1.bmp", 13, 7, 1, [(0, 0, 0), (255, 255, 255)], lambda x, y: (x + y) % 2)
    bmp("pal4.bmp", 9, 5, 4, [(i * 16, 255 - i * 16, i * 8) for i in range(16)], lambda x, y: (x * 3 + y) % 16)
    bmp("pal8.bmp", 17, 9, 8, [(i * 12, i * 5, 255 - i * 12) for i in range(20)], lambda x, y: (x + 2 * y) % 20)
    bmp("rgb24.bmp", 7, 5, 24, [], lambda x, y: (x * 30, y * 50, 200 - x * 20))
    bmp("rgba32.bmp", 5, 3, 32, [], lambda x, y: (x * 50, y * 80, 10, 255))
    bmp("topdown24.bmp", 6, 4, 24, [], lambda x, y: (y * 60, 0, x * 40), top_down=True)
    bmp("core8.bmp", 4, 4, 8, [(10, 20, 30), (200, 100, 50), (0, 255, 0)], lambda x, y: (x + y) % 3, core=True)


def write_png_gif():
    rows = b"".join(b"\0" + b"".join(bytes((x * 40, y * 60, 128)) for x in range(5)) for y in range(3))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 5, 3, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    (HERE / "small.png").write_bytes(png)
    gif = (b"GIF89a" + struct.pack("<HHBBB", 4, 2, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff" +
           b",\0\0\0\0\x04\0\x02\0\0\x02\x03\x84\x0f\x05\0;")
    (HERE / "small.gif").write_bytes(gif)


if __name__ == "__main__":
    write_wmf()
    write_emf()
    write_bmps()
    write_png_gif()
