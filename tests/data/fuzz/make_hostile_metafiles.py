#!/usr/bin/env python3
"""Writes hostile metafiles that must paint through the Qt canvas within bounded memory."""
import os
import struct


def rec(kind, body):
    return struct.pack('<II', kind, 8 + len(body)) + body


def emf(records, device=(1, 1), millimetres=(100000, 100000), frame=(0, 0, 2000, 2000), handles=4):
    body = b''.join(records) + rec(14, struct.pack('<III', 0, 16, 20))
    head = struct.pack('<4i4i', 0, 0, 100, 100, *frame)
    head += struct.pack('<IIIIHHIII', 0x464D4520, 0x10000, 0, 0, handles, 0, 0, 0, 0)
    head += struct.pack('<2i2i', *device, *millimetres)
    header = rec(1, head)
    data = header + body
    # Total size and record count in the header.
    count = 2 + len(records)
    data = data[:48] + struct.pack('<II', len(data), count) + data[56:]
    return data


def font(index, height, escapement=0, face='Arial'):
    logfont = struct.pack('<5i8B', height, 0, escapement, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0)
    name = face.encode('utf-16-le').ljust(64, b'\0')
    return rec(82, struct.pack('<I', index) + logfont + name)


def select(index):
    return rec(37, struct.pack('<I', index))


def text(x, y, string, options=0):
    chars = string.encode('utf-16-le')
    off = 76
    body = struct.pack('<4iIff', 0, 0, 0, 0, 1, 0.0, 0.0)
    body += struct.pack('<2iIII4iI', x, y, len(string), off, options, 0, 0, 0, 0, 0)
    return rec(84, body + chars + b'\0' * (len(chars) % 4))


def write(name, data):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'fuzz_metafile_qt', name), 'wb') as out:
        out.write(data)


def pen(index, style, width=1, color=0):
    return rec(38, struct.pack('<IIiiI', index, style, width, 0, color))


def polyline(points):
    body = struct.pack('<4iI', 0, 0, 0, 0, len(points)) + b''.join(struct.pack('<ii', x, y) for x, y in points)
    return rec(4, body)


# A font of huge height where device and millimetre sizes disagree.
write('huge-font.emf', emf([font(1, -0x7FFFFFFF), select(1), text(10, 10, 'WWWWWWWW')]))
write('huge-font-rotated.emf', emf([font(1, 0x40000000, escapement=450), select(1), text(0, 0, 'MMMM')]))
write('huge-font-small-frame.emf', emf([font(1, -50), select(1), text(0, 0, 'WWWWWWWWWWWWWWWW')], millimetres=(100, 100)))
write('huge-cell-height.emf', emf([font(1, 3000), select(1), text(0, 0, 'Wg')], millimetres=(100, 100)))
write('huge-font-big-device.emf', emf([font(1, -200000), select(1), text(5, 5, 'Hg')], device=(100000, 100000),
                                      millimetres=(1, 1)))
# Dashed and wide pens over lines far longer than the picture.
write('dashed-far-lines.emf', emf([pen(1, 1), select(1), polyline([(-2000000000, 5), (2000000000, 7), (3, -2000000000), (9, 2000000000)])],
                                  millimetres=(100, 100)))
write('wide-pen.emf', emf([pen(1, 0, width=0x7FFFFFFF), select(1), polyline([(0, 0), (100, 100)])], millimetres=(100, 100)))
